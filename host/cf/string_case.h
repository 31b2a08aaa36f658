// Simple Unicode case mapping and folding, the same in every locale (the
// C.UTF-8 character tables of the C library; ASCII only where those are
// missing).
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace cfhost {

char32_t UpperCase(char32_t c);
char32_t LowerCase(char32_t c);
// The form two characters that differ only in case share.
char32_t CaseFold(char32_t c);

// The code point of the units that start at `at` (a lone surrogate stands
// for itself); `at` moves past them.
char32_t NextCodePoint(std::u16string_view units, size_t& at);

// The code points of UTF-16 units (a lone surrogate stands for itself),
// each with the index of its first unit.
struct CodePoints {
  std::u32string points;
  std::vector<size_t> starts;  // one more than points: the end
};
CodePoints DecodeCodePoints(std::u16string_view units, bool fold);

std::u16string MapCase(std::u16string_view units, bool upper);
// Every character replaced by its case fold (a lone surrogate stays).
std::u16string FoldCase(std::u16string_view units);

}  // namespace cfhost
