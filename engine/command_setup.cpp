// Setting up the engine's game from the host: "setboard", the board edit
// sub-mode and "new jgn". A position or game file that cannot be played is
// answered with an error line and leaves the game as it was: outside input
// never ends the engine. A position without a legal move is a finished game
// (mate or stalemate) and may be set up; "go" then gets the result line.
#include <cstdio>
#include <cstring>

#include "command.h"
#include "core/gamefile.h"
#include "output.h"
#include "search.h"
#include "xgam.h"

namespace {

void SendRefusal(const char* reason, const char* token) { OutX("Error (illegal position: %s): %s", reason, token); }

// Makes the position the start of a new game with no moves: moves, texts,
// clock and expected reply are zeroed.
void StartFrom(const cccpos& pos) {
  std::memset(&Xgam, 0, sizeof Xgam);
  Xgam.game.start = pos;
  XgamReplay();
  XgamShow();
}

// The edit sub-mode's piece placement: a letter of "PNBRQKx", a file and a
// rank, nothing more. False when the token is no placement.
bool EditPlace(const char* token, int white, cccpos* pos) {
  static const char kLetters[] = "PNBRQKx";
  static const uint8_t kWhite[] = {kWP, kWN, kWB, kWR, kWQ, kWK, kEmpty};
  static const uint8_t kBlack[] = {kZP, kZN, kZB, kZR, kZQ, kZK, kEmpty};
  if (std::strlen(token) != 3) return false;
  const char* letter = std::strchr(kLetters, token[0]);
  if (letter == nullptr || token[1] < 'a' || token[1] > 'h' || token[2] < '1' || token[2] > '8') return false;
  const int kind = static_cast<int>(letter - kLetters);
  CccAt(pos, CccSquare(token[1] - 'a' + 1, token[2] - '1')) = white ? kWhite[kind] : kBlack[kind];
  return true;
}

void EditClear(cccpos* pos) {
  for (int square = 1; square <= 78; ++square)
    if (CccOnBoard(square)) CccAt(pos, square) = kEmpty;
}

// The rights follow the kings and rooks standing on their initial squares.
void EditCastling(cccpos* pos) {
  const bool white_king = CccAt(pos, 5) == kWK;
  const bool black_king = CccAt(pos, 75) == kZK;
  pos->castle[kCastleWhiteLong] = white_king && CccAt(pos, 1) == kWR;
  pos->castle[kCastleWhiteShort] = white_king && CccAt(pos, 8) == kWR;
  pos->castle[kCastleBlackLong] = black_king && CccAt(pos, 71) == kZR;
  pos->castle[kCastleBlackShort] = black_king && CccAt(pos, 78) == kZR;
}

// The edit's end: piece lists rebuilt, no en-passant square, castling by
// the squares. False (with the error reply) when the position is refused.
bool EditFinish(cccpos* pos) {
  std::memset(pos->wpieces, 0, sizeof pos->wpieces);
  std::memset(pos->zpieces, 0, sizeof pos->zpieces);
  pos->eps = 0;
  std::memset(pos->castle, 0, sizeof pos->castle);
  try {
    StOutErrorHandler errors_return(OutErrorThrowHandler);
    CccFillSqrx(pos);
  } catch (const CccFailure&) {
    SendRefusal("too many pieces", "edit");
    return false;
  }
  EditCastling(pos);
  if (const char* refusal = EnginePositionFault(pos)) {
    SendRefusal(refusal, "edit");
    return false;
  }
  return true;
}

}  // namespace

void ExeSetboard(char** args) {
  for (int i = 1; i <= 4; ++i)
    if (args[i][0] == '\0') return;
  char fen[kCmdBuffSize];
  std::snprintf(fen, sizeof fen, "%s %s %s %s", args[1], args[2], args[3], args[4]);
  cccpos pos;
  try {
    StOutErrorHandler errors_return(OutErrorThrowHandler);
    CccFenToPos(fen, &pos);
  } catch (const CccFailure&) {
    OutX("Error (bad FEN): %s", args[0]);
    return;
  }
  if (const char* refusal = EnginePositionFault(&pos)) {
    SendRefusal(refusal, args[0]);
    return;
  }
  StartFrom(pos);
}

void ExeEdit() {
  const int previous = UiMode;
  UiMode = kUiEdit;
  cccpos pos = Xgam.game.pos;
  int white = 1;
  char* args[kCmdArgs + 1];
  for (;;) {
    CmdWait(args);
    const char* token = args[0];
    if (std::strcmp(token, ".") == 0) break;
    if (std::strcmp(token, "c") == 0) {
      white = !white;
    } else if (std::strcmp(token, "#") == 0) {
      EditClear(&pos);
    } else if (!EditPlace(token, white, &pos)) {
      OutX("Error (command not legal now): %s", token);
    }
  }
  if (EditFinish(&pos)) StartFrom(pos);
  UiMode = previous;
}

bool XgamReadJgn(const char* name) {
  cccgame read;
  std::memset(&read, 0, sizeof read);
  try {
    StOutErrorHandler errors_return(OutErrorThrowHandler);
    CccJgnRead(name, &read);
  } catch (const CccFailure&) {
    OutX("Error (cannot read game file): %s", name);
    return false;
  }
  if (const char* refusal = EnginePositionFault(&read.start)) {
    SendRefusal(refusal, name);
    return false;
  }
  XgamReset();
  Xgam.game = read;
  XgamReplay();
  return true;
}
