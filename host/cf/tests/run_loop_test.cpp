#include <cstdio>
#include <cstdlib>
#include <future>
#include <string>
#include <thread>

#include "cf_test_support.h"
#include "fake_timer_clock.h"

namespace cftest {
namespace {

using RunLoopTest = RuntimeDirTest;

// A timer on the current thread's run loop.
CFRunLoopTimerRef AddTimer(CFTimeInterval delay, CFTimeInterval interval, CFRunLoopTimerCallBack callout,
                           void* info) {
  const CFRunLoopTimerContext context{info};
  CFRunLoopTimerRef timer = CFRunLoopTimerCreate(delay, interval, callout, &context);
  CFRunLoopAddTimer(CFRunLoopGetCurrent(), timer);
  return timer;
}

void CountFiring(CFRunLoopTimerRef, void* info) { ++*static_cast<int*>(info); }

// The loop below ends by itself once its only timer has fired: a one-shot
// timer becomes invalid and leaves the loop.
TEST_F(RunLoopTest, OneShotTimerFiresOnce) {
  int firings = 0;
  CFRunLoopTimerRef timer = AddTimer(0.01, 0, CountFiring, &firings);
  Watchdog watchdog(CFRunLoopGetCurrent());
  CFRunLoopRun();
  EXPECT_FALSE(watchdog.Fired());
  EXPECT_EQ(firings, 1);
  EXPECT_FALSE(CFRunLoopTimerIsValid(timer));
  CFRelease(timer);
}

void CountToThreeThenInvalidate(CFRunLoopTimerRef timer, void* info) {
  if (++*static_cast<int*>(info) == 3) CFRunLoopTimerInvalidate(timer);
}

TEST_F(RunLoopTest, PeriodicTimerFiresUntilInvalidated) {
  int firings = 0;
  CFRunLoopTimerRef timer = AddTimer(0, 0.001, CountToThreeThenInvalidate, &firings);
  EXPECT_TRUE(CFRunLoopTimerIsValid(timer));
  Watchdog watchdog(CFRunLoopGetCurrent());
  CFRunLoopRun();
  EXPECT_FALSE(watchdog.Fired());
  EXPECT_EQ(firings, 3);
  CFRelease(timer);
}

struct Firing {
  std::string* log;
  char name;
};

void LogFiring(CFRunLoopTimerRef, void* info) {
  const auto* firing = static_cast<Firing*>(info);
  *firing->log += firing->name;
}

TEST_F(RunLoopTest, TimersFireInTheOrderTheyAreDue) {
  std::string log;
  Firing late{&log, 'L'};
  Firing early{&log, 'E'};
  CFRunLoopTimerRef lateTimer = AddTimer(0.02, 0, LogFiring, &late);
  CFRunLoopTimerRef earlyTimer = AddTimer(0.001, 0, LogFiring, &early);
  Watchdog watchdog(CFRunLoopGetCurrent());
  CFRunLoopRun();
  EXPECT_FALSE(watchdog.Fired());
  EXPECT_EQ(log, "EL");
  CFRelease(lateTimer);
  CFRelease(earlyTimer);
}

TEST_F(RunLoopTest, InvalidatedTimerNeverFires) {
  int firings = 0;
  CFRunLoopTimerRef timer = AddTimer(0, 0, CountFiring, &firings);
  CFRunLoopTimerInvalidate(timer);
  CFRunLoopRun();  // nothing left in the loop: returns at once
  EXPECT_EQ(firings, 0);
  CFRunLoopAddTimer(CFRunLoopGetCurrent(), timer);  // an invalid timer is not added
  CFRunLoopRun();
  EXPECT_EQ(firings, 0);
  CFRelease(timer);
}

void SetPromise(CFRunLoopTimerRef, void* info) { static_cast<std::promise<void>*>(info)->set_value(); }

void HandOverLoop(CFRunLoopTimerRef, void* info) {
  static_cast<std::promise<CFRunLoopRef>*>(info)->set_value(CFRetain(CFRunLoopGetCurrent()));
}

void StopCurrentLoop(CFRunLoopTimerRef, void* info) {
  *static_cast<bool*>(info) = true;
  CFRunLoopStop(CFRunLoopGetCurrent());
}

// Joins a thread that signals `finished` as it ends, within a generous
// bound; a thread that does not end fails the test program at once (its
// state lives on this test's stack).
void JoinOrFail(std::thread& thread, std::future<void> finished) {
  if (finished.wait_for(std::chrono::seconds(60)) != std::future_status::ready) {
    std::fprintf(stderr, "FAILED: the run loop did not stop\n");
    std::_Exit(1);
  }
  thread.join();
}

// The loop's thread waits in poll on a port that receives nothing, so only
// the wake-up pipe can end its wait.
TEST_F(RunLoopTest, StopFromAnotherThreadEndsRun) {
  std::promise<CFRunLoopRef> running;
  std::promise<void> returned;
  std::thread loopThread([&] {
    Inbox inbox;
    LocalPort idle("idle", inbox);
    CFRunLoopTimerRef handOver = AddTimer(0, 0, HandOverLoop, &running);
    CFRunLoopRun();
    CFRelease(handOver);
    returned.set_value();
  });
  CFRunLoopRef loop = running.get_future().get();
  CFRunLoopStop(loop);
  JoinOrFail(loopThread, returned.get_future());
  CFRunLoopWakeUp(loop);  // the retained loop outlives its thread
  CFRelease(loop);
}

TEST_F(RunLoopTest, StopBeforeRunEndsTheNextRunAtOnce) {
  Inbox inbox;
  LocalPort idle("idle", inbox);
  CFRunLoopStop(CFRunLoopGetCurrent());
  Watchdog watchdog(CFRunLoopGetCurrent());
  CFRunLoopRun();
  EXPECT_FALSE(watchdog.Fired());
}

TEST_F(RunLoopTest, TimerAddedFromAnotherThreadWakesTheLoop) {
  Inbox inbox;
  LocalPort idle("idle", inbox);
  std::promise<void> started;
  CFRunLoopTimerRef start = AddTimer(0, 0, SetPromise, &started);
  bool stopped = false;
  CFRunLoopRef loop = CFRetain(CFRunLoopGetCurrent());
  std::thread helper([&] {
    started.get_future().wait();
    const CFRunLoopTimerContext context{&stopped};
    CFRunLoopTimerRef stop = CFRunLoopTimerCreate(0, 0, StopCurrentLoop, &context);
    CFRunLoopAddTimer(loop, stop);
    CFRelease(stop);
  });
  Watchdog watchdog(loop);
  CFRunLoopRun();
  helper.join();
  EXPECT_FALSE(watchdog.Fired());
  EXPECT_TRUE(stopped);
  CFRelease(start);
  CFRelease(loop);
}

TEST_F(RunLoopTest, RemovedSourceIsNotServiced) {
  Inbox inbox;
  const CFMessagePortContext context{&inbox};
  CFMessagePortRef local = CFMessagePortCreateLocal("engine", RecordMessage, &context);
  ASSERT_NE(local, nullptr);
  CFRunLoopSourceRef source = CFMessagePortCreateRunLoopSource(local);
  CFRunLoopAddSource(CFRunLoopGetCurrent(), source);
  CFRunLoopAddSource(CFRunLoopGetCurrent(), source);  // once is enough
  RemotePort remote("engine");
  ASSERT_EQ(remote.Send(5, "queued"), kCFMessagePortSuccess);
  CFRunLoopRemoveSource(CFRunLoopGetCurrent(), source);
  CFRunLoopRun();  // nothing left in the loop: returns at once
  EXPECT_TRUE(inbox.messages.empty());
  CFRunLoopAddSource(CFRunLoopGetCurrent(), source);
  Watchdog watchdog(CFRunLoopGetCurrent());
  CFRunLoopRun();
  EXPECT_FALSE(watchdog.Fired());
  EXPECT_EQ(inbox.messages, (std::vector<Message>{{5, "queued"}}));
  CFMessagePortInvalidate(local);
  CFRelease(source);
  CFRelease(local);
}

void RecordThenInvalidate(CFMessagePortRef local, int32_t msgid, const uint8_t* data, size_t length, void* info) {
  RecordMessage(local, msgid, data, length, info);
  CFMessagePortInvalidate(local);
}

// Both messages wait before the loop runs; the port's callback invalidates
// the port at the first, which leaves the loop empty.
TEST_F(RunLoopTest, PortInvalidatedInItsCallbackGetsNoMoreMessages) {
  Inbox inbox;
  inbox.stopAfter = 0;
  LocalPort local("engine", inbox, RecordThenInvalidate);
  RemotePort remote("engine");
  ASSERT_EQ(remote.Send(1, "first"), kCFMessagePortSuccess);
  ASSERT_EQ(remote.Send(2, "second"), kCFMessagePortSuccess);
  Watchdog watchdog(CFRunLoopGetCurrent());
  CFRunLoopRun();
  EXPECT_FALSE(watchdog.Fired());
  EXPECT_EQ(inbox.messages, (std::vector<Message>{{1, "first"}}));
}

class FakeClockTest : public RuntimeDirTest {
 protected:
  static void Advance(std::chrono::milliseconds step) { FakeTimerClock::Advance(step); }
  FakeTimerClock clock_;
};

TEST_F(FakeClockTest, OneTurnFiresOnlyTheTimersDueOnTheTimerClock) {
  int firings = 0;
  CFRunLoopTimerRef timer = AddTimer(5.0, 0, CountFiring, &firings);
  EXPECT_EQ(CFRunLoopRunOneTurn(0), kCFRunLoopRunHandledSource);  // the wake-up of adding the timer
  EXPECT_EQ(CFRunLoopRunOneTurn(0), kCFRunLoopRunTimedOut);
  EXPECT_EQ(firings, 0);
  Advance(std::chrono::milliseconds(4999));
  EXPECT_EQ(CFRunLoopRunOneTurn(0), kCFRunLoopRunTimedOut);
  EXPECT_EQ(firings, 0);
  Advance(std::chrono::milliseconds(1));
  EXPECT_EQ(CFRunLoopRunOneTurn(0), kCFRunLoopRunHandledSource);
  EXPECT_EQ(firings, 1);
  CFRelease(timer);
}

TEST_F(FakeClockTest, PeriodicTimerSkipsTheTicksItMissed) {
  int firings = 0;
  CFRunLoopTimerRef timer = AddTimer(1.0, 1.0, CountFiring, &firings);
  Advance(std::chrono::milliseconds(3500));
  CFRunLoopRunOneTurn(0);
  EXPECT_EQ(firings, 1);
  Advance(std::chrono::milliseconds(400));
  CFRunLoopRunOneTurn(0);
  EXPECT_EQ(firings, 1);
  Advance(std::chrono::milliseconds(100));  // the tick at 4 s
  CFRunLoopRunOneTurn(0);
  EXPECT_EQ(firings, 2);
  CFRunLoopTimerInvalidate(timer);
  CFRelease(timer);
}

// The turn waits on the wake-up pipe alone, so only the wake-up ends it
// before its hour is up.
TEST_F(RunLoopTest, OneTurnOfAnEmptyLoopEndsAtAWakeUp) {
  CFRunLoopRef loop = CFRetain(CFRunLoopGetCurrent());
  std::promise<void> returned;
  std::thread waker([&] {
    auto finished = returned.get_future();
    while (finished.wait_for(std::chrono::milliseconds(5)) != std::future_status::ready) CFRunLoopWakeUp(loop);
  });
  EXPECT_EQ(CFRunLoopRunOneTurn(3600), kCFRunLoopRunHandledSource);
  returned.set_value();
  waker.join();
  CFRelease(loop);
}

TEST_F(RunLoopTest, OneTurnIgnoresAPendingStopAndLeavesItForTheNextRun) {
  int firings = 0;
  CFRunLoopTimerRef timer = AddTimer(0, 0, CountFiring, &firings);
  CFRunLoopStop(CFRunLoopGetCurrent());
  EXPECT_EQ(CFRunLoopRunOneTurn(0), kCFRunLoopRunHandledSource);
  EXPECT_EQ(firings, 1);
  Inbox inbox;
  LocalPort idle("idle", inbox);
  Watchdog watchdog(CFRunLoopGetCurrent());
  CFRunLoopRun();  // ends at once at the stop
  EXPECT_FALSE(watchdog.Fired());
  CFRelease(timer);
}

}  // namespace
}  // namespace cftest
