// The search driver's shared state and the engine interface that the
// command loop calls.
#pragma once

#include <cstdint>

#include "core/ccc.h"
#include "personality.h"

// The search information that the thinking output reports.
struct sinfo {
  int32_t time;        // centiseconds since the start of the search
  double nodes;
  int32_t fuld;        // full-width depth
  int32_t maxd;        // iteration depth
  int32_t depth;       // current depth
  int32_t win;         // a root move fails high
  int32_t cur;         // index of the root move being searched
  int32_t max;         // number of root moves
  int32_t score;       // external scale
  uint32_t line[32];   // up to 31 moves, then 0
};

// Root counters of the running search.
extern int RootvMaxd;  // iteration depth
extern int RootvFuld;  // iteration depth minus the selective depth
extern int RootvCur;
extern int RootvMax;
extern int RootvWin;

// ---------------------------------------------------------------------------
// The engine interface, called by the command loop.

// Builds the evaluation options and the attack-table lookups; once.
void EngineInit();
// Sizes and allocates the transposition table (and clears a new one):
// the table's status text, or null when the size is unchanged.
const char* EngineAlloc(int64_t bytes);
// Translates the personality into evaluation and search options.
void EngineSetPerson(const person* personality);
// Why a position cannot arise in a game the search can play (a side
// without its one king, a pawn on the first or last rank, more pieces of a
// kind than the search's lists hold with the pawns that may still promote,
// the side not to move in check), or null when it can.
const char* EnginePositionFault(const cccpos* pos);
// Why the search cannot be handed the game's current position: its fault,
// or "no legal move"; null when it can.
const char* EngineRefusal(const cccgame* game);
// Builds the search stack from the game; refuses (returning the reason and
// leaving the stack alone) what EngineRefusal refuses.
const char* EngineSetGame(const cccgame* game);
// Searches the position of the last EngineSetGame: ave and max are times in
// centiseconds, depth a depth level in plies (one kind of level), mate
// nonzero for a mate search, reply (may be null) receives the expected
// reply, anticipate nonzero while pondering, lines 0 to play a move, 1 for
// endless analysis, -N for analysis of the best N moves. Returns the best
// move, or 0 after "abort". Analysis returns only after "abort".
uint32_t EngineThink(int32_t ave, int32_t max, int32_t depth, int mate, uint32_t* reply, int anticipate, int lines);
// The version banner.
const char* EngineVersion79();
// The evaluation report of the last full evaluation, for diagnostics.
void EngineComment(int mode);
// Reads a game file, prints its position, texts, search stack and legal
// moves through the printer, and ends fatally.
void EngineDemo(const char* file_name, CccPrinter print);

// The command loop's poll, asked by the search every 1,024 nodes: "nop",
// "stop", "period", "convert" or "abort".
const char* PollWhileBusy();
