// Passed pawns: the value of each passer projected along its path, the
// race of the fastest passers to promotion, and the race of passers when
// each side keeps one queen.
#include <algorithm>
#include <bit>

#include "pawns.h"
#include "side_view.h"

namespace {

// Passed-pawn base value by square, white's view, rank 8 first.
constexpr uint8_t kPasserBase[64] = {
    0, 0, 0, 0, 0, 0, 0, 0,
    110, 120, 110, 100, 100, 110, 120, 110,
    105, 114, 105, 95, 95, 105, 114, 105,
    88, 96, 88, 80, 80, 88, 96, 88,
    72, 78, 72, 65, 65, 72, 78, 72,
    55, 60, 55, 50, 50, 55, 60, 55,
    55, 60, 55, 50, 50, 55, 60, 55,
    0, 0, 0, 0, 0, 0, 0, 0,
};
constexpr ColourSquareTable<uint8_t> kPasserBaseBySquare = ByColourAndSquare(kPasserBase);
constexpr int kNone = 99;  // no passer: fewest steps and plies of a side without one

// One side's passers: the two best values, the fewest steps to promotion,
// and the fastest passer that wins its race (plies and promotion square).
struct PasserSummary {
  int32_t best = 0;
  int32_t second = 0;
  int fewest_steps = kNone;
  int race_plies = kNone;
  int race_promotion = 0;
};

// Margin factors by the race margin m (m <= -2 first, m >= 3 last).
int MarginIndex(int margin) { return std::clamp(margin, -2, 3) + 2; }
constexpr int kMarginMul[6] = {54, 59, 64, 70, 76, 83};
constexpr int kMarginAdd[6] = {0, 0, 0, 480, 960, 1440};

// The path's pieces and the balance of control on it.
int PathAdvantage(const posi* p, const SideView& s, int square, int promotion) {
  int v = s.RelRank(square) - 3;
  int behind = square - s.forward;
  while (p->board()[behind] == kEmpty) behind -= s.forward;
  const uint8_t code = p->board()[behind];
  if (code == s.Own(kRook)) v += 2;
  else if (code == s.Enemy(kRook)) v -= 2;
  else if (code == s.Enemy(kQueen)) v -= 1;
  for (int q = square + s.forward; p->board()[q] != kRim; q += s.forward) {
    const uint8_t here = p->board()[q];
    if (here == s.Own(kRook)) v -= 2;
    else if (here == s.Enemy(kRook)) v += 2;
    const uint8_t own = s.own_att[q], enemy = s.enemy_att[q];
    if (own <= enemy) {
      if (enemy > own) v -= 1;
      if (s.IsEnemy(here)) v -= (q == square + s.forward) ? 2 : 1;
    } else {
      v += (q == promotion) ? 2 : 1;
    }
  }
  return v;
}

int32_t BaseValue(const SideView& s, int square, int advantage) {
  int32_t base = ((advantage >= -2 ? 11 * advantage : -22) + 44) * kPasserBaseBySquare[s.colour][square] / 64;
  if (s.own_att[square] & 0xC0) base = base * 11 / 8;
  else if (s.own_att[square + s.forward] & 0xC0) base = base * 10 / 8;
  return base;
}

// Steps to promotion (an occupied square costs two) and whether the own side
// attacks every square of the path but one holding its own king.
int PathSteps(const posi* p, const SideView& s, int square, bool* covered) {
  int steps = 0;
  *covered = true;
  for (int q = square + s.forward; p->board()[q] != kRim; q += s.forward) {
    const uint8_t here = p->board()[q];
    steps += here == kEmpty ? 1 : 2;
    if (here != s.Own(kKing) && s.own_att[q] == 0) *covered = false;
  }
  return steps;
}

// The enemy holds a lone rook against the passer on its seventh rank, which
// a second pawn beside it (or ready to step beside it) supports.
bool RookEndingSupport(const posi* p, const SideView& s, int square) {
  if ((s.EnemyWood(p) & kPieceNibbles) != 0x1000) return false;
  for (int side : {-1, 1}) {
    const uint8_t beside = p->board()[square + side];
    if (beside == s.Own(kPawn)) return true;
    if (beside == kEmpty && p->board()[square + side - s.forward] == s.Own(kPawn)) return true;
  }
  return false;
}

int32_t ProjectPasser(const posi* p, const SideView& s, int square, PasserSummary* sum) {
  const int rel_rank = s.RelRank(square);
  const int promotion = s.colour ? File(square) : 70 + File(square);
  const int32_t base = BaseValue(s, square, PathAdvantage(p, s, square, promotion));
  bool covered;
  const int steps = PathSteps(p, s, square, &covered);
  const int plies = 2 * steps - (rel_rank == 1 ? 2 : 0) - 1 + (s.OwnToMove(p) ? 0 : 1);
  const int enemy_king = *p->list(s.EnemyIndex(kKing)), own_king = *p->list(s.OwnIndex(kKing));
  const int margin = 2 * Distance(promotion, enemy_king) - plies - 2;
  sum->fewest_steps = std::min(sum->fewest_steps, steps);
  if ((margin >= 1 || covered) && plies < sum->race_plies) {
    sum->race_plies = plies;
    sum->race_promotion = promotion;
  }
  const int h = 2 * Distance(own_king, square + s.forward) - (s.OwnToMove(p) ? 1 : 0);
  const int i = MarginIndex(margin);
  int32_t value = ((base * kMarginMul[i] + kMarginAdd[i]) >> 6) * (h < 1 ? 73 : 76 - std::min(3 * h, 24)) / 64;
  if (rel_rank == 6 && margin > 2 && RookEndingSupport(p, s, square)) value += 400;
  return value;
}

PasserSummary SidePassers(const posi* p, const PawnEntry* e, int colour) {
  const SideView s = MakeSideView(p, colour);
  const uint8_t* pawns = colour ? e->zpawns : e->wpawns;
  PasserSummary sum;
  for (unsigned passed = e->passed[colour]; passed != 0; passed &= passed - 1) {
    const int i = std::countr_zero(passed);
    if (p->board()[pawns[i]] != s.Own(kPawn)) continue;
    const int32_t value = ProjectPasser(p, s, pawns[i], &sum);
    if (value > sum.best) {
      sum.second = sum.best;
      sum.best = value;
    } else if (value > sum.second) {
      sum.second = value;
    }
  }
  return sum;
}

// Pawn race without pieces, from the faster side's view: 480 against no
// passer, else 400 while the faster side stays more than two plies ahead
// once the new queen's hold on the other promotion square is counted.
int32_t PawnRace(const posi* p, const PasserSummary& fast, PasserSummary slow, int fast_colour) {
  if (slow.race_plies == kNone) return 480;
  const uint8_t* slow_att = fast_colour ? p->watt : p->zatt;
  const int slow_king = *p->list(fast_colour ? kIdxWK : kIdxZK);
  if ((RangeQ(fast.race_promotion, slow.race_promotion) && slow_att[slow.race_promotion] == 0) ||
      RangeQ(fast.race_promotion, slow_king))
    slow.race_plies += 2;
  return slow.race_plies - fast.race_plies > 2 ? 400 : 0;
}

int32_t QueenRace(const posi* p, int a, int b) {
  const int d = a - b;
  int32_t v = d <= -2 ? 500 - 92 * std::min(a, 5)
              : d == -1 ? 200 - 36 * std::min(a, 5)
              : d == 1 ? 36 * std::min(b, 5) - 200
              : d >= 2 ? 92 * std::min(b, 5) - 500
                       : 0;
  v += p->white_to_move() ? 20 : -20;
  if (d != 0) {
    const int pawns = CountOf(p->wood[d < 0 ? 0 : 1], kPawn);
    if (pawns < 3) v >>= 1;
    if (pawns < 2) v >>= 1;
  }
  return v;
}

int32_t Race(const posi* p, const PasserSummary& w, const PasserSummary& z) {
  const uint32_t pieces = p->wood[0] & kPieceNibbles;
  if (pieces != (p->wood[1] & kPieceNibbles)) return 0;
  if (pieces == 0) {
    if (w.race_plies != kNone && w.race_plies < z.race_plies) return PawnRace(p, w, z, 0);
    if (z.race_plies != kNone && z.race_plies < w.race_plies) return -PawnRace(p, z, w, 1);
    return 0;
  }
  if (pieces == 0x10000 && (w.fewest_steps != kNone || z.fewest_steps != kNone))
    return QueenRace(p, w.fewest_steps, z.fewest_steps);
  return 0;
}

}  // namespace

void PassedPawns(const posi* p, const PawnEntry* entry) {
  if ((entry->passed[0] | entry->passed[1]) == 0) {  // no passer: no value and no race
    Edat[6] = Edat[7] = Edat[8] = 0;
    return;
  }
  const PasserSummary w = SidePassers(p, entry, 0), z = SidePassers(p, entry, 1);
  Edat[6] = (16 * w.best + 12 * w.second + 8) >> 4;
  Edat[7] = (16 * z.best + 12 * z.second + 8) >> 4;
  Edat[8] = Race(p, w, z);
}
