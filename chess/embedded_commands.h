// Annotation texts carry embedded commands in braces ("{H:f7}", voice and
// diagram commands) beside the words a reader sees. These split the two:
// the words without the brace groups, or the brace groups alone. A group
// ends at its matching "}" (a group nested in it is part of it); a group
// left open ends with the text.
#pragma once

#include <cstddef>
#include <string>

// The room of the filters' output buffer: annotations come from PGN files
// of any length, so what does not fit is cut.
inline constexpr std::size_t kFilteredTextSize = 256;

// The text without its brace groups into out (kFilteredTextSize bytes,
// cut there with its NUL); 1 when a group was removed, else 0. Nothing for
// a null argument.
int FilterAnnotation(const char* text, char* out);
// Only the brace groups, braces included, one after another, into out
// (kFilteredTextSize bytes, cut there); 1 when a group was found, else 0.
int FilterEmbeddedCommands(const char* text, char* out);

std::string annotationWithoutCommands(const std::string& text);
std::string embeddedCommandsOf(const std::string& text);
