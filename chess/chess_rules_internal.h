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

// Visits the moves of colour in the generator's order and hands each to emit
// (from, to, flags); emit returns false to stop. Returns false when stopped.
// The attribute calculators use it too, to scan moves without move records.
template <class Emit>
bool forEachMove(const Board88Type& board, std::uint8_t colour, Emit&& emit) {
  using namespace board88;
  const std::uint8_t them = colour ^ kColourMask;
  const bool white = colour == kWhite;
  const int forward = white ? -16 : 16;
  const int startRow = white ? 6 : 1;
  const int promotionRow = white ? 0 : 7;
  const int captureTowardA = white ? -17 : 15;
  const int captureTowardH = white ? -15 : 17;
  const std::uint8_t enPassant = board[kEnPassantCell];
  auto isEnemy = [&](int square) { return board[square] && colourOf(board[square]) == them; };
  auto emitPawnMove = [&](int from, int to, std::uint16_t flags) {
    if (rowOf(to) != promotionRow) return emit(from, to, flags);
    for (std::uint16_t kind = kQueen; kind <= kKnight; ++kind)
      if (!emit(from, to, static_cast<std::uint16_t>(flags | moveflags::kPromotion | kind))) return false;
    return true;
  };
  auto emitStep = [&](int from, int to) {
    if (!onBoard(to)) return true;
    if (!board[to]) return emit(from, to, 0);
    return colourOf(board[to]) == colour || emit(from, to, moveflags::kCapture);
  };

  for (int from = 0; from < 120; ++from) {
    const std::uint8_t piece = board[from];
    if (!onBoard(from) || !piece || colourOf(piece) != colour) continue;
    switch (kindOf(piece)) {
      case kPawn: {
        const int one = from + forward;
        if (onBoard(one) && !board[one]) {
          if (!emitPawnMove(from, one, 0)) return false;
          const int two = one + forward;
          if (rowOf(from) == startRow && !board[two] && !emit(from, two, 0)) return false;
        }
        for (int capture : {captureTowardA, captureTowardH}) {
          const int to = from + capture;
          if (onBoard(to) && isEnemy(to) && !emitPawnMove(from, to, moveflags::kCapture)) return false;
        }
        // The pawn beside on the h-file side is examined before the one on
        // the a-file side; the square behind it must be empty, as it always
        // is after a double advance, so that no capture can land on a piece.
        if (enPassant != kNoSquare) {
          auto emitEnPassant = [&](int beside, int to) {
            if (beside != enPassant || !isEnemy(beside) || !onBoard(to) || board[to]) return true;
            return emit(from, to, moveflags::kCapture | moveflags::kEnPassant);
          };
          if (!emitEnPassant(from + 1, from + captureTowardH) || !emitEnPassant(from - 1, from + captureTowardA))
            return false;
        }
        break;
      }
      case kKnight:
        for (int d = 1; d <= 8; ++d)
          if (!emitStep(from, from + KnightTravel[d])) return false;
        break;
      case kKing:
        for (int d = 1; d <= 8; ++d)
          if (!emitStep(from, from + Travel[d])) return false;
        break;
      default: {
        const std::uint8_t kind = kindOf(piece);
        const int first = kind == kBishop ? 5 : 1;
        const int last = kind == kRook ? 4 : 8;
        for (int d = first; d <= last; ++d) {
          for (int to = from + Travel[d]; onBoard(to); to += Travel[d]) {
            if (!board[to]) {
              if (!emit(from, to, 0)) return false;
              continue;
            }
            if (colourOf(board[to]) == them && !emit(from, to, moveflags::kCapture)) return false;
            break;
          }
        }
      }
    }
  }

  // Castling, king side first. The king must stand on its initial square
  // (the rights say so on every board the program makes; the check keeps the
  // neighbour squares inside the board on any other).
  const int king = board[kingCell(colour)];
  if (king != (white ? squareAt(7, 4) : squareAt(0, 4)) || board[king] != (colour | kKing)) return true;
  const std::uint8_t rights = board[kCastlingCell];
  const std::uint8_t rook = colour | kRook;
  if ((rights & (white ? kWhiteKingSide : kBlackKingSide)) && !board[king + 1] && !board[king + 2] &&
      board[king + 3] == rook && !squareAttacked(board, king, them) &&
      !squareAttacked(board, king + 1, them) && !emit(king, king + 2, moveflags::kCastleKingSide))
    return false;
  if ((rights & (white ? kWhiteQueenSide : kBlackQueenSide)) && !board[king - 1] && !board[king - 2] &&
      !board[king - 3] && board[king - 4] == rook && !squareAttacked(board, king, them) &&
      !squareAttacked(board, king - 1, them) && !emit(king, king - 2, moveflags::kCastleQueenSide))
    return false;
  return true;
}

}  // namespace chessrules
