// Date and time utilities over the C library's clock.
#include <time.h>

#include <cstdio>
#include <cstring>

#include "DateTimeUtils.h"

namespace {

// Converts between calendar fields and seconds counted from 1 January 1904, reads the system clock
// as local time on that scale, and formats dates and times as Pascal strings. Both directions go
// through day numbers relative to 1 January 1970, shifted by kEpochDays, so the calendar
// arithmetic has one common origin. The two string functions first break the seconds down with
// LongSecondsToDate and then pass C text to StorePascal. Division is floored throughout the
// calendar conversions, which keeps moments before either epoch on the right day.
constexpr int64_t kSecondsPerDay = 86400;

// C++ division truncates toward zero, so one is taken off when there is a remainder and the signs
// differ: -1 / 86400 gives 0, but the floor is -1.
int64_t FloorDivide(int64_t a, int64_t b) { return a / b - (a % b != 0 && (a < 0) != (b < 0)); }

// Days from 1 January 1970 to the date (proleptic Gregorian calendar).
int64_t DaysFromCivil(int64_t year, int64_t month, int64_t day) {
  // Years are counted from March, so a leap day falls at the end of its year; January and February
  // belong to the year before.
  year -= month <= 2;
  const int64_t era = FloorDivide(year, 400);
  const int64_t yearOfEra = year - era * 400;
  // March is month 0 here, and (153 * m + 2) / 5 gives the days before month m. January is m = 10,
  // so 1 January is day 1532 / 5 = 306.
  const int64_t dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
  const int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
  return era * 146097 + dayOfEra - 719468;
}

struct CivilDate {
  int64_t year;
  int64_t month;
  int64_t day;
};

CivilDate CivilFromDays(int64_t days) {
  days += 719468;
  const int64_t era = FloorDivide(days, 146097);
  const int64_t dayOfEra = days - era * 146097;
  // The divisions take out the leap days so that 365 divides evenly. On the era's last day,
  // 146096, this is (146096 - 100 + 4 - 1) / 365 = 399; without the final term it would be 400.
  const int64_t yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
  const int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
  const int64_t shiftedMonth = (5 * dayOfYear + 2) / 153;
  const int64_t day = dayOfYear - (153 * shiftedMonth + 2) / 5 + 1;
  const int64_t month = shiftedMonth < 10 ? shiftedMonth + 3 : shiftedMonth - 9;
  // Undoes the March-based year: January and February move on to the next calendar year.
  return {yearOfEra + era * 400 + (month <= 2), month, day};
}

// Works out to -24107, the days from 1970 back to 1904.
const int64_t kEpochDays = DaysFromCivil(1904, 1, 1);

constexpr const char* kDayNames[] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};
constexpr const char* kMonthNames[] = {"January", "February", "March",     "April",   "May",      "June",
                                       "July",    "August",   "September", "October", "November", "December"};

void StorePascal(const char* text, Str255 result) {
  const size_t length = std::strlen(text);
  // The length byte can count no further than 255, so longer text is cut; no terminating zero is
  // written.
  result[0] = static_cast<unsigned char>(length > 255 ? 255 : length);
  std::memcpy(result + 1, text, result[0]);
}

}  // namespace

void LongDateToSeconds(const LongDateRec* date, LongDateTime* seconds) {
  if (date == nullptr || seconds == nullptr) return;
  // Months beyond 1-12 carry into the year; days, hours, minutes and
  // seconds beyond their range simply add up.
  const int64_t monthIndex = date->month - 1;
  // Month 13 of 2023 has index 12 and becomes January 2024; month 0 has index -1 and becomes
  // December of the year before.
  const int64_t year = date->year + FloorDivide(monthIndex, 12);
  const int64_t month = monthIndex - FloorDivide(monthIndex, 12) * 12 + 1;
  // The day is added to the first of the month, so day 0 is the last day of the preceding month.
  const int64_t days = DaysFromCivil(year, month, 1) + date->day - 1 - kEpochDays;
  *seconds = days * kSecondsPerDay + int64_t{date->hour} * 3600 + int64_t{date->minute} * 60 + date->second;
}

void LongSecondsToDate(const LongDateTime* seconds, LongDateRec* date) {
  if (seconds == nullptr || date == nullptr) return;
  // Flooring keeps secondOfDay within 0 to 86399: -1 second gives day -1 and second 86399, which
  // is 23:59:59 on 31 December 1903.
  const int64_t days = FloorDivide(*seconds, kSecondsPerDay);
  const int64_t secondOfDay = *seconds - days * kSecondsPerDay;
  const int64_t unixDays = days + kEpochDays;
  const CivilDate civil = CivilFromDays(unixDays);
  *date = LongDateRec{};
  date->year = static_cast<SInt16>(civil.year);
  date->month = static_cast<SInt16>(civil.month);
  date->day = static_cast<SInt16>(civil.day);
  date->hour = static_cast<SInt16>(secondOfDay / 3600);
  date->minute = static_cast<SInt16>(secondOfDay / 60 % 60);
  date->second = static_cast<SInt16>(secondOfDay % 60);
  // The second modulo lifts negative remainders. For 1 January 1904, -24103 % 7 is -2, which
  // becomes 5, and dayOfWeek is 6, a Friday.
  const int64_t weekday = ((unixDays + 4) % 7 + 7) % 7;  // 1 January 1970 was a Thursday
  date->dayOfWeek = static_cast<SInt16>(weekday + 1);
  date->dayOfYear = static_cast<SInt16>(unixDays - DaysFromCivil(civil.year, 1, 1) + 1);
  // Weeks are runs of seven days from 1 January whatever its weekday, so day 32 is in week 5 and
  // day 365 in week 53.
  date->weekOfYear = static_cast<SInt16>((date->dayOfYear - 1) / 7 + 1);
  date->pm = date->hour >= 12 ? 1 : 0;
}

OSStatus GetLocalDateTime(LocalDateTime* localDateTime, OptionBits /*options*/) {
  if (localDateTime == nullptr) return paramErr;
  timespec now{};
  if (clock_gettime(CLOCK_REALTIME, &now) != 0) return -1;
  tm local{};
  if (localtime_r(&now.tv_sec, &local) == nullptr) return -1;
  // tm_gmtoff, in seconds east of UTC, turns the clock into local wall time; subtracting the
  // negative epoch then adds 2082844800 seconds.
  const int64_t seconds = now.tv_sec + local.tm_gmtoff - kEpochDays * kSecondsPerDay;
  // The result is stored in unsigned halves, which cannot hold a time before 1904.
  if (seconds < 0) return -1;
  localDateTime->highSeconds = static_cast<UInt16>(seconds >> 32);
  localDateTime->lowSeconds = static_cast<UInt32>(seconds);
  // Counts 1/65536ths of a second: 500000000 ns becomes 32768, and the largest nanosecond value
  // still fits at 65535.
  localDateTime->fraction = static_cast<UInt16>(now.tv_nsec * 65536LL / 1000000000LL);
  return noErr;
}

void LongDateString(const LongDateTime* dateTime, DateForm longFlag, Str255 result) {
  if (dateTime == nullptr || result == nullptr) return;
  LongDateRec date;
  LongSecondsToDate(dateTime, &date);
  // dayOfWeek and month count from 1, the name tables from 0.
  const char* dayName = kDayNames[date.dayOfWeek - 1];
  const char* monthName = kMonthNames[date.month - 1];
  char text[64];
  switch (longFlag) {
    case longDate:
      std::snprintf(text, sizeof text, "%s, %s %d, %d", dayName, monthName, date.day, date.year);
      break;
    case abbrevDate:
      std::snprintf(text, sizeof text, "%.3s, %.3s %d, %d", dayName, monthName, date.day, date.year);
      break;
    default:
      // The extra modulo keeps the two digits non-negative for years below zero; 2004 prints as
      // 04.
      std::snprintf(text, sizeof text, "%d/%d/%02d", date.month, date.day, (date.year % 100 + 100) % 100);
      break;
  }
  StorePascal(text, result);
}

void LongTimeString(const LongDateTime* dateTime, Boolean wantSeconds, Str255 result) {
  if (dateTime == nullptr || result == nullptr) return;
  LongDateRec date;
  LongSecondsToDate(dateTime, &date);
  // Hours 0 and 12 both show as 12, and 13 shows as 1.
  const int hour12 = date.hour % 12 == 0 ? 12 : date.hour % 12;
  const char* half = date.pm ? "PM" : "AM";
  char text[32];
  if (wantSeconds) {
    std::snprintf(text, sizeof text, "%d:%02d:%02d %s", hour12, date.minute, date.second, half);
  } else {
    std::snprintf(text, sizeof text, "%d:%02d %s", hour12, date.minute, half);
  }
  StorePascal(text, result);
}
