#include "headless_game_services.h"

#include "engine_link_events.h"
#include "game_flow.h"
#include "room_move_queue.h"
#include "xboard.h"

namespace {

constexpr double kEndOfGameInterval = 0.25;  // seconds

void onEndOfGameTimer(CFRunLoopTimerRef /*timer*/, void* /*info*/) { gameHandleGameOverAudioTimeout(); }

}  // namespace

HeadlessGameServices::~HeadlessGameServices() { stopEndOfGameTimer(); }

bool HeadlessGameServices::answerModelessBox(int answer) {
  if (!modelessShown_) return false;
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
  calls.push_back(windowId < 0 ? "notify " + std::to_string(code)
                               : "notify window " + std::to_string(windowId) + " " + std::to_string(code));
}

bool HeadlessGameServices::queueEngineMessage(const GUID& game, int seat, CHESSMOVE* move, ENGINE_POST* post,
                                              ENGINE_STAT* stat, char* text) {
  return roomMoveQueueAdd(&game, seat, move, post, stat, text) != 0;
}

void HeadlessGameServices::holdEngineQueue(bool hold) {
  calls.push_back(hold ? "queue hold" : "queue release");
  roomMoveQueueHold(hold ? 1 : 0);
}

void HeadlessGameServices::flushEngineQueue(const GUID* game) {
  calls.push_back("queue flush");
  roomMoveQueueFlush(game);
}

int HeadlessGameServices::messageBox(const std::string& text, int style) {
  const int answer = boxAnswers.empty() ? kAnswerNo : boxAnswers.front();
  if (!boxAnswers.empty()) boxAnswers.pop_front();
  calls.push_back("box " + std::to_string(style) + " " + text + " -> " + std::to_string(answer));
  return answer;
}

void HeadlessGameServices::modelessMessageBox(const std::string& text, int style, ModelessBoxCallback callback,
                                              tag_GAME* game, int timeout) {
  calls.push_back("modeless " + std::to_string(style) + " " + std::to_string(timeout) + " " + text);
  modelessCallback_ = callback;
  modelessGame_ = game;
  modelessShown_ = true;
}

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
  stopEndOfGameTimer();
  calls.push_back("end-of-game timer");
  endOfGameTimer_ = CFRunLoopTimerCreate(kEndOfGameInterval, kEndOfGameInterval, onEndOfGameTimer, nullptr);
  CFRunLoopAddTimer(CFRunLoopGetCurrent(), endOfGameTimer_);
}

void HeadlessGameServices::stopEndOfGameTimer() {
  if (endOfGameTimer_ == nullptr) return;
  CFRunLoopTimerInvalidate(endOfGameTimer_);
  CFRelease(endOfGameTimer_);
  endOfGameTimer_ = nullptr;
}

void HeadlessGameServices::showRatedGameResults(tag_GAME* /*game*/) { calls.push_back("rated results"); }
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
  calls.push_back(std::string("link ended ") + (end.engine != nullptr ? std::to_string(end.engine->side) : "?") +
                  " " + (end.text != nullptr ? end.text : ""));
}
