// Which moves of the side to move give check, read from marks made once for
// a position: for the nodes that ask it of many moves.
#pragma once

#include <cstdint>

#include "board.h"

class CheckSquares {
 public:
  // The mark of a piece whose leaving its line to the enemy king uncovers an
  // own slider; the other bits, 1 << kind, mark where a kind gives check.
  static constexpr uint8_t kUncovers = 0x40;

  explicit CheckSquares(const posi* p);

  // A piece of the kind on the square would attack the enemy king there:
  // pawns, knights and sliders whose line to the king is empty.
  bool Attacks(int kind, int square) const { return (marks_[square + kRimCells] & (1 << kind)) != 0; }

  // The ordinary (not special) move gives check, directly or by uncovering
  // a slider behind it on a line to the enemy king: what IsCheck answers
  // nonzero.
  bool Gives(uint32_t move, const uint8_t* board) const {
    const int from = CccMoveFrom(move), to = CccMoveTo(move);
    if (Attacks(CccKindOf(board[from]), to)) return true;
    return (marks_[from + kRimCells] & kUncovers) && Diff(enemy_king_, to) != Diff(enemy_king_, from);
  }

 private:
  static constexpr int kRimCells = 20;

  uint8_t marks_[120] = {};  // by square + kRimCells: bit 1 << kind, kUncovers
  int enemy_king_;
};

// MaxEstimate with the position's check squares.
int32_t MaxEstimate(uint32_t move, const posi* p, int32_t score, const CheckSquares& checks);
