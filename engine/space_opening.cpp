// Control of the centre (space) and the opening rules about knights in
// front of c-pawns, the f-pawn push and pawn chains.
#include <array>
#include <cstddef>
#include <cstdint>

#include "activity.h"
#include "eval.h"
#include "squares.h"

namespace {

// Space weights on files c to f, ranks 2 to 7 (rank 2 first).
constexpr int kSpaceWeight[6][4] = {
    {8, 12, 12, 8}, {12, 16, 16, 12}, {20, 34, 34, 20}, {20, 34, 34, 20}, {12, 16, 16, 12}, {8, 12, 12, 8},
};

// Space curve by the difference of the two attack bytes (1 to 255).
constexpr int SpaceCurve(int d) {
  constexpr int kLow[7] = {0, 90, 115, 130, 141, 148, 154};
  constexpr int kHigh[8] = {179, 183, 185, 186, 192, 195, 197, 199};  // 16 to 23
  if (d < 7) return kLow[d];
  if (d < 16) return 160;
  if (d < 24) return kHigh[d - 16];
  return d < 64 ? 203 : 225;
}
// The curve of both colours packed in one word and indexed by the
// difference of the attack bytes plus 255: white's value in the high half
// where white attacks more, black's in the low half where black does. Each
// half's sum over the 24 squares stays below 2^17, so one multiply-add per
// square accumulates both sides without a branch.
constexpr std::array<uint64_t, 511> kPackedSpaceCurve = [] {
  std::array<uint64_t, 511> curve{};
  for (int d = 1; d < 256; ++d) {
    curve[255 + d] = static_cast<uint64_t>(SpaceCurve(d)) << 32;
    curve[255 - d] = static_cast<uint64_t>(SpaceCurve(d));
  }
  return curve;
}();

enum : int {
  kC2 = 13, kD2 = 14, kE2 = 15, kF2 = 16, kC3 = 23, kD3 = 24, kE3 = 25, kF3 = 26,
  kC4 = 33, kD4 = 34, kE4 = 35, kF4 = 36, kC5 = 43, kD5 = 44, kE5 = 45, kF5 = 46,
  kC6 = 53, kD6 = 54, kE6 = 55, kF6 = 56, kC7 = 63, kD7 = 64, kE7 = 65, kF7 = 66,
};

constexpr int SpaceWeight(int square) { return kSpaceWeight[square / 10 - 1][square % 10 - 3]; }

// The packed curve values of a group of squares of one space weight: the
// weight multiplies their sum once.
template <int kWeight, int... kSquares>
uint64_t WeightedCurves(const posi* p) {
  static_assert(((SpaceWeight(kSquares) == kWeight) && ...));
  // Pointer-wide differences index the curve's middle without sign extensions.
  const uint64_t* curve = kPackedSpaceCurve.data() + 255;
  const uint64_t sum = (curve[std::ptrdiff_t{p->watt[kSquares]} - std::ptrdiff_t{p->zatt[kSquares]}] + ...);
  return kWeight * sum;
}

}  // namespace

void Space(const posi* p) {
  const uint64_t both = WeightedCurves<8, kC2, kF2, kC7, kF7>(p) +
                        WeightedCurves<12, kD2, kE2, kD7, kE7, kC3, kF3, kC6, kF6>(p) +
                        WeightedCurves<16, kD3, kE3, kD6, kE6>(p) + WeightedCurves<20, kC4, kF4, kC5, kF5>(p) +
                        WeightedCurves<34, kD4, kE4, kD5, kE5>(p);
  Edat[16] = static_cast<int32_t>((both >> 32) >> 10);
  Edat[17] = static_cast<int32_t>(static_cast<uint32_t>(both) >> 10);
}

int32_t OpenVal(const posi* p) {
  const uint8_t* b = p->board();
  auto pawn_any = [&](int square) { return b[square] == kWP || b[square] == kZP; };
  int32_t v = 0;
  if (b[kC3] == kWN && (b[kD4] == kWP || pawn_any(kD5))) {
    if (b[kC4] == kWP) v += 7;
    if (b[kC2] == kWP) v -= 12;
  }
  if (b[kC6] == kZN && (b[kD5] == kZP || pawn_any(kD4))) {
    if (b[kC5] == kZP) v -= 7;
    if (b[kC7] == kZP) v += 12;
  }
  if (b[kF4] == kWP && b[kF3] == kWN && (b[kE4] == kWP || b[kE5] == kWP)) v += 7;
  if (b[kF5] == kZP && b[kF6] == kZN && (b[kE5] == kZP || b[kE4] == kZP)) v -= 7;
  if (b[kC5] == kWP && b[kD4] == kWP) {
    if (b[kE7] == kZP || b[kE6] == kZP || b[kE5] == kZP) v -= 18;
    else if (b[kE4] == kZP) v -= 12;
  }
  if (b[kC4] == kZP && b[kD5] == kZP) {
    if (b[kE2] == kWP || b[kE3] == kWP || b[kE4] == kWP) v += 18;
    else if (b[kE5] == kWP) v += 12;
  }
  return v;
}
