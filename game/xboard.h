// The xboard driver: speaks the engine's command language for one engine
// process. The game model creates one driver per engine player and calls
// its operations to set the engine up, tell it moves and clocks and let it
// think, analyse or move; each operation is sent as one or more command
// lines through the driver's pipe. Every line the engine sends is parsed
// into a move, a thinking line or a statistics line and handed to the
// engine callback; every line in either direction is also handed to the
// callback as a log line ("<- %s\n" sent, "-> %s\n" received).
#pragma once

#include <cstddef>
#include <cstdint>

#include "game_record.h"
#include "pipe.h"

inline constexpr std::size_t kWbPathSize = 256;
inline constexpr std::size_t kWbWordSize = 4096;  // a word or the rest of a line, NUL included
inline constexpr std::size_t kWbPlyTextSize = 8;
inline constexpr std::size_t kWbLogLineSize = 8256;
inline constexpr std::size_t kWbMoveTextSize = 6;  // "e7e8q" and its NUL

// Sides of an engine.
inline constexpr std::int32_t kWbSideWhite = 0;
inline constexpr std::int32_t kWbSideBlack = 1;
inline constexpr std::int32_t kWbSideNeither = 2;  // the mentor or analysis engine

// The engine an engine player uses.
struct WB_ENGINEID {
  char enginePath[kWbPathSize];
  char engineCommand[kWbPathSize];  // the same path
  char engineFolder[kWbPathSize];
  GUID gameId;
  std::int32_t side;           // kWbSide...
  std::int32_t noDebugWindow;  // 1 when the engine's monitor window is not shown
  // In the callback of a line: the game time at which it arrived at our
  // port (pipeLineArrival), so that an engine's move is timed to its
  // arrival, not to its delivery; 0 when not known.
  std::uint32_t lineArrival;
};

// A move in coordinate form.
struct WB_MOVE {
  std::int32_t fromFile;  // 'a' to 'h'
  std::int32_t fromRank;  // '1' to '8'
  std::int32_t toFile;
  std::int32_t toRank;
  std::int32_t promotion;  // 0 none, 1 queen, 2 rook, 3 bishop, 4 knight
};

// One thinking line.
struct WB_THINKING {
  char plyText[kWbPlyTextSize];  // the first word when written with dots or colons ("10.")
  std::int32_t ply;
  std::int32_t score;
  std::int32_t time;
  std::uint32_t nodes;
  char variation[kWbWordSize];
};

// One statistics line ("stat01: ...").
struct WB_STAT {
  std::int32_t time;
  std::uint32_t nodes;
  std::int32_t ply;
  std::int32_t movesLeft;
  std::int32_t totalMoves;
  char unused[8];  // always empty
  char currentMove[kWbWordSize];
};

// Receives each engine line with at most one record (all null for another
// line), and each log line with logFlag 1. Records and texts are lent for
// the call only. It must not destroy the driver (the game model queues what
// it needs and acts on it later).
using WbEngineCallback = void (*)(const WB_ENGINEID* engine, const WB_MOVE* move, const WB_THINKING* thinking,
                                  const WB_STAT* stat, const char* text, int logFlag);
// Reads move text (such as standard algebraic notation against the game's
// board) into a move; non-zero when it could.
using WbMoveParser = int (*)(WB_MOVE* move, const char* text, int white);

// The driver record; it begins with the engine identity, so it can be
// passed wherever the identity is expected.
struct WB_ENGINE {
  WB_ENGINEID identity;
  std::int32_t forced;     // in force mode: the engine records moves and does not think
  std::int32_t analysing;  // in analysis mode
  PIPE* pipe;
  WbEngineCallback callback;
  WbMoveParser parser;
};

// Life. wbCreate copies the identity and starts the engine; null when the
// identity or callback is missing, memory runs out or the engine does not
// start (the reason then goes to the callback as a log line).
WB_ENGINE* wbCreate(const WB_ENGINEID* identity, WbEngineCallback callback, WbMoveParser parser, int priority);
int wbInit(WB_ENGINE* engine);  // "xboard"
// Sends "quit", ends the link and frees the driver.
void wbDestroy(WB_ENGINE* engine);

int wbGetForced(const WB_ENGINE* engine);
int wbGetAnalMode(const WB_ENGINE* engine);

// Commands. Each returns the send result of its last line sent (0 success,
// a negative message-port result otherwise; -3 for a missing driver, which
// sends nothing). A command is logged before it is sent.
int wbNewGame(WB_ENGINE* engine);      // "new"; leaves force mode
int wbAcceptMoves(WB_ENGINE* engine);  // "force"
// Only in force mode: the colour to move (0 "white", 1 "black", other none),
// with sendTimes the engine's own clock as "time" and the other as "otim"
// (hundredths of a second), then "go", leaving force mode.
int wbWakeUp(WB_ENGINE* engine, std::int32_t whiteTime, std::int32_t blackTime, std::int32_t colour,
             std::int32_t sendTimes);
int wbMoveNow(WB_ENGINE* engine);  // "?"; leaves force mode
int wbAddMove(WB_ENGINE* engine, const WB_MOVE* move);
int wbUndoMove(WB_ENGINE* engine);
int wbOfferDraw(WB_ENGINE* engine);
int wbSetBoard(WB_ENGINE* engine, const char* position);
int wbTimeSet(WB_ENGINE* engine, std::int32_t ownTime, std::int32_t opponentTime);
int wbChangeLevel(WB_ENGINE* engine, std::int32_t moves, std::int32_t seconds, std::int32_t increment,
                  std::int32_t secondPeriodSeconds);
int wbPosting(WB_ENGINE* engine, int on);
int wbPondering(WB_ENGINE* engine, int on);
int wbAnalMode(WB_ENGINE* engine, int on, int depth);
int wbPeriodicUpdate(WB_ENGINE* engine);  // "."
int wbSendString(WB_ENGINE* engine, const char* text);

// Move text. wbMoveToString writes into `buffer` (kWbMoveTextSize bytes);
// null when an argument is missing. wbStringToMove reads coordinate or
// castling text; null when it is not a move.
char* wbMoveToString(char* buffer, const WB_MOVE* move);
WB_MOVE* wbStringToMove(WB_MOVE* move, const char* text, int white);

// The pipe's delivery callback: parses one engine line.
void wbHandleMessage(const char* line, void* engine);
