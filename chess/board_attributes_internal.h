// Helpers shared by the attribute calculators: they work on a board the
// caller lets them change, and restore it before they return.
#pragma once

#include <cstdint>

#include "board_attributes.h"
#include "chess_rules.h"
#include "chess_rules_internal.h"

namespace boardattrdetail {

using chessrules::BareMove;

// The moves of colour without the legality pass, in generator order (at
// most as many as a generated move list holds).
struct MoveScan {
  BareMove move[kMoveListCapacity];
  int count = 0;

  MoveScan(const Board88Type& board, std::uint8_t colour) {
    chessrules::forEachMove(board, colour, [&](int from, int to, std::uint16_t flags) {
      move[count++] = {static_cast<std::uint8_t>(from), static_cast<std::uint8_t>(to), flags};
      return count < kMoveListCapacity;
    });
  }
  const BareMove* begin() const { return move; }
  const BareMove* end() const { return move + count; }
};

inline BareMove bareMove(const CHESSMOVE& move) { return {move.from, move.to, move.flags}; }

// The capture class of move on board (changed and restored).
int captureClass(Board88Type& board, const BareMove& move);
// Whether colour has a move that does not leave its own king attacked.
bool hasLegalMove(Board88Type& board, std::uint8_t colour);

// The attributes of a position with side to move, added to attr:
// vulnerability and pins of side and then of the other side, passed and
// isolated pawns, promotion threats.
void calcPositionAttr(Board88Type& board, std::uint8_t side, BoardAttrType& attr);
void establishVulnerability(Board88Type& board, std::uint8_t colour, BoardAttrType& attr);
void calcPins(Board88Type& board, std::uint8_t colour, BoardAttrType& attr);
void calcTraps(Board88Type& board, std::uint8_t colour, BoardAttrType& attr);
void calcCastleMoveExists(BoardAttrType& attr, Board88Type& board);

inline bool winsMaterial(int captureClassValue) {
  return captureClassValue == kCaptureWins || captureClassValue == kCaptureWinsTrade;
}

}  // namespace boardattrdetail
