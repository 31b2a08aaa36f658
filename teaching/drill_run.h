// A tactical drill run: ten positions of one drill kind, built one builder
// step at a time by a worker while the user already solves, against a
// stopwatch. The solving move advances to the next position; any other move
// is taken back and costs ten seconds, added to the final time only. After
// the tenth position the time is compared with the best time of the kind
// and piece choice in "Drills.rec" and reported to the curriculum; skipping
// a position or stopping gives no result.
//
// The window side (open, tick, judgeMove, skip, stop, the timer pauses) runs
// on one thread; the worker side (buildStep, or runBuilder on the run's own
// thread) on another or in turn with it. They share only the boards below
// built(), which the worker publishes after finishing each, and the cancel
// and failure flags. Clock, texts, the user's name and the curriculum
// report come from the teaching services.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <thread>

#include "board88.h"
#include "drill_records.h"

class DrillBuilder;

// One step of a position's build, as DrillBuilder::step answers.
using DrillStepFunction = std::function<int(int continueBuild, int kind, int colour, int choice, Board88Type& board)>;

inline constexpr int kDrillPositions = 10;
inline constexpr std::uint32_t kWrongMovePenalty = 10000;  // milliseconds
// How often a position whose builder gave up is built afresh before the
// drill ends with a report, and how many steps one build may take.
inline constexpr int kDrillBuildRestarts = 3;
inline constexpr long kDrillStepsPerBuild = 2000000;

struct DrillOutcome {
  bool scored = false;        // ten positions solved without skipping or stopping
  bool buildFailed = false;   // a position could not be built
  std::uint32_t seconds = 0;  // the final time, penalties included
  int wrongMoves = 0;
  bool newBest = false;
  std::string message;        // the time message, or the failure report
  std::string recordError;    // why the best times could not be written
};

enum class DrillMove { kIgnored, kCorrect, kTakenBack };

class DrillRun {
 public:
  // A run of kind (0 to 7) and piece choice (1 queen to 4 knight, 5 or
  // more any piece) whose best times live in recordPath; null with the
  // reason for another kind, a choice below 1 or the pin drill with a
  // knight, which no position can teach. step defaults to a drill builder
  // drawing from a generator seeded from the teaching services.
  static std::unique_ptr<DrillRun> create(int kind, int choice, std::string recordPath, std::string& refusal,
                                          DrillStepFunction step = {});
  ~DrillRun();
  DrillRun(const DrillRun&) = delete;
  DrillRun& operator=(const DrillRun&) = delete;

  // Worker side. One builder step of the next unbuilt position; false once
  // all ten are built, the build was cancelled or it failed.
  bool buildStep();
  // Steps until buildStep answers false. The end of the drill cancels it
  // after the current step; a caller that runs it on a thread of its own
  // joins that thread before destroying the run, which owns the boards.
  void runBuilder();
  // Runs runBuilder on a thread of the run's own, which the end of the
  // drill cancels and joins.
  void startBuildThread();

  // Window side. The window opens: the best times are read, the stopwatch
  // waits, paused, until the first position is shown.
  void open();
  // The clock's tick (every 100 ms): shows the position being waited for
  // once it is built; answers the clock text (the waiting text while
  // paused, else the running time without penalties).
  std::string tick();
  // The user's move on the shown position.
  DrillMove judgeMove(int from, int to);
  void skip();
  void stop();
  // The room's pause of the stopwatch and its end (which does nothing
  // while the stopwatch runs).
  void pauseTimer();
  void resumeTimer();

  int kind() const { return kind_; }
  int choice() const { return choice_; }
  int current() const { return current_; }
  int built() const { return built_.load(std::memory_order_acquire); }
  bool waiting() const { return waiting_; }
  bool paused() const { return paused_; }
  bool ended() const { return ended_; }
  // The position the user solves: null while none is shown.
  const Board88Type* shownBoard() const;
  // How often a position was put on the board (a position shown again
  // after a pause counts again).
  int showCount() const { return showCount_; }
  // "Position i of 10", the window title and the start message.
  std::string counterText() const;
  std::string title() const;
  std::string startMessage() const;
  const DrillOutcome& outcome() const { return outcome_; }
  const DrillRecords& records() const { return records_; }

 private:
  DrillRun(int kind, int choice, std::string recordPath, DrillStepFunction step);
  std::uint32_t now() const;
  void pause();
  void resume();
  void showNext();
  void end(bool buildFailed);
  void stopWorker();
  std::string pieceName() const;

  const int kind_;
  const int choice_;
  const std::string recordPath_;
  std::mt19937 generator_;
  std::unique_ptr<DrillBuilder> builder_;
  DrillStepFunction step_;

  // Worker side.
  std::array<Board88Type, kDrillPositions> boards_{};
  std::atomic<int> built_{0};
  std::atomic<bool> cancelled_{false};
  std::atomic<bool> failed_{false};
  int continueBuild_ = 0;
  int restarts_ = 0;
  long steps_ = 0;
  std::thread thread_;

  // Window side.
  DrillRecords records_;
  bool opened_ = false;
  bool ended_ = false;
  bool waiting_ = true;
  bool paused_ = false;
  bool scored_ = true;
  int current_ = 0;
  int shown_ = -1;
  int showCount_ = 0;
  std::uint32_t start_ = 0;
  std::uint32_t pauseStart_ = 0;
  std::uint32_t penalty_ = 0;
  DrillOutcome outcome_;
};
