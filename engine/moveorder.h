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
#include "movegen.h"

constexpr int kListPoolSize = 1410;

// Room for n moves for ply, right behind the list of the ply below; null
// when the pool is exhausted. The lists of deeper plies are given up.
uint32_t* ListAlloc(int ply, int n);

uint32_t* SortFull(int ply, int n, uint32_t hash_move);

// A move with its ordering key.
struct Keyed {
  uint32_t key;
  uint32_t move;
};

// The widest gap of the sorts' passes.
constexpr int kWidestGap = 6;

// Keyed moves behind kWidestGap sentinels of the largest key, which no
// element passes: an insertion stops at them without testing its index.
class KeyedBuffer {
 public:
  KeyedBuffer() {
    for (int i = 0; i < kWidestGap; ++i) cells_[i] = {UINT32_MAX, 0};
  }
  Keyed* items() { return cells_ + kWidestGap; }

 private:
  Keyed cells_[kWidestGap + kGenOutputSize];
};

// SortFull for a node that most often stops after its first move: the list
// of ply holds the n moves at once, the one SortFull puts first at its
// front, and the others are put in SortFull's order only when Complete is
// called. The keys are kept, so that what the search learns meanwhile
// (killers, history) does not change the order. The first move is left as
// the search may have marked it.
class FullSortByDemand {
 public:
  FullSortByDemand(int ply, int n, uint32_t hash_move);
  // Null when the list pool is exhausted.
  uint32_t* list() const { return list_; }
  void Complete();

 private:
  // Sorts the keyed moves and writes them to the list from index from on.
  void SortFrom(int from);

  KeyedBuffer buffer_;
  uint32_t* list_ = nullptr;
  int count_ = 0;  // moves keyed at or above the threshold, at the list's front
  bool completed_ = false;
};

// Puts the chosen ones of the generator's n moves (their indices, rising)
// into order as SortFull orders them, for a node that searches no other
// move. A single chosen move is not keyed at all. Only when two chosen
// moves share a key at or above SortFull's threshold does it key all n
// moves, to settle their order by the full sort's first pass.
void SortFullChosen(int ply, int n, uint32_t hash_move, const uint16_t* chosen, int count, uint16_t* order);
uint32_t* SortFast(int ply, int n);
uint32_t* SortMate(int ply, int n);
uint32_t* SortNoMate(int ply, int n);

// The ordering key of a capture in the main search, from the attack tables
// (fatal when the position is not scanned): the victim's value, less the
// mover's when the mover would be lost on the square, with the mover's
// tie-break taken off; 0 for a losing capture.
int32_t CapGain(uint32_t move, const posi* p);
