/*
 * A single scan, split, serves the whole file: the buffer functions reach it through filterInto,
 * which handles null arguments and cuts the result to size, while the string functions return what
 * it kept uncut.
 */
#include "embedded_commands.h"

#include <algorithm>
#include <cstring>

namespace {

// Splits the text into its words (keepGroups false) or its brace groups
// (true); whether any group was found.
bool split(const std::string& text, bool keepGroups, std::string& out) {
  bool found = false;
  int depth = 0;
  for (const char c : text) {
    if (c == '{') {
      found = true;
      ++depth;
    }
    // The depth is raised before this test and lowered after it, so both braces belong to the
    // group: "a{b}c" gives "ac" or "{b}". A "}" outside a group counts as a word character.
    if ((depth > 0) == keepGroups) out.push_back(c);
    if (c == '}' && depth > 0) --depth;
  }
  return found;
}

int filterInto(const char* text, char* out, bool keepGroups) {
  if (text == nullptr || out == nullptr) return 0;
  std::string kept;
  const bool found = split(text, keepGroups, kept);
  const std::size_t length = std::min(kept.size(), kFilteredTextSize - 1);
  std::memcpy(out, kept.c_str(), length);
  out[length] = '\0';
  return found ? 1 : 0;
}

}  // namespace

int FilterAnnotation(const char* text, char* out) { return filterInto(text, out, false); }

int FilterEmbeddedCommands(const char* text, char* out) { return filterInto(text, out, true); }

std::string annotationWithoutCommands(const std::string& text) {
  std::string kept;
  split(text, false, kept);
  return kept;
}

std::string embeddedCommandsOf(const std::string& text) {
  std::string kept;
  split(text, true, kept);
  return kept;
}
