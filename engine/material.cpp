// Material balance with the planned piece values, the trade penalty, the
// lost-queen rule and the advantage bonus, behind a small per-search cache.
#include <algorithm>

#include "eval.h"

namespace {

constexpr int kWoodSlotBits = 10;
constexpr int kWoodEntries = 1 << kWoodSlotBits;  // direct-mapped
constexpr uint32_t kNoCounter = 0xFFFFFFFF;  // no material counter has bits 20-31 set
constexpr int32_t kWoodLimit = 7000;
constexpr uint32_t kPieceNibbles = 0xFFFF0;   // knights, bishops, rooks and queens

// Both counters in one key, so that a hit is one comparison.
uint64_t WoodKey(uint32_t white, uint32_t black) { return uint64_t{white} << 32 | black; }
constexpr uint64_t kNoWoodKey = uint64_t{kNoCounter} << 32 | kNoCounter;

struct WoodEntry {
  uint64_t key = kNoWoodKey;
  int32_t value = 0;
};
WoodEntry WoodCache[kWoodEntries];

int Nibble(uint32_t counter, int kind) { return static_cast<int>((counter >> (4 * kind)) & 15); }

int Slot(uint32_t white, uint32_t black) {
  const uint32_t h = (3 * white + black) * 0x9E3779B1u;
  return static_cast<int>(h >> (32 - kWoodSlotBits));
}

// Knights, bishops, rooks and queens of one colour with the planned values.
int32_t PieceWood(uint32_t counter, int colour) {
  int32_t sum = 0;
  for (int kind = 1; kind <= 4; ++kind) sum += Nibble(counter, kind) * PlanWood[2 * kind + colour];
  return sum;
}

// Pieces and pawns of both sides captured since the root.
int32_t CapturedSinceRoot(uint32_t white, uint32_t black) {
  int32_t captured = 0;
  for (int kind = 0; kind <= 4; ++kind) {
    captured += Nibble(PlanRootWood[0], kind) - Nibble(white, kind);
    captured += Nibble(PlanRootWood[1], kind) - Nibble(black, kind);
  }
  return captured;
}

// The engine side lost its queen since the root: a lead grows by up to 100,
// a deficit grows by 10. Computed on the balance seen from the engine side.
int32_t LostQueenShift(int32_t mine) { return std::clamp((mine >> 2) - 10, -10, 100); }

int32_t AdvantageBonus(int32_t lead, int32_t loser_pieces, int32_t winner_pawns) {
  const int32_t factor = std::max((2400 - loser_pieces) >> 4, 0) + std::min((3 * winner_pawns) >> 4, 100);
  return (std::min(lead - 50, 512) * factor) >> 9;
}

// Kept out of line: the caches answer nearly every call.
[[gnu::noinline]] int32_t ComputeWood(uint32_t white, uint32_t black) {
  if (Spine.pos[0].hash_lo != PlanHash0) OutError("WoodXlat: Planner not called");
  const int32_t w = PieceWood(white, 0), b = PieceWood(black, 1);
  const int32_t pawns_w = Nibble(white, 0) * PlanWood[0], pawns_b = Nibble(black, 0) * PlanWood[1];
  const int32_t trade = (CapturedSinceRoot(white, black) * OptsTree.trade_penalty + 1) >> 1;
  int32_t r = w + pawns_w - b - pawns_b - (PlanMineWhite ? trade : -trade);
  if (((white | black) & kPieceNibbles) != 0) {
    const uint32_t mine_root = PlanRootWood[PlanMineWhite ? 0 : 1];
    const uint32_t mine_now = PlanMineWhite ? white : black;
    if (Nibble(mine_root, 4) > 0 && Nibble(mine_now, 4) == 0)
      r += PlanMineWhite ? LostQueenShift(r) : -LostQueenShift(-r);
    if (r > 50) r += AdvantageBonus(r, b, pawns_w);
    else if (r < -50) r -= AdvantageBonus(-r, w, pawns_b);
  }
  return std::clamp(r, -kWoodLimit, kWoodLimit);
}

// A cache miss: the value computed and kept. Out of line, so that a hit
// saves no registers.
[[gnu::noinline]] int32_t KeepWood(WoodEntry& entry, uint64_t key, uint32_t white, uint32_t black) {
  entry = {key, ComputeWood(white, black)};
  return entry.value;
}

// The value from the cache, computed and kept on a miss.
int32_t CachedWood(uint32_t white, uint32_t black) {
  WoodEntry& entry = WoodCache[Slot(white, black)];
  const uint64_t key = WoodKey(white, black);
  if (entry.key == key) return entry.value;
  return KeepWood(entry, key, white, black);
}

}  // namespace

WoodMemo LastWood = {kNoCounter, kNoCounter, 0};

void WoodXClear() {
  for (WoodEntry& entry : WoodCache) entry = {kNoWoodKey, 0};
  LastWood = {kNoCounter, kNoCounter, 0};
}

namespace {

// WoodXlatAnew on a cache miss, out of line for the same reason as KeepWood.
[[gnu::noinline]] int32_t KeepLastWood(WoodEntry& entry, uint64_t key, uint32_t white, uint32_t black) {
  LastWood = {white, black, KeepWood(entry, key, white, black)};
  return LastWood.value;
}

}  // namespace

int32_t WoodXlatAnew(uint32_t white, uint32_t black) {
  WoodEntry& entry = WoodCache[Slot(white, black)];
  const uint64_t key = WoodKey(white, black);
  if (entry.key != key) return KeepLastWood(entry, key, white, black);
  LastWood = {white, black, entry.value};
  return entry.value;
}

int32_t WoodXlatAhead(uint32_t white, uint32_t black) { return CachedWood(white, black); }
