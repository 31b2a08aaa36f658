// The game side of the captured-pieces window: what is missing from a board
// and whether a move changed it (kept apart from the window's code, whose
// window-system headers name GUID their own way).
#include <algorithm>

#include "captured_window.h"
#include "chess_move.h"
#include "environment.h"
#include "game_list.h"
#include "game_moves.h"
#include "game_record.h"

namespace {

constexpr int kArmy[6] = {1, 1, 2, 2, 2, 8};
// En passant, capture, promotion: the moves that change what is missing.
constexpr std::uint16_t kMaterialFlags = 0x08 | 0x100 | 0x40;

}  // namespace

void capturedCount(const unsigned char* board, int captured[2][6]) {
  int onBoard[2][6] = {};
  int pieces = 0;
  for (int square = 0; square < 128; ++square) {
    if ((square & 0x88) != 0) continue;
    const unsigned char piece = board[square];
    const int colour = (piece & 0x30) == 0x10 ? 0 : (piece & 0x30) == 0x20 ? 1 : -1;
    if (colour < 0 || (piece & 7) > 5) continue;
    ++onBoard[colour][piece & 7];
    ++pieces;
  }
  for (int colour = 0; colour < 2; ++colour) {
    for (int kind = 0; kind < 6; ++kind) captured[colour][kind] = 0;
    if (pieces == 0) continue;
    int pawns = onBoard[colour][5];
    for (int kind = 0; kind < 5; ++kind) {
      const int missing = kArmy[kind] - onBoard[colour][kind];
      captured[colour][kind] = std::max(missing, 0);
      if (missing < 0) pawns -= missing;  // a promoted pawn is no capture
    }
    captured[colour][5] = std::max(kArmy[5] - pawns, 0);
  }
}

bool capturedOfCurrentGame(int captured[2][6]) {
  tag_GAME* game = getCurrentGame();
  if (game == nullptr) return false;
  capturedCount(game->board.cell, captured);
  return true;
}

ChessBoard* capturedCurrentBoard() { return envGetCurrentBoard(); }

bool capturedLastMoveChangesMaterial(tag_GAME* game) {
  const CHESSMOVE* last = game != nullptr ? gameMoveGetLast(game) : nullptr;
  return last != nullptr && (last->flags & kMaterialFlags) != 0;
}
