/*
 * Brings either system clock to a 64-bit count of microseconds, from which the millisecond time is
 * derived.
 */
#include "CTimeUtilities.h"

#include "CoreServices.h"

CTimeUtilTimer CTimeUtilities::mTimerToUse = kTimeUtilMicroseconds;
bool CTimeUtilities::mInited = false;

namespace {

// Widening hi before the shift keeps its bits: hi 1 and lo 5 give 4294967301.
std::uint64_t Count(UnsignedWide wide) { return std::uint64_t{wide.hi} << 32 | wide.lo; }

}  // namespace

void CTimeUtilities::InitialiseTimeUtils(CTimeUtilTimer timer) {
  if (mInited) return;
  mTimerToUse = timer;
  mInited = true;
}

std::uint64_t CTimeUtilities::GetTimeInUS() {
  if (mTimerToUse == kTimeUtilUpTime) return Count(AbsoluteToNanoseconds(UpTime())) / 1000;
  UnsignedWide microseconds;
  Microseconds(&microseconds);
  return Count(microseconds);
}

std::uint32_t CTimeUtilities::GetTimeInMS() { return static_cast<std::uint32_t>(GetTimeInUS() / 1000); }
