// King safety: attacks on the squares around the king, the danger its
// lines carry, the pawn shelter in front of it and the castled position.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>

#include "activity.h"
#include "eval.h"
#include "side_view.h"

namespace {

// Shelter values by shelter count 0 to 24.
constexpr int kShelter[25] = {-16, -14, -12, -10, -8, -6, -4, -2, 0,  2,  4,  6, 7,
                              8,   10,  11,  12,  13, 13, 14, 14, 14, 14, 14, 14};

// King placement penalty by square, rank 8 first (the same for both colours).
constexpr uint8_t kPlacement[64] = {
    0, 0, 3, 5, 5, 3, 0, 0,       0, 2, 6, 9, 9, 6, 2, 0,       5, 9, 13, 15, 15, 13, 9, 5,
    12, 15, 18, 22, 22, 18, 15, 12, 12, 15, 18, 22, 22, 18, 15, 12, 5, 9, 13, 15, 15, 13, 9, 5,
    0, 2, 6, 9, 9, 6, 2, 0,       0, 0, 3, 5, 5, 3, 0, 0,
};

// Weight of an enemy attack byte on a square next to the king.
constexpr int ZoneWeight(int att) {
  if (att & 0x02) return ((att & 0xC1) ? 48 : 20) + ((att & 0x3C) ? 18 : 0);
  const int rooks = (att & 0x0C) == 0x0C ? 38 : (att & 0x08) ? 24 : (att & 0x04) ? 14 : 0;
  return rooks + ((att & 0x30) ? 8 : 0);
}

// The same by attack byte, one load in place of the tests.
constexpr auto kZoneWeight = [] {
  std::array<uint8_t, 256> weight{};
  for (int att = 0; att < 256; ++att) weight[att] = static_cast<uint8_t>(ZoneWeight(att));
  return weight;
}();

// Square numbers as pointer-wide values, so that board[king + step] needs
// neither a sign extension nor an addition of its own.
using Index = std::ptrdiff_t;

// The share in quarters of a zone square's weight that counts, by colour
// and board code: none off the board, half under an own pawn, three
// quarters under another own piece, all of it otherwise (every code is
// below 64).
constexpr auto kZoneShare = [] {
  std::array<std::array<uint8_t, 64>, 2> share{};
  for (int code = 0; code < 64; ++code) {
    share[0][code] = code == kRim ? 0 : code == kWP ? 2 : (code & 0x10) ? 3 : 4;
    share[1][code] = code == kRim ? 0 : code == kZP ? 2 : (code & 0x01) ? 3 : 4;
  }
  return share;
}();

// The weight of an enemy attack on a square next to the king, without a
// branch: an unattacked square weighs 0, and the halving where the own
// side defends twice and the share by the square's piece are arithmetic.
template <int colour>
int ZoneSquare(const posi* p, const SideView& s, Index q) {
  const int h = kZoneWeight[s.enemy_att[q]] >> (s.own_att[q] >= 2 ? 1 : 0);
  return (h * kZoneShare[colour][p->board()[q]]) >> 2;
}

// The enemy's attacks on the squares next to the king. A rank beyond the
// board's edge is left out as a whole (its squares lie outside the attack
// tables); the rim squares beside the board count 0 by their share.
template <int colour>
int Zone(const posi* p, Index king) {
  const SideView s = MakeSideView(p, colour);
  int sum = ZoneSquare<colour>(p, s, king - 1) + ZoneSquare<colour>(p, s, king + 1);
  if (king >= 10) {
    sum += ZoneSquare<colour>(p, s, king - 11) + ZoneSquare<colour>(p, s, king - 10) +
           ZoneSquare<colour>(p, s, king - 9);
  }
  if (king < 70) {
    sum += ZoneSquare<colour>(p, s, king + 9) + ZoneSquare<colour>(p, s, king + 10) +
           ZoneSquare<colour>(p, s, king + 11);
  }
  return std::max(sum - 5, 0);
}

// Whether a board code is one of a colour's pawns, knights and bishops, by
// colour and code (every code, the empty square's 0x20 included, is below
// 64).
constexpr auto kShieldCodes = [] {
  std::array<std::array<uint8_t, 64>, 2> shields{};
  for (uint8_t code : {kWP, kWN, kWB}) shields[0][code] = 1;
  for (uint8_t code : {kZP, kZN, kZB}) shields[1][code] = 1;
  return shields;
}();

int Shields(const posi* p, const SideView& s, Index square) { return kShieldCodes[s.colour][p->board()[square]]; }

// Pawns, knights and bishops in front of the king.
template <int colour>
int ShelterCount(const posi* p, Index king) {
  const SideView s = MakeSideView(p, colour);
  const Index f = s.forward;
  return 8 * Shields(p, s, king + f) + 4 * Shields(p, s, king + f - 1) + 4 * Shields(p, s, king + f + 1) +
         4 * Shields(p, s, king + 2 * f) + 2 * Shields(p, s, king + 2 * f - 1) + 2 * Shields(p, s, king + 2 * f + 1);
}

enum Wing : uint8_t { kOffWing, kKingSide, kQueenSide };

constexpr Wing WingOf(int white_king) {
  switch (white_king) {
    case 6: case 7: case 8: case 17: case 18: return kKingSide;
    case 1: case 2: case 3: case 11: case 12: return kQueenSide;
    default: return kOffWing;
  }
}

// The wing of a king by colour and square, and the placement penalty by
// square, so that the castled-position term reads them without turning the
// square to white's view.
constexpr auto kWingBySquare = [] {
  std::array<std::array<Wing, 80>, 2> wing{};
  for (int square = 0; square < 80; ++square) {
    wing[0][square] = WingOf(square);
    wing[1][square] = WingOf(Mirror18(square));
  }
  return wing;
}();
constexpr auto kPlacementBySquare = [] {
  std::array<uint8_t, 80> penalty{};
  for (int square = 0; square < 80; ++square)
    if (File(square) >= 1 && File(square) <= 8) penalty[square] = kPlacement[TableIndex(square)];
  return penalty;
}();

// A king-side square in white's view (rank 1 and 2 squares up to h3) turned
// to the real square of a colour's wing: [colour][queen_side][square].
constexpr auto kWingSquare = [] {
  std::array<std::array<std::array<uint8_t, 30>, 2>, 2> real{};
  for (int colour = 0; colour < 2; ++colour)
    for (int queen_side = 0; queen_side < 2; ++queen_side)
      for (int square = 0; square < 30; ++square) {
        const int side = queen_side ? MirrorAH(square) : square;
        real[colour][queen_side][square] = static_cast<uint8_t>(colour ? Mirror18(side) : side);
      }
  return real;
}();

// The pawn and bishop shape of a castled wing; colour and wing are template
// arguments so that the wing's squares are constants.
template <int colour, int queen_side>
int WingShape(const posi* p) {
  const SideView s = MakeSideView(p, colour);
  const std::array<uint8_t, 30>& real = kWingSquare[colour][queen_side];
  auto holds = [&](int square, int kind) { return p->board()[real[square]] == s.Own(kind); };
  const int bits = holds(18, kPawn) * 1 + holds(17, kPawn) * 2 + holds(16, kPawn) * 4 + holds(28, kPawn) * 8 +
                   holds(27, kPawn) * 16;
  const int king = *p->list(s.OwnIndex(kKing));
  auto king_on = [&](int square) { return king == real[square]; };
  auto bishop_f1 = [&] { return holds(6, kBishop); };
  auto bishop_h1 = [&] { return holds(8, kBishop); };
  auto bishop_g2 = [&] { return holds(17, kBishop); };
  switch (bits) {
    case 3: return 9;
    case 6: return 13;
    case 7: return (king_on(8) ? 14 : king_on(7) ? 25 : king_on(6) ? 15 : 0) + (bishop_f1() ? 4 : 0);
    case 13: return -10;
    case 14:
      return (king_on(18) ? 3 : king_on(8) ? 12 : king_on(7) ? 18 : king_on(6) ? 10 : 0) + (bishop_f1() ? 6 : 0);
    case 17: return bishop_g2() ? 5 : 0;
    case 18: case 19: case 26: return 5;
    case 20: return std::max(0, -4 + (bishop_h1() ? 8 : 0) + (bishop_g2() ? 14 : 0));
    case 21: case 28: return (bishop_h1() ? 8 : 0) + (bishop_g2() ? 14 : 0);
    case 22: return 20;
    default: return (bits & (2 | 16)) ? 0 : -10;
  }
}

// The castled-position term of a king.
template <int colour>
int Castled(const posi* p, Index king) {
  const SideView s = MakeSideView(p, colour);
  const Wing wing = kWingBySquare[s.colour][king];
  const int corner = s.White(wing == kQueenSide ? 1 : 8);
  if (wing == kOffWing || p->board()[corner] == s.Own(kRook)) {
    const int penalty = kPlacementBySquare[king];
    return CountOf(s.EnemyWood(p), kQueen) > 0 ? -2 * penalty : -penalty;
  }
  if (wing == kKingSide) return WingShape<colour, 0>(p);
  return (3 * WingShape<colour, 1>(p)) >> 2;
}

// The colour is a template argument so that its piece codes, lists and
// tables fold into the code.
template <int colour>
int32_t KingSafety(const posi* p) {
  const SideView s = MakeSideView(p, colour);
  const int o = p->stage[0], m = p->stage[1], e = p->stage[2];
  const Index king = *p->list(s.OwnIndex(kKing));
  const int32_t f = (e + 2 * o + 4 * m) >> 3;
  int32_t a = f * (-2 * Edat[13 + colour] - Zone<colour>(p, king));
  const uint32_t enemy = s.EnemyWood(p);
  if (m >= 1 && CountOf(enemy, kRook) + CountOf(enemy, kQueen) > 0) {
    const int shelter = kShelter[ShelterCount<colour>(p, king)];
    a += (CountOf(enemy, kQueen) > 0 ? shelter : shelter >> 1) * m;
  }
  const int r = m + (o >> 1) - e;
  if (r < 1) return (a + 128) >> 8;
  return (a + Castled<colour>(p, king) * r + 128) >> 8;
}

}  // namespace

int et_de(const posi* p, int colour, int queen_side) {
  if (colour == 0) return queen_side ? WingShape<0, 1>(p) : WingShape<0, 0>(p);
  return queen_side ? WingShape<1, 1>(p) : WingShape<1, 0>(p);
}

void NewKingVal(const posi* p) {
  Edat[19] = KingSafety<0>(p);
  Edat[20] = KingSafety<1>(p);
}
