// Shared helpers of the string tests.
#pragma once

#include <ostream>
#include <string>

#include "CString.h"

namespace stringtest {

// A string of the UTF-16 literal.
inline CString S(std::u16string_view units) {
  return CString(reinterpret_cast<const unsigned short*>(units.data()), static_cast<long>(units.size()));
}

inline std::u16string Units(const CString& string) {
  return std::u16string(reinterpret_cast<const char16_t*>(string.GetWide()), string.GetLength());
}

// Whether the string holds a text object: only such a string orders after
// one without text when case is ignored.
inline bool HoldsText(const CString& string) { return string.CompareNoCase(CString()) == 1; }

// Restores the library's default text encoding after a test that sets it.
class DefaultEncodingScope {
 public:
  explicit DefaultEncodingScope(unsigned long encoding) : previous_(CTextUtilities::GetDefaultTextEncoding()) {
    CTextUtilities::SetDefaultTextEncoding(encoding);
  }
  ~DefaultEncodingScope() { CTextUtilities::SetDefaultTextEncoding(previous_); }
  DefaultEncodingScope(const DefaultEncodingScope&) = delete;
  DefaultEncodingScope& operator=(const DefaultEncodingScope&) = delete;

 private:
  unsigned long previous_;
};

}  // namespace stringtest

inline void PrintTo(const CString& string, std::ostream* out) { *out << '"' << string.GetUTF8() << '"'; }
