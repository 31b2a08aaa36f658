#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "CMutex.h"
#include "CTimeUtilities.h"
#include "fake_timer_clock.h"

namespace {

// Whether another operating-system thread takes the lock within `patience`.
bool OtherThreadLocksWithin(CMutex& mutex, std::chrono::milliseconds patience) {
  std::atomic<bool> locked{false};
  std::thread other([&] {
    mutex.Lock();
    locked = true;
    mutex.Unlock();
  });
  const auto giveUp = std::chrono::steady_clock::now() + patience;
  while (!locked && std::chrono::steady_clock::now() < giveUp) std::this_thread::yield();
  const bool result = locked;
  if (!result) {
    // Let the other thread through before joining it.
    mutex.Unlock();
    other.join();
    mutex.Lock();
    return false;
  }
  other.join();
  return true;
}

// A lock that should let the other thread through gets a generous time (a
// loaded machine may not run that thread for a while); one that should keep
// it out is watched only briefly, since no wait can prove that it never
// gets in.
bool OtherThreadTakesTheLock(CMutex& mutex) { return OtherThreadLocksWithin(mutex, std::chrono::seconds(60)); }
bool OtherThreadIsKeptOut(CMutex& mutex) { return !OtherThreadLocksWithin(mutex, std::chrono::milliseconds(200)); }

TEST(MutexTest, OwnerLocksTwiceAndNeedsTwoUnlocks) {
  CMutex mutex(kMutexTypePOSIX, true);
  mutex.Lock();
  mutex.Lock();
  mutex.Unlock();
  EXPECT_TRUE(OtherThreadIsKeptOut(mutex));
  mutex.Unlock();
  EXPECT_TRUE(OtherThreadTakesTheLock(mutex));
  mutex.Unlock();  // a third unlock does nothing
  EXPECT_TRUE(OtherThreadTakesTheLock(mutex));
}

TEST(MutexTest, UnlockFromAThreadThatDoesNotOwnTheLockDoesNotReleaseIt) {
  CMutex mutex(kMutexTypePOSIX, true);
  mutex.Lock();
  std::thread([&] { mutex.Unlock(); }).join();
  EXPECT_TRUE(OtherThreadIsKeptOut(mutex));
  mutex.Unlock();
  EXPECT_TRUE(OtherThreadTakesTheLock(mutex));
}

TEST(MutexTest, DisabledAndUnknownKindsDoNothing) {
  CMutex disabled(kMutexTypePOSIX, false);
  disabled.Lock();
  EXPECT_TRUE(OtherThreadTakesTheLock(disabled));
  CMutex unknown(static_cast<MutexType>(7), true);
  unknown.Lock();
  EXPECT_TRUE(OtherThreadTakesTheLock(unknown));
}

TEST(MutexTest, WaiterGetsTheLockWhenTheOwnerLetsGo) {
  CMutex mutex(kMutexTypePOSIX, true);
  mutex.Lock();
  std::atomic<int> stage{0};
  std::thread waiter([&] {
    stage = 1;
    StMutexLock lock(mutex);
    stage = 2;
  });
  while (stage == 0) std::this_thread::yield();
  EXPECT_EQ(stage, 1);
  mutex.Unlock();
  waiter.join();
  EXPECT_EQ(stage, 2);
}

TEST(MutexTest, SpinFlagIsNotReentrantAndAnyoneMayFreeIt) {
  CMutex spin(kMutexTypeSpin, true);
  {
    StMutexLock lock(spin);
    EXPECT_TRUE(OtherThreadIsKeptOut(spin));
  }
  EXPECT_TRUE(OtherThreadTakesTheLock(spin));
  spin.Lock();
  std::thread([&] { spin.Unlock(); }).join();
  EXPECT_TRUE(OtherThreadTakesTheLock(spin));
}

TEST(MutexTest, ManyThreadsCountUnderTheLock) {
  CMutex mutex(kMutexTypePOSIX, true);
  long counter = 0;
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&] {
      for (int i = 0; i < 2000; ++i) {
        StMutexLock outer(mutex);
        StMutexLock inner(mutex);
        ++counter;
      }
    });
  }
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(counter, 8000);
}

// The process keeps the first choice of clock for good, so this one test
// makes it; both sources read the timer clock.
TEST(TimeUtilitiesTest, FirstClockChoiceStaysAndMillisecondsWrapAfter2To32) {
  CTimeUtilities::InitialiseTimeUtils(kTimeUtilUpTime);
  CTimeUtilities::InitialiseTimeUtils(kTimeUtilMicroseconds);
  EXPECT_EQ(CTimeUtilities::mTimerToUse, kTimeUtilUpTime);
  EXPECT_TRUE(CTimeUtilities::mInited);
  cftest::FakeTimerClock clock;
  clock.Set(cfhost::Clock::time_point(std::chrono::milliseconds((1ull << 32) + 5) + std::chrono::microseconds(7)));
  const std::uint64_t us = CTimeUtilities::GetTimeInUS();
  const std::uint32_t ms = CTimeUtilities::GetTimeInMS();
  EXPECT_EQ(us, ((1ull << 32) + 5) * 1000 + 7);
  EXPECT_EQ(ms, 5u);
}

}  // namespace
