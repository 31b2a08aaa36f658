// Date and time utilities: seconds since 1 January 1904 00:00:00 and the
// calendar fields and texts of such a count.
//
// Counts are local time, as the clock's reading is; nothing here converts
// between time zones. Dates are in the proleptic Gregorian calendar.
#pragma once

#include "MacTypes.h"

// A signed 64-bit count of seconds since 1 January 1904.
using LongDateTime = SInt64;

// Calendar fields of a LongDateTime. era 0 is the common era. month 1-12,
// day 1-31, hour 0-23, dayOfWeek 1 (Sunday) to 7.
struct LongDateRec {
  SInt16 era;
  SInt16 year;
  SInt16 month;
  SInt16 day;
  SInt16 hour;
  SInt16 minute;
  SInt16 second;
  SInt16 dayOfWeek;
  SInt16 dayOfYear;
  SInt16 weekOfYear;
  SInt16 pm;
  SInt16 res1;
  SInt16 res2;
  SInt16 res3;
};

// A date-time as 48 bits of seconds since 1904 (high 16 bits, then low 32)
// and a fraction in 1/65536 seconds.
struct UTCDateTime {
  UInt16 highSeconds;
  UInt32 lowSeconds;
  UInt16 fraction;
};
using LocalDateTime = UTCDateTime;

// The seconds of the fields year, month, day, hour, minute and second (the
// others are not read). Fields beyond their range carry into the next larger
// one (month 13 is January of the next year, day 0 the last day of the month
// before, a negative minute counts back), as the toolbox does.
void LongDateToSeconds(const LongDateRec* date, LongDateTime* seconds);
// Every field of the date of the count (week of year from 1; pm 1 from noon).
void LongSecondsToDate(const LongDateTime* seconds, LongDateRec* date);

// The clock's local date and time. Returns noErr, or the error of the clock.
OSStatus GetLocalDateTime(LocalDateTime* localDateTime, OptionBits options);

// Date texts in the system's forms (United States English), as Mac Roman
// Pascal strings: short "1/31/04", long "Saturday, January 31, 2004",
// abbreviated "Sat, Jan 31, 2004".
enum DateForm : SInt8 { shortDate = 0, longDate = 1, abbrevDate = 2 };
void LongDateString(const LongDateTime* dateTime, DateForm longFlag, Str255 result);
// The time of day: "3:07 PM", with seconds "3:07:09 PM".
void LongTimeString(const LongDateTime* dateTime, Boolean wantSeconds, Str255 result);
