// Game services without windows, for tools and tests: the room move queue
// and the end-of-game timer are the frame's own; every call that would
// reach a window, the status bar, a sound or the online room is recorded
// as one line of text, and modal message boxes answer from a script.
#pragma once

#include <deque>
#include <map>
#include <string>
#include <vector>

#include "CFRunLoop.h"
#include "game_services.h"

class HeadlessGameServices : public ConfigurableGameServices {
 public:
  HeadlessGameServices() = default;
  ~HeadlessGameServices() override;
  HeadlessGameServices(const HeadlessGameServices&) = delete;
  HeadlessGameServices& operator=(const HeadlessGameServices&) = delete;

  // What happened, one line a call ("notify 9", "pane 0 ...", "box ...").
  std::vector<std::string> calls;
  // Answers of the next modal questions (boxes with more than an OK
  // button, which answers kAnswerOk); once they run out, the answer that
  // accepts nothing (messageBoxNeutralAnswer).
  std::deque<int> boxAnswers;
  // Settings and states the game asks for.
  std::string programFolder;
  bool monitors = false;
  int mentorMegabytes = 0;
  bool board = false;
  bool timeStamps = false;
  int room = roommode::kGame;
  bool tournamentRunning = false;
  bool speaking = false;

  // The shown modeless box answers (its callback runs); false when none.
  bool answerModelessBox(int answer);
  bool modelessBoxShown() const { return modelessCallback_ != nullptr || modelessShown_; }
  // Lines of calls that begin with the prefix.
  std::vector<std::string> callsStartingWith(const std::string& prefix) const;

  std::string applicationFolder() override { return programFolder; }
  bool showEngineMonitors() override { return monitors; }
  int mentorHashSizeMegabytes() override { return mentorMegabytes; }
  bool hasCurrentBoard() override { return board; }
  int boardSetting(const std::string& name) override;
  int roomMode() override { return room; }
  bool tournamentGameInProgress() override { return tournamentRunning; }
  bool spokenInstructionPlaying() override { return speaking; }

  void setStatusPaneText(int pane, const std::string& text) override;
  void clearStatusPane(int pane) override;
  void notifyGameChanged(int code, tag_GAME* game, int windowId) override;
  bool queueEngineMessage(const GUID& game, int seat, CHESSMOVE* move, ENGINE_POST* post, ENGINE_STAT* stat,
                          char* text) override;
  void holdEngineQueue(bool hold) override;
  void flushEngineQueue(const GUID* game) override;
  int messageBox(const std::string& text, int style) override;
  void modelessMessageBox(const std::string& text, int style, ModelessBoxCallback callback, tag_GAME* game,
                          int timeout) override;
  void closeModelessMessageBox() override;
  void playEventSound(int sound) override;
  void playMoveSound(const CHESSMOVE& move, const Board88Type& board, std::uint8_t side) override;
  void startEndOfGameTimer() override;
  void stopEndOfGameTimer() override;
  void showRatedGameResults(tag_GAME* game) override;
  void reportTournamentResult(tag_GAME* game) override;
  void cancelExercise() override;
  void pauseGameExecution(bool pause) override;
  void hideBoardPosition(bool hide) override;
  void sendOnlineMove(tag_GAME* game, const CHESSMOVE& move) override;
  void endOnlineGame(tag_GAME* game, int code) override;
  void engineMonitorText(int seat, const std::string& text) override;
  void engineLinkEnded(const EngineLinkEnd& end) override;

  // The mentor: ini values by "section/key", settings, and the windows,
  // dialogs and threads of its tasks (each recorded as a line: "post 0x8106
  // 1 0", "send 0x8108 4 <score> <variation>", "worker QVANAL_THREAD",
  // "interface off", "blunder alert" ...). Workers run as cooperative
  // threads when the main thread yields (workerThreadsRunAll).
  std::map<std::string, std::string> profile;
  bool blunderAlerts = false;
  int blunderThreshold = 0;
  int maxBestLines = 0;
  // Fires the hint's time limit now; false when it is not running.
  bool fireHintTimer();

  std::string profileString(const std::string& section, const std::string& key, const std::string& fallback) override;
  int profileInt(const std::string& section, const std::string& key, int fallback) override;
  bool blunderAlertsOn() override { return blunderAlerts; }
  int blunderAlertThreshold() override { return blunderThreshold; }
  int mentorMaxBestLines() override { return maxBestLines; }
  void enableAppInterface(bool on) override;
  void postWindowMessage(void* window, unsigned message, std::intptr_t code, std::intptr_t value) override;
  void sendWindowMessage(void* window, unsigned message, std::intptr_t code, const void* record) override;
  bool startWorkerThread(const char* name, void (*procedure)(void*), void* data) override;
  void mentorLinesCleared() override;
  void mentorLinesShown(tag_GAME* game, bool post) override;
  void blunderAlert(tag_GAME* game) override;
  void blunderSetAnalysisText(void* dialog, const std::string& text) override;
  void blunderSetHiddenText(void* dialog, const std::string& text) override;
  void startHintTimer(std::uint32_t milliseconds) override;
  void stopHintTimer() override;

 private:
  CFRunLoopTimerRef hintTimer_ = nullptr;

  ModelessBoxCallback modelessCallback_ = nullptr;
  tag_GAME* modelessGame_ = nullptr;
  bool modelessShown_ = false;
  CFRunLoopTimerRef endOfGameTimer_ = nullptr;
};
