// Zobrist keys and the transposition table.
#include "trans.h"

#include "search_memory.h"

#include <cstdio>
#include <cstring>

// Remembers search results by position, so that a node met again is settled at once or at least
// gets a move. TransInit has to run first: it maps the rows and their in-use bits and makes the
// keys TransSetHash needs. XransFetch fills the probe that XransStore later reads, row number
// included. A row's slots count only while its bit is set.
ZobristKeys RandTable;
TransRow* TransTable = nullptr;
int64_t XransRows = 0;
uint8_t* TransBit = nullptr;
uint64_t TransRowReciprocal = 0;

namespace {

int64_t gTransBytes = 0;      // the size last asked for
int64_t gTransBitBytes = 0;

constexpr int8_t kSlotUnused = -100;
constexpr int kAlwaysSlot = 3;

bool IsOddPrime(int64_t n) {
  if (n < 3 || n % 2 == 0) return false;
  for (int64_t d = 3; d * d <= n; d += 2)
    if (n % d == 0) return false;
  return true;
}

void FreeTable() {
  UnmapSearchMemory(TransTable, static_cast<size_t>(XransRows) * sizeof(TransRow));
  UnmapSearchMemory(TransBit, static_cast<size_t>(gTransBitBytes));
  TransTable = nullptr;
  TransBit = nullptr;
  XransRows = 0;
  TransRowReciprocal = 0;
  gTransBitBytes = 0;
}

void MakeKeys() {
  uint32_t x = 0x1234567;
  // Two steps of a 32-bit linear congruential generator make one key: the first step's upper half,
  // sign-extended, is mixed into the second. The fixed seed repeats the same keys at each call.
  auto next = [&x]() {
    const uint32_t a = x * 0xBB40E62Du + 1;
    x = a * 0xBB40E62Du + 1;
    return static_cast<uint32_t>(static_cast<int32_t>(a) >> 16) ^ x;
  };
  for (auto& piece : RandTable.lo)
    for (uint32_t& key : piece) key = next();
  for (auto& piece : RandTable.hi)
    for (uint32_t& key : piece) key = next();
}

bool RowInUse(int64_t row) { return (TransBit[row >> 3] >> (row & 7)) & 1; }

// TransClear leaves old slots in memory, so they are wiped here. Without bound flags, an empty
// slot that happens to match a lock of 0 settles nothing.
void OpenRow(int64_t row) {
  TransRow& r = TransTable[row];
  std::memset(&r, 0, sizeof r);
  for (TransSlot& slot : r.slot) slot.depth = kSlotUnused;
  TransBit[row >> 3] |= static_cast<uint8_t>(1 << (row & 7));
}

void NoteDepth(const TransSlot& slot, TransProbe* probe) {
  if ((slot.flags & kTransSearched) && slot.depth > probe->stored_depth) probe->stored_depth = slot.depth;
}

// Judges one slot whose lock matched: the score it settles, or kNoValue.
int32_t EvaluateSlot(TransSlot& slot, TransProbe* probe) {
  probe->hash_move = CccMakeMove(slot.from, slot.to, (slot.flags & kTransThreat) ? kMoveThreatMark : 0);
  if (slot.flags & kTransProbed) probe->probe_flag = 1;
  const int remaining = probe->depth - probe->ply;
  int32_t score = slot.score;
  // Mate scores are stored relative to the node: 15900 at ply 3 is kept as 15912 and read at ply 5
  // as 15892. A mate bound that cuts is taken whatever its depth.
  if (score >= kMateBound) {
    score -= 4 * probe->ply;
    if ((slot.flags & kTransLower) && score >= probe->beta) {
      if (slot.depth < remaining) slot.depth = static_cast<int8_t>(remaining);
      return score;
    }
  } else if (score <= -kMateBound) {
    score += 4 * probe->ply;
    if ((slot.flags & kTransUpper) && score <= probe->alpha) {
      if (slot.depth < remaining) slot.depth = static_cast<int8_t>(remaining);
      return score;
    }
  }
  // A slot searched with a smaller extension budget must be deeper by the difference: with 6
  // remaining, budget 3 now and 1 then, it needs depth 8.
  const int budget_gap = probe->budget - (slot.flags & kTransBudgetMask);
  if (slot.depth < remaining + (budget_gap > 0 ? budget_gap : 0)) return kNoValue;
  if ((slot.flags & kTransLower) && score >= probe->beta) return score;
  if ((slot.flags & kTransUpper) && score <= probe->alpha) return score;
  return kNoValue;
}

}  // namespace

const char* TransInit(int64_t bytes) {
  if (bytes < kTransMinBytes) OutError("TransInit: size too small");
  if (bytes == gTransBytes) return nullptr;
  // 4,096 bytes give 85 rows, lowered to the prime 83; the in-use bits then take 11 bytes.
  int64_t rows = bytes / static_cast<int64_t>(sizeof(TransRow));
  while (!IsOddPrime(rows)) --rows;
  FreeTable();
  // Stays 0 until both mappings succeed, so that the equal-size test cannot pass without a table.
  gTransBytes = 0;
  const int64_t bit_bytes = (rows + 7) / 8;
  TransBit = static_cast<uint8_t*>(MapSearchMemory(static_cast<size_t>(bit_bytes)));
  if (!TransBit) OutError("TransInit: out of mem (1)");
  gTransBitBytes = bit_bytes;
  const int64_t table_bytes = rows * static_cast<int64_t>(sizeof(TransRow));
  TransTable = static_cast<TransRow*>(MapSearchMemory(static_cast<size_t>(table_bytes)));
  if (!TransTable) OutError("TransInit: out of mem (2)");
  XransRows = rows;
  // ceil(2^64 / rows); 0 (plain division) for counts the method does not cover.
  TransRowReciprocal = rows < (int64_t{1} << 32) ? UINT64_MAX / static_cast<uint64_t>(rows) + 1 : 0;
  gTransBytes = bytes;

  static char text[160];
  const double kilobytes = static_cast<double>(rows) * 48 / 1024;
  std::snprintf(text, sizeof text, "TT = %6lld x %d @ %p %6lld + %8lld %7.1fk %5.2fM", static_cast<long long>(rows), 4,
                static_cast<void*>(TransTable), static_cast<long long>(bit_bytes), static_cast<long long>(table_bytes),
                kilobytes, kilobytes / 1024);
  MakeKeys();
  return text;
}

// The side to move and the castling rights stay out of these words; TransRowOf mixes them in when
// it picks the row.
void TransSetHash(posi* p) {
  if (!RandTableSet()) OutError("TransSetHash: RandTable unset");
  uint32_t lo = 0, hi = 0, pawns = 0;
  const uint8_t* board = p->board();
  for (int square = 0; square < 80; ++square) {
    const uint8_t code = board[square];
    if (code == kEmpty || code == kRim) continue;
    const int index = PieceIndex(code);
    lo ^= RandTable.lo[index][square];
    hi ^= RandTable.hi[index][square];
    if (index <= kIdxZP) pawns ^= RandTable.lo[index][square];
  }
  p->hash_lo = lo;
  p->hash_hi = hi;
  p->pawn_hash = pawns;
}

void TransClear() {
  if (TransBit) std::memset(TransBit, 0, static_cast<size_t>(gTransBitBytes));
}

int32_t XransFetch(TransProbe* probe) {
  probe->hash_move = 0;
  probe->probe_flag = 0;
  probe->stored_depth = -99;
  const posi* p = &Spine.pos[probe->ply];
  if (probe->row < 0) probe->row = TransRowOf(p);
  const int64_t row = probe->row;
  if (!RowInUse(row)) return kNoValue;
  TransSlot* slots = TransTable[row].slot;
  const uint32_t lock = p->hash_hi;
  // The always-replaced slot is tried first. If it does not settle the node, a match in slots 0 to
  // 2 still may, and its move then overwrites the hash move.
  if (slots[kAlwaysSlot].lock == lock) {
    NoteDepth(slots[kAlwaysSlot], probe);
    const int32_t score = EvaluateSlot(slots[kAlwaysSlot], probe);
    if (score != kNoValue) return score;
  }
  for (int i = 2; i >= 0; --i) {
    if (slots[i].lock != lock) continue;
    NoteDepth(slots[i], probe);
    return EvaluateSlot(slots[i], probe);
  }
  return kNoValue;
}

void XransStore(const TransProbe* probe, int32_t score) {
  uint8_t flags = static_cast<uint8_t>(probe->budget & kTransBudgetMask);
  if (probe->searched) flags |= kTransSearched;
  if (probe->probe_flag) flags |= kTransProbed;
  if (probe->hash_move & kMoveThreatMark) flags |= kTransThreat;
  // A score strictly between the bounds gets both flags and is exact. With alpha 10 and beta 50,
  // 30 sets both, 50 only the lower, 10 only the upper.
  if (score > probe->alpha) flags |= kTransLower;
  if (score < probe->beta) flags |= kTransUpper;
  int32_t stored = score;
  if (score >= kMateBound) stored += 4 * probe->ply;
  else if (score <= -kMateBound) stored -= 4 * probe->ply;

  const posi* p = &Spine.pos[probe->ply];
  TransSlot entry;
  entry.lock = p->hash_hi;
  entry.from = static_cast<uint8_t>(CccMoveFrom(probe->hash_move));
  entry.to = static_cast<uint8_t>(CccMoveTo(probe->hash_move));
  entry.flags = flags;
  entry.depth = static_cast<int8_t>(probe->depth - probe->ply);
  entry.score = static_cast<int16_t>(stored);

  const int64_t row = probe->row >= 0 ? probe->row : TransRowOf(p);
  if (!RowInUse(row)) OpenRow(row);
  TransSlot* slots = TransTable[row].slot;
  for (int i = 2; i >= 0; --i) {
    if (slots[i].lock != entry.lock) continue;
    // A shallower result does not displace a deeper one of the same position but goes to slot 3;
    // at equal depth the newer wins.
    slots[entry.depth >= slots[i].depth ? i : kAlwaysSlot] = entry;
    return;
  }
  // Depths 7, 4, 4 pick slot 2, as a tie keeps the higher index. A new depth of 3 then goes to
  // slot 3, one of 4 takes slot 2.
  int shallowest = 2;
  for (int i = 1; i >= 0; --i)
    if (slots[i].depth < slots[shallowest].depth) shallowest = i;
  if (entry.depth < slots[shallowest].depth) {
    slots[kAlwaysSlot] = entry;
    return;
  }
  // The displaced entry is copied before it is overwritten and lives on in slot 3, whose old
  // content is lost.
  slots[kAlwaysSlot] = slots[shallowest];
  slots[shallowest] = entry;
}
