#include "check_squares.h"

#include <cstddef>

#include "movegen_side.h"

namespace {

int FirstOccupied(const uint8_t* board, int square, int step) {
  do {
    square += step;
  } while (board[square] == kEmpty);
  return square;
}

bool IsOwn(uint8_t code, bool white) { return white ? CccIsWhite(code) : CccIsBlack(code); }

// The squares of a line from the enemy king up to its first occupied cell,
// for the sliders that move along it; that cell's piece uncovers a check
// when it is an own piece with an own slider of the line behind it.
[[gnu::always_inline]] inline void MarkLine(const uint8_t* board, int king, int direction, bool white,
                                            uint8_t* marks) {
  const bool diagonal = direction < 4;
  const uint8_t sliders = diagonal ? (1 << kBishop) | (1 << kQueen) : (1 << kRook) | (1 << kQueen);
  const int step = kStep[direction];
  // The walk steps one pointer over the marks; a square's board cell lies a
  // fixed distance from its mark.
  const ptrdiff_t to_board = board - marks;
  uint8_t* mark = marks + king;
  do {
    mark += step;
    *mark |= sliders;
  } while (mark[to_board] == kEmpty);
  const int at = static_cast<int>(mark - marks);
  if (!IsOwn(board[at], white)) return;
  const uint8_t behind = board[FirstOccupied(board, at, step)];
  if (!IsOwn(behind, white)) return;
  const int kind = CccKindOf(behind);
  if (kind == kQueen || kind == (diagonal ? kBishop : kRook)) marks[at] |= CheckSquares::kUncovers;
}

}  // namespace

CheckSquares::CheckSquares(const posi* p) {
  const bool white = p->white_to_move();
  const uint8_t* board = p->board();
  const int king = white ? p->zking() : p->wking();
  enemy_king_ = king;
  uint8_t* marks = marks_ + kRimCells;
  // Unrolled, so that each line's step and sliders are constants.
#pragma GCC unroll 8
  for (int d = 0; d < 8; ++d) MarkLine(board, king, d, white, marks);
  uint8_t* around_king = marks + king;  // marked by constant offsets
#pragma GCC unroll 8
  for (int d = 8; d < 16; ++d) around_king[kStep[d]] |= 1 << kKnight;
  marks[king + (white ? -11 : 11)] |= 1 << kPawn;
  marks[king + (white ? -9 : 9)] |= 1 << kPawn;
}
