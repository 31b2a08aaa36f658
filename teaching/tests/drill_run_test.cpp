// A drill run on a fake clock: the stopwatch waits for the positions, wrong
// moves cost ten seconds at the end only, pauses are not counted, skipping
// and stopping give no result, the best times follow the end-of-drill rule,
// a builder that gives up ends the drill with a report, and the real
// builders' worker thread is cancelled and joined at the end.
#include "drill_run.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <thread>

#include "drill_builder.h"
#include "game_test_support.h"
#include "teaching_test_services.h"

namespace {

constexpr int kFrom = 0x64;  // e2
constexpr int kTo = 0x44;    // e4

// A builder that finishes each position at its first step.
int scriptedStep(int, int kind, int, int, Board88Type& board) {
  board[drill::kSolutionFromCell] = kFrom;
  board[drill::kSolutionToCell] = kTo;
  board[drill::kKindCell] = static_cast<std::uint8_t>(kind);
  return drill::kComplete;
}

class DrillRunTest : public ::testing::Test {
 protected:
  std::string recordPath() const { return (folder_.path() / "Drills.rec").string(); }
  std::unique_ptr<DrillRun> newRun(int kind, int choice, DrillStepFunction step = scriptedStep) {
    std::string refusal;
    auto run = DrillRun::create(kind, choice, recordPath(), refusal, std::move(step));
    EXPECT_TRUE(run) << refusal;
    return run;
  }
  std::vector<char> recordBytes() const {
    std::ifstream file(recordPath(), std::ios::binary);
    return {std::istreambuf_iterator<char>(file), {}};
  }
  // Builds the next position and shows it with a tick.
  void buildAndShow(DrillRun& run) {
    ASSERT_TRUE(run.buildStep() || run.built() == kDrillPositions);
    run.tick();
    ASSERT_NE(run.shownBoard(), nullptr);
  }

  FakeTeachingServices services;

 private:
  gametest::ScratchFolder folder_;
};

TEST_F(DrillRunTest, StopwatchWaitsUntilTheFirstPositionIsShown) {
  auto run = newRun(drill::kFork, 2);
  run->open();
  EXPECT_TRUE(run->waiting());
  EXPECT_TRUE(run->paused());
  services.advance(3000);
  EXPECT_EQ(run->tick(), "Waiting for the next position...");
  EXPECT_EQ(run->shownBoard(), nullptr);
  EXPECT_EQ(run->judgeMove(kFrom, kTo), DrillMove::kIgnored) << "nothing to solve yet";
  services.advance(4000);
  run->buildStep();
  EXPECT_EQ(run->tick(), "Waiting for the next position...") << "the tick that shows the position";
  ASSERT_NE(run->shownBoard(), nullptr);
  EXPECT_FALSE(run->waiting());
  EXPECT_FALSE(run->paused());
  services.advance(2500);
  EXPECT_EQ(run->tick(), "Time 0:02") << "the seven seconds of waiting are not counted";
  EXPECT_EQ(run->counterText(), "Position 1 of 10");
}

// Ten positions solved: the time is (elapsed + 10 s a wrong move) / 1000,
// the running clock never shows the penalty, and the curriculum hears the
// time once.
TEST_F(DrillRunTest, FinalTimeCountsPenaltiesAndIsReportedOnce) {
  const struct {
    const char* name;
    std::uint32_t perPosition;
    int wrongMoves;
    std::uint32_t seconds;
  } cases[] = {
      {"clean", 1500, 0, 15},
      {"two wrong moves", 1500, 2, 35},
      {"whole seconds, rounded down", 999, 0, 9},
      {"over a minute", 7000, 1, 80},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove(recordPath());
    services.reports.clear();
    auto run = newRun(drill::kMate, 1);
    run->open();
    for (int i = 0; i < kDrillPositions; ++i) {
      buildAndShow(*run);
      services.advance(c.perPosition);
      if (i == 0) {
        for (int wrong = 0; wrong < c.wrongMoves; ++wrong) EXPECT_EQ(run->judgeMove(kTo, kFrom), DrillMove::kTakenBack);
        EXPECT_EQ(run->current(), 0) << "a wrong move stays on its position";
        const std::uint32_t shown = c.perPosition / 1000;
        EXPECT_EQ(run->tick(), "Time " + std::to_string(shown / 60) + ":" + (shown % 60 < 10 ? "0" : "") +
                                   std::to_string(shown % 60));
      }
      EXPECT_EQ(run->judgeMove(kFrom, kTo), DrillMove::kCorrect);
    }
    ASSERT_TRUE(run->ended());
    EXPECT_TRUE(run->outcome().scored);
    EXPECT_EQ(run->outcome().seconds, c.seconds);
    EXPECT_EQ(run->outcome().wrongMoves, c.wrongMoves);
    EXPECT_EQ(services.reports, std::vector<int>{static_cast<int>(c.seconds)});
    EXPECT_TRUE(run->outcome().newBest) << "a first result is the best time";
    EXPECT_EQ(run->judgeMove(kFrom, kTo), DrillMove::kIgnored);
  }
}

TEST_F(DrillRunTest, APositionNotBuiltYetPausesTheStopwatch) {
  auto run = newRun(drill::kCheck, 5);
  run->open();
  buildAndShow(*run);
  services.advance(2000);
  run->judgeMove(kFrom, kTo);
  EXPECT_TRUE(run->paused()) << "position 2 is not built";
  EXPECT_EQ(run->shownBoard(), nullptr);
  services.advance(60000);
  EXPECT_EQ(run->tick(), "Waiting for the next position...");
  for (int i = 1; i < kDrillPositions; ++i) {
    buildAndShow(*run);
    services.advance(1000);
    run->judgeMove(kFrom, kTo);
  }
  EXPECT_EQ(run->outcome().seconds, 11u) << "the minute of waiting is not counted";
  EXPECT_GE(run->showCount(), kDrillPositions);
}

TEST_F(DrillRunTest, PauseAndResumeLeaveOutThePause) {
  auto run = newRun(drill::kHungPiece, 3);
  run->open();
  buildAndShow(*run);
  services.advance(1000);
  run->pauseTimer();
  services.advance(30000);
  run->resumeTimer();
  services.advance(1000);
  run->resumeTimer();  // without a pause it changes nothing
  EXPECT_EQ(run->tick(), "Time 0:02");
  for (int i = 0; i < kDrillPositions; ++i) {
    if (i > 0) buildAndShow(*run);
    run->judgeMove(kFrom, kTo);
  }
  EXPECT_EQ(run->outcome().seconds, 2u);
}

// Skipping any position, or stopping, ends without a result: no time, best
// times untouched, the curriculum not told.
TEST_F(DrillRunTest, SkipOrStopGivesNoResult) {
  DrillRecords before;
  before.applyResult(drill::kPin, 1, "Holder", 50);
  std::string error;
  ASSERT_TRUE(saveDrillRecords(recordPath(), before, error)) << error;
  const std::vector<char> bytes = recordBytes();
  const struct {
    const char* name;
    int skipAt;  // -1: stop at the third position
  } cases[] = {{"skip the first", 0}, {"skip the last", 9}, {"stop", -1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto run = newRun(drill::kPin, 1);
    run->open();
    for (int i = 0; !run->ended(); ++i) {
      buildAndShow(*run);
      services.advance(100);
      if (i == c.skipAt) run->skip();
      else if (c.skipAt < 0 && i == 2) run->stop();
      else run->judgeMove(kFrom, kTo);
    }
    EXPECT_FALSE(run->outcome().scored);
    EXPECT_TRUE(run->outcome().message.empty());
    EXPECT_TRUE(services.reports.empty());
    EXPECT_EQ(recordBytes(), bytes);
  }
}

TEST_F(DrillRunTest, BestTimeRuleAtTheEndOfADrill) {
  const struct {
    const char* name;
    std::uint32_t held;  // 0: no best time yet
    std::uint32_t perPosition;
    bool best;
    const char* holder;
  } cases[] = {
      {"first result", 0, 3000, true, "Tess"},
      {"better", 31, 3000, true, "Tess"},
      {"equal keeps the holder", 30, 3000, false, "Holder"},
      {"worse", 29, 3000, false, "Holder"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    DrillRecords records;
    if (c.held) records.applyResult(drill::kAvertMate, 5, "Holder", c.held);
    std::string error;
    ASSERT_TRUE(saveDrillRecords(recordPath(), records, error));
    auto run = newRun(drill::kAvertMate, 5);
    run->open();
    for (int i = 0; i < kDrillPositions; ++i) {
      buildAndShow(*run);
      services.advance(c.perPosition);
      run->judgeMove(kFrom, kTo);
    }
    EXPECT_EQ(run->outcome().newBest, c.best);
    EXPECT_EQ(run->outcome().message, std::string("Your time: 0:30") + (c.best ? "\r\nA new best time!" : ""));
    DrillRecords stored;
    ASSERT_TRUE(loadDrillRecords(recordPath(), stored, error));
    EXPECT_EQ(stored.entry(drill::kAvertMate, 5)->name, c.holder);
    EXPECT_EQ(stored.entry(drill::kAvertMate, 5)->seconds, c.best ? 30u : c.held);
  }
}

// A builder that keeps giving up is restarted a bounded number of times,
// then the drill ends with a report instead of waiting for ever.
TEST_F(DrillRunTest, ABuilderThatGivesUpEndsTheDrillWithAReport) {
  int calls = 0;
  auto run = newRun(drill::kFork, 1, [&calls](int, int, int, int, Board88Type&) {
    ++calls;
    return drill::kGivenUp;
  });
  run->open();
  run->runBuilder();
  EXPECT_EQ(calls, kDrillBuildRestarts + 1);
  run->tick();
  ASSERT_TRUE(run->ended());
  EXPECT_TRUE(run->outcome().buildFailed);
  EXPECT_FALSE(run->outcome().scored);
  EXPECT_NE(run->outcome().message.find("could not be built"), std::string::npos);
  EXPECT_TRUE(services.reports.empty());

  // One that gives up now and then recovers by building the position afresh.
  int attempts = 0;
  auto recovering = newRun(drill::kFork, 1, [&attempts](int continueBuild, int kind, int colour, int choice,
                                                         Board88Type& board) {
    if (continueBuild == 0 && ++attempts % 3 != 0) return drill::kGivenUp;
    return scriptedStep(continueBuild, kind, colour, choice, board);
  });
  recovering->runBuilder();
  EXPECT_EQ(recovering->built(), kDrillPositions);
}

TEST_F(DrillRunTest, RefusedStartsAndPieceChoices) {
  const struct {
    int kind;
    int choice;
  } refused[] = {{drill::kPin, 4}, {-1, 1}, {8, 1}, {drill::kMate, 0}};
  for (const auto& c : refused) {
    std::string refusal;
    EXPECT_EQ(DrillRun::create(c.kind, c.choice, recordPath(), refusal), nullptr) << c.kind << "/" << c.choice;
    EXPECT_FALSE(refusal.empty());
  }
  auto any = newRun(drill::kPin, 9);
  EXPECT_EQ(any->choice(), drill::kAnyPiece) << "a choice above 5 is any piece";
  EXPECT_EQ(any->startMessage(), "");
  auto queen = newRun(drill::kCheck, 1);
  EXPECT_NE(queen->title().find("Queen "), std::string::npos);
  EXPECT_EQ(any->title().find("Queen"), std::string::npos);
}

// The real builders on the run's own thread: ten positions of the kind,
// each solved by the move it carries; stopping while the thread builds
// cancels and joins it before the run is freed.
TEST_F(DrillRunTest, RealBuildersOnTheWorkerThread) {
  std::string refusal;
  auto run = DrillRun::create(drill::kMate, 5, recordPath(), refusal);
  ASSERT_TRUE(run);
  run->startBuildThread();
  run->open();
  while (!run->ended()) {
    run->tick();
    if (const Board88Type* board = run->shownBoard()) {
      EXPECT_EQ((*board)[drill::kKindCell], drill::kMate);
      run->judgeMove((*board)[drill::kSolutionFromCell], (*board)[drill::kSolutionToCell]);
    } else {
      std::this_thread::yield();
    }
  }
  EXPECT_TRUE(run->outcome().scored);
  EXPECT_EQ(services.reports.size(), 1u);

  auto stopped = DrillRun::create(drill::kMateInTwo, 5, recordPath(), refusal);
  stopped->startBuildThread();
  stopped->open();
  stopped->stop();
  EXPECT_TRUE(stopped->ended());
  EXPECT_LE(stopped->built(), kDrillPositions);
}

}  // namespace
