/*
 * Runs the emulation's wait and sleep calls against events, threads and message queues and
 * compares their results with the expected ones. The threads are cooperative, so a worker gets the
 * processor only when the main thread waits, sleeps or yields; plain bools can therefore serve as
 * flags between them. Time comes from the fixture's fake clock, which stands still unless a
 * ClockMover, a worker or the test advances it. Short scenarios sit in a table run by one
 * parameterised test, while those that need shared counters, thread order or several bounds have
 * tests of their own.
 */
#include <sys/types.h>
#include <unistd.h>

#include <atomic>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "CEventManager.h"
#include "CFRunLoop.h"
#include "CHSyncObject.h"
#include "CTimeUtilities.h"
#include "WinKernel.h"
#include "WinMessages.h"
#include "cf_time.h"
#include "idle_test_support.h"
#include "win32_test_support.h"

namespace win32test {
namespace {

using Results = std::vector<DWORD>;

// With the defaults the event is auto-reset and unset. It has no name, so two calls give two
// separate events, and the caller closes the handle.
HANDLE NewEvent(bool manualReset = false, bool set = false) { return CreateEventA(nullptr, manualReset, set, nullptr); }

// A worker that waits for the event as asked and reports the result; the
// main thread lets it reach its wait before it returns.
struct WaitingWorker {
  // The thread's body writes through this, so the object must stay where it is and Finish must be
  // called before it goes out of scope.
  HANDLE thread = nullptr;
  // A value that is none of the wait results expected here, so a worker that never stored its
  // result shows up as a mismatch.
  DWORD result = 0xDEAD;
  bool waiting = false;

  WaitingWorker(HANDLE event, DWORD milliseconds) {
    thread = StartWorker([this, event, milliseconds] {
      // Set just before the wait. The main thread can see it only after the worker has given up
      // the processor, which it does inside the wait.
      waiting = true;
      result = WaitForSingleObject(event, milliseconds);
    });
    RunThreadsUntil([this] { return waiting; });
  }
  ~WaitingWorker() { CloseHandle(thread); }
  DWORD Finish() {
    // Waiting for the thread, not just for the event, guarantees that result has been written
    // before it is read.
    WaitForSingleObject(thread, INFINITE);
    return result;
  }
};

// One scenario and the results it must give, in the order of its calls. The lambdas capture
// nothing, so they convert to the plain function pointer.
struct WaitCase {
  const char* name;
  Results (*run)();
  Results expected;
};

const WaitCase kWaitCases[] = {
    {"ZeroTimeOutOnAnUnsetEvent",
     [] {
       const HANDLE event = NewEvent();
       const Results seen{WaitForSingleObject(event, 0)};
       CloseHandle(event);
       return seen;
     },
     {WAIT_TIMEOUT}},
    {"ZeroTimeOutOnASetAutoResetEventResetsIt",
     [] {
       const HANDLE event = NewEvent(false, true);
       // Elements of a braced list are evaluated from left to right, so the first wait takes the
       // signal and resets the event, and the second finds it unset. Other cases rely on the same
       // order.
       const Results seen{WaitForSingleObject(event, 0), WaitForSingleObject(event, 0)};
       CloseHandle(event);
       return seen;
     },
     {WAIT_OBJECT_0, WAIT_TIMEOUT}},
    {"WorkerWokenBySetEventFindsItResetAfterwards",
     [] {
       const HANDLE event = NewEvent();
       WaitingWorker worker(event, INFINITE);
       SetEvent(event);
       // Finish comes first, so the worker has already used up the signal when the main thread
       // looks: an auto-reset event releases a single waiter.
       const Results seen{worker.Finish(), WaitForSingleObject(event, 0)};
       CloseHandle(event);
       return seen;
     },
     {WAIT_OBJECT_0, WAIT_TIMEOUT}},
    {"WorkerTimesOut",
     [] {
       const HANDLE event = NewEvent();
       // Without the mover the fake clock would stand still and the 50 ms would never pass. At 10
       // ms a turn, about five turns are enough.
       const ClockMover mover(10ms);
       WaitingWorker worker(event, 50);
       const Results seen{worker.Finish()};
       CloseHandle(event);
       return seen;
     },
     {WAIT_TIMEOUT}},
    {"MainThreadWaits100MillisecondsForAnEventNobodySets",
     [] {
       const HANDLE event = NewEvent();
       const ClockMover mover(10ms);
       const DWORD start = GetTickCount();
       const DWORD result = WaitForSingleObject(event, 100);
       const DWORD waited = GetTickCount() - start;
       CloseHandle(event);
       // The range check becomes 1 or 0 so that it fits among the results. The upper limit leaves
       // two 10 ms steps beyond the 100 ms asked for.
       return Results{result, waited >= 100 && waited <= 120};
     },
     {WAIT_TIMEOUT, 1}},
    {"EveryWaiterOfAManualResetEventGoesAndItStaysSet",
     [] {
       const HANDLE event = NewEvent(true);
       WaitingWorker first(event, INFINITE);
       WaitingWorker second(event, INFINITE);
       SetEvent(event);
       // The third wait has a zero time-out and still succeeds, because neither worker's release
       // resets a manual-reset event.
       const Results seen{first.Finish(), second.Finish(), WaitForSingleObject(event, 0)};
       CloseHandle(event);
       return seen;
     },
     {WAIT_OBJECT_0, WAIT_OBJECT_0, WAIT_OBJECT_0}},
    {"MainThreadWaitsForAnEventItsOtherHoldersClosed",
     [] {
       const HANDLE event = NewEvent();
       // The closer first runs once the main thread is inside its wait, so the handle goes away
       // under a waiter. The wait must end as if signalled, and the handle must be invalid
       // afterwards, which is why this case does not close it again.
       const HANDLE closer = StartWorker([event] { CloseHandle(event); });
       const Results seen{WaitForSingleObject(event, INFINITE), CHObject::IsValid(event)};
       CloseHandle(closer);
       return seen;
     },
     {WAIT_OBJECT_0, 0}},
    {"AnyOfTwoWithTheSecondSet",
     [] {
       const HANDLE events[] = {NewEvent(), NewEvent(false, true)};
       // The result carries the index of the event that ended the wait, here 1. The second wait
       // shows that this event was reset by it.
       const Results seen{WaitForMultipleObjects(2, events, FALSE, INFINITE), WaitForSingleObject(events[1], 0)};
       for (HANDLE event : events) CloseHandle(event);
       return seen;
     },
     {WAIT_OBJECT_0 + 1, WAIT_TIMEOUT}},
    {"AllOfTwoWaitsForTheSecond",
     [] {
       const HANDLE events[] = {NewEvent(true, true), NewEvent()};
       // Only the first event is set, so a wait for all with no time to spend times out. The first
       // is manual-reset and stays set for the next wait, which then needs just the setter's
       // signal.
       Results seen{WaitForMultipleObjects(2, events, TRUE, 0)};
       const HANDLE setter = StartWorker([&events] { SetEvent(events[1]); });
       seen.push_back(WaitForMultipleObjects(2, events, TRUE, INFINITE));
       CloseHandle(setter);
       for (HANDLE event : events) CloseHandle(event);
       return seen;
     },
     {WAIT_TIMEOUT, WAIT_OBJECT_0}},
    {"WorkerWaitsForAnyOfTwoUntilTheFirstIsSet",
     [] {
       const HANDLE events[] = {NewEvent(), NewEvent()};
       DWORD result = 0xDEAD;
       bool waiting = false;
       const HANDLE worker = StartWorker([&] {
         waiting = true;
         result = WaitForMultipleObjects(2, events, FALSE, INFINITE);
       });
       RunThreadsUntil([&] { return waiting; });
       SetEvent(events[0]);
       WaitForSingleObject(worker, INFINITE);
       // The zero time-out wait checks that the worker's wait for any of the two reset the event
       // that ended it.
       const Results seen{result, WaitForSingleObject(events[0], 0)};
       CloseHandle(worker);
       for (HANDLE event : events) CloseHandle(event);
       return seen;
     },
     {WAIT_OBJECT_0, WAIT_TIMEOUT}},
    {"MessageWaitSeesAQueuedMessageAtOnce",
     [] {
       const HANDLE event = NewEvent();
       PostThreadMessageA(GetCurrentThreadId(), WM_USER, 0, 0);
       // A result equal to the number of handles, here 1, means that a message ended the wait. The
       // message stays queued, so the second call sees it too, and it does so although QS_KEY asks
       // for keys and WM_USER is not one.
       Results seen{MsgWaitForMultipleObjects(1, &event, FALSE, INFINITE, QS_ALLINPUT),
                    MsgWaitForMultipleObjects(1, &event, FALSE, INFINITE, QS_KEY)};
       SetEvent(event);
       seen.push_back(MsgWaitForMultipleObjects(1, &event, FALSE, INFINITE, QS_KEY));  // objects first
       CMessageQueue* queue = nullptr;
       // The queue has to be emptied first, or the last wait, which has no handles at all, would
       // report the message instead of timing out.
       CEventManager::GetQueue(queue, 0);
       queue->RemoveMessage(0);
       seen.push_back(MsgWaitForMultipleObjects(0, nullptr, FALSE, 0, QS_ALLINPUT));
       CloseHandle(event);
       return seen;
     },
     {1, 1, WAIT_OBJECT_0, WAIT_TIMEOUT}},
    {"WorkerMessageWaitEndsWhenAMessageIsPostedToIt",
     [] {
       const HANDLE event = NewEvent();
       DWORD result = 0xDEAD;
       bool waiting = false;
       DWORD id = 0;
       const HANDLE worker = StartWorker([&] {
         // StartWorker returns only a handle, so the worker reports its own id. It is stored
         // before the flag, so it is valid once the main thread sees the flag.
         id = GetCurrentThreadId();
         waiting = true;
         result = MsgWaitForMultipleObjects(1, &event, FALSE, INFINITE, QS_ALLINPUT);
       });
       RunThreadsUntil([&] { return waiting; });
       PostThreadMessageA(id, WM_USER, 0, 0);
       WaitForSingleObject(worker, INFINITE);
       CloseHandle(worker);
       CloseHandle(event);
       return Results{result};
     },
     {1}},
    {"EndedThreadIsSignalledForEveryWait",
     [] {
       const HANDLE thread = StartWorker([] {});
       // The first wait lasts until the thread has ended; the other two find it still signalled,
       // since waiting for a thread does not reset it.
       Results seen{WaitForSingleObject(thread, INFINITE), WaitForSingleObject(thread, 0),
                    WaitForMultipleObjects(1, &thread, TRUE, 0)};
       CloseHandle(thread);
       return seen;
     },
     {WAIT_OBJECT_0, WAIT_OBJECT_0, WAIT_OBJECT_0}},
};

class Win32WaitCaseTest : public Win32Test, public ::testing::WithParamInterface<WaitCase> {};

TEST_P(Win32WaitCaseTest, Waits) { EXPECT_EQ(GetParam().run(), GetParam().expected); }

// The case name becomes part of the test's name, so it must be unique and made of letters, digits
// or underscores.
INSTANTIATE_TEST_SUITE_P(Cases, Win32WaitCaseTest, ::testing::ValuesIn(kWaitCases),
                         [](const ::testing::TestParamInfo<WaitCase>& info) { return info.param.name; });

using Win32WaitTest = Win32Test;

// The bad handles cover null, a closed event, a live object that cannot be waited for, an
// arbitrary number and INVALID_HANDLE_VALUE.
TEST_F(Win32WaitTest, BadHandlesAndCountsFailWithoutChangingAnything) {
  const HANDLE event = NewEvent(false, true);
  const HANDLE stale = NewEvent();
  CloseHandle(stale);
  const HHOOK hook = SetWindowsHookExA(WH_MOUSE, [](int, WPARAM, LPARAM) -> LRESULT { return 0; }, nullptr, 0);
  for (HANDLE bad : {static_cast<HANDLE>(nullptr), stale, static_cast<HANDLE>(hook), reinterpret_cast<HANDLE>(0x5150),
                     INVALID_HANDLE_VALUE}) {
    SetLastError(0);
    EXPECT_EQ(WaitForSingleObject(bad, INFINITE), WAIT_FAILED);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    // The good event comes first and is set. A wait that tried it before checking the second
    // handle would succeed and reset it, which the last wait of this test would notice.
    const HANDLE pair[] = {event, bad};
    EXPECT_EQ(WaitForMultipleObjects(2, pair, FALSE, INFINITE), WAIT_FAILED);
    EXPECT_EQ(MsgWaitForMultipleObjects(2, pair, FALSE, INFINITE, QS_ALLINPUT), WAIT_FAILED);
  }
  // The array holds one handle, so a count of 65 or more must be refused before the handles are
  // read.
  for (DWORD count : {0u, MAXIMUM_WAIT_OBJECTS + 1, 0xFFFFFFFFu}) {
    SetLastError(0);
    EXPECT_EQ(WaitForMultipleObjects(count, &event, FALSE, 0), WAIT_FAILED);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
  }
  EXPECT_EQ(WaitForMultipleObjects(2, nullptr, FALSE, 0), WAIT_FAILED);
  EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_OBJECT_0);  // the failed waits left it set
  UnhookWindowsHookEx(hook);
  CloseHandle(event);
}

// Main and worker hand the processor straight to each other through two
// events, so the busy threads made before and after the worker do not run
// in between.
std::vector<std::string> gOrder;
// Ends the loops of both busy threads. They test it once a turn, so they must get the processor
// again before they can end.
bool gStopBusy = false;

DWORD WINAPI Busy(LPVOID name) {
  while (!gStopBusy) {
    gOrder.push_back(static_cast<const char*>(name));
    CProcessUtilities::Yield(CProcessUtilities::kYieldThreads);
  }
  return 0;
}

// In the first round the worker has not reached its wait yet, so main's wait goes through the
// ordinary turn order and "before" runs once. From then on each side is already waiting when the
// other signals, and no busy thread gets a turn.
TEST_F(Win32WaitTest, PingPongHandsTheProcessorOverDirectly) {
  gOrder.clear();
  gStopBusy = false;
  const HANDLE ping = NewEvent();
  const HANDLE pong = NewEvent();
  const HANDLE before = CreateThread(nullptr, 0, Busy, const_cast<char*>("before"), 0, nullptr);
  const HANDLE worker = StartWorker([ping, pong] {
    // One round more than main makes: the third ping is sent only at the end, to let the worker
    // finish.
    for (int round = 0; round < 3; ++round) {
      WaitForSingleObject(ping, INFINITE);
      gOrder.push_back("worker got ping");
      SetEvent(pong);
    }
  });
  const HANDLE after = CreateThread(nullptr, 0, Busy, const_cast<char*>("after"), 0, nullptr);
  for (int round = 0; round < 2; ++round) {
    gOrder.push_back("main sets ping");
    SetEvent(ping);
    WaitForSingleObject(pong, INFINITE);
    gOrder.push_back("main got pong");
  }
  // Copied before main waits again, because the busy threads add to the list whenever they run.
  const std::vector<std::string> order = gOrder;
  EXPECT_EQ(order, (std::vector<std::string>{"main sets ping", "before", "worker got ping", "main got pong",
                                             "main sets ping", "worker got ping", "main got pong"}));
  // Must be set before the wait for all three threads, which would otherwise never end.
  gStopBusy = true;
  SetEvent(ping);
  const HANDLE all[] = {before, worker, after};
  EXPECT_EQ(WaitForMultipleObjects(3, all, TRUE, INFINITE), WAIT_OBJECT_0);
  for (HANDLE handle : {ping, pong, before, worker, after}) CloseHandle(handle);
}

// At file scope because the timer callback and the event handler are plain functions without
// captures.
int gTimerTicks = 0;
bool gEventHandled = false;

OSStatus NoteEvent(EventHandlerCallRef, EventRef, void*) {
  gEventHandled = true;
  return noErr;
}

// While main and worker hand the processor straight to each other, timers
// still fire (the run loop turns at least once a millisecond) and Carbon
// events are still handled at once.
TEST_F(Win32WaitTest, HandOverKeepsTimersAndEventsGoing) {
  gTimerTicks = 0;
  gEventHandled = false;
  const HANDLE ping = NewEvent();
  const HANDLE pong = NewEvent();
  constexpr int kRounds = 200;
  const HANDLE worker = StartWorker([ping, pong] {
    for (int round = 0; round < kRounds; ++round) {
      WaitForSingleObject(ping, INFINITE);
      // Each round moves the clock by a quarter of a millisecond, so 200 rounds make 50 ms and a
      // 10 ms timer comes due five times.
      cftest::FakeTimerClock::Advance(std::chrono::microseconds(250));
      SetEvent(pong);
    }
  });
  const MMRESULT timer = timeSetEvent(
      10, 0, [](UINT, UINT, DWORD_PTR, DWORD_PTR, DWORD_PTR) { ++gTimerTicks; }, 0, TIME_PERIODIC);
  constexpr EventTypeSpec kind{0x51747374, 1};  // "Qtst"
  EventHandlerRef handler = nullptr;
  InstallEventHandler(GetApplicationEventTarget(), NoteEvent, 1, &kind, nullptr, &handler);
  for (int round = 0; round < kRounds; ++round) {
    // Posted halfway, while the hand-over is well under way, and checked after the wait of this
    // same round: one hand-over must be enough to get it handled.
    if (round == kRounds / 2) {
      EventRef event = nullptr;
      CreateEvent(nullptr, kind.eventClass, kind.eventKind, 0, 0, &event);
      PostEventToQueue(GetMainEventQueue(), event, kEventPriorityStandard);
      ReleaseEvent(event);
    }
    SetEvent(ping);
    WaitForSingleObject(pong, INFINITE);
    if (round == kRounds / 2) {
      EXPECT_TRUE(gEventHandled);
    }
  }
  EXPECT_GE(gTimerTicks, 4);  // 50 ms of rounds
  // The tick due at 50 ms may still be outstanding when the rounds end, hence four or five.
  EXPECT_LE(gTimerTicks, 5);
  timeKillEvent(timer);
  RemoveEventHandler(handler);
  WaitForSingleObject(worker, INFINITE);
  for (HANDLE handle : {ping, pong, worker}) CloseHandle(handle);
}

// The main thread's waits and sleeps, with nothing else to do, sleep in the
// run loop instead of turning it over and over. A helper thread moves a
// clock of its own 50 ms at a time, each time only once it has seen the
// main thread asleep in the kernel, and wakes the run loop
// (StepClockWhileWaiting).
TEST_F(Win32WaitTest, MainThreadSleepsInTheRunLoopWhileItWaitsWithNothingToDo) {
  const HANDLE event = NewEvent();
  DWORD result = 0;
  const IdleCount waitCount = StepClockWhileWaiting([&] { result = WaitForSingleObject(event, 200); });
  EXPECT_EQ(result, WAIT_TIMEOUT);
  // 200 ms in steps of 50 ms takes four steps; up to two more are allowed.
  EXPECT_GE(waitCount.steps, 4);
  EXPECT_LE(waitCount.steps, 6);
  // Equal counts mean that the main thread was asleep at every step, so it did not spin.
  EXPECT_EQ(waitCount.stepsWhileAsleep, waitCount.steps);

  const IdleCount sleepCount = StepClockWhileWaiting([] { Wyndle::Sleep(200); });
  EXPECT_GE(sleepCount.steps, 4);
  EXPECT_LE(sleepCount.steps, 6);
  EXPECT_EQ(sleepCount.stepsWhileAsleep, sleepCount.steps);

  // The same event twice: the wait for all accepts the duplicate and times out like the single
  // wait.
  const HANDLE both[] = {event, event};
  const IdleCount multipleCount =
      StepClockWhileWaiting([&] { result = MsgWaitForMultipleObjects(2, both, TRUE, 200, QS_ALLINPUT); });
  EXPECT_EQ(result, WAIT_TIMEOUT);
  EXPECT_LE(multipleCount.steps, 6);
  EXPECT_EQ(multipleCount.stepsWhileAsleep, multipleCount.steps);
  CloseHandle(event);
}

TEST_F(Win32WaitTest, SleepZeroRunsTheLoopAtMostOnceIn30Milliseconds) {
  int turns = 0;
  bool stop = false;
  const HANDLE counter = StartWorker([&] {
    while (!stop) {
      ++turns;
      CProcessUtilities::Yield(CProcessUtilities::kYieldThreads);
    }
  });
  // The fixture cleared the last yield time, so this call counts as the first in a long while and
  // gives the counter its turn.
  Wyndle::Sleep(0);
  EXPECT_EQ(turns, 1);
  // 29 ms after that turn the next call returns without one; 2 ms later, at 31 ms, the limit has
  // passed and the counter runs again.
  Advance(29ms);
  Wyndle::Sleep(0);
  EXPECT_EQ(turns, 1);
  Advance(2ms);
  Wyndle::Sleep(0);
  EXPECT_EQ(turns, 2);
  stop = true;
  // The counter uses locals of this test by reference, so it must have ended before they go.
  WaitForSingleObject(counter, INFINITE);
  CloseHandle(counter);
}

// The upper limits allow 10 ms, two steps of the mover, beyond the time asked for. The second half
// repeats the check for a sleeping worker while main waits for it.
TEST_F(Win32WaitTest, SleepsLastTheirTime) {
  const ClockMover mover(5ms);
  const DWORD start = GetTickCount();
  Wyndle::Sleep(40);
  EXPECT_GE(GetTickCount() - start, 40u);
  EXPECT_LE(GetTickCount() - start, 50u);
  DWORD workerSlept = 0;
  const HANDLE worker = StartWorker([&] {
    const DWORD from = GetTickCount();
    Wyndle::Sleep(30);
    workerSlept = GetTickCount() - from;
  });
  WaitForSingleObject(worker, INFINITE);
  EXPECT_GE(workerSlept, 30u);
  EXPECT_LE(workerSlept, 40u);
  CloseHandle(worker);
}

}  // namespace
}  // namespace win32test
