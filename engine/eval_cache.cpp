// The evaluation cache: direct-mapped entries indexed by the position key,
// as many as fit in the memory given.
#include "eval_cache.h"

#include "search_memory.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// Entries lie back to back, 84 bytes each (the terms in 16 bits), so that
// the memory holds half as many again as with 32-bit terms; an entry spans
// two or three cache lines.
struct EvalCacheEntry {
  EvalCacheTag tag;
  int16_t terms[kCachedTerms];
};
static_assert(sizeof(EvalCacheEntry) == kEvalCacheEntryBytes);

EvalCacheEntry* gEntries = nullptr;
size_t gMappedBytes = 0;
uint16_t gGeneration = 1;    // 0 never matches: a fresh entry is stale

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

// Writes the terms in 16 bits, or nothing when one does not fit them. A term
// fits when it lies within 0..0xFFFF once 0x8000 is added: the sums, or-ed
// together, show whether one does not. With SSE2 (every x86-64) four terms
// a step, narrowed by saturating packs.
bool NarrowTerms(const int32_t* terms, int16_t* narrow) {
  static_assert(kCachedTerms == 22);
#if defined(__SSE2__)
  const __m128i* in = reinterpret_cast<const __m128i*>(terms);
  const __m128i v0 = _mm_loadu_si128(in), v1 = _mm_loadu_si128(in + 1), v2 = _mm_loadu_si128(in + 2);
  const __m128i v3 = _mm_loadu_si128(in + 3), v4 = _mm_loadu_si128(in + 4);
  const __m128i v5 = _mm_loadl_epi64(in + 5);  // the last two terms, two zero lanes
  const __m128i lift = _mm_set1_epi32(0x8000);
  __m128i lifted = _mm_or_si128(_mm_add_epi32(v0, lift), _mm_add_epi32(v1, lift));
  lifted = _mm_or_si128(lifted, _mm_or_si128(_mm_add_epi32(v2, lift), _mm_add_epi32(v3, lift)));
  lifted = _mm_or_si128(lifted, _mm_or_si128(_mm_add_epi32(v4, lift), _mm_add_epi32(v5, lift)));
  if (_mm_movemask_epi8(_mm_cmpeq_epi16(_mm_srli_epi32(lifted, 16), _mm_setzero_si128())) != 0xFFFF) return false;
  __m128i* out = reinterpret_cast<__m128i*>(narrow);
  _mm_storeu_si128(out, _mm_packs_epi32(v0, v1));
  _mm_storeu_si128(out + 1, _mm_packs_epi32(v2, v3));
  const __m128i tail = _mm_packs_epi32(v4, v5);  // terms 16 to 21 in its low twelve bytes
  std::memcpy(narrow + 16, &tail, 6 * sizeof(int16_t));
  return true;
#else
  uint32_t lifted = 0;
  for (int i = 0; i < kCachedTerms; ++i) lifted |= static_cast<uint32_t>(terms[i]) + 0x8000;
  if (lifted > 0xFFFF) return false;
  for (int i = 0; i < kCachedTerms; ++i) narrow[i] = static_cast<int16_t>(terms[i]);
  return true;
#endif
}

}  // namespace

EvalCacheMemory EvalCacheAt;

void EvalCacheInit(int64_t bytes) {
  UnmapSearchMemory(gEntries, gMappedBytes);
  gEntries = nullptr;
  gMappedBytes = 0;
  EvalCacheAt = {};
  if (bytes < static_cast<int64_t>(sizeof(EvalCacheEntry))) return;
  // At most 2^32 - 1 entries, which the 32-bit key reaches.
  const uint64_t count = std::min<uint64_t>(static_cast<uint64_t>(bytes) / sizeof(EvalCacheEntry), UINT32_MAX);
  gMappedBytes = count * sizeof(EvalCacheEntry);
  void* memory = MapSearchMemory(gMappedBytes);
  if (!memory) OutError("EvalCacheInit: out of mem");
  gEntries = static_cast<EvalCacheEntry*>(memory);
  EvalCacheAt = {static_cast<const char*>(memory), count};
}

void EvalCacheNewGeneration() {
  if (++gGeneration == 0) {  // wrapped: entries of generation 1 on could match again
    if (gEntries) std::memset(static_cast<void*>(gEntries), 0, gMappedBytes);
    gGeneration = 1;
  }
}

bool EvalCacheKeyOf(const posi* p, EvalCacheKey* key) {
  if (!gEntries || !PackSquares(p, key->tag.squares)) return false;
  key->tag.generation = gGeneration;
  key->tag.flg = p->flg;
  key->tag.eps = p->eps;
  key->tag.chk = p->chk;
  key->tag.unused = 0;
  key->slot = EvalCacheSlotOf(p);
  return true;
}

bool EvalCacheFind(const EvalCacheKey& key, int32_t* terms) {
  const EvalCacheEntry& e = gEntries[key.slot];
  if (std::memcmp(&e.tag, &key.tag, sizeof e.tag) != 0) return false;
  for (int i = 0; i < kCachedTerms; ++i) terms[i] = e.terms[i];
  return true;
}

void EvalCacheStore(const EvalCacheKey& key, const int32_t* terms) {
  EvalCacheEntry& e = gEntries[key.slot];
  if (NarrowTerms(terms, e.terms)) e.tag = key.tag;
}
