// Move display commands over any board and any move: the input gives the
// 128 board bytes, the move's squares, flags and captured piece, the side
// and the direction, then a free command text. The built texts and the
// free text are played on a board object; texts stay within their 16 bytes
// and every command either fits the board or stops the display.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "board_arrows.h"
#include "chess_board.h"
#include "chess_move.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static ChessBoard board(1);
  if (size < 128 + 7) return 0;
  board.SetupBoard(data);
  CHESSMOVE move{};
  move.from = data[128];
  move.to = data[129];
  move.flags = static_cast<std::uint16_t>(data[130] | data[131] << 8);
  move.capturedPiece = data[132];
  const unsigned char colour = (data[133] & 1) != 0 ? 0x20 : 0x10;
  char text[kMoveDisplayTextSize] = {};
  if ((data[134] & 1) != 0)
    GetTakebackDisplayCmd(&move, data[move.from & 0x7F], move.capturedPiece, text);
  else
    GetMoveDisplayCmd(&move, data[move.to & 0x7F], static_cast<unsigned char>(colour | (move.flags & 7)), text);
  PlayMoveDisplayCmd(&board, text, true);
  const std::string free(reinterpret_cast<const char*>(data) + 135, size - 135);
  PlayMoveDisplayCmd(&board, free.c_str(), true);
  return 0;
}
