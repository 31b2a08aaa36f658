// What the game model asks of the program around it: the game allocator,
// the user's notation, the data folders, the machine's benchmark score,
// string texts, new game identifiers, the reporting of errors and of engine links that close on
// their own, and the visible room with its board and status bar. The
// application frame installs its own services at start-up; tools and tests
// install a ConfigurableGameServices or a subclass of their own.
//
// Every member has a neutral answer, the one the game gets when no
// environment exists, so a subclass overrides only what it knows. A part of
// the game model that needs something more adds a member here with such a
// neutral default.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "game_allocator.h"
#include "game_guid.h"

struct EngineLinkEnd;
struct tag_GAME;
struct CHESSMOVE;
struct Board88Type;
struct ENGINE_POST;
struct ENGINE_STAT;
struct WB_ENGINE;

// Answers of message boxes.
inline constexpr int kAnswerOk = 1;
inline constexpr int kAnswerYes = 6;
inline constexpr int kAnswerNo = 7;
inline constexpr int kAnswerCancel = 2;
// Styles of message boxes.
inline constexpr int kBoxOk = 0;
inline constexpr int kBoxOkCancel = 1;
inline constexpr int kBoxYesNo = 4;
inline constexpr int kBoxQuestionYesNoCancel = 0x23;
// The answer of a box of that style that accepts nothing: kAnswerOk for a
// box with only an OK button, kAnswerCancel where there is a Cancel button,
// else kAnswerNo.
int messageBoxNeutralAnswer(int style);
// A modeless message box's answer goes to its callback with the game.
using ModelessBoxCallback = void (*)(int answer, tag_GAME* game);

// Rooms as GameServices::roomMode names them.
namespace roommode {
inline constexpr int kGame = 1;
inline constexpr int kLibrary = 4;
inline constexpr int kTournament = 6;
inline constexpr int kNone = 9999;
}  // namespace roommode

// The services are also the game allocator: installing them puts their
// allocate and release in place for every block of the game model.
class GameServices : public GameAllocator {
 public:
  // The notation in which new games write their moves (NotationType):
  // figurine algebraic (2) without an environment.
  virtual int notation() { return 2; }

  // Folders as the game writes paths: Windows style, "\" between names, no
  // separator at the end. Empty without an environment.
  virtual std::string personalitiesFolder() { return {}; }
  virtual std::string openingBooksFolder() { return {}; }

  // This machine's benchmark score (higher is faster); 0 when unknown.
  virtual std::uint32_t cpuBenchmark() { return 0; }

  // The text of a string resource; the game's own table of texts unless the
  // program has its resource module.
  virtual std::string stringResource(int id);

  // A new unique identifier; false when none could be made.
  virtual bool newGuid(GUID& id);

  // A long task starts (true) or ends (false): the program shows the wait
  // cursor meanwhile.
  virtual void showWaitCursor(bool) {}

  // A failure the user should hear of: the message of string resource
  // messageId about detail (a file name, an engine line ...). Written to
  // the standard error stream unless the program shows it.
  virtual void reportError(int messageId, const std::string& detail);

  // An engine's link closed on its own: the engine reported a fatal error
  // or its program ended unasked. Each closed link is reported once; the
  // rest of the program and its games go on. The call may destroy the
  // engine's driver (wbDestroy). Without an environment the fatal line is
  // reported as an error.
  virtual void engineLinkEnded(const EngineLinkEnd& end);

  // The board of the visible room: whether there is one, and its settings
  // by name ("announce_check", "announce_openings"; 0 = off). No board and
  // every setting off without an environment.
  virtual bool hasCurrentBoard() { return false; }
  virtual int boardSetting(const std::string& /*name*/) { return 0; }
  // The visible room (namespace roommode); none without a room window.
  virtual int roomMode() { return roommode::kNone; }
  // A pane of the status bar (0 the game's text, 2 the engine's) shows the
  // text, or is cleared; nothing happens without a status bar.
  virtual void setStatusPaneText(int /*pane*/, const std::string& /*text*/) {}
  virtual void clearStatusPane(int /*pane*/) {}

  // Game windows hear of every change of a game (its code: 0 play resumes,
  // 1 game over, 9 new move, 10 new move by a drop, 11 take-back, 12
  // replay, 14 and 15 a jump begins and ends); windowId -1 tells every
  // managed window, another id only that window.
  virtual void notifyGameChanged(int /*code*/, tag_GAME* /*game*/, int /*windowId*/ = -1) {}

  // The room move queue: engine messages wait there until the room timer
  // hands them to the game model on the main thread. queueEngineMessage
  // takes the four payloads (game allocator blocks; any may be null) when
  // it answers true; without a room it answers false and the caller keeps
  // them. hold stops the room timer from handing entries out; flush frees
  // the entries of one game (all for null).
  virtual bool queueEngineMessage(const GUID& /*game*/, int /*seat*/, CHESSMOVE* /*move*/, ENGINE_POST* /*post*/,
                                  ENGINE_STAT* /*stat*/, char* /*text*/) {
    return false;
  }
  virtual void holdEngineQueue(bool /*hold*/) {}
  virtual void flushEngineQueue(const GUID* /*game*/) {}

  // Message boxes: the modal one shows the text with the buttons of its
  // style (kBox...) and answers the button pressed (kAnswer...). Without a
  // display the text goes to the standard error stream and the answer
  // accepts nothing unasked: kAnswerOk for a box with only an OK button,
  // kAnswerCancel where there is a Cancel button, else kAnswerNo. The
  // modeless one calls back with its answer later (timeout in counts, 0
  // none); a new one replaces a shown one.
  virtual int messageBox(const std::string& text, int style);
  // Shorthands over messageBox: a box with an OK button; a question with
  // Yes, No and Cancel buttons (the kAnswer... pressed); a question with Yes
  // and No buttons (true for Yes).
  void showMessage(const std::string& text) { messageBox(text, kBoxOk); }
  int askYesNoCancel(const std::string& text) { return messageBox(text, kBoxQuestionYesNoCancel); }
  bool askYesNo(const std::string& text) { return messageBox(text, kBoxYesNo) == kAnswerYes; }
  virtual void modelessMessageBox(const std::string& /*text*/, int /*style*/, ModelessBoxCallback /*callback*/,
                                  tag_GAME* /*game*/, int /*timeout*/) {}
  virtual void closeModelessMessageBox() {}

  // Sounds: an event sound (0-14) and a move's sound on the position
  // before it; a spoken instruction can be stopped and asked after.
  virtual void playEventSound(int /*sound*/) {}
  virtual void playMoveSound(const CHESSMOVE& /*move*/, const Board88Type& /*board*/, std::uint8_t /*side*/) {}
  virtual void stopSpokenInstruction() {}
  virtual bool spokenInstructionPlaying() { return false; }

  // The end-of-game timer (250 ms) calls gameHandleGameOverAudioTimeout
  // until it is stopped; starting it again restarts it.
  virtual void startEndOfGameTimer() {}
  virtual void stopEndOfGameTimer() {}
  // A finished rated game's results (ShowRatedGameResults by default).
  virtual void showRatedGameResults(tag_GAME* game);
  virtual void reportTournamentResult(tag_GAME* /*game*/) {}
  virtual bool tournamentGameInProgress() { return false; }
  virtual void cancelExercise() {}

  // Game execution is paused (true) and restored (false) around a pause;
  // meanwhile the board hides the position.
  virtual void pauseGameExecution(bool /*pause*/) {}
  virtual void hideBoardPosition(bool /*hide*/) {}

  // Online play: a move for the remote player, the game's end and a time
  // that ran out.
  virtual void sendOnlineMove(tag_GAME* /*game*/, const CHESSMOVE& /*move*/) {}
  virtual void endOnlineGame(tag_GAME* /*game*/, int /*code*/) {}
  virtual void onlineTimeExpired(tag_GAME* /*game*/, std::uint8_t /*colour*/) {}

  // Engine settings: the program's folder (where the engine program lies),
  // whether engine monitor windows are shown ([debug] "dbgwnd_show"), the
  // mentor's table size in megabytes, blunder alerts, engine priority.
  virtual std::string applicationFolder() { return {}; }
  virtual bool showEngineMonitors() { return false; }
  virtual int mentorHashSizeMegabytes() { return 0; }
  virtual bool blunderAlertsOn() { return false; }
  virtual int enginePriority() { return 0; }
  // An engine monitor window (seat 0 white, 1 black, 2 third) prints a text.
  virtual void engineMonitorText(int /*seat*/, const std::string& /*text*/) {}
  // A seat's monitor window is shown (as its engine starts), and attached
  // to the engine typed commands go to (null: detached).
  virtual void showEngineMonitor(int /*seat*/) {}
  virtual void engineMonitorAttach(int /*seat*/, WB_ENGINE* /*engine*/) {}
  // The thinking windows show a seat's new thinking (post) or status line.
  virtual void engineThinkingShown(tag_GAME* /*game*/, int /*seat*/, bool /*post*/) {}
  // Any engine of the game, the mentor included, posted a thinking line.
  virtual void bestLinePosted(tag_GAME* /*game*/) {}
  // The common file dialog for opening (save false) or saving a game, the
  // file kind kind chosen at first: the name, kind and format chosen
  // (file kind codes of the open and save commands); false when cancelled,
  // as always without an environment.
  virtual bool chooseGameFile(bool /*save*/, std::string& /*name*/, int& /*kind*/, int& /*format*/) { return false; }
  // A document the system asked the program to open; empty when none.
  virtual std::string documentToOpen() { return {}; }
  // The side to move (0x10 or 0x20) of a position read from a position
  // text, asked of the user with startSide offered; 0 when cancelled. The
  // offered side without an environment.
  virtual std::uint8_t askSideToMove(const std::uint8_t* /*board*/, std::uint8_t startSide) { return startSide; }
  // The PGN game-list window: whether it is open, and opening it on a file
  // (it then loads the game the user picks). Never open without one.
  virtual bool pgnGameListOpen() { return false; }
  virtual void openPGNGameList(const std::string& /*name*/) {}
  // Which annotation text goes into a move list or PGN text (-1 none, 0-4,
  // -2 cancelled); the user comments without an environment.
  virtual int askAnnotationType() { return 0; }

  // The mentor and its analysis tasks.
  //
  // A private profile value of the user's ini file ([mentor]
  // "personality", [annotator] "slightly" ...); the fallback without an
  // environment.
  virtual std::string profileString(const std::string& /*section*/, const std::string& /*key*/,
                                    const std::string& fallback) {
    return fallback;
  }
  virtual int profileInt(const std::string& /*section*/, const std::string& /*key*/, int fallback) { return fallback; }
  // The blunder alerts' threshold in centipawns and the mentor's number of
  // best lines (settings words, 0 without an environment).
  virtual int blunderAlertThreshold() { return 0; }
  virtual int mentorMaxBestLines() { return 0; }
  // The menus, accelerators and child windows are enabled or disabled.
  virtual void enableAppInterface(bool /*on*/) {}
  // A private window message: posted to the window, or to every managed
  // window for a null window (mentorMessageToAll). sendWindowMessage
  // delivers at once; record is the message's second parameter.
  virtual void postWindowMessage(void* /*window*/, unsigned /*message*/, std::intptr_t /*code*/,
                                 std::intptr_t /*value*/) {}
  virtual void sendWindowMessage(void* /*window*/, unsigned /*message*/, std::intptr_t /*code*/,
                                 const void* /*record*/) {}
  // Starts the named cooperative worker thread with the data; false when
  // it could not start (always without an environment: no worker runs).
  virtual bool startWorkerThread(const char* /*name*/, void (*/*procedure*/)(void*), void* /*data*/) { return false; }
  // The mentor-lines window: emptied, or shown the third seat's new
  // thinking (post) or status line.
  virtual void mentorLinesCleared() {}
  virtual void mentorLinesShown(tag_GAME* /*game*/, bool /*post*/) {}
  // The blunder dialog: opened for the game's last move, and given the
  // analysis text and the hidden (spoken) text of a blunder analysis.
  virtual void blunderAlert(tag_GAME* /*game*/) {}
  virtual void blunderSetAnalysisText(void* /*dialog*/, const std::string& /*text*/) {}
  virtual void blunderSetHiddenText(void* /*dialog*/, const std::string& /*text*/) {}
  // The hint's time limit: gameEngineHintTimeout runs after the
  // milliseconds unless the timer is stopped first.
  virtual void startHintTimer(std::uint32_t /*milliseconds*/) {}
  virtual void stopHintTimer() {}
};

// The installed services (neutral defaults until a program installs its
// own).
GameServices& gameServices();
// Installs services (null: the neutral defaults again) and returns the ones
// installed before. The caller keeps ownership.
GameServices* setGameServices(GameServices* services);

// Services whose answers a tool or test sets.
class ConfigurableGameServices : public GameServices {
 public:
  int notation() override { return notationKind; }
  std::string personalitiesFolder() override { return personalities; }
  std::string openingBooksFolder() override { return openingBooks; }
  std::uint32_t cpuBenchmark() override { return benchmark; }

  int notationKind = 0;  // short algebraic
  std::string personalities;
  std::string openingBooks;
  std::uint32_t benchmark = 0;
};

// Installs services for the lifetime of the object, then puts back the
// previous ones.
class ScopedGameServices {
 public:
  explicit ScopedGameServices(GameServices& services) : previous_(setGameServices(&services)) {}
  ~ScopedGameServices() { setGameServices(previous_); }
  ScopedGameServices(const ScopedGameServices&) = delete;
  ScopedGameServices& operator=(const ScopedGameServices&) = delete;

 private:
  GameServices* previous_;
};

// String resources of the game model, by number.
namespace gamestring {
inline constexpr int kWhiteTimeRanOut = 9;
inline constexpr int kBlackTimeRanOut = 62;
inline constexpr int kSavedGameSignature = 79;
inline constexpr int kAcceptDrawOffer = 119;
inline constexpr int kConfirmResign = 120;
inline constexpr int kDrawDeclined = 121;
inline constexpr int kComputerName = 124;
inline constexpr int kGamePaused = 138;
inline constexpr int kNotPossibleNow = 139;
inline constexpr int kMentorBusy = 151;
inline constexpr int kMateAnnouncement = 202;
inline constexpr int kPlayHint = 707;
inline constexpr int kNoHint = 10144;
inline constexpr int kEngineIdle = 287;
inline constexpr int kEngineOffersDraw = 706;
inline constexpr int kBookMoveMark = 1066;
inline constexpr int kEndgameTablesMark = 1067;
inline constexpr int kDepthLabel = 2205;
inline constexpr int kScoreLabel = 2206;
inline constexpr int kEngineStarting = 10141;
inline constexpr int kEngineClosed = 10142;
inline constexpr int kEngineDidNotStart = 10143;
inline constexpr int kReplaceFileQuestion = 301;
inline constexpr int kCannotOpenFile = 302;
inline constexpr int kFileNotReadCompletely = 306;
inline constexpr int kOpening = 309;
inline constexpr int kSaving = 310;
inline constexpr int kBoardLineErrorFirst = 325;  // 325-330: line errors 1-6
inline constexpr int kBoardFindings = 335;
inline constexpr int kBoardFindingFirst = 336;  // 336-345: the findings in order
inline constexpr int kOpponentInCheck = 346;     // a finding with the side to move: the other side in check
inline constexpr int kBoardNotRead = 351;
inline constexpr int kVersus = 394;
inline constexpr int kBoardLine = 395;
inline constexpr int kAppendToPGNQuestion = 421;
inline constexpr int kMoveListTooLong = 10113;
inline constexpr int kHiddenPlayerName = 224;
inline constexpr int kCannotCreateFile = 303;
inline constexpr int kCannotWriteFile = 305;
inline constexpr int kFileTooShort = 307;
inline constexpr int kFileDamaged = 308;
inline constexpr int kNoMemoryForFile = 313;
inline constexpr int kFileNotWrittenCompletely = 10137;
}  // namespace gamestring

// The game's own text of a string resource; "" for a number it does not
// hold.
const char* gameStringText(int id);
