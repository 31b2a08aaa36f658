// Phrases are stored in Windows-1252; sources and terminals speak UTF-8.
#pragma once

#include <optional>
#include <string>
#include <string_view>

// The text in Windows-1252, or nothing when it is not well-formed UTF-8 or
// holds a character Windows-1252 lacks; then `problem` (when given) says
// which ("U+0101 'ā' is not in Windows-1252").
std::optional<std::string> utf8ToWindows1252(std::string_view text, std::string* problem = nullptr);
// The text in UTF-8; the five bytes Windows-1252 leaves undefined become
// U+FFFD.
std::string windows1252ToUtf8(std::string_view text);
