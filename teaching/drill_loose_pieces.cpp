// The two drills without kings, where one piece of the solving side stands
// among the other side's pieces: win the one undefended piece it attacks,
// or move it to the one square of its moves that no piece attacks.
#include "drill_builder.h"

using namespace board88;

namespace {

// Hung-piece levels: the drill piece, the piece to be won, three attacked
// and defended pieces, three pieces out of the drill piece's reach.
constexpr int kDrillPieceLevel = 0;
constexpr int kHungLevel = 1;
constexpr int kFirstDefendedLevel = 2;
constexpr int kLastDefendedLevel = 4;

}  // namespace

void DrillBuilder::startHungPiece() { hung_piece = randomPieceKind(); }

bool DrillBuilder::hungPieceLevel(int level, Board88Type& board) {
  if (level == kDrillPieceLevel) {
    clearBoard(board);
    placeOnInnerSquare(board, level, own_ | use_piece);
    return true;
  }
  const int kind = level == kHungLevel ? hung_piece : randomPieceKind();
  const int square = placeAnywhere(board, level, other_ | kind);
  if (square == kNoSquare) return false;
  const int drillSquare = placedSquare(kDrillPieceLevel);
  const int hungSquare = placedSquare(kHungLevel);
  auto attacked = [&](int at) { return SquareInfluencesSquare(board, drillSquare, at, 0) != 0; };
  // Defended by one of the levels' pieces, across the drill piece's square.
  auto defendedBy = [&](int target, std::initializer_list<int> levels) {
    for (int defender : levels)
      if (SquareInfluencesSquare(board, placedSquare(defender), placedSquare(target), 1)) return true;
    return false;
  };
  if (level == kHungLevel) return attacked(hungSquare);
  if (SquareInfluencesSquare(board, square, hungSquare, 1)) return false;
  if (level <= kLastDefendedLevel) {
    if (!attacked(hungSquare)) return false;
    for (int attackedLevel = kFirstDefendedLevel; attackedLevel <= level; ++attackedLevel)
      if (!attacked(placedSquare(attackedLevel))) return false;
    if (level == 3) return defendedBy(3, {kHungLevel, 2});
    if (level == 4) return defendedBy(4, {kHungLevel, 2, 3});
    return true;
  }
  const bool ok = !attacked(square) && defendedBy(2, {kHungLevel, 3, 4, level}) &&
                  defendedBy(3, {kHungLevel, 2, 4, level}) && defendedBy(4, {kHungLevel, 2, 3, level});
  if (ok) writeSolution(board, drillSquare, hungSquare);
  return ok;
}

bool DrillBuilder::moveToSafetyLevel(int level, Board88Type& board) {
  const int drillSquare = placedSquare(kDrillPieceLevel);
  if (level == kDrillPieceLevel) {
    clearBoard(board);
    placeOnInnerSquare(board, level, own_ | use_piece);
    generateFlagged(board, own_);
    total_legal_moves = legalMoveCount_;
    for (int i = 0; i < total_legal_moves; ++i) destinations_[i] = DrillLegalMoveList[i].to;
    safe_square = destinations_[zul_random(total_legal_moves)];
    return true;
  }
  // Black pieces of levels 1 to 10: three pawns, then knight, knight or
  // bishop, bishop, bishop or rook, rook, rook or queen, queen.
  static constexpr std::uint8_t kFirstChoice[] = {0, kPawn, kPawn, kPawn, kKnight, kKnight, kBishop, kBishop,
                                                  kRook, kRook, kQueen};
  static constexpr std::uint8_t kSecondChoice[] = {0, kPawn, kPawn, kPawn, kKnight, kBishop, kBishop, kRook,
                                                   kRook, kQueen, kQueen};
  int kind = kFirstChoice[level];
  if (kind != kSecondChoice[level] && zul_random(2) == 0) kind = kSecondChoice[level];
  const int square = kind == kPawn ? placeOnPawnRows(board, level, other_ | kind)
                                   : placeAnywhere(board, level, other_ | kind);
  if (square == kNoSquare) return false;
  if (SquareInfluencesSquare(board, square, safe_square, 1)) return false;
  bool reachesDestination = false;
  for (int i = 0; i < total_legal_moves; ++i) {
    if (destinations_[i] == square) return false;
    if (SquareInfluencesSquare(board, square, destinations_[i], 1)) reachesDestination = true;
  }
  if (level < 10) return reachesDestination;
  // The queen completes the position: with the drill piece on the safe
  // square, every other destination must be attacked.
  const std::uint8_t drillPiece = board[drillSquare];
  board[drillSquare] = 0;
  board[safe_square] = drillPiece;
  bool allCovered = true;
  for (int i = 0; i < total_legal_moves && allCovered; ++i)
    if (destinations_[i] != safe_square) allCovered = eSquareThreatCount(board, destinations_[i], other_, 1, nullptr) > 0;
  board[safe_square] = 0;
  board[drillSquare] = drillPiece;
  if (allCovered) writeSolution(board, drillSquare, safe_square);
  return allCovered;
}
