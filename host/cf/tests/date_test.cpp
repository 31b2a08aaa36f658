/*
 * Checks that a date gives back its exact time, that comparison orders dates by that time, and
 * that a null date counts as time 0.
 */
#include <gtest/gtest.h>

#include "CFDate.h"

namespace {

TEST(DateTest, KeepsItsTimeAndComparesByIt) {
  CFDateRef turnOfTheCentury = CFDateCreate(kCFAllocatorDefault, 0.0);
  CFDateRef aSecondLater = CFDateCreate(kCFAllocatorDefault, 1.5);
  // Absolute time counts seconds from the start of 2001; 1970 began 11323 days of 86400 seconds
  // earlier, hence the negative value.
  CFDateRef before = CFDateCreate(kCFAllocatorDefault, -978307200.0);  // 1970-01-01
  CFDateRef sameTime = CFDateCreate(kCFAllocatorDefault, 1.5);
  EXPECT_EQ(CFDateGetAbsoluteTime(aSecondLater), 1.5);
  EXPECT_EQ(CFDateGetAbsoluteTime(before), -978307200.0);
  EXPECT_EQ(CFDateCompare(turnOfTheCentury, aSecondLater, nullptr), kCFCompareLessThan);
  EXPECT_EQ(CFDateCompare(aSecondLater, before, nullptr), kCFCompareGreaterThan);
  EXPECT_EQ(CFDateCompare(aSecondLater, sameTime, nullptr), kCFCompareEqualTo);
  for (CFDateRef date : {turnOfTheCentury, aSecondLater, before, sameTime}) CFRelease(date);
}

TEST(DateTest, ANullDateReadsAsTimeZero) {
  CFDateRef date = CFDateCreate(kCFAllocatorDefault, 0.0);
  EXPECT_EQ(CFDateGetAbsoluteTime(nullptr), 0.0);
  // Equal because the real date was made at 0.0, the time null reads as.
  EXPECT_EQ(CFDateCompare(nullptr, date, nullptr), kCFCompareEqualTo);
  CFRelease(date);
}

}  // namespace
