// A clock for the Event Manager tests that moves only when a test moves it.
#pragma once

#include <gtest/gtest.h>

#include <chrono>

#include "CarbonEvents.h"
#include "cf_time.h"

namespace carbontest {

inline cfhost::Clock::time_point gFakeNow;
inline cfhost::Clock::time_point FakeNow() { return gFakeNow; }

class FakeClockTest : public ::testing::Test {
 public:
  static void Advance(std::chrono::milliseconds step) { gFakeNow += step; }

 protected:
  void SetUp() override {
    gFakeNow = cfhost::Clock::now();
    cfhost::SetTimeSource(FakeNow);
  }
  void TearDown() override {
    cfhost::SetTimeSource(nullptr);
    // Leave no event behind for the next test.
    EventRef event;
    while (ReceiveNextEvent(0, nullptr, kEventDurationNoWait, true, &event) == 0) ReleaseEvent(event);
  }
  // One pass of the event loop that handles no queued event.
  static void Turn() { RunCurrentEventLoop(kEventDurationNoWait); }
};

constexpr std::uint32_t FourCC(const char (&code)[5]) {
  return static_cast<std::uint32_t>(code[0]) << 24 | static_cast<std::uint32_t>(code[1]) << 16 |
         static_cast<std::uint32_t>(code[2]) << 8 | static_cast<std::uint32_t>(code[3]);
}

}  // namespace carbontest
