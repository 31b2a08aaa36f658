// Time-outs and timer delays: seconds (CFTimeInterval) on the monotonic clock.
#pragma once

#include <chrono>
#include <climits>

#include "CFRunLoop.h"

namespace cfhost {

using Clock = std::chrono::steady_clock;

// The clock of run-loop timers and of every time the host reports as time
// since start-up (event times, UpTime, Microseconds): the monotonic clock,
// unless a test has put a clock of its own in its place. Time-outs of
// sockets and pipes always run on the monotonic clock.
Clock::time_point TimerNow();
using TimeSource = Clock::time_point (*)();
// Null puts the monotonic clock back. Set it only while no other thread
// reads the clock's time.
void SetTimeSource(TimeSource source);

// A count of seconds as a clock duration. Negative counts and NaN give 0;
// counts beyond a century are cut to a century, which keeps every deadline
// within the clock's range.
inline Clock::duration DurationFromSeconds(CFTimeInterval seconds) {
  constexpr CFTimeInterval kCentury = 100.0 * 365.25 * 24 * 3600;
  if (!(seconds > 0)) return Clock::duration::zero();
  if (seconds > kCentury) seconds = kCentury;
  return std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
}

// The poll(2) time-out, in whole milliseconds rounded up, that lasts at
// least `left`; 0 when nothing is left.
inline int PollTimeoutFor(Clock::duration left) {
  if (left <= Clock::duration::zero()) return 0;
  const auto milliseconds = std::chrono::ceil<std::chrono::milliseconds>(left).count();
  return milliseconds > INT_MAX ? INT_MAX : static_cast<int>(milliseconds);
}

// The poll(2) time-out that ends no earlier than `deadline` on the
// monotonic clock; 0 once it has passed.
inline int PollTimeoutUntil(Clock::time_point deadline) { return PollTimeoutFor(deadline - Clock::now()); }

}  // namespace cfhost
