// The command loop's searches: the engine's move, pondering, the hint, the
// mate search and analysis; and the poll through which a running search
// hears the host.
#include <cstring>

#include "command.h"
#include "output.h"
#include "search.h"
#include "timectl.h"
#include "xgam.h"

namespace {

// One search, the engine interface called in its fixed order.
uint32_t RunSearch(int kind, const cccgame* game, int32_t ave, int32_t max, int32_t depth, int mate, uint32_t* reply,
                   int anticipate, int lines) {
  EnMode = kind;
  EngineSetPerson(&Person);
  // The loop hands over only games that can go on; a refusal here is a fault.
  if (const char* refusal = EngineSetGame(game)) OutError("EngineSetGame: %s", refusal);
  const uint32_t move = EngineThink(ave, max, depth, mate, reply, anticipate, lines);
  EnMode = kEnIdle;
  return move;
}

// The engine's move leaves: the reply line, the game, the expected reply.
void PlayEngineMove(uint32_t move, uint32_t expected) {
  OutX("move %s", CccSMoveXboard(move));
  XgamAppend(move);
  Xgam.expected = expected;
  XgamShow();
  if (Xgam.end_text) SendResult();
}

// The opponent played the move the engine ponders on: it joins the game and
// the ponder search goes on as the real one.
void ConvertPonder() {
  XgamAppend(Xgam.expected);
  Xgam.expected = 0;
  XgamShow();
  if (Xgam.end_text) SendResult();
  XgamClkStart();
  EnMode = kEnConverted;
}

bool Is(const char* token, const char* word) { return std::strcmp(token, word) == 0; }

// The poll's action on a line it handles; null for a line left to the loop.
const char* PollAction(char** args) {
  const char* token = args[0];
  if (Is(token, "nop") || Is(token, "otim")) return "nop";
  if (Is(token, "?")) return "stop";
  if (Is(token, ".")) return "period";
  if (Is(token, "hard") || Is(token, "easy")) {
    Xhard = Is(token, "hard");
    return "nop";
  }
  if (Is(token, "post") || Is(token, "nopost")) {
    Xpost = Is(token, "post");
    return "nop";
  }
  if (Is(token, "time")) {
    ExeTime(args + 1);
    return "nop";
  }
  if (Is(token, "hint")) {
    if (EnMode == kEnPondering) OutX("Hint: %s", CccSMoveXboard(Xgam.expected));
    return "nop";
  }
  if (EnMode == kEnPondering && Is(token, CccSMoveXboard(Xgam.expected))) {
    ConvertPonder();
    return "convert";
  }
  return nullptr;
}

}  // namespace

void ExeGoNormal(int go) {
  // A game that cannot go on is answered with its result line: the search
  // would have no move to choose.
  if (!XgamCanMove()) {
    SendResult();
    return;
  }
  if (go) {
    UiMode = Xgam.game.pos.side ? kUiWhite : kUiBlack;
    EnginePlayWhite = Xgam.game.pos.side;
  }
  int32_t target = 0, maximum = 0;
  XtcCalc(&target, &maximum);
  XgamClkStart();
  uint32_t expected = 0;
  const uint32_t move = RunSearch(kEnThinking, &Xgam.game, target, maximum, 0, 0, &expected, 0, 0);
  if (move == 0) {
    // Interrupted by a line the search does not handle: the loop takes it.
    Xgam.clock_running = 0;
    UiMode = kUiForce;
    return;
  }
  XgamClkStop();
  PlayEngineMove(move, expected);
}

void ExeGoAnti() {
  const uint32_t reply = Xgam.expected;
  const XgamRecord saved = Xgam;
  XgamAppend(reply);
  Xgam.expected = 0;
  if (Xgam.end_text) {
    Xgam = saved;
    Xgam.expected = 0;
    return;
  }
  OutX("Hint: %s", CccSMoveXboard(reply));
  int32_t target = 0, maximum = 0;
  XtcCalc(&target, &maximum);
  const cccgame after_reply = Xgam.game;
  Xgam = saved;  // the expected reply is not part of the game until it is played
  uint32_t expected = 0;
  const uint32_t move = RunSearch(kEnPondering, &after_reply, target, maximum, 0, 0, &expected, 1, 0);
  Xgam.expected = 0;
  if (move == 0) {
    Xgam.clock_running = 0;
    return;
  }
  XgamClkStop();
  PlayEngineMove(move, expected);
}

void ExeHint() {
  // Once the game is over there is no hint to give.
  if (Xgam.end_text || !XgamCanMove()) return;
  const int post = Xpost;
  Xpost = 0;
  const uint32_t move = RunSearch(kEnThinking, &Xgam.game, 50, 100, 0, 0, nullptr, 0, 0);
  Xpost = post;
  if (move) OutX("Hint: %s", CccSMoveXboard(move));
}

void ExeSolve() {
  if (!XgamCanMove()) {
    SendResult();
    return;
  }
  if (RunSearch(kEnThinking, &Xgam.game, 0, 0, 99, 1, nullptr, 0, 0)) OutX("qv_solve");
}

void ExeAnalyse() {
  const int lines = UiModeAnalMulti > 0 ? -UiModeAnalMulti : 1;
  RunSearch(kEnAnalysing, &Xgam.game, 0, 0, 99, 0, nullptr, 0, lines);
}

const char* PollWhileBusy() {
  if (!CmdSlice()) return "nop";
  char* args[kCmdArgs + 1];
  CmdGet(args);
  const char* word = PollAction(args);
  if (word == nullptr) {
    OutMess("aborting search ...\n");
    return "abort";
  }
  CmdDrop();
  return word;
}
