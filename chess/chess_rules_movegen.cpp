// Attack tests, the move generator with its legality, check and mate flags,
// validation of move lines, board comparison and perft.
#include <cstring>
#include <utility>

#include "chess_rules.h"
#include "chess_rules_internal.h"

using namespace board88;
using chessrules::BareMove;
using chessrules::colourOf;
using chessrules::kindOf;
using chessrules::UndoState;

namespace {

// XOR with this mask turns one side's colour into the other's, which works because the two colour
// values together fill the mask.
constexpr std::uint8_t kOtherSide = kColourMask;

// Whether a piece of the attacking side found on ray direction, at the given
// number of steps, attacks the square the ray started from.
bool attacksAlongRay(std::uint8_t piece, int direction, int steps) {
  switch (kindOf(piece)) {
    case kQueen: return true;
    case kRook: return direction <= 4;
    case kBishop: return direction >= 5;
    case kKing: return steps == 1;
    // The direction is counted from the attacked square towards the pawn. A white pawn captures by
    // -17 or -15, so it stands 17 or 15 above its target, and Travel entries 6 and 7 must be the
    // two diagonals towards higher rows; 5 and 8 serve Black.
    case kPawn:
      if (steps != 1) return false;
      return colourOf(piece) == kWhite ? (direction == 6 || direction == 7) : (direction == 5 || direction == 8);
    default: return false;
  }
}

// Whether colour has a move after which its own king is not attacked (for
// a king in check: whether it escapes). Like the legal-move list, only the
// first kMoveListCapacity moves are tried; the search stops at the first.
bool hasLegalMove(Board88Type& board, std::uint8_t colour) {
  int replies = 0;
  // Each tried move overwrites this, and the first true value ends the scan, so the last value
  // written is the answer. It stays false when the side has no move at all.
  bool escaped = false;
  chessrules::forEachMove(board, colour, [&](int from, int to, std::uint16_t flags) {
    if (replies++ == kMoveListCapacity) return false;
    const BareMove reply{static_cast<std::uint8_t>(from), static_cast<std::uint8_t>(to), flags};
    UndoState undo;
    chessrules::makeBareMove(board, reply, undo);
    escaped = !chessrules::kingAttacked(board, colour);
    // The move is taken back before the callback returns, because forEachMove goes on reading this
    // same board for its next move and the caller expects it unchanged.
    chessrules::unmakeBareMove(board, reply, undo);
    return !escaped;
  });
  return escaped;
}

// The target arrays may hold old or uninitialised data, so the whole record is cleared before the
// few known fields are set. The undo fields stay zero until markLegality fills them, and
// mentorEval is the one field that starts with all bits set.
void resetGeneratedRecord(CHESSMOVE& record, int from, int to, std::uint16_t flags) {
  std::memset(&record, 0, sizeof record);
  record.from = static_cast<std::uint8_t>(from);
  record.to = static_cast<std::uint8_t>(to);
  record.flags = flags;
  record.mentorEval = 0xFFFFFFFFu;
}

// The legality pass: marks moves that leave the own king attacked, checks and
// mates, and stores each move's undo data; returns the number of legal moves.
int markLegality(Board88Type& board, CHESSMOVE* list, int count, std::uint8_t colour) {
  const std::uint8_t them = colour ^ kOtherSide;
  // Counting starts from all moves and goes down. Moves that fail stay in the list with a flag,
  // and keepLegalMoves removes them later.
  int legal = count;
  for (int i = 0; i < count; ++i) {
    CHESSMOVE& record = list[i];
    // This copy keeps the flags the move was made with, so the bits added to record.flags below do
    // not reach the take-back.
    const BareMove move{record.from, record.to, record.flags};
    UndoState undo;
    chessrules::makeBareMove(board, move, undo);
    if (chessrules::kingAttacked(board, colour)) {
      record.flags |= moveflags::kLeavesKingAttacked;
      // A move that exposes its own king gets neither a check nor a mate flag. The mate test runs
      // with the move still on the board and only after a check, so a stalemating move is not
      // marked here.
      --legal;
    } else if (chessrules::kingAttacked(board, them)) {
      record.flags |= moveflags::kCheck;
      if (!hasLegalMove(board, them)) record.flags |= moveflags::kMate;
    }
    chessrules::unmakeBareMove(board, move, undo);
    // The undo data describe the position before the move. After a quiet move capturedSquare
    // equals to and capturedPiece is 0; after an en passant capture the square is that of the
    // taken pawn, not the destination.
    record.prevCastling = undo.castling;
    record.prevEnPassant = undo.enPassant;
    record.capturedSquare = undo.capturedSquare;
    record.capturedPiece = undo.capturedPiece;
  }
  return legal;
}

// The moves to one square found backwards from it: each piece that can
// reach the square, with the flags the generator gives that move.
class MovesToSquare {
 public:
  MovesToSquare(const Board88Type& board, std::uint8_t colour, int kind, int to, CHESSMOVE* list)
      : board_(board), colour_(colour), piece_(static_cast<std::uint8_t>(colour | kind)), to_(to), list_(list) {}

  // The records are candidates: whether the own king is left attacked, and whether the move gives
  // check or mate, is not tested here, and castling is not among them. A square held by an own
  // piece yields no moves.
  int collect() {
    const std::uint8_t target = board_[to_];
    if (target && colourOf(target) == colour_) return 0;
    switch (kindOf(piece_)) {
      case kKing: steps(Travel, target); break;
      case kKnight: steps(KnightTravel, target); break;
      case kQueen: rays(1, 8, target); break;
      case kRook: rays(1, 4, target); break;
      case kBishop: rays(5, 8, target); break;
      case kPawn: pawns(target); break;
      default: break;
    }
    sortByFrom();
    return stored_;
  }

 private:
  // The onBoard test must come first, because a step back from to_ can give an index that is no
  // square of the board.
  bool holdsPiece(int square) const { return onBoard(square) && board_[square] == piece_; }

  void add(int from, std::uint16_t flags) { resetGeneratedRecord(list_[stored_++], from, to_, flags); }

  // A pawn move, once per promotion kind when it reaches the last row.
  void addPawnMove(int from, std::uint16_t flags) {
    if (rowOf(to_) != (colour_ == kWhite ? 0 : 7)) return add(from, flags);
    for (std::uint16_t kind = kQueen; kind <= kKnight; ++kind)
      add(from, static_cast<std::uint16_t>(flags | moveflags::kPromotion | kind));
  }

  // The step is subtracted, since a piece on to_ - travel[d] is the one whose own step d lands on
  // to_.
  void steps(const std::int8_t* travel, std::uint8_t target) {
    for (int d = 1; d <= 8; ++d)
      if (holdsPiece(to_ - travel[d])) add(to_ - travel[d], target ? moveflags::kCapture : 0);
  }

  void rays(int first, int last, std::uint8_t target) {
    if (target && colourOf(target) != (colour_ ^ kOtherSide)) return;
    for (int d = first; d <= last; ++d) {
      // Walking back over empty squares ends at the first piece or off the board. That piece is
      // the only one on this line with a free path to to_, so nothing behind it is looked at.
      int at = to_ - Travel[d];
      while (onBoard(at) && !board_[at]) at -= Travel[d];
      if (holdsPiece(at)) add(at, target ? moveflags::kCapture : 0);
    }
  }

  void pawns(std::uint8_t target) {
    const bool white = colour_ == kWhite;
    const int forward = white ? -16 : 16;
    const int captureTowardA = white ? -17 : 15;
    const int captureTowardH = white ? -15 : 17;
    // A pawn enters an occupied square only by capturing, so the advances and en passant below are
    // tried for an empty target alone.
    if (target) {
      if (colourOf(target) != (colour_ ^ kOtherSide)) return;
      for (int capture : {captureTowardA, captureTowardH})
        if (holdsPiece(to_ - capture)) addPawnMove(to_ - capture, moveflags::kCapture);
      return;
    }
    const int one = to_ - forward;
    if (holdsPiece(one)) {
      // An own pawn directly behind to_ makes this a single step, and it also blocks a double step
      // from the square behind it.
      addPawnMove(one, 0);
    } else if (onBoard(one) && !board_[one]) {
      // For a white move to e4, to_ is 68, one is 84 (e3) and two is 100 (e2). With e3 empty and
      // the pawn on row 6, the double step is stored.
      const int two = one - forward;
      if (holdsPiece(two) && rowOf(two) == (white ? 6 : 1)) add(two, 0);
    }
    // En passant: the pawn beside the capturing one is the one that just
    // advanced two squares, as the generator asks.
    const int enPassant = board_[kEnPassantCell];
    if (!onBoard(enPassant) || !board_[enPassant] || colourOf(board_[enPassant]) != (colour_ ^ kOtherSide)) return;
    if (holdsPiece(to_ - captureTowardH) && to_ - captureTowardH + 1 == enPassant)
      add(to_ - captureTowardH, moveflags::kCapture | moveflags::kEnPassant);
    // For White taking on d6, to_ is 35 and the capturing pawn stands on 35 + 17 = 52 (e5). The
    // pawn beside it is on 51 (d5), which must be the en passant cell's square. A pawn on c5 is
    // found by the test above, so both captures can be stored.
    if (holdsPiece(to_ - captureTowardA) && to_ - captureTowardA - 1 == enPassant)
      add(to_ - captureTowardA, moveflags::kCapture | moveflags::kEnPassant);
  }

  // Generator order: by from square; the promotion kinds of one pawn are
  // already in order and stay so.
  void sortByFrom() {
    // The strict comparison makes this insertion sort stable: records with the same from square
    // are not swapped, which the order of the promotion kinds depends on.
    for (int i = 1; i < stored_; ++i)
      for (int j = i; j > 0 && list_[j - 1].from > list_[j].from; --j) std::swap(list_[j - 1], list_[j]);
  }

  const Board88Type& board_;
  const std::uint8_t colour_;
  const std::uint8_t piece_;
  const int to_;
  CHESSMOVE* list_;
  int stored_ = 0;
};

// Closes the gaps in place and keeps the order. With legal, illegal, legal, record 2 moves to slot
// 1 and the result is 2; records past the returned count are leftovers.
int keepLegalMoves(CHESSMOVE* list, int count) {
  int kept = 0;
  for (int i = 0; i < count; ++i) {
    if (list[i].flags & moveflags::kLeavesKingAttacked) continue;
    if (kept != i) list[kept] = list[i];
    ++kept;
  }
  return kept;
}

}  // namespace

bool chessrules::squareAttacked(const Board88Type& board, int square, std::uint8_t attacker) {
  // Pieces are compared as whole bytes, colour and kind together. A pinned piece still counts as
  // an attacker, as the test of a king's safety requires.
  const std::uint8_t knight = attacker | kKnight;
  for (int d = 1; d <= 8; ++d) {
    const int knightSquare = square + KnightTravel[d];
    if (onBoard(knightSquare) && board[knightSquare] == knight) return true;
  }
  // Along each ray the first piece alone can attack: a slider of the ray's
  // kind, or next to the square a king or a pawn facing it.
  const std::uint8_t king = attacker | kKing;
  const std::uint8_t queen = attacker | kQueen;
  const std::uint8_t pawn = attacker | kPawn;
  for (int d = 1; d <= 8; ++d) {
    const int step = Travel[d];
    int at = square + step;
    if (!onBoard(at)) continue;
    const std::uint8_t slider = attacker | (d <= 4 ? kRook : kBishop);
    const std::uint8_t next = board[at];
    // The neighbouring square is handled apart because a king or pawn attacks at distance one
    // only. Any other piece there closes the ray.
    if (next) {
      if (next == queen || next == slider || next == king) return true;
      if (next == pawn && attacksAlongRay(next, d, 1)) return true;
      continue;
    }
    // The neighbour is known to be empty, so the walk steps on before it looks. From here on only
    // a queen or the ray's own slider counts.
    do at += step;
    while (onBoard(at) && !board[at]);
    if (onBoard(at) && (board[at] == queen || board[at] == slider)) return true;
  }
  return false;
}

// Gives 0 as well when the board records no king for colour.
int eKingInDanger(const Board88Type& board, std::uint8_t colour) {
  return chessrules::kingAttacked(board, colour) ? 1 : 0;
}

// Here colour is the attacking side. Counting stops once maxCount is reached, so 1 turns this into
// a plain yes or no test; lastSquare receives the attacker counted last, or kNoSquare when there
// is none.
int eSquareThreatCount(const Board88Type& board, int square, std::uint8_t colour, int maxCount,
                       std::uint8_t* lastSquare) {
  if (lastSquare) *lastSquare = kNoSquare;
  if (!onBoard(square)) return 0;
  int count = 0;
  auto countAttacker = [&](int at) {
    ++count;
    if (lastSquare) *lastSquare = static_cast<std::uint8_t>(at);
    return count >= maxCount;
  };
  for (int d = 1; d <= 8; ++d) {
    const int knightSquare = square + KnightTravel[d];
    if (onBoard(knightSquare) && board[knightSquare] == (colour | kKnight) && countAttacker(knightSquare))
      return count;
    int steps = 1;
    for (int at = square + Travel[d]; onBoard(at); at += Travel[d], ++steps) {
      const std::uint8_t piece = board[at];
      if (!piece) continue;
      // An attacker does not end the ray, so pieces lined up behind it are counted too: rooks on
      // e2 and e1 give 2 for an open e8. The first piece that does not attack along the ray, of
      // either colour, ends it.
      if (colourOf(piece) != colour || !attacksAlongRay(piece, d, steps)) break;
      if (countAttacker(at)) return count;
    }
  }
  return count;
}

// moveCount must be the number of legal moves of colour, the side to move; a count that includes
// moves exposing the king would hide a mate.
int eEndGameStatus(const Board88Type& board, int moveCount, std::uint8_t colour) {
  if (moveCount != 0) return kGameGoesOn;
  return chessrules::kingAttacked(board, colour) ? kCheckmate : kStalemate;
}

void eGenerateLegalMoves(const Board88Type& board, CHESSMOVE* list, std::uint16_t& count,
                         std::uint16_t& legalCount, std::uint8_t colour, int full) {
  int stored = 0;
  chessrules::forEachMove(board, colour, [&](int from, int to, std::uint16_t flags) {
    resetGeneratedRecord(list[stored++], from, to, flags);
    // Returning false once the list is full stops the generator, so nothing is written past
    // kMoveListCapacity records.
    return stored < kMoveListCapacity;
  });
  count = static_cast<std::uint16_t>(stored);
  legalCount = 0;
  // Without full, legalCount is 0 whatever the position, and the records carry no legality, check
  // or mate flags.
  if (!full) return;
  // The legality pass makes and takes back moves on the board it is given, so it gets a copy.
  Board88Type work = board;
  legalCount = static_cast<std::uint16_t>(markLegality(work, list, stored, colour));
}

void eGenerateOnlyLegalMoves(const Board88Type& board, CHESSMOVE* list, std::uint16_t& count,
                             std::uint8_t colour) {
  std::uint16_t legalCount = 0;
  eGenerateLegalMoves(board, list, count, legalCount, colour, 1);
  count = static_cast<std::uint16_t>(keepLegalMoves(list, count));
}

void eGenerateMovesTo(const Board88Type& board, std::uint8_t colour, int kind, int to, CHESSMOVE* list,
                      std::uint16_t& count) {
  count = 0;
  if (!onBoard(to) || kind < 0 || kind > kPawn) return;
  count = static_cast<std::uint16_t>(MovesToSquare(board, colour, kind, to, list).collect());
}

bool eHasLegalMove(const Board88Type& board, std::uint8_t colour) {
  Board88Type work = board;
  return hasLegalMove(work, colour);
}

void eValidateMoveFlags(const Board88Type& board, std::uint8_t colour, CHESSMOVE* moves, int n) {
  Board88Type work = board;
  CHESSMOVE legal[kMoveListCapacity];
  for (int i = 0; i < n; ++i) {
    std::uint16_t count = 0;
    eGenerateOnlyLegalMoves(work, legal, count, colour);
    const int index = eFindMoveInList(moves[i], legal, count);
    // An index at or past count means the move was not found. The line ends there: this move is
    // marked illegal, and the later ones keep the flags they came with.
    if (index >= count) {
      moves[i].flags = moveflags::kIllegal;
      return;
    }
    moves[i].flags = legal[index].flags;
    eMakeMove(moves[i], work);
    colour ^= kOtherSide;
  }
}

// Beyond the pieces, only the number of legal moves is compared. A difference in castling rights
// or en passant square therefore counts only if it changes that number for colour.
int eBoardsMatch(const Board88Type& a, const Board88Type& b, std::uint8_t colour) {
  for (int square = 0; square < 120; ++square)
    if (onBoard(square) && a[square] != b[square]) return 0;
  CHESSMOVE list[kMoveListCapacity];
  std::uint16_t countA = 0;
  std::uint16_t countB = 0;
  eGenerateOnlyLegalMoves(a, list, countA, colour);
  eGenerateOnlyLegalMoves(b, list, countB, colour);
  return countA == countB;
}

std::uint64_t chessRulesPerft(const Board88Type& board, std::uint8_t colour, int depth) {
  // At depth 0 the position itself is the one leaf.
  if (depth <= 0) return 1;
  CHESSMOVE list[kMoveListCapacity];
  std::uint16_t count = 0;
  eGenerateOnlyLegalMoves(board, list, count, colour);
  // At the last level the number of legal moves is the number of leaves, so none need be made.
  // From the initial position at depth 2, twenty moves with twenty replies each give 400.
  if (depth == 1) return count;
  Board88Type work = board;
  std::uint64_t leaves = 0;
  for (int i = 0; i < count; ++i) {
    eMakeMove(list[i], work);
    leaves += chessRulesPerft(work, colour ^ kOtherSide, depth - 1);
    // Taking the move back returns work to the position list was generated from, which the next
    // move needs.
    eUnMakeMove(list[i], work);
  }
  return leaves;
}
