// The CoreFoundation string, data and array calls.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "CFArray.h"
#include "CFData.h"
#include "CFString.h"

namespace {

// Owns one string reference.
class Text {
 public:
  // Takes over the caller's reference without retaining it, so it is meant for the result of a
  // create call.
  explicit Text(CFStringRef string) : string_(string) {}
  ~Text() { CFRelease(string_); }
  // A copy would release the same reference a second time.
  Text(const Text&) = delete;
  Text& operator=(const Text&) = delete;
  CFStringRef get() const { return string_; }
  // The cast is valid only for a string that was created mutable; the tests use it on results of
  // CFStringCreateMutableCopy.
  CFMutableStringRef mutable_get() const { return const_cast<CFMutableStringRef>(string_); }

 private:
  CFStringRef string_;
};

// Copies the text out as UTF-16 units, so one comparison covers both length and content. A
// character above U+FFFF takes two units.
std::u16string Units(CFStringRef string) {
  std::u16string units(static_cast<size_t>(CFStringGetLength(string)), u'\0');
  CFStringGetCharacters(string, CFRangeMake(0, CFStringGetLength(string)), reinterpret_cast<UniChar*>(units.data()));
  return units;
}

// The caller owns the result. The length is counted in units and nothing is checked here, so tests
// can also build strings with half a surrogate pair.
CFStringRef FromUnits(std::u16string_view units) {
  return CFStringCreateWithCharacters(reinterpret_cast<const UniChar*>(units.data()), static_cast<CFIndex>(units.size()));
}

// Encodes the whole string into a buffer of `capacity` bytes and returns just the bytes written.
// `converted` receives the number of UTF-16 units consumed, which can differ from the byte count;
// a value below the string's length shows where the conversion stopped.
std::string Bytes(CFStringRef string, CFStringEncoding encoding, UInt8 lossByte = '?', CFIndex capacity = 256,
                  CFIndex* converted = nullptr) {
  std::string bytes(static_cast<size_t>(capacity), '\0');
  CFIndex used = 0;
  const CFIndex units = CFStringGetBytes(string, CFRangeMake(0, CFStringGetLength(string)), encoding, lossByte, false,
                                         reinterpret_cast<UInt8*>(bytes.data()), capacity, &used);
  if (converted != nullptr) *converted = units;
  bytes.resize(static_cast<size_t>(used));
  return bytes;
}

struct DecodeCase {
  const char* name;
  // A std::string rather than a C string, because the UTF-16 cases contain zero bytes.
  std::string bytes;
  CFStringEncoding encoding;
  std::u16string units;
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name instead of a dump
// of the struct.
void PrintTo(const DecodeCase& c, std::ostream* out) { *out << c.name; }

class Decode : public ::testing::TestWithParam<DecodeCase> {};

TEST_P(Decode, GivesTheUnitsAndEncodesBack) {
  const DecodeCase& c = GetParam();
  Text string(CFStringCreateWithBytes(reinterpret_cast<const UInt8*>(c.bytes.data()),
                                      static_cast<CFIndex>(c.bytes.size()), c.encoding, false));
  ASSERT_NE(string.get(), nullptr);
  EXPECT_EQ(Units(string.get()), c.units);
  // The kCFStringEncodingUnicode cases start with a byte order mark, which decoding strips, and
  // Bytes asks for no mark, so they cannot come back byte for byte.
  if (c.encoding != kCFStringEncodingUnicode) {
    EXPECT_EQ(Bytes(string.get(), c.encoding), c.bytes);
  }
}

// Cases with zero bytes pass an explicit length, as the literal would otherwise end at the first
// zero. In UTF16LE the bytes 3D D8 00 DE are the units D83D DE00, the pair for U+1F600. The
// literal in UnicodeWithMark is split because the b would otherwise be read as part of the hex
// escape. The names become part of the test names, so they must be unique and contain no spaces or
// punctuation.
INSTANTIATE_TEST_SUITE_P(
    Encodings, Decode,
    ::testing::Values(DecodeCase{"MacRoman", "caf\x8E \xA5", kCFStringEncodingMacRoman, u"caf\u00E9 \u2022"},
                      DecodeCase{"WindowsLatin1", "caf\xE9 \x80\x95", kCFStringEncodingWindowsLatin1,
                                 u"caf\u00E9 \u20AC\u2022"},
                      DecodeCase{"ISOLatin1", "\xE9\xFF", kCFStringEncodingISOLatin1, u"\u00E9\u00FF"},
                      DecodeCase{"ASCII", "plain", kCFStringEncodingASCII, u"plain"},
                      DecodeCase{"UTF8", "\xC3\xA9\xF0\x9F\x98\x80", kCFStringEncodingUTF8, u"\u00E9\U0001F600"},
                      DecodeCase{"UTF16LE", std::string("a\0\x3D\xD8\x00\xDE", 6), kCFStringEncodingUTF16LE,
                                 u"a\U0001F600"},
                      DecodeCase{"UTF16BE", std::string("\0a\0b", 4), kCFStringEncodingUTF16BE, u"ab"},
                      DecodeCase{"UnicodeWithSwappedMark", std::string("\xFE\xFF\0a", 4), kCFStringEncodingUnicode,
                                 u"a"},
                      DecodeCase{"UnicodeWithMark", std::string("\xFF\xFE" "b\0", 4), kCFStringEncodingUnicode,
                                 u"b"},
                      DecodeCase{"Empty", "", kCFStringEncodingUTF8, u""}),
    [](const auto& info) { return std::string(info.param.name); });

struct InvalidCase {
  const char* name;
  std::string bytes;
  CFStringEncoding encoding;
};

void PrintTo(const InvalidCase& c, std::ostream* out) { *out << c.name; }

class InvalidBytes : public ::testing::TestWithParam<InvalidCase> {};

// One bad sequence rejects the whole input: even where a valid "a" comes first, no shortened
// string is returned.
TEST_P(InvalidBytes, MakeNoString) {
  const InvalidCase& c = GetParam();
  EXPECT_EQ(CFStringCreateWithBytes(reinterpret_cast<const UInt8*>(c.bytes.data()),
                                    static_cast<CFIndex>(c.bytes.size()), c.encoding, false),
            nullptr);
}

// C0 AF is a two-byte spelling of the slash (2F), which UTF-8 allows only in its one-byte form. ED
// A0 80 would decode to the surrogate D800. 81 has no character in Windows Latin 1, and three
// bytes cannot be split into 16-bit units.
INSTANTIATE_TEST_SUITE_P(
    Encodings, InvalidBytes,
    ::testing::Values(InvalidCase{"AsciiHighByte", "a\x80", kCFStringEncodingASCII},
                      InvalidCase{"Utf8Truncated", "a\xC3", kCFStringEncodingUTF8},
                      InvalidCase{"Utf8Overlong", "\xC0\xAF", kCFStringEncodingUTF8},
                      InvalidCase{"Utf8Surrogate", "\xED\xA0\x80", kCFStringEncodingUTF8},
                      InvalidCase{"WindowsLatin1Undefined", "\x81", kCFStringEncodingWindowsLatin1},
                      InvalidCase{"Utf16OddLength", "abc", kCFStringEncodingUTF16LE},
                      InvalidCase{"UnknownEncoding", "abc", 0x0C01}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(StringCreate, RefusesNullBytesWithALength) {
  EXPECT_EQ(CFStringCreateWithBytes(nullptr, 3, kCFStringEncodingUTF8, false), nullptr);
  EXPECT_EQ(CFStringCreateWithCharacters(nullptr, 2), nullptr);
  // A null pointer is accepted when the length is 0 and gives an empty string, not a failure.
  Text empty(CFStringCreateWithCharacters(nullptr, 0));
  ASSERT_NE(empty.get(), nullptr);
  EXPECT_EQ(CFStringGetLength(empty.get()), 0);
}

TEST(StringCreate, PascalStringReadsItsLengthByte) {
  // The first byte, 3, bounds the text, so the d after it must not be read.
  const unsigned char pascal[] = {3, 'a', 'b', 'c', 'd'};
  Text string(CFStringCreateWithPascalString(pascal, kCFStringEncodingMacRoman));
  EXPECT_EQ(Units(string.get()), u"abc");
}

TEST(StringCreate, ConstantsAreSharedPerText) {
  // These compare pointers, not text: two uses of the same literal must yield the same object.
  EXPECT_EQ(CFSTR("shared"), CFSTR("shared"));
  EXPECT_NE(CFSTR("shared"), CFSTR("other"));
  // The literal's bytes are read as UTF-8: C3 A9 becomes the single unit 00E9.
  EXPECT_EQ(Units(CFSTR("caf\xC3\xA9")), u"caf\u00E9");
}

TEST(StringBytes, LossByteStandsForMissingCharacters) {
  Text string(FromUnits(u"a\u00E9\u4E2D\U0001F600b"));
  EXPECT_EQ(Bytes(string.get(), kCFStringEncodingASCII), "a???b");  // the pair counts as one character
  // Mac Roman has the accented e, at 8E, but neither of the next two characters, so only those are
  // replaced.
  EXPECT_EQ(Bytes(string.get(), kCFStringEncodingMacRoman), "a\x8E??b");
  CFIndex converted = 0;
  // A loss byte of 0 means no replacement: the conversion stops before the first character it
  // cannot represent, here after one unit.
  EXPECT_EQ(Bytes(string.get(), kCFStringEncodingASCII, 0, 256, &converted), "a");
  EXPECT_EQ(converted, 1);
}

TEST(StringBytes, LoneSurrogatesBecomeTheLossByte) {
  // The literal is split because b is a hex digit and would otherwise extend the escape before it.
  Text string(FromUnits(u"a\xD800" "b\xDC00"));
  EXPECT_EQ(Bytes(string.get(), kCFStringEncodingUTF8), "a?b?");
}

TEST(StringBytes, StopsBeforeACharacterThatDoesNotFit) {
  Text string(FromUnits(u"ab\u00E9c"));
  CFIndex converted = 0;
  // After "ab" one of the three bytes is left, but the accented e needs two in UTF-8. It is left
  // out whole rather than cut.
  EXPECT_EQ(Bytes(string.get(), kCFStringEncodingUTF8, '?', 3, &converted), "ab");
  EXPECT_EQ(converted, 2);
  Text pair(FromUnits(u"a\U0001F600"));
  // The a takes two of the four bytes. The other two could hold half of the pair, but a pair is
  // written whole or not at all, so one unit is converted.
  EXPECT_EQ(Bytes(pair.get(), kCFStringEncodingUTF16LE, '?', 4, &converted), std::string("a\0", 2));
  EXPECT_EQ(converted, 1);
}

TEST(StringBytes, MeasuresWithoutABuffer) {
  Text string(FromUnits(std::u16string(3000, u'\u00E9')));
  CFIndex used = 0;
  // With a null buffer the call only counts, and the capacity of 0 does not limit it: 3000
  // characters of two UTF-8 bytes each need 6000 bytes.
  EXPECT_EQ(CFStringGetBytes(string.get(), CFRangeMake(0, 3000), kCFStringEncodingUTF8, '?', false, nullptr, 0, &used),
            3000);
  EXPECT_EQ(used, 6000);
}

TEST(StringBytes, UnicodeExternalRepresentationLeadsWithAMark) {
  Text string(FromUnits(u"a"));
  UInt8 bytes[4];
  CFIndex used = 0;
  // The `true` asks for the external representation: two bytes of mark and two for the a fill the
  // buffer exactly.
  CFStringGetBytes(string.get(), CFRangeMake(0, 1), kCFStringEncodingUnicode, 0, true, bytes, 4, &used);
  ASSERT_EQ(used, 4);
  UniChar mark;
  // Read back as a native unit, the mark is FEFF only if it was written in the host's byte order.
  std::memcpy(&mark, bytes, 2);
  EXPECT_EQ(mark, 0xFEFF);
}

TEST(StringPascal, FailsWhenTheTextDoesNotFitOrCannotBeRepresented) {
  unsigned char record[32];
  // The length byte takes one of the 32 bytes, so 31 characters are the most that fit; the 32
  // below would need 33.
  Text fits(FromUnits(std::u16string(31, u'x')));
  EXPECT_TRUE(CFStringGetPascalString(fits.get(), record, sizeof record, kCFStringEncodingMacRoman));
  EXPECT_EQ(record[0], 31);
  Text tooLong(FromUnits(std::u16string(32, u'x')));
  EXPECT_FALSE(CFStringGetPascalString(tooLong.get(), record, sizeof record, kCFStringEncodingMacRoman));
  // There is no loss byte in this call, so a character missing from Mac Roman makes it fail.
  Text foreign(FromUnits(u"\u4E2D"));
  EXPECT_FALSE(CFStringGetPascalString(foreign.get(), record, sizeof record, kCFStringEncodingMacRoman));
}

struct NumberCase {
  const char* name;
  std::u16string text;
  SInt32 integer;
  double floating;
};

void PrintTo(const NumberCase& c, std::ostream* out) { *out << c.name; }

class Numbers : public ::testing::TestWithParam<NumberCase> {};

// Both readers skip leading spaces and tabs, accept a sign, and stop at the first character that
// cannot continue the number; without digits they give 0.
TEST_P(Numbers, ReadTheLeadingNumber) {
  const NumberCase& c = GetParam();
  Text string(FromUnits(c.text));
  EXPECT_EQ(CFStringGetIntValue(string.get()), c.integer);
  EXPECT_DOUBLE_EQ(CFStringGetDoubleValue(string.get()), c.floating);
}

// The integer reader stops at the point or the exponent, so "1.5e2" is 1 as an integer and 150 as
// a double. Values outside 32 bits are clamped to the nearest limit instead of wrapping, while the
// double keeps the full value.
INSTANTIATE_TEST_SUITE_P(Values, Numbers,
                         ::testing::Values(NumberCase{"Plain", u"42", 42, 42.0},
                                           NumberCase{"SpacesAndSign", u" \t-7x", -7, -7.0},
                                           NumberCase{"Plus", u"+3.5", 3, 3.5},
                                           NumberCase{"Fraction", u"1.5e2", 1, 150.0},
                                           NumberCase{"NoDigits", u"abc", 0, 0.0},
                                           NumberCase{"Empty", u"", 0, 0.0},
                                           NumberCase{"SaturatesHigh", u"99999999999", INT32_MAX, 99999999999.0},
                                           NumberCase{"SaturatesLow", u"-99999999999", INT32_MIN, -99999999999.0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(StringCompare, OrdersByCodePointAndFoldsCase) {
  Text a(FromUnits(u"a")), upperB(FromUnits(u"B")), sigma(FromUnits(u"\u03A3\u00C9")),
      finalSigma(FromUnits(u"\u03C2\u00E9"));
  // By code point a (61) comes after B (42); ignoring case, it comes before b.
  EXPECT_EQ(CFStringCompare(a.get(), upperB.get(), 0), kCFCompareGreaterThan);
  EXPECT_EQ(CFStringCompare(a.get(), upperB.get(), kCFCompareCaseInsensitive), kCFCompareLessThan);
  // Capital sigma and final sigma are not each other's simple case partner in both directions;
  // they match because both fold to the ordinary small sigma.
  EXPECT_EQ(CFStringCompare(sigma.get(), finalSigma.get(), kCFCompareCaseInsensitive), kCFCompareEqualTo);
  // A null string is accepted and sorts before a real one.
  EXPECT_EQ(CFStringCompare(nullptr, a.get(), 0), kCFCompareLessThan);
}

TEST(StringFind, FindsForwardAndBackwardWithinTheRange) {
  // Ignoring case, the pattern occurs at units 1 and 3, so the search direction decides which one
  // is reported.
  Text text(FromUnits(u"x\u00C9b\u00E9b")), what(FromUnits(u"\u00E9B"));
  CFRange found{};
  ASSERT_TRUE(CFStringFindWithOptions(text.get(), what.get(), CFRangeMake(0, 5), kCFCompareCaseInsensitive, &found));
  EXPECT_EQ(found.location, 1);
  ASSERT_TRUE(CFStringFindWithOptions(text.get(), what.get(), CFRangeMake(0, 5),
                                      kCFCompareCaseInsensitive | kCFCompareBackwards, &found));
  EXPECT_EQ(found.location, 3);
  // The range covers units 0 to 3. The match at 3 also needs unit 4, so it must not be reported.
  EXPECT_FALSE(CFStringFindWithOptions(text.get(), what.get(), CFRangeMake(0, 4),
                                       kCFCompareCaseInsensitive | kCFCompareBackwards, &found) &&
               found.location != 1);
  // With exact case there is no match, as the text has no capital B.
  EXPECT_FALSE(CFStringFindWithOptions(text.get(), what.get(), CFRangeMake(0, 5), 0, &found));
  // An empty pattern counts as not found, rather than as a match at the start of the range.
  EXPECT_FALSE(CFStringFindWithOptions(text.get(), CFSTR(""), CFRangeMake(0, 5), 0, &found));
}

TEST(StringFind, CountsUnitsOfPairs) {
  Text text(FromUnits(u"\U0001F600a\U0001F600a")), what(FromUnits(u"\U0001F600A"));
  CFRange found{};
  // The text has six units and the range starts at 1, inside the first pair, so the match at 0 is
  // out of reach. The next starts at 3 and spans three units: the pair and the a.
  ASSERT_TRUE(CFStringFindWithOptions(text.get(), what.get(), CFRangeMake(1, 5), kCFCompareCaseInsensitive, &found));
  EXPECT_EQ(found.location, 3);
  EXPECT_EQ(found.length, 3);
}

TEST(StringMutate, ChangesInRangeAndIgnoresRangesOutside) {
  Text text(CFStringCreateMutableCopy(CFSTR("abcdef")));
  CFMutableStringRef string = text.mutable_get();
  CFStringReplace(string, CFRangeMake(1, 2), CFSTR("XYZ"));
  EXPECT_EQ(Units(string), u"aXYZdef");
  // A range that starts inside the text but runs past its end is clipped: only the e and f at 5
  // and 6 go.
  CFStringDelete(string, CFRangeMake(5, 100));
  EXPECT_EQ(Units(string), u"aXYZd");
  // The text now has five units, so position 6 lies beyond the end and nothing is inserted; the
  // negative start below is ignored in the same way.
  CFStringInsert(string, 6, CFSTR("!"));
  CFStringDelete(string, CFRangeMake(-1, 2));
  EXPECT_EQ(Units(string), u"aXYZd");
  // The string is its own source here; its text must be added exactly once although it grows
  // meanwhile.
  CFStringAppend(string, string);
  EXPECT_EQ(Units(string), u"aXYZdaXYZd");
}

TEST(StringMutate, MapsCaseBeyondAscii) {
  Text text(CFStringCreateMutableCopy(CFSTR("stra\xC3\x9F" "e \xC3\xA9t\xC3\xA9 \xCE\xA3")));
  CFStringUppercase(text.mutable_get());
  // The sharp s stays as it is and does not become SS.
  EXPECT_EQ(Units(text.get()), u"STRA\u00DFE \u00C9T\u00C9 \u03A3");
  CFStringLowercase(text.mutable_get());
  // The sigma becomes the ordinary small form (03C3), not the final one (03C2), although it ends
  // the text.
  EXPECT_EQ(Units(text.get()), u"stra\u00DFe \u00E9t\u00E9 \u03C3");
}

// Folding agrees with comparing ignoring case: equal folds exactly for the
// pairs that compare equal, including characters whose lower case is not
// their fold (final sigma, Cherokee) and a lone surrogate.
TEST(StringMutate, FoldsAsComparisonsIgnoringCaseCompare) {
  // Whether the sharp s equals "ss" is not fixed here; the test demands only that folding and
  // comparing give the same answer.
  const std::u16string texts[] = {u"Software",     u"SOFTWARE", u"softwarE", u"\u03A3\u03C2", u"\u03C3\u03C3",
                                  u"\u13A0\uAB70", u"\u13A0\u13A0", u"x\xD800", u"X\xD800", u"x\xDC00",
                                  u"\U0001D400",   u"\u00DF",   u"ss",       u""};
  // CFStringFold changes its string in place, so each call folds a fresh mutable copy.
  const auto folded = [](const std::u16string& units) {
    const Text original(FromUnits(units));
    const Text text(CFStringCreateMutableCopy(original.get()));
    CFStringFold(text.mutable_get(), kCFCompareCaseInsensitive, nullptr);
    return Units(text.get());
  };
  // Each text meets every text, itself included, in both orders, so an asymmetric comparison would
  // show up too.
  for (const std::u16string& a : texts) {
    for (const std::u16string& b : texts) {
      const Text left(FromUnits(a)), right(FromUnits(b));
      const bool equal = CFStringCompare(left.get(), right.get(), kCFCompareCaseInsensitive) == kCFCompareEqualTo;
      EXPECT_EQ(folded(a) == folded(b), equal) << std::string(a.begin(), a.end()) << " / " << std::string(b.begin(), b.end());
    }
  }
  // Without the case flag, folding leaves the text unchanged.
  Text kept(CFStringCreateMutableCopy(CFSTR("AbC")));
  CFStringFold(kept.mutable_get(), 0, nullptr);
  EXPECT_EQ(Units(kept.get()), u"AbC");
}

// Passes its variable arguments on as a va_list, with Windows Latin 1 as the encoding of %s bytes.
// A null result becomes the marker text, so tests can expect failure with the same comparison as
// success.
std::u16string Formatted(CFStringRef format, ...) {
  va_list arguments;
  va_start(arguments, format);
  CFStringRef result = CFStringCreateWithFormatAndArguments(kCFStringEncodingWindowsLatin1, format, arguments);
  va_end(arguments);
  if (result == nullptr) return u"<failed>";
  std::u16string units = Units(result);
  CFRelease(result);
  return units;
}

TEST(StringFormat, AppliesThePrintfConversions) {
  const UniChar wide[] = {'w', 0x00E9, 0};
  EXPECT_EQ(Formatted(CFSTR("%d|%5i|%-4u|%x|%#X|%o"), -3, 42, 7u, 255u, 255u, 8u), u"-3|   42|7   |ff|0XFF|10");
  // The length modifier decides how much of an argument counts: 70000 as a short is 70000 - 65536
  // = 4464, and 300 as an unsigned char is 300 - 256 = 44.
  EXPECT_EQ(Formatted(CFSTR("%ld %lld %hd %hhu %zu"), 1L << 40, -(1LL << 40), 70000, 300, size_t{9}),
            u"1099511627776 -1099511627776 4464 44 9");
  // 2.25 is exact in binary and halfway between 2.2 and 2.3; the tie goes to the even digit.
  EXPECT_EQ(Formatted(CFSTR("%.2f %e %g %5.1f"), 3.14159, 1500.0, 0.5, 2.25), u"3.14 1.500000e+03 0.5   2.2");
  // %s takes bytes in the given encoding, %S zero-terminated UTF-16 units, %C a single unit and %@
  // an object, here a string.
  EXPECT_EQ(Formatted(CFSTR("%s/%.2s/%S/%c/%C/%@/%%"), "caf\xE9", "abc", wide, 'x', 0x20AC, CFSTR("obj")),
            u"caf\u00E9/ab/w\u00E9/x/\u20AC/obj/%");
  // Each star consumes an int ahead of its value: width 4 for 1, left-aligned width 3 for "a",
  // precision 1 for "xyz".
  EXPECT_EQ(Formatted(CFSTR("[%*d][%-*s][%.*s]"), 4, 1, 3, "a", 1, "xyz"), u"[   1][a  ][x]");
  EXPECT_EQ(Formatted(CFSTR("%s %S %@"), static_cast<char*>(nullptr), static_cast<UniChar*>(nullptr),
                      static_cast<CFTypeRef>(nullptr)),
            u"(null) (null) (null)");
}

TEST(StringFormat, FailsOnDirectivesItCannotApply) {
  int written = 0;
  // %n would store through its pointer argument. It is refused, and the last check confirms that
  // `written` was not touched.
  EXPECT_EQ(Formatted(CFSTR("%n"), &written), u"<failed>");
  EXPECT_EQ(Formatted(CFSTR("%1$d"), 1), u"<failed>");
  EXPECT_EQ(Formatted(CFSTR("%k"), 1), u"<failed>");
  // A percent sign at the very end starts a directive that has no conversion.
  EXPECT_EQ(Formatted(CFSTR("100%")), u"<failed>");
  EXPECT_EQ(Formatted(CFSTR("%99999d"), 1), u"<failed>");
  EXPECT_EQ(Formatted(CFSTR("%s"), "\x81"), u"<failed>");  // not Windows Latin 1
  EXPECT_EQ(written, 0);
}

TEST(StringFormat, TakesWordsFromABlockAndStopsAtItsEnd) {
  const char* text = "abc";
  double half = 0.5;
  uintptr_t halfBits;
  // A double travels as its bit pattern in one word, which requires uintptr_t to be as wide as
  // double.
  std::memcpy(&halfBits, &half, sizeof half);
  // Each argument fills one whole word. %d uses only the low 32 bits, so the last word reads as 5
  // and the first as -2.
  const uintptr_t words[] = {static_cast<uintptr_t>(-2), reinterpret_cast<uintptr_t>(text), halfBits, 0x1'0000'0005};
  CFStringRef result = CFStringCreateWithFormatAndArgumentWords(kCFStringEncodingMacRoman,
                                                                CFSTR("%d %s %.1f %d %lx"), words, 4);
  // The count of 4 is a hard limit: running out of words fails the whole call and yields no
  // partial text.
  EXPECT_EQ(result, nullptr);  // needs a fifth word
  result = CFStringCreateWithFormatAndArgumentWords(kCFStringEncodingMacRoman, CFSTR("%d %s %.1f %d"), words, 4);
  ASSERT_NE(result, nullptr);
  EXPECT_EQ(Units(result), u"-2 abc 0.5 5");
  CFRelease(result);
}

TEST(Data, KeepsBytesAcrossLengthChanges) {
  CFMutableDataRef data = CFDataCreateMutable(0);
  ASSERT_NE(data, nullptr);
  // With no bytes stored yet there is no buffer to point to.
  EXPECT_EQ(CFDataGetBytePtr(data), nullptr);
  ASSERT_TRUE(CFDataSetLength(data, 3));
  std::memcpy(CFDataGetMutableBytePtr(data), "abc", 3);
  ASSERT_TRUE(CFDataSetLength(data, 5));
  // Growing from 3 to 5 keeps the old bytes and fills the new ones with zeros.
  EXPECT_EQ(std::memcmp(CFDataGetBytePtr(data), "abc\0\0", 5), 0);
  // A negative length is refused and leaves the data at its former length of 5.
  EXPECT_FALSE(CFDataSetLength(data, -1));
  EXPECT_EQ(CFDataGetLength(data), 5);
  CFRelease(data);
}

TEST(Array, RetainsItsValuesOnlyWhenAsked) {
  CFStringRef value = CFStringCreateMutableCopy(CFSTR("v"));
  CFMutableArrayRef retaining = CFArrayCreateMutable(0, &kCFTypeArrayCallBacks);
  // Without callbacks the array stores the bare pointer and takes no reference.
  CFMutableArrayRef plain = CFArrayCreateMutable(0, nullptr);
  CFArrayAppendValue(retaining, value);
  CFArrayAppendValue(plain, value);
  CFRelease(value);  // the retaining array keeps it alive
  EXPECT_EQ(CFArrayGetCount(plain), 1);
  EXPECT_EQ(CFArrayGetValueAtIndex(plain, 0), value);
  // An index equal to the count gives null.
  EXPECT_EQ(CFArrayGetValueAtIndex(plain, 1), nullptr);
  // The text can still be read because this array holds the last reference to it.
  EXPECT_EQ(Units(static_cast<CFStringRef>(CFArrayGetValueAtIndex(retaining, 0))), u"v");
  CFRelease(plain);
  CFRelease(retaining);
}

TEST(Hash, EqualStringsHashAlike) {
  // The first two strings are made in different ways, so their hash must depend on the text alone.
  Text a(CFStringCreateMutableCopy(CFSTR("same"))), b(FromUnits(u"same")), c(FromUnits(u"other"));
  EXPECT_EQ(CFHash(a.get()), CFHash(b.get()));
  // Different texts may share a hash in general; this holds for these two.
  EXPECT_NE(CFHash(a.get()), CFHash(c.get()));
}

}  // namespace
