// UTF-8 and UTF-16 conversions of file-system names and paths.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace cfhost {

// The units as UTF-8; a lone surrogate becomes U+FFFD.
std::string Utf16ToUtf8(std::u16string_view units);
// The bytes as UTF-16 units; nothing when they are not valid UTF-8.
std::optional<std::u16string> Utf8ToUtf16(std::string_view bytes);

}  // namespace cfhost
