// The clocks since start-up.
#include <chrono>

#include "CoreServices.h"
#include "cf_time.h"

namespace {

// The high half is widened to 64 bits before the shift; shifting a 32-bit value by 32 would be
// undefined.
std::uint64_t Count(UnsignedWide wide) { return std::uint64_t{wide.hi} << 32 | wide.lo; }
UnsignedWide Wide(std::uint64_t count) {
  return UnsignedWide{static_cast<std::uint32_t>(count >> 32), static_cast<std::uint32_t>(count)};
}

std::uint64_t NanosecondsSinceStartUp() {
  return static_cast<std::uint64_t>(
      std::chrono::duration_cast<std::chrono::nanoseconds>(cfhost::TimerNow().time_since_epoch()).count());
}

}  // namespace

AbsoluteTime UpTime() { return Wide(NanosecondsSinceStartUp()); }

// Both types count nanoseconds, so joining and splitting the halves gives the same value back.
Nanoseconds AbsoluteToNanoseconds(AbsoluteTime time) { return Wide(Count(time)); }

void Microseconds(UnsignedWide* microseconds) {
  // Whole microseconds, rounded down: 1999 ns gives 1. A null pointer is ignored.
  if (microseconds != nullptr) *microseconds = Wide(NanosecondsSinceStartUp() / 1000);
}
