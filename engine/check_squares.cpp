#include "check_squares.h"

namespace {

int FirstOccupied(const uint8_t* board, int square, int step) {
  do {
    square += step;
  } while (board[square] == kEmpty);
  return square;
}

bool IsOwn(uint8_t code, bool white) { return white ? CccIsWhite(code) : CccIsBlack(code); }

}  // namespace

CheckSquares::CheckSquares(const posi* p) {
  const bool white = p->white_to_move();
  const uint8_t* board = p->board();
  enemy_king_ = white ? p->zking() : p->wking();
  for (int d = 0; d < 8; ++d) MarkLine(board, d, white);
  for (int d = 8; d < 16; ++d) marks_[enemy_king_ + CccOffset[d] + kRimCells] |= 1 << kKnight;
  marks_[enemy_king_ + (white ? -11 : 11) + kRimCells] |= 1 << kPawn;
  marks_[enemy_king_ + (white ? -9 : 9) + kRimCells] |= 1 << kPawn;
}

// The squares of a line from the enemy king up to its first occupied cell,
// for the sliders that move along it; that cell's piece uncovers a check
// when it is an own piece with an own slider of the line behind it.
void CheckSquares::MarkLine(const uint8_t* board, int direction, bool white) {
  const bool diagonal = direction < 4;
  const uint8_t sliders = diagonal ? (1 << kBishop) | (1 << kQueen) : (1 << kRook) | (1 << kQueen);
  const int step = CccOffset[direction];
  int at = enemy_king_;
  do {
    at += step;
    marks_[at + kRimCells] |= sliders;
  } while (board[at] == kEmpty);
  if (!IsOwn(board[at], white)) return;
  const uint8_t behind = board[FirstOccupied(board, at, step)];
  if (!IsOwn(behind, white)) return;
  const int kind = CccKindOf(behind);
  if (kind == kQueen || kind == (diagonal ? kBishop : kRook)) marks_[at + kRimCells] |= kUncovers;
}
