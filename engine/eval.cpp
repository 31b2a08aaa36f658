// The full and the fast evaluation: material, piece-square values, pawns,
// mobility, space, king safety, bishops, opening rules and tempo, weighted
// by the personality, then the draw offset, the noise, the endgame
// evaluator and the fifty-move scaling.
#include <algorithm>
#include <array>
#include <cstdlib>

#include "activity.h"
#include "eval.h"
#include "eval_cache.h"
#include "pawns.h"
#include "pcsq_tables.h"
#include "side_view.h"

namespace {

constexpr int32_t kScoreBound = 16000;
constexpr int32_t kScoreLimit = 7900;

// Bishop pair bonus by the number of pawns on the centre squares d3-e6.
constexpr int kPairBonus[9] = {44, 44, 36, 28, 20, 20, 20, 20, 20};
// Charge for an own pawn on the lone bishop's square colour, white's view, rank 8 first.
constexpr uint8_t kBadBishopPawn[64] = {
    0, 0, 0, 0, 0, 0, 0, 0,  0, 0, 0, 0, 0, 0, 0, 0,  2, 4, 4, 6, 6, 4, 4, 2,  6, 6, 8, 12, 12, 8, 6, 6,
    6, 8, 10, 14, 14, 10, 8, 6,  6, 8, 10, 10, 10, 10, 8, 6,  4, 4, 6, 8, 8, 6, 4, 4,  0, 0, 0, 0, 0, 0, 0, 0,
};

constexpr ColourSquareTable<uint8_t> kBadBishopPawnBySquare = ByColourAndSquare(kBadBishopPawn);
// Dark(square) by square, read in the pawn loop in place of a division.
constexpr std::array<uint8_t, 80> kDarkSquare = [] {
  std::array<uint8_t, 80> dark{};
  for (int square = 0; square < 80; ++square) dark[square] = static_cast<uint8_t>(Dark(square));
  return dark;
}();

bool OnlyPawns(const posi* p) { return ((p->wood[0] | p->wood[1]) & kPieceNibbles) == 0; }
bool StageSet(const posi* p) { return p->stage[0] + p->stage[1] + p->stage[2] == 256; }

int32_t Weighted(int32_t factor, int32_t weight) { return (factor * weight + 512) >> 10; }
int32_t W(int term) { return OptsTree.block[0][term]; }
int32_t B(int term) { return OptsTree.block[1][term]; }

int CentrePawns(const posi* p) {
  static constexpr int kCentre[8] = {24, 25, 34, 35, 44, 45, 54, 55};
  int n = 0;
  for (int square : kCentre) n += p->board()[square] == kWP || p->board()[square] == kZP;
  return n;
}

// A lone bishop hemmed in by its own pawns on its square colour (the
// colour a template argument, so that its codes and lists fold in).
template <int colour>
int32_t BadBishop(const posi* p) {
  const SideView s = MakeSideView(p, colour);
  const int bishop = *p->list(s.OwnIndex(kBishop));
  const uint8_t bishop_dark = kDarkSquare[bishop];
  int32_t sum = 0;
  for (const uint8_t* sq = p->list(s.OwnIndex(kPawn)); *sq; ++sq) {
    if (kDarkSquare[*sq] != bishop_dark) continue;
    const int charge = kBadBishopPawnBySquare[colour][*sq];
    sum += p->board()[*sq + s.forward] == s.Enemy(kPawn) ? 2 * charge : charge;
  }
  const int rank = s.RelRank(bishop);
  const int32_t t = (rank <= 1 ? 8 : rank == 2 ? 7 : rank == 3 ? 6 : 5) * sum;
  return t - 80 >= 16 ? (t - 80) >> 4 : 0;
}

int32_t Bishops(const posi* p) {
  const int white = CountOf(p->wood[0], kBishop), black = CountOf(p->wood[1], kBishop);
  int32_t v = 0;
  if (white != black && !(white <= 1 && black <= 1)) {
    const int32_t pair = kPairBonus[CentrePawns(p)];
    v = black <= 1 ? pair : -pair;
  }
  if (white == 1) v -= BadBishop<0>(p);
  if (black == 1) v += BadBishop<1>(p);
  return v;
}

// Material factors: a side's passed pawns, mobility and the other side's
// king safety count less while that side is well ahead.
void MaterialFactors(int32_t wood, int32_t* fw, int32_t* fb) {
  if (wood > 256) *fw = 768, *fb = 1280;
  else if (wood < -256) *fw = 1280, *fb = 768;
  else *fw = 1024 - wood, *fb = 1024 + wood;
}

void PawnTerms(posi* p, const int32_t* stage, int32_t fw, int32_t fb) {
  const int32_t o = stage[0], m = stage[1], e = stage[2];
  EvalPawnY(p);
  if (OnlyPawns(p) && Edat[8] == 0) {
    const int lead = CountOf(p->wood[0], kPawn) - CountOf(p->wood[1], kPawn);
    if (lead != 0) Edat[8] = (lead > 0 ? 1 : -1) * (std::abs(lead) == 1 ? 100 : 160);
  }
  Edat[9] = ((((Edat[2] - Edat[5]) * W(kOptStructure) - (Edat[3] - Edat[4]) * B(kOptStructure) + 512) >> 10) *
                 (13 * o + 14 * m + 19 * e) + 2048) >> 12;
  Edat[10] = ((((Weighted(fw, W(kOptPassed)) * Edat[6] - Weighted(fb, B(kOptPassed)) * Edat[7] + 512) >> 10) +
               Edat[8]) * (m + 2 * e) + 256) >> 9;
}

void PieceTerms(posi* p, const int32_t* stage, int32_t fw, int32_t fb) {
  const int32_t o = stage[0], m = stage[1];
  Activity(p);
  Edat[15] = ((((Weighted(fw, W(kOptMobility)) * Edat[11] - Weighted(fb, B(kOptMobility)) * Edat[12] + 512) >> 10) *
               9 * (o + 2 * m + stage[2])) + 2048) >> 12;
  if (o + 2 * m > 16) {
    Space(p);
    Edat[18] = ((o + 2 * m) * ((W(kOptSpace) * Edat[16] - B(kOptSpace) * Edat[17] + 512) >> 10) + 256) >> 9;
  } else {
    Edat[16] = Edat[17] = Edat[18] = 0;
  }
  NewKingVal(p);
  Edat[21] = (Weighted(fb, W(kOptKingSafety)) * Edat[19] - Weighted(fw, B(kOptKingSafety)) * Edat[20] + 512) >> 10;
  Edat[22] = Bishops(p);
  if (o > 0) {
    const int32_t v = OpenVal(p);
    Edat[23] = o < 128 ? (o * v + 64) >> 7 : v;
  } else {
    Edat[23] = 0;
  }
}

// The side to move's tempo, grown with its mobility; none in check.
int32_t Tempo(const posi* p) {
  if (p->chk != 0) return 0;
  const int32_t* stage = p->stage;
  const int32_t mobility = p->white_to_move() ? Edat[11] : Edat[12];
  const int32_t tempo = ((5 * stage[0] + 4 * stage[1] + 2 * stage[2]) * (mobility + 140) + 16384) >> 15;
  return p->white_to_move() ? tempo : -tempo;
}

// The limits and the fifty-move scaling.
int32_t Limited(const posi* p, int32_t score) {
  score = std::clamp(score, -kScoreLimit, kScoreLimit);
  if (p->nonpx > 11) score = (score * std::max(0, 2300 - 23 * p->nonpx) + 1024) >> 11;
  return score;
}

// Finish's path through the endgame evaluator, which narrows the bounds;
// out of line, as few positions take it.
[[gnu::noinline]] int32_t FinishEndgame(const posi* p, int32_t score, EvalBounds* bounds, bool record) {
  EvalBounds b{-kScoreBound, kScoreBound};
  score = EndProc(score, p, &b);
  if (record) Edat[27] = score;
  score = Limited(p, score);
  if (record) Edat[28] = score;
  if (p->white_to_move()) {
    *bounds = b;
    return score;
  }
  *bounds = {-b.upper, -b.lower};
  return -score;
}

// Steps shared by the full and the fast evaluation: the draw offset and the
// noise, the endgame evaluator, the limits and the fifty-move scaling; the
// score comes from white's view and leaves from the side to move's. Without
// the endgame evaluator the bounds are the widest, the same from both views.
[[gnu::always_inline]] inline int32_t Finish(const posi* p, int32_t score, EvalBounds* bounds, bool record) {
  score += PlanMineWhite ? PlanDrawOffset : -PlanDrawOffset;
  const int32_t noise = OptsTree.noise;
  if (noise != 0) {
    const uint32_t key = p->hash_lo ^ p->hash_hi;
    score += static_cast<int32_t>(key % static_cast<uint32_t>(noise + 1)) - (noise >> 1);
  }
  if (record) Edat[26] = score;
  if (p->stage[2] > 191) return FinishEndgame(p, score, bounds, record);
  if (record) Edat[27] = score;
  score = Limited(p, score);
  if (record) Edat[28] = score;
  *bounds = {-kScoreBound, kScoreBound};
  return p->white_to_move() ? score : -score;
}

// The positional terms of the term record: mobility, structure, space,
// king safety, bishops and the opening rules.
int32_t PositionalSum() { return Edat[15] + Edat[9] + Edat[18] + Edat[21] + Edat[22] + Edat[23]; }

// Terms 2 to 23 of the term record, from the attack tables; terms 0 and 1
// are set.
void ComputeCachedTerms(posi* p) {
  ReScan(p);
  int32_t fw, fb;
  MaterialFactors(Edat[0], &fw, &fb);
  PawnTerms(p, p->stage, fw, fb);
  PieceTerms(p, p->stage, fw, fb);
}

// The body of AdjustPcsq, inlined into the evaluations that call it for
// nearly every node.
[[gnu::always_inline]] inline int32_t KingBlendedPcsq(const posi* p) {
  const int wk = p->wking(), bk = p->zking();
  const int w = kViewIndex[0][wk], b = kViewIndex[1][bk];
  const int32_t* s = p->stage;
  int32_t kings = 0;
  for (int stage = 0; stage < 3; ++stage) {
    const int8_t* table = kPcsqTables[kKing][stage];
    kings += s[stage] * (table[w] - table[b]);
  }
  const int32_t v = p->pcsq - PlanPcsq[kIdxWK][wk] + PlanPcsq[kIdxZK][bk] + ((kings + 128) >> 8);
  return OnlyPawns(p) ? 2 * v : v;
}

}  // namespace

int32_t AdjustPcsq(const posi* p) { return KingBlendedPcsq(p); }

int32_t EvalFull(posi* p, EvalBounds* bounds) {
  if (!StageSet(p)) OutError("EvalFull: fi unset");
  // Every term is written below: 0 and 1 here, the cached ones from the
  // cache or computed (those of the stages without them set to 0), then
  // 24 to 28.
  static_assert(kFirstCachedTerm == 2 && kFirstCachedTerm + kCachedTerms == 24 && kEdatTerms == 29);
  Edat[0] = WoodXlat(p->wood[0], p->wood[1]);
  Edat[1] = KingBlendedPcsq(p);
  int32_t* cached_terms = Edat + kFirstCachedTerm;
  EvalCacheKey key;
  const bool cacheable = EvalCacheKeyOf(p, &key);
  if (!cacheable || !EvalCacheFind(key, cached_terms)) {
    ComputeCachedTerms(p);
    if (cacheable) EvalCacheStore(key, cached_terms);
  }
  Edat[24] = Tempo(p);
  Edat[25] = PositionalSum() + Edat[0] + Edat[1] + Edat[10] + Edat[24];
  p->vposn = PositionalSum();
  p->vpass = Edat[10];
  return Finish(p, Edat[25], bounds, true);
}

int32_t EvalFast(posi* p, EvalBounds* bounds) {
  // The material first: little else is held across its rare call.
  const int32_t wood = WoodXlat(p->wood[0], p->wood[1]);
  if (p->pcsq == kNoValue) OutError("EvalFast: pcsq unset");
  if (p->vpass == kNoValue) OutError("EvalFast: vpass unset");
  if (p->vposn == kNoValue) OutError("EvalFast: vposn unset");
  int32_t score = wood + KingBlendedPcsq(p) + p->vpass + p->vposn;
  if (p->chk == 0) score += p->white_to_move() ? 6 : -6;
  return Finish(p, score, bounds, false);
}
