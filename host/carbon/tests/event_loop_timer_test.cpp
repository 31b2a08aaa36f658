/*
 * Tests event loop timers against a clock that moves only when a test moves it. The tests install
 * a timer, step time with Advance, let the loop run with Turn, and then compare a count that the
 * callback raised through its user data pointer. Time and loop are separate steps, so a firing
 * shows up only after the Turn that follows the Advance. The last tests cover refused arguments
 * and the event time, which follows the same clock.
 */
#include <vector>

#include "carbon_test_support.h"

namespace carbontest {
namespace {

using namespace std::chrono_literals;
using EventLoopTimerTest = FakeClockTest;

void CountFiring(EventLoopTimerRef, void* counter) { ++*static_cast<int*>(counter); }

TEST_F(EventLoopTimerTest, OneShotTimerFiresOnceAfterItsDelayAndStaysUntilRemoved) {
  int firings = 0;
  EventLoopTimerRef timer = nullptr;
  // A delay of 0.5 s with an interval of 0 makes a timer that fires once. The 5 s that pass later
  // add no firing, but the timer stays valid until it is removed.
  ASSERT_EQ(InstallEventLoopTimer(GetCurrentEventLoop(), 0.5, 0, CountFiring, &firings, &timer), 0);
  Turn();
  EXPECT_EQ(firings, 0);
  Advance(500ms);
  Turn();
  Advance(5000ms);
  Turn();
  EXPECT_EQ(firings, 1);
  ASSERT_EQ(SetEventLoopTimerNextFireTime(timer, 1.0), 0);  // a fired timer can be armed again
  Advance(1000ms);
  Turn();
  EXPECT_EQ(firings, 2);
  EXPECT_EQ(RemoveEventLoopTimer(timer), 0);
}

TEST_F(EventLoopTimerTest, RepeatingTimerKeepsItsIntervalAfterBeingMoved) {
  int firings = 0;
  EventLoopTimerRef timer = nullptr;
  ASSERT_EQ(InstallEventLoopTimer(GetCurrentEventLoop(), 0, 0.25, CountFiring, &firings, &timer), 0);
  Turn();
  EXPECT_EQ(firings, 1);
  Advance(250ms);
  Turn();
  EXPECT_EQ(firings, 2);
  // The new time counts from now and replaces the pending one. The next 1.9 s would hold seven
  // intervals of 0.25 s, yet nothing fires until 2.0 s are full, and from there the interval runs
  // on.
  ASSERT_EQ(SetEventLoopTimerNextFireTime(timer, 2.0), 0);
  Advance(1900ms);
  Turn();
  EXPECT_EQ(firings, 2);
  Advance(100ms);
  Turn();
  EXPECT_EQ(firings, 3);
  Advance(250ms);
  Turn();
  EXPECT_EQ(firings, 4);
  // Parks the timer without removing it, so the reference still has to be removed below.
  ASSERT_EQ(SetEventLoopTimerNextFireTime(timer, kEventDurationForever), 0);
  Advance(10000ms);
  Turn();
  EXPECT_EQ(firings, 4);
  RemoveEventLoopTimer(timer);
}

struct SelfRemoving {
  int firings = 0;
};

void RemoveSelf(EventLoopTimerRef timer, void* info) {
  ++static_cast<SelfRemoving*>(info)->firings;
  // The reference is dead after this call, so the test that uses this callback does not remove the
  // timer again.
  RemoveEventLoopTimer(timer);
}

TEST_F(EventLoopTimerTest, TimerMayRemoveItselfWhileFiring) {
  SelfRemoving state;
  EventLoopTimerRef timer = nullptr;
  ASSERT_EQ(InstallEventLoopTimer(GetCurrentEventLoop(), 0, 0.1, RemoveSelf, &state, &timer), 0);
  Turn();
  Advance(1000ms);
  Turn();
  EXPECT_EQ(state.firings, 1);
}

void ReArmInOneSecond(EventLoopTimerRef timer, void* counter) {
  ++*static_cast<int*>(counter);
  // Runs inside the firing, so the new fire time has to outlast the end of a one-shot timer's
  // callback.
  SetEventLoopTimerNextFireTime(timer, 1.0);
}

TEST_F(EventLoopTimerTest, OneShotTimerMayArmItselfAgainWhileFiring) {
  int firings = 0;
  EventLoopTimerRef timer = nullptr;
  ASSERT_EQ(InstallEventLoopTimer(GetCurrentEventLoop(), 0, 0, ReArmInOneSecond, &firings, &timer), 0);
  Turn();
  EXPECT_EQ(firings, 1);
  // One millisecond short of the second, to show that the timer is not early.
  Advance(999ms);
  Turn();
  EXPECT_EQ(firings, 1);
  Advance(1ms);
  Turn();
  EXPECT_EQ(firings, 2);
  RemoveEventLoopTimer(timer);
}

TEST_F(EventLoopTimerTest, BadArguments) {
  int firings = 0;
  EventLoopTimerRef timer = nullptr;
  EXPECT_EQ(InstallEventLoopTimer(nullptr, 0, 0, CountFiring, &firings, &timer), -50);
  EXPECT_EQ(InstallEventLoopTimer(GetCurrentEventLoop(), 0, 0, nullptr, &firings, &timer), -50);
  EXPECT_EQ(InstallEventLoopTimer(GetCurrentEventLoop(), 0, 0, CountFiring, &firings, nullptr), -50);
  EXPECT_EQ(RemoveEventLoopTimer(nullptr), -50);
  EXPECT_EQ(SetEventLoopTimerNextFireTime(nullptr, 1), -50);
}

TEST_F(EventLoopTimerTest, EventTimeFollowsTheTimerClock) {
  const EventTime before = GetCurrentEventTime();
  Advance(1500ms);
  EXPECT_NEAR(GetCurrentEventTime() - before, 1.5, 1e-6);
}

}  // namespace
}  // namespace carbontest
