// Killers and history: quiet moves that raised a node's score are tried
// early in the sibling nodes.
#include "history.h"

#include <cstring>

#include "board.h"

uint32_t Killer[kKillerPlies][2];
uint32_t XHistory[kHistorySize];
uint32_t Yistory[kHistorySize];

namespace {

constexpr uint32_t kYistoryLimit = 10000;

void PromoteKiller(uint32_t* killers, uint32_t move) {
  if (killers[0] == move) return;
  if (killers[1] == move) {
    killers[1] = killers[0];
    killers[0] = move;
  } else if (killers[0]) {
    killers[1] = move;
  } else {
    killers[0] = move;
  }
}

// Halves every counter, rounding up, and counts the total anew.
void HalveYistory() {
  uint32_t total = 0;
  for (int i = 1; i < kHistorySize; ++i) {
    Yistory[i] = (Yistory[i] + 1) / 2;
    total += Yistory[i];
  }
  Yistory[0] = total;
}

}  // namespace

void HistoryClear() {
  std::memset(Killer, 0, sizeof Killer);
  std::memset(XHistory, 0, sizeof XHistory);
  std::memset(Yistory, 0, sizeof Yistory);
}

void StoreKiller(int ply, int depth, uint32_t move) {
  move &= ~kMoveSearchMarks;
  const posi* p = &Spine.pos[ply];
  const int to = CccMoveTo(move);
  if (p->board()[to] != kEmpty) return;
  PromoteKiller(Killer[ply], move);

  const int entry = PieceIndex(p->board()[CccMoveFrom(move)]) * 80 + to;
  const int remaining = depth - ply;
  XHistory[entry] += remaining < 0 ? 1u : remaining < 24 ? 1u << remaining : 0x800000u;
  // A remaining depth below -1 adds nothing rather than a negative amount.
  const uint32_t growth = remaining >= -1 ? 8u * static_cast<uint32_t>(remaining + 1) : 0u;
  Yistory[entry] += growth;
  Yistory[0] += growth;
  if (Yistory[0] > kYistoryLimit) HalveYistory();
}
