// The monotonic clock of the system, since start-up.
#pragma once

#include <cstdint>

enum CTimeUtilTimer : std::int32_t {
  kTimeUtilMicroseconds = 0,  // the Time Manager's microsecond clock
  kTimeUtilUpTime = 1,        // the up-time clock, converted to nanoseconds
};

class CTimeUtilities {
 public:
  // The first call chooses the clock source; later calls are ignored.
  static void InitialiseTimeUtils(CTimeUtilTimer timer);
  static std::uint64_t GetTimeInUS();
  // Milliseconds, wrapping after 2^32: compare with unsigned arithmetic.
  static std::uint32_t GetTimeInMS();

  static CTimeUtilTimer mTimerToUse;
  static bool mInited;
};
