/*
 * Stands in for the windowed services by appending a line to `calls` for most requests, so a test
 * can check what the game asked for and in which order. Requests that the game's progress depends
 * on are also carried out: engine messages go to the room move queue, workers to the cooperative
 * threads, and the two timers to the current run loop. Modal questions take their answers from
 * boxAnswers, while a modeless box is held as a callback and a game until answerModelessBox runs
 * it. The timers must be stopped before the object goes, which the destructor does.
 */
#include "headless_game_services.h"

#include "engine_link_events.h"
#include "game_flow.h"
#include "game_mentor.h"
#include "room_move_queue.h"
#include "worker_threads.h"
#include "xboard.h"

#include <cstdio>

namespace {

constexpr double kEndOfGameInterval = 0.25;  // seconds

void onEndOfGameTimer(CFRunLoopTimerRef /*timer*/, void* /*info*/) { gameHandleGameOverAudioTimeout(); }

// `info` is the plain object pointer that startHintTimer put in the context, so the timer must not
// outlive the object.
void onHintTimer(CFRunLoopTimerRef /*timer*/, void* info) { static_cast<HeadlessGameServices*>(info)->fireHintTimer(); }

// Sixteen characters are ample: "0x", eight digits for a 32-bit value and the terminator take
// eleven.
std::string hex(unsigned value) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%X", value);
  return text;
}

}  // namespace

// The run loop keeps its own hold on an added timer, so dropping the members alone would leave
// callbacks firing, the hint's on a destroyed object.
HeadlessGameServices::~HeadlessGameServices() {
  stopEndOfGameTimer();
  stopHintTimer();
}

bool HeadlessGameServices::answerModelessBox(int answer) {
  if (!modelessShown_) return false;
  // Callback and game are copied first because closing clears both members. Closing before the
  // call also lets the callback show another box, which a later close would wipe out.
  ModelessBoxCallback callback = modelessCallback_;
  tag_GAME* game = modelessGame_;
  closeModelessMessageBox();
  calls.push_back("modeless answer " + std::to_string(answer));
  if (callback != nullptr) callback(answer, game);
  return true;
}

std::vector<std::string> HeadlessGameServices::callsStartingWith(const std::string& prefix) const {
  std::vector<std::string> found;
  for (const std::string& call : calls) {
    // A call shorter than the prefix does not match; an empty prefix matches every line.
    if (call.compare(0, prefix.size(), prefix) == 0) found.push_back(call);
  }
  return found;
}

int HeadlessGameServices::boardSetting(const std::string& name) {
  return name == "timestamp_annotation" && timeStamps ? 1 : 0;
}

void HeadlessGameServices::setStatusPaneText(int pane, const std::string& text) {
  calls.push_back("pane " + std::to_string(pane) + " " + text);
}

void HeadlessGameServices::clearStatusPane(int pane) { calls.push_back("pane " + std::to_string(pane) + " cleared"); }

void HeadlessGameServices::notifyGameChanged(int code, tag_GAME* /*game*/, int windowId) {
  // A negative window id means no particular window: code 9 gives "notify 9" for -1, and "notify
  // window 2 9" for window 2.
  calls.push_back(windowId < 0 ? "notify " + std::to_string(code)
                               : "notify window " + std::to_string(windowId) + " " + std::to_string(code));
}

// Leaves no line in `calls`; the caller learns from the result whether the queue took the message.
bool HeadlessGameServices::queueEngineMessage(const GUID& game, int seat, CHESSMOVE* move, ENGINE_POST* post,
                                              ENGINE_STAT* stat, char* text) {
  return roomMoveQueueAdd(&game, seat, move, post, stat, text) != 0;
}

void HeadlessGameServices::holdEngineQueue(bool hold) {
  // The line is written before the queue acts, so lines caused by a release come after "queue
  // release".
  calls.push_back(hold ? "queue hold" : "queue release");
  roomMoveQueueHold(hold ? 1 : 0);
}

void HeadlessGameServices::flushEngineQueue(const GUID* game) {
  calls.push_back("queue flush");
  roomMoveQueueFlush(game);
}

int HeadlessGameServices::messageBox(const std::string& text, int style) {
  // A box with only an OK button has one answer; questions take the script's.
  int answer = messageBoxNeutralAnswer(style);
  // The script is consumed only by real questions, so an OK box between two of them does not shift
  // the answers.
  if (answer != kAnswerOk && !boxAnswers.empty()) {
    answer = boxAnswers.front();
    boxAnswers.pop_front();
  }
  calls.push_back("box " + std::to_string(style) + " " + text + " -> " + std::to_string(answer));
  return answer;
}

// A box already shown is replaced without its callback running. The timeout is only recorded; no
// timer is started to close the box.
void HeadlessGameServices::modelessMessageBox(const std::string& text, int style, ModelessBoxCallback callback,
                                              tag_GAME* game, int timeout) {
  calls.push_back("modeless " + std::to_string(style) + " " + std::to_string(timeout) + " " + text);
  modelessCallback_ = callback;
  modelessGame_ = game;
  modelessShown_ = true;
}

// Closing drops the box unanswered: the callback does not run and no line is recorded.
void HeadlessGameServices::closeModelessMessageBox() {
  modelessCallback_ = nullptr;
  modelessGame_ = nullptr;
  modelessShown_ = false;
}

void HeadlessGameServices::playEventSound(int sound) { calls.push_back("sound " + std::to_string(sound)); }

void HeadlessGameServices::playMoveSound(const CHESSMOVE& move, const Board88Type& /*board*/, std::uint8_t /*side*/) {
  calls.push_back("move sound " + std::to_string(move.from) + "-" + std::to_string(move.to));
}

void HeadlessGameServices::startEndOfGameTimer() {
  // Stopping first keeps at most one end-of-game timer alive, and the old reference is released
  // instead of overwritten.
  stopEndOfGameTimer();
  calls.push_back("end-of-game timer");
  // The interval is not zero, so the timer repeats every quarter of a second until
  // stopEndOfGameTimer.
  endOfGameTimer_ = CFRunLoopTimerCreate(kEndOfGameInterval, kEndOfGameInterval, onEndOfGameTimer, nullptr);
  CFRunLoopAddTimer(CFRunLoopGetCurrent(), endOfGameTimer_);
}

void HeadlessGameServices::stopEndOfGameTimer() {
  if (endOfGameTimer_ == nullptr) return;
  // Invalidating takes the timer out of the run loop; the release gives up the reference from its
  // creation. Clearing the member makes a second stop do nothing.
  CFRunLoopTimerInvalidate(endOfGameTimer_);
  CFRelease(endOfGameTimer_);
  endOfGameTimer_ = nullptr;
}

void HeadlessGameServices::showRatedGameResults(tag_GAME* game) {
  calls.push_back("rated results");
  // Unlike the neighbouring calls, this one goes on to the base class after recording.
  GameServices::showRatedGameResults(game);
}
void HeadlessGameServices::reportTournamentResult(tag_GAME* /*game*/) { calls.push_back("tournament result"); }
void HeadlessGameServices::cancelExercise() { calls.push_back("exercise cancelled"); }
void HeadlessGameServices::pauseGameExecution(bool pause) { calls.push_back(pause ? "execution paused" : "execution restored"); }
void HeadlessGameServices::hideBoardPosition(bool hide) { calls.push_back(hide ? "board hidden" : "board shown"); }
void HeadlessGameServices::sendOnlineMove(tag_GAME* /*game*/, const CHESSMOVE& /*move*/) { calls.push_back("online move"); }
void HeadlessGameServices::endOnlineGame(tag_GAME* /*game*/, int code) {
  calls.push_back("online end " + std::to_string(code));
}
void HeadlessGameServices::engineMonitorText(int seat, const std::string& text) {
  calls.push_back("monitor " + std::to_string(seat) + " " + text);
}

void HeadlessGameServices::engineLinkEnded(const EngineLinkEnd& end) {
  // A missing engine is written as "?" and a missing text as nothing, so the line can be built
  // from an incomplete record.
  calls.push_back(std::string("link ended ") + (end.engine != nullptr ? std::to_string(end.engine->side) : "?") +
                  " " + (end.text != nullptr ? end.text : ""));
}

std::string HeadlessGameServices::profileString(const std::string& section, const std::string& key,
                                               const std::string& fallback) {
  const auto found = profile.find(section + "/" + key);
  return found != profile.end() ? found->second : fallback;
}

int HeadlessGameServices::profileInt(const std::string& section, const std::string& key, int fallback) {
  const auto found = profile.find(section + "/" + key);
  // The fallback covers only a missing key. A value that is present goes through atoi, so "12"
  // gives 12 and text without leading digits gives 0.
  return found != profile.end() ? std::atoi(found->second.c_str()) : fallback;
}

void HeadlessGameServices::enableAppInterface(bool on) { calls.push_back(on ? "interface on" : "interface off"); }

void HeadlessGameServices::postWindowMessage(void* /*window*/, unsigned message, std::intptr_t code,
                                             std::intptr_t value) {
  calls.push_back("post " + hex(message) + " " + std::to_string(code) + " " + std::to_string(value));
}

void HeadlessGameServices::sendWindowMessage(void* /*window*/, unsigned message, std::intptr_t code,
                                             const void* record) {
  std::string line = "send " + hex(message) + " " + std::to_string(code);
  // The record has no type of its own; only this code marks it as an ENGINE_POST, so for other
  // codes it is not read.
  if (code == kMateSolvePost && record != nullptr) {
    const auto* post = static_cast<const ENGINE_POST*>(record);
    line += " " + std::to_string(post->score) + " " + post->pv;
  }
  calls.push_back(line);
}

bool HeadlessGameServices::startWorkerThread(const char* name, void (*procedure)(void*), void* data) {
  calls.push_back(std::string("worker ") + name);
  // The worker line is recorded even if the thread is refused; the result tells the two cases
  // apart.
  return threadAPIRunOnce(name, procedure, data);
}

void HeadlessGameServices::mentorLinesCleared() { calls.push_back("mentor lines cleared"); }

void HeadlessGameServices::mentorLinesShown(tag_GAME* /*game*/, bool post) {
  calls.push_back(post ? "mentor lines post" : "mentor lines stat");
}

void HeadlessGameServices::blunderAlert(tag_GAME* /*game*/) { calls.push_back("blunder alert"); }

void HeadlessGameServices::blunderSetAnalysisText(void* /*dialog*/, const std::string& text) {
  calls.push_back("blunder text " + text);
}

void HeadlessGameServices::blunderSetHiddenText(void* /*dialog*/, const std::string& text) {
  calls.push_back("blunder hidden " + text);
}

void HeadlessGameServices::startHintTimer(std::uint32_t milliseconds) {
  stopHintTimer();
  calls.push_back("hint timer " + std::to_string(milliseconds));
  const CFRunLoopTimerContext context{this};
  // Dividing by 1000.0 keeps the fraction: 1500 milliseconds become 1.5 seconds. The zero interval
  // makes the timer fire once.
  hintTimer_ = CFRunLoopTimerCreate(milliseconds / 1000.0, 0, onHintTimer, &context);
  CFRunLoopAddTimer(CFRunLoopGetCurrent(), hintTimer_);
}

void HeadlessGameServices::stopHintTimer() {
  if (hintTimer_ == nullptr) return;
  CFRunLoopTimerInvalidate(hintTimer_);
  CFRelease(hintTimer_);
  hintTimer_ = nullptr;
}

// Reached both from the run loop's callback and directly from a caller. The timer is stopped
// before the timeout is handled, so a hint timer started during the handling is not cancelled by
// this one.
bool HeadlessGameServices::fireHintTimer() {
  if (hintTimer_ == nullptr) return false;
  stopHintTimer();
  gameEngineHintTimeout();
  return true;
}
