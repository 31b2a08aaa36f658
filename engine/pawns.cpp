// Pawn structure: connected, doubled, isolated, backward and passed pawns,
// cached by the pawn hash, then the weaknesses the pieces can attack and the
// strong squares of knights, bishops and rooks.
#include <algorithm>
#include <array>
#include <bit>
#include <cstring>

#include "pawns.h"
#include "side_view.h"

namespace {

// Entries selected by the low bits of the pawn hash. An entry depends only
// on the pawns, so its count changes nothing but how often the structure is
// worked out again: 4,096 (352 KB) leave a quarter fewer structures to
// work out again than 1,024 did.
constexpr int kPawnEntries = 4096;
PawnEntry PawnCache[kPawnEntries];
static_assert(sizeof(PawnEntry) == 88);

// Square tables, white's view, rank 8 first.
constexpr uint8_t kIsolated[64] = {
    0, 0, 0, 0, 0, 0, 0, 0,  0, 0, 0, 0, 0, 0, 0, 0,  2, 5, 5, 2, 2, 3, 3, 1,  5, 10, 10, 4, 4, 7, 7, 3,
    5, 10, 10, 4, 4, 7, 7, 3,  5, 10, 10, 4, 4, 7, 7, 3,  5, 10, 10, 4, 4, 7, 7, 3,  0, 0, 0, 0, 0, 0, 0, 0,
};
constexpr uint8_t kStopWeight[64] = {
    0, 0, 0, 0, 0, 0, 0, 0,  0, 0, 0, 0, 0, 0, 0, 0,  3, 4, 5, 6, 6, 5, 4, 3,  4, 8, 14, 16, 16, 14, 8, 4,
    6, 12, 20, 25, 25, 20, 12, 6,  5, 10, 20, 25, 25, 20, 10, 5,  0, 0, 0, 0, 0, 0, 0, 0,  0, 0, 0, 0, 0, 0, 0, 0,
};
constexpr uint8_t kBackward[64] = {
    0, 0, 0, 0, 0, 0, 0, 0,  0, 0, 0, 0, 0, 0, 0, 0,  0, 0, 0, 0, 0, 0, 0, 0,  1, 1, 2, 3, 3, 2, 1, 1,
    2, 2, 3, 4, 4, 3, 2, 2,  3, 3, 4, 6, 6, 4, 3, 3,  3, 3, 4, 6, 6, 4, 3, 3,  0, 0, 0, 0, 0, 0, 0, 0,
};
constexpr uint8_t kKnightOutpost[64] = {
    0, 0, 0, 0, 0, 0, 0, 0,  0, 0, 0, 0, 0, 0, 0, 0,  0, 0, 4, 6, 6, 4, 0, 0,  0, 0, 10, 18, 18, 10, 0, 0,
    0, 0, 10, 18, 18, 10, 0, 0,  0, 0, 6, 8, 8, 6, 0, 0,  0, 0, 0, 0, 0, 0, 0, 0,  0, 0, 0, 0, 0, 0, 0, 0,
};
constexpr uint8_t kPieceOutpost[64] = {
    0, 0, 0, 0, 0, 0, 0, 0,  0, 4, 7, 10, 10, 7, 4, 0,  0, 10, 20, 27, 27, 20, 10, 0,  0, 7, 15, 22, 22, 15, 7, 0,
    0, 0, 7, 12, 12, 7, 0, 0,  0, 0, 0, 0, 0, 0, 0, 0,  0, 0, 0, 0, 0, 0, 0, 0,  0, 0, 0, 0, 0, 0, 0, 0,
};
// Attacked-weakness penalty by the attacker's class (pawn or minor, rook,
// queen, king) and the defender's class (pawn or minor, rook, queen, king or
// none).
constexpr int kAttackedWeakness[4][4] = {{5, 10, 5, 5}, {1, 5, 5, 5}, {1, 2, 3, 2}, {1, 5, 5, 5}};

constexpr ColourSquareTable<uint8_t> kIsolatedBySquare = ByColourAndSquare(kIsolated);
constexpr ColourSquareTable<uint8_t> kStopWeightBySquare = ByColourAndSquare(kStopWeight);
constexpr ColourSquareTable<uint8_t> kBackwardBySquare = ByColourAndSquare(kBackward);
constexpr ColourSquareTable<uint8_t> kKnightOutpostBySquare = ByColourAndSquare(kKnightOutpost);
constexpr ColourSquareTable<uint8_t> kPieceOutpostBySquare = ByColourAndSquare(kPieceOutpost);

constexpr uint8_t kPawnBits = 0xC0, kMinorBits = 0x30, kRookBits = 0x0C, kQueenBit = 0x02;

// Class of the cheapest piece in an attack byte: 0 pawn or minor piece,
// 1 rook, 2 queen, 3 king (or nothing).
int CheapestClass(uint8_t att) {
  if (att & (kPawnBits | kMinorBits)) return 0;
  if (att & kRookBits) return 1;
  if (att & kQueenBit) return 2;
  return 3;
}

// ---------------------------------------------------------------------------
// The cached structure.

bool EnemyPawnAttacks(const posi* p, const SideView& s, int square) {
  const uint8_t enemy = s.Enemy(kPawn);
  return p->board()[square + s.forward - 1] == enemy || p->board()[square + s.forward + 1] == enemy;
}

// Structure score of one pawn (connection and doubling) and its flags.
int PawnShape(const posi* p, const SideView& s, const uint8_t* own, const uint8_t* enemy, int square,
              uint8_t* flags, int* doubled) {
  const int f = File(square), rank = Rank(square);
  const uint8_t bit = static_cast<uint8_t>(1 << rank);
  const uint8_t near = static_cast<uint8_t>(bit | (bit << 1) | (bit >> 1));
  const int n = ((own[f - 1] & near) != 0) + ((own[f - 1] & bit) != 0) + ((own[f + 1] & near) != 0) +
                ((own[f + 1] & bit) != 0);
  const uint8_t ahead = AheadBits(s.colour, rank), behind = BehindBits(s.colour, rank);
  const int neighbour_files = (own[f - 1] != 0) + (own[f + 1] != 0);
  *flags = 0;
  if (own[f] & ahead) {
    if (neighbour_files == 1) *doubled += 13;
    else if (neighbour_files == 0) *doubled += (f == 1 || f == 8) ? 34 : 19;
  } else if (((enemy[f - 1] | enemy[f] | enemy[f + 1]) & ahead) == 0) {
    *flags |= kPassedBit;
  }
  const uint8_t neighbours = own[f - 1] | own[f + 1];
  const int stop = square + s.forward;
  if (neighbours == 0) {
    *flags |= kWeakIsolated;
  } else if ((neighbours & (bit | behind)) == 0) {
    if (p->board()[stop] == s.Enemy(kPawn)) *flags |= kWeakBlocked;
    else if (EnemyPawnAttacks(p, s, stop)) *flags |= kWeakStopAttacked;
  } else if ((neighbours & behind) == 0 && EnemyPawnAttacks(p, s, stop)) {
    *flags |= kWeakAdvanced;
  }
  // The connection score by n (0 to 4), one load in place of tests.
  static constexpr int kByNeighbours[5] = {-3, 0, 2, 2, 2};
  return kByNeighbours[n];
}

int16_t SideShape(const posi* p, int colour, PawnEntry* e) {
  const SideView s = MakeSideView(p, colour);
  const uint8_t* own = colour ? e->zmask : e->wmask;
  const uint8_t* enemy = colour ? e->wmask : e->zmask;
  const uint8_t* pawns = colour ? e->zpawns : e->wpawns;
  int score = 0, doubled = 0;
  for (int i = 0; i < 8 && pawns[i]; ++i) {
    uint8_t flags;
    score += PawnShape(p, s, own, enemy, pawns[i], &flags, &doubled);
    e->flags[i] |= static_cast<uint8_t>(colour ? flags << 4 : flags);
    if (flags & kWeakMask) e->weak[colour] |= static_cast<uint8_t>(1 << i);
    if (flags & kPassedBit) e->passed[colour] |= static_cast<uint8_t>(1 << i);
  }
  score -= (doubled * 1024 + 512) >> 10;  // the doubled-pawn weight word is fixed at 100 %
  return static_cast<int16_t>(score);
}

// The bit of a square in the outpost sets: (file - 1) * 8 + rank index, so
// that a file's rank bits form one byte of the set.
constexpr int OutpostBit(int square) { return (File(square) - 1) * 8 + Rank(square); }
constexpr std::array<uint8_t, 80> kOutpostBit = [] {
  std::array<uint8_t, 80> bit{};
  for (int square = 0; square < 80; ++square)
    if (File(square) >= 1 && File(square) <= 8) bit[square] = static_cast<uint8_t>(OutpostBit(square));
  return bit;
}();

// The squares where a square table has a weight, as an outpost set.
constexpr std::array<uint64_t, 2> WeightedSquares(const ColourSquareTable<uint8_t>& table) {
  std::array<uint64_t, 2> set{};
  for (int colour = 0; colour < 2; ++colour)
    for (int square = 0; square < 80; ++square)
      if (File(square) >= 1 && File(square) <= 8 && table[colour][square] > 0)
        set[colour] |= uint64_t{1} << OutpostBit(square);
  return set;
}
constexpr std::array<uint64_t, 2> kKnightOutpostSquares = WeightedSquares(kKnightOutpostBySquare);
constexpr std::array<uint64_t, 2> kPieceOutpostSquares = WeightedSquares(kPieceOutpostBySquare);

// By colour and a file's pawn rank bits: the ranks that have one of those
// pawns ahead, seen by the colour.
constexpr auto kRanksBehindPawns = [] {
  std::array<std::array<uint8_t, 256>, 2> ranks{};
  for (int colour = 0; colour < 2; ++colour)
    for (int pawns = 0; pawns < 256; ++pawns)
      for (int rank = 0; rank < 8; ++rank) {
        const int ahead = colour ? (1 << rank) - 1 : (0xFF << (rank + 1)) & 0xFF;
        if (pawns & ahead) ranks[colour][pawns] |= static_cast<uint8_t>(1 << rank);
      }
  return ranks;
}();

// The outpost sets of one colour: a knight's outpost is lost to an enemy
// pawn ahead on a neighbour file that no own pawn ahead on that file meets;
// a bishop's or rook's to any enemy pawn ahead on a neighbour file.
void FillOutposts(PawnEntry* e, int colour) {
  const uint8_t* own = colour ? e->zmask : e->wmask;
  const uint8_t* enemy = colour ? e->wmask : e->zmask;
  const std::array<uint8_t, 256>& behind = kRanksBehindPawns[colour];
  uint64_t knight_free = 0, piece_free = 0;
  for (int f = 1; f <= 8; ++f) {
    const uint8_t left = behind[enemy[f - 1]], right = behind[enemy[f + 1]];
    const uint8_t chased =
        static_cast<uint8_t>((left & ~behind[own[f - 1]]) | (right & ~behind[own[f + 1]]));
    knight_free |= uint64_t{static_cast<uint8_t>(~chased)} << (8 * (f - 1));
    piece_free |= uint64_t{static_cast<uint8_t>(~(left | right))} << (8 * (f - 1));
  }
  e->knight_outposts[colour] = knight_free & kKnightOutpostSquares[colour];
  e->piece_outposts[colour] = piece_free & kPieceOutpostSquares[colour];
}

void FillEntry(const posi* p, PawnEntry* e) {
  if (!p->scanned) OutError("YPawn: not scanned");
  std::memset(e, 0, sizeof *e);
  for (int colour = 0; colour < 2; ++colour) {
    uint8_t* mask = colour ? e->zmask : e->wmask;
    uint8_t* pawns = colour ? e->zpawns : e->wpawns;
    int n = 0;
    for (const uint8_t* sq = p->list(kIdxWP + colour); *sq && n < 8; ++sq) {
      pawns[n++] = *sq;
      mask[File(*sq)] |= static_cast<uint8_t>(1 << Rank(*sq));
    }
  }
  e->wscore = SideShape(p, 0, e);
  e->zscore = SideShape(p, 1, e);
  FillOutposts(e, 0);
  FillOutposts(e, 1);
  e->hash = p->pawn_hash;
}

// ---------------------------------------------------------------------------
// Weaknesses, charged from the attack tables of the position.

// Tie-down of a rook that is the pawn's cheapest defender: the fewer free
// squares its line to the pawn leaves, the more it is bound.
int RookTieDown(const posi* p, const SideView& s, int square) {
  static constexpr int kLines[4] = {10, -10, 1, -1};
  int largest = 0;
  for (int step : kLines) {
    int free_squares = 0;
    bool rook = false;
    for (int q = square + step;; q += step) {
      const uint8_t code = p->board()[q];
      if (code == s.Own(kRook)) rook = true;
      else if (code == kEmpty) free_squares += (s.enemy_att[q] & kPawnBits) == 0;
      else break;
    }
    if (!rook) continue;
    int tie = free_squares == 0 ? 20 : free_squares == 1 ? 10 : 5;
    if (step == 10 || step == -10) tie *= 2;
    largest = std::max(largest, tie);
  }
  return largest;
}

// A pawn the enemy attacks at least once and at least as often as it is
// defended (eq_cc).
int AttackedWeakness(const posi* p, const SideView& s, int square) {
  const uint8_t attackers = s.enemy_att[square], defenders = s.own_att[square];
  if (AttToNum[attackers] == 0 || AttToNum[attackers] < AttToNum[defenders]) return 0;
  const int defender = CheapestClass(defenders);
  int penalty = kAttackedWeakness[CheapestClass(attackers)][defender];
  if (defender == 1) penalty += RookTieDown(p, s, square);
  return penalty;
}

// Pressure on the stop square: enemy attackers beyond the own defenders,
// one more for an enemy pawn's attack and one more for an enemy piece on it.
int StopPressure(const posi* p, const SideView& s, int stop) {
  int c = AttToNum[s.enemy_att[stop]] - AttToNum[s.own_att[stop]];
  if (s.enemy_att[stop] & kPawnBits) ++c;
  if (s.IsEnemy(p->board()[stop])) ++c;
  return c;
}

int IsolatedPenalty(const posi* p, const SideView& s, int square) {
  const int stop = square + s.forward;
  int penalty = kIsolatedBySquare[s.colour][square];
  if (p->board()[stop] != s.Enemy(kPawn)) {
    const int c = StopPressure(p, s, stop);
    if (c > 0) penalty += 5 * (std::min(c, 4) * kStopWeightBySquare[s.colour][stop] / 4) / 8;
  }
  return penalty + AttackedWeakness(p, s, square);
}

int BackwardPenalty(const posi* p, const SideView& s, int square) {
  const int stop = square + s.forward;
  int penalty = kBackwardBySquare[s.colour][square];
  if (p->board()[stop] != s.Enemy(kPawn)) {
    const int c = StopPressure(p, s, stop);
    if (c > 0) penalty += std::min(c, 4) * kStopWeightBySquare[s.colour][stop] / 4;
  }
  return penalty + AttackedWeakness(p, s, square);
}

// Supported only from beside: no penalty while the pawn can step up at
// least as an even exchange.
int AdvancedPenalty(const posi* p, const SideView& s, int square) {
  const int stop = square + s.forward;
  if (p->board()[stop] == kEmpty && SafetyField(s.CanBe(p, stop), s.OwnIndex(kPawn)) >= 1) return 0;
  return AttackedWeakness(p, s, square) + 4;
}

int WeaknessPenalty(const posi* p, const SideView& s, int square, int type) {
  switch (type) {
    case kWeakIsolated: return IsolatedPenalty(p, s, square);
    case kWeakBlocked: return AttackedWeakness(p, s, square);
    case kWeakStopAttacked: return BackwardPenalty(p, s, square);
    case kWeakAdvanced: return AdvancedPenalty(p, s, square);
    default: return 0;
  }
}

// The structure term of one side: the cached score less the weaknesses of
// the weak pawns still on their squares (the colour a template argument, as
// for the strong squares).
template <int colour>
int32_t StructureTerm(const posi* p, const PawnEntry* e) {
  const SideView s = MakeSideView(p, colour);
  const uint8_t* pawns = colour ? e->zpawns : e->wpawns;
  int32_t term = colour ? e->zscore : e->wscore;
  for (unsigned weak = e->weak[colour]; weak != 0; weak &= weak - 1) {
    const int i = std::countr_zero(weak);
    if (p->board()[pawns[i]] != s.Own(kPawn)) continue;
    const int type = (colour ? e->flags[i] >> 4 : e->flags[i]) & kWeakMask;
    term -= WeaknessPenalty(p, s, pawns[i], type);
  }
  return term;
}

// ---------------------------------------------------------------------------
// Strong squares.

int KnightOutpostValue(const posi* p, const SideView& s, const PawnEntry* e, int square, int weight) {
  const uint8_t* own = s.colour ? e->zmask : e->wmask;
  const uint8_t guards = s.own_att[square];
  int v = AttToNum[guards] + 4;
  if (guards & (kRookBits | kQueenBit)) v += 1;
  if (((own[File(square) - 1] | own[File(square) + 1]) & BehindBits(s.colour, Rank(square))) == 0) v -= 2;
  if (p->board()[square + s.forward] == s.Enemy(kPawn)) v += 3;
  const uint32_t enemy_wood = s.EnemyWood(p);
  if ((guards & kPawnBits) && CountOf(enemy_wood, kKnight) == 0) {
    const int bishops = CountOf(enemy_wood, kBishop);
    const uint8_t* bishop = p->list(s.EnemyIndex(kBishop));
    if (bishops == 0 || (bishops == 1 && Dark(*bishop) != Dark(square))) v += 2;
  }
  return v * weight / 4;
}

bool InSet(uint64_t set, int square) { return (set >> kOutpostBit[square]) & 1; }

// The colour is a template argument so that its piece codes, list indexes
// and tables fold into the code.
template <int colour>
int32_t StrongSquares(const posi* p, const PawnEntry* e) {
  const SideView s = MakeSideView(p, colour);
  const uint64_t knight_outposts = e->knight_outposts[colour], piece_outposts = e->piece_outposts[colour];
  int32_t sum = 0;
  for (const uint8_t* sq = p->list(s.OwnIndex(kKnight)); *sq; ++sq)
    if (InSet(knight_outposts, *sq)) sum += KnightOutpostValue(p, s, e, *sq, kKnightOutpostBySquare[colour][*sq]);
  for (const uint8_t* sq = p->list(s.OwnIndex(kBishop)); *sq; ++sq)
    if (InSet(piece_outposts, *sq)) sum += kPieceOutpostBySquare[colour][*sq];
  for (const uint8_t* sq = p->list(s.OwnIndex(kRook)); *sq; ++sq) {
    if (!InSet(piece_outposts, *sq)) continue;
    const int weight = kPieceOutpostBySquare[colour][*sq];
    const int safety = SafetyField(s.CanBe(p, *sq), s.OwnIndex(kRook));
    if (safety == 2 || (safety == 1 && (s.own_att[*sq] & kRookBits))) sum += std::min(weight, 18);
  }
  return (sum * (p->stage[0] + p->stage[1]) + 128) >> 8;
}

}  // namespace

int KnightOutpostWeight(int colour, int square) {
  return kKnightOutpostBySquare[colour][square];
}

// A cleared entry describes the position without pawns (pawn hash 0): no
// masks, no weaknesses, and every weighted square an outpost. It is built
// once and copied into every entry.
void PawnCacheClear() {
  PawnEntry cleared;
  std::memset(&cleared, 0, sizeof cleared);
  FillOutposts(&cleared, 0);
  FillOutposts(&cleared, 1);
  std::fill(std::begin(PawnCache), std::end(PawnCache), cleared);
}

namespace {
// The cache starts out cleared too: a zeroed entry matches the position
// without pawns, and would lack its outposts for evaluations made before
// the first search clears the cache.
[[maybe_unused]] const bool kPawnCacheStartsCleared = (PawnCacheClear(), true);
}  // namespace

const PawnEntry* PawnStructure(const posi* p) {
  PawnEntry* e = &PawnCache[p->pawn_hash & (kPawnEntries - 1)];
  if (e->hash != p->pawn_hash) FillEntry(p, e);
  return e;
}

void EvalPawnY(posi* p) {
  if (AttToNum[1] == 0) OutError("EvalPawnY: AttToNum unset");
  const PawnEntry* e = PawnStructure(p);
  // Without weak pawns a side's term is the cached score.
  Edat[2] = e->weak[0] ? StructureTerm<0>(p, e) : e->wscore;
  Edat[3] = e->weak[1] ? StructureTerm<1>(p, e) : e->zscore;
  if (p->stage[0] + p->stage[1] > 16) {
    Edat[4] = StrongSquares<0>(p, e);
    Edat[5] = StrongSquares<1>(p, e);
  } else {
    Edat[4] = Edat[5] = 0;
  }
  PassedPawns(p, e);
}
