// The attack tables of a search position and the square-safety lookup built
// on them.
#include <array>
#include <bit>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "activity.h"
#include "bitboards.h"
#include "board.h"

uint8_t AttToNum[256];
uint8_t AttToPack[256];
uint8_t PackToAcc[256];
uint8_t SafetyAcc[256 * 256];
const uint8_t PackToCount[16] = {0, 1, 1, 2, 1, 2, 3, 4, 1, 2, 3, 4, 1, 2, 3, 4};
const uint8_t PackToValue[16] = {99, 99, 9, 9, 5, 5, 5, 5, 3, 3, 3, 3, 1, 1, 1, 1};

namespace {

// Values of the piece classes in the order of their PackToAcc fields from
// the lowest bits up: queen, rook, minor piece, pawn.
constexpr int kClassValue[4] = {9, 5, 3, 1};

int AttackerCount(int att) {
  return (att & 1) + ((att >> 1) & 1) + ((att >> 2) & 3) + ((att >> 4) & 3) + ((att >> 6) & 3);
}

int PackOf(int att) {
  if (att == 0) return 0;
  const int n = AttToNum[att] < 4 ? AttToNum[att] : 4;
  if (att & 0xC0) return n + 11;
  if (att & 0x30) return n + 7;
  if (att & 0x0C) return n + 3;
  if (att & 0x02) return n + 1;
  return n;
}

// Safety of a piece of class value v: 2 safe, 1 even exchange, 0 unsafe.
int Safety(int value, int enemy_pack, int own_pack) {
  if (enemy_pack == 0) return 2;
  const int enemy_count = PackToCount[enemy_pack], enemy_value = PackToValue[enemy_pack];
  const int own_count = PackToCount[own_pack], own_value = PackToValue[own_pack];
  if (own_count < 1 || enemy_value < value) return 0;
  if (enemy_value == value) return enemy_count <= own_count ? 1 : 0;
  return enemy_count <= own_count || value + own_value < enemy_value ? 2 : 0;
}

// What one piece adds to an attack byte, by kind, and the value a slider's
// ray goes on with behind the own queen. The table of the values taken off
// again holds their negatives: the bytes count modulo 256, so a piece's
// attacks come off exactly as they went on.
struct AttackValues {
  uint8_t by_kind[6];  // pawn, knight, bishop, rook, queen, king
  uint8_t behind_queen;
};
constexpr AttackValues kAdded{{64, 16, 16, 4, 2, 1}, 1};
constexpr AttackValues kTakenOff{{192, 240, 240, 252, 254, 255}, 255};
static_assert(kAdded.behind_queen == 1, "RayMeets gives the value behind the queen");

// The enemy king does not stop a side's slider rays: they run through its
// square as through an empty one.
template <bool kWhite>
constexpr uint8_t kEnemyKing = kWhite ? kZK : kWK;

// How a side's slider ray meets a square by the code on it: it stops there,
// goes on at its value (an empty square, the enemy king, the own slider
// that moves along the same line) or goes on at the value behind the own
// queen. One look-up in place of a chain of tests on the code, whose
// outcomes follow no pattern a branch predictor could learn.
// The value of kGoesOnBehindQueen is the value an added ray goes on with
// behind the queen, so that the look-up gives it directly.
enum RayMeets : uint8_t { kStops, kGoesOnBehindQueen, kGoesOn };
template <bool kWhite>
constexpr std::array<std::array<uint8_t, kEmpty + 1>, 2> kRayMeetsByCode = [] {
  std::array<std::array<uint8_t, kEmpty + 1>, 2> meets{};
  for (int rook = 0; rook < 2; ++rook) {
    auto& row = meets[rook];
    row[kEmpty] = row[kEnemyKing<kWhite>] = kGoesOn;
    row[kWhite ? (rook ? kWR : kWB) : (rook ? kZR : kZB)] = kGoesOn;
    row[kWhite ? kWQ : kZQ] = kGoesOnBehindQueen;
  }
  return meets;
}();

// The row is chosen by the slider passed along the ray (pass): a bishop's
// and a rook's codes differ in bit 1.
template <bool kWhite>
inline uint8_t RayMeetsCode(uint8_t pass, uint8_t code) {
  return kRayMeetsByCode<kWhite>[(pass >> 1) & 1][code];
}

// One slider ray: adds value on every board square it reaches. It goes on
// at full value through an empty square, the enemy king and the own slider
// that moves along the same line (pass), at the value behind the queen
// through the own queen, and stops at any other piece; a forward diagonal
// ray that stops at an own pawn also backs up the square beyond it. The
// empty square, the most frequent, is tested first.
template <bool kWhite, bool kForwardDiagonal>
inline void Ray(const uint8_t* board, uint8_t* att, int at, int step, uint8_t value, uint8_t pass,
                uint8_t behind_queen) {
  constexpr uint8_t kPawn = kWhite ? kWP : kZP;
  for (;;) {
    at += step;
    const uint8_t code = board[at];
    if (code == kEmpty) {
      att[at] = static_cast<uint8_t>(att[at] + value);
      continue;
    }
    if (code == kRim) return;
    att[at] = static_cast<uint8_t>(att[at] + value);
    const uint8_t meets = RayMeetsCode<kWhite>(pass, code);
    if (meets != kStops) {
      if (meets == kGoesOnBehindQueen) value = behind_queen;
      continue;
    }
    if (kForwardDiagonal && code == kPawn && board[at + step] != kRim)
      att[at + step] = static_cast<uint8_t>(att[at + step] + value);
    return;
  }
}

// The four diagonal rays of a bishop or queen: White's forward diagonals
// are +11 and +9, Black's -11 and -9.
template <bool kWhite>
inline void DiagonalRays(const uint8_t* board, uint8_t* att, int from, uint8_t value, uint8_t behind_queen) {
  constexpr uint8_t kBishop = kWhite ? kWB : kZB;
  constexpr int kAhead = kWhite ? 1 : -1;
  Ray<kWhite, true>(board, att, from, 11 * kAhead, value, kBishop, behind_queen);
  Ray<kWhite, false>(board, att, from, -11 * kAhead, value, kBishop, behind_queen);
  Ray<kWhite, true>(board, att, from, 9 * kAhead, value, kBishop, behind_queen);
  Ray<kWhite, false>(board, att, from, -9 * kAhead, value, kBishop, behind_queen);
}

template <bool kWhite>
inline void OrthogonalRays(const uint8_t* board, uint8_t* att, int from, uint8_t value, uint8_t behind_queen) {
  constexpr uint8_t kRook = kWhite ? kWR : kZR;
  for (int step : {10, -10, 1, -1}) Ray<kWhite, false>(board, att, from, step, value, kRook, behind_queen);
}

// One slider ray of a side in a direction (CccOffset index) from a square,
// going on through the own piece that moves along the same line.
template <bool kWhite>
inline void RayInDirection(const uint8_t* board, uint8_t* att, int square, int direction, uint8_t value,
                           uint8_t behind_queen) {
  constexpr uint8_t kBishop = kWhite ? kWB : kZB, kRook = kWhite ? kWR : kZR;
  constexpr int kForwardLeft = kWhite ? 0 : 1, kForwardRight = kWhite ? 2 : 3;  // +-11, +-9
  const int step = CccOffset[direction];
  const uint8_t pass = direction < 4 ? kBishop : kRook;
  if (direction == kForwardLeft || direction == kForwardRight)
    Ray<kWhite, true>(board, att, square, step, value, pass, behind_queen);
  else
    Ray<kWhite, false>(board, att, square, step, value, pass, behind_queen);
}

// The king's and the knight's eight steps, and the squares from which all
// eight stay on the board.
constexpr int kKingSteps[8] = {11, -11, 9, -9, 10, -10, 1, -1};
constexpr int kKnightSteps[8] = {21, -21, 19, -19, 12, -12, 8, -8};
constexpr std::array<bool, 80> AllStepsOnBoard(const int (&steps)[8]) {
  std::array<bool, 80> inside{};
  for (int square = 0; square < 80; ++square) {
    bool all = true;
    for (int step : steps) {
      const int to = square + step;
      all = all && to >= 0 && to < 80 && to % 10 >= 1 && to % 10 <= 8;
    }
    inside[square] = all;
  }
  return inside;
}

// The attacks of a king or knight: on squares away from the edge all eight
// steps without a look at the rim.
template <const int (&kSteps)[8]>
inline void LeaperAttacks(const uint8_t* board, uint8_t* att, int square, uint8_t value) {
  static constexpr std::array<bool, 80> kInside = AllStepsOnBoard(kSteps);
  if (kInside[square]) {
    for (int step : kSteps) att[square + step] = static_cast<uint8_t>(att[square + step] + value);
    return;
  }
  for (int step : kSteps)
    if (board[square + step] != kRim) att[square + step] = static_cast<uint8_t>(att[square + step] + value);
}

// The attacks of one piece of a side standing on a square, added with the
// given values.
template <bool kWhite>
void PieceAttacks(const uint8_t* board, uint8_t* att, int kind, int square, const AttackValues& values) {
  const uint8_t value = values.by_kind[kind];
  switch (kind) {
    case kPawn: {
      constexpr int kLeft = kWhite ? 11 : -11, kRight = kWhite ? 9 : -9;
      if (board[square + kLeft] != kRim) att[square + kLeft] = static_cast<uint8_t>(att[square + kLeft] + value);
      if (board[square + kRight] != kRim) att[square + kRight] = static_cast<uint8_t>(att[square + kRight] + value);
      return;
    }
    case kKnight: LeaperAttacks<kKnightSteps>(board, att, square, value); return;
    case kKing: LeaperAttacks<kKingSteps>(board, att, square, value); return;
    case kBishop: DiagonalRays<kWhite>(board, att, square, value, values.behind_queen); return;
    case kRook: OrthogonalRays<kWhite>(board, att, square, value, values.behind_queen); return;
    default:
      DiagonalRays<kWhite>(board, att, square, value, values.behind_queen);
      OrthogonalRays<kWhite>(board, att, square, value, values.behind_queen);
      return;
  }
}

// The two rays of a side's slider along one line (kPair: the CccOffset
// indices 2 * kPair and 2 * kPair + 1, whose steps are those of the king),
// taken off at the old square and put on at the new one.
template <bool kWhite, int kPair>
[[gnu::always_inline]] inline void MovedLineRays(const uint8_t* before, const uint8_t* after, uint8_t* att, int from,
                                                int to, uint8_t value) {
  constexpr uint8_t kBishop = kWhite ? kWB : kZB, kRook = kWhite ? kWR : kZR;
  constexpr uint8_t kPass = kPair < 2 ? kBishop : kRook;
  constexpr int kAhead = kKingSteps[2 * kPair], kBack = kKingSteps[2 * kPair + 1];
  // Forward diagonals: +11 and +9 for White, -11 and -9 for Black.
  constexpr bool kForwardAhead = kPair < 2 && kWhite, kForwardBack = kPair < 2 && !kWhite;
  const uint8_t taken_off = static_cast<uint8_t>(-value);
  Ray<kWhite, kForwardAhead>(before, att, from, kAhead, taken_off, kPass, kTakenOff.behind_queen);
  Ray<kWhite, kForwardBack>(before, att, from, kBack, taken_off, kPass, kTakenOff.behind_queen);
  Ray<kWhite, kForwardAhead>(after, att, to, kAhead, value, kPass, kAdded.behind_queen);
  Ray<kWhite, kForwardBack>(after, att, to, kBack, value, kPass, kAdded.behind_queen);
}

// The attacks of a side's slider moved from one square to another along a
// line. Its rays across that line are taken off and put on anew. Along the
// line nothing changes but the stretch between the two squares, which is
// empty: the ray ahead that reached the new square from the old one now
// starts beyond it, and the ray behind now reaches back over the old
// square, so the old square gains the slider's attack and the new one loses
// it. A captured piece on the new square stopped the ray ahead, which now
// goes on beyond it.
template <bool kWhite>
void MovedSliderAttacks(const uint8_t* before, const uint8_t* after, uint8_t* att, int kind, int from, int to) {
  // The lines of a bishop, rook or queen, by kind.
  constexpr uint8_t kSliderLines[6] = {0, 0, kDiffDiagonal, kDiffOrthogonal, kDiffLine, 0};
  const int lines = kSliderLines[kind];
  const int diff = Diff(from, to);
  if (!(diff & lines)) {  // not along one of the slider's lines: both sets of rays in full
    PieceAttacks<kWhite>(before, att, kind, from, kTakenOff);
    PieceAttacks<kWhite>(after, att, kind, to, kAdded);
    return;
  }
  const int line = diff & kDiffIndex;
  const int pair = line >> 1;  // the two directions of the line share all but the last bit
  const uint8_t value = kAdded.by_kind[kind], taken_off = kTakenOff.by_kind[kind];
  if (kind != kRook) {
    if (pair != 0) MovedLineRays<kWhite, 0>(before, after, att, from, to, value);
    if (pair != 1) MovedLineRays<kWhite, 1>(before, after, att, from, to, value);
  }
  if (kind != kBishop) {
    if (pair != 2) MovedLineRays<kWhite, 2>(before, after, att, from, to, value);
    if (pair != 3) MovedLineRays<kWhite, 3>(before, after, att, from, to, value);
  }
  att[from] = static_cast<uint8_t>(att[from] + value);
  att[to] = static_cast<uint8_t>(att[to] + taken_off);
  if (before[to] != kEmpty) RayInDirection<kWhite>(after, att, to, line, value, kAdded.behind_queen);
}

// The attacks of one piece of a side moved from one square to another:
// taken off as they stood before the move and put on as they stand after
// it. A pawn's, knight's or king's attacks depend only on the rim, which
// both boards share, so one switch serves both squares.
template <bool kWhite>
void MovedPieceAttacks(const uint8_t* before, const uint8_t* after, uint8_t* att, int kind, int from, int to) {
  switch (kind) {
    case kPawn: {
      constexpr int kLeft = kWhite ? 11 : -11, kRight = kWhite ? 9 : -9;
      constexpr uint8_t kOff = kTakenOff.by_kind[kPawn], kOn = kAdded.by_kind[kPawn];
      if (before[from + kLeft] != kRim) att[from + kLeft] = static_cast<uint8_t>(att[from + kLeft] + kOff);
      if (before[from + kRight] != kRim) att[from + kRight] = static_cast<uint8_t>(att[from + kRight] + kOff);
      if (before[to + kLeft] != kRim) att[to + kLeft] = static_cast<uint8_t>(att[to + kLeft] + kOn);
      if (before[to + kRight] != kRim) att[to + kRight] = static_cast<uint8_t>(att[to + kRight] + kOn);
      return;
    }
    case kKnight:
      LeaperAttacks<kKnightSteps>(before, att, from, kTakenOff.by_kind[kKnight]);
      LeaperAttacks<kKnightSteps>(before, att, to, kAdded.by_kind[kKnight]);
      return;
    case kKing:
      LeaperAttacks<kKingSteps>(before, att, from, kTakenOff.by_kind[kKing]);
      LeaperAttacks<kKingSteps>(before, att, to, kAdded.by_kind[kKing]);
      return;
    default: MovedSliderAttacks<kWhite>(before, after, att, kind, from, to); return;
  }
}

// The attack table of one side, from an empty table.
template <bool kWhite>
void ScanSide(posi* p) {
  constexpr int kSide = kWhite ? 0 : 1;
  const uint8_t* board = p->board();
  uint8_t* att = kWhite ? p->watt : p->zatt;
  PieceAttacks<kWhite>(board, att, kKing, kWhite ? p->wking() : p->zking(), kAdded);
  for (const uint8_t* s = p->list(kIdxWQ + kSide); *s; ++s) {
    DiagonalRays<kWhite>(board, att, *s, 2, 1);
    OrthogonalRays<kWhite>(board, att, *s, 2, 1);
  }
  for (const uint8_t* s = p->list(kIdxWR + kSide); *s; ++s) OrthogonalRays<kWhite>(board, att, *s, 4, 1);
  for (const uint8_t* s = p->list(kIdxWB + kSide); *s; ++s) DiagonalRays<kWhite>(board, att, *s, 16, 1);
  for (const uint8_t* s = p->list(kIdxWN + kSide); *s; ++s) PieceAttacks<kWhite>(board, att, kKnight, *s, kAdded);
  for (const uint8_t* s = p->list(kIdxWP + kSide); *s; ++s) PieceAttacks<kWhite>(board, att, kPawn, *s, kAdded);
}

bool OfSide(bool white, uint8_t code) { return white ? CccIsWhite(code) : CccIsBlack(code); }

// The rays' directions are the king's steps, in the order the bitboards'
// line rays use.
static_assert([] {
  for (int direction = 0; direction < 8; ++direction)
    if (kKingSteps[direction] != kStep[direction]) return false;
  return true;
}());

// Both lines of a kind through a square (directions first_direction to
// first_direction + 3), the square left out, by the square's bit.
constexpr std::array<uint64_t, 64> LinesThrough(int first_direction) {
  std::array<uint64_t, 64> lines{};
  for (int bit = 0; bit < 64; ++bit)
    for (int direction = first_direction; direction < first_direction + 4; ++direction)
      lines[bit] |= kLineRays.beyond[direction][bit];
  return lines;
}
constexpr std::array<uint64_t, 64> kDiagonalLines = LinesThrough(0);
constexpr std::array<uint64_t, 64> kOrthogonalLines = LinesThrough(4);

// A board square and its bit.
struct BitSquare {
  int square;
  int bit;
};

// The value a slider's ray, leaving square in direction with value, still
// has on reaching the square until on its line, or 0 when it stops before.
// With nothing between (occupied: the board's pieces; the directions of a
// line differ in the last bit) it arrives whole; otherwise it goes on
// through what Ray goes on through. The squares before until are the same
// on the boards before and after the move.
template <bool kWhite>
uint8_t ValueOnReaching(const uint8_t* board, uint64_t occupied, BitSquare square, int direction, BitSquare until,
                        uint8_t value, uint8_t pass) {
  if ((kLineRays.beyond[direction][square.bit] & kLineRays.beyond[direction ^ 1][until.bit] & occupied) == 0) return value;
  const int step = CccOffset[direction];
  for (int at = square.square + step; at != until.square; at += step) {
    const uint8_t meets = RayMeetsCode<kWhite>(pass, board[at]);
    if (meets == kGoesOn) continue;
    if (meets == kStops) return 0;
    value = kAdded.behind_queen;
  }
  return value;
}

// The value a slider's ray that reaches a square holding code with value
// carries on beyond it, 0 where it stops, as Ray goes on; a forward
// diagonal ray stopped by an own pawn backs up the square beyond, adding
// backing there.
template <bool kWhite, bool kForwardDiagonal>
inline uint8_t ValueBeyond(const uint8_t* board, uint8_t* att, int at, int step, uint8_t value, uint8_t pass,
                           uint8_t backing) {
  constexpr uint8_t kPawn = kWhite ? kWP : kZP;
  const uint8_t code = board[at];
  const uint8_t meets = RayMeetsCode<kWhite>(pass, code);
  if (meets != kStops) return meets == kGoesOn ? value : meets;
  if (kForwardDiagonal && code == kPawn && board[at + step] != kRim)
    att[at + step] = static_cast<uint8_t>(att[at + step] + backing);
  return 0;
}

// One slider ray of a side that reaches the square until with value, where
// the move changed nothing on it but until: the ray beyond until as it ran
// before the move is taken off and the ray as it runs after it put on. The
// squares beyond are the same on both boards, so where the two rays go on
// with the same value (both stop, or the piece on until lets both through)
// nothing changes beyond.
template <bool kWhite, bool kForwardDiagonal>
inline void RedoBeyond(const uint8_t* before, const uint8_t* after, uint8_t* att, int until, int step, uint8_t value,
                       uint8_t pass) {
  const uint8_t was =
      ValueBeyond<kWhite, kForwardDiagonal>(before, att, until, step, value, pass, static_cast<uint8_t>(-value));
  const uint8_t now = ValueBeyond<kWhite, kForwardDiagonal>(after, att, until, step, value, pass, value);
  if (was == now) return;
  if (was)
    Ray<kWhite, kForwardDiagonal>(before, att, until, step, static_cast<uint8_t>(-was), pass, kTakenOff.behind_queen);
  if (now) Ray<kWhite, kForwardDiagonal>(after, att, until, step, now, pass, kAdded.behind_queen);
}

// One slider ray of a side in a direction, from the first square the move
// changed on it (until) to its end: taken off as it ran on the board
// before the move and put on as it runs after it. The part of the ray
// before until is the same on both boards, so it stays as it is. A ray
// across one changed square only is redone beyond it.
template <bool kWhite>
[[gnu::always_inline]] inline void UpdateRayFrom(const uint8_t* before, const uint8_t* after, uint8_t* att,
                                                uint64_t occupied, BitSquare square, int kind, int direction,
                                                BitSquare until, bool one_changed) {
  constexpr uint8_t kBishopCode = kWhite ? kWB : kZB, kRookCode = kWhite ? kWR : kZR;
  constexpr int kForwardLeft = kWhite ? 0 : 1, kForwardRight = kWhite ? 2 : 3;  // +-11, +-9
  const int step = CccOffset[direction];
  const uint8_t pass = direction < 4 ? kBishopCode : kRookCode;
  const uint8_t value =
      ValueOnReaching<kWhite>(before, occupied, square, direction, until, kAdded.by_kind[kind], pass);
  if (value == 0) return;
  if (one_changed) {
    if (direction == kForwardLeft || direction == kForwardRight)
      RedoBeyond<kWhite, true>(before, after, att, until.square, step, value, pass);
    else
      RedoBeyond<kWhite, false>(before, after, att, until.square, step, value, pass);
    return;
  }
  const uint8_t taken_off = static_cast<uint8_t>(-value);
  RayInDirection<kWhite>(before, att, until.square - step, direction, taken_off, kTakenOff.behind_queen);
  RayInDirection<kWhite>(after, att, until.square - step, direction, value, kAdded.behind_queen);
}

// The squares a move changes, and which of them a side's pieces reached on
// the parent's board (all where its attack bytes are not exact).
struct ChangedSquares {
  BitSquare from, to;
  bool reach_from, reach_to;
};

// The rays of one slider of a side (not the mover) on a line of its kind
// through from (on_from) or to (on_to), from the first of the two squares
// each ray meets on; a square the side does not reach is passed over.
// occupied: the pieces of the board before the move. Kept out of line: one
// copy per side keeps the attack update small in the instruction cache.
template <bool kWhite>
[[gnu::noinline]] void UpdateSliderRays(const uint8_t* before, const uint8_t* after, uint8_t* att, uint64_t occupied,
                                        BitSquare square, const ChangedSquares& changed, bool on_from, bool on_to) {
  const int kind = CccKindOf(after[square.square]);
  const int through_from = Diff(square.square, changed.from.square) & kDiffIndex;
  const int through_to = Diff(square.square, changed.to.square) & kDiffIndex;
  if (on_from && on_to && through_from == through_to) {
    const bool from_first =
        std::abs(changed.from.square - square.square) < std::abs(changed.to.square - square.square);
    if (from_first ? changed.reach_from : changed.reach_to)
      UpdateRayFrom<kWhite>(before, after, att, occupied, square, kind, through_from,
                            from_first ? changed.from : changed.to, false);
    return;
  }
  if (on_from && changed.reach_from)
    UpdateRayFrom<kWhite>(before, after, att, occupied, square, kind, through_from, changed.from, true);
  if (on_to && changed.reach_to)
    UpdateRayFrom<kWhite>(before, after, att, occupied, square, kind, through_to, changed.to, true);
}

// The rays of the side's sliders on a line of their kind through a changed
// square the side reaches, found by their bitboards. The mover, now on to,
// is left out: its rays were moved with it.
template <bool kWhite>
inline void UpdateSlidersThrough(const posi* parent, posi* child, uint8_t* att, const ChangedSquares& changed) {
  constexpr int kSide = kWhite ? 0 : 1;
  const uint64_t diagonal = child->diagonal_sliders[kSide], orthogonal = child->orthogonal_sliders[kSide];
  const uint64_t mover = uint64_t{1} << changed.to.bit;
  const uint64_t on_from =
      ((diagonal & kDiagonalLines[changed.from.bit]) | (orthogonal & kOrthogonalLines[changed.from.bit])) & ~mover;
  const uint64_t on_to = (diagonal & kDiagonalLines[changed.to.bit]) | (orthogonal & kOrthogonalLines[changed.to.bit]);
  uint64_t sliders = (on_from & -static_cast<uint64_t>(changed.reach_from)) |
                     (on_to & -static_cast<uint64_t>(changed.reach_to));
  for (; sliders != 0; sliders &= sliders - 1) {
    const int bit = std::countr_zero(sliders);
    UpdateSliderRays<kWhite>(parent->board(), child->board(), att, parent->occupied, {kSquareOfBit[bit], bit}, changed,
                             (on_from >> bit) & 1, (on_to >> bit) & 1);
  }
}

// What the mover's own attack added on its target square before the move:
// a piece reaches the square it moves to, a pawn only when it captures.
uint8_t MoverShareOnTarget(int kind, int from, int to) {
  if (kind != kPawn) return kAdded.by_kind[kind];
  return (Diff(from, to) & kDiffDiagonal) ? kAdded.by_kind[kPawn] : 0;
}

// The attack table of one side of a position made by an ordinary move
// (from, to) from a parent, from the parent's table: the attacks of the
// pieces the move can change (the mover and the captured piece) and the
// slider rays along a line through either square are taken off as they
// stood before the move and put on as they stand after it. Nothing else
// depends on the two squares: a ray's squares are those of its line. Where
// the parent's table is exact, a square that no piece of the side but the
// mover reaches has no ray to redo.
template <bool kWhite>
[[gnu::always_inline]] inline void UpdateSide(const posi* parent, posi* child, int from, int to) {
  constexpr int kSide = kWhite ? 0 : 1;
  uint8_t* att = kWhite ? child->watt : child->zatt;
  const uint8_t* parent_att = kWhite ? parent->watt : parent->zatt;
  const uint8_t* before = parent->board();
  const uint8_t* after = child->board();
  const uint8_t mover = before[from], victim = before[to];
  const bool moves = OfSide(kWhite, mover);
  bool reach_from = true, reach_to = true;
  if (AttackBytesExact(parent->wood[kSide])) {
    const uint8_t mover_share = moves ? MoverShareOnTarget(CccKindOf(mover), from, to) : 0;
    reach_from = parent_att[from] != 0;
    reach_to = static_cast<uint8_t>(parent_att[to] - mover_share) != 0;
  }
  if (moves) {
    MovedPieceAttacks<kWhite>(before, after, att, CccKindOf(mover), from, to);
  } else if (victim != kEmpty) {
    PieceAttacks<kWhite>(before, att, CccKindOf(victim), to, kTakenOff);
  }
  if (!reach_from && !reach_to) return;
  UpdateSlidersThrough<kWhite>(parent, child, att,
                               {{from, kBitOfSquare[from]}, {to, kBitOfSquare[to]}, reach_from, reach_to});
}

// The bitboards of a position made by an ordinary move, from the parent's:
// the mover goes from one square to the other, and a piece captured there
// leaves the board.
void MoveBitboards(const posi* parent, posi* child, int from, int to) {
  const uint64_t from_bit = SquareBit(from), to_bit = SquareBit(to);
  child->occupied = (parent->occupied & ~from_bit) | to_bit;
  const int mover = CccIsWhite(parent->board()[from]) ? 0 : 1, enemy = 1 - mover;
  child->diagonal_sliders[enemy] = parent->diagonal_sliders[enemy] & ~to_bit;
  child->orthogonal_sliders[enemy] = parent->orthogonal_sliders[enemy] & ~to_bit;
  const auto moved = [&](uint64_t sliders) {
    return sliders ^ ((from_bit | to_bit) & -static_cast<uint64_t>((sliders & from_bit) != 0));
  };
  child->diagonal_sliders[mover] = moved(parent->diagonal_sliders[mover]);
  child->orthogonal_sliders[mover] = moved(parent->orthogonal_sliders[mover]);
}

// Both sides' attack tables of a position made by an ordinary move, from
// the parent's. One call for both sides, so that the registers are saved
// and restored once.
[[gnu::noinline]] void UpdateBothSides(const posi* parent, posi* child) {
  const int from = CccMoveFrom(child->made_by), to = CccMoveTo(child->made_by);
  MoveBitboards(parent, child, from, to);
  UpdateSide<true>(parent, child, from, to);
  UpdateSide<false>(parent, child, from, to);
}

// The position a position was made from on the search stack, when it
// still describes the board the move was made on; null otherwise.
posi* ParentOnStack(posi* p) {
  const uintptr_t at = reinterpret_cast<uintptr_t>(p);
  if (at < reinterpret_cast<uintptr_t>(&Spine.pos[1]) || at > reinterpret_cast<uintptr_t>(&Spine.pos[kMaxPly - 1]))
    return nullptr;
  posi* parent = p - 1;
  if (p->parent_serial == 0 || p->parent_serial != parent->serial) return nullptr;
  return parent;
}

// Whether a position's tables can be derived from its parent's: it was made
// by a null move or an ordinary move from a scanned parent.
bool DerivableFromParent(posi* p) {
  const posi* parent = ParentOnStack(p);
  return parent != nullptr && parent->scanned && !(p->made_by & kMoveSpecialMask);
}

// Builds the tables from the parent's when the position is derivable, or
// when its parent is not scanned but derivable itself: the parent's tables
// are then derived first, as two derivations cost less than a build from
// scratch. False otherwise.
bool ScanFromParent(posi* p) {
  posi* parent = ParentOnStack(p);
  if (parent == nullptr || (p->made_by & kMoveSpecialMask)) return false;
  if (!parent->scanned) {
    if (!DerivableFromParent(parent)) return false;
    Scan(parent);
  }
  std::memcpy(p->watt, parent->watt, sizeof p->watt);
  std::memcpy(p->zatt, parent->zatt, sizeof p->zatt);
  p->occupied = parent->occupied;
  std::memcpy(p->diagonal_sliders, parent->diagonal_sliders, sizeof p->diagonal_sliders);
  std::memcpy(p->orthogonal_sliders, parent->orthogonal_sliders, sizeof p->orthogonal_sliders);
  if (p->made_by == kNullMove) return true;
  UpdateBothSides(parent, p);
  return true;
}

// The bitboards of a position from its board and piece lists.
void BitboardsFromScratch(posi* p) {
  p->occupied = ReadBoardBits<0x10>(p->board()).occupied;
  for (int side = 0; side < 2; ++side) {
    uint64_t diagonal = 0, orthogonal = 0;
    for (const uint8_t* s = p->list(kIdxWB + side); *s; ++s) diagonal |= SquareBit(*s);
    for (const uint8_t* s = p->list(kIdxWR + side); *s; ++s) orthogonal |= SquareBit(*s);
    for (const uint8_t* s = p->list(kIdxWQ + side); *s; ++s) {
      diagonal |= SquareBit(*s);
      orthogonal |= SquareBit(*s);
    }
    p->diagonal_sliders[side] = diagonal;
    p->orthogonal_sliders[side] = orthogonal;
  }
}

// Both sides' attack tables built from scratch. Kept out of line: most
// positions derive their tables from the parent's, and the walks of a full
// build would otherwise make every call of Scan save more registers.
[[gnu::noinline]] void ScanFromScratch(posi* p) {
  std::memset(p->watt, 0, sizeof p->watt);
  std::memset(p->zatt, 0, sizeof p->zatt);
  ScanSide<true>(p);
  ScanSide<false>(p);
  BitboardsFromScratch(p);
}

}  // namespace

void ScanInit() {
  for (int att = 0; att < 256; ++att) AttToNum[att] = static_cast<uint8_t>(AttackerCount(att));
  for (int att = 0; att < 256; ++att) {
    const int pack = PackOf(att);
    if (pack > 15) OutError("FillToPack: BUG");
    AttToPack[att] = static_cast<uint8_t>(pack);
  }
  for (int enemy = 0; enemy < 16; ++enemy) {
    for (int own = 0; own < 16; ++own) {
      int acc = 0;
      for (int c = 0; c < 4; ++c) acc |= Safety(kClassValue[c], enemy, own) << (2 * c);
      PackToAcc[enemy * 16 + own] = static_cast<uint8_t>(acc);
    }
  }
  for (int enemy = 0; enemy < 256; ++enemy)
    for (int own = 0; own < 256; ++own) SafetyAcc[enemy * 256 + own] = PackToAcc[AttToPack[enemy] * 16 + AttToPack[own]];
  ActivityInit();
}

void Scan(posi* p) {
  if (p->scanned) OutError("Scan: already scanned");
  if (!ScanFromParent(p)) ScanFromScratch(p);
  p->scanned = 1;
}
