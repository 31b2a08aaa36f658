/*
 * Turns CString text into the raw forms that toolbox, CoreFoundation and C callers take, and
 * matches, splits and escapes it. The Pascal record copies share one helper and differ in the
 * record's size and the encoding they pass. The methods keep no state of their own, but the list
 * buffer and OSType conversions read the default text encoding at each call, so a change of that
 * setting changes their bytes. The 16-bit string helpers build temporary CStrings where CString
 * already has the operation.
 */
#include "CTextUtilities.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace {

constexpr unsigned short kWildcard = '*';

bool CopyToPascalString(const CString& text, unsigned char* record, CFIndex recordSize, unsigned long encoding) {
  // The record size includes the length byte, so records of 256, 64 and 32 bytes hold at most 255,
  // 63 and 31 bytes of text.
  return CFStringGetPascalString(text.GetCFString(), record, recordSize, static_cast<CFStringEncoding>(encoding));
}

}  // namespace

// Matching and 16-bit strings.

bool CTextUtilities::MatchPattern(const CString& pattern, const CString& text, bool caseSensitive) {
  if (caseSensitive) return MatchPatternRecursive(pattern, 0, text, 0);
  return MatchPatternRecursive(pattern.GetLower(), 0, text.GetLower(), 0);
}

bool CTextUtilities::MatchPatternRecursive(const CString& pattern, unsigned long patternIndex, const CString& text,
                                           unsigned long textIndex) {
  const unsigned long patternLength = pattern.GetLength();
  const unsigned long textLength = text.GetLength();
  // Without this test an empty pattern would match an empty text, as both would end at once below.
  if (patternLength == 0) return false;
  unsigned long i = patternIndex;
  unsigned long j = textIndex;
  for (;;) {
    const bool patternEnded = i >= patternLength;
    const bool textEnded = j >= textLength;
    // A match needs both to end together. "a*" against "a" fails here: the text is used up while
    // the "*" still waits for its one unit.
    if (patternEnded || textEnded) return patternEnded && textEnded;
    if (pattern.GetAt(i) != kWildcard) {
      if (pattern.GetAt(i) != text.GetAt(j)) return false;
      ++i;
      ++j;
      continue;
    }
    // "*" takes this unit, then tries to let the rest of the pattern match.
    ++j;
    // The index i stays on the "*" in this call, so each failed try lets it take one more unit.
    // With "a*c" and "abbc" it takes the first "b", fails to match "c" with the second, takes that
    // too, and then "c" matches. Once the text runs out, the test at the top of the loop ends the
    // search.
    if (MatchPatternRecursive(pattern, i + 1, text, j)) return true;
  }
}

unsigned long CTextUtilities::wcslen_2(const unsigned short* string) {
  if (string == nullptr) return 0;
  unsigned long length = 0;
  while (string[length] != 0) ++length;
  return length;
}

unsigned short* CTextUtilities::wcsncpy_2(unsigned short* dest, const unsigned short* src, unsigned long capacity) {
  if (dest == nullptr) return dest;
  CString(src).GetWideInBuffer(dest, capacity);
  return dest;
}

int CTextUtilities::wcsicmp_2(const unsigned short* a, const unsigned short* b) {
  return CString(a).CompareNoCase(CString(b));
}

char* CTextUtilities::strsep(char** string, const char* delimiters) {
  if (string == nullptr || *string == nullptr) return nullptr;
  char* token = *string;
  // Without a delimiter in the rest, or with null delimiters, this is the closing NUL, and the
  // whole rest is the last token.
  char* end = delimiters != nullptr ? token + std::strcspn(token, delimiters) : token + std::strlen(token);
  // The delimiter is overwritten, so the string must be writable. Neighbouring delimiters give
  // empty tokens: "a,,b" split at "," yields "a", "" and "b".
  if (*end == '\0') {
    *string = nullptr;
  } else {
    *end = '\0';
    *string = end + 1;
  }
  return token;
}

// Fixed toolbox records.

bool CTextUtilities::CopyStringToStr255(const CString& text, unsigned char (&record)[256], unsigned long encoding) {
  // The Mac Roman switch acts on this record size alone; the two shorter records keep the caller's
  // encoding.
  return CopyToPascalString(text, record, sizeof record, smForceMacRomanOnStr255 ? static_cast<unsigned long>(kCFStringEncodingMacRoman) : encoding);
}

bool CTextUtilities::CopyStringToStrFileName(const CString& text, unsigned char (&record)[64],
                                             unsigned long encoding) {
  return CopyToPascalString(text, record, sizeof record, encoding);
}

bool CTextUtilities::CopyStringToStr31(const CString& text, unsigned char (&record)[32], unsigned long encoding) {
  return CopyToPascalString(text, record, sizeof record, encoding);
}

bool CTextUtilities::CopyStringToHFSUniStr255(const CString& text, HFSUniStr255& record) {
  const unsigned long count = std::min<unsigned long>(text.GetLength(), 255);
  text.GetWideInBuffer(record.unicode, count);
  // The record's text ends by this count, not by a 0 unit.
  record.length = static_cast<UInt16>(count);
  return true;
}

// Lists and other conversions.

long CTextUtilities::CopyStringListToBuffer(const CStringList& list, char* buffer, long size) {
  if (buffer == nullptr || size < 1) return 0;
  if (list.empty() || size < 2) {
    buffer[0] = '\0';
    return 0;
  }
  const unsigned long encoding = GetDefaultTextEncoding();
  long remaining = size;
  long position = 0;
  for (const CString& element : list) {
    if (remaining <= 1) break;
    // The element's bytes in the encoding (not its units) and its NUL.
    const long needed = static_cast<long>(element.GetSizeForEncoding(encoding)) + 1;
    // One byte is held back for the final NUL. With "ab" and "cd" in 8 bytes, each takes a slot of
    // 3, the final NUL lands at offset 6, and 6 is returned.
    const long slot = std::min(remaining - 1, needed);
    // Zeroed first, so that a cut element leaves no stray byte before the
    // next one.
    std::memset(buffer + position, 0, static_cast<size_t>(slot));
    element.GetNarrowInBuffer(buffer + position, static_cast<unsigned long>(slot), encoding);
    position += slot;
    remaining -= slot;
  }
  buffer[position] = '\0';
  return position;
}

CFMutableArrayRef CTextUtilities::GetCFArrayFromCStringList(const CStringList& list) {
  // Null callbacks make the array hold bare pointers, which it neither retains nor releases.
  CFMutableArrayRef array = CFArrayCreateMutable(static_cast<CFIndex>(list.size()), nullptr);
  if (array == nullptr) return nullptr;
  for (const CString& element : list) CFArrayAppendValue(array, element.GetCFString());
  return array;
}

OSType CTextUtilities::GetOSTypeFromString(const CString& text) {
  const CString copy(text);  // leaves the caller's conversion buffer alone
  const unsigned long encoding = GetDefaultTextEncoding();
  const char* bytes = copy.GetNarrow(encoding);
  const unsigned long size = copy.GetSizeForEncoding(encoding);
  OSType code = 0;
  for (unsigned long i = 0; i < 4; ++i) {
    // With Mac Roman as the default, "ab" gives 0x61622020; bytes after the fourth are ignored.
    code = code << 8 | (i < size ? static_cast<unsigned char>(bytes[i]) : 0x20);
  }
  return code;
}

CString CTextUtilities::XMLEncodeString(const CString& text) {
  std::u16string encoded;
  const unsigned long length = text.GetLength();
  encoded.reserve(length);
  for (unsigned long i = 0; i < length; ++i) {
    const unsigned short unit = text.GetAt(i);
    // Each source unit is looked at once, so the "&" of an entity added here is not escaped again;
    // one already in the text is.
    switch (unit) {
      case '"': encoded += u"&quot;"; break;
      case '&': encoded += u"&amp;"; break;
      case '\'': encoded += u"&apos;"; break;
      case '<': encoded += u"&lt;"; break;
      case '>': encoded += u"&gt;"; break;
      default: encoded.push_back(static_cast<char16_t>(unit)); break;
    }
  }
  return CString(reinterpret_cast<const unsigned short*>(encoded.data()), static_cast<long>(encoded.size()));
}

CStringList CTextUtilities::SplitString(const CString& text, const CString& separator) {
  CStringList pieces;
  CString rest(text);
  while (rest.IsNotEmpty()) {
    const int at = rest.Find(separator, 0);
    if (at < 0) {
      pieces.push_back(rest);
      break;
    }
    pieces.push_back(rest.Left(static_cast<unsigned long>(at)));
    // Drops the piece and its separator. "a,,b," split at "," gives "a", "" and "b"; the last cut
    // leaves nothing, which ends the loop without a further empty piece.
    rest.TrimLeftCount(static_cast<unsigned long>(at) + separator.GetLength());
  }
  return pieces;
}
