/*
 * Checks how CBString orders, joins and formats text. Each OrderCase row holds two C strings and
 * the sign expected of comparing them, and one parameterized test derives its expectations from
 * that sign, so another ordering rule needs just another row.
 */
#include <gtest/gtest.h>

#include <string>

#include "CBString.h"

namespace {

struct OrderCase {
  const char* name;
  const char* left;
  const char* right;
  int expected;  // -1 left < right, 0 equal, 1 left > right
};

class CBStringOrder : public testing::TestWithParam<OrderCase> {};

TEST_P(CBStringOrder, ComparesBytesAsUnsignedAndShorterFirst) {
  const OrderCase& c = GetParam();
  const CBString left(c.left);
  const CBString right(c.right);
  // For -1, left < right and != must hold while right < left and == fail, so an order that is true
  // both ways fails here.
  EXPECT_EQ(left < right, c.expected < 0);
  EXPECT_EQ(right < left, c.expected > 0);
  EXPECT_EQ(left == right, c.expected == 0);
  EXPECT_EQ(left != right, c.expected != 0);
}

// In the high-byte row 0xC3 is 195 unsigned, above 'z' at 122; as a signed char it would be -61
// and sort first.
INSTANTIATE_TEST_SUITE_P(Cases, CBStringOrder,
                         testing::Values(OrderCase{"EmptyBeforeAny", "", "a", -1},
                                         OrderCase{"TwoEmpty", "", "", 0},
                                         OrderCase{"PrefixFirst", "value", "values", -1},
                                         OrderCase{"FirstDifferenceDecides", "abz", "abc", 1},
                                         OrderCase{"HighByteAfterAsciiLetters", "\xC3\xA9", "z", 1},
                                         OrderCase{"UpperBeforeLower", "Z", "a", -1},
                                         OrderCase{"Same", "title", "title", 0}),
                         [](const testing::TestParamInfo<OrderCase>& info) { return info.param.name; });

TEST(CBString, JoinsAndGivesItsBytes) {
  const CBString joined = CBString("min") + CBString("imum");
  EXPECT_STREQ(joined.GetUTF8(), "minimum");
  EXPECT_TRUE(joined.IsNotEmpty());
  EXPECT_FALSE(CBString().IsNotEmpty());
  EXPECT_FALSE(CBString(nullptr).IsNotEmpty());
  EXPECT_STREQ(CBString().GetUTF8(), "");
}

TEST(CBString, FormatsAsPrintfDoes) {
  EXPECT_STREQ(CBStringWithFormat("%s.%s %d", "store", "key", -7).GetUTF8(), "store.key -7");
  EXPECT_STREQ(CBStringWithFormat("%s", "").GetUTF8(), "");
  // The result has 1002 characters, so output cut to a shorter buffer fails.
  const std::string longText(1000, 'x');
  EXPECT_EQ(std::string(CBStringWithFormat("[%s]", longText.c_str()).GetUTF8()), "[" + longText + "]");
}

}  // namespace
