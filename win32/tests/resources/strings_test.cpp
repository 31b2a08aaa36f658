// Strings from the string tables of a module built by windres, in the
// default text encoding, cut to the caller's buffer.
#include <cstring>
#include <string>

#include "WinResources.h"
#include "resource_test_support.h"
#include "string_test_support.h"

namespace {

// Loads strings by identifier and checks the returned length, the text and the bytes left alone.
// SetUp fills the buffer with '#', so that a stray write shows up as a changed mark. An identifier
// divided by 16 gives the block, counted from 1, and the remainder gives the entry in it.
class StringsTest : public restest::ModuleTest {
 protected:
  void SetUp() override {
    ScratchTest::SetUp();
    module_ = LoadFixture("resources_module");
    ASSERT_NE(module_, nullptr);
    std::memset(buffer_, '#', sizeof buffer_);
  }

  // Looks at the bytes from `start` to the end of the buffer, whatever size the call was told.
  bool BufferUntouchedFrom(size_t start) const {
    for (size_t i = start; i < sizeof buffer_; ++i) {
      if (buffer_[i] != '#') return false;
    }
    return true;
  }

  HMODULE module_ = nullptr;
  char buffer_[64];
  // Kept as a member so that the encoding is set for the whole case, not just for one call.
  stringtest::DefaultEncodingScope macRoman_{kCFStringEncodingMacRoman};
};

TEST_F(StringsTest, AnIdentifierNamesAnEntryOfItsBlock) {
  // 0x1234 is entry 4 of block 0x124, whose entry 0 is 0x1230.
  EXPECT_EQ(Extract("6", "292").substr(0, 2), std::string("\x0A\x00", 2)) << "wrestool finds entry 0 in block 0x124";
  // 0x1234 / 16 is 0x123, and counting from 1 makes that block 0x124, or 292 in decimal; the
  // remainder is 4.
  EXPECT_EQ(LoadStringA(module_, 0x1234, buffer_, sizeof buffer_), 10);
  EXPECT_STREQ(buffer_, "Entry four");
  EXPECT_EQ(Wyndle::CreateStringFromResource(module_, 0x1230), CString("Entry zero"));
}

TEST_F(StringsTest, AStringIsCutToTwoLessThanTheBuffer) {
  // With a size of 10, 8 characters are copied to bytes 0 to 7 and the terminator goes to byte 8,
  // so byte 9 must still hold its mark.
  EXPECT_EQ(LoadStringA(module_, 5, buffer_, 10), 8);
  EXPECT_STREQ(buffer_, "Twenty c");
  EXPECT_TRUE(BufferUntouchedFrom(9));
}

TEST_F(StringsTest, MissingEmptyOrUnwritableGivesZeroAndLeavesTheBuffer) {
  const struct {
    const char* what;
    UINT id;
    int size;
  } cases[] = {
      {"an empty entry of a present block", 0x1235, 64},
      {"a missing block", 0x5000, 64},
      {"size 1", 5, 1},
      {"size 0", 5, 0},
      {"a negative size", 5, -4},
  };
  // The buffer is not refilled between cases: each one must leave the marks whole for the next.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(LoadStringA(module_, c.id, buffer_, c.size), 0);
    EXPECT_TRUE(BufferUntouchedFrom(0));
  }
  EXPECT_EQ(LoadStringA(nullptr, 5, buffer_, 64), 0);
  EXPECT_TRUE(Wyndle::CreateStringFromResource(module_, 0x5000).IsEmpty());
}

// iconv gives the expected bytes, so the encoding is checked against another converter.
TEST_F(StringsTest, FrenchTextArrivesInMacRomanAsIconvConvertsIt) {
  const std::string utf8 = "Échec de l’opération : déjà vu, garçon";
  Write("french.txt", utf8);
  std::string expected;
  ASSERT_EQ(petest::Run({"iconv", "-f", "UTF-8", "-t", "MACINTOSH", Path("french.txt")}, &expected), 0);
  const int copied = LoadStringA(module_, 6, buffer_, sizeof buffer_);
  // Mac Roman has one byte for each character, so the count is 38 although the UTF-8 text is
  // longer.
  EXPECT_EQ(copied, 38);
  EXPECT_EQ(std::string(buffer_), expected);
}

}  // namespace
