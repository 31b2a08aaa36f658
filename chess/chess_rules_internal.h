// The inner make, take-back and attack test shared by the rules' source
// files: they work on bare (from, to, flags) moves with a small undo record,
// so that the generator's legality and mate tests touch no move record.
#pragma once

#include <array>
#include <cstdint>

#include "chess_rules.h"

namespace chessrules {

struct BareMove {
  std::uint8_t from;
  std::uint8_t to;
  std::uint16_t flags;
};

struct UndoState {
  std::uint8_t castling;
  std::uint8_t enPassant;
  std::uint8_t capturedSquare;
  std::uint8_t capturedPiece;
};

// The castling rights that a piece leaving or reaching each square removes.
extern const std::array<std::uint8_t, 128> kCastlingRightsLost;

inline std::uint8_t colourOf(std::uint8_t piece) { return piece & board88::kColourMask; }
inline std::uint8_t kindOf(std::uint8_t piece) { return piece & board88::kKindMask; }

inline void makeBareMove(Board88Type& board, const BareMove& move, UndoState& undo) {
  using namespace board88;
  const int from = move.from;
  const int to = move.to;
  undo.castling = board[kCastlingCell];
  undo.enPassant = board[kEnPassantCell];
  undo.capturedSquare = move.to;
  undo.capturedPiece = board[to];
  const std::uint8_t piece = board[from];
  board[to] = piece;
  board[kCastlingCell] &= static_cast<std::uint8_t>(~(kCastlingRightsLost[to] | kCastlingRightsLost[from]));
  board[from] = 0;
  const std::uint8_t colour = colourOf(piece);
  if (move.flags & moveflags::kEnPassant) {
    const int taken = colour == kWhite ? to + 16 : to - 16;
    undo.capturedSquare = static_cast<std::uint8_t>(taken);
    undo.capturedPiece = board[taken];
    board[taken] = 0;
  }
  board[kEnPassantCell] = kNoSquare;
  const std::uint8_t kind = kindOf(piece);
  if (kind == kPawn) {
    if (to - from == 32 || from - to == 32) board[kEnPassantCell] = move.to;
  } else if (kind == kKing) {
    board[kingCell(colour)] = move.to;
    if (move.flags & moveflags::kCastleKingSide) {
      board[from + 1] = board[to + 1];
      board[to + 1] = 0;
    } else if (move.flags & moveflags::kCastleQueenSide) {
      board[from - 1] = board[to - 2];
      board[to - 2] = 0;
    }
  }
  if (move.flags & moveflags::kPromotion)
    board[to] = static_cast<std::uint8_t>(colour | (move.flags & moveflags::kPromotionKindMask));
}

inline void unmakeBareMove(Board88Type& board, const BareMove& move, const UndoState& undo) {
  using namespace board88;
  const int from = move.from;
  const int to = move.to;
  std::uint8_t piece = board[to];
  board[to] = 0;
  board[undo.capturedSquare] = undo.capturedPiece;
  board[kCastlingCell] = undo.castling;
  board[kEnPassantCell] = undo.enPassant;
  const std::uint8_t colour = colourOf(piece);
  if (move.flags & moveflags::kPromotion) piece = static_cast<std::uint8_t>(colour | kPawn);
  board[from] = piece;
  if (kindOf(piece) == kKing) {
    board[kingCell(colour)] = move.from;
    if (move.flags & moveflags::kCastleKingSide) {
      board[to + 1] = board[from + 1];
      board[from + 1] = 0;
    } else if (move.flags & moveflags::kCastleQueenSide) {
      board[to - 2] = board[from - 1];
      board[from - 1] = 0;
    }
  }
}

// True when a piece of colour attacker attacks square (the piece on square
// itself plays no part).
bool squareAttacked(const Board88Type& board, int square, std::uint8_t attacker);

inline bool kingAttacked(const Board88Type& board, std::uint8_t colour) {
  const std::uint8_t king = board[board88::kingCell(colour)];
  return king != board88::kNoSquare && squareAttacked(board, king, colour ^ board88::kColourMask);
}

}  // namespace chessrules
