// The evaluation cache: direct-mapped entries indexed by the position key,
// as many as fit in the memory given.
#include "eval_cache.h"

#include "search_memory.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace {

EvalCacheEntry* gEntries = nullptr;
uint64_t gCount = 0;
size_t gMappedBytes = 0;
uint32_t gGeneration = 1;    // 0 never matches: a fresh entry is stale

EvalCacheEntry* Slot(const posi* p) {
  const uint32_t key = p->hash_hi ^ (static_cast<uint32_t>(p->flg) << 24) ^ (static_cast<uint32_t>(p->eps) << 16);
  // The key scaled to the entry count: a multiplication instead of a
  // division, and every entry of the memory in use.
  return gEntries + ((static_cast<uint64_t>(key) * gCount) >> 32);
}

bool SameKey(const EvalCacheEntry* e, const posi* p) {
  return e->generation == gGeneration && e->flg == p->flg && e->eps == p->eps && e->chk == p->chk &&
         std::memcmp(e->lists, p->lists, sizeof e->lists) == 0;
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
  const char* bytes = reinterpret_cast<const char*>(Slot(p));
  for (size_t line = 0; line < sizeof(EvalCacheEntry); line += 64) __builtin_prefetch(bytes + line);
}

const EvalCacheEntry* EvalCacheFind(const posi* p) {
  if (!gEntries) return nullptr;
  const EvalCacheEntry* e = Slot(p);
  return SameKey(e, p) ? e : nullptr;
}

void EvalCacheStore(const posi* p, const int32_t* terms) {
  if (!gEntries) return;
  EvalCacheEntry* e = Slot(p);
  std::memcpy(e->lists, p->lists, sizeof e->lists);
  e->flg = p->flg;
  e->eps = p->eps;
  e->chk = p->chk;
  e->generation = gGeneration;
  std::memcpy(e->terms, terms, sizeof e->terms);
}
