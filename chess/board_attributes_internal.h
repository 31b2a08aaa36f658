// Helpers shared by the attribute calculators: they work on a board the
// caller lets them change, and restore it before they return.
#pragma once

#include <cstdint>

#include "board_attributes.h"
#include "chess_rules.h"
#include "chess_rules_internal.h"

namespace boardattrdetail {

// The moves of colour without the legality pass, in generator order.
struct MoveScan {
  CHESSMOVE move[kMoveListCapacity];
  std::uint16_t count = 0;

  MoveScan(const Board88Type& board, std::uint8_t colour) {
    std::uint16_t legalCount = 0;
    eGenerateLegalMoves(board, move, count, legalCount, colour, 0);
  }
  const CHESSMOVE* begin() const { return move; }
  const CHESSMOVE* end() const { return move + count; }
};

inline chessrules::BareMove bareMove(const CHESSMOVE& move) { return {move.from, move.to, move.flags}; }

// The capture class of move on board (changed and restored).
int captureClass(Board88Type& board, const CHESSMOVE& move);
// Whether colour has a move that does not leave its own king attacked.
bool hasLegalMove(Board88Type& board, std::uint8_t colour);

void establishVulnerability(Board88Type& board, std::uint8_t colour, BoardAttrType& attr);
void calcPins(Board88Type& board, std::uint8_t colour, BoardAttrType& attr);
void calcTraps(Board88Type& board, std::uint8_t colour, BoardAttrType& attr);
void calcCastleMoveExists(BoardAttrType& attr, Board88Type& board);

inline bool winsMaterial(int captureClassValue) {
  return captureClassValue == kCaptureWins || captureClassValue == kCaptureWinsTrade;
}

}  // namespace boardattrdetail
