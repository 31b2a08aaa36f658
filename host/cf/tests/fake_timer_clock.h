// A timer clock for tests that moves only when the test moves it: run-loop
// timers, event times and the clocks since start-up all follow it while it
// is installed.
#pragma once

#include <chrono>

#include "cf_time.h"

namespace cftest {

class FakeTimerClock {
 public:
  // Installs the clock, starting at the real time now.
  FakeTimerClock() {
    Now() = cfhost::Clock::now();
    cfhost::SetTimeSource(&Read);
  }
  ~FakeTimerClock() { cfhost::SetTimeSource(nullptr); }
  FakeTimerClock(const FakeTimerClock&) = delete;
  FakeTimerClock& operator=(const FakeTimerClock&) = delete;

  static void Advance(cfhost::Clock::duration step) { Now() += step; }
  static void Set(cfhost::Clock::time_point time) { Now() = time; }

 private:
  static cfhost::Clock::time_point& Now() {
    static cfhost::Clock::time_point now;
    return now;
  }
  static cfhost::Clock::time_point Read() { return Now(); }
};

}  // namespace cftest
