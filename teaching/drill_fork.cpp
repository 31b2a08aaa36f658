// The fork drill: the drill piece can go to one square, the fork square,
// from which it gives check and attacks an undefended piece, won once the
// king has moved. The geometry comes first (king, fork square, forked
// piece, drill piece, a protector when the fork square is attacked), then
// pawns and pieces of both sides that neither spoil the fork nor make a
// second one, and the solving side's king last.
#include <algorithm>
#include <cstdlib>

#include "drill_builder.h"

using namespace board88;

namespace {

constexpr int kKingLevel = 0;
constexpr int kForkSquareLevel = 1;
constexpr int kForkedLevel = 2;
constexpr int kDrillLevel = 3;
constexpr int kProtectorLevel = 4;
constexpr int kLastBlackPawnLevel = 7;
constexpr int kLastWhitePawnLevel = 10;
constexpr int kFirstBlackPieceLevel = 11;
constexpr int kLastBlackPieceLevel = 12;
constexpr int kLastWhitePieceLevel = 14;

int chebyshevDistance(int a, int b) { return std::max(std::abs(rowOf(a) - rowOf(b)), std::abs(fileOf(a) - fileOf(b))); }

// The protector kinds a drill piece may have beside it (1 queen to 5 pawn):
// never a second piece of the drill piece's lines.
bool protectorFits(int drillPiece, int kind) {
  switch (drillPiece) {
    case kRook: return kind == kBishop || kind == kKnight || kind == kPawn;
    case kBishop: return kind == kRook || kind == kKnight || kind == kPawn;
    case kKnight: return kind != kKnight;
    default: return true;
  }
}

}  // namespace

bool DrillBuilder::forkHolds(const Board88Type& board) const {
  const int forkSquare = placedSquare(kForkSquareLevel);
  const int piece = own_ | use_piece;
  return PieceAtSquareInfluencesSquare(board, piece, forkSquare, placedSquare(kForkedLevel), 0) &&
         PieceAtSquareInfluencesSquare(board, piece, forkSquare, placedSquare(kKingLevel), 0);
}

bool DrillBuilder::forkLevel(int level, Board88Type& board) {
  const int piece = own_ | use_piece;
  switch (level) {
    case kKingLevel:
      clearBoard(board);
      placeAnywhere(board, level, other_ | kKing);
      return true;
    case kForkSquareLevel: {
      const int square = drawRememberedSquare(board, level);
      const bool ok = SquareInfluencesSquare(board, square, placedSquare(kKingLevel), 0);
      board[square] = 0;
      return ok;
    }
    case kForkedLevel: {
      do forked_piece = randomPieceKind();
      while (forked_piece == use_piece);
      const int square = placeAnywhere(board, level, other_ | forked_piece);
      if (!forkHolds(board) || chebyshevDistance(square, placedSquare(kKingLevel)) <= 2) return false;
      return use_piece != kQueen || !SquareInfluencesSquare(board, square, placedSquare(kForkSquareLevel), 0);
    }
    case kDrillLevel: {
      const int square = placeAnywhere(board, level, piece);
      return SquareInfluencesSquare(board, square, placedSquare(kForkSquareLevel), 0) &&
             !SquareInfluencesSquare(board, square, placedSquare(kKingLevel), 0) &&
             !SquareInfluencesSquare(board, square, placedSquare(kForkedLevel), 0) &&
             forkLeavesNoOtherTactic(board, false);
    }
    case kProtectorLevel: return forkProtectorLevel(board);
    default: return forkLaterLevel(level, board);
  }
}

bool DrillBuilder::forkProtectorLevel(Board88Type& board) {
  const int forkSquare = placedSquare(kForkSquareLevel);
  if (!SquareInfluencesSquare(board, placedSquare(kForkedLevel), forkSquare, 0) &&
      !SquareInfluencesSquare(board, placedSquare(kKingLevel), forkSquare, 0)) {
    setPlacedSquare(kProtectorLevel, kNoSquare);
    protector = 0;
    return true;
  }
  do protector = zul_random(5) + 1;
  while (!protectorFits(use_piece, protector));
  const int square = protector == kPawn ? placeOnPawnRows(board, kProtectorLevel, own_ | protector)
                                        : placeAnywhere(board, kProtectorLevel, own_ | protector);
  return SquareInfluencesSquare(board, square, forkSquare, 0) &&
         SquareInfluencesSquare(board, placedSquare(kDrillLevel), forkSquare, 0) &&
         !SquareInfluencesSquare(board, square, placedSquare(kKingLevel), 0) &&
         !SquareInfluencesSquare(board, square, placedSquare(kForkedLevel), 0);
}

bool DrillBuilder::forkLaterLevel(int level, Board88Type& board) {
  const int forkSquare = placedSquare(kForkSquareLevel);
  const int kingSquare = placedSquare(kKingLevel);
  const int forkedSquare = placedSquare(kForkedLevel);
  int square = kNoSquare;
  if (level <= kLastBlackPawnLevel) {
    square = placeOnPawnRows(board, level, other_ | kPawn);
  } else if (level <= kLastWhitePawnLevel) {
    square = placeOnOwnRows(board, level, own_ | kPawn, 2, 6);
  } else if (level <= kLastBlackPieceLevel) {
    square = placeAnywhere(board, level, other_ | randomPieceKind());
  } else if (level <= kLastWhitePieceLevel) {
    int kind = 0;
    do kind = randomPieceKind();
    while (kind == use_piece);
    square = placeAnywhere(board, level, own_ | kind);
  } else {
    square = placeOnOwnRows(board, level, own_ | kKing, 4, 7);
  }
  if (square == kNoSquare || square == forkSquare) return false;
  const int protectorSquare = placedSquare(kProtectorLevel);
  if (protector != 0 && !SquareInfluencesSquare(board, protectorSquare, forkSquare, 0)) return false;
  if (!SquareInfluencesSquare(board, placedSquare(kDrillLevel), forkSquare, 0) || !forkHolds(board)) return false;
  auto reaches = [&](int to, int through) { return SquareInfluencesSquare(board, square, to, through) != 0; };
  if (level <= kLastBlackPawnLevel) return !reaches(forkSquare, 0) && !reaches(forkedSquare, 0);
  if (level <= kLastWhitePawnLevel) return !reaches(kingSquare, 0) && !reaches(forkedSquare, 0);
  if (level <= kLastBlackPieceLevel)
    return !reaches(forkSquare, 1) && !reaches(forkedSquare, 1) &&
           !SquareInfluencesSquare(board, placedSquare(kDrillLevel), square, 0);
  if (level <= kLastWhitePieceLevel)
    return !reaches(kingSquare, 0) && !reaches(forkedSquare, 0) && !reaches(forkSquare, 0) &&
           !reaches(placedSquare(kFirstBlackPieceLevel), 0) && !reaches(placedSquare(kLastBlackPieceLevel), 0) &&
           forkLeavesNoOtherTactic(board, true);
  if (reaches(forkedSquare, 0) || eKingInDanger(board, own_)) return false;
  generateFlagged(board, own_);
  if (anyMoveFlagged(moveflags::kMate)) return false;
  for (int i = 0; i < legalMoveCount_; ++i) {
    CHESSMOVE& solution = DrillLegalMoveList[i];
    if (solution.from == placedSquare(kDrillLevel) && solution.to == forkSquare) {
      if (!forkWinsAfterEveryReply(board, solution)) return false;
      writeSolution(board, solution.from, solution.to);
      return true;
    }
  }
  return false;
}

// Whatever the reply to the fork, the solving side can take the forked
// piece or the piece that took on the fork square. The placements alone do
// not ensure it: a reply that blocks the check may give check itself.
bool DrillBuilder::forkWinsAfterEveryReply(const Board88Type& board, CHESSMOVE solution) const {
  Board88Type work = board;
  eMakeMove(solution, work);
  CHESSMOVE replies[kMoveListCapacity];
  std::uint16_t replyCount = 0;
  eGenerateOnlyLegalMoves(work, replies, replyCount, other_);
  CHESSMOVE captures[kMoveListCapacity];
  bool wins = true;
  for (int i = 0; i < replyCount && wins; ++i) {
    const int forkedSquare = replies[i].from == placedSquare(kForkedLevel) ? replies[i].to : placedSquare(kForkedLevel);
    eMakeMove(replies[i], work);
    std::uint16_t count = 0;
    eGenerateOnlyLegalMoves(work, captures, count, own_);
    const bool retakeOnForkSquare = (work[solution.to] & kColourMask) == other_;
    wins = false;
    for (int j = 0; j < count && !wins; ++j)
      wins = captures[j].to == forkedSquare || (retakeOnForkSquare && captures[j].to == solution.to);
    eUnMakeMove(replies[i], work);
  }
  return wins;
}

// No mate in one for the solving side, and no checking move but the
// solution whose piece, from its destination, reaches the forked piece (or,
// with withLevelPieces, a black piece of levels 11 and 12); judged on the
// board before the move.
bool DrillBuilder::forkLeavesNoOtherTactic(const Board88Type& board, bool withLevelPieces) const {
  CHESSMOVE moves[kMoveListCapacity];
  std::uint16_t count = 0;
  eGenerateOnlyLegalMoves(board, moves, count, own_);
  const int drillSquare = placedSquare(kDrillLevel);
  const int forkSquare = placedSquare(kForkSquareLevel);
  for (int i = 0; i < count; ++i) {
    const CHESSMOVE& move = moves[i];
    if (move.flags & moveflags::kMate) return false;
    if (!(move.flags & moveflags::kCheck) || (move.from == drillSquare && move.to == forkSquare)) continue;
    auto forks = [&](int target) {
      return PieceAtSquareInfluencesSquare(board, board[move.from], move.to, target, 0) != 0;
    };
    if (forks(placedSquare(kForkedLevel))) return false;
    if (withLevelPieces && (forks(placedSquare(kFirstBlackPieceLevel)) || forks(placedSquare(kLastBlackPieceLevel))))
      return false;
  }
  return true;
}
