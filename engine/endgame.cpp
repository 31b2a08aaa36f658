// The endgame evaluator: scales the score by the leading side's pawn front,
// recognises drawish material, opposite-coloured bishops and small endgames,
// and narrows the bounds the search cuts off with.
#include <algorithm>

#include "pawns.h"
#include "side_view.h"

namespace {

// Adjusts a white-view score for endgame material and narrows the bounds around it. The score is
// scaled by how widely the leading side's pawns spread, reduced for material that hardly wins,
// blended with the passed-pawn term when the pieces are equal, and last corrected by tests for
// particular small endgames. Material tests read a counter with four bits per kind, pawns lowest.
// Rules about the leading side run on a Leader, in which that side's pawns move up the board, and
// the result is then turned back to white's view.
constexpr uint32_t kKnight1 = 0x10, kKnight2 = 0x20, kBishop1 = 0x100, kBishop2 = 0x200;
constexpr uint32_t kRook1 = 0x1000, kQueen1 = 0x10000;

uint32_t Pieces(uint32_t counter) { return counter & kPieceNibbles; }
int PawnCount(uint32_t counter) { return CountOf(counter, kPawn); }

// Files spanned by a colour's pawns; 0 without pawns.
int PawnWidth(const posi* p, int colour) {
  // Starting with low above high makes an empty list come out as 0, which WidthScale treats like
  // any width up to 3.
  int low = 9, high = 0;
  for (const uint8_t* sq = p->list(kIdxWP + colour); *sq; ++sq) {
    low = std::min(low, File(*sq));
    high = std::max(high, File(*sq));
  }
  return high >= low ? high - low + 1 : 0;
}

int32_t WidthScale(int32_t score, const posi* p) {
  const int width = PawnWidth(p, score < 0 ? 1 : 0);
  // The scaling is neutral at stage 192 and grows from there. At stage 256 a width of 3 gives 4096
  // - 640 = 3456, so a score of 100 becomes 84; a width of 6 or more gives 4288, a small increase.
  const int factor = width <= 3 ? -10 : width == 4 ? -6 : width == 5 ? 0 : 3;
  return (score * (factor * (p->stage[2] - 192) + 4096) + 2048) >> 12;
}

// The position seen from the leading side S: its pieces move up the board
// (black's squares mirrored by rank when black leads), score and bounds
// from its view.
struct Leader {
  const posi* p;
  SideView s;
  int32_t score;
  int32_t lower;
  int32_t upper;

  uint32_t Mine() const { return s.OwnWood(p); }
  uint32_t Theirs() const { return s.EnemyWood(p); }
  int Sq(int square) const { return s.colour ? Mirror18(square) : square; }
  int MyFirst(int kind) const { return Sq(*p->list(s.OwnIndex(kind))); }
  int TheirFirst(int kind) const { return Sq(*p->list(s.EnemyIndex(kind))); }
  int32_t MyVpass() const { return s.colour ? -p->vpass : p->vpass; }
};

// Changing the view negates the bounds and must also swap them: white's -50 to 200 becomes -200 to
// 50 for black. StoreLeader undoes the same step.
Leader MakeLeader(const posi* p, int colour, int32_t score, const EvalBounds& b) {
  return colour ? Leader{p, MakeSideView(p, 1), -score, -b.upper, -b.lower}
                : Leader{p, MakeSideView(p, 0), score, b.lower, b.upper};
}

void StoreLeader(const Leader& l, int32_t* score, EvalBounds* b) {
  *score = l.s.colour ? -l.score : l.score;
  *b = l.s.colour ? EvalBounds{-l.upper, -l.lower} : EvalBounds{l.lower, l.upper};
}

bool HasPiece(uint32_t counter) { return Pieces(counter) != 0; }
bool RookOrMore(uint32_t counter) { return CountOf(counter, kRook) + CountOf(counter, kQueen) > 0; }

// Material with which the leader, without pawns, cannot or can hardly win.
void DrawishBalance(Leader* l) {
  const uint32_t mine = l->Mine(), theirs = l->Theirs();
  int32_t& s = l->score;
  if (PawnCount(mine) == 0) {
    // The cases match exact piece sets, so one extra piece falls to the default and keeps the
    // score. Rook and minor piece against a rook or queen turns 400 into 75.
    switch (Pieces(mine)) {
      case kBishop2: if (HasPiece(theirs)) s >>= 2; break;
      case kKnight2:
        if (theirs == 0) s = 0;
        else if (HasPiece(theirs)) s >>= 2;
        else s >>= 1;
        break;
      case 0: case kKnight1: case kBishop1: s = 0; break;
      case kBishop1 | kKnight1:
        // Against a bare king the score is replaced by the one from en_i; against pawns alone it
        // stays as it is.
        if (HasPiece(theirs)) s >>= 2;
        else if (theirs == 0) s = en_i(l->MyFirst(kBishop), l->TheirFirst(kKing), l->MyFirst(kKing));
        break;
      case kRook1 | kBishop1: case kRook1 | kKnight1: if (RookOrMore(theirs)) s = (3 * s) >> 4; break;
      case kQueen1 | kKnight1: case kQueen1 | kBishop1: if (CountOf(theirs, kQueen) > 0) s >>= 1; break;
      case kQueen1: if (RookOrMore(theirs)) s >>= 1; break;
      case kRook1: if (HasPiece(theirs)) s >>= 2; break;
      default: break;
    }
  } else if (PawnCount(mine) == 1 && (Pieces(mine) == kKnight1 || Pieces(mine) == kBishop1) && HasPiece(theirs)) {
    // A positive passed-pawn term caps the score before it is halved: 300 with a term of 120 ends
    // at 60.
    const int32_t vpass = l->MyVpass();
    s = (vpass > 0 ? std::min(s, vpass) : s) >> 1;
  }
}

// Equal pieces: a rook each, or opposite-coloured bishops, let the passed
// pawns decide more than the rest.
int32_t EqualPieces(int32_t score, const posi* p) {
  const uint32_t pieces = Pieces(p->wood[0]);
  if (pieces != Pieces(p->wood[1])) return score;
  if (pieces == kRook1) return (5 * score + 3 * p->vpass) >> 3;
  if (pieces != kBishop1 && pieces != (kRook1 | kBishop1)) return score;
  if (Dark(*p->list(kIdxWB)) == Dark(*p->list(kIdxZB))) return score;
  // Bishops alone give the passed pawns half the weight, bishops with rooks three eighths: a score
  // of 200 with vpass 40 becomes 120 or 140.
  return pieces == kBishop1 ? (score + p->vpass) >> 1 : (5 * score + 3 * p->vpass) >> 3;
}

void CannotWin(const posi* p, EvalBounds* b) {
  // The bounds are in white's view, so a white side that cannot win caps the upper bound at 0 and
  // a black one lifts the lower bound to 0. With two bare kings both apply.
  for (int colour = 0; colour < 2; ++colour) {
    const uint32_t own = p->wood[colour], other = p->wood[1 - colour];
    const bool lone_minor = own == kKnight1 || own == kBishop1;
    if (own == 0 || (lone_minor && PawnCount(other) == 0)) {
      if (colour == 0) b->upper = std::min(b->upper, 0);
      else b->lower = std::max(b->lower, 0);
    }
  }
}

// The most advanced of the leader's pawns (leader's view) when all stand on
// one file; 0 otherwise.
int FrontPawnOnOneFile(const Leader& l) {
  // 0 can stand for no pawn because a1 is square 1.
  int front = 0;
  for (const uint8_t* sq = l.p->list(l.s.OwnIndex(kPawn)); *sq; ++sq) {
    const int v = l.Sq(*sq);
    if (front && File(v) != File(front)) return 0;
    if (!front || Rank(v) > Rank(front)) front = v;
  }
  return front;
}

void KingAndPawns(Leader* l) {
  const int pawn = FrontPawnOnOneFile(*l);
  // Several pawns are accepted on an edge file, where the front one is judged for all; elsewhere
  // there must be a single pawn.
  if (!pawn || (PawnCount(l->Mine()) > 1 && File(pawn) != 1 && File(pawn) != 8)) return;
  const int result = en_y(l->MyFirst(kKing), pawn, l->TheirFirst(kKing), l->s.OwnToMove(l->p) ? 1 : 0);
  // A win lifts the floor to a quarter of the score plus 700, so 200 gives 750. A result of 0 from
  // en_y leaves both bounds alone.
  if (result == 1) l->lower = std::max(l->lower, (l->score >> 2) + 700);
  else if (result == -1) l->upper = std::min(l->upper, 10 - Rank(pawn));
}

// Bishop and rook pawns with the wrong bishop against a king in the corner.
void WrongBishop(Leader* l) {
  int pawn = FrontPawnOnOneFile(*l);
  if (!pawn) return;
  // An enemy piece diagonally ahead could be captured, taking the pawn off its file, so the rule
  // is dropped. The file test must come first, as an edge pawn has a diagonal off the board; Sq
  // turns the square back for the real board.
  for (int diagonal : {9, 11}) {
    const int ahead = pawn + diagonal;
    if (File(ahead) >= 1 && File(ahead) <= 8 && l->s.IsEnemy(l->p->board()[l->Sq(ahead)])) return;
  }
  int bishop = l->MyFirst(kBishop), own_king = l->MyFirst(kKing), their_king = l->TheirFirst(kKing);
  // Reflecting an h-pawn to the a-file lets one set of tests serve both edges. Pawns on other
  // files drop out at the next test, as does a bishop that covers the promotion corner.
  if (File(pawn) == 8) {
    pawn = MirrorAH(pawn);
    bishop = MirrorAH(bishop);
    own_king = MirrorAH(own_king);
    their_king = MirrorAH(their_king);
  }
  if (File(pawn) != 1 || Dark(bishop) == Dark(70 + File(pawn))) return;
  if (File(their_king) > 2 || Rank(their_king) <= Rank(pawn)) return;
  if (Rank(own_king) < Rank(their_king) || File(own_king) >= 3)
    l->upper = std::min(l->upper, 16 - 2 * Rank(pawn));
}

bool LoneRookHolds(const Leader& l) {
  const int rook_to_move = l.s.OwnToMove(l.p) ? 1 : 0;
  // From the leader's view these pawns move down the board, as en_bt expects. One pawn that is far
  // enough on is sufficient.
  for (const uint8_t* sq = l.p->list(l.s.EnemyIndex(kPawn)); *sq; ++sq)
    if (en_bt(l.MyFirst(kKing), l.MyFirst(kRook), l.TheirFirst(kKing), l.Sq(*sq), rook_to_move)) return true;
  return false;
}

void SmallEndgames(Leader* l) {
  const uint32_t mine = l->Mine(), theirs = l->Theirs();
  const int to_move = l->s.OwnToMove(l->p) ? 1 : 0;
  if (theirs == 0 && Pieces(mine) == 0 && PawnCount(mine) > 0) KingAndPawns(l);
  if (Pieces(mine) == kBishop1 && PawnCount(mine) > 0) WrongBishop(l);
  // The low nibble counts pawns, so this asks for a rook and exactly one pawn against a lone rook.
  if (mine == (kRook1 | 1) && theirs == kRook1 &&
      en_bo(l->MyFirst(kRook), l->MyFirst(kPawn), l->TheirFirst(kKing), l->TheirFirst(kRook)))
    l->score >>= 2;
  if (mine == kRook1 && Pieces(theirs) == 0 && PawnCount(theirs) > 0 && l->p->chk == 0 && LoneRookHolds(*l))
    l->score >>= 3;
  // The score itself stays and the upper bound does the work: 800 gives a cap of 75, applied by
  // EndProc's last line.
  if (mine == kQueen1 && theirs == 1 &&
      en_bz(l->MyFirst(kKing), l->MyFirst(kQueen), l->TheirFirst(kKing), l->TheirFirst(kPawn), to_move))
    l->upper = std::min(l->upper, (3 * l->score) >> 5);
}

}  // namespace

int32_t EndProc(int32_t score, const posi* p, EvalBounds* bounds) {
  if (p->stage[2] < 192) OutError("PawnWideness: not endgame");
  score = WidthScale(score, p);
  if (score != 0) {
    Leader l = MakeLeader(p, score < 0 ? 1 : 0, score, *bounds);
    DrawishBalance(&l);
    StoreLeader(l, &score, bounds);
  }
  score = EqualPieces(score, p);
  CannotWin(p, bounds);
  if (score != 0) {
    // The view is built again because EqualPieces can change who leads: with a rook each, 40 and a
    // vpass of -200 give -50. It also picks up the bounds just narrowed by CannotWin.
    Leader l = MakeLeader(p, score < 0 ? 1 : 0, score, *bounds);
    SmallEndgames(&l);
    StoreLeader(l, &score, bounds);
  }
  // The upper bound is applied last, so it wins should the two bounds cross.
  return std::min(bounds->upper, std::max(score, bounds->lower));
}
