// Named worker threads: one thread a name, work called until it says it is
// done or the thread is asked to stop, the end reported once, a client's
// own clean-up waited for, records that stay safe to hand over after the
// thread freed them; and the analysis worker "QVANAL_THREAD" annotating a
// real game with the English phrase unit, stopped in the middle.
#include <gtest/gtest.h>

#include <cstring>
#include <ctime>
#include <regex>
#include <string>
#include <vector>

#include "CProcessUtilities.h"
#include "WinKernel.h"
#include "annotation_test_support.h"
#include "english_phrase_unit.h"
#include "frame_test_support.h"
#include "nla_globals.h"
#include "worker_threads.h"

namespace {

// What a worker's callbacks saw.
struct Work {
  int callsUntilDone = 3;  // execute answers 0 on this call
  int calls = 0;
  int finished = 0;
  int cancelled = 0;
  int cleansUpOnItsOwn = 0;  // what canceled answers
};

// Counts the call first and then compares: with callsUntilDone at 3, calls one and two answer 1
// (call again) and the third answers 0 (done). The counters are plain ints without a lock; the
// tests read them between yields.
int Execute(void* context) {
  auto* work = static_cast<Work*>(context);
  return ++work->calls < work->callsUntilDone ? 1 : 0;
}
void Finished(void* context) { ++static_cast<Work*>(context)->finished; }
int Canceled(void* context) {
  auto* work = static_cast<Work*>(context);
  ++work->cancelled;
  return work->cleansUpOnItsOwn;
}

void YieldToWorkers() { CProcessUtilities::Yield(CProcessUtilities::kYieldThreads); }

// Gives the workers turns until the condition holds, at most 100000 of them, so a worker that
// never gets there fails the test instead of hanging it. The condition is asked once more at the
// end, which counts a change made in the very last turn.
template <class Condition>
bool YieldUntil(Condition condition) {
  for (int turn = 0; turn < 100000 && !condition(); ++turn) YieldToWorkers();
  return condition();
}

TEST(WorkerThreadTest, WorkRunsUntilDoneThenFinishedOnceAndTheNameIsFreeAgain) {
  Work work;
  _THREADAPI_DATA* thread = threadAPI("WORKER_A", &work, &Execute, &Finished, &Canceled);
  ASSERT_NE(thread, nullptr);
  EXPECT_STREQ(thread->name, "WORKER_A");
  EXPECT_TRUE(threadAPIExists("WORKER_A"));
  EXPECT_EQ(threadAPICheckContinue(thread), 1);
  Work second;
  // The second start uses its own Work, so that a call made for it by mistake would show up in
  // second.calls rather than be lost among the first worker's three.
  EXPECT_EQ(threadAPI("WORKER_A", &second, &Execute, &Finished, &Canceled), nullptr) << "one thread a name";
  workerThreadsRunAll();
  EXPECT_EQ(work.calls, 3);
  EXPECT_EQ(work.finished, 1);
  EXPECT_EQ(work.cancelled, 0);
  EXPECT_EQ(second.calls, 0) << "nothing of the refused start ran";
  EXPECT_FALSE(threadAPIExists("WORKER_A"));
  // The pointer is deliberately stale here: the thread has ended and its record is gone. Both
  // calls must recognise that without following the pointer, and answer 0 and false.
  EXPECT_EQ(threadAPICheckContinue(thread), 0) << "a freed record is never read";
  EXPECT_FALSE(threadAPICancel(thread, 100));
  ASSERT_NE(threadAPI("WORKER_A", &second, &Execute, &Finished, &Canceled), nullptr);
  workerThreadsRunAll();
  EXPECT_EQ(second.finished, 1);
}

TEST(WorkerThreadTest, AStopEndsTheWorkAndReportsItAsCancelled) {
  Work endless;
  // 1 << 30 is 1073741824 calls, far more than the test makes, so only a stop can end this worker.
  endless.callsUntilDone = 1 << 30;
  _THREADAPI_DATA* thread = threadAPI("WORKER_B", &endless, &Execute, &Finished, &Canceled);
  ASSERT_NE(thread, nullptr);
  // Waiting for two calls makes sure that the stop meets work already under way, not a thread that
  // has yet to begin.
  ASSERT_TRUE(YieldUntil([&] { return endless.calls >= 2; }));
  // A wait of 0 leaves the request standing even though the answer is false; the next check sees
  // it, and the run below lets the thread act on it.
  EXPECT_FALSE(threadAPICancel(thread, 0)) << "no time to end";
  EXPECT_EQ(threadAPICheckContinue(thread), 0) << "but asked to stop";
  workerThreadsRunAll();
  EXPECT_EQ(endless.cancelled, 1);
  EXPECT_EQ(endless.finished, 0);
  EXPECT_FALSE(threadAPIExists("WORKER_B"));

  Work again;
  again.callsUntilDone = 1 << 30;
  thread = threadAPI("WORKER_B", &again, &Execute, &Finished, &Canceled);
  ASSERT_NE(thread, nullptr);
  // Here the cancel itself waits, so the end can be checked right after it without
  // workerThreadsRunAll. Nothing waits for a first call beforehand, so only the cancelled count is
  // checked.
  EXPECT_TRUE(threadAPICancel(thread, 10000)) << "ended within the time";
  EXPECT_EQ(again.cancelled, 1);
  EXPECT_FALSE(threadAPIExists("WORKER_B"));
}

TEST(WorkerThreadTest, AClientCleaningUpOnItsOwnSignalsTheThreadsEvent) {
  Work work;
  work.callsUntilDone = 1 << 30;
  // With canceled answering 1, the thread reports the stop but keeps its name and goes on living
  // until the event is signalled.
  work.cleansUpOnItsOwn = 1;
  _THREADAPI_DATA* thread = threadAPI("WORKER_C", &work, &Execute, &Finished, &Canceled);
  ASSERT_NE(thread, nullptr);
  ASSERT_TRUE(YieldUntil([&] { return work.calls >= 1; }));
  EXPECT_FALSE(threadAPICancel(thread, 0));
  ASSERT_TRUE(YieldUntil([&] { return work.cancelled == 1; }));
  EXPECT_TRUE(threadAPIExists("WORKER_C")) << "it waits for the client";
  // The event carries the thread's own name, so a client can find it without touching the thread's
  // record.
  const HANDLE event = OpenEventA(0, FALSE, "WORKER_C");
  ASSERT_NE(event, nullptr);
  SetEvent(event);
  CloseHandle(event);
  ASSERT_TRUE(YieldUntil([] { return !threadAPIExists("WORKER_C"); }));
  EXPECT_EQ(work.finished, 0);
}

TEST(WorkerThreadTest, RefusedStartsLeaveNothingBehind) {
  Work work;
  // A name of exactly the limit is accepted and one character more is refused, which pins both
  // sides of the boundary.
  const std::string longest(kThreadNameLimit, 'N');
  EXPECT_EQ(threadAPI((longest + "N").c_str(), &work, &Execute, &Finished, &Canceled), nullptr);
  EXPECT_FALSE(threadAPIExists((longest + "N").c_str()));
  EXPECT_EQ(threadAPI(nullptr, &work, &Execute, &Finished, &Canceled), nullptr);
  ASSERT_NE(threadAPI(longest.c_str(), &work, &Execute, &Finished, &Canceled), nullptr) << "259 characters";
  workerThreadsRunAll();
  EXPECT_EQ(work.finished, 1);
  EXPECT_FALSE(threadAPICancel(nullptr, 0));
  EXPECT_EQ(threadAPICheckContinue(nullptr), 0);
  EXPECT_FALSE(threadAPIExists(nullptr));
}

TEST(WorkerThreadTest, TheNamedEventIsMadeOnceProbedAndClosed) {
  const HANDLE event = threadAPISynchronize("SYNC_NAME", kSyncCreate);
  ASSERT_NE(event, nullptr);
  EXPECT_EQ(threadAPISynchronize("SYNC_NAME", kSyncCreate), nullptr) << "it exists";
  EXPECT_NE(threadAPISynchronize("SYNC_NAME", kSyncProbe), nullptr);
  // To close, the handle itself goes in where the other operations take the name. The null answer
  // does not tell success from failure, so the probe after it does.
  EXPECT_EQ(threadAPISynchronize(event, kSyncClose), nullptr);
  EXPECT_EQ(threadAPISynchronize("SYNC_NAME", kSyncProbe), nullptr) << "closed";
  // 9 is none of the three operations used above; it is answered with null like a failed one.
  EXPECT_EQ(threadAPISynchronize("SYNC_NAME", 9), nullptr);
}

TEST(WorkerThreadTest, OnceWorkRunsItsProcedureOnce) {
  int runs = 0;
  ASSERT_TRUE(threadAPIRunOnce("ONCE", [](void* data) { ++*static_cast<int*>(data); }, &runs));
  // The first start has not run yet, so its name is still in use. The null procedure below is
  // tried under a free name, which leaves the procedure as the only ground for refusal.
  EXPECT_FALSE(threadAPIRunOnce("ONCE", [](void*) {}, nullptr)) << "the name is taken";
  EXPECT_FALSE(threadAPIRunOnce("OTHER", nullptr, nullptr));
  workerThreadsRunAll();
  EXPECT_EQ(runs, 1);
}

TEST(WorkerThreadTest, LocalTimeReadsAsDateAndTime) {
  std::string text;
  std::tm before{}, after{};
  // Read again when a second passed meanwhile.
  do {
    // The clock is read on both sides of TimeGetLocal. If the seconds went from 59 to 0 in
    // between, the text could belong to either time, so the loop starts over.
    std::time_t now = std::time(nullptr);
    localtime_r(&now, &before);
    text = TimeGetLocal();
    now = std::time(nullptr);
    localtime_r(&now, &after);
  } while (before.tm_sec != after.tm_sec);
  char expected[32];
  std::strftime(expected, sizeof expected, "%m/%d/%y %H:%M:%S", &before);
  EXPECT_EQ(text, expected);
  // The pattern also holds the width: two digits in each field, 17 characters in all, such as
  // 03/07/24 09:05:02.
  EXPECT_TRUE(std::regex_match(text, std::regex(R"(\d\d/\d\d/\d\d \d\d:\d\d:\d\d)"))) << text;
}

// The annotator of a real game on the analysis worker, with the English
// phrase unit; the main thread asks it to stop after a few moves.
struct Annotation {
  AnalysedGame game{"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
                    {"e2e4", "c7c5", "g1f3", "d7d6", "d2d4", "c5d4", "f3d4", "g8f6", "b1c3", "a7a6", "c1e3", "e7e5",
                     "d4b3", "c8e6", "f2f3", "f8e7", "d1d2", "e8g8", "e1c1", "b8d7"}};
  // One index for each text the annotator delivers, in order; the closing summary comes with -1.
  std::vector<int> texts;
  int result = -2;
  int cancelled = 0;
};

// Kept global because the stop callback receives only an int and no context through which it could
// reach the thread.
_THREADAPI_DATA* gAnalysisThread = nullptr;

// Turns the answer round: threadAPICheckContinue gives 0 for a thread asked to stop, while the
// annotator wants 1 to stop. Yielding before the check lets a request made during that turn take
// effect at once.
int StopWhenAsked(int) {
  // The annotator asks after every move: the main thread gets its turn.
  YieldToWorkers();
  return threadAPICheckContinue(gAnalysisThread) == 0 ? 1 : 0;
}

// Does the whole annotation in a single execute call and answers 0, so it is not called again.
// After a stop it answers 0 as well, yet the end must be reported as cancelled: the finished
// callback below fails the test.
int Annotate(void* context) {
  auto* work = static_cast<Annotation*>(context);
  work->result = eAutoAnnotator(
      work->game.board(), work->game.side(), work->game.moves().data(),
      static_cast<std::uint16_t>(work->game.moves().size()), 0, work->game.records().data(),
      [](int index, const char*, void* context) { static_cast<Annotation*>(context)->texts.push_back(index); }, 0,
      10, kOutcomeNone, 1, 0, &StopWhenAsked, work);
  return 0;
}

TEST(WorkerThreadTest, TheAnalysisWorkerAnnotatesARealGameAndStopsInTheMiddle) {
  EnglishPhraseUnit unit(frametest::BuiltData().string());
  ASSERT_TRUE(unit.loaded());
  eInitializeNLAGlobals();
  Annotation work;
  gAnalysisThread = threadAPI(
      "QVANAL_THREAD", &work, &Annotate, [](void*) { ADD_FAILURE() << "finished"; },
      [](void* context) {
        ++static_cast<Annotation*>(context)->cancelled;
        return 0;
      });
  ASSERT_NE(gAnalysisThread, nullptr);
  // Four texts out of a game of 20 half-moves put the stop well inside the game.
  ASSERT_TRUE(YieldUntil([&] { return work.texts.size() >= 4; }));
  // Waits until the worker has ended, so the results in the local work can be read, and work can
  // go out of scope, with no thread still using it.
  EXPECT_TRUE(threadAPICancel(gAnalysisThread, 10000));
  EXPECT_EQ(work.result, kAnnotationCancelled);
  EXPECT_LT(work.texts.size(), work.game.moves().size());
  EXPECT_EQ(work.texts.back(), -1) << "the closing summary follows the stop";
  EXPECT_EQ(threadAPICheckContinue(gAnalysisThread), 0);
  EXPECT_FALSE(threadAPIExists("QVANAL_THREAD"));
  EXPECT_EQ(work.cancelled, 1);
}

}  // namespace
