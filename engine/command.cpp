// The command loop: chooses the next command (the engine's own turn, a
// ponder, an analysis, or the host's next line) and dispatches it.
#include "command.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "output.h"
#include "personality.h"
#include "search.h"
#include "timectl.h"
#include "xgam.h"

namespace {

// A number argument as atoi reads it, held to the int range; false when the
// argument holds no number.
bool ReadInt(const char* text, int* value) {
  char* end = nullptr;
  const long long read = std::strtoll(text, &end, 10);
  if (end == text) return false;
  *value = static_cast<int>(read < INT_MIN ? INT_MIN : read > INT_MAX ? INT_MAX : read);
  return true;
}

bool Present(const char* arg) { return arg[0] != '\0'; }

void ExeNew(char** args) {
  const bool from_file = std::strcmp(args[1], "jgn") == 0 && Present(args[2]);
  if (from_file) {
    if (!XgamReadJgn(args[2])) return;
  } else {
    XgamReset();
  }
  UiMode = UiMode == kUiAnalysisWait ? kUiAnalysisWait : kUiBlack;
  EnginePlayWhite = 0;
  if (from_file) UiMode = kUiForce;
  XgamShow();
}

void ExeAnalyze(char** args) {
  int count = 0;
  UiMode = kUiAnalysisWait;
  UiModeAnalMulti = Present(args[1]) && ReadInt(args[1], &count) && count >= 1 ? count : 0;
}

// "lt": the time curve for n moves done and s seconds used, to the console.
// The move count is held to what a game can reach, so that the curve's
// look-ahead cannot overflow.
void ExeLt(char** args) {
  int moves = 0, seconds = 0;
  if (!ReadInt(args[1], &moves) || !ReadInt(args[2], &seconds)) return;
  XtcTarget(std::clamp(moves, 0, kCccGameMoves), seconds);
  OutMess("  deal?\n");
}

// A host move: a file letter and a rank digit to begin with. Upper-case
// letters count, so that "E2E4" is answered as an illegal move.
bool LooksLikeMove(const char* token) {
  const char file = token[0] | 0x20;
  return file >= 'a' && file <= 'h' && token[1] >= '1' && token[1] <= '8';
}

enum class Next { kGoOn, kQuit };

struct Command {
  const char* name;
  void (*run)(char** args);
};

// The idle loop's commands. "~" never reaches CmdBuff, so the internal
// commands cannot come from the host.
const Command kCommands[] = {
    {"nop", [](char**) {}},
    {"xboard", [](char**) { Xboard = 1; }},
    {"new", ExeNew},
    {"random", [](char**) {}},
    {"force",
     [](char**) {
       UiMode = kUiForce;
       OutX("force");
     }},
    {"white", [](char**) { EnginePlayWhite = 0; }},
    {"black", [](char**) { EnginePlayWhite = 1; }},
    {"level", [](char** args) { ExeLevel(args + 1); }},
    {"st", [](char**) {}},
    {"sd", [](char**) {}},
    {"time", [](char** args) { ExeTime(args + 1); }},
    {"otim", [](char**) {}},
    {"qv_solve", [](char**) { ExeSolve(); }},
    {"go", [](char**) { ExeGoNormal(1); }},
    {"?", [](char**) {}},
    {"draw", [](char**) {}},
    {"result", [](char**) {}},
    {"edit", [](char**) { ExeEdit(); }},
    {"setboard", ExeSetboard},
    {"hint", [](char**) { ExeHint(); }},
    {"bk", [](char**) { OutX(" This engine does not have a book.\n \n Okay?"); }},
    {"undo", [](char**) { ExeWind(-1); }},
    {"remove", [](char**) { ExeWind(-2); }},
    {"hard", [](char**) { Xhard = 1; }},
    {"easy", [](char**) { Xhard = 0; }},
    {"post", [](char**) { Xpost = 1; }},
    {"nopost", [](char**) { Xpost = 0; }},
    {"analyze", ExeAnalyze},
    {"exit", [](char**) { UiMode = kUiForce; }},
    {".", [](char**) {}},
    {"lt", ExeLt},
    {"qv_parm", ExeQv_parm},
    {"go~anal", [](char**) { ExeAnalyse(); }},
    {"go~auto", [](char**) { ExeGoNormal(0); }},
    {"go~anti", [](char**) { ExeGoAnti(); }},
};

Next Dispatch(char** args) {
  const char* token = args[0];
  if (std::strcmp(token, "quit") == 0) return Next::kQuit;
  for (const Command& command : kCommands) {
    if (std::strcmp(token, command.name) == 0) {
      command.run(args);
      return Next::kGoOn;
    }
  }
  if (LooksLikeMove(token)) {
    ExeHostMove(token);
  } else {
    OutX("Error (unknown command): %s", token);
  }
  return Next::kGoOn;
}

bool EngineToMove() {
  const int white_to_move = Xgam.game.pos.side;
  return (UiMode == kUiWhite && white_to_move) || (UiMode == kUiBlack && !white_to_move);
}

bool OpponentToMove() {
  const int white_to_move = Xgam.game.pos.side;
  return (UiMode == kUiWhite && !white_to_move) || (UiMode == kUiBlack && white_to_move);
}

// The command the engine gives itself, or null when the loop waits for the
// host.
const char* OwnCommand() {
  if (UiMode == kUiAnalysisWait && !Xgam.end_text) {
    UiMode = kUiAnalysisGo;
    return "go~anal";
  }
  if (UiMode == kUiAnalysisGo) {
    UiMode = kUiAnalysisWait;
  } else if (UiMode != kUiAnalysisWait && Xgam.end_text) {
    UiMode = kUiForce;
  }
  if (Xgam.game.cur != Xgam.game.total) return nullptr;
  if (EngineToMove()) return "go~auto";
  if (OpponentToMove() && Xhard && Xgam.expected) return "go~anti";
  return nullptr;
}

void PlayStart() {
  Xboard = Xhard = Xpost = 0;
  PersonDefault();
  if (const char* report = EngineAlloc(Person.slot[kTts])) OutMess("%s\n", report);
  XgamReset();
  XtcDefault();
  UiMode = UiModeAnalMulti = EnMode = EnginePlayWhite = 0;
  CmdBuff[0] = '\0';
  CmdGotten = 0;
}

}  // namespace

void Play() {
  PlayStart();
  for (;;) {
    char* args[kCmdArgs + 1];
    char own[16];
    char empty[] = "";
    if (const char* command = OwnCommand()) {
      std::snprintf(own, sizeof own, "%s", command);
      args[0] = own;
      args[1] = empty;
    } else {
      CmdWait(args);
    }
    if (Dispatch(args) == Next::kQuit) return;
  }
}
