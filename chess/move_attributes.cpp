// Move attributes: what one move changes, found by comparing the attributes
// of the position before the move with those after it.
#include <cstring>

#include "board_attributes.h"
#include "board_attributes_internal.h"

using namespace board88;
using namespace boardattrdetail;
using chessrules::colourOf;
using chessrules::kindOf;

namespace {

// Adds one entry to a list and its parallel lists (up to 7 entries); when the
// list is full the entry is dropped and the list's bit is set in fullLists.
class ListAdder {
 public:
  explicit ListAdder(MoveAttrType& attr) : attr_(attr) {}
  template <class... Values>
  void add(std::uint32_t listBit, std::uint8_t& count, Values... columns) {
    if (count >= kMoveAttrListSize) {
      attr_.fullLists |= listBit;
      return;
    }
    (store(columns, count), ...);
    // The count rises after all columns are stored at the same index, which keeps the parallel
    // lists aligned.
    ++count;
  }
  // Pairs one of the parallel arrays with the value meant for it; the value is narrowed to a byte
  // when stored.
  struct Column {
    std::uint8_t* list;
    int value;
  };

 private:
  static void store(Column column, int index) { column.list[index] = static_cast<std::uint8_t>(column.value); }
  MoveAttrType& attr_;
};

// With 16 cells to a row, +15 is one row down and one file left, -15 one row up and one file
// right. An inner square has both neighbours; the left file and bottom row lose the first, the
// right file and top row the second.
bool isEdgeSquare(int square) { return !onBoard(square + 15) || !onBoard(square - 15); }

bool isCorner(int square) {
  return square == squareAt(0, 0) || square == squareAt(0, 7) || square == squareAt(7, 0) || square == squareAt(7, 7);
}

bool has(const SquareAttrType& entry, std::uint16_t bit) { return (entry.flags & bit) != 0; }

// The move facts that the board before the move decides alone.
void setShapeOfMove(const Board88Type& board, const CHESSMOVE& move, MoveAttrType& attr) {
  const std::uint8_t piece = board[move.from];
  const std::uint8_t colour = colourOf(piece);
  const int kind = kindOf(piece);
  const int forward = colour == kWhite ? -16 : 16;
  if (kind != kPawn) {
    // The square straight ahead of the target, seen from the mover's side. An enemy pawn there is
    // blocked by the piece once it lands.
    const int front = move.to + forward;
    if (onBoard(front) && board[front] == ((colour ^ kColourMask) | kPawn))
      attr.blockadedPawn = static_cast<std::uint8_t>(front);
  }
  if (kind == kKnight) {
    // A knight on its home square also stands on the edge, so developing it from there is excluded
    // from leaving the rim.
    attr.knightLeavesRim = !eOnHomeSquare(piece, move.from) && isEdgeSquare(move.from) && !isEdgeSquare(move.to);
    attr.knightToRim = !isEdgeSquare(move.from) && isEdgeSquare(move.to);
  }
  if (kind == kQueen) {
    attr.queenLeavesCorner = isCorner(move.from);
    attr.queenToCorner = !isCorner(move.from) && isCorner(move.to);
  }
  if (kind == kRook || kind == kQueen) {
    // A file counts as empty only without pieces or pawns of either colour, judged before the
    // move. A move along the piece's own file therefore never qualifies, because the piece itself
    // still stands on it.
    int emptyFiles = 0;
    bool targetFileEmpty = false;
    for (int file = 0; file < 8; ++file) {
      bool empty = true;
      for (int row = 0; row < 8 && empty; ++row) empty = board[squareAt(row, file)] == 0;
      emptyFiles += empty;
      if (empty && file == fileOf(move.to)) targetFileEmpty = true;
    }
    attr.takesOnlyOpenFile = emptyFiles == 1 && targetFileEmpty;
  }
  if (kind == kBishop && eOnHomeSquare(piece, move.from)) {
    const int to = move.to;
    // The squares of both sides are accepted without a look at the colour, since the pawn tests
    // below settle it. A white bishop on g2 needs white pawns on f2, h2 and g3; a black one there
    // would need a black pawn on g1, where no pawn can stand.
    const bool fianchettoSquare =
        to == squareAt(6, 1) || to == squareAt(6, 6) || to == squareAt(1, 1) || to == squareAt(1, 6);
    const std::uint8_t pawn = colour | kPawn;
    attr.fianchetto = fianchettoSquare && board[to - 1] == pawn && board[to + 1] == pawn && board[to + forward] == pawn;
  }
  attr.kingMove = kind == kKing;
}

// The first own passed pawn ahead of a rook on its new file, else the first
// enemy passed pawn behind it.
std::uint8_t passedPawnBesideRook(const Board88Type& board, const BoardAttrType& after, int rookSquare,
                                  std::uint8_t colour) {
  const int forward = colour == kWhite ? -16 : 16;
  // Other pieces on the file do not end the scan, so the pawn found may be screened from the rook.
  // The board and flags must both be those after the move, as the rook's new square is the
  // starting point.
  for (int square = rookSquare + forward; onBoard(square); square += forward)
    if (board[square] == (colour | kPawn) && has(after[square], boardattr::kPassed))
      return static_cast<std::uint8_t>(square);
  const std::uint8_t enemyPawn = (colour ^ kColourMask) | kPawn;
  for (int square = rookSquare - forward; onBoard(square); square -= forward)
    if (board[square] == enemyPawn && has(after[square], boardattr::kPassed)) return static_cast<std::uint8_t>(square);
  return kNoSquare;
}

// What changed on the squares: `old` is the board before the move, `now`
// the board after it.
void compareSquares(const Board88Type& old, const Board88Type& now, const CHESSMOVE& move,
                    const BoardAttrType& before, const BoardAttrType& after, MoveAttrType& attr) {
  namespace list = moveattrlist;
  ListAdder lists(attr);
  using Column = ListAdder::Column;
  // Read from the old board, because the from-square is empty once the move is made.
  const std::uint8_t mover = colourOf(old[move.from]);
  const std::uint8_t enemy = mover ^ kColourMask;
  // The moved piece changes square, so its old flags come from move.from and its new ones from
  // move.to. The loop below compares the same square on both boards and therefore leaves this
  // piece to separate tests.
  const SquareAttrType& movedBefore = before[move.from];
  const SquareAttrType& movedAfter = after[move.to];
  // Taken from the new board, so a pawn that has just promoted no longer counts as a pawn.
  const bool movedIsPawn = kindOf(now[move.to]) == kPawn;

  // Escaping means a quiet move that ends the vulnerability. A piece still attacked on its new
  // square counts as defended there, an unattacked one as safe; captures are left out.
  if (has(movedBefore, boardattr::kVulnerable) && !(move.flags & moveflags::kCapture) &&
      !has(movedAfter, boardattr::kVulnerable)) {
    if (has(movedAfter, boardattr::kAttacked)) attr.escapedToDefended = 1;
    else attr.escapedToSafety = 1;
  }
  // The moved piece is the first entry of the lists that count it.
  if (!old[move.to] && !has(movedBefore, boardattr::kVulnerable) && has(movedAfter, boardattr::kVulnerable))
    lists.add(list::kHanging, attr.hangingCount, Column{attr.hanging, move.to});
  if (movedIsPawn && has(movedAfter, boardattr::kPassed) && !has(movedBefore, boardattr::kPassed))
    lists.add(list::kOwnNewPassed, attr.ownNewPassedCount, Column{attr.ownNewPassed, move.to});
  if (movedIsPawn && has(movedAfter, boardattr::kIsolated) && !has(movedBefore, boardattr::kIsolated))
    lists.add(list::kOwnNewIsolated, attr.ownNewIsolatedCount, Column{attr.ownNewIsolated, move.to});

  for (int square = 0; square < 120; ++square) {
    if (!onBoard(square)) continue;
    const SquareAttrType& was = before[square];
    const SquareAttrType& is = after[square];
    auto gained = [&](std::uint16_t bit) { return !has(was, bit) && has(is, bit); };
    auto lost = [&](std::uint16_t bit) { return has(was, bit) && !has(is, bit); };
    const std::uint8_t oldPiece = old[square];
    // This comes before the test for pieces that stay, so an enemy pawn taken by the move can
    // count as well as one that was merely stopped.
    if (oldPiece && kindOf(oldPiece) == kPawn && colourOf(oldPiece) == enemy && lost(boardattr::kPromotionThreat))
      attr.promotionThreatRemoved = static_cast<std::uint8_t>(square);
    if (square == move.to && movedIsPawn && gained(boardattr::kPromotionThreat)) attr.newPromotionThreat = move.to;
    const std::uint8_t piece = now[square];
    // Only a piece that stands unchanged on a square untouched by from and to is compared further.
    // This keeps a captured piece's flags from being set against those of its capturer, and drops
    // an en passant victim, whose square is now empty.
    const bool stays = piece && piece == oldPiece && square != move.from && square != move.to;
    if (!stays) continue;
    const int kind = kindOf(piece);
    if (colourOf(piece) == mover) {
      if (lost(boardattr::kVulnerable)) lists.add(list::kRescued, attr.rescuedCount, Column{attr.rescued, square});
      if (lost(boardattr::kPinned))
        lists.add(list::kOwnUnpinned, attr.ownUnpinnedCount, Column{attr.ownUnpinned, square});
      if (gained(boardattr::kPinned))
        lists.add(list::kOwnNewPinned, attr.ownNewPinnedCount, Column{attr.ownNewPinned, square},
                  Column{attr.ownNewPinnedBy, is.pinner}, Column{attr.ownNewPinnedShield, is.shielded});
      if (gained(boardattr::kVulnerable)) lists.add(list::kHanging, attr.hangingCount, Column{attr.hanging, square});
      if (kind == kPawn && gained(boardattr::kPassed))
        lists.add(list::kOwnNewPassed, attr.ownNewPassedCount, Column{attr.ownNewPassed, square});
      if (kind == kPawn && gained(boardattr::kPromotionThreat)) attr.newPromotionThreat = static_cast<std::uint8_t>(square);
      if (kind == kPawn && gained(boardattr::kIsolated))
        lists.add(list::kOwnNewIsolated, attr.ownNewIsolatedCount, Column{attr.ownNewIsolated, square});
      continue;
    }
    if (gained(boardattr::kPinned)) {
      // A newly pinned enemy piece enters exactly one of two lists, chosen by its kFree bit in the
      // new position. The pinner and the shielded square are stored at the same index.
      if (has(is, boardattr::kFree))
        lists.add(list::kEnemyHalfPinned, attr.enemyHalfPinnedCount, Column{attr.enemyHalfPinned, square},
                  Column{attr.enemyHalfPinnedBy, is.pinner}, Column{attr.enemyHalfPinnedShield, is.shielded});
      else
        lists.add(list::kEnemyPinned, attr.enemyPinnedCount, Column{attr.enemyPinned, square},
                  Column{attr.enemyPinnedBy, is.pinner}, Column{attr.enemyPinnedShield, is.shielded});
    }
    // Skewers share the pinner and shielded fields of the square entry with pins.
    if (gained(boardattr::kSkewered))
      lists.add(list::kEnemySkewered, attr.enemySkeweredCount, Column{attr.enemySkewered, square},
                Column{attr.enemySkeweredBy, is.pinner}, Column{attr.enemySkeweredShield, is.shielded});
    if (lost(boardattr::kPinned))
      lists.add(list::kEnemyUnpinned, attr.enemyUnpinnedCount, Column{attr.enemyUnpinned, square});
    // Trapped means that the piece had kSaveable before the move and lacks it now. Pawns and kings
    // are not reported.
    if (kind != kPawn && kind != kKing && lost(boardattr::kSaveable))
      lists.add(list::kEnemyTrapped, attr.enemyTrappedCount, Column{attr.enemyTrapped, square});
    if (kind == kPawn && gained(boardattr::kIsolated))
      lists.add(list::kEnemyNewIsolated, attr.enemyNewIsolatedCount, Column{attr.enemyNewIsolated, square});
    if (kind == kPawn && gained(boardattr::kPassed))
      lists.add(list::kEnemyNewPassed, attr.enemyNewPassedCount, Column{attr.enemyNewPassed, square});
  }
}

// Castling made possible for the mover, or impossible for the enemy.
void setCastlingChanges(const Board88Type& old, const Board88Type& now, std::uint8_t mover,
                        const BoardAttrType& before, const BoardAttrType& after, MoveAttrType& attr) {
  const bool white = mover == kWhite;
  const int ownKingSide = white ? kCastleEntryWhiteKingSide : kCastleEntryBlackKingSide;
  const int ownQueenSide = white ? kCastleEntryWhiteQueenSide : kCastleEntryBlackQueenSide;
  const int enemyKingSide = white ? kCastleEntryBlackKingSide : kCastleEntryWhiteKingSide;
  const int enemyQueenSide = white ? kCastleEntryBlackQueenSide : kCastleEntryWhiteQueenSide;
  // The castling entries live in the same array as the squares, and a nonzero flags field marks
  // castling as possible.
  auto possible = [](const BoardAttrType& attr, int entry) { return attr[entry].flags != 0; };
  // Castling is barred while in check, so without this test a move that merely ends a check would
  // be reported as making castling possible.
  if (!eKingInDanger(old, mover)) {
    attr.enablesCastleKingSide = !possible(before, ownKingSide) && possible(after, ownKingSide);
    attr.enablesCastleQueenSide = !possible(before, ownQueenSide) && possible(after, ownQueenSide);
  }
  // The mirror case: a check stops castling only for the moment, so it is not reported as
  // preventing it.
  if (!eKingInDanger(now, mover ^ kColourMask)) {
    attr.preventsCastleKingSide = possible(before, enemyKingSide) && !possible(after, enemyKingSide);
    attr.preventsCastleQueenSide = possible(before, enemyQueenSide) && !possible(after, enemyQueenSide);
  }
}

// The mover's follow-ups in the new position: mate threats and the captures
// that would win material not winnable before.
void setFollowUps(Board88Type& board, const CHESSMOVE& move, const BoardAttrType& before, MoveAttrType& attr) {
  namespace list = moveattrlist;
  ListAdder lists(attr);
  using Column = ListAdder::Column;
  const std::uint8_t mover = colourOf(board[move.to]);
  const std::uint8_t enemyKing = (mover ^ kColourMask) | kKing;
  const bool givesCheck = move.flags & moveflags::kCheck;
  CHESSMOVE followUps[kMoveListCapacity];
  std::uint16_t count = 0;
  std::uint16_t legalCount = 0;
  // The mover gets a second move in a row on the board after the first, as if the enemy had
  // passed. What he could do then is what he threatens now.
  eGenerateLegalMoves(board, followUps, count, legalCount, mover, 1);
  for (int i = 0; i < count; ++i) {
    const CHESSMOVE& next = followUps[i];
    // The list also holds moves that leave the king attacked, marked by this flag, so they have to
    // be skipped here.
    if (next.flags & moveflags::kLeavesKingAttacked) continue;
    // After a check the enemy must respond, so a mate on the second move is not counted as a
    // threat. With several mates, the last one in list order stays in matingMove.
    if (!givesCheck && (next.flags & moveflags::kMate)) {
      attr.threatensMate = 1;
      attr.matingMove = next;
    }
    if (!(next.flags & moveflags::kCapture) || has(before[next.to], boardattr::kVulnerable) ||
        !winsMaterial(captureClass(board, bareMove(next))))
      continue;
    // The king attacked by a piece other than the one that moved is a discovered check. Castling
    // is excluded because its rook is not on move.to: after white castles king side, move.to is g1
    // but the rook checks from f1.
    if (board[next.to] == enemyKing && next.from != move.to && !(move.flags & moveflags::kCastle))
      attr.discoveredCheck = 1;
    // A target is listed once with a hit count, while each capture gets its own from-to pair. Two
    // pieces attacking the same square give one target with 2 hits and two threats.
    int listed = 0;
    while (listed < attr.threatTargetCount && attr.threatTarget[listed] != next.to) ++listed;
    if (listed < attr.threatTargetCount) ++attr.threatTargetHits[listed];
    else lists.add(list::kThreatTargets, attr.threatTargetCount, Column{attr.threatTarget, next.to},
                   Column{attr.threatTargetHits, 1});
    lists.add(list::kThreats, attr.threatCount, Column{attr.threatFrom, next.from}, Column{attr.threatTo, next.to});
  }
}

// Mate or stalemate by the move; the board is changed and restored.
void setGameEnd(Board88Type& board, const CHESSMOVE& move, MoveAttrType& attr) {
  // A move that exposes its own king is not legal, so it can end no game.
  if (move.flags & moveflags::kLeavesKingAttacked) return;
  const std::uint8_t enemy = colourOf(board[move.from]) ^ kColourMask;
  chessrules::UndoState undo;
  const BareMove bare = bareMove(move);
  chessrules::makeBareMove(board, bare, undo);
  if (!hasLegalMove(board, enemy)) {
    if (chessrules::kingAttacked(board, enemy)) attr.mates = 1;
    else attr.stalemates = 1;
  }
  // Taking the move back matters: eCalcMoveAttr plays the same move again on this very board.
  chessrules::unmakeBareMove(board, bare, undo);
}

}  // namespace

// Works in stages: game end, facts of the old board, flags of the new position, differences
// between the two, then castling and threats. Flags such as mates are only set, and lists continue
// from their present counts, so attr has to arrive cleared. `before` must already describe the
// given board.
void eCalcMoveAttr(const Board88Type& board, const CHESSMOVE& move, const BoardAttrType& before,
                   BoardAttrType& after, MoveAttrType& attr) {
  eEnglishCancelRequested();
  eClearBoardAttr(after);
  if (!onBoard(move.from) || !onBoard(move.to) || !board[move.from]) return;
  // `old` stays as the reference for comparisons, while `work` takes the move and later changes.
  const Board88Type old = board;
  Board88Type work = board;
  const std::uint8_t mover = colourOf(old[move.from]);
  const int kingSquare = old[kingCell(mover)];
  // The king cell may hold no valid square, so it is tested before it indexes the attributes.
  attr.checkAnsweredByCheck =
      onBoard(kingSquare) && has(before[kingSquare], boardattr::kVulnerable) && (move.flags & moveflags::kCheck);
  setGameEnd(work, move, attr);
  // A finished game needs no further attributes; `after` then remains as cleared above.
  if (attr.mates || attr.stalemates) return;
  setShapeOfMove(old, move, attr);

  chessrules::UndoState undo;
  chessrules::makeBareMove(work, bareMove(move), undo);
  // Both calls fill `after` and have to precede compareSquares, which reads it. Traps are computed
  // for the enemy alone.
  calcPositionAttr(work, mover, after);
  calcTraps(work, mover ^ kColourMask, after);
  const int movedKind = kindOf(old[move.from]);
  // Only a rook that changes file is examined. Castling does not reach this, as its moved piece is
  // the king.
  if (movedKind == kRook && fileOf(move.from) != fileOf(move.to))
    attr.rookBehindPassedPawn = passedPawnBesideRook(work, after, move.to, mover);
  if (movedKind == kPawn && !(move.flags & moveflags::kPromotion) &&
      has(before[move.from], boardattr::kPassed))
    attr.passedPawnAdvance = move.to;
  eEnglishCancelRequested();
  compareSquares(old, work, move, before, after, attr);

  // The mover is also the side to play in setFollowUps, so an en passant square left by his own
  // double step must not take part. The castling entries have to be computed before
  // setCastlingChanges compares them.
  work[kEnPassantCell] = kNoSquare;
  calcCastleMoveExists(after, work);
  setCastlingChanges(old, work, mover, before, after, attr);
  eEnglishCancelRequested();
  setFollowUps(work, move, before, attr);
}
