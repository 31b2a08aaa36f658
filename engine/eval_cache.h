// The evaluation cache: the terms of recent full evaluations, found again
// when the search reaches the same position (the same pieces in the same
// list order, side to move, castling, en-passant square and check) under
// the same planner tables. A hit gives exactly what a new evaluation would
// compute, since the key holds everything the terms are computed from: the
// material, piece-square sum and stage weights follow from the pieces.
#pragma once

#include <cstdint>

#include "board.h"

// Terms 2 to 23 of the evaluation's term record: the pawn and piece terms
// read from the attack tables, kept as 16-bit numbers. The material,
// piece-square, tempo and sum terms before and after them follow from the
// position at little cost, and the steps after those also depend on the
// fifty-move count.
constexpr int kFirstCachedTerm = 2;
constexpr int kCachedTerms = 22;
// The cache's share of the memory given to the search: 1 / kEvalCacheShare
// of it beside the transposition table.
constexpr int64_t kEvalCacheShare = 4;
// Piece squares a key holds: the kings, eight pawns a side and two pieces
// of each other kind a side.
constexpr int kKeySquares = 34;

// What identifies a position in the cache, compactly: the piece squares in
// fixed slots, the state bytes and the planner generation.
struct EvalCacheTag {
  // The white and the black king, white's and black's pawns (eight slots
  // each), then two slots for each list from white's knights to black's
  // queens; 0 in the slots past a list's end.
  uint8_t squares[kKeySquares];
  uint8_t flg;
  uint8_t eps;
  int8_t chk;
  uint8_t unused;  // always 0
  uint16_t generation;
};
static_assert(sizeof(EvalCacheTag) == 40);

// A position's tag and the slot it belongs in.
struct EvalCacheKey {
  EvalCacheTag tag;
  uint64_t slot;
};

// Sizes the cache to at most bytes (as many entries as fit) and empties
// it; below one entry's size there is no cache. The search sizes it with
// the transposition table.
void EvalCacheInit(int64_t bytes);
// Makes every entry stale: the planner tables or the weights changed.
void EvalCacheNewGeneration();
// Where the entries lie (null when there is no cache) and how many there
// are, for the prefetch that every node makes inline.
struct EvalCacheMemory {
  const char* bytes = nullptr;
  uint64_t count = 0;
};
extern EvalCacheMemory EvalCacheAt;
constexpr uint64_t kEvalCacheEntryBytes = 84;

// The slot of a position: its lock word and state bytes scaled to the entry
// count, a multiplication instead of a division, every entry in use.
inline uint64_t EvalCacheSlotOf(const posi* p) {
  const uint32_t key = p->hash_hi ^ (static_cast<uint32_t>(p->flg) << 24) ^ (static_cast<uint32_t>(p->eps) << 16);
  return (static_cast<uint64_t>(key) * EvalCacheAt.count) >> 32;
}
// Starts loading the position's entry into the cache: its first byte, the
// byte a line further on and its last byte, every line it touches. Always
// inlined, as a call only to prefetch costs more than the prefetch.
[[gnu::always_inline]] inline void EvalCachePrefetch(const posi* p) {
  if (!EvalCacheAt.bytes) return;
  const char* entry = EvalCacheAt.bytes + EvalCacheSlotOf(p) * kEvalCacheEntryBytes;
  __builtin_prefetch(entry);
  __builtin_prefetch(entry + 64);
  __builtin_prefetch(entry + kEvalCacheEntryBytes - 1);
}
// The position's key; false when there is no cache or the position has
// more pieces than a key holds (a third piece of a kind, after a promotion).
bool EvalCacheKeyOf(const posi* p, EvalCacheKey* key);
// Copies the cached terms (kCachedTerms of them) of the key's position
// into terms; false when the cache does not hold them.
bool EvalCacheFind(const EvalCacheKey& key, int32_t* terms);
// Keeps the terms of the key's position (kCachedTerms of them); a position
// with a term beyond 16 bits is not kept.
void EvalCacheStore(const EvalCacheKey& key, const int32_t* terms);
