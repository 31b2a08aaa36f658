// The per-ply move lists and the four orderings of the search: the main
// search (SortFull), the quiescence search (SortFast) and the two sides of
// the mate search (SortMate for the attacker, SortNoMate for the defender).
//
// Each sort copies the n moves of the generator's output (GenOutput) into
// the list of ply, larger keys first, and returns the list; moves whose key
// falls below the sort's threshold follow unsorted in generation order. A
// sort returns null when the list pool is exhausted.
#pragma once

#include <cstdint>

#include "board.h"

constexpr int kListPoolSize = 1410;

// Room for n moves for ply, right behind the list of the ply below; null
// when the pool is exhausted. The lists of deeper plies are given up.
uint32_t* ListAlloc(int ply, int n);

uint32_t* SortFull(int ply, int n, uint32_t hash_move);
// Puts the chosen ones of the generator's n moves (their indices, rising)
// into order as SortFull orders them, for a node that searches no other
// move. Only when two chosen moves share a key at or above SortFull's
// threshold does it key all n moves, to settle their order by the full
// sort's first pass.
void SortFullChosen(int ply, int n, uint32_t hash_move, const uint16_t* chosen, int count, uint16_t* order);
uint32_t* SortFast(int ply, int n);
uint32_t* SortMate(int ply, int n);
uint32_t* SortNoMate(int ply, int n);

// The ordering key of a capture in the main search, from the attack tables
// (fatal when the position is not scanned): the victim's value, less the
// mover's when the mover would be lost on the square, with the mover's
// tie-break taken off; 0 for a losing capture.
int32_t CapGain(uint32_t move, const posi* p);
