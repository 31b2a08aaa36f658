// The captured-pieces window: a small floating tool window (managed window
// 7) that shows the pieces missing from the current game's board, white's
// first, drawn with the current board's piece pictures on light grey. It
// keeps nothing: every drawing counts the pieces afresh. Closing it hides
// it and unchecks its menu item.
#pragma once

#include "WinTypes.h"

class ChessBoard;
struct tag_GAME;

inline constexpr int kCapturedWindowId = 7;
inline constexpr int kCapturedDialog = 133;
inline constexpr unsigned kCapturedMenuItem = 40037;
inline constexpr unsigned long kCapturedBackground = 0xECECEC;
inline constexpr int kCapturedMinimumWidth = 160;
inline constexpr int kCapturedMinimumHeight = 100;

// Creates the window from dialog 133: -1 for a null parent or module, else 0
// (also when it could not be made).
int capturedCreate(HWND parent, HINSTANCE instance);
// Takes the window out of the window manager; 0.
int capturedDestroy(HWND window);
INT_PTR CALLBACK CapturedWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// The pieces missing from a 0x88 board, [colour 0 white, 1 black][kind 0-5],
// against an army of one king and queen, two rooks, bishops and knights
// and eight pawns; pieces beyond the army (promotions) count as pawns still
// on the board. All 0 for a board without pieces.
void capturedCount(const unsigned char* board, int captured[2][6]);
// The same for the current game's board; false without a current game.
bool capturedOfCurrentGame(int captured[2][6]);
// The board of the current room, whose pictures the window draws.
ChessBoard* capturedCurrentBoard();
// Whether the game's last move captured or promoted.
bool capturedLastMoveChangesMaterial(tag_GAME* game);
