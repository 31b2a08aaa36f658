// The version resource's reader: well-formed resources read, short or
// oversized ones read as missing.
#include <string>
#include <vector>

#include "VersResource.h"
#include "gtest/gtest.h"

namespace {

// Lays out four fixed number bytes, the region with its high byte first, then each text behind a
// one-byte length: region 14 becomes 00 0E and "1.2.3" starts with 05. A text over 255 bytes would
// get a wrapped length.
std::vector<std::uint8_t> Vers(std::uint16_t region, const std::string& shortText, const std::string& longText) {
  std::vector<std::uint8_t> bytes = {0x01, 0x23, 0x80, 0x00, std::uint8_t(region >> 8), std::uint8_t(region & 0xFF)};
  for (const std::string* text : {&shortText, &longText}) {
    bytes.push_back(std::uint8_t(text->size()));
    bytes.insert(bytes.end(), text->begin(), text->end());
  }
  return bytes;
}

TEST(VersResource, AWellFormedResourceGivesItsFields) {
  const std::vector<std::uint8_t> bytes = Vers(14, "1.2.3", "1.2.3, Brevane");
  const auto vers = shell::ReadVersResource(bytes.data(), bytes.size());
  ASSERT_TRUE(vers);
  // The bytes 01 23 80 00 read with the highest first.
  EXPECT_EQ(vers->number, 0x01238000u);
  EXPECT_EQ(vers->region, 14);
  EXPECT_STREQ(vers->shortVersion.GetUTF8(), "1.2.3");
  EXPECT_STREQ(vers->longVersion.GetUTF8(), "1.2.3, Brevane");
}

TEST(VersResource, ShortOrOversizedResourcesReadAsMissing) {
  const std::vector<std::uint8_t> good = Vers(1, "1.0", "1.0");
  // 255 is the most a length byte can hold, so this is the largest resource: 6 + 256 + 256 = 518
  // bytes.
  std::vector<std::uint8_t> longest = Vers(1, std::string(255, 'a'), std::string(255, 'b'));
  struct Case {
    const char* name;
    std::vector<std::uint8_t> bytes;
    bool reads;
  };
  std::vector<std::uint8_t> oversized = longest;
  oversized.push_back(0);
  // The good resource has 6 + 4 + 4 = 14 bytes, so the cuts leave 5, 6 and 13. One spare byte
  // makes 15 and still reads, while the same byte after the longest makes 519 and does not.
  const Case cases[] = {
      {"empty", {}, false},
      {"fixed part cut", std::vector<std::uint8_t>(good.begin(), good.begin() + 5), false},
      {"no strings", std::vector<std::uint8_t>(good.begin(), good.begin() + 6), false},
      {"long string cut", std::vector<std::uint8_t>(good.begin(), good.end() - 1), false},
      {"short string runs past the end", {1, 0, 0x80, 0, 0, 1, 200, 'x'}, false},
      {"the longest well-formed", longest, true},
      {"bigger than any well-formed one", oversized, false},
      {"trailing bytes within the size", [&] { auto b = good; b.push_back(0); return b; }(), true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(shell::ReadVersResource(c.bytes.data(), c.bytes.size()).has_value(), c.reads) << c.name;
  }
}

}  // namespace
