/*
 * Wraps a mutable Core Foundation string that each object owns alone: copying duplicates it, while
 * moving hands it over and leaves the source with null. Null text is thus a state of its own,
 * which several methods treat apart from empty text. Positions and lengths count UTF-16 units, so
 * a character outside the basic plane takes two. Find, ReverseFind and the replacements by text
 * share FindRange, which ignores case. Pointers from the narrow and wide getters lead into buffers
 * of the object, and the next call of the same kind overwrites them.
 */
#include "CString.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace {

// Static, so a getter with no text or no buffer can still return a terminated string that outlives
// the object.
const unsigned short kEmptyWide[1] = {0};
const char kEmptyNarrow[1] = {0};
// Stands in for each character that the target encoding cannot hold.
constexpr UniChar kLossCharacter = '?';

CFRange WholeRange(CFStringRef text) { return CFRangeMake(0, CFStringGetLength(text)); }

// A mutable copy of a string just made (or null), releasing the made one.
CFMutableStringRef MutableFromMade(CFStringRef made) {
  if (made == nullptr) return nullptr;
  CFMutableStringRef copy = CFStringCreateMutableCopy(made);
  CFRelease(made);
  return copy;
}

std::u16string UnitsOf(CFStringRef text) {
  std::u16string units(static_cast<size_t>(CFStringGetLength(text)), u'\0');
  CFStringGetCharacters(text, WholeRange(text), reinterpret_cast<UniChar*>(units.data()));
  return units;
}

bool IsHexDigit(char16_t unit) {
  return (unit >= u'0' && unit <= u'9') || (unit >= u'a' && unit <= u'f') || (unit >= u'A' && unit <= u'F');
}

// Valid only for units that IsHexDigit accepts. Setting bit 0x20 turns capitals into small
// letters, so 'F' (0x46) becomes 0x66 and gives 0x66 - 0x61 + 10 = 15.
unsigned HexDigitValue(char16_t unit) {
  if (unit <= u'9') return unit - u'0';
  return (unit | 0x20) - u'a' + 10;
}

bool IsScanWhiteSpace(char16_t unit) { return unit == u' ' || (unit >= u'\t' && unit <= u'\r'); }

// What scanf's "%X" reads from units[i...]: white space, an optional sign,
// an optional "0x" before hex digits, the digits. Nothing when there is no
// digit. A value beyond 32 bits gives 0xFFFFFFFF; a minus sign negates
// modulo 2^32.
std::optional<UInt32> ScanHex(std::u16string_view units, size_t i) {
  while (i < units.size() && IsScanWhiteSpace(units[i])) ++i;
  bool negative = false;
  if (i < units.size() && (units[i] == u'-' || units[i] == u'+')) negative = units[i++] == u'-';
  // The prefix is skipped only when a hex digit follows it. In "0x" or "0xZ" the zero is read as
  // the number instead, giving 0 and not "no digit".
  if (i + 2 < units.size() && units[i] == u'0' && (units[i + 1] | 0x20) == u'x' && IsHexDigit(units[i + 2])) {
    i += 2;
  }
  if (i >= units.size() || !IsHexDigit(units[i])) return std::nullopt;
  uint64_t value = 0;
  for (; i < units.size() && IsHexDigit(units[i]); ++i) {
    // Capping at 2^32 keeps the next multiplication far inside 64 bits however many digits follow,
    // and still marks the value as too large: "100000000" reaches the cap and gives 0xFFFFFFFF.
    value = std::min<uint64_t>(value * 16 + HexDigitValue(units[i]), uint64_t{1} << 32);
  }
  // Tested before the sign, so a number that is too large gives 0xFFFFFFFF with a minus sign as
  // well. In range, "-A" gives 0xFFFFFFF6.
  if (value > UINT32_MAX) return UINT32_MAX;
  return negative ? static_cast<UInt32>(0 - value) : static_cast<UInt32>(value);
}

}  // namespace

// Construction and assignment.

CString::CString() = default;

CString::CString(const char* bytes, long length, unsigned long encoding) {
  if (bytes == nullptr) return;
  // A negative length means that the bytes end with a zero; otherwise the count is used as given,
  // and zero bytes may be part of the text.
  const size_t count = length < 0 ? std::strlen(bytes) : static_cast<size_t>(length);
  mText = MutableFromMade(
      CFStringCreateWithBytes(reinterpret_cast<const UInt8*>(bytes), static_cast<CFIndex>(count),
                              static_cast<CFStringEncoding>(encoding), false));
}

CString::CString(const unsigned short* units, long length) {
  if (length < 0) length = static_cast<long>(CTextUtilities::wcslen_2(units));
  mText = MutableFromMade(CFStringCreateWithCharacters(units, length));
}

CString::CString(const unsigned char* pascalString, unsigned long encoding)
    : mText(MutableFromMade(CFStringCreateWithPascalString(pascalString, static_cast<CFStringEncoding>(encoding)))) {}

// With release set, the caller's reference passes to this constructor, which drops it once the
// copy is made.
CString::CString(CFStringRef text, bool release) {
  if (text == nullptr) return;
  mText = CFStringCreateMutableCopy(text);
  if (release) CFRelease(text);
}

CString::CString(char c, unsigned long encoding) {
  const auto byte = static_cast<UInt8>(c);
  mText = MutableFromMade(CFStringCreateWithBytes(&byte, 1, static_cast<CFStringEncoding>(encoding), false));
  // A byte that the encoding cannot decode alone, such as the first half of a two-byte character,
  // gives empty text and not null.
  if (mText == nullptr) mText = CFStringCreateMutable();
}

CString::CString(unsigned short c) : mText(CFStringCreateMutable()) { CFStringAppendCharacters(mText, &c, 1); }

CString::CString(const HFSUniStr255& name) : mText(CFStringCreateMutable()) {
  // The name's array holds 255 units, so a larger length field must not be followed.
  CFStringAppendCharacters(mText, name.unicode, std::min<CFIndex>(name.length, 255));
}

CString::CString(const CString& other) : mText(CFStringCreateMutableCopy(other.mText)) {}

CString& CString::operator=(const CString& other) {
  CFMutableStringRef copy = CFStringCreateMutableCopy(other.mText);  // first: other may be this
  CFRelease(mText);
  mText = copy;
  return *this;
}

CString::CString(CString&& other) noexcept
    : mText(other.mText != nullptr ? std::exchange(other.mText, nullptr) : CFStringCreateMutable()) {}

CString& CString::operator=(CString&& other) noexcept {
  // Moving an object into itself would release the text that is about to be kept.
  if (this != &other) {
    CFRelease(mText);
    mText = other.mText != nullptr ? std::exchange(other.mText, nullptr) : CFStringCreateMutable();
  }
  return *this;
}

CString::~CString() { CFRelease(mText); }

// Text object access.

CFStringRef CString::GetCFString() const {
  static const CFStringRef kEmpty = CFSTR("");
  return mText != nullptr ? mText : kEmpty;
}

void CString::SetCFString(CFStringRef text, bool release) {
  // The copy is made before the old text is released, so text may be this object's own string.
  CFMutableStringRef copy = text != nullptr ? CFStringCreateMutableCopy(text) : nullptr;
  CFRelease(mText);
  mText = copy;
  if (release && text != nullptr) CFRelease(text);
}

// Length, characters and numbers.

unsigned long CString::GetLength() const { return static_cast<unsigned long>(CFStringGetLength(mText)); }

// An index at or past the end gives 0 instead of reaching Core Foundation, which accepts only
// valid positions. Loops such as TrimRight's therefore need no check of their own.
unsigned short CString::GetAt(unsigned long index) const {
  return index < GetLength() ? CFStringGetCharacterAtIndex(mText, static_cast<CFIndex>(index)) : 0;
}

unsigned short CString::operator[](int index) const { return index < 0 ? 0 : GetAt(static_cast<unsigned long>(index)); }

CFHashCode CString::GetHash() const { return IsEmpty() ? 0 : CFHash(mText); }

SInt32 CString::GetSInt32Value() const {
  if (mText == nullptr) return 0;
  const SInt32 decimal = CFStringGetIntValue(mText);
  // A decimal result of 0 may mean a real zero or no decimal number, so only then is hexadecimal
  // tried. "FF" gives 0 here and 255 below; for "0" both readings agree.
  if (decimal != 0) return decimal;
  // Hexadecimal: "0x%X" (a literal "0x", then %X), else "%X". Hex digits
  // are ASCII in every encoding, so the units are read directly.
  const std::u16string units = UnitsOf(mText);
  std::optional<UInt32> hex;
  // The scan starts behind the literal "0x"; if no digit is found there, the next line scans again
  // from the start. "0x1F" gives 31 at once, while "0X1F" fails this test and has its prefix
  // skipped by ScanHex.
  if (units.size() >= 2 && units[0] == u'0' && units[1] == u'x') hex = ScanHex(units, 2);
  if (!hex) hex = ScanHex(units, 0);
  return static_cast<SInt32>(hex.value_or(0));
}

// Keeps the bits of the signed result: "FFFFFFFF" is read as -1 and comes out as 4294967295.
UInt32 CString::GetUInt32Value() const { return static_cast<UInt32>(GetSInt32Value()); }

double CString::GetDoubleValue() const { return mText != nullptr ? CFStringGetDoubleValue(mText) : 0.0; }

void CString::SetSInt32Value(long value) {
  const std::string digits = std::to_string(value);
  *this = CString(digits.c_str(), static_cast<long>(digits.size()), kCFStringEncodingASCII);
}

bool CString::IsNumeric() const {
  const unsigned long length = GetLength();
  if (length == 0) return false;
  // One leading minus is skipped, then each unit must be an ASCII digit: "-12" passes, while
  // "+12", "1.5" and " 12" do not.
  for (unsigned long i = GetAt(0) == '-' ? 1 : 0; i < length; ++i) {
    const unsigned short unit = GetAt(i);
    if (unit < '0' || unit > '9') return false;
  }
  return true;
}

// Conversions out.

const char* CString::GetNarrow(unsigned long encoding) const {
  if (mText == nullptr) return kEmptyNarrow;
  const auto cfEncoding = static_cast<CFStringEncoding>(encoding);
  CFIndex size = 0;
  // With a null buffer the call only measures; the second call below does the converting.
  CFStringGetBytes(mText, WholeRange(mText), cfEncoding, kLossCharacter, false, nullptr, 0, &size);
  // Leaves room for 16 spare bytes and the terminator. For 5 bytes of text the buffer has 22, the
  // conversion may fill at most 21, and the zero therefore always fits behind them.
  if (!mNarrowBuffer.GrowBufferToSize(static_cast<unsigned long>(size) + 17, true)) return kEmptyNarrow;
  auto* bytes = static_cast<UInt8*>(mNarrowBuffer.GetBufferData(0));
  CFIndex used = 0;
  CFStringGetBytes(mText, WholeRange(mText), cfEncoding, kLossCharacter, false, bytes, size + 16, &used);
  bytes[used] = 0;
  return reinterpret_cast<const char*>(bytes);
}

// This and the next two getters convert into the same buffer, so the result of one is lost when
// another is called on the same object; copy it first if both are needed.
const char* CString::GetUTF8() const { return GetNarrow(kCFStringEncodingUTF8); }

const char* CString::GetMacRoman() const { return GetNarrow(kCFStringEncodingMacRoman); }

const char* CString::GetUTF16() const { return GetNarrow(kCFStringEncodingUnicode); }

// Uses a buffer of its own, so its result survives a call of the narrow getters.
const unsigned short* CString::GetWide() const {
  if (mText == nullptr) return kEmptyWide;
  const unsigned long length = GetLength();
  if (!mWideBuffer.GrowBufferToSize((length + 1) * sizeof(UniChar), false)) return kEmptyWide;
  auto* units = static_cast<UniChar*>(mWideBuffer.GetBufferData(0));
  CFStringGetCharacters(mText, WholeRange(mText), units);
  units[length] = 0;
  return units;
}

void CString::GetWideInBuffer(unsigned short* buffer, unsigned long capacity) const {
  if (buffer == nullptr || capacity == 0) return;
  const unsigned long count = std::min(GetLength(), capacity);
  CFStringGetCharacters(mText, CFRangeMake(0, static_cast<CFIndex>(count)), buffer);
  // The terminator is written only when there is room: 5 units in a buffer of 8 get one, but text
  // that fills the whole capacity gets none, and the caller must go by the count.
  if (count < capacity) buffer[count] = 0;
}

void CString::GetNarrowInBuffer(char* buffer, unsigned long size, unsigned long encoding) const {
  if (buffer == nullptr || size == 0) return;
  CFIndex used = 0;
  // One byte is held back, so the result is always terminated, unlike in GetWideInBuffer. With
  // size 4, "abcdef" in ASCII becomes "abc" and a zero.
  CFStringGetBytes(mText, WholeRange(mText), static_cast<CFStringEncoding>(encoding), kLossCharacter, false,
                   reinterpret_cast<UInt8*>(buffer), static_cast<CFIndex>(size - 1), &used);
  buffer[used] = 0;
}

unsigned long CString::GetSizeForEncoding(unsigned long encoding) const {
  CFIndex size = 0;
  CFStringGetBytes(mText, WholeRange(mText), static_cast<CFStringEncoding>(encoding), kLossCharacter, false, nullptr,
                   0, &size);
  return static_cast<unsigned long>(size);
}

// Comparison.

int CString::Compare(const CString& other) const {
  const bool empty = IsEmpty();
  const bool otherEmpty = other.IsEmpty();
  // Empty strings are settled here, before Core Foundation is asked: two are equal, and one comes
  // before any text.
  if (empty || otherEmpty) return empty && otherEmpty ? 0 : empty ? -1 : 1;
  return static_cast<int>(CFStringCompare(mText, other.mText, 0));
}

int CString::CompareNoCase(const CString& other) const {
  if (mText == nullptr || other.mText == nullptr) {
    // Null text equals only null text and sorts before everything else, even an empty string.
    return mText == other.mText ? 0 : mText == nullptr ? -1 : 1;
  }
  return static_cast<int>(CFStringCompare(mText, other.mText, kCFCompareCaseInsensitive));
}

// Searching.

bool CString::FindRange(const CString& what, long start, long end, bool backwards, CFRange& found) const {
  if (mText == nullptr || what.IsEmpty() || start < 0 || start > end) return false;
  const CFStringCompareFlags options = kCFCompareCaseInsensitive | (backwards ? CFStringCompareFlags{kCFCompareBackwards} : 0);
  return CFStringFindWithOptions(mText, what.mText, CFRangeMake(start, end - start), options, &found);
}

int CString::Find(const CString& what, int start) const {
  const long length = static_cast<long>(GetLength());
  CFRange found;
  if (start > length || !FindRange(what, start, length, false, found)) return -1;
  return static_cast<int>(found.location);
}

int CString::ReverseFind(const CString& what, int end) const {
  const long length = static_cast<long>(GetLength());
  // The match must end at or before the limit: in "abcabc" the text "abc" is found at 3 with end
  // -1, but at 0 with end 5. Other negative ends give -1.
  const long limit = end == -1 || end >= length ? length : end;
  CFRange found;
  if (limit < 0 || !FindRange(what, 0, limit, true, found)) return -1;
  return static_cast<int>(found.location);
}

bool CString::Contains(const CString& what, bool caseSensitive) const {
  if (mText == nullptr) return false;
  if (caseSensitive) return CFStringFindWithOptions(mText, what.GetCFString(), WholeRange(mText), 0, nullptr);
  // Ignoring case is done by lowering copies of both texts and comparing exactly, not by the
  // search option that FindRange uses.
  const CString text = GetLower();
  const CString lowered = what.GetLower();
  return CFStringFindWithOptions(text.mText, lowered.mText, WholeRange(text.mText), 0, nullptr);
}

// Editing in place.

void CString::Empty() { CFStringDelete(mText, WholeRange(mText)); }

void CString::Insert(unsigned long index, const CString& other) {
  // An index equal to the length is allowed and appends.
  if (mText == nullptr || other.mText == nullptr || index > GetLength()) return;
  CFStringInsert(mText, static_cast<CFIndex>(index), other.mText);
}

void CString::Replace(int start, int count, const CString& with) {
  // Only negative numbers are turned away; the caller must keep the range within the text.
  if (start < 0 || count < 0) return;
  CFStringReplace(mText, CFRangeMake(start, count), with.GetCFString());
}

void CString::Replace(const CString& what, const CString& with) {
  CFRange found;
  // Replaces the first occurrence only, ignoring case, and leaves the text as it is when there is
  // none.
  if (FindRange(what, 0, static_cast<long>(GetLength()), false, found)) {
    CFStringReplace(mText, found, with.GetCFString());
  }
}

// Replacing "ab" by "xab" in "abab" gives "xabab", goes on at 3 and ends with "xabxab". Replacing
// it by nothing in "aabb" leaves "ab", steps back to 0 and removes that too. The test for a
// replacement that holds the search text ignores case as the search does, so "ab" to "AB" also
// takes the forward-only way.
void CString::ReplaceAll(const CString& what, const CString& with) {
  if (mText == nullptr || what.IsEmpty()) return;
  const long whatLength = static_cast<long>(what.GetLength());
  const long withLength = static_cast<long>(with.GetLength());
  // Searching from the start after each replacement would find a `with`
  // that holds `what` without end: replace each original occurrence once.
  const bool withHoldsWhat = with.Find(what, 0) >= 0;
  long from = 0;
  CFRange found;
  while (FindRange(what, from, static_cast<long>(GetLength()), false, found)) {
    CFStringReplace(mText, found, with.GetCFString());
    // Nothing before the replaced place held an occurrence, so a new one can
    // begin no earlier than an occurrence's length (in units, at most two per
    // character) before it: searching from there finds what a search from the
    // start would.
    from = withHoldsWhat ? found.location + withLength : std::max(0L, found.location - 2 * whatLength);
  }
}

void CString::MakeUpper() { CFStringUppercase(mText); }

void CString::MakeLower() { CFStringLowercase(mText); }

void CString::TrimLeftCount(unsigned long n) {
  // A count beyond the length is cut to it, which empties the text.
  CFStringDelete(mText, CFRangeMake(0, static_cast<CFIndex>(std::min(n, GetLength()))));
}

void CString::TrimRightCount(unsigned long n) {
  const unsigned long length = GetLength();
  const unsigned long count = std::min(n, length);
  CFStringDelete(mText, CFRangeMake(static_cast<CFIndex>(length - count), static_cast<CFIndex>(count)));
}

void CString::TrimRight(unsigned short c) {
  const unsigned long length = GetLength();
  unsigned long end = length;
  while (end > 0 && GetAt(end - 1) == c) --end;
  TrimRightCount(length - end);
}

void CString::TrimRight(const CString& set) {
  // The set is a collection of single units whose order does not matter. The loop works on copies
  // and the text is cut once at the end: for "abc\r\n" and the set "\r\n", end goes from 5 to 4 to
  // 3, and 2 units are removed.
  const std::u16string units = UnitsOf(mText);
  const std::u16string members = UnitsOf(set.mText);
  size_t end = units.size();
  while (end > 0) {
    const char16_t last = units[end - 1];
    size_t removed = 0;
    for (char16_t member : members) {
      if (member == last && end > 0) {
        --end;
        ++removed;
      }
    }
    if (removed == 0) break;
  }
  TrimRightCount(units.size() - end);
}

void CString::TrimLeft(const CString& set) {
  const std::u16string units = UnitsOf(mText);
  const std::u16string members = UnitsOf(set.mText);
  size_t begin = 0;
  while (begin < units.size()) {
    const char16_t first = units[begin];
    size_t removed = 0;
    for (char16_t member : members) {
      if (member == first && begin < units.size()) {
        ++begin;
        ++removed;
      }
    }
    // A first unit that is not in the set ends the trimming; members further inside the text stay.
    if (removed == 0) break;
  }
  TrimLeftCount(begin);
}

void CString::TrimAll(const CString& set) {
  // Text made up of set members alone is already empty after this step, and the second then has
  // nothing to remove.
  TrimLeft(set);
  TrimRight(set);
}

CString& CString::operator+=(const CString& other) {
  if (mText == nullptr) {
    // Null text has nothing to append to, so the object takes a copy of the other's text.
    mText = CFStringCreateMutableCopy(other.mText);
  } else {
    CFStringAppend(mText, other.mText);
  }
  return *this;
}

// New strings.

CString CString::Mid(unsigned long start, long count) const {
  if (mText == nullptr) return CString();
  const unsigned long length = GetLength();
  if (start >= length) return CString(static_cast<const unsigned short*>(nullptr), 0);
  const unsigned long rest = length - start;
  // A negative count means all that is left, and a larger one is cut to it: from "abcde", start 3
  // and count 10 give "de".
  const unsigned long take = count < 0 ? rest : std::min(static_cast<unsigned long>(count), rest);
  std::vector<UniChar> units(take);
  CFStringGetCharacters(mText, CFRangeMake(static_cast<CFIndex>(start), static_cast<CFIndex>(take)), units.data());
  return CString(units.data(), static_cast<long>(take));
}

// The length test also keeps huge values of n from turning negative in the cast, which Mid would
// read as "the rest".
CString CString::Left(unsigned long n) const { return n >= GetLength() ? CString(*this) : Mid(0, static_cast<long>(n)); }

CString CString::Right(unsigned long n) const {
  const unsigned long length = GetLength();
  // The last n units begin at length - n: for "abcde" and 2, that is position 3. The test before
  // it keeps the subtraction from wrapping below zero.
  return n >= length ? CString(*this) : Mid(length - n);
}

CString CString::GetUpper() const {
  CString copy(*this);
  copy.MakeUpper();
  return copy;
}

CString CString::GetLower() const {
  CString copy(*this);
  copy.MakeLower();
  return copy;
}

CString CString::operator+(const CString& other) const {
  CString copy(*this);
  copy += other;
  return copy;
}

// Formatting.

void CString::FormatWithArguments(CFStringRef format, va_list arguments) {
  CFStringRef text = format != nullptr ? CFStringCreateWithFormatAndArguments(
                                             static_cast<CFStringEncoding>(CTextUtilities::GetDefaultTextEncoding()),
                                             format, arguments)
                                       : nullptr;
  // The old text is replaced only after the new one is complete, so the arguments may refer to
  // this string's own text. SetCFString copies the result and drops the reference made above; a
  // null format leaves null text.
  SetCFString(text, true);
}

void CString::Format(const char* format, ...) {
  CFStringRef decoded =
      format != nullptr
          ? CFStringCreateWithCString(format, static_cast<CFStringEncoding>(CTextUtilities::GetDefaultTextEncoding()))
          : nullptr;
  va_list arguments;
  va_start(arguments, format);
  // The format is decoded in the default text encoding first, so that all three overloads share
  // one formatting path; the decoded string belongs to this method and is released below.
  FormatWithArguments(decoded, arguments);
  va_end(arguments);
  CFRelease(decoded);
}

void CString::Format(const unsigned short* format, ...) {
  CFStringRef decoded =
      format != nullptr
          ? CFStringCreateWithCharacters(format, static_cast<CFIndex>(CTextUtilities::wcslen_2(format)))
          : nullptr;
  va_list arguments;
  va_start(arguments, format);
  FormatWithArguments(decoded, arguments);
  va_end(arguments);
  CFRelease(decoded);
}

// The format belongs to the caller, so unlike the other overloads this one releases nothing.
void CString::Format(CFStringRef format, ...) {
  va_list arguments;
  va_start(arguments, format);
  FormatWithArguments(format, arguments);
  va_end(arguments);
}

// The list.

CString CStringList::Join(const CString& separator) const {
  if (empty()) return CString();
  CString joined(static_cast<const unsigned short*>(nullptr), 0);
  for (const CString& element : *this) {
    joined += element;
    joined += separator;
  }
  // Each element was followed by a separator, so one too many stands at the end. It is cut by
  // length and not by content, so an element's own ending stays: "a" and "b," joined by "," give
  // "a,b,".
  joined.TrimRightCount(separator.GetLength());
  return joined;
}
