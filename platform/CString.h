// The platform library's string, its list, and the case-insensitive key
// order of maps keyed by strings.
//
// CString holds Unicode text in a CoreFoundation mutable string, converted
// to and from 8-bit text only with an explicit text encoding.
//
// A string either holds a text object or holds no text. Most operations
// treat the two alike; where they differ it is said. Lengths, indexes and
// positions count UTF-16 units. Text encodings are CoreFoundation encoding
// numbers; where an operation takes none it uses the library's default text
// encoding (CTextUtilities::GetDefaultTextEncoding). Conversion to 8-bit
// text is lossy: a character the encoding lacks becomes "?".
//
// Searches ignore case; comparisons and equality do not. Failures leave no
// text (making and formatting) or the string unchanged (editing); nothing is
// reported. A string is used by one thread at a time; the conversions change
// the string's buffers although they are const.
#pragma once

#include <cstdint>
#include <vector>

#include "CFString.h"
#include "CMemBuffer.h"
#include "CTextUtilities.h"
#include "Files.h"

class CString {
 public:
  // Holds no text.
  CString();
  // The bytes decoded in the encoding; length -1 reads up to the NUL. A null
  // pointer, or bytes invalid in the encoding, give no text.
  CString(const char* bytes, long length = -1, unsigned long encoding = CTextUtilities::GetDefaultTextEncoding());
  // UTF-16 units; length -1 reads up to the 0 unit (a null pointer then
  // counts 0 and gives an empty text). A null pointer with a length above 0
  // gives no text.
  CString(const unsigned short* units, long length = -1);
  // A Pascal string (length byte, then the bytes) in the encoding; a null
  // pointer or invalid bytes give no text.
  CString(const unsigned char* pascalString, unsigned long encoding = CTextUtilities::GetDefaultTextEncoding());
  // A mutable copy of the CoreFoundation string (null gives no text); with
  // release the given reference is released after copying.
  CString(CFStringRef text, bool release);
  // The one byte decoded in the encoding; always a text object (empty when
  // the byte is invalid there).
  explicit CString(char c, unsigned long encoding = CTextUtilities::GetDefaultTextEncoding());
  // The one UTF-16 unit; always a text object.
  explicit CString(unsigned short c);
  // The length-prefixed name (a length above 255 counts 255); always a text
  // object.
  explicit CString(const HFSUniStr255& name);
  // Copying always gives a text object of its own (empty when the other
  // holds no text).
  CString(const CString& other);
  CString& operator=(const CString& other);
  // Moving gives what copying gives, without copying the text; the source is
  // left without text.
  CString(CString&& other) noexcept;
  CString& operator=(CString&& other) noexcept;
  virtual ~CString();

  // The held string, or one shared constant empty string when none is held
  // (never null; neither release nor change it).
  CFStringRef GetCFString() const;
  // Replaces the text with a mutable copy of `text` (null: no text); with
  // release a non-null `text` is released afterwards.
  void SetCFString(CFStringRef text, bool release);

  // Length, characters and numbers.
  unsigned long GetLength() const;
  bool IsEmpty() const { return GetLength() == 0; }
  bool IsNotEmpty() const { return GetLength() > 0; }
  // The unit at the index; 0 outside the text.
  unsigned short GetAt(unsigned long index) const;
  unsigned short operator[](int index) const;
  // 0 for an empty string.
  CFHashCode GetHash() const;
  // The decimal value (white space, sign, digits; saturated at the 32-bit
  // limits); when that is 0 the text read as hexadecimal, first as "0x%X",
  // then as "%X"; 0 when neither reads a number.
  SInt32 GetSInt32Value() const;
  UInt32 GetUInt32Value() const;
  // The text read as a floating-point number; 0.0 when it is none.
  double GetDoubleValue() const;
  // The text becomes the decimal form of the value.
  void SetSInt32Value(long value);
  // Not empty, and every unit after an optional leading "-" is a digit 0-9.
  bool IsNumeric() const;

  // Conversions out. A returned pointer points into the string's own
  // buffer and stays valid until the next conversion of the same kind or the
  // string's end.
  // The text in the encoding, followed by one 0 byte; "" without text.
  const char* GetNarrow(unsigned long encoding = CTextUtilities::GetDefaultTextEncoding()) const;
  const char* GetUTF8() const;
  const char* GetMacRoman() const;
  // The units in the machine's byte order, then one 0 byte (take the length
  // from GetLength).
  const char* GetUTF16() const;
  // The units followed by a 0 unit (a shared empty string without text or
  // when the buffer cannot grow).
  const unsigned short* GetWide() const;
  // Copies min(length, capacity) units; a 0 unit follows when the text is
  // shorter than the capacity.
  void GetWideInBuffer(unsigned short* buffer, unsigned long capacity) const;
  // Converts as many whole characters as fit in size - 1 bytes and stores a
  // 0 byte after them.
  void GetNarrowInBuffer(char* buffer, unsigned long size,
                         unsigned long encoding = CTextUtilities::GetDefaultTextEncoding()) const;
  // The bytes the text takes in the encoding, without a terminator.
  unsigned long GetSizeForEncoding(unsigned long encoding) const;

  // Comparison: case-sensitive, -1, 0 or 1; no text counts as empty, and an
  // empty string orders before every other.
  int Compare(const CString& other) const;
  bool operator==(const CString& other) const { return Compare(other) == 0; }
  bool operator!=(const CString& other) const { return Compare(other) != 0; }
  bool operator<(const CString& other) const { return Compare(other) == -1; }
  // Ignoring case. A string without text object orders before every string
  // that has one, an empty one too.
  int CompareNoCase(const CString& other) const;
  bool EqualNoCase(const CString& other) const { return CompareNoCase(other) == 0; }

  // Searching, ignoring case.
  // The first occurrence at or after start; -1 when none, without text, for
  // an empty `what`, or when start is outside 0..length.
  int Find(const CString& what, int start = 0) const;
  // The last occurrence lying wholly inside the first `end` units (-1, or an
  // end not below the length: the whole text); -1 when none.
  int ReverseFind(const CString& what, int end = -1) const;
  // Whether `what` occurs: exactly, or with both texts lower-cased.
  bool Contains(const CString& what, bool caseSensitive) const;

  // Editing in place: each does nothing on a string without text object,
  // except operator+=. An index outside the text changes nothing.
  void Empty();
  void Insert(unsigned long index, const CString& other);
  // The range (cut at the end of the text) becomes with's text.
  void Replace(int start, int count, const CString& with);
  // The first occurrence of `what` (ignoring case) becomes with's text.
  void Replace(const CString& what, const CString& with);
  // Replaces the first occurrence, searching from the start each time, until
  // none is left, so a replacement that forms a new occurrence with its
  // neighbours is replaced too. When `with` itself contains `what`, every
  // occurrence of the original text is replaced once, left to right.
  void ReplaceAll(const CString& what, const CString& with);
  void MakeUpper();
  void MakeLower();
  // Removes the first / last n units (all of them when n is larger).
  void TrimLeftCount(unsigned long n);
  void TrimRightCount(unsigned long n);
  // Removes trailing units equal to c.
  void TrimRight(unsigned short c);
  // In passes: for every unit of the set equal to the current last (first)
  // unit, one unit is removed from the end (start); repeated while a pass
  // removed something.
  void TrimRight(const CString& set);
  void TrimLeft(const CString& set);
  void TrimAll(const CString& set);
  // Appends the other's text; a string without text object receives a copy.
  CString& operator+=(const CString& other);

  // New strings.
  // count units from start (-1: to the end; cut at the end); a start beyond
  // the end gives an empty string; no text gives no text.
  CString Mid(unsigned long start, long count = -1) const;
  // The first / last n units; a copy of the whole when n is not below the
  // length.
  CString Left(unsigned long n) const;
  CString Right(unsigned long n) const;
  CString GetUpper() const;
  CString GetLower() const;
  CString operator+(const CString& other) const;

  // Formatting, printf style with the CoreFoundation rules (also "%@" for
  // CoreFoundation objects, "%S" for UTF-16 strings); "%s" and the format
  // bytes are read in the default text encoding. When formatting fails the
  // string holds no text.
  void Format(const char* format, ...);
  void Format(const unsigned short* format, ...);
  void Format(CFStringRef format, ...);
  // Win32 message formatting: "%n" inserts argument n (from 1) as a
  // NUL-terminated UTF-16 string, "%n!fmt!" with the printf format "%fmt",
  // "%%", "%n" as a carriage return, "% ", "%." and "%!" as the unit after
  // the "%". The arguments are `count` pointer-sized words, argument n being
  // word n - 1; a sequence naming an argument outside them inserts nothing.
  void VFormatMessage(const CString& format, const uintptr_t* arguments, unsigned long count);
  // Replaces the one insert sequence whose "%" is at `position`; returns the
  // position just after the inserted text.
  long ReplaceFormatArg(long position, const uintptr_t* arguments, unsigned long count);

 private:
  void FormatWithArguments(CFStringRef format, va_list arguments);
  // The first (or with backwards the last) occurrence of `what`, ignoring
  // case, lying wholly in the units start..end.
  bool FindRange(const CString& what, long start, long end, bool backwards, CFRange& found) const;
  // The held text, or null.
  CFMutableStringRef mText = nullptr;
  mutable CMemBuffer mWideBuffer;
  mutable CMemBuffer mNarrowBuffer;
};

// An ordered list of strings.
class CStringList : public std::vector<CString> {
 public:
  using std::vector<CString>::vector;

  // The texts in order with the separator between them; an empty list gives
  // a string without text.
  CString Join(const CString& separator) const;
};

// a orders before b when CompareNoCase of a with b gives -1.
struct CString_NoCaseLess {
  bool operator()(const CString& a, const CString& b) const { return a.CompareNoCase(b) == -1; }
};
