/*
 * Tests CThread, mostly with cooperative threads on a clock that is moved by hand. These threads
 * and the main thread change places only at yields, so the order of entries in gLog can be checked
 * exactly; the thread functions and LogEvent append to it, and SetUp empties it. The thread
 * objects and their parameters live on the test's stack, so a started thread has to end before its
 * test returns, usually through RunUntilDone. The preemptive thread runs on a system thread of its
 * own and stays out of the log.
 */
#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "CProcessUtilities.h"
#include "CThread.h"
#include "platform_test_support.h"

namespace platformtest {
namespace {

using namespace std::chrono_literals;

// Has no lock: its writers are cooperative threads and the main thread, which do not run at the
// same time.
std::vector<std::string> gLog;

// Needs a thread whose parameter is a std::string. In the logs below, 0 marks a start, 1 an end, 2
// a resume, 3 a suspend and 4 a wake by timer.
void LogEvent(CThread* thread, ThreadEventType event) {
  gLog.push_back(*static_cast<std::string*>(thread->GetThreadParam()) + " event " + std::to_string(event));
}

// Logs its name, yields through the process yield, logs again.
void* TwoSteps(void* param) {
  const std::string& name = *static_cast<std::string*>(param);
  gLog.push_back(name + " 1");
  CProcessUtilities::Yield(CProcessUtilities::kYieldThreads);
  gLog.push_back(name + " 2");
  return param;
}

void YieldThreads() { CProcessUtilities::Yield(CProcessUtilities::kYieldThreads); }

// Yields until the threads have ended (a bounded number of times).
void RunUntilDone(std::initializer_list<const CThread*> threads) {
  // The limit turns a thread that does not end into a test failure instead of a hang.
  for (int round = 0; round < 100; ++round) {
    bool running = false;
    for (const CThread* thread : threads) running = running || thread->IsRunning();
    if (!running) return;
    CProcessUtilities::Yield(CProcessUtilities::kYieldThreads | CProcessUtilities::kYieldEvents);
  }
  ADD_FAILURE() << "threads still running";
}

class ThreadTest : public FakeClockTest {
 protected:
  void SetUp() override {
    FakeClockTest::SetUp();
    gLog.clear();
  }
};

TEST_F(ThreadTest, CooperativeThreadsInterleaveOnlyAtYields) {
  std::string a = "a", b = "b";
  CThread threadA(kThreadTypeCooperative), threadB(kThreadTypeCooperative);
  // Only the first thread reports events, so the expected log has no start or end entry for b.
  threadA.SetEventCallback(LogEvent);
  ASSERT_EQ(threadA.Create(TwoSteps, &a, 0, 0), 0);
  ASSERT_EQ(threadB.Create(TwoSteps, &b, 0, 0), 0);
  EXPECT_TRUE(threadA.IsRunning());
  EXPECT_TRUE(gLog.empty());  // made, but nothing runs before the main thread yields
  gLog.push_back("main");
  YieldThreads();
  gLog.push_back("main");
  YieldThreads();
  // The first yield runs each thread up to its own yield, and the second lets both finish. The
  // "main" entries show that neither ran in between.
  EXPECT_EQ(gLog, (std::vector<std::string>{"main", "a event 0", "a 1", "b 1", "main", "a 2", "a event 1", "b 2"}));
  EXPECT_FALSE(threadA.IsRunning());
  EXPECT_FALSE(threadB.IsRunning());
}

TEST_F(ThreadTest, EndedThreadKeepsItsResultAndLeavesTheList) {
  std::string name = "t";
  CThread thread(kThreadTypeCooperative);
  ASSERT_EQ(thread.Create(TwoSteps, &name, 0, 0), 0);
  RunUntilDone({&thread});
  CThreadSafeList& list = CThread::GetThreadList();
  // The lock is held over the whole walk, so that the size and the items belong to the same state
  // of the list.
  list.Lock();
  for (unsigned long i = 0; i < list.GetListSize(); ++i) EXPECT_NE(list.GetListItem(i), &thread);
  list.Unlock();
  ASSERT_EQ(thread.Create(TwoSteps, &name, 0, 0), 0);  // an ended object may start again
  RunUntilDone({&thread});
}

TEST_F(ThreadTest, MainThreadObject) {
  CThread* main = CThread::GetMainThread();
  EXPECT_EQ(CThread::GetMainThread(), main);
  EXPECT_TRUE(main->IsMainThread());
  EXPECT_TRUE(main->IsRunning());
  EXPECT_EQ(CThread::GetCurrentThread(), main);
  // The main thread is already running, so Create refuses with 1 and TwoSteps does not see the
  // null parameter.
  EXPECT_EQ(main->Create(TwoSteps, nullptr, 0, 0), 1);
  CThread unstarted(kThreadTypeCooperative);
  CThread other(kThreadTypeCooperative);
  EXPECT_FALSE(unstarted.IsMainThread());
  EXPECT_TRUE(unstarted.IsEqualTo(&other));  // both have id 0
}

// The start values are the opposite of what the test expects, so a thread function that did not
// run would fail both checks.
struct Probe {
  std::string name = "probe";
  CThread* seen = nullptr;
  bool sawMain = true;
};

void* FindSelf(void* param) {
  auto* probe = static_cast<Probe*>(param);
  probe->seen = CThread::GetCurrentThread();
  // The null test comes first so that a missing current thread shows up as a failed check, not a
  // crash.
  probe->sawMain = probe->seen != nullptr && probe->seen->IsMainThread();
  return nullptr;
}

TEST_F(ThreadTest, CurrentThreadInsideACooperativeThreadIsItself) {
  Probe probe;
  CThread thread(kThreadTypeCooperative);
  ASSERT_EQ(thread.Create(FindSelf, &probe, 0, 0), 0);
  RunUntilDone({&thread});
  EXPECT_EQ(probe.seen, &thread);
  EXPECT_FALSE(probe.sawMain);
}

TEST_F(ThreadTest, ThreadMadeSuspendedWaitsForResume) {
  std::string name = "s";
  CThread thread(kThreadTypeCooperative);
  thread.SetEventCallback(LogEvent);
  ASSERT_EQ(thread.Create(TwoSteps, &name, kNewSuspend, 0), 0);
  YieldThreads();
  EXPECT_TRUE(gLog.empty());
  thread.Resume();
  // Resume reports its event at once, but the thread itself runs only at a later yield.
  EXPECT_EQ(gLog, (std::vector<std::string>{"s event 2"}));
  RunUntilDone({&thread});
  EXPECT_EQ(gLog.back(), "s event 1");
}

void* SleepAHundred(void* param) {
  const std::string& name = *static_cast<std::string*>(param);
  gLog.push_back(name + " sleeps");
  CThread::GetCurrentThread()->Sleep(100);
  gLog.push_back(name + " awake");
  return nullptr;
}

TEST_F(ThreadTest, SleepingThreadWakesWhenItsTimerFiresOnTheMainLoop) {
  std::string name = "z";
  CThread thread(kThreadTypeCooperative);
  thread.SetEventCallback(LogEvent);
  ASSERT_EQ(thread.Create(SleepAHundred, &name, 0, 0), 0);
  CProcessUtilities::Yield(0xB);
  EXPECT_EQ(gLog, (std::vector<std::string>{"z event 0", "z sleeps"}));
  // One millisecond short of the sleep, so the log must still have its two entries.
  Advance(99ms);
  CProcessUtilities::Yield(0xB);
  EXPECT_EQ(gLog.size(), 2u);
  Advance(1ms);
  CProcessUtilities::Yield(0xB);  // the timer fires in the events part, the thread runs in the threads part
  // The timer reports 4, the resume it causes reports 2, and only then does the thread go on.
  EXPECT_EQ(gLog, (std::vector<std::string>{"z event 0", "z sleeps", "z event 4", "z event 2", "z awake",
                                            "z event 1"}));
}

void* WaitThenSuspend(void* param) {
  auto* self = CThread::GetCurrentThread();
  // Sets a timer but does not stop the thread, which goes on to suspend itself.
  self->WakeThreadAfterTime(50);
  self->Suspend(true, nullptr);  // the pending wake is cancelled
  gLog.push_back(*static_cast<std::string*>(param) + " resumed");
  return nullptr;
}

TEST_F(ThreadTest, SuspendCancellingTheWakeLeavesOnlyResume) {
  std::string name = "w";
  CThread thread(kThreadTypeCooperative);
  thread.SetEventCallback(LogEvent);
  ASSERT_EQ(thread.Create(WaitThenSuspend, &name, 0, 0), 0);
  CProcessUtilities::Yield(0xB);
  // Far beyond the 50 ms, so a wake that was still pending would appear in the log as event 4.
  Advance(1s);
  CProcessUtilities::Yield(0xB);
  CProcessUtilities::Yield(0xB);
  EXPECT_EQ(gLog, (std::vector<std::string>{"w event 0", "w event 3"}));
  thread.Resume();
  RunUntilDone({&thread});
  EXPECT_EQ(gLog, (std::vector<std::string>{"w event 0", "w event 3", "w event 2", "w resumed", "w event 1"}));
}

// A thread that moves the timer clock 10 ms at each of its turns.
std::atomic<bool> gStopTicking{false};
int gTicks = 0;

void* Tick(void*) {
  // Only the flag ends this loop, so a test must set it before it waits for the thread.
  while (!gStopTicking) {
    ++gTicks;
    Advance(10ms);
    CProcessUtilities::Yield(CProcessUtilities::kYieldThreads);
  }
  return nullptr;
}

TEST_F(ThreadTest, MainThreadSleepYieldsUntilTheTimeHasPassed) {
  gStopTicking = false;
  gTicks = 0;
  CThread ticker(kThreadTypeCooperative);
  ASSERT_EQ(ticker.Create(Tick, nullptr, 0, 0), 0);
  // Each pass of the sleep gives the ticker one turn, which moves the clock 10 ms. Five turns make
  // up the 50 ms.
  CThread::GetMainThread()->Sleep(50);
  EXPECT_EQ(gTicks, 5);
  CThread::GetMainThread()->Sleep(0);  // one pass exactly
  EXPECT_EQ(gTicks, 6);
  gStopTicking = true;
  RunUntilDone({&ticker});
}

TEST_F(ThreadTest, PreemptiveThreadRunsOnItsOwnAndFindsItself) {
  struct Seen {
    CThread* current = nullptr;
    std::thread::id os;
  } seen;
  CThread thread(kThreadTypePreemptive);
  ASSERT_EQ(thread.Create(
                [](void* param) -> void* {
                  auto* s = static_cast<Seen*>(param);
                  s->current = CThread::GetCurrentThread();
                  s->os = std::this_thread::get_id();
                  // The value is 1000 seconds, so a real sleep would outlast the 60-second limit
                  // below and fail the test.
                  s->current->Sleep(1000000);  // returns at once
                  return param;
                },
                &seen, 12345, 1),
            0);
  // Measured on the real clock, because this thread runs in real time and not by the test's
  // yields.
  const auto giveUp = std::chrono::steady_clock::now() + 60s;
  while (thread.IsRunning() && std::chrono::steady_clock::now() < giveUp) std::this_thread::yield();
  EXPECT_FALSE(thread.IsRunning());
  EXPECT_EQ(seen.current, &thread);
  EXPECT_NE(seen.os, std::this_thread::get_id());
  EXPECT_FALSE(thread.IsMainThread());
}

TEST_F(ThreadTest, CooperativeOperationsDoNothingOnAPreemptiveThread) {
  // Create is not called, so the operations also meet an object that has no running thread.
  CThread thread(kThreadTypePreemptive);
  thread.SetEventCallback(LogEvent);
  thread.Resume();
  thread.Suspend(true, nullptr);
  thread.WakeThreadAfterTime(10);
  thread.RemoveWakeTimer();
  // Gives a timer that was set by mistake the time and the yield it would need to fire.
  Advance(1s);
  CProcessUtilities::Yield(0xB);
  EXPECT_TRUE(gLog.empty());
}

TEST_F(ThreadTest, YieldDoesNotRunThreadsWhileTheApplicationIsPaused) {
  std::string name = "p";
  CThread thread(kThreadTypeCooperative);
  ASSERT_EQ(thread.Create(TwoSteps, &name, 0, 0), 0);
  CProcessUtilities::sIsPaused = true;
  YieldThreads();
  // The flag is shared by the whole process, so it is cleared before the checks; RunUntilDone
  // could not finish the thread otherwise.
  CProcessUtilities::sIsPaused = false;
  EXPECT_TRUE(gLog.empty());
  RunUntilDone({&thread});
}

}  // namespace
}  // namespace platformtest
