// Voiced instruction scripts ("IVA"): a script's brace groups are voice
// items, rendered into one temporary wave stream, and board commands, each
// fired when the stream (or the clock, without one) reaches the end of the
// voice before it. An IVA lives in two cooperative tasks of the frame's
// task lists: preparing (list 0, one brace group per idle turn) and playing
// (list 1, one command per idle turn). As a rule one IVA runs at a time:
// starting one stops the one that runs. Main thread only.
//
// Handles are freed by their own tasks; every public operation looks a
// handle up among the living IVAs first, so a stale handle answers 0.
#pragma once

#include <cstdint>

#include "WinTypes.h"

class ChessBoard;
struct tag_GAME;
struct _SOUND;
struct _TASK;

// IVA types: the data slot of the voice archive, or none.
namespace ivatype {
inline constexpr int kTutorial = 2;
inline constexpr int kTeacher = 3;
inline constexpr int kAnnotation = 4;
inline constexpr int kSpokenMoves = 5;
inline constexpr int kNoArchive = 9999;
}  // namespace ivatype

// Status word bits.
namespace ivastatus {
inline constexpr std::uint32_t kPlaying = 1;
inline constexpr std::uint32_t kPaused = 2;
inline constexpr std::uint32_t kWaiting = 4;
inline constexpr std::uint32_t kFinishing = 8;  // the whole word, not a bit
inline constexpr std::uint32_t kPreparing = 16;
}  // namespace ivastatus

// Callback events.
namespace ivaevent {
inline constexpr int kStarted = 0;
inline constexpr int kEnded = 1;
}  // namespace ivaevent

// The task identities.
inline constexpr std::int32_t kIvaTaskClass = 10;
inline constexpr std::int32_t kIvaPreprocessTaskId = 11;
inline constexpr std::int32_t kIvaPlayTaskId = 12;

// Limits of the walk: longer names and commands are cut.
inline constexpr std::size_t kIvaLongestName = 1023;
inline constexpr std::size_t kIvaLongestCommand = 8191;

// One timed command, the text without its outer braces.
struct _IVA_COMMAND {
  std::uint32_t due;  // milliseconds after playing starts
  char* text;         // owned
  _IVA_COMMAND* next;
};

struct _IVA_PREPROCESS {
  _TASK* task;
  _IVA_COMMAND* first;
  _IVA_COMMAND* last;
  _IVA_COMMAND* tail;  // the empty node being filled
  std::int32_t count;
  std::int32_t voiceFlag;  // 1: the last voice item was rendered with audio on
  char streamPath[1024];
  char* parse;
  char* script;  // owned copy
  std::uint32_t audioTime;    // milliseconds of voice rendered so far
  std::uint32_t pendingWait;  // "D" waits since the last voice item
  std::int32_t type;
  std::int32_t goOn;  // 0 once stopped at once: ends without playing
  std::int32_t stop;
  std::int32_t hook;
  _SOUND* stream;
  std::int32_t streamWritten;  // samples were appended to the stream file
};

// Board changes of a script, in the order of _IVA_DO::flags.
namespace ivaflag {
inline constexpr int kCreated = 0;
inline constexpr int kRemoved = 1;
inline constexpr int kSlid = 2;
inline constexpr int kHighlighted = 3;
inline constexpr int kGhost = 4;
inline constexpr int kArrow = 5;
inline constexpr int kFlipped = 6;
inline constexpr int kSetUp = 7;
inline constexpr int kCount = 8;
}  // namespace ivaflag

struct _IVA_DO {
  _TASK* task;
  ChessBoard* board;
  std::int32_t index;
  std::int32_t flags[ivaflag::kCount];
  std::uint8_t saved[128];  // the game's 0x88 board when playing started
  std::uint32_t startTick;
  std::int32_t stop;
  _IVA_COMMAND* cursor;
};

using IvaCallback = void (*)(int event, void* context);

struct _IVA {
  _IVA_PREPROCESS* preprocess;
  _IVA_DO* play;
  std::uint32_t status;
  IvaCallback callback;
  void* context;
};

// ---- Public operations -----------------------------------------------------

_IVA* startIVA(int type, const char* script);
_IVA* startIVAWithoutHook(int type, const char* script);
_IVA* startIVAWithCallback(int type, const char* script, IvaCallback callback, void* context);
int stopIVA(_IVA* iva);
int stopIVAImmediately();
int pauseIVA(_IVA* iva);
int resumeIVA(_IVA* iva);
int forceFinishIVA(_IVA* iva);
std::uint32_t getIVAStatus(_IVA* iva);
_IVA* getCurrentIVA();
// Whether the handle belongs to a living IVA.
bool ivaIsLive(const _IVA* iva);

// ---- Pre-processing (list 0) -------------------------------------------------

int preprocessIVATaskInit(_IVA* iva, int type, const char* script, int hook);
int preprocessIVATaskOnExecute(void* iva, int notFirst);
void preprocessIVATaskOnTerminate(void* iva);
int preprocessIVATaskEnd(_IVA* iva);
int preprocessIVATaskFreeUpEmbeddedCommands(_IVA_PREPROCESS* state);
// The name of the first "W" voice item into name (1,024 bytes); 0 and ""
// when there is none.
int preprocessIVAGetWaveFileName(const char* script, char* name);

// ---- Playing (list 1) ----------------------------------------------------------

int doIVATaskInit(_IVA* iva, ChessBoard* board, tag_GAME* game);
int doIVATaskEnd(_IVA* iva);
int doIVATaskOnExecute(void* iva, int notFirst);
void doIVATaskOnTerminate(void* iva);

// The board hook: while on, the board tracks the mouse but takes no click.
void setIVABoardHook(ChessBoard* board, int on);
int IVABoardHook(HWND window, unsigned int message, WPARAM wParam, long lParam, unsigned long data);

// ---- Board commands ------------------------------------------------------------

int doWaitCommand(_IVA_DO* state, const char* argument);
int doSlideCommand(_IVA_DO* state, const char* argument);
int doHighlightCommand(_IVA_DO* state, const char* squares, int flag, int clearFirst, int type);
int doUnHighlightCommand(_IVA_DO* state, int type);
int doGhostCommand(_IVA_DO* state, const char* argument);
int doUnGhostCommand(_IVA_DO* state, const char* argument);
int doCreateArrowCommand(_IVA_DO* state, const char* argument);
int doRemoveArrowCommand(_IVA_DO* state);
int doCreatePieceCommand(_IVA_DO* state, const char* argument);
int doHidePieceCommand(_IVA_DO* state, const char* argument);
int doBoardSetupCommand(_IVA_DO* state, const char* argument);
int doUndoCommand(_IVA_DO* state, int type);
// Fires one command of the script (any command letter); 1 when it acted.
int ivaFireCommand(_IVA* iva, const char* text);

// ---- What tests and tools put in place --------------------------------------------

// The stream and clock calls of the playing task; a null member keeps the
// sound module's call (or GetTickCount).
struct IvaPlayerCalls {
  _SOUND* (*play)(char* path) = nullptr;
  int (*pause)(_SOUND* sound) = nullptr;
  int (*resume)(_SOUND* sound) = nullptr;
  int (*status)(const _SOUND* sound) = nullptr;
  std::int32_t (*position)(const _SOUND* sound) = nullptr;
  int (*release)(_SOUND* sound) = nullptr;
  std::uint32_t (*ticks)() = nullptr;
};
void ivaSetPlayerCalls(const IvaPlayerCalls& calls);
const IvaPlayerCalls& ivaPlayerCalls();
