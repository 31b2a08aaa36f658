// Mobility of knights, bishops, rooks and queens, weighted by the squares
// they reach and how safely, with trap penalties, and the danger the marked
// squares make around the enemy king.
#include <algorithm>
#include <array>
#include <cstring>

#include "activity.h"
#include "eval.h"
#include "pawns.h"
#include "side_view.h"

namespace {

// Mobility square weights, white's view, rank 8 first; the rook table has
// the seventh-rank bonus.
constexpr uint8_t kSquareWeight[64] = {
    7, 10, 12, 13, 13, 12, 10, 7,  8, 12, 17, 20, 20, 17, 12, 8,  8, 13, 20, 23, 23, 20, 13, 8,
    8, 13, 20, 23, 23, 20, 13, 8,  8, 12, 17, 20, 20, 17, 12, 8,  7, 10, 12, 13, 13, 12, 10, 7,
    6, 7, 8, 8, 8, 8, 7, 6,        6, 7, 8, 8, 8, 8, 7, 6,
};
constexpr uint8_t kRookSquareWeight[64] = {
    7, 10, 12, 13, 13, 12, 10, 7,  40, 43, 45, 47, 47, 45, 43, 40,  8, 13, 20, 23, 23, 20, 13, 8,
    8, 13, 20, 23, 23, 20, 13, 8,  8, 12, 17, 20, 20, 17, 12, 8,    7, 10, 12, 13, 13, 12, 10, 7,
    6, 7, 8, 8, 8, 8, 7, 6,        6, 7, 8, 8, 8, 8, 7, 6,
};
constexpr uint8_t kTrap[64] = {
    12, 12, 11, 11, 11, 11, 12, 12,  11, 10, 10, 9, 9, 10, 10, 11,  9, 9, 8, 8, 8, 8, 9, 9,
    9, 8, 7, 7, 7, 7, 8, 9,          7, 6, 5, 5, 5, 5, 6, 7,        4, 4, 3, 3, 3, 3, 4, 4,
    3, 2, 1, 1, 1, 1, 2, 3,          2, 1, 0, 0, 0, 0, 1, 2,
};
constexpr uint8_t kCurve[120] = {
    0,  0,  1,  1,  2,  2,  3,  3,  4,  4,  5,  5,  6,  6,  7,  7,  8,  8,  9,  9,  10, 10, 11, 11,
    12, 12, 13, 13, 14, 14, 15, 15, 15, 16, 16, 16, 17, 17, 17, 18, 18, 18, 19, 19, 19, 20, 20, 20,
    21, 21, 21, 22, 22, 22, 22, 23, 23, 23, 23, 24, 24, 24, 24, 25, 25, 25, 25, 26, 26, 26, 26, 27,
    27, 27, 27, 28, 28, 28, 28, 29, 29, 29, 29, 30, 30, 30, 30, 31, 31, 31, 31, 31, 32, 32, 32, 32,
    32, 33, 33, 33, 33, 33, 34, 34, 34, 34, 34, 34, 35, 35, 35, 35, 35, 35, 36, 36, 36, 36, 36, 36,
};

constexpr ColourSquareTable<uint8_t> kWeightBySquare = ByColourAndSquare(kSquareWeight);
constexpr ColourSquareTable<uint8_t> kRookWeightBySquare = ByColourAndSquare(kRookSquareWeight);
constexpr ColourSquareTable<uint8_t> kTrapBySquare = ByColourAndSquare(kTrap);

// Control marks of a kind: the low mark for unit 0 or 1, the high one for 2 or 3.
constexpr uint8_t kLowMark[5] = {0, 0x40, 0x10, 0x04, 0x01};
constexpr uint8_t kHighMark[5] = {0, 0x80, 0x20, 0x08, 0x02};

// The danger weight of a set of control marks, one entry per mark byte.
constexpr std::array<uint8_t, 256> kMarkWeight = [] {
  constexpr int kBitWeight[8] = {8, 16, 8, 16, 8, 16, 16, 24};
  std::array<uint8_t, 256> weights{};
  for (int marks = 0; marks < 256; ++marks)
    for (int bit = 0; bit < 8; ++bit)
      if (marks & (1 << bit)) weights[marks] = static_cast<uint8_t>(weights[marks] + kBitWeight[bit]);
  return weights;
}();

struct Reach {
  int count = 0;   // units of the squares reached
  int weight = 0;  // units times square weights
};

// One piece's walk over the squares it reaches. The piece's constants
// (its square weights, its own attack contribution, its safety field and
// its control marks) are looked up once, when the walk starts.
struct Walker {
  const posi* p;
  SideView s;
  uint8_t* marks;
  const uint8_t* weights;  // square weights of the piece's colour, by square
  int kind;
  int index;
  uint8_t own_attack;      // the piece's own share of an attack byte
  uint8_t field_shift;     // its safety field in a PackToAcc byte
  uint8_t unit_mark[4];    // control mark by unit
  Reach reach;

  Walker(const posi* position, const SideView& view, uint8_t* mark_table, const uint8_t* weight_table, int piece_kind)
      : p(position), s(view), marks(mark_table), weights(weight_table), kind(piece_kind),
        index(view.OwnIndex(piece_kind)), own_attack(IdxToAtt1[index]),
        field_shift(IdxToAccBit[index]),
        unit_mark{kLowMark[piece_kind], kLowMark[piece_kind], kHighMark[piece_kind], kHighMark[piece_kind]} {}

  int Weight(int square) const { return weights[square]; }
  int Field(uint8_t enemy_att, uint8_t own_att) const { return (SafetyOf(enemy_att, own_att) >> field_shift) & 3; }
  // Safety of the piece moving to the square (its own attack taken out);
  // a square the enemy does not attack is safe (2) through the table.
  int MoveUnit(int square) const {
    return Field(s.enemy_att[square], static_cast<uint8_t>(s.own_att[square] - own_attack));
  }
  // Safety with the own side's full attack byte, for squares seen through.
  int XrayUnit(int square) const { return Field(s.enemy_att[square], s.own_att[square]); }
  int CaptureUnit(int square) const {
    const int victim = CccKindOf(p->board()[square]);
    if (kind == kQueen) return victim == kQueen ? 2 : MoveUnit(square);
    if (kind == kRook) return victim <= kBishop ? MoveUnit(square) : victim == kRook ? 2 : 3;
    return victim == kPawn ? MoveUnit(square) : victim <= kBishop ? 2 : 3;
  }
  void Count(int square, int unit) {
    reach.count += unit;
    reach.weight += unit * Weight(square);
    marks[square] |= unit_mark[unit];
  }
};

bool BishopSeesThrough(const SideView& s, uint8_t code) {
  return s.IsEnemy(code) || code == s.Own(kKnight) || code == s.Own(kRook);
}

bool RookSeesThrough(const SideView& s, uint8_t code, bool forward) {
  if (s.IsEnemy(code)) return code != s.Enemy(kPawn);
  if (code == s.Own(kRook)) return true;
  return forward && (code == s.Own(kKnight) || code == s.Own(kBishop) || code == s.Own(kQueen));
}

// A bishop or rook ray: squares up to the first piece, which counts when it
// is an enemy; then, through pieces of the continuation set, weight only up
// to and including the next enemy piece.
//
// The rays and the piece score are inlined into each kind's walk so that the
// walker stays a local object: the compiler then keeps its fields in
// registers, which it may not do behind a pointer, since a store into the
// byte-wide mark table might alias them.
template <int kKind>
[[gnu::always_inline]] inline void SliderRay(Walker* w, int from, int step, bool forward) {
  auto sees_through = [&](uint8_t code) {
    return kKind == kBishop ? BishopSeesThrough(w->s, code) : RookSeesThrough(w->s, code, forward);
  };
  const uint8_t* board = w->p->board();
  int q = from + step;
  for (; board[q] == kEmpty; q += step) w->Count(q, w->MoveUnit(q));
  uint8_t code = board[q];
  if (code == kRim) return;
  if (w->s.IsEnemy(code)) w->Count(q, w->CaptureUnit(q));
  while (sees_through(code)) {
    for (q += step; board[q] == kEmpty; q += step) w->reach.weight += w->XrayUnit(q) * w->Weight(q);
    code = board[q];
    if (code == kRim) return;
    if (w->s.IsEnemy(code)) {
      w->reach.weight += w->XrayUnit(q) * w->Weight(q);
      return;
    }
  }
}

void KnightJumps(Walker* w, int from) {
  for (int i = 8; i < 16; ++i) {
    const int q = from + CccOffset[i];
    const uint8_t code = w->p->board()[q];
    if (code == kEmpty) w->Count(q, w->MoveUnit(q));
    else if (w->s.IsEnemy(code)) w->Count(q, w->CaptureUnit(q));
  }
}

void BishopRays(Walker* w, int from) {
  for (int i = 0; i < 4; ++i) SliderRay<kBishop>(w, from, CccOffset[i], false);
}

void RookRays(Walker* w, int from) {
  SliderRay<kRook>(w, from, w->s.forward, true);
  SliderRay<kRook>(w, from, -w->s.forward, false);
  w->reach.weight *= 2;  // the file counts twice
  SliderRay<kRook>(w, from, 1, false);
  SliderRay<kRook>(w, from, -1, false);
}

void QueenRays(Walker* w, int from) {
  for (int i = 0; i < 8; ++i) {
    for (int q = from + CccOffset[i];; q += CccOffset[i]) {
      const uint8_t code = w->p->board()[q];
      if (code != kEmpty && !w->s.IsEnemy(code)) break;
      w->Count(q, code == kEmpty ? w->MoveUnit(q) : w->CaptureUnit(q));
      if (code != kEmpty) break;
    }
  }
}

// The rook's seventh-rank table applies while the enemy king stands on its
// back rank or on g7/h7 (from white's view).
bool RookTableApplies(const posi* p, const SideView& s) {
  const int king = s.White(*p->list(s.EnemyIndex(kKing)));
  return Rank(king) == 7 || king == 67 || king == 68;
}

[[gnu::always_inline]] inline int PieceScore(const Walker& w, int square, int g) {
  static constexpr int kNum[5] = {0, 3, 1, 5, 5}, kShift[5] = {0, 2, 1, 4, 4};
  const int v = ((((w.reach.weight * kNum[w.kind]) >> kShift[w.kind]) * g) + 128) >> 8;
  int score = kCurve[std::min(v, 119)];
  const int own = AttToNum[w.s.own_att[square]], enemy = AttToNum[w.s.enemy_att[square]];
  if (own <= enemy) score -= 5 * enemy + 2;
  const int units = w.reach.count;
  if (units >= 3) return score;
  if (w.kind == kKnight && KnightOutpostWeight(w.s.colour, square) > 0 && (w.s.own_att[square] & 0xC0)) return score;
  const int trap = kTrapBySquare[w.s.colour][square];
  const bool safe = w.XrayUnit(square) != 0;
  if (units == 2) return score - trap;
  if (units == 1) return score - 2 * trap - (safe ? 0 : 6);
  return score - 3 * trap - (safe ? 0 : 21);
}

// The mobility of one kind of piece of a side; the walk adds the squares a
// piece reaches to its Reach.
template <void (*kWalk)(Walker*, int)>
int KindMobility(const posi* p, const SideView& s, uint8_t* marks, const uint8_t* weights, int kind, int g) {
  const uint8_t* sq = p->list(s.OwnIndex(kind));
  if (*sq == 0) return 0;
  Walker w(p, s, marks, weights, kind);
  int sum = 0;
  for (; *sq; ++sq) {
    w.reach = {};
    kWalk(&w, *sq);
    sum += PieceScore(w, *sq, g);
  }
  return sum;
}

int SideMobility(const posi* p, int colour, uint8_t* marks) {
  const SideView s = MakeSideView(p, colour);
  const int g = (512 - p->stage[2]) >> 1;
  const uint8_t* weights = kWeightBySquare[colour].data();
  const uint8_t* rook_weights = RookTableApplies(p, s) ? kRookWeightBySquare[colour].data() : weights;
  return KindMobility<KnightJumps>(p, s, marks, weights, kKnight, g) +
         KindMobility<BishopRays>(p, s, marks, weights, kBishop, g) +
         KindMobility<RookRays>(p, s, marks, rook_weights, kRook, g) +
         KindMobility<QueenRays>(p, s, marks, weights, kQueen, g);
}

// The enemy's marks on the lines and jumps around a king.
int KingDanger(const posi* p, int colour, const uint8_t* enemy_marks) {
  const SideView s = MakeSideView(p, colour);
  const uint8_t* board = p->board();
  const uint32_t enemy = s.EnemyWood(p);
  const int king = *p->list(s.OwnIndex(kKing));
  int total = 0;
  // The marks up to and including the first piece of each line, unless an
  // enemy piece.
  auto lines = [&](int first, int last, uint8_t mask) {
    for (int i = first; i < last; ++i) {
      for (int q = king + CccOffset[i];; q += CccOffset[i]) {
        const uint8_t code = board[q];
        if (code == kRim || s.IsEnemy(code)) break;
        total += kMarkWeight[enemy_marks[q] & mask];
        if (code != kEmpty) break;
      }
    }
  };
  if (CountOf(enemy, kBishop) + CountOf(enemy, kQueen) > 0) lines(0, 4, 0x33);
  if (CountOf(enemy, kRook) + CountOf(enemy, kQueen) > 0) lines(4, 8, 0x0F);
  if (CountOf(enemy, kKnight) > 0) {
    for (int i = 8; i < 16; ++i) {
      const int q = king + CccOffset[i];
      const uint8_t code = board[q];
      if (code != kRim && !s.IsEnemy(code)) total += kMarkWeight[enemy_marks[q] & 0xC0];
    }
  }
  return total > 12 ? total - 12 : 0;
}

}  // namespace

void Activity(const posi* p) {
  if (!p->scanned) OutError("Activity: not scanned");
  uint8_t marks[2][80];
  std::memset(marks, 0, sizeof marks);
  Edat[11] = SideMobility(p, 0, marks[0]);
  Edat[12] = SideMobility(p, 1, marks[1]);
  Edat[13] = KingDanger(p, 0, marks[1]);
  Edat[14] = KingDanger(p, 1, marks[0]);
}
