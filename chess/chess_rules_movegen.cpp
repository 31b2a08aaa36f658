// Attack tests, the move generator with its legality, check and mate flags,
// validation of move lines, board comparison and perft.
#include <cstring>

#include "chess_rules.h"
#include "chess_rules_internal.h"

using namespace board88;
using chessrules::BareMove;
using chessrules::colourOf;
using chessrules::kindOf;
using chessrules::UndoState;

namespace {

constexpr std::uint8_t kOtherSide = kColourMask;

// Whether a piece of the attacking side found on ray direction, at the given
// number of steps, attacks the square the ray started from.
bool attacksAlongRay(std::uint8_t piece, int direction, int steps) {
  switch (kindOf(piece)) {
    case kQueen: return true;
    case kRook: return direction <= 4;
    case kBishop: return direction >= 5;
    case kKing: return steps == 1;
    case kPawn:
      if (steps != 1) return false;
      return colourOf(piece) == kWhite ? (direction == 6 || direction == 7) : (direction == 5 || direction == 8);
    default: return false;
  }
}

// Whether colour, whose king stands attacked, has a reply after which it is
// not. Like the reply list of the mate test, only the first
// kMoveListCapacity replies are tried; the search stops at the first escape.
bool hasEscapeFromCheck(Board88Type& board, std::uint8_t colour) {
  int replies = 0;
  bool escaped = false;
  chessrules::forEachMove(board, colour, [&](int from, int to, std::uint16_t flags) {
    if (replies++ == kMoveListCapacity) return false;
    const BareMove reply{static_cast<std::uint8_t>(from), static_cast<std::uint8_t>(to), flags};
    UndoState undo;
    chessrules::makeBareMove(board, reply, undo);
    escaped = !chessrules::kingAttacked(board, colour);
    chessrules::unmakeBareMove(board, reply, undo);
    return !escaped;
  });
  return escaped;
}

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
  int legal = count;
  for (int i = 0; i < count; ++i) {
    CHESSMOVE& record = list[i];
    const BareMove move{record.from, record.to, record.flags};
    UndoState undo;
    chessrules::makeBareMove(board, move, undo);
    if (chessrules::kingAttacked(board, colour)) {
      record.flags |= moveflags::kLeavesKingAttacked;
      --legal;
    } else if (chessrules::kingAttacked(board, them)) {
      record.flags |= moveflags::kCheck;
      if (!hasEscapeFromCheck(board, them)) record.flags |= moveflags::kMate;
    }
    chessrules::unmakeBareMove(board, move, undo);
    record.prevCastling = undo.castling;
    record.prevEnPassant = undo.enPassant;
    record.capturedSquare = undo.capturedSquare;
    record.capturedPiece = undo.capturedPiece;
  }
  return legal;
}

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
  const std::uint8_t knight = attacker | kKnight;
  for (int d = 1; d <= 8; ++d) {
    const int knightSquare = square + KnightTravel[d];
    if (onBoard(knightSquare) && board[knightSquare] == knight) return true;
    int steps = 1;
    for (int at = square + Travel[d]; onBoard(at); at += Travel[d], ++steps) {
      const std::uint8_t piece = board[at];
      if (!piece) continue;
      if (colourOf(piece) == attacker && attacksAlongRay(piece, d, steps)) return true;
      break;
    }
  }
  return false;
}

int eKingInDanger(const Board88Type& board, std::uint8_t colour) {
  return chessrules::kingAttacked(board, colour) ? 1 : 0;
}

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
      if (colourOf(piece) != colour || !attacksAlongRay(piece, d, steps)) break;
      if (countAttacker(at)) return count;
    }
  }
  return count;
}

int eEndGameStatus(const Board88Type& board, int moveCount, std::uint8_t colour) {
  if (moveCount != 0) return kGameGoesOn;
  return chessrules::kingAttacked(board, colour) ? kCheckmate : kStalemate;
}

void eGenerateLegalMoves(const Board88Type& board, CHESSMOVE* list, std::uint16_t& count,
                         std::uint16_t& legalCount, std::uint8_t colour, int full) {
  int stored = 0;
  chessrules::forEachMove(board, colour, [&](int from, int to, std::uint16_t flags) {
    resetGeneratedRecord(list[stored++], from, to, flags);
    return stored < kMoveListCapacity;
  });
  count = static_cast<std::uint16_t>(stored);
  legalCount = 0;
  if (!full) return;
  Board88Type work = board;
  legalCount = static_cast<std::uint16_t>(markLegality(work, list, stored, colour));
}

void eGenerateOnlyLegalMoves(const Board88Type& board, CHESSMOVE* list, std::uint16_t& count,
                             std::uint8_t colour) {
  std::uint16_t legalCount = 0;
  eGenerateLegalMoves(board, list, count, legalCount, colour, 1);
  count = static_cast<std::uint16_t>(keepLegalMoves(list, count));
}

void eValidateMoveFlags(const Board88Type& board, std::uint8_t colour, CHESSMOVE* moves, int n) {
  Board88Type work = board;
  CHESSMOVE legal[kMoveListCapacity];
  for (int i = 0; i < n; ++i) {
    std::uint16_t count = 0;
    eGenerateOnlyLegalMoves(work, legal, count, colour);
    const int index = eFindMoveInList(moves[i], legal, count);
    if (index >= count) {
      moves[i].flags = moveflags::kIllegal;
      return;
    }
    moves[i].flags = legal[index].flags;
    eMakeMove(moves[i], work);
    colour ^= kOtherSide;
  }
}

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
  if (depth <= 0) return 1;
  CHESSMOVE list[kMoveListCapacity];
  std::uint16_t count = 0;
  eGenerateOnlyLegalMoves(board, list, count, colour);
  if (depth == 1) return count;
  Board88Type work = board;
  std::uint64_t leaves = 0;
  for (int i = 0; i < count; ++i) {
    eMakeMove(list[i], work);
    leaves += chessRulesPerft(work, colour ^ kOtherSide, depth - 1);
    eUnMakeMove(list[i], work);
  }
  return leaves;
}
