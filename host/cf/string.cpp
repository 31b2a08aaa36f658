// The CoreFoundation string calls.
#include <algorithm>
#include <charconv>
#include <climits>
#include <cstring>
#include <mutex>
#include <new>
#include <optional>
#include <string>
#include <unordered_map>

#include "cf_string.h"
#include "string_case.h"
#include "string_encoding.h"

using cfhost::UnitsOf;

namespace {

// The part of a string of `size` units that a range names, cut at the end;
// nothing when the range starts outside the string or has a negative length.
std::optional<std::pair<size_t, size_t>> ClipRange(size_t size, CFRange range) {
  // A start equal to size passes and gives an empty part at the end, so CFStringReplace can add
  // text there. The sign tests must come before the cast, which would turn a negative location
  // into a huge index.
  if (range.location < 0 || range.length < 0 || static_cast<size_t>(range.location) > size) return std::nullopt;
  const size_t start = static_cast<size_t>(range.location);
  // Measuring against what is left after start avoids the sum start + length, which could
  // overflow. For size 5 and the range {3, 10} the result is start 3 and length 2.
  return std::pair(start, std::min(static_cast<size_t>(range.length), size - start));
}

CFStringRef NewFromBytes(const UInt8* bytes, size_t length, CFStringEncoding encoding) {
  std::optional<std::u16string> units = cfhost::DecodeBytes(bytes, length, encoding);
  // A failed decode and a failed allocation both reach the caller as null, so the creators that
  // work from bytes need no error path of their own.
  return units ? cfhost::NewString(std::move(*units)) : nullptr;
}

// Runs a change of a mutable string; a change that runs out of memory leaves
// the string as it was.
template <class Change>
void Mutate(CFMutableStringRef string, Change change) {
  // A null string makes every edit a no-op, so the editing functions below leave this test to
  // Mutate.
  if (string == nullptr) return;
  try {
    change(string->units);
  } catch (const std::bad_alloc&) {
  }
}

bool IsWhiteSpace(char16_t unit) { return unit == u' ' || (unit >= u'\t' && unit <= u'\r'); }
bool IsDigit(char16_t unit) { return unit >= u'0' && unit <= u'9'; }

size_t SkipWhiteSpace(std::u16string_view units) {
  size_t i = 0;
  while (i < units.size() && IsWhiteSpace(units[i])) ++i;
  return i;
}

}  // namespace

namespace cfhost {

// Takes the units by value so that callers can move a finished buffer in. Running out of memory
// gives null instead of an exception, because the C-style callers report failure that way.
CFString* NewString(std::u16string units) {
  try {
    return new CFString(std::move(units));
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

}  // namespace cfhost

Boolean CFStringIsEncodingAvailable(CFStringEncoding encoding) { return cfhost::IsEncodingAvailable(encoding); }

CFStringRef CFStringCreateWithBytes(const UInt8* bytes, CFIndex numBytes, CFStringEncoding encoding,
                                    Boolean /*isExternalRepresentation*/) {
  // A null pointer is accepted only with a count of zero, which gives an empty string if the
  // encoding is available. A negative count is refused before it is cast to size_t.
  if (numBytes < 0 || (bytes == nullptr && numBytes > 0)) return nullptr;
  return NewFromBytes(bytes, static_cast<size_t>(numBytes), encoding);
}

CFStringRef CFStringCreateWithCString(const char* cString, CFStringEncoding encoding) {
  if (cString == nullptr) return nullptr;
  return NewFromBytes(reinterpret_cast<const UInt8*>(cString), std::strlen(cString), encoding);
}

CFStringRef CFStringCreateWithPascalString(ConstStr255Param pascalString, CFStringEncoding encoding) {
  if (pascalString == nullptr) return nullptr;
  // The first byte of a Pascal string is its length, 0 to 255, and the text follows it. No
  // terminator is looked for, so zero bytes inside the text are kept.
  return NewFromBytes(pascalString + 1, pascalString[0], encoding);
}

CFStringRef CFStringCreateWithCharacters(const UniChar* chars, CFIndex numChars) {
  if (numChars < 0 || (chars == nullptr && numChars > 0)) return nullptr;
  try {
    std::u16string units(static_cast<size_t>(numChars), u'\0');
    // The test keeps a null chars, which is allowed when numChars is 0, away from memcpy.
    if (numChars > 0) std::memcpy(units.data(), chars, units.size() * sizeof(UniChar));
    return cfhost::NewString(std::move(units));
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

// Makes a new object with its own units, so later edits to a mutable source do not show in the
// copy.
CFStringRef CFStringCreateCopy(CFStringRef string) { return string != nullptr ? CFStringCreateMutableCopy(string) : nullptr; }

CFMutableStringRef CFStringCreateMutable() { return cfhost::NewString(std::u16string()); }

CFMutableStringRef CFStringCreateMutableCopy(CFStringRef string) {
  try {
    return cfhost::NewString(std::u16string(UnitsOf(string)));
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

CFStringRef CFSTR(const char* literal) {
  if (literal == nullptr) return nullptr;
  static std::mutex mutex;
  static auto* constants = new std::unordered_map<std::string, CFStringRef>;  // kept for the process's life
  // The lock covers the lookup, the creation and the insertion together. Two threads asking for
  // the same text therefore get one object.
  std::lock_guard lock(mutex);
  try {
    // The key is the text and not the address, so equal literals from different places share one
    // string.
    auto found = constants->find(literal);
    if (found != constants->end()) return found->second;
    CFStringRef string = CFStringCreateWithCString(literal, kCFStringEncodingUTF8);
    // Only a success is stored. After a failure the next call with the same text tries again.
    if (string != nullptr) constants->emplace(literal, string);
    return string;
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

CFIndex CFStringGetLength(CFStringRef string) { return static_cast<CFIndex>(UnitsOf(string).size()); }

UniChar CFStringGetCharacterAtIndex(CFStringRef string, CFIndex index) {
  const std::u16string_view units = UnitsOf(string);
  // An index outside the string gives 0, which a caller cannot tell from a stored U+0000 without
  // checking the length.
  return index >= 0 && static_cast<size_t>(index) < units.size() ? units[static_cast<size_t>(index)] : 0;
}

void CFStringGetCharacters(CFStringRef string, CFRange range, UniChar* buffer) {
  const std::u16string_view units = UnitsOf(string);
  const auto part = ClipRange(units.size(), range);
  // The buffer stays untouched when there is nothing to copy. Otherwise it must have room for the
  // clipped range, as no capacity is passed in.
  if (!part || part->second == 0 || buffer == nullptr) return;
  std::memcpy(buffer, units.data() + part->first, part->second * sizeof(UniChar));
}

CFIndex CFStringGetBytes(CFStringRef string, CFRange range, CFStringEncoding encoding, UInt8 lossByte,
                         Boolean isExternalRepresentation, UInt8* buffer, CFIndex maxBufLen, CFIndex* usedBufLen) {
  const std::u16string_view units = UnitsOf(string);
  const auto part = ClipRange(units.size(), range);
  cfhost::EncodeResult result;
  // With a range that starts outside the string, result keeps its zeros, so both the return value
  // and *usedBufLen become 0.
  if (part) {
    // A negative maxBufLen counts as no room. With a null buffer the capacity is ignored and the
    // bytes are only counted, so a caller can measure first and allocate afterwards.
    result = cfhost::EncodeUnits(units.substr(part->first, part->second), encoding, lossByte,
                                 isExternalRepresentation, buffer, maxBufLen > 0 ? static_cast<size_t>(maxBufLen) : 0);
  }
  if (usedBufLen != nullptr) *usedBufLen = static_cast<CFIndex>(result.bytesUsed);
  // Returns UTF-16 units converted, not bytes. A value below the range's length means that the
  // buffer filled up or a character could not be converted.
  return static_cast<CFIndex>(result.unitsConverted);
}

Boolean CFStringGetPascalString(CFStringRef string, StringPtr buffer, CFIndex bufferSize, CFStringEncoding encoding) {
  if (buffer == nullptr || bufferSize < 1) return false;
  const std::u16string_view units = UnitsOf(string);
  // One byte goes to the length prefix, which can express at most 255. A bufferSize of 300
  // therefore gives a capacity of 255, and a bufferSize of 1 gives 0.
  const size_t capacity = static_cast<size_t>(std::min<CFIndex>(bufferSize, 256)) - 1;
  const cfhost::EncodeResult result = cfhost::EncodeUnits(units, encoding, 0, false, buffer + 1, capacity);
  // All or nothing: with loss byte 0, a character that does not fit or convert ends the encoding
  // early. The availability test matters for an empty string, where 0 units converted equals the
  // size even for an unknown encoding.
  if (result.unitsConverted != units.size() || !CFStringIsEncodingAvailable(encoding)) {
    buffer[0] = 0;
    return false;
  }
  buffer[0] = static_cast<unsigned char>(result.bytesUsed);
  return true;
}

SInt32 CFStringGetIntValue(CFStringRef string) {
  const std::u16string_view units = UnitsOf(string);
  size_t i = SkipWhiteSpace(units);
  bool negative = false;
  if (i < units.size() && (units[i] == u'-' || units[i] == u'+')) negative = units[i++] == u'-';
  // The negative side reaches one further, 2147483648 against 2147483647. The 64-bit type holds
  // that magnitude before the sign is applied.
  const int64_t limit = negative ? -int64_t{INT32_MIN} : INT32_MAX;
  int64_t magnitude = 0;
  for (; i < units.size() && IsDigit(units[i]); ++i) {
    // Clamping at each digit keeps the product small however long the number is. "3000000000"
    // reaches 3000000000 at its last digit and is cut to 2147483647, and further digits leave it
    // there.
    magnitude = std::min<int64_t>(magnitude * 10 + (units[i] - u'0'), limit);
  }
  return static_cast<SInt32>(negative ? -magnitude : magnitude);
}

double CFStringGetDoubleValue(CFStringRef string) {
  const std::u16string_view units = UnitsOf(string);
  size_t i = SkipWhiteSpace(units);
  // from_chars accepts a leading minus but no plus, so a plus is skipped here. In "+-5" it stays,
  // which makes the parse fail and the result 0 instead of -5.
  if (i + 1 < units.size() && units[i] == u'+' && units[i + 1] != u'-') ++i;
  // The ASCII run that may hold the number (from_chars never reads the
  // current locale).
  std::string ascii;
  for (; i < units.size() && units[i] > u' ' && units[i] < 0x7F && ascii.size() < 512; ++i) {
    ascii.push_back(static_cast<char>(units[i]));
  }
  double value = 0.0;
  const auto [end, error] = std::from_chars(ascii.data(), ascii.data() + ascii.size(), value);
  // Text after the number is ignored, so "12abc" gives 12. No number at all, or one out of a
  // double's range, gives 0.
  return error == std::errc() ? value : 0.0;
}

// By code points (folded when case is ignored), a string before every
// longer one that it begins; nothing is allocated, since maps of strings
// compare often.
CFComparisonResult CFStringCompare(CFStringRef a, CFStringRef b, CFStringCompareFlags options) {
  const bool fold = (options & kCFCompareCaseInsensitive) != 0;
  const std::u16string_view left = UnitsOf(a), right = UnitsOf(b);
  size_t i = 0, j = 0;
  while (i < left.size() && j < right.size()) {
    // Both indexes advance by one or two units on their own, since one side may hold a surrogate
    // pair where the other holds a single unit.
    char32_t x = cfhost::NextCodePoint(left, i), y = cfhost::NextCodePoint(right, j);
    if (fold) {
      x = cfhost::CaseFold(x);
      y = cfhost::CaseFold(y);
    }
    // Comparing code points differs from comparing units: U+10000 starts with the unit 0xD800,
    // which is below 0xFF5E, yet it sorts after U+FF5E here.
    if (x != y) return x < y ? kCFCompareLessThan : kCFCompareGreaterThan;
  }
  if (i < left.size()) return kCFCompareGreaterThan;
  return j < right.size() ? kCFCompareLessThan : kCFCompareEqualTo;
}

Boolean CFStringFindWithOptions(CFStringRef string, CFStringRef stringToFind, CFRange rangeToSearch,
                                CFStringCompareFlags options, CFRange* result) {
  const std::u16string_view units = UnitsOf(string);
  const auto part = ClipRange(units.size(), rangeToSearch);
  // An empty search string is never found. The searches below would otherwise report an empty
  // match at the start or, going backwards, the end value.
  if (!part || CFStringGetLength(stringToFind) == 0) return false;
  const bool fold = (options & kCFCompareCaseInsensitive) != 0;
  // Matching works on whole code points, so a lone surrogate in the search string does not match
  // half of a pair. Folding keeps one point per character, so the starts stay valid.
  const cfhost::CodePoints haystack = cfhost::DecodeCodePoints(units.substr(part->first, part->second), fold);
  const std::u32string needle = cfhost::DecodeCodePoints(UnitsOf(stringToFind), fold).points;
  const auto& points = haystack.points;
  const auto found = (options & kCFCompareBackwards) != 0
                         ? std::find_end(points.begin(), points.end(), needle.begin(), needle.end())
                         : std::search(points.begin(), points.end(), needle.begin(), needle.end());
  if (found == points.end()) return false;
  if (result != nullptr) {
    const size_t first = static_cast<size_t>(found - points.begin());
    const size_t start = haystack.starts[first];
    result->location = static_cast<CFIndex>(part->first + start);
    // Turns point positions back into units. In a string of "x", a surrogate pair and "y", starts
    // is 0, 1, 3, 4, so finding the pair gives location 1 and length 3 - 1 = 2. The extra last
    // entry serves a match that ends the text.
    result->length = static_cast<CFIndex>(haystack.starts[first + needle.size()] - start);
  }
  return true;
}

void CFStringAppend(CFMutableStringRef string, CFStringRef appended) {
  // Each change copies its argument first: it may be the string itself.
  Mutate(string, [&](std::u16string& units) { units += std::u16string(UnitsOf(appended)); });
}

void CFStringAppendCharacters(CFMutableStringRef string, const UniChar* chars, CFIndex numChars) {
  if (chars == nullptr || numChars <= 0) return;
  Mutate(string, [&](std::u16string& units) {
    const size_t old = units.size();
    // Growing first means that a failed allocation throws before any unit has changed.
    units.resize(old + static_cast<size_t>(numChars));
    std::memcpy(units.data() + old, chars, static_cast<size_t>(numChars) * sizeof(UniChar));
  });
}

void CFStringInsert(CFMutableStringRef string, CFIndex index, CFStringRef inserted) {
  Mutate(string, [&](std::u16string& units) {
    const std::u16string copy(UnitsOf(inserted));
    // An index equal to the size appends. An index outside the string leaves it unchanged, without
    // any report to the caller.
    if (index >= 0 && static_cast<size_t>(index) <= units.size()) units.insert(static_cast<size_t>(index), copy);
  });
}

void CFStringDelete(CFMutableStringRef string, CFRange range) {
  Mutate(string, [&](std::u16string& units) {
    // The range is clipped, so a length past the end deletes up to the end, and a start outside
    // the string deletes nothing.
    if (const auto part = ClipRange(units.size(), range)) units.erase(part->first, part->second);
  });
}

void CFStringReplace(CFMutableStringRef string, CFRange range, CFStringRef replacement) {
  Mutate(string, [&](std::u16string& units) {
    const std::u16string copy(UnitsOf(replacement));
    // A range of length 0 inserts without removing anything, and a replacement without units only
    // deletes.
    if (const auto part = ClipRange(units.size(), range)) units.replace(part->first, part->second, copy);
  });
}

void CFStringReplaceAll(CFMutableStringRef string, CFStringRef replacement) {
  Mutate(string, [&](std::u16string& units) { units = std::u16string(UnitsOf(replacement)); });
}

void CFStringUppercase(CFMutableStringRef string) {
  // MapCase builds a separate result that is then assigned, so the view it reads stays valid while
  // it works.
  Mutate(string, [](std::u16string& units) { units = cfhost::MapCase(units, true); });
}

void CFStringLowercase(CFMutableStringRef string) {
  Mutate(string, [](std::u16string& units) { units = cfhost::MapCase(units, false); });
}

void CFStringFold(CFMutableStringRef string, CFStringCompareFlags flags, CFLocaleRef) {
  // Case is the only difference folded here. Without that flag the string stays as it is, and the
  // locale argument has no effect.
  if ((flags & kCFCompareCaseInsensitive) == 0) return;
  Mutate(string, [](std::u16string& units) { units = cfhost::FoldCase(units); });
}
