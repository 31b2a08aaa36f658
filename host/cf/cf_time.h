// Time-outs and timer delays: seconds (CFTimeInterval) on the monotonic clock.
#pragma once

#include <chrono>
#include <climits>

#include "CFRunLoop.h"

namespace cfhost {

using Clock = std::chrono::steady_clock;

// A count of seconds as a clock duration. Negative counts and NaN give 0;
// counts beyond a century are cut to a century, which keeps every deadline
// within the clock's range.
inline Clock::duration DurationFromSeconds(CFTimeInterval seconds) {
  constexpr CFTimeInterval kCentury = 100.0 * 365.25 * 24 * 3600;
  if (!(seconds > 0)) return Clock::duration::zero();
  if (seconds > kCentury) seconds = kCentury;
  return std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
}

// The poll(2) time-out, in whole milliseconds rounded up, that ends no
// earlier than `deadline`; 0 once it has passed.
inline int PollTimeoutUntil(Clock::time_point deadline) {
  const Clock::duration left = deadline - Clock::now();
  if (left <= Clock::duration::zero()) return 0;
  const auto milliseconds = std::chrono::ceil<std::chrono::milliseconds>(left).count();
  return milliseconds > INT_MAX ? INT_MAX : static_cast<int>(milliseconds);
}

}  // namespace cfhost
