// CString: construction, conversions, comparison, searching and editing.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>

#include "CString.h"
#include "StCFRef.h"
#include "string_test_support.h"

namespace {

using stringtest::DefaultEncodingScope;
using stringtest::HoldsText;
using stringtest::S;
using stringtest::Units;

// Checks how strings are built, converted, compared, searched and edited. Many tests turn on the
// difference between a string that holds no text and one that holds an empty text: both have
// length 0, yet HoldsText tells them apart and several methods treat them differently. Units gives
// the content as UTF-16 units, so that expectations do not depend on an encoding. Where the
// default encoding matters, a DefaultEncodingScope at the head of the test or before the affected
// lines sets it.
TEST(CStringConstruct, DefaultHoldsNoText) {
  const CString none;
  EXPECT_EQ(none.GetLength(), 0u);
  EXPECT_TRUE(none.IsEmpty());
  EXPECT_FALSE(HoldsText(none));
  EXPECT_STREQ(none.GetNarrow(), "");
  EXPECT_EQ(none.GetWide()[0], 0);
  EXPECT_NE(none.GetCFString(), nullptr);
  EXPECT_EQ(none.GetCFString(), CString().GetCFString());
  EXPECT_EQ(CFStringGetLength(none.GetCFString()), 0);
  EXPECT_EQ(none.Compare(CString("")), 0);
  EXPECT_EQ(none.CompareNoCase(CString("")), -1);
}

TEST(CStringConstruct, FromBytesUsesTheEncodingAndFailsToNoText) {
  EXPECT_FALSE(HoldsText(CString(static_cast<const char*>(nullptr), -1)));
  EXPECT_TRUE(HoldsText(CString("")));
  EXPECT_EQ(Units(CString("caf\x8E", -1, kCFStringEncodingMacRoman)), u"caf\u00E9");
  EXPECT_EQ(Units(CString("caf\xE9", -1, kCFStringEncodingWindowsLatin1)), u"caf\u00E9");
  EXPECT_EQ(Units(CString("abcdef", 3, kCFStringEncodingASCII)), u"abc");
  // 0xC3 only begins a two-byte sequence in UTF-8, and 0x81 has no character in the Windows
  // encoding. Bytes that cannot be converted leave no text at all, not a part of it.
  EXPECT_FALSE(HoldsText(CString("\xC3", -1, kCFStringEncodingUTF8)));
  EXPECT_FALSE(HoldsText(CString("\x81", -1, kCFStringEncodingWindowsLatin1)));
  // From here on constructors without an encoding argument read bytes as Windows Latin 1, where
  // 0x80 is the euro sign.
  DefaultEncodingScope windows(kCFStringEncodingWindowsLatin1);
  EXPECT_EQ(Units(CString("\x80")), u"\u20AC");
}

TEST(CStringConstruct, FromUnitsPascalCharacterAndName) {
  const unsigned short units[] = {'h', 'i', 0, 'x'};
  EXPECT_EQ(Units(CString(units)), u"hi");
  // With a length given, the zero is an ordinary unit and x is read as well; without one, reading
  // stops at the zero.
  EXPECT_EQ(Units(CString(units, 4)), std::u16string(u"hi\0x", 4));
  // Null units without a length count as an empty text, whereas null with a length of 2, like null
  // bytes above, gives no text.
  EXPECT_TRUE(HoldsText(CString(static_cast<const unsigned short*>(nullptr))));
  EXPECT_FALSE(HoldsText(CString(static_cast<const unsigned short*>(nullptr), 2)));

  const unsigned char pascal[] = {2, 'o', 'k', '!'};
  EXPECT_EQ(Units(CString(pascal, kCFStringEncodingMacRoman)), u"ok");
  EXPECT_FALSE(HoldsText(CString(static_cast<const unsigned char*>(nullptr), kCFStringEncodingMacRoman)));

  EXPECT_EQ(Units(CString('\xA5', kCFStringEncodingMacRoman)), u"\u2022");
  // A single character that cannot be converted gives an empty text, unlike a byte string, which
  // then holds none.
  const CString invalid('\x81', kCFStringEncodingWindowsLatin1);
  EXPECT_TRUE(HoldsText(invalid));
  EXPECT_TRUE(invalid.IsEmpty());
  EXPECT_EQ(Units(CString(static_cast<unsigned short>(0x263A))), u"\u263A");

  HFSUniStr255 name{};
  name.length = 3;
  name.unicode[0] = 'a';
  name.unicode[1] = 0x00E9;
  name.unicode[2] = 'z';
  EXPECT_EQ(Units(CString(name)), u"a\u00E9z");
  name.length = 0xFFFF;  // over-long: read no further than the record
  EXPECT_EQ(CString(name).GetLength(), 255u);
}

TEST(CStringConstruct, CopiesAlwaysHoldText) {
  const CString none;
  // Copying and assigning turn no text into an empty text, so a copy may answer HoldsText
  // differently from its source.
  const CString copy(none);
  EXPECT_TRUE(HoldsText(copy));
  CString assigned("x");
  assigned = none;
  EXPECT_TRUE(HoldsText(assigned));
  EXPECT_TRUE(assigned.IsEmpty());
  CString moved(std::move(assigned));
  EXPECT_TRUE(HoldsText(moved));
  CString self("same");
  // Assigning a string to itself must not give up the text before it has been copied.
  self = *&self;
  EXPECT_EQ(Units(self), u"same");
}

TEST(CStringConstruct, CoreFoundationStringsAreCopiedAndReleasedWhenAsked) {
  CFMutableStringRef given = CFStringCreateMutableCopy(CFSTR("given"));
  // Makes two references. The constructor below takes over one and the last SetCFString the other,
  // while the call with false takes none.
  CFRetain(given);
  CString copy(given, true);  // takes over one reference
  // The string is mutable, so the appended mark would show in copy if it had merely kept the
  // reference.
  CFStringAppend(given, CFSTR("!"));
  EXPECT_EQ(Units(copy), u"given");
  CString other;
  other.SetCFString(given, false);
  EXPECT_EQ(Units(other), u"given!");
  other.SetCFString(nullptr, false);
  EXPECT_FALSE(HoldsText(other));
  other.SetCFString(given, true);  // releases the last reference
  EXPECT_EQ(Units(other), u"given!");
}

TEST(CStringNumbers, ReadDecimalThenHexadecimal) {
  // Decimal comes first and stops at the first character that does not fit, so 10h gives 10 and
  // 123456789ABCDEF gives 123456789. The texts whose decimal reading is 0 are tried as
  // hexadecimal: 0x10 gives 16 and ab gives 171.
  const struct {
    const char* text;
    // Decimal numbers out of range stop at the nearest limit. FFFFFFFF and longer hexadecimal
    // numbers have all 32 bits set, which is -1 when signed.
    SInt32 value;
  } cases[] = {{"42", 42},     {"-7", -7},        {"0x10", 16},        {"10h", 10},        {"ab", 171},
               {"ff", 255},    {"0x1F", 31},      {"zero", 0},         {"", 0},            {" 12 ", 12},
               {"0xg", 0},     {"-0x10", -16},    {"99999999999", INT32_MAX}, {"-99999999999", INT32_MIN},
               {"FFFFFFFF", -1}, {"ABCDEF123456789", -1}, {"123456789ABCDEF", 123456789}};
  for (const auto& c : cases) EXPECT_EQ(CString(c.text).GetSInt32Value(), c.value) << c.text;
  EXPECT_EQ(CString().GetSInt32Value(), 0);
  EXPECT_EQ(CString("FFFFFFFF").GetUInt32Value(), 0xFFFFFFFFu);
  EXPECT_DOUBLE_EQ(CString(" 2.5kg").GetDoubleValue(), 2.5);
  EXPECT_DOUBLE_EQ(CString("kg").GetDoubleValue(), 0.0);
  CString number;
  number.SetSInt32Value(-1234);
  EXPECT_EQ(Units(number), u"-1234");
}

TEST(CStringNumbers, IsNumeric) {
  EXPECT_TRUE(CString("-12").IsNumeric());
  // A lone minus sign passes, so a true result does not promise a digit.
  EXPECT_TRUE(CString("-").IsNumeric());
  EXPECT_TRUE(CString("007").IsNumeric());
  EXPECT_FALSE(CString("1.5").IsNumeric());
  EXPECT_FALSE(CString("1-").IsNumeric());
  EXPECT_FALSE(CString("").IsNumeric());
}

TEST(CStringCharacters, OutsideTheTextGiveZero) {
  const CString text("abc");
  EXPECT_EQ(text.GetAt(2), 'c');
  EXPECT_EQ(text.GetAt(3), 0);
  EXPECT_EQ(text[-1], 0);
  EXPECT_EQ(text[0], 'a');
  EXPECT_EQ(CString("").GetHash(), 0u);
  EXPECT_EQ(CString("abc").GetHash(), S(u"abc").GetHash());
}

TEST(CStringConvert, NarrowViewsAreLossyAndTerminated) {
  // é takes one byte in Mac Roman and two in UTF-8; the last character takes three in UTF-8 and
  // has no place in Mac Roman, where a question mark replaces it.
  const CString text = S(u"caf\u00E9 \u4E2D");
  EXPECT_STREQ(text.GetNarrow(kCFStringEncodingMacRoman), "caf\x8E ?");
  EXPECT_STREQ(text.GetMacRoman(), "caf\x8E ?");
  EXPECT_STREQ(text.GetUTF8(), "caf\xC3\xA9 \xE4\xB8\xAD");
  EXPECT_STREQ(text.GetNarrow(kCFStringEncodingASCII), "caf? ?");
  // 3 + 2 + 1 + 3 bytes in UTF-8, and one for each of the six units in Mac Roman; the terminator
  // is not counted.
  EXPECT_EQ(text.GetSizeForEncoding(kCFStringEncodingUTF8), 9u);
  EXPECT_EQ(text.GetSizeForEncoding(kCFStringEncodingMacRoman), 6u);
  const char* utf16 = text.GetUTF16();
  EXPECT_EQ(std::memcmp(utf16, u"caf\u00E9 \u4E2D", 12), 0);
  // Six units fill bytes 0 to 11, so this is the first byte behind the text.
  EXPECT_EQ(utf16[12], 0);
}

TEST(CStringConvert, BuffersOnlyGrow) {
  const CString longer(std::string(100, 'x').c_str());
  const CString shorter("y");
  CString text(longer);
  // The pointer is a view of the string's buffer, not a snapshot: after the assignment and the
  // next GetUTF8, the same address holds the new text.
  const char* first = text.GetUTF8();
  text = shorter;
  EXPECT_EQ(text.GetUTF8(), first);  // the buffer settled at its largest size
  EXPECT_STREQ(first, "y");
}

TEST(CStringConvert, IntoCallerBuffers) {
  // The fourth unit is a guard. A size of 3 cuts the text to abc, writes no terminator and must
  // leave the last 9 alone.
  unsigned short wide[4] = {9, 9, 9, 9};
  CString("abcdef").GetWideInBuffer(wide, 3);
  EXPECT_EQ(std::u16string(reinterpret_cast<char16_t*>(wide), 4), std::u16string(u"abc\x9", 4));
  CString("ab").GetWideInBuffer(wide, 3);
  EXPECT_EQ(std::u16string(reinterpret_cast<char16_t*>(wide), 3), std::u16string(u"ab\0", 3));
  CString().GetWideInBuffer(wide, 3);
  EXPECT_EQ(wide[0], 0);

  char narrow[4];
  std::memset(narrow, 'z', sizeof narrow);
  // Here the size includes the terminator, unlike in GetWideInBuffer, so four bytes hold three
  // characters.
  CString("abcdef").GetNarrowInBuffer(narrow, 4, kCFStringEncodingMacRoman);
  EXPECT_STREQ(narrow, "abc");
  S(u"ab\u00E9").GetNarrowInBuffer(narrow, 4, kCFStringEncodingUTF8);  // the two-byte character does not fit
  EXPECT_STREQ(narrow, "ab");
  CString("").GetNarrowInBuffer(narrow, 1, kCFStringEncodingMacRoman);
  EXPECT_EQ(narrow[0], 0);
}

TEST(CStringCompare, CaseSensitiveAndNot) {
  // By character code a (0x61) follows B (0x42); ignoring case it comes before b.
  EXPECT_EQ(CString("a").Compare(CString("B")), 1);
  EXPECT_EQ(CString("a").CompareNoCase(CString("B")), -1);
  EXPECT_EQ(CString("").Compare(CString("a")), -1);
  EXPECT_EQ(CString("a").Compare(CString()), 1);
  EXPECT_EQ(CString().CompareNoCase(CString()), 0);
  EXPECT_TRUE(S(u"\u00C9T\u00C9").EqualNoCase(S(u"\u00E9t\u00E9")));
  EXPECT_TRUE(CString("abc") == CString("abc"));
  EXPECT_TRUE(CString("abc") != CString("ABC"));
  EXPECT_TRUE(CString("ABC") < CString("abc"));
}

TEST(CStringCompare, KeyOrdersOfMaps) {
  std::map<CString, int, CString_NoCaseLess> names;
  names[CString("Data")] = 1;
  // Finds the entry made as Data and overwrites its number. A map keeps the key first inserted, so
  // the spelling remains Data.
  names[CString("DATA")] = 2;
  names[CString("boards")] = 3;
  EXPECT_EQ(names.size(), 2u);
  EXPECT_EQ(names[CString("data")], 2);
  EXPECT_EQ(Units(names.begin()->first), u"boards");
  std::map<CString, int> exact{{CString("b"), 1}, {CString("B"), 2}, {CString(""), 3}};
  EXPECT_EQ(exact.size(), 3u);
  EXPECT_EQ(exact.begin()->second, 3);
}

TEST(CStringSearch, FindIgnoresCase) {
  const CString text("xAbab");
  // The matches lie at 1 (Ab) and 3 (ab). A start at the end, past it or below zero finds nothing,
  // and an empty text is never found.
  EXPECT_EQ(text.Find(CString("ab"), 0), 1);
  EXPECT_EQ(text.Find(CString("ab"), 2), 3);
  EXPECT_EQ(text.Find(CString("ab"), 5), -1);
  EXPECT_EQ(text.Find(CString("ab"), 6), -1);
  EXPECT_EQ(text.Find(CString("ab"), -1), -1);
  EXPECT_EQ(text.Find(CString(""), 0), -1);
  EXPECT_EQ(CString().Find(CString("a"), 0), -1);
  // -1 searches from the very end. Any other position is where a match must have ended: 3 admits
  // the one covering 1 and 2, while 2 cuts it off.
  EXPECT_EQ(text.ReverseFind(CString("ab"), -1), 3);
  EXPECT_EQ(text.ReverseFind(CString("ab"), 3), 1);
  EXPECT_EQ(text.ReverseFind(CString("ab"), 99), 3);
  EXPECT_EQ(text.ReverseFind(CString("ab"), 2), -1);
  EXPECT_EQ(text.ReverseFind(CString("ab"), -5), -1);
}

TEST(CStringSearch, ContainsExactlyOrIgnoringCase) {
  const CString text("nvidia geforce2 mx");
  EXPECT_FALSE(text.Contains(CString("GeForce2"), true));
  EXPECT_TRUE(text.Contains(CString("GeForce2"), false));
  EXPECT_TRUE(text.Contains(CString("geforce2"), true));
  EXPECT_FALSE(CString().Contains(CString("a"), false));
}

TEST(CStringEdit, ReplaceFirstAndAll) {
  CString text("abcb");
  text.Replace(CString("B"), CString("z"));
  EXPECT_EQ(Units(text), u"azcb");

  text = CString("axbx");
  text.ReplaceAll(CString("x"), CString("yy"));
  EXPECT_EQ(Units(text), u"ayybyy");

  text = CString("a  ,");
  // The first replacement leaves a, space, comma, which is an occurrence again, so the second
  // gives a, comma.
  text.ReplaceAll(CString(" ,"), CString(","));  // a replacement that forms a new occurrence
  EXPECT_EQ(Units(text), u"a,");

  text = CString("a,,,,,b");
  text.ReplaceAll(CString(",,"), CString(","));
  EXPECT_EQ(Units(text), u"a,b");

  text = CString("aXa");
  text.ReplaceAll(CString("x"), CString("xXx"));  // would never end if searched from the start
  EXPECT_EQ(Units(text), u"axXxa");

  text = CString("0123456");
  text.Replace(2, 3, CString("-"));
  EXPECT_EQ(Units(text), u"01-56");
  // A count past the end is cut to what is there, and a replacement without text acts as an empty
  // one.
  text.Replace(3, 100, CString());
  EXPECT_EQ(Units(text), u"01-");
  // The text is three units long now, so positions 4 and -1 lie outside and change nothing.
  text.Replace(4, 1, CString("no"));
  text.Replace(-1, 1, CString("no"));
  EXPECT_EQ(Units(text), u"01-");
}

TEST(CStringEdit, NothingHappensToAStringWithoutText) {
  CString none;
  none.Insert(0, CString("a"));
  none.Replace(0, 0, CString("a"));
  none.ReplaceAll(CString("a"), CString("b"));
  none.MakeUpper();
  none.TrimAll(CString(" "));
  // Not even Empty creates a text where there is none; only the += below does.
  none.Empty();
  EXPECT_FALSE(HoldsText(none));
  none += CString();
  EXPECT_TRUE(HoldsText(none));
}

TEST(CStringEdit, InsertEmptyAndCase) {
  CString text("ace");
  text.Insert(1, CString("b"));
  // Positions refer to the text as already changed: abce becomes abcde. Position 9 lies beyond the
  // end, where an insert is ignored, not appended.
  text.Insert(3, CString("d"));
  text.Insert(9, CString("!"));
  EXPECT_EQ(Units(text), u"abcde");
  text.MakeUpper();
  EXPECT_EQ(Units(text), u"ABCDE");
  // ß stays a single unit and does not become SS, so the length is unchanged.
  EXPECT_EQ(Units(S(u"\u00E9\u00DF").GetUpper()), u"\u00C9\u00DF");
  text.Empty();
  EXPECT_TRUE(HoldsText(text));
  EXPECT_TRUE(text.IsEmpty());
}

TEST(CStringEdit, Trims) {
  CString text = S(u"\t a b \t");
  // The argument is a set of units, whose order does not matter; the blank between a and b is not
  // at an edge and stays.
  text.TrimAll(S(u" \t"));
  EXPECT_EQ(Units(text), u"a b");

  text = CString("ab ");
  text.TrimRight(CString("  "));  // a unit listed twice removes two per pass
  EXPECT_EQ(Units(text), u"a");

  text = CString("xxabxx");
  text.TrimLeft(CString("x"));
  EXPECT_EQ(Units(text), u"abxx");
  text.TrimRight(static_cast<unsigned short>('x'));
  EXPECT_EQ(Units(text), u"ab");

  text = CString("abcdef");
  text.TrimLeftCount(2);
  text.TrimRightCount(1);
  EXPECT_EQ(Units(text), u"cde");
  // A count larger than the length empties the text.
  text.TrimRightCount(10);
  EXPECT_TRUE(text.IsEmpty());
}

TEST(CStringNew, PiecesAreCutAtTheEnd) {
  const CString text("abcdef");
  EXPECT_EQ(Units(text.Mid(2, -1)), u"cdef");
  EXPECT_EQ(Units(text.Mid(4, 10)), u"ef");
  EXPECT_EQ(Units(text.Mid(1, 2)), u"bc");
  EXPECT_TRUE(text.Mid(6).IsEmpty());
  // A start beyond the end gives an empty text, but a piece of a string without text again holds
  // none.
  EXPECT_TRUE(HoldsText(text.Mid(9)));
  EXPECT_FALSE(HoldsText(CString().Mid(0)));
  EXPECT_EQ(Units(CString("abc").Left(10)), u"abc");
  EXPECT_EQ(Units(text.Left(2)), u"ab");
  EXPECT_EQ(Units(text.Right(2)), u"ef");
  EXPECT_EQ(Units(text.Right(7)), u"abcdef");
  EXPECT_EQ(Units(CString("ab") + CString("cd")), u"abcd");
}

TEST(CStringFormat, PrintfStyleInTheDefaultEncoding) {
  DefaultEncodingScope windows(kCFStringEncodingWindowsLatin1);
  CString text;
  // The bytes of a %s argument are read in the default encoding, so 0xE9 becomes é; %@ takes a
  // Core Foundation string.
  text.Format("%s=%d (%.1f%%) %@", "caf\xE9", 12, 99.5, CFSTR("cf"));
  EXPECT_EQ(Units(text), u"caf\u00E9=12 (99.5%) cf");
  const unsigned short wideFormat[] = {'%', 'S', '!', 0};
  const unsigned short wide[] = {'w', 0};
  text.Format(wideFormat, wide);
  EXPECT_EQ(Units(text), u"w!");
  text.Format(CFSTR("%C"), 0x263A);
  EXPECT_EQ(Units(text), u"\u263A");
  // An unknown conversion or a null format leaves no text, and the earlier result does not
  // survive.
  text.Format("%q");
  EXPECT_FALSE(HoldsText(text));
  text.Format(static_cast<const char*>(nullptr));
  EXPECT_FALSE(HoldsText(text));
}

TEST(CStringList, JoinsWithTheSeparator) {
  const CStringList list{CString("a"), CString("b"), CString("c")};
  EXPECT_EQ(Units(list.Join(CString(", "))), u"a, b, c");
  // Joining an empty list gives a string without text, which still counts as empty.
  const CString joined = CStringList().Join(CString(", "));
  EXPECT_TRUE(joined.IsEmpty());
  EXPECT_FALSE(HoldsText(joined));
  EXPECT_EQ(Units(CStringList{CString("only")}.Join(CString("--"))), u"only");
}

TEST(StCFRef, ReleasesWhatItHolds) {
  CFStringRef string = CFStringCreateMutableCopy(CFSTR("held"));
  CFRetain(string);
  {
    // Takes over one of the two references without retaining, and releases it at the end of the
    // scope.
    StCFRef holder(string);
    EXPECT_EQ(holder.Get(), string);
  }
  // One reference is left: the one retained above.
  CString copy(string, true);
  EXPECT_EQ(Units(copy), u"held");
  StCFRef empty(nullptr);
  EXPECT_FALSE(empty.Set(nullptr));
}

}  // namespace
