// The engine's sense of time: its game clock, the level table, the clock
// synchronisation with the host, the time allotment of each move, and the
// thinking and status lines it sends while it searches.
#pragma once

#include <cstdint>

#include "search.h"

// The search's time base: the monotonic wall clock in centiseconds. The
// search measures its limits and its reported times on it, so that they hold
// in real time however little processor time a busy machine leaves the
// engine. The engine clock of the game stays on the time base CentiSecs.
uint32_t SearchCentiSecs();

// One period of the level table: moves (999: the rest of the game), base
// seconds added at its start, increment seconds added per move. A period
// with moves 0 ends the table; the last period repeats.
struct XtcPeriod {
  int32_t moves;
  int32_t base;
  int32_t increment;
};
constexpr int kXtcPeriods = 10;
extern XtcPeriod Xtc[kXtcPeriods + 1];

// The default level: one period of 999 moves in 300 seconds, no increment.
void XtcDefault();
// "level": up to 10 triples of moves, base ("minutes" or "minutes:seconds")
// and increment; args ends with a null or empty entry.
void ExeLevel(char** args);
// The clock time, in seconds, that the host has granted by the time n of
// the engine's moves are done.
double XtcAllowance(int moves_done);

void XgamClkStart();
void XgamClkStop();
// The engine's time used in this game so far, in centiseconds.
int32_t XgamClkUsed();
// "time": the centiseconds left on the engine's clock by the host's count.
void ExeTime(char** args);

// The time allotment of the engine's next move, in centiseconds.
void XtcCalc(int32_t* target, int32_t* maximum);
// The time curve: the target time of the next move, in seconds, for n moves
// done and s seconds used.
double XtcTarget(int moves_done, double seconds_used);

// Output of the search.
void ShowBest(const sinfo* info, int anticipating, int line);
void ShowPeriod(const sinfo* info, int anticipating);
void ShowIter(const sinfo* info, int print);
void ShowFhi(const sinfo* info);
void ShowCurr(const sinfo* info);
void ShowTime(const char* tag, double iteration_limit, double move_limit, double hard_limit, int depth_limit);
// Centiseconds as seconds text for console lines (static buffer).
const char* AscSeconds(int32_t centiseconds);
