// The Win32 string functions.
#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>

#include "CString.h"
#include "WinServices.h"

namespace {

// Compares, copies and changes the case of NUL-terminated byte strings. The lstr calls and
// Wyndle::stricmp accept null arguments, and the comparisons sort null before any text. lstrcmpiA
// lowers both texts and leaves the ordering to lstrcmpA, whereas stricmp subtracts lowered bytes
// itself, so the two can order punctuation differently. The in-place case changes share one loop.
// Bytes go to the ctype functions as unsigned char, since a negative char would be outside their
// domain.
int LowerByte(char c) { return std::tolower(static_cast<unsigned char>(c)); }

bool IsWordCharacter(signed char c) {
  return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '-' || c == '\'';
}

void TransformInPlace(char* text, int (*transform)(int)) {
  for (char* c = text; *c != '\0'; ++c) *c = static_cast<char>(transform(static_cast<unsigned char>(*c)));
}

}  // namespace

// The loop stops at the first difference or at the end of a, and a text that is a prefix of the
// other sorts first: "ab" against "abc" gives -1. At a difference, word characters (letters,
// digits, hyphen, apostrophe) sort after all others, so "a" against "_" gives 1 although '_' has
// the lower code.
int lstrcmpA(LPCSTR a, LPCSTR b) {
  if (a == nullptr || b == nullptr) return a == b ? 0 : (a == nullptr ? -1 : 1);
  while (*a != '\0' && *a == *b) {
    ++a;
    ++b;
  }
  if (*a == '\0') return *b == '\0' ? 0 : -1;
  if (*b == '\0') return 1;
  const auto ca = static_cast<signed char>(*a);
  const auto cb = static_cast<signed char>(*b);
  const bool aIsWord = IsWordCharacter(ca);
  if (aIsWord != IsWordCharacter(cb)) return aIsWord ? 1 : -1;
  // The bytes are known to differ here, so no equal case is needed. They compare as signed values:
  // byte 0xE9 counts as -23.
  return ca > cb ? 1 : -1;
}

int lstrcmpiA(LPCSTR a, LPCSTR b) {
  if (a == nullptr || b == nullptr) return lstrcmpA(a, b);
  // The lowered text is copied because the temporary from GetLower is gone once the statement
  // ends.
  const std::string lowerA = CString(a).GetLower().GetNarrow();
  const std::string lowerB = CString(b).GetLower().GetNarrow();
  return lstrcmpA(lowerA.c_str(), lowerB.c_str());
}

LPSTR lstrcpyA(LPSTR destination, LPCSTR source) {
  if (destination == nullptr || source == nullptr) return nullptr;
  return std::strcpy(destination, source);
}

LPSTR lstrcatA(LPSTR destination, LPCSTR source) {
  if (destination == nullptr || source == nullptr) return nullptr;
  return std::strcat(destination, source);
}

LPSTR lstrcpynA(LPSTR destination, LPCSTR source, int size) {
  if (destination == nullptr || source == nullptr) return nullptr;
  // This check must precede the conversion to size_t below, where a negative size would become a
  // huge one.
  if (size <= 0) return destination;
  // The size includes the terminator: with size 5 and source "abcdefg", 4 bytes are copied and the
  // NUL goes to index 4. strnlen reads no further than those 4 bytes, so a longer source need not
  // be terminated.
  const std::size_t copied = strnlen(source, static_cast<std::size_t>(size) - 1);
  std::memcpy(destination, source, copied);
  destination[copied] = '\0';
  return destination;
}

int lstrlenA(LPCSTR text) { return text != nullptr ? static_cast<int>(std::strlen(text)) : 0; }

LPSTR CharLowerA(LPSTR text) {
  const auto value = reinterpret_cast<std::uintptr_t>(text);
  // A value below 0x10000 is a character passed in place of a pointer: 0x41 comes back as 0x61.
  // Null takes this branch too and is never dereferenced.
  if (value < 0x10000) {
    return reinterpret_cast<LPSTR>(static_cast<std::uintptr_t>(LowerByte(static_cast<char>(value & 0xFF))));
  }
  TransformInPlace(text, std::tolower);
  return text;
}

char* Wyndle::strlwr(char* text) {
  if (text != nullptr) TransformInPlace(text, std::tolower);
  return text;
}

char* Wyndle::strupr(char* text) {
  if (text != nullptr) TransformInPlace(text, std::toupper);
  return text;
}

int Wyndle::stricmp(const char* a, const char* b) {
  if (a == nullptr || b == nullptr) return a == b ? 0 : (a == nullptr ? -1 : 1);
  for (;; ++a, ++b) {
    const int difference = LowerByte(*a) - LowerByte(*b);
    // Testing only a for the end is enough: with no difference, b has ended as well.
    if (difference != 0 || *a == '\0') return difference;
  }
}

char* Wyndle::itoa(int value, char* buffer, int) {
  std::snprintf(buffer, 12, "%d", value);  // the longest int text and its NUL
  return buffer;
}
