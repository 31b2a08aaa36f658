/*
 * Checks how CBValue converts, compares, copies and owns what it holds. Two tables drive most of
 * it: a ConversionCase sets one number and lists what each numeric getter must give, and an
 * EqualityCase builds two values and says whether they are equal. The single tests cover what does
 * not fit a table: NaN, reports for a getter of the wrong type, changes of type, and the ownership
 * of copies and strings.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "CBValue.h"
#include "cb_test_support.h"

namespace {

using cbtest::BooleanValue;
using cbtest::StderrCapture;
using cbtest::StringValue;
using cbtest::UInt32Value;

// Runs a setter on a fresh, invalid value and returns the result, so that a table row can build a
// value in one expression.
CBValue Make(const std::function<void(CBValue&)>& set) {
  CBValue value;
  set(value);
  return value;
}

struct ConversionCase {
  const char* name;
  // Holds the setter rather than a finished value, so that the value is built inside the test
  // body, while stderr is captured.
  std::function<void(CBValue&)> set;
  bool asBoolean;
  UInt32 asUInt32;
  SInt32 asSInt32;
  UInt64 asUInt64;
  SInt64 asSInt64;
  double asDouble;
};

class CBValueConversion : public testing::TestWithParam<ConversionCase> {};

TEST_P(CBValueConversion, ConvertsAsTheLanguageDoes) {
  const ConversionCase& c = GetParam();
  // Capturing starts before the value is built, so a report from the setter would show as well as
  // one from a getter. Reading a number as another numeric type must report nothing.
  StderrCapture errors;
  const CBValue value = Make(c.set);
  EXPECT_TRUE(value.IsNumber());
  EXPECT_EQ(value.GetBoolean(), c.asBoolean);
  EXPECT_EQ(value.GetUInt32(), c.asUInt32);
  EXPECT_EQ(value.GetSInt32(), c.asSInt32);
  EXPECT_EQ(value.GetUInt64(), c.asUInt64);
  EXPECT_EQ(value.GetSInt64(), c.asSInt64);
  EXPECT_DOUBLE_EQ(value.GetDouble(), c.asDouble);
  EXPECT_TRUE(errors.Lines().empty());
}

constexpr UInt64 kMaxUInt64 = std::numeric_limits<UInt64>::max();
constexpr SInt64 kMaxSInt64 = std::numeric_limits<SInt64>::max();
constexpr SInt64 kMinSInt64 = std::numeric_limits<SInt64>::min();

// Integers keep their low bits when narrowed: 0x100000002 gives 2, and -3 gives 0xFFFFFFFD as
// UInt32 and 2^64 - 3 as UInt64. Doubles lose their fraction and are held at the target's limits:
// -2.9 gives -2 signed but 0 unsigned, and 3000000000 fits UInt32 but becomes 2147483647 as
// SInt32. The boolean looks at the whole number, so 0.5 is true although its integers are 0.
INSTANTIATE_TEST_SUITE_P(
    Cases, CBValueConversion,
    testing::Values(
        ConversionCase{"BooleanTrue", [](CBValue& v) { v.SetBoolean(true); }, true, 1, 1, 1, 1, 1.0},
        ConversionCase{"BooleanFalse", [](CBValue& v) { v.SetBoolean(false); }, false, 0, 0, 0, 0, 0.0},
        ConversionCase{"UInt32ZeroExtends", [](CBValue& v) { v.SetUInt32(0xFFFFFFFFU); }, true, 0xFFFFFFFFU, -1,
                       0xFFFFFFFFULL, 0xFFFFFFFFLL, 4294967295.0},
        ConversionCase{"SInt32SignExtends", [](CBValue& v) { v.SetSInt32(-1); }, true, 0xFFFFFFFFU, -1, kMaxUInt64,
                       -1, -1.0},
        ConversionCase{"UInt64KeepsLow32Bits", [](CBValue& v) { v.SetUInt64(0x100000002ULL); }, true, 2, 2,
                       0x100000002ULL, 0x100000002LL, 4294967298.0},
        ConversionCase{"SInt64Negative", [](CBValue& v) { v.SetSInt64(-3); }, true, 0xFFFFFFFDU, -3,
                       kMaxUInt64 - 2, -3, -3.0},
        ConversionCase{"DoubleAboveSInt32", [](CBValue& v) { v.SetDouble(3000000000.0); }, true, 3000000000U,
                       std::numeric_limits<SInt32>::max(), 3000000000ULL, 3000000000LL, 3000000000.0},
        ConversionCase{"DoubleTruncatesTowardZero", [](CBValue& v) { v.SetDouble(-2.9); }, true, 0, -2, 0, -2,
                       -2.9},
        ConversionCase{"DoubleFraction", [](CBValue& v) { v.SetDouble(0.5); }, true, 0, 0, 0, 0, 0.5},
        ConversionCase{"DoubleHeldAtLimits", [](CBValue& v) { v.SetDouble(1e30); }, true, 0xFFFFFFFFU,
                       std::numeric_limits<SInt32>::max(), kMaxUInt64, kMaxSInt64, 1e30},
        ConversionCase{"NegativeDoubleHeldAtLimits", [](CBValue& v) { v.SetDouble(-1e30); }, true, 0,
                       std::numeric_limits<SInt32>::min(), 0, kMinSInt64, -1e30}),
    [](const testing::TestParamInfo<ConversionCase>& info) { return info.param.name; });

TEST(CBValue, NaNConvertsToZeroIntegers) {
  CBValue value;
  value.SetDouble(std::numeric_limits<double>::quiet_NaN());
  // NaN compares false with both limits, and casting it to an integer is undefined in C++, so zero
  // has to be chosen for it explicitly.
  EXPECT_EQ(value.GetSInt32(), 0);
  EXPECT_EQ(value.GetUInt64(), 0U);
  EXPECT_TRUE(std::isnan(value.GetDouble()));
}

TEST(CBValue, ANonNumberIsReportedAndGivesZero) {
  StderrCapture errors;
  const CBValue text = StringValue("12");
  const CBValue invalid;
  EXPECT_EQ(text.GetSInt32(), 0);
  EXPECT_FALSE(invalid.GetBoolean());
  EXPECT_EQ(UInt32Value(3).GetString(), nullptr);
  // The string "12" is not parsed as a number. Each of the three mismatched calls leaves one
  // report, in call order, naming the check that failed; an invalid value fails the same check as
  // a string.
  EXPECT_EQ(errors.Reports(), (std::vector<std::string>{"IsNumber()", "IsNumber()", "IsString()"}));
}

TEST(CBValue, StartsInvalidAndTakesTheSetType) {
  CBValue value;
  EXPECT_FALSE(value.IsValid());
  EXPECT_EQ(value.GetType(), CBValue::kTypeInvalid);
  EXPECT_TRUE(value.SetUInt32(7));
  EXPECT_EQ(value.GetType(), CBValue::kTypeUInt32);
  // A value may be set again with another type; the rectangle replaces the number, so IsNumber
  // turns false.
  EXPECT_TRUE(value.SetRect(CGRect{{1, 2}, {3, 4}}));
  EXPECT_EQ(value.GetType(), CBValue::kTypeRect);
  EXPECT_FALSE(value.IsNumber());
  const CGRect rect = value.GetRect();
  EXPECT_EQ(rect.origin.y, 2);
  EXPECT_EQ(rect.size.width, 3);
}

struct EqualityCase {
  const char* name;
  // Functions, so that left and right are separate objects made anew for the test.
  std::function<CBValue()> left;
  std::function<CBValue()> right;
  bool equal;
};

class CBValueEquality : public testing::TestWithParam<EqualityCase> {};

TEST_P(CBValueEquality, ComparesByTypeAndValue) {
  const EqualityCase& c = GetParam();
  const CBValue left = c.left();
  const CBValue right = c.right();
  EXPECT_EQ(left == right, c.equal);
  // Mixed types could take another path when the operands trade places, so both directions are
  // compared.
  EXPECT_EQ(right == left, c.equal);
  EXPECT_EQ(left != right, !c.equal);
}

CBValue Double(double number) { return Make([number](CBValue& v) { v.SetDouble(number); }); }
CBValue Point(float x, float y) { return Make([x, y](CBValue& v) { v.SetPoint(CGPoint{x, y}); }); }
// Both elements are zero, so a comparison of what the pointers lead to, instead of the addresses,
// would make OtherPointer equal and fail.
int gPointee[2];

INSTANTIATE_TEST_SUITE_P(
    Cases, CBValueEquality,
    testing::Values(
        EqualityCase{"TrueEqualsUInt32One", [] { return BooleanValue(true); }, [] { return UInt32Value(1); }, true},
        EqualityCase{"TrueEqualsDoubleOnePointNine", [] { return BooleanValue(true); }, [] { return Double(1.9); },
                     true},
        EqualityCase{"OneEqualsOnePointSeven", [] { return UInt32Value(1); }, [] { return Double(1.7); }, true},
        EqualityCase{"TrueDiffersFromString", [] { return BooleanValue(true); }, [] { return StringValue("1"); },
                     false},
        EqualityCase{"MinusOneEqualsLargestUInt64",
                     [] { return Make([](CBValue& v) { v.SetSInt32(-1); }); },
                     [] { return Make([](CBValue& v) { v.SetUInt64(kMaxUInt64); }); }, true},
        EqualityCase{"DifferentDoubles", [] { return Double(1.2); }, [] { return Double(1.7); }, false},
        EqualityCase{"NaNEqualsNaN", [] { return Double(std::nan("")); }, [] { return Double(std::nan("")); }, true},
        EqualityCase{"TwoInvalid", [] { return CBValue(); }, [] { return CBValue(); }, true},
        EqualityCase{"InvalidDiffersFromZero", [] { return CBValue(); }, [] { return UInt32Value(0); }, false},
        EqualityCase{"NullStrings",
                     [] { return Make([](CBValue& v) { v.SetString(nullptr, false); }); },
                     [] { return Make([](CBValue& v) { v.SetString(nullptr, false); }); }, false},
        EqualityCase{"EqualStrings", [] { return StringValue("Return"); }, [] { return StringValue("Return"); },
                     true},
        EqualityCase{"StringsDifferInCase", [] { return StringValue("return"); },
                     [] { return StringValue("Return"); }, false},
        EqualityCase{"EqualPoints", [] { return Point(1.5f, 2); }, [] { return Point(1.5f, 2); }, true},
        EqualityCase{"PointsDiffer", [] { return Point(1.5f, 2); }, [] { return Point(1.5f, 3); }, false},
        EqualityCase{"PointDiffersFromSize", [] { return Point(1, 2); },
                     [] { return Make([](CBValue& v) { v.SetSize(CGSize{1, 2}); }); }, false},
        EqualityCase{"SamePointer", [] { return Make([](CBValue& v) { v.SetPointer(&gPointee[0]); }); },
                     [] { return Make([](CBValue& v) { v.SetPointer(&gPointee[0]); }); }, true},
        EqualityCase{"OtherPointer", [] { return Make([](CBValue& v) { v.SetPointer(&gPointee[0]); }); },
                     [] { return Make([](CBValue& v) { v.SetPointer(&gPointee[1]); }); }, false}),
    [](const testing::TestParamInfo<EqualityCase>& info) { return info.param.name; });

TEST(CBValue, CopiesOwnTheirStorage) {
  CBValue original;
  original.SetRect(CGRect{{1, 2}, {3, 4}});
  CBValue copy(original);
  // Changing the original shows whether storage is shared: the copy must still read 1, not 9.
  original.SetRect(CGRect{{9, 9}, {9, 9}});
  EXPECT_EQ(copy.GetRect().origin.x, 1);

  CBValue big;
  // The number needs more than 32 bits; a copy of the low half alone would give 0x23456789.
  big.SetUInt64(0x123456789ULL);
  CBValue assigned;
  // The target already has a string type with a null reference, so the assignment must change the
  // type with no string to release.
  assigned.SetString(nullptr, false);
  assigned = big;
  big.SetUInt64(1);
  EXPECT_EQ(assigned.GetUInt64(), 0x123456789ULL);
}

TEST(CBValue, AssigningItselfKeepsTheValue) {
  CBValue value = StringValue("kept");
  const CBValue& same = value;
  // An assignment that released its old string before taking the new one could free the string it
  // is about to keep.
  value = same;
  EXPECT_EQ(value, StringValue("kept"));
}

// Leak and use-after-free checks of the sanitizer build guard these.
TEST(CBValue, SetStringTakesOverOrSharesTheReference) {
  CFStringRef given = CFStringCreateWithCString("given", kCFStringEncodingUTF8);
  {
    // The scope ends both the value and its copy before the length is read below. With false the
    // value adds its own reference, so their going must leave the caller's intact.
    CBValue value;
    value.SetString(given, false);
    CBValue copy = value;
    EXPECT_EQ(copy.GetString(), given);
  }
  EXPECT_EQ(CFStringGetLength(given), 5);  // the caller's reference is still there

  // The reference from the Create call passes to owner here, so the test must not release the
  // string itself.
  CBValue owner;
  owner.SetString(given, true);  // takes the caller's reference over
  // With false the owner takes another reference to the string it holds, which must happen before
  // it drops the first.
  owner.SetString(owner.GetString(), false);  // its own string again: kept alive
  EXPECT_EQ(CFStringGetLength(owner.GetString()), 5);
}

}  // namespace
