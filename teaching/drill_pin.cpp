// The pin drill: the drill piece (queen, rook or bishop) can go to one
// square, the pin square, from which it attacks a piece standing in front
// of a more valuable one or of the king. The geometry comes first (target,
// pin square, pinned piece, drill piece, both kings), then pieces and pawns
// of both sides that neither break the pin nor offer a second one.
#include <algorithm>
#include <cstdlib>

#include "drill_builder.h"

using namespace board88;

namespace {

constexpr int kTargetLevel = 0;
constexpr int kPinSquareLevel = 1;
constexpr int kPinnedLevel = 2;
constexpr int kDrillLevel = 3;
constexpr int kOwnKingLevel = 4;
constexpr int kOtherKingLevel = 5;
constexpr int kLastBlackPieceLevel = 7;
constexpr int kFirstWhitePieceLevel = 8;
constexpr int kLastWhitePieceLevel = 10;
constexpr int kLastWhitePawnLevel = 12;
constexpr int kLastLevel = 14;

constexpr std::int8_t kRookLines[] = {-16, 1, 16, -1};
constexpr std::int8_t kBishopLines[] = {-15, 17, 15, -17};
constexpr std::int8_t kAllLines[] = {-16, 1, 16, -1, -15, 17, 15, -17};

int chebyshevDistance(int a, int b) { return std::max(std::abs(rowOf(a) - rowOf(b)), std::abs(fileOf(a) - fileOf(b))); }

// The lines a piece is looked along for a second pin: a rook's and a
// bishop's own, all eight for any other kind.
std::pair<const std::int8_t*, int> linesOf(std::uint8_t piece) {
  switch (piece & kKindMask) {
    case kRook: return {kRookLines, 4};
    case kBishop: return {kBishopLines, 4};
    default: return {kAllLines, 8};
  }
}

}  // namespace

void DrillBuilder::startPin() {
  // A knight on the pin square always reaches the target, so no pin with a
  // knight can be built: give up at once instead of spending the budgets.
  if (use_piece == kKnight) build().drill_state = drill::kGivenUp;
}

bool DrillBuilder::pinHolds(const Board88Type& board) const {
  const int piece = own_ | pinning_piece;
  const int pinnedSquare = placedSquare(kPinnedLevel);
  return PieceAtSquareInfluencesSquare(board, piece, placedSquare(kPinSquareLevel), pinnedSquare, 0) &&
         PieceAtSquareInfluencesSquare(board, piece, pinnedSquare, placedSquare(kTargetLevel), 0);
}

// No square Q on the lines of the piece on from (over empty squares and the
// other side's pieces, up to the solving side's next piece), apart from
// except, from which a line holds an enemy piece with a second one behind it
// of the same or a higher value; an enemy pawn ends such a line and an
// enemy king in front is passed over.
bool DrillBuilder::noOtherPin(const Board88Type& board, int from, int except) const {
  const auto [lines, count] = linesOf(board[from]);
  auto ownPiece = [&](int square) { return (board[square] & kColourMask) == own_; };
  auto lineFrom = [&](int start, int step) {
    int front = -1;
    for (int square = start + step; onBoard(square) && !ownPiece(square); square += step) {
      const std::uint8_t piece = board[square];
      if (piece == 0) continue;
      const int kind = piece & kKindMask;
      if (kind == kPawn) return true;
      if (front < 0) {
        if (kind != kKing) front = kind;
      } else if (kind <= front) {
        return false;
      }
    }
    return true;
  };
  for (int i = 0; i < count; ++i) {
    for (int square = from + lines[i]; onBoard(square) && !ownPiece(square); square += lines[i]) {
      if (square == except) continue;
      for (int j = 0; j < count; ++j)
        if (!lineFrom(square, lines[j])) return false;
    }
  }
  return true;
}

bool DrillBuilder::pinLevel(int level, Board88Type& board) {
  const int drill = placedSquare(kDrillLevel);
  const int pinSquare = placedSquare(kPinSquareLevel);
  const int target = placedSquare(kTargetLevel);
  switch (level) {
    case kTargetLevel:
      clearBoard(board);
      pin_target = zul_random(3);
      black_king_index = pin_target == kKing ? kTargetLevel : kOtherKingLevel;
      placeAnywhere(board, level, other_ | pin_target);
      return true;
    case kPinSquareLevel: {
      pinning_piece = use_piece;
      const int square = drawRememberedSquare(board, level);
      const bool ok = SquareInfluencesSquare(board, square, target, 0) && chebyshevDistance(square, target) > 1;
      board[square] = 0;
      return ok;
    }
    case kPinnedLevel: {
      const int kind = pin_target == kRook ? zul_random(2) + kBishop : zul_random(3) + kRook;
      const int square = placeAnywhere(board, level, other_ | kind);
      return PieceAtSquareInfluencesSquare(board, own_ | pinning_piece, pinSquare, square, 0) &&
             !PieceAtSquareInfluencesSquare(board, own_ | pinning_piece, pinSquare, target, 0) &&
             !SquareInfluencesSquare(board, square, pinSquare, 0);
    }
    case kDrillLevel: {
      const int square = placeAnywhere(board, level, own_ | use_piece);
      return SquareInfluencesSquare(board, square, pinSquare, 0) &&
             !SquareInfluencesSquare(board, square, placedSquare(kPinnedLevel), 0) &&
             !SquareInfluencesSquare(board, square, target, 0) && noOtherPin(board, square, pinSquare);
    }
    case kOwnKingLevel: {
      const int square = own_ == kWhite ? placeForLevel(board, level, own_ | kKing, 4, 7)
                                        : placeForLevel(board, level, own_ | kKing, 0, 4);
      return square != pinSquare && SquareInfluencesSquare(board, drill, pinSquare, 0) &&
             !SquareInfluencesSquare(board, placedSquare(kPinnedLevel), square, 0) &&
             !SquareInfluencesSquare(board, target, square, 0) && pinHolds(board);
    }
    default:
      if (level <= kLastBlackPieceLevel) return pinLevelFiveToSeven(level, board);
      if (level <= kLastWhitePawnLevel) return pinWhiteLevel(level, board);
      return pinBlackPawnLevel(level, board);
  }
}

bool DrillBuilder::pinLevelFiveToSeven(int level, Board88Type& board) {
  const int ownKing = placedSquare(kOwnKingLevel);
  const int drill = placedSquare(kDrillLevel);
  const int pinSquare = placedSquare(kPinSquareLevel);
  int square = kNoSquare;
  if (level == kOtherKingLevel && pin_target != kKing) {
    square = own_ == kWhite ? placeForLevel(board, level, other_ | kKing, 0, 4)
                            : placeForLevel(board, level, other_ | kKing, 4, 7);
    if (SquareInfluencesSquare(board, ownKing, square, 0) || SquareInfluencesSquare(board, drill, square, 0))
      return false;
  } else {
    square = placeAnywhere(board, level, other_ | randomPieceKind());
  }
  if (square == kNoSquare || SquareInfluencesSquare(board, square, pinSquare, 0) ||
      !SquareInfluencesSquare(board, drill, pinSquare, 0) || SquareInfluencesSquare(board, square, ownKing, 0))
    return false;
  // Nor once the drill piece has gone to the pin square.
  const std::uint8_t drillPiece = board[drill];
  board[drill] = 0;
  board[pinSquare] = drillPiece;
  const bool reachesKingAfterwards = SquareInfluencesSquare(board, square, ownKing, 0);
  board[pinSquare] = 0;
  board[drill] = drillPiece;
  if (reachesKingAfterwards) return false;
  if (pinning_piece <= pin_target && SquareInfluencesSquare(board, square, placedSquare(kTargetLevel), 0)) return false;
  return pinHolds(board) && noOtherPin(board, drill, pinSquare);
}

bool DrillBuilder::pinWhiteLevel(int level, Board88Type& board) {
  int square = kNoSquare;
  if (level <= kLastWhitePieceLevel) {
    int kind = 0;
    const int firstKind = level > kFirstWhitePieceLevel ? board[placedSquare(kFirstWhitePieceLevel)] & kKindMask : -1;
    do kind = randomPieceKind();
    while ((level == kFirstWhitePieceLevel && kind == pinning_piece) ||
           (level == kFirstWhitePieceLevel + 1 && (kind == pinning_piece || kind == firstKind)));
    square = placeAnywhere(board, level, own_ | kind);
  } else {
    square = placeOnOwnRows(board, level, own_ | kPawn, 2, 6);
  }
  return square != kNoSquare && square != placedSquare(kPinSquareLevel) &&
         SquareInfluencesSquare(board, placedSquare(kDrillLevel), placedSquare(kPinSquareLevel), 0) &&
         !SquareInfluencesSquare(board, square, placedSquare(black_king_index), 0) && pinHolds(board) &&
         !SquareInfluencesSquare(board, square, placedSquare(kTargetLevel), 0) && noOtherPin(board, square, kNoSquare);
}

bool DrillBuilder::pinBlackPawnLevel(int level, Board88Type& board) {
  const int drill = placedSquare(kDrillLevel);
  const int pinSquare = placedSquare(kPinSquareLevel);
  const int square = own_ == kWhite ? placeForLevel(board, level, other_ | kPawn, 1, 5)
                                    : placeForLevel(board, level, other_ | kPawn, 2, 6);
  const bool ok = square != kNoSquare && !SquareInfluencesSquare(board, square, pinSquare, 0) &&
                  SquareInfluencesSquare(board, drill, pinSquare, 0) &&
                  !SquareInfluencesSquare(board, square, placedSquare(kOwnKingLevel), 0) &&
                  !(pinning_piece <= pin_target && SquareInfluencesSquare(board, square, placedSquare(kTargetLevel), 0)) &&
                  pinHolds(board) && noOtherPin(board, drill, pinSquare);
  if (!ok) return false;
  if (level < kLastLevel) return true;
  if (!pinWinsAfterEveryEscape(board)) return false;
  writeSolution(board, drill, pinSquare);
  return true;
}

// After the pin, every move of the pinned piece off the line that gives no
// check lets the solving side take the target. The placements alone do not
// ensure it: the pinned piece may step aside and pin the drill piece to its
// own king.
bool DrillBuilder::pinWinsAfterEveryEscape(const Board88Type& board) const {
  const int pinSquare = placedSquare(kPinSquareLevel);
  const int pinnedSquare = placedSquare(kPinnedLevel);
  const int target = placedSquare(kTargetLevel);
  const int rowStep = (rowOf(target) > rowOf(pinSquare)) - (rowOf(target) < rowOf(pinSquare));
  const int fileStep = (fileOf(target) > fileOf(pinSquare)) - (fileOf(target) < fileOf(pinSquare));
  auto onPinLine = [&](int square) {
    for (int at = pinSquare; at != target; at += 16 * rowStep + fileStep)
      if (at == square) return true;
    return false;
  };
  Board88Type work = board;
  CHESSMOVE solution{};
  solution.from = static_cast<std::uint8_t>(placedSquare(kDrillLevel));
  solution.to = static_cast<std::uint8_t>(pinSquare);
  eMakeMove(solution, work);
  CHESSMOVE escapes[kMoveListCapacity];
  std::uint16_t escapeCount = 0;
  eGenerateOnlyLegalMoves(work, escapes, escapeCount, other_);
  CHESSMOVE replies[kMoveListCapacity];
  for (int i = 0; i < escapeCount; ++i) {
    const CHESSMOVE& escape = escapes[i];
    if (escape.from != pinnedSquare || onPinLine(escape.to) || (escape.flags & moveflags::kCheck)) continue;
    if (pin_target == kKing) return false;
    Board88Type position = work;
    CHESSMOVE move = escape;
    eMakeMove(move, position);
    std::uint16_t replyCount = 0;
    eGenerateOnlyLegalMoves(position, replies, replyCount, own_);
    bool takesTarget = false;
    for (int j = 0; j < replyCount && !takesTarget; ++j) takesTarget = replies[j].to == target;
    if (!takesTarget) return false;
  }
  return true;
}
