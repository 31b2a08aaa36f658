// The evaluation cache: direct-mapped entries indexed by the position key,
// as many as fit in the memory given.
#include "eval_cache.h"

#include "search_memory.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace {

struct EvalCacheEntry {
  EvalCacheTag tag;
  int32_t terms[kCachedTerms];
};
static_assert(sizeof(EvalCacheEntry) == 128);  // two cache lines

EvalCacheEntry* gEntries = nullptr;
uint64_t gCount = 0;
size_t gMappedBytes = 0;
uint16_t gGeneration = 1;    // 0 never matches: a fresh entry is stale

uint64_t SlotOf(const posi* p) {
  const uint32_t key = p->hash_hi ^ (static_cast<uint32_t>(p->flg) << 24) ^ (static_cast<uint32_t>(p->eps) << 16);
  // The key scaled to the entry count: a multiplication instead of a
  // division, and every entry of the memory in use.
  return (static_cast<uint64_t>(key) * gCount) >> 32;
}

// The piece squares in the key's slots. The pawn lists are copied eight
// bytes at once (a list's bytes past its terminator are 0).
bool PackSquares(const posi* p, uint8_t* squares) {
  squares[0] = static_cast<uint8_t>(p->wking());
  squares[1] = static_cast<uint8_t>(p->zking());
  std::memcpy(squares + 2, p->list(kIdxWP), 8);
  std::memcpy(squares + 10, p->list(kIdxZP), 8);
  // A third piece of a kind does not fit its slot: such positions are not
  // kept. The lists are all looked at, one test at the end.
  uint8_t* slot = squares + 18;
  uint8_t thirds = 0;
  for (int index = kIdxWN; index <= kIdxZQ; ++index, slot += 2) {
    const uint8_t* list = p->list(index);
    thirds |= list[2];
    std::memcpy(slot, list, 2);
  }
  return thirds == 0;
}

}  // namespace

void EvalCacheInit(int64_t bytes) {
  UnmapSearchMemory(gEntries, gMappedBytes);
  gEntries = nullptr;
  gMappedBytes = 0;
  if (bytes < static_cast<int64_t>(sizeof(EvalCacheEntry))) return;
  // At most 2^32 - 1 entries, which the 32-bit key reaches.
  const uint64_t count = std::min<uint64_t>(static_cast<uint64_t>(bytes) / sizeof(EvalCacheEntry), UINT32_MAX);
  gMappedBytes = count * sizeof(EvalCacheEntry);
  void* memory = MapSearchMemory(gMappedBytes);
  if (!memory) OutError("EvalCacheInit: out of mem");
  gEntries = static_cast<EvalCacheEntry*>(memory);
  gCount = count;
}

void EvalCacheNewGeneration() {
  if (++gGeneration == 0) {  // wrapped: entries of generation 1 on could match again
    if (gEntries) std::memset(static_cast<void*>(gEntries), 0, gMappedBytes);
    gGeneration = 1;
  }
}

void EvalCachePrefetch(const posi* p) {
  if (!gEntries) return;
  const char* bytes = reinterpret_cast<const char*>(gEntries + SlotOf(p));
  for (size_t line = 0; line < sizeof(EvalCacheEntry); line += 64) __builtin_prefetch(bytes + line);
}

bool EvalCacheKeyOf(const posi* p, EvalCacheKey* key) {
  if (!gEntries || !PackSquares(p, key->tag.squares)) return false;
  key->tag.generation = gGeneration;
  key->tag.flg = p->flg;
  key->tag.eps = p->eps;
  key->tag.chk = p->chk;
  key->tag.unused = 0;
  key->slot = SlotOf(p);
  return true;
}

bool EvalCacheFind(const EvalCacheKey& key, int32_t* terms) {
  const EvalCacheEntry& e = gEntries[key.slot];
  if (std::memcmp(&e.tag, &key.tag, sizeof e.tag) != 0) return false;
  std::memcpy(terms, e.terms, sizeof e.terms);
  return true;
}

void EvalCacheStore(const EvalCacheKey& key, const int32_t* terms) {
  EvalCacheEntry& e = gEntries[key.slot];
  e.tag = key.tag;
  std::memcpy(e.terms, terms, sizeof e.terms);
}
