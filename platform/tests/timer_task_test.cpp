/*
 * Checks when timer tasks run by moving a fake clock by hand and then giving the event loop one
 * turn. A counting task is installed on the current event loop, the clock is advanced, a turn lets
 * due timers fire, and the count is compared. An advance has to be followed by a turn before its
 * effect is checked. The pause flag and the pause setting are process-wide, so they outlive a
 * single test and have to be put back.
 */
#include <chrono>
#include <memory>

#include "CCarbonUtilities.h"
#include "CProcessUtilities.h"
#include "CTimerTask.h"
#include "platform_test_support.h"

namespace platformtest {
namespace {

using namespace std::chrono_literals;

class CountingTask : public CTimerTask {
 public:
  void DoTask() override { ++runs; }
  int runs = 0;
};

class TimerTaskTest : public FakeClockTest {
 protected:
  // Clears the static pause flag even when a test failed half way; left set, it would hold back
  // timers in the tests that follow.
  void TearDown() override {
    CProcessUtilities::sIsPaused = false;
    FakeClockTest::TearDown();
  }
  static void Turn() { RunCurrentEventLoop(kEventDurationNoWait); }
};

TEST_F(TimerTaskTest, RepeatingTaskRunsEveryInterval) {
  CountingTask task;
  EXPECT_TRUE(task.IsRepeating());  // before any installation
  EXPECT_FALSE(task.IsInstalled());
  ASSERT_EQ(task.InstallTimer(0.5, 0.25, GetCurrentEventLoop()), 0);
  EXPECT_TRUE(task.IsRepeating());
  Turn();
  EXPECT_EQ(task.runs, 0);
  // The first tick is due at 0.5 s and the second at 0.75 s, hence two runs; the advance after the
  // removal reaches 1.0 s, where a third would have been due.
  Advance(500ms);
  Turn();
  Advance(250ms);
  Turn();
  EXPECT_EQ(task.runs, 2);
  EXPECT_EQ(task.RemoveTimer(), 0);
  EXPECT_FALSE(task.IsInstalled());
  Advance(250ms);
  Turn();
  EXPECT_EQ(task.runs, 2);
}

TEST_F(TimerTaskTest, OneShotTaskStaysInstalledAfterItRuns) {
  CountingTask task;
  // An interval of 0 makes the task one-shot, and a delay of 0 makes it due in the first turn.
  ASSERT_EQ(task.InstallTimer(0, 0, GetCurrentEventLoop()), 0);
  EXPECT_FALSE(task.IsRepeating());
  Turn();
  Advance(10s);
  Turn();
  EXPECT_EQ(task.runs, 1);
  EXPECT_TRUE(task.IsInstalled());
  ASSERT_EQ(task.InstallTimer(1.0, 2.0, GetCurrentEventLoop()), 0);  // replaced, repeating now
  EXPECT_TRUE(task.IsRepeating());
}

TEST_F(TimerTaskTest, PausedApplicationDropsRepeatingTicks) {
  CountingTask task;
  task.InstallTimer(0, 0.1, GetCurrentEventLoop());
  CProcessUtilities::sIsPaused = true;
  // Ticks fall due at 0, 0.1, 0.2, 0.3 and 0.4 s while paused and are not made up later. The clock
  // then stands at 0.5 s, so the next turn runs just the tick due there.
  for (int tick = 0; tick < 5; ++tick) {
    Turn();
    Advance(100ms);
  }
  EXPECT_EQ(task.runs, 0);
  CProcessUtilities::sIsPaused = false;
  Turn();
  EXPECT_EQ(task.runs, 1);
}

TEST_F(TimerTaskTest, PausedApplicationPutsAOneShotTaskOffBySecondsUntilThePauseEnds) {
  CountingTask task;
  task.InstallTimer(0.2, 0, GetCurrentEventLoop());
  CProcessUtilities::sIsPaused = true;
  Advance(200ms);
  Turn();  // due, put off to 1.2 s
  // 200 ms + 999 ms is 1,199 ms, one millisecond short of the new time.
  Advance(999ms);
  CProcessUtilities::sIsPaused = false;
  Turn();
  EXPECT_EQ(task.runs, 0);  // not before its new time
  Advance(1ms);
  Turn();
  EXPECT_EQ(task.runs, 1);
  Advance(5s);
  Turn();
  EXPECT_EQ(task.runs, 1);
}

TEST_F(TimerTaskTest, TimersRunWhilePausedWhenTheSettingSaysSo) {
  CountingTask task;
  task.InstallTimer(0, 0, GetCurrentEventLoop());
  CProcessUtilities::sIsPaused = true;
  CProcessUtilities::SetShouldPauseTimers(false);
  Turn();
  // Put back before the check because TearDown resets just the pause flag, not this setting.
  CProcessUtilities::SetShouldPauseTimers(true);
  EXPECT_EQ(task.runs, 1);
}

TEST_F(TimerTaskTest, DestroyedTaskNeverRuns) {
  auto task = std::make_unique<CountingTask>();
  task->InstallTimer(0.1, 0, GetCurrentEventLoop());
  // Destroys the task with its timer still pending, without a call to RemoveTimer.
  task.reset();
  Advance(1s);
  Turn();  // would touch the freed task if its timer were left
}

bool gEntryRan = false;

void Entry() { gEntryRan = true; }

// Timers are live in the loop around the entry, and the loop ends when the
// entry returns.
TEST_F(TimerTaskTest, MainRoutineRunsInsideTheEventLoopWhichEndsWithIt) {
  CountingTask task;
  task.InstallTimer(0, 0, GetCurrentEventLoop());
  CCarbonUtilities::RunApplicationEventLoopThroughTimer(Entry);
  EXPECT_TRUE(gEntryRan);
  EXPECT_EQ(task.runs, 1);
}

}  // namespace
}  // namespace platformtest
