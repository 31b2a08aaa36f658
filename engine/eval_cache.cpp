// The evaluation cache: direct-mapped entries indexed by the position key.
#include "eval_cache.h"

#include <sys/mman.h>

#include <cstring>

namespace {

EvalCacheEntry* gEntries = nullptr;
uint64_t gMask = 0;          // entry count - 1
size_t gMappedBytes = 0;
uint32_t gGeneration = 1;    // 0 never matches: a fresh entry is stale

EvalCacheEntry* Slot(const posi* p) {
  const uint32_t key = p->hash_hi ^ (static_cast<uint32_t>(p->flg) << 24) ^ (static_cast<uint32_t>(p->eps) << 16);
  return gEntries + (key & gMask);
}

bool SameKey(const EvalCacheEntry* e, const posi* p) {
  return e->generation == gGeneration && e->flg == p->flg && e->eps == p->eps && e->chk == p->chk &&
         std::memcmp(e->lists, p->lists, sizeof e->lists) == 0;
}

}  // namespace

void EvalCacheInit(int64_t bytes) {
  if (gEntries) munmap(gEntries, gMappedBytes);
  gEntries = nullptr;
  gMappedBytes = 0;
  if (bytes < static_cast<int64_t>(sizeof(EvalCacheEntry))) return;
  uint64_t count = 1;
  while (static_cast<int64_t>(2 * count * sizeof(EvalCacheEntry)) <= bytes) count *= 2;
  gMappedBytes = count * sizeof(EvalCacheEntry);
  void* memory = mmap(nullptr, gMappedBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (memory == MAP_FAILED) OutError("EvalCacheInit: out of mem");
  gEntries = static_cast<EvalCacheEntry*>(memory);
  gMask = count - 1;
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
