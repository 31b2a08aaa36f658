// The chess-set dialog: a tree of board sets and a tree of piece sets of a
// room, each with its preview, radio buttons for the kind of set (3D,
// "fixed" perspective, 2D) and a box that keeps boards and pieces matched.
// It only answers the chosen indexes; the two operations below switch a
// room's board to chosen sets, directly or from a layout file.
#pragma once

#include "WinTypes.h"

struct _ROOM;

// Runs the dialog for the room (0 to 7) starting from the indexes given;
// after OK (answer 1) they hold the chosen sets, after Cancel (0) they are
// left alone, as they are after OK while a tree shows no set.
INT_PTR doSelectSetDlg(int room, int* boardSet, int* pieceSet);

// Switches the room's board to the sets (the queue of engine moves held
// while the board is hidden): 0 without a room or board or when both
// indexes are the room's already, else 1.
int selectSetChangeWholeSet(_ROOM* room, int boardSet, int pieceSet);

// Applies the chess sets, 3D view and board offset the layout file keeps
// for the room: 0 for a null room or file, else 1.
int selectSetChangeWholeSetFromLayout(_ROOM* room, const char* file);

// The dialog while it runs, else null.
HWND selectSetDialog();
