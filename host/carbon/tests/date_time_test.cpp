// Dates and times since 1904, and their texts.
#include <gtest/gtest.h>

#include <ctime>
#include <string>

#include "DateTimeUtils.h"

namespace {

// Builds a record from plain fields, zeroes the ones not given and returns its seconds. The result
// starts at -1, not 0, so a conversion that wrote nothing could not pass the check that expects 0
// for January 1, 1904.
LongDateTime Seconds(SInt16 year, SInt16 month, SInt16 day, SInt16 hour = 0, SInt16 minute = 0, SInt16 second = 0) {
  LongDateRec date{};
  date.year = year;
  date.month = month;
  date.day = day;
  date.hour = hour;
  date.minute = minute;
  date.second = second;
  LongDateTime seconds = -1;
  LongDateToSeconds(&date, &seconds);
  return seconds;
}

// A Str255 keeps its length in byte 0 and its characters from byte 1, so the length comes from
// there and not from a closing zero. "1/31/04" is a 7 followed by seven characters.
std::string Text(const Str255 pascal) { return std::string(reinterpret_cast<const char*>(pascal + 1), pascal[0]); }

TEST(LongDateToSeconds, CountsFrom1904) {
  EXPECT_EQ(Seconds(1904, 1, 1), 0);
  // One whole day is 86400, and 1:02:03 adds 3600 + 120 + 3 = 3723.
  EXPECT_EQ(Seconds(1904, 1, 2, 1, 2, 3), 86400 + 3723);
  // 66 years with 17 leap days make 24107 days of 86400 seconds.
  EXPECT_EQ(Seconds(1970, 1, 1), 2082844800);
  EXPECT_EQ(Seconds(1903, 12, 31), -86400);
  EXPECT_EQ(Seconds(2040, 2, 6, 6, 28, 16), LongDateTime{1} << 32);  // past 32 bits
}

TEST(LongDateToSeconds, CarriesFieldsBeyondTheirRange) {
  EXPECT_EQ(Seconds(2003, 13, 1), Seconds(2004, 1, 1));
  EXPECT_EQ(Seconds(2004, 0, 1), Seconds(2003, 12, 1));
  // Day 0 is the day before the first, and 2004 is a leap year, so March 0 is February 29.
  EXPECT_EQ(Seconds(2004, 3, 0), Seconds(2004, 2, 29));
  // The borrowed minute runs through hour, day and month into the year before.
  EXPECT_EQ(Seconds(2004, 1, 1, 0, -1), Seconds(2003, 12, 31, 23, 59));
  EXPECT_EQ(Seconds(2004, 1, 1, 25), Seconds(2004, 1, 2, 1));
}

TEST(LongSecondsToDate, GivesTheCalendarFieldsBack) {
  const LongDateTime seconds = Seconds(2004, 2, 29, 13, 5, 9);
  LongDateRec date{};
  LongSecondsToDate(&seconds, &date);
  EXPECT_EQ(date.year, 2004);
  EXPECT_EQ(date.month, 2);
  EXPECT_EQ(date.day, 29);
  EXPECT_EQ(date.hour, 13);
  EXPECT_EQ(date.minute, 5);
  EXPECT_EQ(date.second, 9);
  EXPECT_EQ(date.dayOfWeek, 1);  // a Sunday
  // 31 days of January and 29 of February.
  EXPECT_EQ(date.dayOfYear, 60);
  EXPECT_EQ(date.pm, 1);
}

struct TextCase {
  const char* name;
  LongDateTime seconds;
  DateForm form;
  const char* date;
  const char* time;
  const char* timeWithSeconds;
};

// GoogleTest finds this by argument lookup and names the case in a failure, where it would
// otherwise print the bytes of the struct.
void PrintTo(const TextCase& c, std::ostream* out) { *out << c.name; }

class DateTexts : public ::testing::TestWithParam<TextCase> {};

TEST_P(DateTexts, FollowTheSystemForms) {
  const TextCase& c = GetParam();
  Str255 text;
  LongDateString(&c.seconds, c.form, text);
  EXPECT_EQ(Text(text), c.date);
  LongTimeString(&c.seconds, false, text);
  EXPECT_EQ(Text(text), c.time);
  LongTimeString(&c.seconds, true, text);
  EXPECT_EQ(Text(text), c.timeWithSeconds);
}

// The times cover the edges of the 12-hour clock: hour 0 reads as 12 AM, 12 as 12 PM and 15 as 3
// PM without a leading zero.
INSTANTIATE_TEST_SUITE_P(
    Forms, DateTexts,
    ::testing::Values(TextCase{"Short", Seconds(2004, 1, 31, 15, 7, 9), shortDate, "1/31/04", "3:07 PM", "3:07:09 PM"},
                      TextCase{"Long", Seconds(2004, 1, 31, 0, 0, 5), longDate, "Saturday, January 31, 2004",
                               "12:00 AM", "12:00:05 AM"},
                      TextCase{"Abbreviated", Seconds(1904, 1, 1, 12, 30), abbrevDate, "Fri, Jan 1, 1904",
                               "12:30 PM", "12:30:00 PM"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(GetLocalDateTime, ReadsTheClockInLocalTime) {
  LocalDateTime now{};
  ASSERT_EQ(GetLocalDateTime(&now, 0), noErr);
  // The high half is widened before the shift, so that none of its bits are lost.
  const LongDateTime seconds = LongDateTime{now.highSeconds} << 32 | now.lowSeconds;
  const std::time_t clock = std::time(nullptr);
  std::tm local{};
  localtime_r(&clock, &local);
  // tm_year counts from 1900 and tm_mon from 0, hence the two additions.
  const LongDateTime expected = Seconds(static_cast<SInt16>(local.tm_year + 1900), static_cast<SInt16>(local.tm_mon + 1),
                                        static_cast<SInt16>(local.tm_mday), static_cast<SInt16>(local.tm_hour),
                                        static_cast<SInt16>(local.tm_min), static_cast<SInt16>(local.tm_sec));
  // The clock is read twice, at slightly different moments, so a few seconds between the readings
  // are allowed.
  EXPECT_LE(std::llabs(seconds - expected), 5);
  EXPECT_EQ(GetLocalDateTime(nullptr, 0), paramErr);
}

}  // namespace
