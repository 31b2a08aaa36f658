// CDateTime: the 1904 epoch, calendar dates, the clock and texts.
#include <gtest/gtest.h>

#include "CDateTime.h"
#include "string_test_support.h"

namespace {

using stringtest::Units;

// Zero seconds stands for no date, so the epoch itself is invalid and the next second is valid.
// From 1904 to 1970 there are 24107 days, or 2082844800 seconds.
TEST(CDateTime, EpochIsNoDate) {
  const CDateTime epoch(1904, 1, 1, 0, 0, 0);
  EXPECT_FALSE(epoch.IsValid());
  EXPECT_FALSE(epoch != CDateTime());
  EXPECT_TRUE(CDateTime(1904, 1, 1, 0, 0, 1).IsValid());
  EXPECT_FALSE(CDateTime(1970, 1, 1, 0, 0, 0) != CDateTime(2082844800u));
}

// The day before the epoch is -86400, which as an unsigned number would sort after every real
// date. Adding 1 to 0xFFFFFFFF must carry into the 33rd bit and not wrap to zero.
TEST(CDateTime, ComparesAndAddsAsSixtyFourBits) {
  const CDateTime before(1903, 12, 31, 0, 0, 0);  // negative
  const CDateTime after2040(2041, 1, 1, 0, 0, 0);  // beyond 32 bits
  EXPECT_TRUE(CDateTime() >= before);
  EXPECT_FALSE(before >= CDateTime());
  EXPECT_TRUE(after2040 >= CDateTime(0xFFFFFFFFu));
  EXPECT_FALSE(CDateTime(86400u) + before != CDateTime());
  EXPECT_FALSE(CDateTime(0xFFFFFFFFu) + CDateTime(1u) != CDateTime(2040, 2, 6, 6, 28, 16));
}

// The high part 1 and low part 5 make 4294967301 seconds, the same as 0xFFFFFFFF plus 6. The
// fraction is dropped, and SetTime replaces the whole value.
TEST(CDateTime, TakesUTCRecordSeconds) {
  const UTCDateTime record{1, 5, 0x8000};
  CDateTime date(record);
  date.SetTime(2004, 1, 31, 15, 7, 9);
  EXPECT_FALSE(CDateTime(record) != CDateTime(0xFFFFFFFFu) + CDateTime(6u));
  EXPECT_EQ(Units(date.GetTimeAsString(true, false, 0, false)), u"1/31/04");
}

// The flags ask for date, time and, last, seconds. Style 0 is the short date, 1 the long one and 2
// the abbreviated one. With neither part wanted the text is empty, without a stray space.
TEST(CDateTime, TextsJoinDateAndTimeWithOneSpace) {
  const CDateTime date(2004, 1, 31, 15, 7, 9);
  EXPECT_EQ(Units(date.GetTimeAsString(true, true, 0, false)), u"1/31/04 3:07 PM");
  EXPECT_EQ(Units(date.GetTimeAsString(true, true, 2, true)), u"Sat, Jan 31, 2004 3:07:09 PM");
  EXPECT_EQ(Units(date.GetTimeAsString(true, false, 1, false)), u"Saturday, January 31, 2004");
  EXPECT_EQ(Units(date.GetTimeAsString(false, true, 0, true)), u"3:07:09 PM");
  EXPECT_TRUE(date.GetTimeAsString(false, false, 0, true).IsEmpty());
  EXPECT_EQ(Units(CDateTime(2045, 6, 1, 9, 0, 0).GetTimeAsString(true, false, 2, false)), u"Thu, Jun 1, 2045");
}

// GetTimeNow fills the object and returns that same object. The bounds are wide, as they only
// catch a wrong epoch or unit.
TEST(CDateTime, ReadsTheClock) {
  CDateTime now;
  EXPECT_EQ(&now.GetTimeNow(), &now);
  EXPECT_TRUE(now >= CDateTime(2024, 1, 1, 0, 0, 0));
  EXPECT_FALSE(now >= CDateTime(2200, 1, 1, 0, 0, 0));
}

}  // namespace
