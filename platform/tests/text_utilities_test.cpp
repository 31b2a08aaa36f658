// CTextUtilities: matching, 16-bit strings, toolbox records, lists, XML.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "CTextUtilities.h"
#include "string_test_support.h"

namespace {

using stringtest::DefaultEncodingScope;
using stringtest::S;
using stringtest::Units;

struct MatchCase {
  const char* pattern;
  const char* text;
  bool caseSensitive;
  bool matches;
};

TEST(MatchPattern, StarStandsForOneOrMoreUnits) {
  // A star needs at least one unit, so "abc*" takes "abcd" but not "abc". Without a star the whole
  // text must match, as "exactly" shows.
  const MatchCase cases[] = {
      {"*.*", "readme", false, false},   {"*.DAT", "set1.dat", false, true}, {"*.DAT", "set1.dat", true, false},
      {"*.txt", "a.txt", true, true},    {"*.txt", ".txt", true, false},     {"abc*", "abc", true, false},
      {"abc*", "abcd", true, true},      {"a*c*e", "abcde", true, true},     {"a*c*e", "ace", true, false},
      {"", "", true, false},             {"", "x", false, false},            {"*", "", true, false},
      {"exact", "exact", true, true},    {"exact", "exactly", true, false},
  };
  for (const MatchCase& c : cases) {
    EXPECT_EQ(CTextUtilities::MatchPattern(CString(c.pattern), CString(c.text), c.caseSensitive), c.matches)
        << c.pattern << " / " << c.text;
  }
  // The numbers are start positions: "*b" is matched against "ab", and the star takes the "a".
  // From the start of both strings the "x" would not match "z".
  EXPECT_TRUE(CTextUtilities::MatchPatternRecursive(CString("x*b"), 1, CString("zzab"), 2));
}

TEST(WideStrings, LengthCopyAndCompare) {
  const unsigned short hello[] = {'h', 'e', 'l', 'l', 'o', 0};
  const unsigned short upper[] = {'H', 'E', 'L', 'L', 'O', 0};
  EXPECT_EQ(CTextUtilities::wcslen_2(nullptr), 0u);
  EXPECT_EQ(CTextUtilities::wcslen_2(hello), 5u);
  // The nines show which units a copy writes. With a count of 3 no terminator is added, so the
  // fourth unit stays 9.
  unsigned short copy[4] = {9, 9, 9, 9};
  EXPECT_EQ(CTextUtilities::wcsncpy_2(copy, hello, 3), copy);
  EXPECT_EQ(std::u16string(reinterpret_cast<char16_t*>(copy), 4), std::u16string(u"hel\x9", 4));
  // The source "LO" is shorter than the count of 4. Only its units and terminator are checked, not
  // what follows them.
  CTextUtilities::wcsncpy_2(copy, upper + 3, 4);
  EXPECT_EQ(std::u16string(reinterpret_cast<char16_t*>(copy), 3), std::u16string(u"LO\0", 3));
  EXPECT_EQ(CTextUtilities::wcsicmp_2(hello, upper), 0);
  // Here "hello" meets "ELLO": h orders after e when case is ignored, which gives 1.
  EXPECT_EQ(CTextUtilities::wcsicmp_2(hello, upper + 1), 1);
}

TEST(WideStrings, StrsepSplitsInPlace) {
  // This must be a writable array, because strsep puts a NUL over each separator it finds.
  char text[] = "Mesh {,1;2}";
  char* rest = text;
  EXPECT_STREQ(CTextUtilities::strsep(&rest, " {"), "Mesh");
  // The brace directly follows the space already consumed, so the piece between them is empty. The
  // comma after the brace gives the next empty piece.
  EXPECT_STREQ(CTextUtilities::strsep(&rest, " {"), "");
  EXPECT_STREQ(CTextUtilities::strsep(&rest, ",;"), "");
  EXPECT_STREQ(CTextUtilities::strsep(&rest, ",;"), "1");
  EXPECT_STREQ(CTextUtilities::strsep(&rest, ",;"), "2}");
  // The last piece has no separator after it, so rest becomes null, and a further call returns
  // null instead of a piece.
  EXPECT_EQ(rest, nullptr);
  EXPECT_EQ(CTextUtilities::strsep(&rest, ","), nullptr);
}

TEST(ToolboxRecords, PascalStringsFailWhenTheTextDoesNotFit) {
  // One length byte and up to 31 characters fill the 32 bytes exactly.
  unsigned char str31[32];
  EXPECT_TRUE(CTextUtilities::CopyStringToStr31(CString(std::string(31, 'a').c_str()), str31, 0));
  EXPECT_EQ(str31[0], 31);
  EXPECT_FALSE(CTextUtilities::CopyStringToStr31(CString(std::string(32, 'a').c_str()), str31, 0));
  unsigned char name[64];
  EXPECT_TRUE(CTextUtilities::CopyStringToStrFileName(S(u"caf\u00E9"), name, kCFStringEncodingMacRoman));
  // The length byte 4 comes first, and 0x8E is the accented e in Mac Roman. The literal is split
  // because the "ca" would otherwise be read as more hexadecimal digits of the escape.
  EXPECT_EQ(std::string(reinterpret_cast<char*>(name), 5), "\x04" "caf\x8E");
  // This character has no Mac Roman form, so the copy fails.
  EXPECT_FALSE(CTextUtilities::CopyStringToStrFileName(S(u"\u4E2D"), name, kCFStringEncodingMacRoman));
}

TEST(ToolboxRecords, Str255CanBeForcedToMacRoman) {
  unsigned char str255[256];
  ASSERT_TRUE(CTextUtilities::CopyStringToStr255(S(u"\u00E9"), str255, kCFStringEncodingWindowsLatin1));
  EXPECT_EQ(str255[1], 0xE9);
  // The switch overrides the encoding passed in the call. It is library-wide, so it is turned off
  // again for the tests that follow.
  CTextUtilities::SetForceMacRomanOnStr255(true);
  ASSERT_TRUE(CTextUtilities::CopyStringToStr255(S(u"\u00E9"), str255, kCFStringEncodingWindowsLatin1));
  CTextUtilities::SetForceMacRomanOnStr255(false);
  EXPECT_EQ(str255[1], 0x8E);
  // A length byte cannot hold 256.
  EXPECT_FALSE(CTextUtilities::CopyStringToStr255(CString(std::string(256, 'a').c_str()), str255, 0));
}

TEST(ToolboxRecords, HFSNamesAreCutTo255Units) {
  HFSUniStr255 record;
  ASSERT_TRUE(CTextUtilities::CopyStringToHFSUniStr255(S(u"n\u00E4me"), record));
  EXPECT_EQ(Units(CString(record)), u"n\u00E4me");
  // Unlike the Pascal string copies, a text that is too long still succeeds: 300 units are cut to
  // 255.
  ASSERT_TRUE(CTextUtilities::CopyStringToHFSUniStr255(CString(std::string(300, 'x').c_str()), record));
  EXPECT_EQ(record.length, 255);
}

TEST(StringLists, CopyToADoubleNulBuffer) {
  const CStringList list{CString("ab"), CString("c")};
  char buffer[10];
  std::memset(buffer, 'z', sizeof buffer);
  // The result counts the strings with their own NULs, 3 + 2 = 5, but not the final NUL, which is
  // the sixth byte.
  EXPECT_EQ(CTextUtilities::CopyStringListToBuffer(list, buffer, 10), 5);
  EXPECT_EQ(std::string(buffer, 6), std::string("ab\0c\0\0", 6));
  std::memset(buffer, 'z', sizeof buffer);
  // "ab" and its NUL take three bytes and the final NUL the fourth, so nothing of "c" fits.
  EXPECT_EQ(CTextUtilities::CopyStringListToBuffer(list, buffer, 4), 3);
  EXPECT_EQ(std::string(buffer, 4), std::string("ab\0\0", 4));
  EXPECT_EQ(CTextUtilities::CopyStringListToBuffer(CStringList(), buffer, 10), 0);
  EXPECT_EQ(buffer[0], 0);
  buffer[0] = 'z';
  // One byte has room for the final NUL alone.
  EXPECT_EQ(CTextUtilities::CopyStringListToBuffer(list, buffer, 1), 0);
  EXPECT_EQ(buffer[0], 0);
}

TEST(StringLists, ElementsTakeTheirEncodedSize) {
  DefaultEncodingScope utf8(kCFStringEncodingUTF8);
  const CStringList list{S(u"\u00E9\u00E9"), CString("x")};
  char buffer[16];
  // Each accented letter takes two bytes in UTF-8, so the result is 4 + 1 + 1 + 1 = 7.
  EXPECT_EQ(CTextUtilities::CopyStringListToBuffer(list, buffer, sizeof buffer), 7);
  EXPECT_EQ(std::string(buffer, 8), std::string("\xC3\xA9\xC3\xA9\0x\0\0", 8));
  // A cut element leaves no stray byte before the final NUL.
  std::memset(buffer, 'z', sizeof buffer);
  // Two of the 5 bytes go to NULs, which leaves three for text. The second letter would need a
  // fourth, so its first byte is zeroed but still counted: 3 + 1 = 4.
  EXPECT_EQ(CTextUtilities::CopyStringListToBuffer(list, buffer, 5), 4);
  EXPECT_EQ(std::string(buffer, 5), std::string("\xC3\xA9\0\0\0", 5));
}

TEST(StringLists, CoreFoundationArrayHoldsTheStrings) {
  const CStringList list{CString("a"), CString()};
  CFMutableArrayRef array = CTextUtilities::GetCFArrayFromCStringList(list);
  ASSERT_NE(array, nullptr);
  ASSERT_EQ(CFArrayGetCount(array), 2);
  // The pointers are compared, so the array must hold the string's own object, not a copy. A
  // string without text still gets an entry, of length 0.
  EXPECT_EQ(CFArrayGetValueAtIndex(array, 0), list[0].GetCFString());
  EXPECT_EQ(CFStringGetLength(static_cast<CFStringRef>(CFArrayGetValueAtIndex(array, 1))), 0);
  CFRelease(array);
}

TEST(Conversions, OSTypeFromTheFirstFourBytes) {
  // The first character lands in the highest byte, and short texts are padded with spaces (0x20).
  EXPECT_EQ(CTextUtilities::GetOSTypeFromString(CString("ab")), 0x61622020u);
  EXPECT_EQ(CTextUtilities::GetOSTypeFromString(CString("TEXTfile")), 0x54455854u);
  EXPECT_EQ(CTextUtilities::GetOSTypeFromString(CString()), 0x20202020u);
}

TEST(Conversions, XMLEncoding) {
  EXPECT_EQ(Units(CTextUtilities::XMLEncodeString(CString("a<b & 'c'"))), u"a&lt;b &amp; &apos;c&apos;");
  EXPECT_EQ(Units(CTextUtilities::XMLEncodeString(S(u"\"x\">\u00E9"))), u"&quot;x&quot;&gt;\u00E9");
}

TEST(Conversions, SplitKeepsEmptyPiecesButNotATrailingOne) {
  const auto pieces = [](const char* text, const char* separator) {
    std::vector<std::u16string> units;
    for (const CString& piece : CTextUtilities::SplitString(CString(text), CString(separator))) {
      units.push_back(Units(piece));
    }
    return units;
  };
  using Pieces = std::vector<std::u16string>;
  EXPECT_EQ(pieces("a,,b", ","), (Pieces{u"a", u"", u"b"}));
  EXPECT_EQ(pieces("x\ty\t", "\t"), (Pieces{u"x", u"y"}));
  EXPECT_EQ(pieces("\tx", "\t"), (Pieces{u"", u"x"}));
  // The separator is found whatever its case, so "AND" splits here too.
  EXPECT_EQ(pieces("oneANDtwoandthree", "and"), (Pieces{u"one", u"two", u"three"}));
  EXPECT_EQ(pieces("whole", ""), (Pieces{u"whole"}));
  // An empty text gives no pieces at all, whereas an empty separator gives the whole text as one.
  EXPECT_EQ(pieces("", ","), Pieces{});
}

TEST(Encodings, LibraryWideSettings) {
  // Zero is Mac Roman. The second check relies on earlier tests having restored the default, which
  // is why they use DefaultEncodingScope.
  EXPECT_EQ(CTextUtilities::GetSourceCodeTextEncoding(), 0u);
  EXPECT_EQ(CTextUtilities::GetDefaultTextEncoding(), 0u);
  {
    DefaultEncodingScope windows(kCFStringEncodingWindowsLatin1);
    // GetNarrow follows the default encoding in force, so the euro sign is 0x80 inside this scope
    // and 0xDB after it.
    EXPECT_STREQ(S(u"\u20AC").GetNarrow(), "\x80");
  }
  EXPECT_STREQ(S(u"\u20AC").GetNarrow(), "\xDB");  // Mac Roman
  CTextUtilities::SetResourceTextEncoding(1);
  EXPECT_EQ(CTextUtilities::GetResourceTextEncoding(), 1u);
  CTextUtilities::SetResourceTextEncoding(0);
}

}  // namespace
