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
