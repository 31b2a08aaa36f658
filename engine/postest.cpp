// Position tests of the search: check by a move, draws, reversed moves,
// legality of pseudo-legal moves, mate threats and material threats.
#include "postest.h"

#include <array>
#include <bit>
#include <cstring>

#include "eval.h"
#include "movegen_side.h"

namespace {

constexpr uint32_t kRepetitionMask = 0x1FFF00;  // en passant, castling and side to move
constexpr uint32_t kReversalMask = 0x0FFF00;    // en passant and castling

bool IsSliderOfLine(uint8_t code, int diff, bool white) {
  if (code == (white ? kWQ : kZQ)) return true;
  if (diff & kDiffDiagonal) return code == (white ? kWB : kZB);
  return code == (white ? kWR : kZR);
}

// The first square from a square by a step that does not hold an empty cell.
int FirstOccupied(const uint8_t* board, int square, int step) {
  do {
    square += step;
  } while (board[square] == kEmpty);
  return square;
}

// kCheckStep[board code][to - king + 128]: the step from a king to a piece
// of that code's piece index standing on to when the piece attacks the
// king's square on an empty board, 0 otherwise. For a pawn or a knight the
// step reaches to at once; for a slider the squares between must still be
// found empty. Rows by every board code (piece index = code & 0x0F) and 256
// differences wide, so that the lookup needs no index arithmetic.
constexpr int kCheckCodes = kEmpty + 1;
constexpr int kCheckDiffCentre = 128;
using CheckStepTable = std::array<std::array<int8_t, 256>, kCheckCodes>;
constexpr CheckStepTable BuildCheckSteps() {
  constexpr int kSteps[16] = {11, -11, 9, -9, 10, -10, 1, -1, 21, -21, 19, -19, 12, -12, 8, -8};
  CheckStepTable table{};
  for (int code = 0; code < kCheckCodes; ++code) {
    const int index = PieceIndex(static_cast<uint8_t>(code));
    if (index >= kPieceIdxCount) continue;
    const bool white = (index & 1) == 0;
    auto& steps = table[code];
    switch (index >> 1) {
      case kPawn:  // a white pawn below the king captures towards it: the king steps -11 or -9 to it
        for (int step : {11, 9}) {
          const int to_king = white ? -step : step;
          steps[to_king + kCheckDiffCentre] = static_cast<int8_t>(to_king);
        }
        break;
      case kKnight:
        for (int d = 8; d < 16; ++d) steps[kSteps[d] + kCheckDiffCentre] = static_cast<int8_t>(kSteps[d]);
        break;
      case kBishop:
      case kRook:
      case kQueen:
        for (int d = (index >> 1) == kRook ? 4 : 0, last = (index >> 1) == kBishop ? 4 : 8; d < last; ++d)
          for (int distance = 1; distance <= 7; ++distance)
            steps[kSteps[d] * distance + kCheckDiffCentre] = static_cast<int8_t>(kSteps[d]);
        break;
      default: break;
    }
  }
  return table;
}
constexpr CheckStepTable kCheckStep = BuildCheckSteps();

int DirectCheck(const uint8_t* board, uint8_t mover, int to, int king) {
  const int step = kCheckStep[mover][to - king + kCheckDiffCentre];
  if (step == 0) return 0;
  for (int square = king + step; square != to; square += step)
    if (board[square] != kEmpty) return 0;
  return step;
}

int DiscoveredCheck(const uint8_t* board, uint8_t mover, int from, int to, int king) {
  const int diff = Diff(king, from);
  if (!(diff & kDiffLine) || Diff(king, to) == diff) return 0;
  const int step = CccOffset[diff & kDiffIndex];
  if (FirstOccupied(board, king, step) != from) return 0;
  const uint8_t behind = board[FirstOccupied(board, from, step)];
  return IsSliderOfLine(behind, diff, CccIsWhite(mover)) ? step : 0;
}

// The most valuable piece of one list standing unsafe where the enemy
// attacks it, at least best (the list a template argument, so that its
// safety field and value table fold into the code).
template <bool white, int index>
int32_t ListThreat(posi* p, int32_t best) {
  const uint8_t* enemy_att = white ? p->zatt : p->watt;
  for (const uint8_t* s = p->list(index); *s; ++s) {
    if (enemy_att[*s] == 0) continue;
    const uint8_t acc = white ? CalcWCanBe(p, *s) : CalcZCanBe(p, *s);
    if (acc & IdxToAccMask[index]) continue;  // safe pieces and even exchanges threaten nothing
    int32_t value = PlanBoth[index][*s];
    if (IsWildMove(static_cast<uint32_t>(*s), p)) value += 600;
    if (value > best) best = value;
  }
  return best;
}

template <bool white>
int32_t SafetyThreat(posi* p) {
  constexpr int own = white ? 0 : 1;
  int32_t best = ListThreat<white, kIdxWP + own>(p, 0);
  best = ListThreat<white, kIdxWN + own>(p, best);
  best = ListThreat<white, kIdxWB + own>(p, best);
  best = ListThreat<white, kIdxWR + own>(p, best);
  return ListThreat<white, kIdxWQ + own>(p, best);
}

// A 0x80 bit in the byte of each of the eight squares from a rank's a-file
// on that holds the code.
uint64_t SquaresHolding(const uint8_t* rank, uint8_t code) {
  static_assert(std::endian::native == std::endian::little, "the a-file is the lowest byte");
  constexpr uint64_t kLow7 = 0x7F7F7F7F7F7F7F7Full;
  uint64_t word;
  std::memcpy(&word, rank, sizeof word);
  const uint64_t diff = word ^ (0x0101010101010101ull * code);
  return ~(((diff & kLow7) + kLow7) | diff | kLow7);
}

int32_t PawnRaceThreat(const posi* p, bool white) {
  const uint8_t* board = p->board();
  const int ahead = white ? -10 : 10;
  // The passed-pawn term counts with White to move when positive, with Black
  // to move when negative.
  const int32_t passed = white ? (p->vpass > 0 ? p->vpass : 0) : (p->vpass < 0 ? -p->vpass : 0);
  const int32_t value = 750 + passed;
  // The enemy pawns one step from promoting, found on their rank at once.
  const int rank_start = (white ? 1 : 6) * 10 + 1;
  for (uint64_t pawns = SquaresHolding(board + rank_start, white ? kZP : kWP); pawns; pawns &= pawns - 1) {
    const int square = rank_start + std::countr_zero(pawns) / 8;
    const uint8_t own = white ? 0x10 : 0x01;  // a piece of the side to move
    if (board[square + ahead] == kEmpty || (board[square + ahead - 1] & own) || (board[square + ahead + 1] & own))
      return value;
  }
  return 0;
}

}  // namespace

int IsCheck(uint32_t move, const posi* p) {
  if (move & kMoveSpecialMask) OutError("IsCheck: special move");
  const int from = CccMoveFrom(move), to = CccMoveTo(move);
  const uint8_t* board = p->board();
  const uint8_t mover = board[from];
  // The enemy king: a white mover's (code bit 0x10) lies in the list two
  // bytes after the white king's.
  static_assert(kListStart[kIdxZK] == kListStart[kIdxWK] + 2);
  const int king = p->lists[kListStart[kIdxWK] + ((mover & 0x10) >> 3)];
  const int direct = DirectCheck(board, mover, to, king);
  const int discovered = DiscoveredCheck(board, mover, from, to, king);
  if (discovered) return direct ? 2 : discovered;
  return direct;
}

int IsDraw(const posi* p, int ply) {
  if (p->nonpx < 4) return 0;
  if (p->nonpx > 99) return 50;
  const uint32_t state = StateWord(p) & kRepetitionMask;
  int count = 1;
  for (int back = 4; back <= p->nonpx; back += 2) {
    const int entry = 100 + ply - back;
    if (Spine.hist_hash[entry] == p->hash_lo && (Spine.hist_state[entry] & kRepetitionMask) == state) ++count;
  }
  return count > 1 ? count : 0;
}

int IsDrawable(const posi* p, int ply) {
  if (ply < 3 || p->nonpx < 3) return 0;
  const uint32_t last = Spine.moves[ply - 1], earlier = Spine.moves[ply - 3];
  const bool reversed = CccMoveFrom(last) == CccMoveTo(earlier) && CccMoveTo(last) == CccMoveFrom(earlier);
  return reversed && (StateWord(p) & kReversalMask) == (Spine.hist_state[100 + ply - 3] & kReversalMask);
}

int WasIllegal(uint32_t move, const posi* p) {
  const posi* next = p + 1;
  const bool white = p->white_to_move();
  const int king = white ? next->wking() : next->zking();
  const uint8_t* board = next->board();
  const int from = CccMoveFrom(move);
  const int king_before = white ? p->wking() : p->zking();
  if (from == king_before || (move & (kMoveEnPassant | kMoveCastle)) || p->chk)
    return (white ? CccDirZatter(&board[king]) : CccDirWatter(&board[king])) != 0;
  const int diff = Diff(king, from);
  if (!(diff & kDiffLine)) return 0;
  const uint8_t first = board[FirstOccupied(board, king, CccOffset[diff & kDiffIndex])];
  return IsSliderOfLine(first, diff, !white);
}

namespace {

// Sums the enemy attackers of the squares around the king before and after
// the last move (the side a template argument, so that the attack tables
// and the king's steps fold into the code).
template <bool white>
int MateThreatAround(const posi* p, const posi* before) {
  const uint8_t* now_att = white ? p->zatt : p->watt;
  const uint8_t* before_att = white ? before->zatt : before->watt;
  const int king = white ? p->wking() : p->zking();
  uint8_t previous_sum = 0, current_sum = 0;
  for (int d = 0; d < 8; ++d) {
    const int square = king + kStep[d];
    if (p->board()[square] == kRim) continue;
    const int previous = AttToNum[before_att[square]];
    const int current = AttToNum[now_att[square]];
    previous_sum = static_cast<uint8_t>(previous_sum + previous);
    if (current >= 2 && current > previous) current_sum = 99;
    current_sum = static_cast<uint8_t>(current_sum + current);
  }
  return previous_sum < current_sum && current_sum > 1;
}

}  // namespace

int MateThreat(posi* p) {
  if (p->chk) OutError("MateThreat: in check");
  if (p == &Spine.pos[0]) return 0;  // no last move on the stack to compare with
  posi* before = p - 1;
  ReScan(p);
  ReScan(before);
  return p->white_to_move() ? MateThreatAround<true>(p, before) : MateThreatAround<false>(p, before);
}

int32_t WoodThreat(posi* p) {
  if (p->chk) OutError("WoodThreat: in check");
  if (p->vpass == kNoValue) OutError("WoodThreat: vpass invalid");
  ReScan(p);
  const bool white = p->white_to_move();
  const int32_t pieces = white ? SafetyThreat<true>(p) : SafetyThreat<false>(p);
  const int32_t race = PawnRaceThreat(p, white);
  return pieces > race ? pieces : race;
}
