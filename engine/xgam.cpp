/*
 * Keeps the engine's game and modes, and derives the current position by replaying moves from the
 * start instead of undoing them.
 */
#include "xgam.h"

#include <cstring>

#include "output.h"

XgamRecord Xgam;
int UiMode = kUiForce;
int EnMode = kEnIdle;
int UiModeAnalMulti = 0;
int EnginePlayWhite = 0;
int Xpost = 0;
int Xhard = 0;

void XgamReset() {
  // Also clears the expected reply and the clock fields, which CccNewGame is not given.
  std::memset(&Xgam, 0, sizeof Xgam);
  CccNewGame(&Xgam.game);
  XgamReplay();
}

void XgamReplay() {
  cccgame& game = Xgam.game;
  game.pos = game.start;
  for (int i = 0; i < game.cur; ++i) CccMove(&game.pos, game.moves[i], nullptr);
  Xgam.end_text = CccEndOfGame(&game, &Xgam.result_sign);
}

void XgamShow() {
  CccPrintPos(&Xgam.game.pos, OutMessPrinter);
  OutMess(" cur   = %4d", Xgam.game.cur);
  OutMess(" expec = %s", Xgam.expected ? CccSMoveXboard(Xgam.expected) : "..");
}
