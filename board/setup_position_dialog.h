// Positions set up on the room's own board: a modeless tool dialog beside
// the board whose hook turns presses, drags and drops on the board into
// edits of the caller's 0x88 board (pieces placed from the tools, moved,
// removed or picked up as the current tool; kings stay, pawns keep off the
// first and last ranks, at most sixteen men a side, every edit legal), with
// the side to move following checks; OK or Cancel ends it through the
// caller's callback. And a modal dialog that only asks the side to move of
// a finished position.
#pragma once

#include <cstdint>

#include "WinTypes.h"

struct Board88Type;

// Called when the set-up dialog ends, before it is destroyed: result 1
// (OK: the board as set up, the side chosen) or 2 (Cancel: the board as it
// was when the dialog opened).
using SetupCallback = void (*)(int result, unsigned char* board, unsigned char side);

// Opens the set-up dialog over the caller's 128-byte board (edited in
// place; it must outlive the dialog). start 1 begins with the two kings
// alone on e1 and e8, 2 with the initial position, any other value with
// the board as it is. The dialog, or null without a board or callback.
HWND setupBoardPositionDlg(unsigned char* board, SetupCallback callback, int start);

// Shows the status message of a refused edit (0 clears the status bar).
void setupMessage(int code);

// A position and the side to move (0x10 white, 0x20 black) the colour
// dialog writes.
struct _GAMEBOARD {
  Board88Type* board;
  std::uint8_t side;
};

// Asks which side is to move in the position: 1 after OK (the side
// written), 0 after Cancel or when both kings stand in check (said in a
// message box).
int setupGetColorToMoveDlg(HWND parent, _GAMEBOARD* game);

// The set-up dialog while it is open, else null.
HWND setupPositionDialog();
