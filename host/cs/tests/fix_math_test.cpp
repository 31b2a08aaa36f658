/*
 * Checks both conversions with exact values, rounding, saturation at each end and NaN.
 */
#include <gtest/gtest.h>

#include <limits>

#include "FixMath.h"

namespace {

TEST(FixMathTest, ConvertsRoundsAndSaturates) {
  EXPECT_EQ(X2Fix(60.0), 0x3C0000);
  EXPECT_EQ(X2Fix(59.94), 0x3BF0A4);  // 3928227.84 rounded
  EXPECT_EQ(X2Fix(-1.5), -0x18000);
  // A Fixed ends just below 32768, so a million is far outside on either side.
  EXPECT_EQ(X2Fix(1e6), std::numeric_limits<Fixed>::max());
  EXPECT_EQ(X2Fix(-1e6), std::numeric_limits<Fixed>::min());
  EXPECT_EQ(X2Fix(std::numeric_limits<double>::quiet_NaN()), 0);
  EXPECT_EQ(Fix2X(0x3C0000), 60.0);
  EXPECT_EQ(Fix2X(-0x8000), -0.5);
}

}  // namespace
