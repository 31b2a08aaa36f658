// A timer clock that moves only when a test moves it, and an event queue
// left empty after each test.
#pragma once

#include <gtest/gtest.h>

#include <chrono>

#include "CarbonEvents.h"
#include "fake_timer_clock.h"

namespace platformtest {

inline void Advance(std::chrono::milliseconds step) { cftest::FakeTimerClock::Advance(step); }

class FakeClockTest : public ::testing::Test {
 protected:
  void TearDown() override {
    EventRef event;
    while (ReceiveNextEvent(0, nullptr, kEventDurationNoWait, true, &event) == 0) ReleaseEvent(event);
  }

 private:
  cftest::FakeTimerClock clock_;
};

constexpr std::uint32_t FourCC(const char (&code)[5]) {
  return static_cast<std::uint32_t>(code[0]) << 24 | static_cast<std::uint32_t>(code[1]) << 16 |
         static_cast<std::uint32_t>(code[2]) << 8 | static_cast<std::uint32_t>(code[3]);
}

}  // namespace platformtest
