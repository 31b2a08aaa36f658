// The drills around the king: give the only check, mate in one, mate in
// two, and stop the opponent's mate in one.
#include "drill_builder.h"

using namespace board88;

namespace {

// Last or first levels of each group in the check and mate-in-one drills: kings on 0 and 1, then
// own pawns 2 to 4, the other side's pawns 5 to 7 and pieces 8 to 11, own pieces 12 to 15, the
// drill piece on 16.
constexpr int kLastOwnPawnLevel = 4;
constexpr int kLastOtherPawnLevel = 7;
constexpr int kFirstOtherPieceLevel = 8;
constexpr int kLastOtherPieceLevel = 11;
constexpr int kFirstOwnPieceLevel = 12;
constexpr int kLastOwnPieceLevel = 15;
constexpr int kDrillPieceLevel = 16;

// Mate in two: the level that remembers the first move's target square and
// the level that places the drill piece on its starting square.
constexpr int kFirstSupportLevel = 2;
constexpr int kTargetLevel = 5;
constexpr int kStartLevel = 6;

}  // namespace

bool DrillBuilder::kingLevel(int level, Board88Type& board, bool otherKingInside, bool ownKingInside) {
  if (level == 0) {
    clearBoard(board);
    if (otherKingInside) placeOnInnerSquare(board, level, other_ | kKing);
    else placeAnywhere(board, level, other_ | kKing);
    return true;
  }
  if (ownKingInside) placeOnInnerSquare(board, level, own_ | kKing);
  else placeAnywhere(board, level, own_ | kKing);
  // Only the other king is on the board yet, so this rejects kings standing next to each other.
  return !eKingInDanger(board, own_);
}

// An added piece can block a line but never open one, so each level tests just the king its new
// piece could attack.
bool DrillBuilder::checkOrMateLevel(int level, Board88Type& board) {
  if (level <= 1) return kingLevel(level, board, false, false);
  if (level <= kLastOwnPawnLevel) {
    placeOnPawnRows(board, level, own_ | kPawn);
    return !eKingInDanger(board, other_);
  }
  if (level <= kLastOtherPawnLevel) {
    placeOnPawnRows(board, level, other_ | kPawn);
    return !eKingInDanger(board, own_);
  }
  if (level <= kLastOtherPieceLevel) {
    // Knight, bishop, rook, queen in that order.
    placeAnywhere(board, level, other_ | (kKnight - (level - kFirstOtherPieceLevel)));
    return !eKingInDanger(board, own_);
  }
  if (level <= kLastOwnPieceLevel) return checkOrMateWhitePieceLevel(level, board);
  return checkOrMateLastLevel(board);
}

bool DrillBuilder::checkOrMateWhitePieceLevel(int level, Board88Type& board) {
  // Counts down from the knight: level 14 gives 4 - 2 = 2, a rook.
  const int kind = kKnight - (level - kFirstOwnPieceLevel);
  if (kind == use_piece) {
    // The drill piece's kind is placed last, and only once.
    setPlacedSquare(level, kNoSquare);
    return true;
  }
  const int square = placeAnywhere(board, level, own_ | kind);
  if (eKingInDanger(board, other_)) return false;
  // Without a check available before the drill piece arrives, the last level is less likely to
  // find a second one.
  if (kind_ == drill::kCheck) {
    generateFlagged(board, own_);
    return !anyMoveFlagged(moveflags::kCheck);
  }
  if (use_piece == kQueen) return true;
  // In a mate drill every further piece takes part: it covers a square
  // next to the king.
  const int kingSquare = placedSquare(0);
  // The board test must come first: with the king on square 7, step 1 gives 8, which lies off the
  // board.
  for (int step : {-17, -16, -15, -1, 1, 15, 16, 17})
    if (onBoard(kingSquare + step) && SquareInfluencesSquare(board, square, kingSquare + step, 0)) return true;
  return false;
}

// Accepts the position only if exactly one legal move carries the wanted flag and the drill piece
// makes it. Two such moves by the drill piece itself also reject it.
bool DrillBuilder::checkOrMateLastLevel(Board88Type& board) {
  placeAnywhere(board, kDrillPieceLevel, own_ | use_piece);
  if (eKingInDanger(board, other_)) return false;
  generateFlagged(board, own_);
  const std::uint16_t flag = kind_ == drill::kCheck ? moveflags::kCheck : moveflags::kMate;
  int found = -1;
  for (int i = 0; i < legalMoveCount_; ++i) {
    if (!(DrillLegalMoveList[i].flags & flag)) continue;
    if (found >= 0) return false;
    found = i;
  }
  if (found < 0) return false;
  const CHESSMOVE& solution = DrillLegalMoveList[found];
  // Comparing kinds is enough, since the earlier level for this kind was left empty.
  if ((board[solution.from] & kKindMask) != use_piece) return false;
  writeSolution(board, solution.from, solution.to);
  return true;
}

void DrillBuilder::startMateInTwo() {
  if (use_piece == kQueen) {
    for (int& kind : white_pieces) kind = zul_random(3) + kRook;
    // Keeps the three supporting pieces from being all alike: after two rooks, the third is
    // redrawn until it is a bishop or knight.
    while (white_pieces[2] == white_pieces[0] && white_pieces[2] == white_pieces[1])
      white_pieces[2] = zul_random(3) + kRook;
    return;
  }
  white_pieces[0] = kQueen;
  white_pieces[1] = zul_random(3) + kRook;
  // At most one supporting piece shares the drill piece's kind, so a rook drill never has three
  // rooks.
  do white_pieces[2] = zul_random(3) + kRook;
  while (white_pieces[1] == use_piece && white_pieces[2] == use_piece);
}

// Works backwards: the position after the first move is built and proved first, and only then does
// the drill piece get a starting square.
bool DrillBuilder::mateInTwoLevel(int level, Board88Type& board) {
  if (level <= 1) return kingLevel(level, board, true, false);
  if (level < kTargetLevel) {
    placeAnywhere(board, level, own_ | white_pieces[level - kFirstSupportLevel]);
    return !eKingInDanger(board, other_);
  }
  if (level == kTargetLevel) {
    const int target = placeAnywhere(board, level, own_ | use_piece);
    const bool ok = target != kNoSquare && ColorCantAvoidMate(board, other_);
    // The target square stays remembered but must be empty again, so that the drill piece can move
    // there from its start.
    if (target != kNoSquare) board[target] = 0;
    return ok;
  }
  return mateInTwoFirstMoveLevel(board);
}

// Proves the first move is the only solution: no mate in one exists, and no other legal move
// forces mate.
bool DrillBuilder::mateInTwoFirstMoveLevel(Board88Type& board) {
  const int target = placedSquare(kTargetLevel);
  const int start = placeAnywhere(board, kStartLevel, own_ | use_piece);
  if (eKingInDanger(board, other_) || !SquareInfluencesSquare(board, start, target, 0)) return false;
  generateFlagged(board, own_);
  if (legalMoveCount_ == 0 || anyMoveFlagged(moveflags::kMate)) return false;
  bool solutionFound = false;
  Board88Type work = board;
  for (int i = 0; i < legalMoveCount_; ++i) {
    CHESSMOVE& move = DrillLegalMoveList[i];
    // Both squares are compared because a supporting piece of the same kind may also reach the
    // target.
    if (move.from == start && move.to == target) {
      solutionFound = true;
      continue;
    }
    eMakeMove(move, work);
    const bool forcesMate = ColorCantAvoidMate(work, other_) != 0;
    eUnMakeMove(move, work);
    if (forcesMate) return false;
  }
  if (solutionFound) writeSolution(board, start, target);
  return solutionFound;
}

bool DrillBuilder::avertMateLevel(int level, Board88Type& board) {
  static constexpr std::uint8_t kPieceOfLevel[] = {kKing, kKing, kKnight, kKnight, kBishop, kRook, kRook, kQueen};
  if (level <= 1) return kingLevel(level, board, false, true);
  int kind = kPieceOfLevel[level];
  if (level == 3 && zul_random(2) == 0) kind = kBishop;
  // A second bishop is possible here only if level 3 placed a knight, so there are never three.
  if (level == 5 && (board[placedSquare(3)] & kKindMask) != kBishop && zul_random(2) != 0) kind = kBishop;
  placeAnywhere(board, level, other_ | kind);
  if (eKingInDanger(board, own_)) return false;
  return level < 7 || avertMateLastLevel(board);
}

// The solving side has just its king, so this tries each king move and requires exactly one after
// which the opponent has no mate in one.
bool DrillBuilder::avertMateLastLevel(Board88Type& board) {
  generateFlagged(board, own_);
  // At least four legal moves are needed, leaving three or more wrong answers beside the saving
  // one.
  if (legalMoveCount_ <= 3) return false;
  Board88Type work = board;
  int saving = -1;
  for (int i = 0; i < legalMoveCount_; ++i) {
    CHESSMOVE& move = DrillLegalMoveList[i];
    eMakeMove(move, work);
    const bool mateThreatened = hasMateInOne(work, other_);
    eUnMakeMove(move, work);
    if (mateThreatened) continue;
    if (saving >= 0) return false;
    saving = i;
  }
  if (saving < 0) return false;
  writeSolution(board, DrillLegalMoveList[saving].from, DrillLegalMoveList[saving].to);
  return true;
}
