// Which moves of the side to move give check, read from marks made once for
// a position: for the nodes that ask it of many moves.
#pragma once

#include <array>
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
  // nonzero. The squares are read as unsigned move fields and the mover's
  // kind bit from a table by board code, so that the test takes few
  // instructions.
  bool Gives(uint32_t move, const uint8_t* board) const {
    const uint32_t from = move >> 24, to = move & 0xFF;
    if (marks_[kRimCells + to] & kKindBit[board[from]]) return true;
    return (marks_[kRimCells + from] & kUncovers) &&
           Diff(enemy_king_, static_cast<int>(to)) != Diff(enemy_king_, static_cast<int>(from));
  }

 private:
  static constexpr int kRimCells = 20;
  // 1 << kind by board code.
  static constexpr std::array<uint8_t, 256> kKindBit = [] {
    std::array<uint8_t, 256> bits{};
    for (int code = 0; code < 256; ++code)
      bits[code] = static_cast<uint8_t>(1 << CccKindOf(static_cast<uint8_t>(code)));
    return bits;
  }();

  uint8_t marks_[120] = {};  // by square + kRimCells: bit 1 << kind, kUncovers
  int enemy_king_;
};

// MaxEstimate with the position's check squares.
int32_t MaxEstimate(uint32_t move, const posi* p, int32_t score, const CheckSquares& checks);
