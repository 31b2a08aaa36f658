// Small estimators the search uses around the evaluation: the material gain
// of a capture, the best outcome of a move, wild moves and the selective
// depth.
#include <algorithm>

#include "check_squares.h"
#include "eval.h"
#include "postest.h"
#include "search.h"

namespace {

constexpr uint32_t kPieceNibbles = 0xFFFF0;
constexpr int32_t kScoreBound = 16000;
constexpr int32_t kCapturePremium = 800;

int Pawns(uint32_t counter) { return static_cast<int>(counter & 15); }

// Knights, bishops, rooks and queens in a material counter.
int Pieces(uint32_t counter) {
  int n = 0;
  for (uint32_t rest = counter & kPieceNibbles; rest; rest >>= 4) n += static_cast<int>(rest & 15);
  return n;
}

// Capturing this victim changes the character of the position: its side is
// down to two pawns, and the victim is a pawn or its side to two pieces.
bool CriticalVictim(uint8_t victim, uint32_t victim_counter) {
  return Pawns(victim_counter) <= 2 && (CccKindOf(victim) == kPawn || Pieces(victim_counter) <= 2);
}

// The piece a move captures: the to-square's piece, or the pawn taken en
// passant; kEmpty for a non-capture.
uint8_t Victim(uint32_t move, const posi* p) {
  if (move & kMoveEnPassant) return p->white_to_move() ? kZP : kWP;
  return p->board()[CccMoveTo(move)];
}

int32_t Selective(int sel, int depth, int endgame) {
  const int s = std::max(sel, 6);
  const int by_depth = depth >= 10 ? s : depth >= 8 ? s - 1 : depth >= 6 ? s - 2 : s - 3;
  const int by_stage = endgame <= 0    ? s
                       : endgame <= 105 ? s - 1
                       : endgame <= 180 ? s - 2
                       : endgame <= 230 ? s - 3
                       : endgame <= 254 ? s - 4
                                        : s - 5;
  return std::min({sel, depth - 1, by_depth, by_stage});
}

// MaxEstimate with the check test of ordinary moves given.
template <typename GivesCheck>
int32_t EstimateWith(uint32_t move, const posi* p, int32_t score, GivesCheck gives_check) {
  if ((move & kMoveSpecialMask) || gives_check(move)) return kScoreBound;
  if (p->board()[CccMoveTo(move)] != kEmpty) return score + CapPredict(move, p);
  return QuietEstimate(p, score);
}

}  // namespace

int32_t CapPredict(uint32_t move, const posi* p) {
  const uint8_t victim = p->board()[CccMoveTo(move)];
  if (victim == kEmpty) OutError("CapPredict: no capture");
  const uint32_t white = p->wood[0], black = p->wood[1];
  const uint32_t removed = IdxToWood[PieceIndex(victim)];
  const bool pawn = CccKindOf(victim) == kPawn;
  int32_t gain;
  if (CccIsBlack(victim)) {
    const int32_t premium = (pawn && p->vpass < 0) ? 50 - p->vpass : p->vposn < 0 ? 50 - p->vposn : 50;
    gain = premium + WoodXlatAhead(white, black - removed) - WoodXlat(white, black);
  } else {
    const int32_t premium = (pawn && p->vpass > 0) ? 50 + p->vpass : p->vposn > 0 ? 50 + p->vposn : 50;
    gain = premium + WoodXlat(white, black) - WoodXlatAhead(white - removed, black);
  }
  if (CriticalVictim(victim, CccIsBlack(victim) ? black : white)) gain += kCapturePremium;
  return gain;
}

int32_t MaxEstimate(uint32_t move, const posi* p, int32_t score) {
  return EstimateWith(move, p, score, [p](uint32_t ordinary) { return IsCheck(ordinary, p) != 0; });
}

int32_t MaxEstimate(uint32_t move, const posi* p, int32_t score, const CheckSquares& checks) {
  const uint8_t* board = p->board();
  return EstimateWith(move, p, score, [&](uint32_t ordinary) { return checks.Gives(ordinary, board); });
}

int32_t QuietEstimate(const posi* p, int32_t score) {
  // A positional term that favours the opponent may be won back by the move.
  const int32_t lost = p->white_to_move() ? -p->vposn : p->vposn;
  return score + 30 + (lost >= 2 ? lost >> 1 : 0);
}

int IsWildMove(uint32_t move, const posi* p) {
  if (move & kMovePromoMask) return 1;
  const uint8_t victim = Victim(move, p);
  if (victim == kEmpty) return 0;
  const uint32_t counter = p->wood[CccIsBlack(victim) ? 1 : 0];
  return CriticalVictim(victim, counter) ? 1 : 0;
}

int CalcSel(const posi* p) { return Selective(OptsTree.selectivity, RootvMaxd, p->stage[2]); }
