// Case mapping over the C.UTF-8 locale's character tables.
#include "string_case.h"

#include <locale.h>
#include <wctype.h>

namespace cfhost {
namespace {

// The C.UTF-8 locale, made once; null when the system lacks it.
locale_t UnicodeLocale() {
  // A function-local static is initialized once even when several threads arrive together. The
  // locale is never freed, since the mapping functions may need it at any time.
  static const locale_t locale = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(nullptr));
  return locale;
}

void AppendUnits(std::u16string& out, char32_t c) {
  if (c >= 0x10000) {
    // Splits the 20 bits above 0x10000 into two halves. 0x1F600 leaves 0xF600, which gives 0xD83D
    // and 0xDE00.
    c -= 0x10000;
    out.push_back(static_cast<char16_t>(0xD800 + (c >> 10)));
    out.push_back(static_cast<char16_t>(0xDC00 + (c & 0x3FF)));
  } else {
    out.push_back(static_cast<char16_t>(c));
  }
}

}  // namespace

char32_t UpperCase(char32_t c) {
  if (locale_t locale = UnicodeLocale()) return static_cast<char32_t>(towupper_l(static_cast<wint_t>(c), locale));
  return c >= U'a' && c <= U'z' ? c - 0x20 : c;
}

char32_t LowerCase(char32_t c) {
  if (locale_t locale = UnicodeLocale()) return static_cast<char32_t>(towlower_l(static_cast<wint_t>(c), locale));
  return c >= U'A' && c <= U'Z' ? c + 0x20 : c;
}

char32_t CaseFold(char32_t c) {
  // ASCII skips the locale lookup, which keeps comparisons of plain text cheap.
  if (c < 0x80) return c >= U'A' && c <= U'Z' ? c + 0x20 : c;
  // Going up and then down joins characters that share a capital: final sigma U+03C2 becomes
  // U+03A3 and then U+03C3, the same as ordinary sigma.
  return LowerCase(UpperCase(c));
}

char32_t NextCodePoint(std::u16string_view units, size_t& at) {
  // The caller must make sure that at is below units.size(), as nothing checks it here.
  const char32_t c = units[at++];
  if (c >= 0xD800 && c <= 0xDBFF && at < units.size() && units[at] >= 0xDC00 && units[at] <= 0xDFFF) {
    // The pair 0xD83D, 0xDE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600.
    return 0x10000 + ((c - 0xD800) << 10) + (units[at++] - 0xDC00);
  }
  return c;
}

CodePoints DecodeCodePoints(std::u16string_view units, bool fold) {
  CodePoints result;
  result.points.reserve(units.size());
  result.starts.reserve(units.size() + 1);
  for (size_t i = 0; i < units.size();) {
    result.starts.push_back(i);
    const char32_t c = NextCodePoint(units, i);
    result.points.push_back(fold ? CaseFold(c) : c);
  }
  // The end entry lets a caller take the length of any run of points as the difference of two
  // starts, even for a run that reaches the end.
  result.starts.push_back(units.size());
  return result;
}

std::u16string MapCase(std::u16string_view units, bool upper) {
  const CodePoints points = DecodeCodePoints(units, false);
  std::u16string out;
  out.reserve(units.size());
  for (char32_t c : points.points) {
    // A lone surrogate is kept as it is.
    AppendUnits(out, c >= 0xD800 && c <= 0xDFFF ? c : (upper ? UpperCase(c) : LowerCase(c)));
  }
  return out;
}

std::u16string FoldCase(std::u16string_view units) {
  std::u16string out;
  out.reserve(units.size());
  for (char32_t c : DecodeCodePoints(units, true).points) AppendUnits(out, c);
  return out;
}

}  // namespace cfhost
