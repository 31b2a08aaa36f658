// Knowledge of small endgames: king and pawn against king, bishop and
// knight against king, rook and pawn against rook, rook against pawn and
// queen against a pawn on its seventh rank.
#include <algorithm>
#include <cstdlib>

#include "pawns.h"
#include "squares.h"

namespace {

// Judges small endgames from bare square numbers, ten to a rank with a1 as 1, without reading a
// position. Most rules are written for pawns on files a to d, so the entry functions first reflect
// the board where needed. en_y answers 1 for a win, -1 for a draw and 0 for undecided, trying its
// special cases and pawn races before the rules by file. en_i returns a score, and the others
// return nonzero when the stronger side's advantage should count for little.
enum : int {
  kA1 = 1, kH8 = 78, kA8 = 71, kH1 = 8,
  kA6 = 51, kB6 = 52, kC6 = 53, kD6 = 54,
  kA7 = 61, kB7 = 62, kC7 = 63, kD7 = 64, kG7 = 67, kH7 = 68,
  kB8 = 72, kC8 = 73, kD8 = 74,
};

struct KpkException {
  int attacker_to_move;
  int pawn;
  int attacking_king;
  int defending_king;
};
// These draws must be looked up before the general rules. With the attacker to move, pawn b6, king
// c6 and defender a8 would otherwise reach the last test of CentralPawnRules and count as a win.
constexpr KpkException kKpkDraws[] = {
    {0, kB6, kC6, kA7}, {0, kB6, kC7, kA8}, {0, kA7, kA8, kD6}, {0, kA7, kA8, kD7}, {0, kA7, kA8, kD8},
    {0, kB6, kC8, kA8}, {1, kB6, kC6, kA8}, {1, kA7, kA8, kC7}, {1, kA7, kA8, kC8},
};

bool IsKpkException(int ak, int pawn, int dk, int s) {
  for (const KpkException& x : kKpkDraws)
    if (x.attacker_to_move == s && x.pawn == pawn && x.attacking_king == ak && x.defending_king == dk) return true;
  return false;
}

bool OnDiagonal(int a, int b) { return a != b && std::abs(Rank(a) - Rank(b)) == std::abs(File(a) - File(b)); }

// The attacking king carries the pawn to promotion when it stays next to
// the square the pawn is to enter.
bool KingEscorts(int ak, int pawn, int s) {
  // The king stays put while the marker climbs, and it must be exactly one step from each square.
  // King d7 with pawn c6 and the defender to move touches c6, c7 and c8, so the answer is true; a
  // king standing on the pawn's path gives distance 0 and false.
  for (int marker = pawn + (s ? 10 : 0); Distance(ak, marker) == 1;) {
    marker += 10;
    if (Rank(marker) > 7) return true;
  }
  return false;
}

int RookPawnRules(int ak, int pawn, int dk, int s) {
  const int k = Rank(pawn);
  if ((ak == kA6 || ak == kB6 || ak == kC6) && (dk == kC7 || dk == kC8) &&
      ((pawn == kA7 && s == 0) || (pawn == kA6 && s == 1)))
    return 1;
  // The defender draws by reaching c8 in time; having the move saves the attacker one step. With
  // kings on c5 and e8 both distances are 2, a draw if the defender moves and not settled here if
  // the attacker does.
  if (Distance(dk, kC8) <= std::min(Distance(ak, kB7), Distance(ak, kB8)) - s) return -1;
  if (File(dk) <= 2 && Rank(dk) > k) return -1;
  if (File(ak) == 1 && File(dk) <= 4 - s && Rank(dk) > s + 1 && Rank(dk) >= k + s) return -1;
  return 0;
}

// With s = 0 the defending king stands next to the square two ranks above
// the attacking king, with s = 1 on it.
bool Opposition(int ak, int dk, int s) {
  // For a king on e4 the target is e6: the defender already stands there, or can step onto it when
  // it has the move.
  const int target = ak + 20;
  return s ? dk == target : Distance(dk, target) == 1;
}

int CentralPawnRules(int ak, int pawn, int dk, int s) {
  const int k = Rank(pawn);
  // Pawns this far on are left undecided, since the exceptions, the race and the escort were tried
  // before.
  if (k >= 6) return 0;
  const int aside = std::abs(File(ak) - File(pawn));
  if (File(ak) == File(pawn) && Rank(ak) == 5 && Rank(dk) >= 5) return 1;
  if (Rank(ak) == k + 2 && aside <= 1) return 1;
  if (k >= 4 && Rank(ak) == k + 1 && aside <= 1) return 1;
  if (dk == pawn + 10) return -1;
  const bool o = Opposition(ak, dk, s);
  if (Distance(ak, pawn) == 1 && o) return -1;
  if (k <= 4) {
    if (dk == pawn + 20) return -1;
    if (Rank(dk) == k + 2 && std::abs(File(dk) - File(pawn)) == 1 && Rank(ak) < k) return -1;
  }
  if (k <= 3) {
    if (o && Rank(ak) == k + 1) return -1;
    // This is the same idea as Opposition with the kings four ranks apart instead of two.
    const int four_up = ak + 40;
    if (Rank(ak) == k && (s ? dk == four_up : Distance(dk, four_up) == 1)) return -1;
  }
  if (k == 5 && Rank(ak) == 5 && aside == 1) return o ? -1 : 1;
  return 0;
}

}  // namespace

int en_y(int ak, int pawn, int dk, int s) {
  // The exception table and the rules by file know files a to d, so the kings must be reflected
  // together with the pawn.
  if (File(pawn) > 4) {
    ak = MirrorAH(ak);
    pawn = MirrorAH(pawn);
    dk = MirrorAH(dk);
  }
  if (IsKpkException(ak, pawn, dk, s)) return -1;
  // The defender moves next and takes a pawn its own king does not guard.
  if (s == 0 && Distance(dk, pawn) == 1 && Distance(ak, pawn) != 1) return -1;
  const int k = Rank(pawn);
  // The defender may be this far from the promotion square and still catch the pawn. For c5 with
  // the attacker to move it is 3; from its starting rank the double step saves one move.
  const int steps = 8 - s - k - (k == 1 ? 1 : 0);
  if (Distance(dk, 70 + File(pawn)) > steps) return 1;
  if (KingEscorts(ak, pawn, s)) return 1;
  // Here the defender wins the race to the pawn. A pawn still on its starting rank needs a larger
  // lead, and otherwise a diagonal approach costs the defender an extra step.
  if (k == 1) {
    if (Distance(dk, pawn) < Distance(ak, pawn) - s - 1 && Rank(dk) > 1) return -1;
  } else if (Distance(dk, pawn) + (OnDiagonal(dk, pawn) ? 1 : 0) < Distance(ak, pawn) - s) {
    return -1;
  }
  if (File(pawn) == 1) return RookPawnRules(ak, pawn, dk, s);
  return CentralPawnRules(ak, pawn, dk, s);
}

int en_i(int bishop, int bare_king, int winning_king) {
  // Mate is forced in a corner of the bishop's colour, and a1 and h8 are the dark ones.
  const int corner1 = Dark(bishop) ? kA1 : kA8, corner2 = Dark(bishop) ? kH8 : kH1;
  const int d = std::min(StepsApart(bare_king, corner1), StepsApart(bare_king, corner2));
  // The score rises as the bare king nears such a corner and the kings close in: 3 steps and 2
  // steps give 825 - 90 - 30 = 705.
  return 825 - 30 * d - 15 * StepsApart(bare_king, winning_king);
}

int en_bo(int attacking_rook, int pawn, int defending_king, int defending_rook) {
  if (File(pawn) > 4) {
    attacking_rook = MirrorAH(attacking_rook);
    pawn = MirrorAH(pawn);
    defending_king = MirrorAH(defending_king);
    defending_rook = MirrorAH(defending_rook);
  }
  if (attacking_rook == kA8 && pawn == kA7 && File(defending_rook) == 1 &&
      (defending_king == kG7 || defending_king == kH7))
    return 1;
  const int promotion = 70 + File(pawn);
  // With the defending king nearer the promotion square than the pawn is, a pawn not far advanced
  // is enough for a draw, as is a rook more than three files away to check from the side.
  const bool closer = Distance(defending_king, promotion) < Distance(pawn, promotion);
  if (closer && Rank(pawn) <= 3) return 1;
  if (closer && std::abs(File(defending_rook) - File(pawn)) > 3) return 1;
  return 0;
}

int en_bt(int rook_king, int rook, int pawn_king, int pawn, int rook_to_move) {
  if (File(pawn_king) < File(pawn)) {
    rook_king = MirrorAH(rook_king);
    rook = MirrorAH(rook);
    pawn_king = MirrorAH(pawn_king);
    pawn = MirrorAH(pawn);
  }
  // The pawn moves down the board here, so its file number is also its promotion square on the
  // first rank.
  const int promotion = File(pawn);
  // Counts the pawn side's moves: the pawn's steps plus those its king needs to support or clear
  // the promotion square. Pawn e3 with king f2 gives 2 + 0.
  const int q = Rank(pawn) + (pawn_king == promotion ? 1 : Distance(pawn_king, promotion) - 1);
  const int diff = rook_king - pawn_king;
  const bool shoulder = File(pawn_king) != File(pawn) && (diff == 2 || diff == 12 || diff == 21 || diff == 22);
  // Counts the steps the rook's king lacks, less one with the move and less one more unless the
  // pawn's king holds it off. From e7 with the move this is 4, which is at least 2, so the pawn
  // side holds.
  const int r = Distance(rook_king, promotion) - rook_to_move - (shoulder ? 0 : 1);
  if (Rank(pawn) <= 3 && rook == promotion + 2 && Distance(pawn_king, promotion + 11) == 1) return r + 1 >= q;
  return r >= q;
}

int en_bz(int queen_king, int queen, int pawn_king, int pawn, int t) {
  if (File(pawn) > 4) {
    queen_king = MirrorAH(queen_king);
    queen = MirrorAH(queen);
    pawn_king = MirrorAH(pawn_king);
    pawn = MirrorAH(pawn);
  }
  const int a2 = 11, c2 = 13;
  // After reflection this covers pawns on the a, c, f and h files, where stalemate tricks can save
  // the weaker side.
  if (pawn != a2 && pawn != c2) return 0;
  const int promotion = File(pawn);
  if (queen == promotion) return 0;
  if (Distance(pawn_king, pawn) > 2 || Rank(pawn_king) > (t ? 1 : 2)) return 0;
  if (t && RangeQ(queen, pawn) && Distance(pawn_king, pawn) != 1) return 0;
  const int tp = (t || pawn_king == promotion) ? 1 : 0;
  const int limit = pawn == a2 ? 3 : 2;
  // The queen's king must be too far from both pawn and enemy king. With the pawn side to move,
  // pawn a2, its king b2 and the other on e5, the distances 4 and 3 exceed 3 and 2, giving 1.
  return Distance(queen_king, pawn) - tp > limit && Distance(queen_king, pawn_king) - tp > 2;
}
