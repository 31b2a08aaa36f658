// The engine's game under the command loop: moves from the host and from
// the engine, take-backs and the result line.
#include <algorithm>
#include <cstring>

#include "command.h"
#include "output.h"
#include "xgam.h"

void XgamAppend(uint32_t move) {
  cccgame& game = Xgam.game;
  game.moves[game.cur] = move;
  game.total = ++game.cur;
  XgamReplay();
}

bool XgamCanMove() {
  CccMoveCode moves[kCccMoveListSize];
  return Xgam.game.cur < kCccGameMoves && CccGenLegal(&Xgam.game.pos, moves) > 0;
}

void SendResult() {
  const char* score = Xgam.result_sign > 0 ? "1-0" : Xgam.result_sign < 0 ? "0-1" : "1/2-1/2";
  OutX("%s {%s}", score, Xgam.end_text);
}

void ExeHostMove(const char* token) {
  if (Xgam.game.cur >= kCccGameMoves) {
    // The game's move list has no room left: the move cannot be kept.
    OutX("Error (movelist full): %s", token);
    return;
  }
  CccMoveCode moves[kCccMoveListSize];
  CccGenLegal(&Xgam.game.pos, moves);
  for (const CccMoveCode* move = moves; *move != 0; ++move) {
    if (std::strcmp(token, CccSMoveXboard(*move)) != 0) continue;
    XgamAppend(*move);
    Xgam.expected = 0;
    XgamShow();
    if (Xgam.end_text) SendResult();
    return;
  }
  OutX("Illegal move: %s", token);
}

void ExeWind(int n) {
  cccgame& game = Xgam.game;
  const int target = std::min(std::max(game.cur + n, 0), game.total);
  if (target == game.cur) return;
  game.cur = target;
  XgamReplay();
  Xgam.expected = 0;
  XgamShow();
}
