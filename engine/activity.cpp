// Mobility of knights, bishops, rooks and queens, weighted by the squares
// they reach and how safely, with trap penalties, and the danger the marked
// squares make around the enemy king.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstring>
#include <iterator>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

// The largest scaled weight a piece can reach: at most 27 squares on its
// lines (a rook's file counted twice), each at most 3 units of the largest
// square weight (the rook table's seventh rank), scaled by at most 3/4
// (knights and bishops) and by the game stage's factor of at most 256/256.
constexpr int kMaxSquareWeight = std::max(*std::max_element(std::begin(kRookSquareWeight), std::end(kRookSquareWeight)),
                                          *std::max_element(std::begin(kSquareWeight), std::end(kSquareWeight)));
constexpr int kMaxScaledWeight = 2 * 27 * 3 * kMaxSquareWeight * 3 / 4;

// The curve held flat at its last value up to the largest scaled weight, so
// that a piece's look-up needs no clamp.
constexpr std::array<uint8_t, kMaxScaledWeight + 1> kFlatCurve = [] {
  std::array<uint8_t, kMaxScaledWeight + 1> curve{};
  for (int v = 0; v <= kMaxScaledWeight; ++v) curve[v] = kCurve[std::min(v, 119)];
  return curve;
}();

// A reached square adds its units to a piece's count and its units times
// the square weight to its weight: both sums are kept in one word, the
// count in the high half, by multiplying the units with a square's weight
// plus one count step.
constexpr uint32_t kCountStep = 1 << 16;
constexpr uint32_t kWeightMask = kCountStep - 1;

constexpr ColourSquareTable<uint32_t> WithCountStep(const uint8_t (&weights)[64], uint32_t factor = 1) {
  uint32_t packed[64] = {};
  for (int i = 0; i < 64; ++i) packed[i] = factor * weights[i] + kCountStep;
  return ByColourAndSquare(packed);
}

constexpr ColourSquareTable<uint32_t> kWeightBySquare = WithCountStep(kSquareWeight);
constexpr ColourSquareTable<uint32_t> kRookWeightBySquare = WithCountStep(kRookSquareWeight);
// The same with the weights doubled, for a rook's file, which counts twice.
constexpr ColourSquareTable<uint32_t> kDoubleWeightBySquare = WithCountStep(kSquareWeight, 2);
constexpr ColourSquareTable<uint32_t> kDoubleRookWeightBySquare = WithCountStep(kRookSquareWeight, 2);
constexpr ColourSquareTable<uint8_t> kTrapBySquare = ByColourAndSquare(kTrap);

// Control marks of a kind: the low mark for unit 0 or 1, the high one for 2 or 3.
constexpr uint8_t kLowMark[5] = {0, 0x40, 0x10, 0x04, 0x01};
constexpr uint8_t kHighMark[5] = {0, 0x80, 0x20, 0x08, 0x02};

// The danger weight of the control marks of a mark byte that the mask
// keeps, one entry per mark byte: one table per mask spares the masking.
constexpr std::array<uint8_t, 256> MarkWeights(uint8_t mask) {
  constexpr int kBitWeight[8] = {8, 16, 8, 16, 8, 16, 16, 24};
  std::array<uint8_t, 256> weights{};
  for (int marks = 0; marks < 256; ++marks)
    for (int bit = 0; bit < 8; ++bit)
      if (marks & mask & (1 << bit)) weights[marks] = static_cast<uint8_t>(weights[marks] + kBitWeight[bit]);
  return weights;
}
constexpr std::array<uint8_t, 256> kDiagonalMarkWeight = MarkWeights(0x33);    // bishops and queens
constexpr std::array<uint8_t, 256> kOrthogonalMarkWeight = MarkWeights(0x0F);  // rooks and queens
constexpr std::array<uint8_t, 256> kKnightMarkWeight = MarkWeights(0xC0);

// Square numbers as the walks use them: a pointer-wide type, so that
// board[q] needs no sign extension of q.
using Index = std::ptrdiff_t;

// The steps of the lines (diagonal, orthogonal, both) and the knight's
// jumps, as constants so that unrolled walks address squares directly.
constexpr Index kDiagonalSteps[4] = {11, -11, 9, -9};
constexpr Index kOrthogonalSteps[4] = {10, -10, 1, -1};
constexpr Index kLineSteps[8] = {11, -11, 9, -9, 10, -10, 1, -1};
constexpr Index kKnightJumps[8] = {21, -21, 19, -19, 12, -12, 8, -8};

// What a piece reaches: the squares it counts (count and weight packed,
// see kCountStep) and the weight of the squares it sees through to (the
// count half of that word is not used).
struct Reach {
  uint32_t counted = 0;
  uint32_t seen = 0;

  int Count() const { return static_cast<int>(counted >> 16); }
  int Weight() const { return static_cast<int>((counted + seen) & kWeightMask); }
};

// The piece codes of one colour's side, known at compile time.
template <int kColour>
struct Colour {
  static constexpr int kForward = kColour ? -10 : 10;
  static constexpr uint8_t kEnemyBit = kColour ? 0x10 : 0x01;
  static constexpr uint8_t Own(int kind) { return static_cast<uint8_t>(kColour ? 0x01 + 2 * kind : 0x10 + 2 * kind); }
  static constexpr uint8_t Enemy(int kind) { return static_cast<uint8_t>(kColour ? 0x10 + 2 * kind : 0x01 + 2 * kind); }
  static constexpr bool IsEnemy(uint8_t code) { return (code & kEnemyBit) != 0; }
};

// The safety field (2 safe, 1 even exchange, 0 unsafe) of a piece moving
// to a square, by the square's two attack bytes [enemy * 256 + own], with
// the piece's own share of the own byte already taken out: one load in
// place of the subtraction, the safety look-up and the field's extraction.
// One table per class of mover (knights and bishops share theirs), filled
// from SafetyAcc by ActivityInit.
struct MoveUnitTables {
  uint8_t minor[256 * 256];
  uint8_t rook[256 * 256];
  uint8_t queen[256 * 256];
};

// What a piece of a colour and kind adds when its move, jump or ray ends on
// a square with this board code: the safety of a move there (kMoveUnit)
// for an empty square and for a victim that may defend itself, a fixed unit
// for a victim worth at least as much, and nothing (kNoUnit) for an own
// piece or the rim.
constexpr uint8_t kMoveUnit = 4;
constexpr uint8_t kNoUnit = 5;
template <int kColour>
constexpr uint8_t ReachUnitOf(int kind, uint8_t code) {
  if (code == kEmpty) return kMoveUnit;
  if (!Colour<kColour>::IsEnemy(code)) return kNoUnit;
  const int victim = CccKindOf(code);
  if (kind == kQueen) return victim == kQueen ? 2 : kMoveUnit;
  if (kind == kRook) return victim <= kBishop ? kMoveUnit : victim == kRook ? 2 : 3;
  return victim == kPawn ? kMoveUnit : victim <= kBishop ? 2 : 3;
}

// Each side's control marks by square, with a margin on both sides of the
// board so that a line or a knight's jump from any square stays inside.
constexpr Index kMarkMargin = 24;
constexpr Index kMarkSpan = 128;
static_assert(kMarkMargin >= 21 && kMarkSpan - kMarkMargin >= 80 + 21);

// The tables the walks and the piece scores read, and the control marks of
// one evaluation, in one record that ActivityInit fills (the small tables
// copied from their constant sources below): position-independent code
// needs a register, or a reload from the stack, for the address of each
// table apart, where one register reaches every table of the record. (The
// attack pairs stay on the stack, which the rest of the search keeps in the
// cache.)
struct MobilityTables {
  // White's, black's, and the unread ones: where a knight or bishop whose
  // marks the king danger cannot read puts them, so that every piece walks
  // the same code (never cleared, never read).
  uint8_t marks[3][kMarkSpan];

  std::array<uint8_t, 256> ray_end;                  // kRayEnd
  std::array<uint8_t, 256> diagonal_mark_weight;     // kDiagonalMarkWeight
  std::array<uint8_t, 256> orthogonal_mark_weight;   // kOrthogonalMarkWeight
  std::array<uint8_t, 256> knight_mark_weight;       // kKnightMarkWeight
  uint8_t unit_mark[5][4];                           // a kind's control mark by unit
  // What a piece reaching a square adds, by colour, kind and the board code
  // there (see ReachUnitOf).
  uint8_t reach_unit[2][5][kEmpty + 1];
  std::array<uint8_t, 80> square_colour;             // kSquareColour
  std::array<bool, 155> knight_near_king;            // kKnightNearKing
  ColourSquareTable<uint8_t> trap;                   // kTrapBySquare
  // The square weights [doubled][rook table]: kWeightBySquare,
  // kRookWeightBySquare and their doubles, so that a doubled table lies
  // kDoubledWeights entries after its single one.
  ColourSquareTable<uint32_t> weights[2][2];
  std::array<uint8_t, kMaxScaledWeight + 1> curve;   // kFlatCurve
  // The penalty of a piece standing on a square that the enemy attacks at
  // least as often as the own side, by the square's two attack bytes
  // [enemy * 256 + own].
  uint8_t stand_penalty[256 * 256];
  MoveUnitTables move_units;
};
MobilityTables gTables;
constexpr Index kDoubledWeights = 2 * sizeof(ColourSquareTable<uint32_t>) / sizeof(uint32_t);

void FillStandPenalty() {
  for (int enemy = 0; enemy < 256; ++enemy) {
    for (int own = 0; own < 256; ++own) {
      const int enemy_count = AttToNum[enemy], own_count = AttToNum[own];
      const int penalty = own_count <= enemy_count ? 5 * enemy_count + 2 : 0;
      gTables.stand_penalty[enemy * 256 + own] = static_cast<uint8_t>(penalty);
    }
  }
}

void FillMoveUnits(uint8_t* table, int kind) {
  const int index = 2 * kind;  // the white piece index; black's has the same fields
  for (int enemy = 0; enemy < 256; ++enemy) {
    for (int own = 0; own < 256; ++own) {
      const uint8_t acc = SafetyOf(static_cast<uint8_t>(enemy), static_cast<uint8_t>(own - IdxToAtt1[index]));
      table[enemy * 256 + own] = static_cast<uint8_t>(SafetyField(acc, index));
    }
  }
}

// One piece's walk over the squares it reaches. Colour and kind are
// template arguments so that their constants (piece codes, the piece's own
// share of an attack byte, its safety field and its control marks) are
// folded into the code.
template <int kColour, int kKind>
struct Walker {
  static constexpr int kFieldShift = IdxToAccBit[2 * kKind];

  // The board and the own attack table are read through the position, at
  // offsets fixed by the colour, so that one register serves both; the
  // safety look-ups read the side's attack pairs.
  const posi* p;
  const uint16_t* pairs;  // the side's attack pairs, see AttackPairs
  uint8_t* marks;
  const uint32_t* weights;  // square weights plus a count step, by square
  Reach reach;

  const uint8_t* board() const { return p->board(); }
  const uint8_t* own_att() const { return kColour ? p->zatt : p->watt; }
  uint32_t Weight(Index square) const { return weights[square]; }
  // Safety of the piece moving to the square (its own attack taken out);
  // a square the enemy does not attack is safe (2) through the table.
  unsigned MoveUnit(Index square) const {
    const MoveUnitTables& units = gTables.move_units;
    const uint8_t* table = kKind == kQueen ? units.queen : kKind == kRook ? units.rook : units.minor;
    return table[pairs[square]];
  }
  // Safety with the own side's full attack byte, for squares seen through.
  unsigned XrayUnit(Index square) const { return (SafetyAcc[pairs[square]] >> kFieldShift) & 3; }
  // Whether the piece reaches the square (empty, or an enemy piece), and
  // the unit of its move or capture there: one table look-up and a
  // conditional move in place of tests on the code and the victim's kind.
  unsigned ReachCode(Index square) const { return gTables.reach_unit[kColour][kKind][board()[square]]; }
  bool Reaches(Index square) const { return ReachCode(square) != kNoUnit; }
  unsigned ReachUnit(Index square) const {
    const unsigned fixed = ReachCode(square);
    const unsigned move = MoveUnit(square);
    return fixed == kMoveUnit ? move : fixed;
  }
  void Count(Index square, unsigned unit) {
    reach.counted += unit * Weight(square);
    // The mark is loaded into a register of its own, so that the compiler
    // ors it into the mark table in place rather than loading the table's
    // byte, oring the mark's entry into it and storing it back.
    uint8_t mark = gTables.unit_mark[kKind][unit];
    asm("" : "+r"(mark));
    marks[square] |= mark;
  }
};

// The pieces a bishop's or rook's ray goes on through (for weight only).
template <int kColour>
constexpr bool BishopSeesThrough(uint8_t code) {
  using Side = Colour<kColour>;
  return Side::IsEnemy(code) || code == Side::Own(kKnight) || code == Side::Own(kRook);
}

template <int kColour>
constexpr bool RookSeesThrough(uint8_t code, bool forward) {
  using Side = Colour<kColour>;
  if (Side::IsEnemy(code)) return code != Side::Enemy(kPawn);
  if (code == Side::Own(kRook)) return true;
  return forward && (code == Side::Own(kKnight) || code == Side::Own(kBishop) || code == Side::Own(kQueen));
}

// The same by board code, one bit per colour and ray kind, with a bit per
// colour for the enemy's pieces: one test in place of the comparisons.
constexpr int SeesThroughBit(int colour, int kind, bool forward) {
  return 1 << (3 * colour + (kind == kBishop ? 0 : forward ? 1 : 2));
}
constexpr int EnemyBit(int colour) { return 1 << (6 + colour); }
constexpr std::array<uint8_t, 256> kRayEnd = [] {
  std::array<uint8_t, 256> bits{};
  for (int code = 0; code < 256; ++code) {
    const auto c = static_cast<uint8_t>(code);
    int b = 0;
    if (BishopSeesThrough<0>(c)) b |= SeesThroughBit(0, kBishop, false);
    if (RookSeesThrough<0>(c, true)) b |= SeesThroughBit(0, kRook, true);
    if (RookSeesThrough<0>(c, false)) b |= SeesThroughBit(0, kRook, false);
    if (BishopSeesThrough<1>(c)) b |= SeesThroughBit(1, kBishop, false);
    if (RookSeesThrough<1>(c, true)) b |= SeesThroughBit(1, kRook, true);
    if (RookSeesThrough<1>(c, false)) b |= SeesThroughBit(1, kRook, false);
    if (Colour<0>::IsEnemy(c)) b |= EnemyBit(0);
    if (Colour<1>::IsEnemy(c)) b |= EnemyBit(1);
    bits[code] = static_cast<uint8_t>(b);
  }
  return bits;
}();

// A bishop or rook ray: squares up to the first piece, which counts when it
// is an enemy; then, through pieces of the continuation set, weight only up
// to and including the next enemy piece.
//
// The rays and the piece score are inlined into each kind's walk so that the
// walker stays a local object: the compiler then keeps its fields in
// registers, which it may not do behind a pointer, since a store into the
// byte-wide mark table might alias them.
template <int kColour, int kKind>
[[gnu::always_inline]] inline void SliderRay(Walker<kColour, kKind>* w, Index from, Index step, bool forward) {
  using Side = Colour<kColour>;
  const int through_bit = SeesThroughBit(kColour, kKind, forward);
  constexpr int kEnemyBit = EnemyBit(kColour);
  const std::array<uint8_t, 256>& ray_end = gTables.ray_end;
  auto sees_through = [&](uint8_t code) { return (ray_end[code] & through_bit) != 0; };
  const uint8_t* board = w->board();
  Index q = from + step;
  for (; board[q] == kEmpty; q += step) w->Count(q, w->MoveUnit(q));
  // The rim and an own piece that blocks end the ray after one test.
  const uint8_t end = ray_end[board[q]];
  if ((end & (through_bit | kEnemyBit)) == 0) return;
  if (end & kEnemyBit) w->Count(q, w->ReachUnit(q));
  if ((end & through_bit) == 0) return;
  uint8_t code;
  do {
    for (q += step; board[q] == kEmpty; q += step) w->reach.seen += w->XrayUnit(q) * w->Weight(q);
    code = board[q];
    if (Side::IsEnemy(code)) {
      w->reach.seen += w->XrayUnit(q) * w->Weight(q);
      return;
    }
  } while (sees_through(code));  // false on the rim
}

template <int kColour>
[[gnu::always_inline]] inline void KnightJumps(Walker<kColour, kKnight>* w, Index from) {
#pragma GCC unroll 8
  for (Index jump : kKnightJumps) {
    const Index q = from + jump;
    if (w->Reaches(q)) w->Count(q, w->ReachUnit(q));
  }
}

template <int kColour>
[[gnu::always_inline]] inline void BishopRays(Walker<kColour, kBishop>* w, Index from) {
#pragma GCC unroll 4
  for (Index step : kDiagonalSteps) SliderRay(w, from, step, false);
}

template <int kColour>
[[gnu::always_inline]] inline void RookRays(Walker<kColour, kRook>* w, Index from) {
  constexpr int kForward = Colour<kColour>::kForward;
  // The file counts twice: its rays read the doubled weights.
  w->weights += kDoubledWeights;
  SliderRay(w, from, kForward, true);
  SliderRay(w, from, -kForward, false);
  w->weights -= kDoubledWeights;
  SliderRay(w, from, 1, false);
  SliderRay(w, from, -1, false);
}

template <int kColour>
[[gnu::always_inline]] inline void QueenRays(Walker<kColour, kQueen>* w, Index from) {
  const uint8_t* board = w->board();
#pragma GCC unroll 8
  for (Index step : kLineSteps) {
    Index q = from + step;
    for (; board[q] == kEmpty; q += step) w->Count(q, w->MoveUnit(q));
    if (Colour<kColour>::IsEnemy(board[q])) w->Count(q, w->ReachUnit(q));
  }
}

template <int kColour, int kKind>
[[gnu::always_inline]] inline void Walk(Walker<kColour, kKind>* w, Index from) {
  if constexpr (kKind == kKnight) KnightJumps(w, from);
  else if constexpr (kKind == kBishop) BishopRays(w, from);
  else if constexpr (kKind == kRook) RookRays(w, from);
  else QueenRays(w, from);
}

// The rook's seventh-rank table applies while the enemy king stands on its
// back rank or on g7/h7 (from white's view): by colour and enemy king square.
constexpr auto kRookTableKings = [] {
  std::array<std::array<bool, 80>, 2> applies{};
  for (int square = 0; square < 80; ++square) {
    for (int colour = 0; colour < 2; ++colour) {
      const int king = colour ? Mirror18(square) : square;
      applies[colour][square] = Rank(king) == 7 || king == 67 || king == 68;
    }
  }
  return applies;
}();

bool RookTableApplies(const posi* p, const SideView& s) {
  return kRookTableKings[s.colour][*p->list(s.EnemyIndex(kKing))];
}

template <int kColour, int kKind>
[[gnu::always_inline]] inline int PieceScore(const Walker<kColour, kKind>& w, Index square, int g) {
  static constexpr int kNum[5] = {0, 3, 1, 5, 5}, kShift[5] = {0, 2, 1, 4, 4};
  // Unsigned, so that the scaled weight indexes the curve without a sign extension.
  const unsigned weight = static_cast<unsigned>(w.reach.Weight());
  const unsigned v = ((((weight * kNum[kKind]) >> kShift[kKind]) * static_cast<unsigned>(g)) + 128) >> 8;
  const int score = gTables.curve[v] - gTables.stand_penalty[w.pairs[square]];
  const int units = w.reach.Count();
  if (units >= 3) return score;
  if (kKind == kKnight && KnightOutpostWeight(kColour, square) > 0 && (w.own_att()[square] & 0xC0)) return score;
  const int trap = gTables.trap[kColour][square];
  const bool safe = w.XrayUnit(square) != 0;
  if (units == 2) return score - trap;
  if (units == 1) return score - 2 * trap - (safe ? 0 : 6);
  return score - 3 * trap - (safe ? 0 : 21);
}

// Square colours: a bishop reaches only squares of its own colour.
constexpr std::array<uint8_t, 80> kSquareColour = [] {
  std::array<uint8_t, 80> colour{};
  for (int square = 0; square < 80; ++square) colour[square] = static_cast<uint8_t>(Dark(square));
  return colour;
}();

// Knight squares, relative to the enemy king (by difference + 77), from
// which a knight reaches a square a knight's jump away from the king: the
// differences of two different jumps.
constexpr std::array<bool, 155> kKnightNearKing = [] {
  std::array<bool, 155> near{};
  for (Index from_king : kKnightJumps)
    for (Index from_knight : kKnightJumps)
      if (from_king != from_knight) near[from_king - from_knight + 77] = true;
  return near;
}();

// Whether the king danger can read a control mark of a piece: a knight's
// marks are read only a knight's jump away from the enemy king, a bishop's
// only on the king's diagonals, which have the king's square colour (rooks'
// and queens' marks are always walked).
template <int kKind>
bool MarksReadable(Index square, Index enemy_king) {
  if (kKind == kKnight) return gTables.knight_near_king[square - enemy_king + 77];
  return gTables.square_colour[square] == gTables.square_colour[enemy_king];
}

// One piece's walk and score.
template <int kColour, int kKind>
[[gnu::always_inline]] inline int WalkedPieceScore(const posi* p, const uint16_t* pairs, uint8_t* marks,
                                                   const uint32_t* weights, Index square, int g) {
  Walker<kColour, kKind> w{p, pairs, marks, weights, {}};
  Walk(&w, square);
  return PieceScore(w, square, g);
}

// Whether some knight or bishop of a side left control marks: the king
// danger reads the marks of a kind only when one did.
struct MarkedMinors {
  bool knights = false;
  bool bishops = false;
};

constexpr int kUnreadMarks = 2;

// The marks of a piece of a colour: the colour's own, or the unread ones
// for a knight or bishop whose marks the king danger cannot read. Chosen by
// arithmetic rather than a branch, which would often be mispredicted.
template <int kColour>
[[gnu::always_inline]] inline uint8_t* PieceMarks(bool readable) {
  const int row = kUnreadMarks - (kUnreadMarks - kColour) * static_cast<int>(readable);
  return gTables.marks[row] + kMarkMargin;
}

// The mobility of one kind of piece of a side; the walk adds the squares a
// piece reaches to its Reach. A knight or bishop whose marks the king
// danger can read sets *marked.
template <int kColour, int kKind>
int KindMobility(const posi* p, const SideView& s, const uint16_t* pairs, uint8_t* marks, const uint32_t* weights,
                 int g, bool* marked = nullptr) {
  const uint8_t* sq = p->list(s.OwnIndex(kKind));
  if (*sq == 0) return 0;
  const Index enemy_king = *p->list(s.EnemyIndex(kKing));
  int sum = 0;
  bool any_marked = false;
  for (; *sq; ++sq) {
    uint8_t* piece_marks = marks;
    if constexpr (kKind == kKnight || kKind == kBishop) {
      const bool readable = MarksReadable<kKind>(*sq, enemy_king);
      any_marked |= readable;
      piece_marks = PieceMarks<kColour>(readable);
    }
    sum += WalkedPieceScore<kColour, kKind>(p, pairs, piece_marks, weights, *sq, g);
  }
  if constexpr (kKind == kKnight || kKind == kBishop) *marked = any_marked;
  return sum;
}

template <int kColour>
[[gnu::noinline]] int ColourMobility(const posi* p, const uint16_t* pairs, int g, MarkedMinors* marked) {
  uint8_t* marks = gTables.marks[kColour] + kMarkMargin;
  const SideView s = MakeSideView(p, kColour);
  const uint32_t* weights = gTables.weights[0][0][kColour].data();
  const uint32_t* rook_weights = gTables.weights[0][RookTableApplies(p, s)][kColour].data();
  return KindMobility<kColour, kKnight>(p, s, pairs, marks, weights, g, &marked->knights) +
         KindMobility<kColour, kBishop>(p, s, pairs, marks, weights, g, &marked->bishops) +
         KindMobility<kColour, kRook>(p, s, pairs, marks, rook_weights, g) +
         KindMobility<kColour, kQueen>(p, s, pairs, marks, weights, g);
}

// Each side's two attack bytes of a square in one word, the enemy's in the
// high byte: the index of the safety tables, read by one load where a walk
// would otherwise load both bytes and merge them.
struct AttackPairs {
  uint16_t white[80];
  uint16_t black[80];
};

// Interleaves the attack tables into both sides' pairs, 16 squares a step
// where SSE2 is there (every x86-64), a square a step elsewhere.
void InterleaveAttacks(const posi* p, AttackPairs* pairs) {
#if defined(__SSE2__)
  static_assert(sizeof p->watt % sizeof(__m128i) == 0);
#pragma GCC unroll 5
  for (Index square = 0; square < 80; square += 16) {
    const __m128i white = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p->watt + square));
    const __m128i black = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p->zatt + square));
    auto* white_pairs = reinterpret_cast<__m128i*>(pairs->white + square);
    auto* black_pairs = reinterpret_cast<__m128i*>(pairs->black + square);
    _mm_storeu_si128(white_pairs, _mm_unpacklo_epi8(white, black));
    _mm_storeu_si128(white_pairs + 1, _mm_unpackhi_epi8(white, black));
    _mm_storeu_si128(black_pairs, _mm_unpacklo_epi8(black, white));
    _mm_storeu_si128(black_pairs + 1, _mm_unpackhi_epi8(black, white));
  }
#else
  for (Index square = 0; square < 80; ++square) {
    pairs->white[square] = static_cast<uint16_t>(p->watt[square] | p->zatt[square] << 8);
    pairs->black[square] = static_cast<uint16_t>(p->zatt[square] | p->watt[square] << 8);
  }
#endif
}

// Clears a side's control marks on the board squares in 16-byte stores;
// the compiler would clear them with a string instruction, which costs more
// to start. The margins are never marked (a walk marks only empty squares
// and enemy pieces), so they stay as cleared at start-up.
void ClearMarks(uint8_t* marks) {
  using Block = uint8_t __attribute__((vector_size(16)));
  constexpr Block kZero = {};
#pragma GCC unroll 5
  for (Index offset = 0; offset < 80; offset += 16) std::memcpy(marks + offset, &kZero, sizeof kZero);
}

// The enemy's marks on the lines and jumps around a king. A kind of line or
// jump is read only when enemy pieces can have marked it: the diagonals
// hold only bishops' and queens' marks that the weights count, the jumps
// only knights'.
template <int kColour>
int KingDanger(const posi* p, const uint8_t* enemy_marks, const MarkedMinors& enemy_marked) {
  // A side marks only empty squares and enemy pieces, so the enemy's marks
  // are 0 on its own pieces and on the rim: a line reads the marks up to
  // and including its first piece, and a jump reads its square's marks,
  // without looking at what stands there.
  const uint8_t* board = p->board();
  const uint32_t enemy = p->wood[1 - kColour];
  const Index king = *p->list(2 * kKing + kColour);
  int total = 0;
  auto lines = [&](const Index (&steps)[4], const std::array<uint8_t, 256>& mark_weight) {
#pragma GCC unroll 4
    for (Index step : steps) {
      for (Index q = king + step;; q += step) {
        total += mark_weight[enemy_marks[q]];
        if (board[q] != kEmpty) break;
      }
    }
  };
  if (enemy_marked.bishops || CountOf(enemy, kQueen) > 0) lines(kDiagonalSteps, gTables.diagonal_mark_weight);
  if (CountOf(enemy, kRook) + CountOf(enemy, kQueen) > 0) lines(kOrthogonalSteps, gTables.orthogonal_mark_weight);
  if (enemy_marked.knights) {
#pragma GCC unroll 8
    for (Index jump : kKnightJumps) {
      total += gTables.knight_mark_weight[enemy_marks[king + jump]];
    }
  }
  return total > 12 ? total - 12 : 0;
}

}  // namespace

void ActivityInit() {
  gTables.ray_end = kRayEnd;
  gTables.diagonal_mark_weight = kDiagonalMarkWeight;
  gTables.orthogonal_mark_weight = kOrthogonalMarkWeight;
  gTables.knight_mark_weight = kKnightMarkWeight;
  for (int kind = 0; kind < 5; ++kind) {
    const uint8_t marks[4] = {kLowMark[kind], kLowMark[kind], kHighMark[kind], kHighMark[kind]};
    std::copy(std::begin(marks), std::end(marks), gTables.unit_mark[kind]);
    for (int code = 0; code <= kEmpty; ++code) {
      gTables.reach_unit[0][kind][code] = ReachUnitOf<0>(kind, static_cast<uint8_t>(code));
      gTables.reach_unit[1][kind][code] = ReachUnitOf<1>(kind, static_cast<uint8_t>(code));
    }
  }
  gTables.square_colour = kSquareColour;
  gTables.knight_near_king = kKnightNearKing;
  gTables.trap = kTrapBySquare;
  gTables.weights[0][0] = kWeightBySquare;
  gTables.weights[0][1] = kRookWeightBySquare;
  gTables.weights[1][0] = kDoubleWeightBySquare;
  gTables.weights[1][1] = kDoubleRookWeightBySquare;
  gTables.curve = kFlatCurve;
  FillMoveUnits(gTables.move_units.minor, kKnight);
  FillMoveUnits(gTables.move_units.rook, kRook);
  FillMoveUnits(gTables.move_units.queen, kQueen);
  FillStandPenalty();
}

void Activity(const posi* p) {
  if (!p->scanned) OutError("Activity: not scanned");
  uint8_t* const white_marks = gTables.marks[0] + kMarkMargin;
  uint8_t* const black_marks = gTables.marks[1] + kMarkMargin;
  ClearMarks(white_marks);
  ClearMarks(black_marks);
  AttackPairs pairs;
  InterleaveAttacks(p, &pairs);
  // The stage's factor of the piece scores, 128 to 256 (see kMaxScaledWeight).
  const int g = (512 - std::clamp(p->stage[2], 0, 256)) >> 1;
  MarkedMinors white_marked, black_marked;
  Edat[11] = ColourMobility<0>(p, pairs.white, g, &white_marked);
  Edat[12] = ColourMobility<1>(p, pairs.black, g, &black_marked);
  Edat[13] = KingDanger<0>(p, black_marks, black_marked);
  Edat[14] = KingDanger<1>(p, white_marks, white_marked);
}
