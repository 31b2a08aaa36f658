// The resource compiler's source: item layouts, faults, and a file the
// build compiled.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "resource_source.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// The array size of 5 is four characters and the closing NUL, so a literal of another length does
// not compile. The codes used here are ASCII, which keeps the widening casts free of sign bits.
constexpr ResType FourCC(const char (&code)[5]) {
  return static_cast<ResType>(code[0]) << 24 | static_cast<ResType>(code[1]) << 16 |
         static_cast<ResType>(code[2]) << 8 | static_cast<ResType>(code[3]);
}

// The data of a source's one resource.
Bytes DataOf(const std::string& items) {
  const rmtool::ParseResult parsed = rmtool::ParseResourceSource("resource 'TEST' 1 {" + items + "}");
  EXPECT_EQ(parsed.error, "") << items;
  // The stand-alone 0xEE keeps a failed parse from matching the case that expects no bytes.
  return parsed.resources.size() == 1 ? parsed.resources[0].data : Bytes{0xEE};
}

// Each case gives items and the exact bytes they must produce.
TEST(ResourceSource, ItemsLayTheirBytesOutBigEndian) {
  struct Case {
    const char* name;
    const char* items;
    Bytes bytes;
  };
  // Numbers show both ends of the accepted range: 255 and -1 are each the byte 0xFF, and -2 as a
  // word is 0xFF 0xFE. The "é" is two bytes in UTF-8 but 0x8E in Mac Roman, so the length byte
  // before "é!" is 2. The escapes sit in a raw string, so that the lexer decodes them and not the
  // C++ compiler. The string list counts its empty string too: 0, 3, then three Pascal strings.
  const Case cases[] = {
      {"numbers", "byte 255 word 0x1234 long 0x89abcdef", {0xFF, 0x12, 0x34, 0x89, 0xAB, 0xCD, 0xEF}},
      {"negative numbers", "byte -1 word -2 long -43", {0xFF, 0xFF, 0xFE, 0xFF, 0xFF, 0xFF, 0xD5}},
      {"type code", "type 'STR#'", {'S', 'T', 'R', '#'}},
      {"Pascal string in Mac Roman", "pstring \"é!\"", {2, 0x8E, '!'}},
      {"empty Pascal string", "pstring \"\"", {0}},
      {"bare text with escapes", R"(text "a\"\\\n\x00\xff")", {'a', '"', '\\', '\n', 0x00, 0xFF}},
      {"string list", "strings \"ab\" \"\" \"c\"", {0, 3, 2, 'a', 'b', 0, 1, 'c'}},
      {"empty string list", "strings", {0, 0}},
      {"hex", "hex \"0a 1B\" hex \"\"", {0x0A, 0x1B}},
      {"comments and lines", "byte 1 # one\n# none\n byte 2", {1, 2}},
      {"nothing", "", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(DataOf(c.items), c.bytes) << c.name;
}

// Uses the lowest and highest ids and one resource without a name.
TEST(ResourceSource, ResourcesKeepTheirOrderIdsAndNames) {
  const rmtool::ParseResult parsed =
      rmtool::ParseResourceSource("resource 'STR#' -32768 \"Première\" {}\nresource 'vers' 32767 { byte 1 }");
  // Asserted, not expected, because the lines below index into the resources.
  ASSERT_EQ(parsed.error, "");
  ASSERT_EQ(parsed.resources.size(), 2u);
  EXPECT_EQ(parsed.resources[0].type, FourCC("STR#"));
  EXPECT_EQ(parsed.resources[0].id, -32768);
  // "è" is 0x8F in Mac Roman.
  EXPECT_EQ(parsed.resources[0].name, "Premi\x8Fre");
  EXPECT_EQ(parsed.resources[1].type, FourCC("vers"));
  EXPECT_EQ(parsed.resources[1].id, 32767);
  EXPECT_EQ(parsed.resources[1].name, "");
}

TEST(ResourceSource, FaultsAreReportedWithTheirLine) {
  struct Case {
    const char* source;
    const char* error;
  };
  const Case cases[] = {
      {"resource 'STR ' 1 {}\nresource 'STR ' 1 {}", "line 2: resource given twice"},
      {"resource 'STR' 1 {}", "line 1: a code has four characters"},
      {"resource 'STR ' 32768 {}", "line 1: number out of range"},
      {"resource 'STR ' 1 {\n byte 256 }", "line 2: number out of range"},
      {"resource 'STR ' 1 {\n word -32769 }", "line 2: number out of range"},
      {"resource 'STR ' 1 { long 0x100000000 }", "line 1: number out of range"},
      {"resource 'STR ' 1 { pstring \"Ж\" }", "line 1: text not in Mac Roman"},
      {"resource 'STR ' 1 { pstring \"\xff\" }", "line 1: text not in Mac Roman"},
      {"resource 'STR ' 1 { text \"open }", "line 1: text without its closing quote"},
      {"resource 'STR ' 1 { text \"\\q\" }", "line 1: unknown escape \\q"},
      {"resource 'STR ' 1 { text \"\\x4\" }", "line 1: \\x needs two hex digits"},
      {"resource 'STR ' 1 { hex \"abc\" }", "line 1: odd number of hex digits"},
      {"resource 'STR ' 1 { hex \"zz\" }", "line 1: not a hex digit in hex text"},
      {"resource 'STR ' 1 { float 1 }", "line 1: unknown item float"},
      {"resource 'STR ' 1 { byte }", "line 1: expected a number"},
      {"resource 'STR ' 1 { byte 0x }", "line 1: bad number \"0x\""},
      {"resource 'STR ' 1 { byte 12ab }", "line 1: bad number \"12ab\""},
      {"resource 'STR ' 1 { byte 1", "line 1: expected an item or }"},
      {"resource 'STR ' 1 byte 1 }", "line 1: expected {"},
      {"data 'STR ' 1 {}", "line 1: expected resource"},
      {"resource 'STR ' 1 {} ;", "line 1: unexpected character ';'"},
  };
  // Compares the whole message, so a change of wording in the parser has to be made here too.
  for (const Case& c : cases) EXPECT_EQ(rmtool::ParseResourceSource(c.source).error, c.error) << c.source;
}

TEST(ResourceSource, OverlongPascalStringsAndNamesAreRefused) {
  // One byte more than a length byte can count.
  const std::string overlong(256, 'x');
  EXPECT_EQ(rmtool::ParseResourceSource("resource 'STR ' 1 { pstring \"" + overlong + "\" }").error,
            "line 1: Pascal string longer than 255 bytes");
  EXPECT_EQ(rmtool::ParseResourceSource("resource 'STR ' 1 \"" + overlong + "\" {}").error,
            "line 1: name longer than 255 bytes");
  // The longest allowed string: 255 bytes of text and its length byte make 256.
  EXPECT_EQ(DataOf("pstring \"" + std::string(255, 'x') + "\"").size(), 256u);
}

}  // namespace
