/*
 * Builds key strings from C text, by joining and by printf-style formatting, which measures the
 * text first and then writes it.
 */
#include "CBString.h"

#include <cstdarg>
#include <cstdio>

CBString::CBString(const char* utf8) : mBytes(utf8 != nullptr ? utf8 : "") {}

CBString CBString::operator+(const CBString& other) const { return CBString(mBytes + other.mBytes); }

CBString CBStringWithFormat(const char* format, ...) {
  va_list arguments;
  va_start(arguments, format);
  va_list measuring;
  // The measuring pass uses up its argument list, so it gets a copy.
  va_copy(measuring, arguments);
  const int length = std::vsnprintf(nullptr, 0, format, measuring);
  va_end(measuring);
  std::string text;
  // A failed format gives a negative length and ends as the empty string.
  if (length > 0) {
    text.resize(static_cast<std::size_t>(length));
    std::vsnprintf(text.data(), text.size() + 1, format, arguments);
  }
  va_end(arguments);
  return CBString(std::move(text));
}
