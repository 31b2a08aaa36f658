// The game the engine plays with its host, and the modes of the command loop.
#pragma once

#include <cstdint>

#include "core/ccc.h"

// The engine's game: the core's game record and the engine's own fields.
struct XgamRecord {
  cccgame game;
  const char* end_text;   // what the end-of-game test says; null while the game goes on
  int32_t result_sign;    // +1 White has mated, -1 Black has mated, else 0
  uint32_t expected;      // the opponent's reply the last search expects; 0 none
  int32_t clock_used;     // engine time used by finished moves, centiseconds
  int32_t clock_running;  // the engine's clock is running
  uint32_t clock_start;   // time base when the clock was started
};
extern XgamRecord Xgam;

// Who the engine plays: 0 force mode, 1 White, 2 Black, 3 analysis waiting,
// 4 analysis running, 5 board edit.
enum UiModeValue : int { kUiForce = 0, kUiWhite, kUiBlack, kUiAnalysisWait, kUiAnalysisGo, kUiEdit };
// What the search does: 0 idle, 1 analysing, 2 thinking, 3 pondering,
// 4 pondering turned into thinking.
enum EnModeValue : int { kEnIdle = 0, kEnAnalysing, kEnThinking, kEnPondering, kEnConverted };

extern int UiMode;
extern int EnMode;
extern int UiModeAnalMulti;  // best lines asked for by "analyze"; 0 = one
extern int EnginePlayWhite;  // the colour the engine plays, nonzero White
extern int Xpost;            // thinking lines on
extern int Xhard;            // pondering on

// Zeroes the game and makes a new "UNTITLED" game from the initial position.
void XgamReset();
// Current position := start position with the first cur moves made; then
// the end-of-game text and result sign.
void XgamReplay();
// The board, cur and the expected reply to the console.
void XgamShow();
