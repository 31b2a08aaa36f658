// Killer moves and history counters of the node search.
#pragma once

#include <cstdint>

constexpr int kKillerPlies = 49;
constexpr int kHistorySize = 12 * 80;  // piece index * 80 + to-square

// Two killer moves per ply: [ply][0] killer 1, [ply][1] killer 2; 0 none.
extern uint32_t Killer[kKillerPlies][2];
// History counters by piece index * 80 + to-square.
extern uint32_t XHistory[kHistorySize];
// The same, with entry 0 (a rim square no move reaches) the running total.
extern uint32_t Yistory[kHistorySize];

// Zeroes the killers and both history tables.
void HistoryClear();
// Records the best move of a node whose result exceeded alpha: a quiet move
// (to an empty square) becomes a killer of ply and grows both histories by
// the remaining depth. The move may carry search marks.
void StoreKiller(int ply, int depth, uint32_t move);
