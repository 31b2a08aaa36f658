// Fixed-width text fields of records: a text cut to the field and ended.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <string_view>

template <std::size_t Size>
void copyTextField(char (&field)[Size], std::string_view text) {
  const std::size_t length = std::min(text.size(), Size - 1);
  std::memcpy(field, text.data(), length);
  field[length] = '\0';
}

// From another field (or a literal): never read beyond its width.
template <std::size_t Size, std::size_t SourceSize>
void copyTextField(char (&field)[Size], const char (&source)[SourceSize]) {
  copyTextField(field, std::string_view(source, strnlen(source, SourceSize)));
}
