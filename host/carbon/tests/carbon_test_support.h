// The Event Manager tests run on a timer clock that moves only when a test
// moves it.
#pragma once

#include <gtest/gtest.h>

#include <chrono>

#include "CarbonEvents.h"
#include "fake_timer_clock.h"

namespace carbontest {

class FakeClockTest : public ::testing::Test {
 public:
  static void Advance(std::chrono::milliseconds step) { cftest::FakeTimerClock::Advance(step); }

 protected:
  void TearDown() override {
    // Leave no event behind for the next test.
    EventRef event;
    while (ReceiveNextEvent(0, nullptr, kEventDurationNoWait, true, &event) == 0) ReleaseEvent(event);
  }
  // One pass of the event loop that handles no queued event.
  static void Turn() { RunCurrentEventLoop(kEventDurationNoWait); }

 private:
  cftest::FakeTimerClock clock_;
};

constexpr std::uint32_t FourCC(const char (&code)[5]) {
  return static_cast<std::uint32_t>(code[0]) << 24 | static_cast<std::uint32_t>(code[1]) << 16 |
         static_cast<std::uint32_t>(code[2]) << 8 | static_cast<std::uint32_t>(code[3]);
}

}  // namespace carbontest
