// The evaluation cache: the terms of recent full evaluations, found again
// when the search reaches the same position (the same pieces in the same
// list order, side to move, castling, en-passant square and check) under
// the same planner tables. A hit gives exactly what a new evaluation would
// compute, since the key holds everything the terms are computed from: the
// material, piece-square sum and stage weights follow from the pieces.
#pragma once

#include <cstdint>

#include "board.h"

// Terms 0 to 25 of the evaluation's term record: everything before the
// steps that also depend on the fifty-move count.
constexpr int kCachedTerms = 26;
// The cache's share of the memory given to the search: 1 / kEvalCacheShare
// of it beside the transposition table.
constexpr int64_t kEvalCacheShare = 4;

struct EvalCacheEntry {
  uint8_t lists[sizeof(posi::lists)];
  uint8_t flg;
  uint8_t eps;
  int8_t chk;
  uint32_t generation;  // the planner generation the terms were computed under
  int32_t terms[kCachedTerms];
};

// Sizes the cache to at most bytes (a power of two of entries) and empties
// it; below one entry's size there is no cache. The search sizes it with
// the transposition table.
void EvalCacheInit(int64_t bytes);
// Makes every entry stale: the planner tables or the weights changed.
void EvalCacheNewGeneration();
// Starts loading the position's entry into the cache.
void EvalCachePrefetch(const posi* p);
// The entry holding the position's terms, or null.
const EvalCacheEntry* EvalCacheFind(const posi* p);
// Keeps the position's terms (the first kCachedTerms of terms).
void EvalCacheStore(const posi* p, const int32_t* terms);
