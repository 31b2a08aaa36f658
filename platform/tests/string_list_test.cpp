// Strings of 'STR#' resource bytes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CString.h"
#include "CTextUtilities.h"

namespace {

// Reads single strings out of raw list bytes, a two-byte count followed by strings that each start
// with a length byte, and expects an empty string whenever the index or the bytes do not fit.
struct StringListCase {
  const char* name;
  std::vector<unsigned char> list;
  short index;
  const char* expected;
};
// Found by googletest through the argument's type; it prints the case's name instead of its raw
// bytes.
void PrintTo(const StringListCase& c, std::ostream* out) { *out << c.name; }

class StringList : public ::testing::TestWithParam<StringListCase> {};

TEST_P(StringList, ReadsTheIndexthStringWithinTheBytes) {
  const StringListCase& c = GetParam();
  // The count alone cannot limit the reading: one case claims 9 strings but ends after the first,
  // so index 2 must be stopped by the size.
  const CString text =
      CTextUtilities::GetIndStringFromList(c.list.data(), static_cast<long>(c.list.size()), c.index);
  EXPECT_STREQ(text.GetUTF8(), c.expected);
}

const std::vector<unsigned char> kTwo = {0, 2, 2, 'H', 'z', 3, 'a', 0x8E, 'b'};  // 0x8E: e acute in Mac Roman

INSTANTIATE_TEST_SUITE_P(Cases, StringList,
                         ::testing::Values(StringListCase{"First", kTwo, 1, "Hz"},
                                           StringListCase{"SecondInTheResourceEncoding", kTwo, 2, "a\xC3\xA9" "b"},
                                           StringListCase{"IndexZero", kTwo, 0, ""},
                                           StringListCase{"BeyondTheCount", kTwo, 3, ""},
                                           StringListCase{"CountLargerThanTheBytes", {0, 9, 1, 'x'}, 2, ""},
                                           StringListCase{"StringCutShort", {0, 1, 5, 'a', 'b'}, 1, ""},
                                           StringListCase{"NoCount", {0}, 1, ""}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
