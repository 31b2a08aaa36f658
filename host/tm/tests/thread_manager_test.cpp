/*
 * Checks the cooperative thread calls from outside: which thread runs next, what state each call
 * leaves behind and which requests are refused. Thread bodies append to one shared log without a
 * lock, because only one cooperative thread runs at a time and the turn passes only inside a call.
 * A test makes its threads, gives them turns by yielding from the application thread, and compares
 * the log with the expected order. The parameters handed to the threads are locals of the test, so
 * a thread has to end before its test returns. The scheduler outlives the single test, and a
 * leftover thread would keep its place in the turn order.
 */
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "Threads.h"

namespace {

// What the threads of one test did, in the order they did it.
std::vector<std::string> gLog;

// A thread that logs its name, yields, and logs again, `turns` times.
struct Worker {
  std::string name;
  int turns = 2;
};

// The last turn returns without yielding, so a worker with `turns` 1 logs and ends within a single
// switch. Returning `param` gives a caller that asked for the result a known pointer to compare.
void* RunWorker(void* param) {
  const auto* worker = static_cast<Worker*>(param);
  for (int turn = 1; turn <= worker->turns; ++turn) {
    gLog.push_back(worker->name + std::to_string(turn));
    if (turn < worker->turns) YieldToAnyThread();
  }
  return param;
}

// Only the address of `worker` is passed on, so it must outlive the thread. The check is an EXPECT
// because gtest's ASSERT macros need a function returning void.
ThreadID Make(Worker& worker, ThreadOptions options = 0, void** result = nullptr) {
  ThreadID id = kNoThreadID;
  EXPECT_EQ(NewThread(kCooperativeThread, RunWorker, &worker, 0, options, result, &id), 0);
  return id;
}

// An ended thread has been taken out of the scheduler's list, so the state query fails for its id.
// A stopped thread still counts as existing.
bool Exists(ThreadID id) {
  ThreadState state;
  return GetThreadState(id, &state) == 0;
}

// Yields until every thread in `ids` has ended (a bounded number of times).
void RunUntilGone(const std::vector<ThreadID>& ids) {
  // The bound turns a thread that never ends, such as one left stopped, into a test failure
  // instead of a hang.
  for (int round = 0; round < 100; ++round) {
    bool anyLeft = false;
    for (ThreadID id : ids) anyLeft = anyLeft || Exists(id);
    if (!anyLeft) return;
    YieldToAnyThread();
  }
  ADD_FAILURE() << "threads still running";
}

class ThreadManagerTest : public ::testing::Test {
 protected:
  void SetUp() override { gLog.clear(); }
};

// Each yield by the application thread runs one full round: the turn passes to a, then b, and
// wraps back. In the second round b logs its last turn and ends, which also hands the turn on to
// main, so only a is left for the third.
TEST_F(ThreadManagerTest, ThreadsRunOnlyWhenTheApplicationThreadYieldsAndTakeTurnsInOrder) {
  Worker a{"a", 3};
  Worker b{"b", 2};
  const ThreadID idA = Make(a);
  const ThreadID idB = Make(b);
  gLog.push_back("main");
  EXPECT_EQ(gLog, (std::vector<std::string>{"main"}));
  YieldToAnyThread();
  gLog.push_back("main");
  YieldToAnyThread();
  gLog.push_back("main");
  YieldToAnyThread();
  EXPECT_EQ(gLog, (std::vector<std::string>{"main", "a1", "b1", "main", "a2", "b2", "main", "a3"}));
  EXPECT_FALSE(Exists(idA));
  EXPECT_FALSE(Exists(idB));
}

TEST_F(ThreadManagerTest, CurrentThreadIdsAndStates) {
  ThreadID self = kNoThreadID;
  ASSERT_EQ(GetCurrentThread(&self), 0);
  EXPECT_EQ(self, kApplicationThreadID);
  ThreadState state;
  ASSERT_EQ(GetThreadState(kCurrentThreadID, &state), 0);
  EXPECT_EQ(state, kRunningThreadState);

  struct Seen {
    ThreadID id = kNoThreadID;
    // 99 is not a thread state, so a query that failed to write its answer would show up below.
    ThreadState applicationState = 99;
  } seen;
  ThreadID made = kNoThreadID;
  ASSERT_EQ(NewThread(
                kCooperativeThread,
                [](void* param) -> void* {
                  auto* seen = static_cast<Seen*>(param);
                  GetCurrentThread(&seen->id);
                  GetThreadState(kApplicationThreadID, &seen->applicationState);
                  return nullptr;
                },
                &seen, 0, 0, nullptr, &made),
            0);
  ASSERT_EQ(GetThreadState(made, &state), 0);
  EXPECT_EQ(state, kReadyThreadState);
  YieldToAnyThread();
  EXPECT_EQ(seen.id, made);
  // The application thread gave up its turn by yielding, so seen from another thread it is ready,
  // not running.
  EXPECT_EQ(seen.applicationState, kReadyThreadState);
}

struct Ending {
  ThreadID terminatedId = kNoThreadID;
  ThreadID terminatorRanOn = kNoThreadID;
  void* resultAtTermination = nullptr;
  // Points at the same variable that NewThread stores the result in, which lets the terminator see
  // whether the value is already there.
  void** result = nullptr;
};

// Runs before the scheduler removes the thread, so the current thread is still the one that is
// ending.
void RecordTermination(ThreadID thread, void* param) {
  auto* ending = static_cast<Ending*>(param);
  ending->terminatedId = thread;
  GetCurrentThread(&ending->terminatorRanOn);
  ending->resultAtTermination = *ending->result;
}

TEST_F(ThreadManagerTest, EndingStoresTheResultThenRunsTheTerminatorOnTheThread) {
  Worker worker{"w", 1};
  void* result = nullptr;
  Ending ending;
  ending.result = &result;
  const ThreadID id = Make(worker, 0, &result);
  ASSERT_EQ(SetThreadTerminator(id, RecordTermination, &ending), 0);
  YieldToAnyThread();
  EXPECT_EQ(result, &worker);
  EXPECT_EQ(ending.terminatedId, id);
  EXPECT_EQ(ending.terminatorRanOn, id);
  EXPECT_EQ(ending.resultAtTermination, &worker);
  EXPECT_FALSE(Exists(id));
  EXPECT_EQ(SetThreadTerminator(id, RecordTermination, &ending), threadNotFoundErr);
}

TEST_F(ThreadManagerTest, SuspendedThreadWaitsUntilMadeReady) {
  Worker worker{"w", 1};
  const ThreadID id = Make(worker, kNewSuspend);
  ThreadState state;
  ASSERT_EQ(GetThreadState(id, &state), 0);
  EXPECT_EQ(state, kStoppedThreadState);
  YieldToAnyThread();
  EXPECT_TRUE(gLog.empty());
  // Making another thread ready only changes its state; it has to wait for a yield to get its
  // turn.
  ASSERT_EQ(SetThreadState(id, kReadyThreadState, kNoThreadID), 0);
  EXPECT_TRUE(gLog.empty());  // ready, not yet run
  YieldToAnyThread();
  EXPECT_EQ(gLog, (std::vector<std::string>{"w1"}));
}

void* NoteWhetherOthersAreReady(void* param) {
  *static_cast<bool*>(param) = AnyOtherThreadReady();
  return nullptr;
}

TEST_F(ThreadManagerTest, AnyOtherThreadReadyTellsWhetherAYieldWouldSwitch) {
  EXPECT_FALSE(AnyOtherThreadReady());
  bool seenInside = false;
  ThreadID id = kNoThreadID;
  ASSERT_EQ(NewThread(kCooperativeThread, NoteWhetherOthersAreReady, &seenInside, 0, kNewSuspend, nullptr, &id), 0);
  EXPECT_FALSE(AnyOtherThreadReady());  // stopped
  ASSERT_EQ(SetThreadState(id, kReadyThreadState, kNoThreadID), 0);
  EXPECT_TRUE(AnyOtherThreadReady());
  YieldToAnyThread();
  EXPECT_TRUE(seenInside);  // the application thread waits, ready
  EXPECT_FALSE(AnyOtherThreadReady());
  bool seenElsewhere = true;
  // A separate operating-system thread has no scheduler, so the answer there is false. The
  // variable starts as true so that the false must come from the call.
  std::thread([&] { seenElsewhere = AnyOtherThreadReady(); }).join();
  EXPECT_FALSE(seenElsewhere);
}

// A thread that logs, stops itself (suggesting the thread in `next`), and
// logs again once it runs again.
struct Stopper {
  std::string name;
  ThreadID next = kNoThreadID;
};

void* RunStopper(void* param) {
  const auto* stopper = static_cast<Stopper*>(param);
  gLog.push_back(stopper->name + " stops");
  // Returns only after another thread has made this one ready and its turn has come. `next` is
  // read here, at run time, so the test can fill it in after making the thread.
  SetThreadState(kCurrentThreadID, kStoppedThreadState, stopper->next);
  gLog.push_back(stopper->name + " again");
  return nullptr;
}

// The turn order is main, first, second, third. When third ends, the search for the next ready
// thread starts after third and wraps to main, so second is passed over until the next yield.
TEST_F(ThreadManagerTest, ThreadThatStopsItselfGivesItsTurnToTheSuggestedThread) {
  Stopper first{"first"};
  Worker second{"second", 1};
  Worker third{"third", 1};
  ThreadID firstId, secondId, thirdId;
  ASSERT_EQ(NewThread(kCooperativeThread, RunStopper, &first, 0, 0, nullptr, &firstId), 0);
  secondId = Make(second);
  thirdId = Make(third);
  first.next = thirdId;
  YieldToAnyThread();
  // first hands over to third; third ends and the turn goes on from it.
  EXPECT_EQ(gLog, (std::vector<std::string>{"first stops", "third1"}));
  YieldToAnyThread();
  EXPECT_EQ(gLog, (std::vector<std::string>{"first stops", "third1", "second1"}));
  YieldToAnyThread();
  EXPECT_EQ(gLog.size(), 3u);  // first stays stopped
  ASSERT_EQ(SetThreadState(firstId, kReadyThreadState, kNoThreadID), 0);
  YieldToAnyThread();
  EXPECT_EQ(gLog.back(), "first again");
  RunUntilGone({firstId, secondId, thirdId});
}

TEST_F(ThreadManagerTest, SettingAThreadRunningSwitchesToItAtOnce) {
  Worker worker{"w", 2};
  const ThreadID id = Make(worker);
  ASSERT_EQ(SetThreadState(id, kRunningThreadState, kNoThreadID), 0);
  EXPECT_EQ(gLog, (std::vector<std::string>{"w1"}));
  RunUntilGone({id});
}

void* StopInsideCriticalSection(void*) {
  ThreadBeginCritical();
  gLog.push_back("in section");
  YieldToAnyThread();  // no switch inside a section
  gLog.push_back("still in section");
  // The stop is only recorded while the section is open; closing it brings the depth to 0, and
  // that is when the thread leaves. The call returns once the thread is made ready and runs again.
  SetThreadStateEndCritical(kCurrentThreadID, kStoppedThreadState, kNoThreadID);
  gLog.push_back("resumed");
  return nullptr;
}

TEST_F(ThreadManagerTest, CriticalSectionHoldsOffSwitchesUntilItEnds) {
  Worker other{"other", 1};
  ThreadID id;
  ASSERT_EQ(NewThread(kCooperativeThread, StopInsideCriticalSection, nullptr, 0, 0, nullptr, &id), 0);
  const ThreadID otherId = Make(other);
  YieldToAnyThread();
  EXPECT_EQ(gLog, (std::vector<std::string>{"in section", "still in section", "other1"}));
  ThreadState state;
  ASSERT_EQ(GetThreadState(id, &state), 0);
  EXPECT_EQ(state, kStoppedThreadState);
  SetThreadState(id, kReadyThreadState, kNoThreadID);
  YieldToAnyThread();
  EXPECT_EQ(gLog.back(), "resumed");
  RunUntilGone({id, otherId});
}

TEST_F(ThreadManagerTest, ApplicationThreadYieldsNothingInsideACriticalSection) {
  Worker worker{"w", 1};
  const ThreadID id = Make(worker);
  ASSERT_EQ(ThreadBeginCritical(), 0);
  YieldToAnyThread();
  YieldToThread(id);
  EXPECT_TRUE(gLog.empty());
  // Ending the section does not switch by itself here, because the application thread has not
  // stopped itself; the worker runs only at the next yield.
  ASSERT_EQ(ThreadEndCritical(), 0);
  YieldToThread(id);
  EXPECT_EQ(gLog, (std::vector<std::string>{"w1"}));
}

TEST_F(ThreadManagerTest, YieldToAStoppedThreadYieldsToTheNextReadyOne) {
  Worker stopped{"stopped", 1};
  Worker ready{"ready", 1};
  const ThreadID stoppedId = Make(stopped, kNewSuspend);
  const ThreadID readyId = Make(ready);
  ASSERT_EQ(YieldToThread(stoppedId), 0);
  EXPECT_EQ(gLog, (std::vector<std::string>{"ready1"}));
  SetThreadState(stoppedId, kReadyThreadState, kNoThreadID);
  RunUntilGone({stoppedId, readyId});
}

TEST_F(ThreadManagerTest, RefusedRequests) {
  struct Case {
    const char* name;
    OSErr status;
    OSErr expected;
  };
  Worker worker{"w", 1};
  ThreadID id = 12345;
  ThreadState state;
  // The calls run in order while the array is being filled, and the loop below only compares the
  // statuses they returned.
  const Case cases[] = {
      {"stop the application thread", SetThreadState(kApplicationThreadID, kStoppedThreadState, kNoThreadID),
       threadProtocolErr},
      {"unknown thread's state", GetThreadState(999999, &state), threadNotFoundErr},
      {"yield to an unknown thread", YieldToThread(999999), threadNotFoundErr},
      {"no such state", SetThreadState(kApplicationThreadID, 7, kNoThreadID), -50},
      {"preemptive style", NewThread(kPreemptiveThread, RunWorker, &worker, 0, 0, nullptr, &id), -50},
      {"no entry", NewThread(kCooperativeThread, nullptr, &worker, 0, 0, nullptr, &id), -50},
      {"pre-made thread from an empty pool",
       NewThread(kCooperativeThread, RunWorker, &worker, 0, kUsePremadeThread, nullptr, &id), threadTooManyReqsErr},
  };
  for (const Case& c : cases) EXPECT_EQ(c.status, c.expected) << c.name;
  // The pre-made thread request clears the id before it is refused. The two requests answered with
  // -50 return before touching it.
  EXPECT_EQ(id, kNoThreadID);
  EXPECT_TRUE(gLog.empty());
}

TEST_F(ThreadManagerTest, PremadeThreadIsMadeWhenAllowed) {
  Worker worker{"w", 1};
  const ThreadID id = Make(worker, kUsePremadeThread | kCreateIfNeeded);
  EXPECT_NE(id, kNoThreadID);
  RunUntilGone({id});
  EXPECT_EQ(gLog, (std::vector<std::string>{"w1"}));
}

TEST_F(ThreadManagerTest, OtherOperatingSystemThreadsAreRefused) {
  OSErr yieldStatus = 0, currentStatus = 0;
  // Starts at an arbitrary value to show that the refused GetCurrentThread still writes
  // kNoThreadID.
  ThreadID seen = 77;
  std::thread other([&] {
    yieldStatus = YieldToAnyThread();
    currentStatus = GetCurrentThread(&seen);
  });
  other.join();
  EXPECT_EQ(yieldStatus, threadProtocolErr);
  EXPECT_EQ(currentStatus, threadProtocolErr);
  EXPECT_EQ(seen, kNoThreadID);
}

// Recursion deep enough to need well over a few pages of stack.
int Depth(int levels) {
  volatile char frame[1024];
  frame[0] = static_cast<char>(levels);
  // Each level adds 1 to a base of 0, so Depth(200) returns 200. Its 201 frames of at least 1024
  // bytes take about 201 KiB, which fits the 1 MiB stack given for a requested size of 0.
  return levels == 0 ? frame[0] : Depth(levels - 1) + 1;
}

TEST_F(ThreadManagerTest, ThreadsMadeAndEndedManyTimesRunOnFreshStacks) {
  struct Deep {
    int levels;
    int reached = 0;
  };
  for (int round = 0; round < 50; ++round) {
    Deep deep{200};
    ThreadID id;
    ASSERT_EQ(NewThread(
                  kCooperativeThread,
                  [](void* param) -> void* {
                    auto* d = static_cast<Deep*>(param);
                    d->reached = Depth(d->levels);
                    return nullptr;
                  },
                  &deep, 0, 0, nullptr, &id),
              0);
    // One yield is enough: the thread runs to its end without yielding, and its stack is freed as
    // soon as the application thread continues. Each round therefore maps and frees its own stack.
    YieldToAnyThread();
    ASSERT_EQ(deep.reached, 200);
    ASSERT_FALSE(Exists(id));
  }
}

// The child is made last, so the order is main, parent, child. After child1 the child's yield
// wraps to main while parent still waits. The next yield resumes parent, whose end passes the turn
// to the child for child2.
TEST_F(ThreadManagerTest, ThreadsMakeThreadsAndYieldToEachOther) {
  struct Parent {
    Worker child{"child", 2};
    ThreadID childId = kNoThreadID;
  } parent;
  ThreadID parentId;
  ASSERT_EQ(NewThread(
                kCooperativeThread,
                [](void* param) -> void* {
                  auto* p = static_cast<Parent*>(param);
                  NewThread(kCooperativeThread, RunWorker, &p->child, 0, 0, nullptr, &p->childId);
                  gLog.push_back("parent");
                  YieldToThread(p->childId);
                  gLog.push_back("parent again");
                  return nullptr;
                },
                &parent, 0, 0, nullptr, &parentId),
            0);
  YieldToAnyThread();
  EXPECT_EQ(gLog, (std::vector<std::string>{"parent", "child1"}));  // the child's yield goes on to main
  gLog.push_back("main");
  // `childId` was filled in by the parent thread during the yield above, so it can be read only
  // after that yield.
  RunUntilGone({parentId, parent.childId});
  EXPECT_EQ(gLog, (std::vector<std::string>{"parent", "child1", "main", "parent again", "child2"}));
}

}  // namespace
