// Clocks since start-up, the caret blink time, and calendar time.
#include <chrono>
#include <ctime>

#include "CTimeUtilities.h"
#include "DateTimeUtils.h"
#include "Events.h"
#include "WinKernel.h"

namespace {

constexpr double kMillisecondsPerTick = 16.666668;
constexpr std::int64_t kFileTimeUnitsPerSecond = 10'000'000;
// The exact distance from 1 January 1601 to 1 January 1904 in FILETIME
// units: 110,667 days.
constexpr std::uint64_t kFileTimeOf1904 = 0x0153B281E0FB4000;
static_assert(kFileTimeOf1904 == 110'667ull * 86'400 * kFileTimeUnitsPerSecond);

// strftime into a buffer of 9 bytes ("HH:MM:SS" or "MM/DD/YY").
char* FormatLocalNow(char* buffer, const char* format) {
  if (buffer == nullptr) return nullptr;
  const std::time_t now = std::time(nullptr);
  const std::tm* local = std::localtime(&now);
  // strftime returns 0 when the text and its NUL do not fit, leaving the buffer's contents
  // unspecified; hence the empty string.
  if (local == nullptr || std::strftime(buffer, 9, format, local) == 0) buffer[0] = '\0';
  return buffer;
}

}  // namespace

// Same clock as timeGetTime, so values from the two calls may be compared or subtracted.
DWORD GetTickCount() { return CTimeUtilities::GetTimeInMS(); }

DWORD timeGetTime() { return CTimeUtilities::GetTimeInMS(); }

BOOL QueryPerformanceFrequency(LARGE_INTEGER* frequency) {
  if (frequency == nullptr) return FALSE;
  // Must match the unit QueryPerformanceCounter counts in: callers divide a difference by this
  // number, so 2,500 counts are 0.0025 seconds.
  frequency->QuadPart = 1'000'000;
  return TRUE;
}

BOOL QueryPerformanceCounter(LARGE_INTEGER* count) {
  if (count == nullptr) return FALSE;
  count->QuadPart = static_cast<LONGLONG>(CTimeUtilities::GetTimeInUS());
  return TRUE;
}

// The caret time is in ticks of a sixtieth of a second; the cast drops the fraction, so 32 ticks
// (533.33) become 533.
UINT GetCaretBlinkTime() { return static_cast<UINT>(GetCaretTime() * kMillisecondsPerTick); }

// UTC, not local time. The time is split at midnight: 90,061 seconds after the start of 1970 is
// day 1 (Friday 2 January, weekday 5 with Sunday as 0) and 3,661 seconds, or 01:01:01.
// Milliseconds are stored as 0, since the time is first cut to whole seconds.
void GetSystemTime(LPSYSTEMTIME time) {
  using namespace std::chrono;
  if (time == nullptr) return;
  const auto now = floor<seconds>(system_clock::now());
  const auto day = floor<days>(now);
  const year_month_day date{day};
  const hh_mm_ss<seconds> clock{now - day};
  *time = SYSTEMTIME{static_cast<WORD>(static_cast<int>(date.year())),
                     static_cast<WORD>(static_cast<unsigned>(date.month())),
                     static_cast<WORD>(weekday{day}.c_encoding()),
                     static_cast<WORD>(static_cast<unsigned>(date.day())),
                     static_cast<WORD>(clock.hours().count()),
                     static_cast<WORD>(clock.minutes().count()),
                     static_cast<WORD>(clock.seconds().count()),
                     0};
}

// Goes through seconds since 1904, the Mac epoch. The weekday and milliseconds of the input are
// not used.
BOOL SystemTimeToFileTime(const SYSTEMTIME* time, LPFILETIME fileTime) {
  if (time == nullptr || fileTime == nullptr) return FALSE;
  LongDateRec date{};
  date.year = static_cast<SInt16>(time->wYear);
  date.month = static_cast<SInt16>(time->wMonth);
  date.day = static_cast<SInt16>(time->wDay);
  date.hour = static_cast<SInt16>(time->wHour);
  date.minute = static_cast<SInt16>(time->wMinute);
  date.second = static_cast<SInt16>(time->wSecond);
  LongDateTime seconds = 0;
  LongDateToSeconds(&date, &seconds);
  Wyndle::MacSecondsToFileTime(seconds, *fileTime);
  return TRUE;
}

void Wyndle::MacSecondsToFileTime(std::int64_t seconds, FILETIME& fileTime) {
  // Unsigned arithmetic wraps, so times before 1904 also work: -1 second gives kFileTimeOf1904
  // less 10,000,000. Zero seconds gives the high half 0x0153B281 and the low half 0xE0FB4000.
  const std::uint64_t units = static_cast<std::uint64_t>(seconds) * kFileTimeUnitsPerSecond + kFileTimeOf1904;
  fileTime.dwLowDateTime = static_cast<DWORD>(units);
  fileTime.dwHighDateTime = static_cast<DWORD>(units >> 32);
}

char* Wyndle::_strtime(char* buffer) { return FormatLocalNow(buffer, "%H:%M:%S"); }

char* Wyndle::_strdate(char* buffer) { return FormatLocalNow(buffer, "%D"); }
