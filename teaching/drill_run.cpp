/*
 * Runs a timed drill of ten positions: a builder fills boards ahead of the user, who solves them
 * one after another while penalties add up. After open has read the best times and armed the
 * stopwatch, tick, judgeMove and skip move the run along through showNext until end computes the
 * result and saves the table. The count in built_ is the hand-over point: boards below it belong
 * to the window side, the one at it to the builder. When the next board is not ready the stopwatch
 * stops, so the user is not charged for building time.
 */
#include "drill_run.h"

#include <algorithm>
#include <limits>

#include "drill_builder.h"
#include "teaching_services.h"

namespace {

// String ids of the drill's texts.
constexpr int kPieceNameText = 162;    // + piece choice
constexpr int kDrillNameText = 900;    // + kind
constexpr int kStartText = 182;        // + kind
constexpr int kClockText = 171;
constexpr int kTimeText = 172;
constexpr int kCounterText = 1093;
constexpr int kNewBestText = 1094;
constexpr int kWaitingText = 1097;
constexpr int kWrongMovesText = 1402;
constexpr int kWhiteText = 10105;
constexpr int kTimeWordText = 161;

std::string minutesAndSeconds(const std::string& label, const char* layout, std::uint32_t seconds) {
  return formatText(layout, {label, static_cast<int>(seconds / 60), static_cast<int>(seconds % 60)});
}

}  // namespace

std::unique_ptr<DrillRun> DrillRun::create(int kind, int choice, std::string recordPath, std::string& refusal,
                                           DrillStepFunction step) {
  if (kind < 0 || kind >= drill::kKindCount) {
    refusal = "drill kind " + std::to_string(kind) + " is not one of 0 to 7";
    return nullptr;
  }
  if (choice < 1) {
    refusal = "piece choice " + std::to_string(choice) + " is not one of 1 to 5";
    return nullptr;
  }
  if (kind == drill::kPin && choice == 4) {
    refusal = "a knight cannot pin: the pin drill takes a queen, rook, bishop or any piece";
    return nullptr;
  }
  return std::unique_ptr<DrillRun>(new DrillRun(kind, std::min(choice, drill::kAnyPiece), std::move(recordPath),
                                                std::move(step)));
}

DrillRun::DrillRun(int kind, int choice, std::string recordPath, DrillStepFunction step)
    : kind_(kind),
      choice_(choice),
      recordPath_(std::move(recordPath)),
      generator_(static_cast<std::uint32_t>(teachingServices().random(std::numeric_limits<int>::max()))),
      step_(std::move(step)) {
  if (!step_) {
    builder_ = std::make_unique<DrillBuilder>(drillRandomFrom(generator_));
    step_ = [this](int continueBuild, int kind, int colour, int choice, Board88Type& board) {
      return builder_->step(continueBuild, kind, colour, choice, board);
    };
  }
}

DrillRun::~DrillRun() { stopWorker(); }

bool DrillRun::buildStep() {
  const int index = built_.load(std::memory_order_relaxed);
  if (index >= kDrillPositions || cancelled_.load() || failed_.load()) return false;
  Board88Type& board = boards_[index];
  if (continueBuild_ == 0) {
    board = Board88Type{};
    steps_ = 0;
  }
  int result = step_(continueBuild_, kind_, board88::kWhite, choice_, board);
  // A build still unfinished after 2,000,000 steps counts as given up, so a builder that never
  // settles cannot keep the user waiting for ever.
  if (result == drill::kStepDone && ++steps_ > kDrillStepsPerBuild) result = drill::kGivenUp;
  if (result == drill::kComplete) {
    continueBuild_ = 0;
    restarts_ = 0;
    // The release store pairs with the acquire load in built(): a window thread that sees the new
    // count also sees the finished board. It must therefore follow the last write to that board.
    built_.store(index + 1, std::memory_order_release);
    return index + 1 < kDrillPositions;
  }
  if (result == drill::kGivenUp) {
    continueBuild_ = 0;
    // Restarts are counted per position: the first three give-ups start over, the fourth fails the
    // whole run.
    if (++restarts_ > kDrillBuildRestarts) {
      failed_.store(true);
      return false;
    }
    return true;
  }
  continueBuild_ = 1;
  return true;
}

void DrillRun::runBuilder() {
  while (buildStep()) {
  }
}

void DrillRun::startBuildThread() {
  // Assigning over a joinable thread would terminate the program, so a second call does nothing
  // while the first thread is unjoined.
  if (!thread_.joinable()) thread_ = std::thread([this] { runBuilder(); });
}

// Cancelling is noticed only between steps, so the join waits for a step in progress to return.
// The flag is never cleared, so later buildStep calls leave the boards alone.
void DrillRun::stopWorker() {
  cancelled_.store(true);
  if (thread_.joinable()) thread_.join();
}

std::uint32_t DrillRun::now() const { return teachingServices().milliseconds(); }

void DrillRun::pause() {
  paused_ = true;
  pauseStart_ = now();
}

// Moves the start forward by the length of the pause, so now() - start_ stays pure running time:
// started at 1000, paused at 5000 and resumed at 8000, start_ becomes 4000 and the clock goes on
// from 4 seconds.
void DrillRun::resume() {
  if (!paused_) return;
  paused_ = false;
  start_ += now() - pauseStart_;
}

void DrillRun::open() {
  if (opened_ || ended_) return;
  opened_ = true;
  std::string error;
  if (!loadDrillRecords(recordPath_, records_, error)) outcome_.recordError = error;
  showNext();
  // Set after showNext, which may already have resumed the clock. Pausing right afterwards holds
  // the elapsed time at zero until a tick finds a board and resumes.
  start_ = now();
  pause();
}

void DrillRun::showNext() {
  if (ended_) return;
  if (built() <= current_) {
    if (failed_.load()) {
      end(true);
      return;
    }
    if (!paused_) pause();
    return;
  }
  resume();
  waiting_ = false;
  shown_ = current_;
  ++showCount_;
}

std::string DrillRun::tick() {
  if (ended_) return {};
  if (paused_) {
    showNext();
    return teachingServices().text(kWaitingText);
  }
  const std::string clock = minutesAndSeconds(teachingServices().text(kClockText), "%s %d:%02d", (now() - start_) / 1000);
  if (waiting_) showNext();
  return clock;
}

DrillMove DrillRun::judgeMove(int from, int to) {
  // After a solved position shown_ lags behind current_ until the next board is ready, and moves
  // made in that gap cost nothing.
  if (ended_ || shown_ != current_) return DrillMove::kIgnored;
  const Board88Type& board = boards_[current_];
  if (from != board[drill::kSolutionFromCell] || to != board[drill::kSolutionToCell]) {
    penalty_ += kWrongMovePenalty;
    return DrillMove::kTakenBack;
  }
  if (++current_ == kDrillPositions) end(false);
  else showNext();
  return DrillMove::kCorrect;
}

void DrillRun::skip() {
  if (ended_) return;
  scored_ = false;
  if (++current_ == kDrillPositions) end(false);
  else showNext();
}

void DrillRun::stop() {
  if (ended_) return;
  scored_ = false;
  end(false);
}

void DrillRun::pauseTimer() {
  if (!ended_) pause();
}

void DrillRun::resumeTimer() {
  if (!ended_) resume();
}

const Board88Type* DrillRun::shownBoard() const {
  return !ended_ && shown_ == current_ ? &boards_[current_] : nullptr;
}

// The boards and the run outlive the worker: it is cancelled and joined
// before anything is judged or written.
void DrillRun::end(bool buildFailed) {
  ended_ = true;
  stopWorker();
  TeachingServices& services = teachingServices();
  outcome_.buildFailed = buildFailed;
  outcome_.wrongMoves = static_cast<int>(penalty_ / kWrongMovePenalty);
  if (buildFailed) {
    outcome_.message = "Drill position " + std::to_string(current_ + 1) +
                       " could not be built; the drill has ended without a result.";
  } else if (scored_) {
    const std::uint32_t stopped = paused_ ? pauseStart_ : now();
    outcome_.scored = true;
    // Penalties are added in milliseconds before the division drops the fraction: 83,400 ms with
    // two wrong moves gives 103,400 ms, so 103 seconds, shown as 1:43.
    outcome_.seconds = (stopped - start_ + penalty_) / 1000;
    outcome_.message = minutesAndSeconds(services.text(kTimeText), "%s: %d:%02d", outcome_.seconds);
    if (penalty_ != 0) outcome_.message += formatText(services.text(kWrongMovesText), {outcome_.wrongMoves});
    outcome_.newBest = records_.applyResult(kind_, choice_, services.currentUserName(), outcome_.seconds);
    if (outcome_.newBest) outcome_.message += "\r\n" + services.text(kNewBestText);
    services.reportToCurriculum(static_cast<int>(outcome_.seconds));
  }
  std::string error;
  if (opened_ && !saveDrillRecords(recordPath_, records_, error)) outcome_.recordError = error;
}

// The trailing space belongs to the name, so the title shows no double gap when the choice is any
// piece and the name is empty.
std::string DrillRun::pieceName() const {
  return choice_ < drill::kAnyPiece ? teachingServices().text(kPieceNameText + choice_) + " " : std::string();
}

std::string DrillRun::counterText() const {
  return formatText(teachingServices().text(kCounterText), {current_ + 1, kDrillPositions});
}

std::string DrillRun::title() const {
  TeachingServices& services = teachingServices();
  return formatText("%s - %s ", {services.text(kDrillNameText + kind_), services.text(kWhiteText) + " :"}) +
         pieceName() + services.text(kTimeWordText);
}

std::string DrillRun::startMessage() const {
  return formatText(teachingServices().text(kStartText + kind_), {pieceName()});
}
