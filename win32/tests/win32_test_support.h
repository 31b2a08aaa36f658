// Test helpers of the Win32 emulation: a timer clock that moves only when
// the test moves it, a cooperative thread that moves it at each of its
// turns, and running the cooperative threads until a condition holds.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>

#include "CHThread.h"
#include "CProcessUtilities.h"
#include "CThread.h"
#include "CarbonEvents.h"
#include "fake_timer_clock.h"

namespace win32test {

using namespace std::chrono_literals;

inline void Advance(std::chrono::milliseconds step) { cftest::FakeTimerClock::Advance(step); }

// One turn of the event loop: due timers fire; queued events stay.
inline void TurnEventLoop() { RunCurrentEventLoop(kEventDurationNoWait); }

// Gives the cooperative threads and the event loop turns until `done`
// holds (a bounded number of times).
inline void RunThreadsUntil(const std::function<bool()>& done) {
  for (int turn = 0; turn < 1000 && !done(); ++turn) {
    CProcessUtilities::Yield(CProcessUtilities::kYieldThreads);
    TurnEventLoop();
  }
  EXPECT_TRUE(done()) << "the threads did not get there";
}

// Starts an emulated thread that runs `body`.
inline HANDLE StartWorker(std::function<void()> body) {
  auto* owned = new std::function<void()>(std::move(body));
  return CreateThread(
      nullptr, 0,
      [](LPVOID param) -> DWORD {
        const std::unique_ptr<std::function<void()>> run(static_cast<std::function<void()>*>(param));
        (*run)();
        return 0;
      },
      owned, 0, nullptr);
}

// A cooperative thread that moves the timer clock by a step each time it
// runs, so that a waiting main thread sees time pass without sleeping.
class ClockMover {
 public:
  explicit ClockMover(std::chrono::milliseconds step) : mStep(step), mThread(kThreadTypeCooperative) {
    EXPECT_EQ(mThread.Create(&ClockMover::Run, this, 0, 0), 0);
  }
  ~ClockMover() {
    mStop = true;
    RunThreadsUntil([this] { return !mThread.IsRunning(); });
  }
  ClockMover(const ClockMover&) = delete;
  ClockMover& operator=(const ClockMover&) = delete;

  int Turns() const { return mTurns; }

 private:
  static void* Run(void* self) {
    auto* mover = static_cast<ClockMover*>(self);
    while (!mover->mStop) {
      Advance(mover->mStep);
      ++mover->mTurns;
      CProcessUtilities::Yield(CProcessUtilities::kYieldThreads);
    }
    return nullptr;
  }

  std::chrono::milliseconds mStep;
  bool mStop = false;
  int mTurns = 0;
  CThread mThread;
};

// Every test starts on the fake clock with no hand-over pending and leaves
// no Carbon event behind.
class Win32Test : public ::testing::Test {
 protected:
  void SetUp() override {
    CProcessUtilities::sLastYieldTime = 0;  // no yield of an earlier test counts as recent
    CHThread::SetSwitchToMainThreadOnSuspend(false, nullptr);
    SetLastError(0);
  }
  void TearDown() override {
    EventRef event;
    while (ReceiveNextEvent(0, nullptr, kEventDurationNoWait, true, &event) == 0) ReleaseEvent(event);
  }

 private:
  cftest::FakeTimerClock mClock;
};

}  // namespace win32test
