// The game-details dialog: who plays at the top and at the bottom of the
// board (a person or a computer personality), the time control of each
// side, blindfold play, an odds position and the board's orientation,
// edited on a template game that the caller prepared. The caller builds or
// changes the real game from the template and the answer.
#pragma once

#include <cstdint>

#include "WinTypes.h"

struct tag_GAME;

// What changed, the answer of gameDetails (0: OK without a change).
namespace details {
inline constexpr int kWhitePlayer = 1;   // type, name or blindfold flag
inline constexpr int kWhiteClock = 2;    // time-control type, time, moves or increment, sudden death
inline constexpr int kBlackPlayer = 4;
inline constexpr int kBlackClock = 8;
inline constexpr int kFlipBoard = 32;
inline constexpr int kOddsPosition = 64;  // the start position is not the normal one
inline constexpr int kCancelled = 4096;   // the whole answer
}  // namespace details

// Runs the dialog modally over the application window and answers the
// mask above; 4096 at once for a null template. The template is changed in
// place (names, types, time controls, blindfold flags, start board; with
// the swap option whole player records).
int gameDetails(tag_GAME* templateGame);

// The dialog procedures: the main dialog and its board, time-control and
// rules pages.
INT_PTR CALLBACK gddDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK gddbDlgProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK gddtDlgProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK gddrDlgProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam);

// The open dialog's windows (tests): the main dialog and its pages (0
// board, 1 time controls, 2 rules); null when none is open.
HWND gameDetailsDialog();
HWND gameDetailsPage(int index);
// Where the odds board lies on the rules page (client pixels), and the
// side of one square.
inline constexpr int kOddsBoardLeft = 10;
inline constexpr int kOddsBoardTop = 27;
inline constexpr int kOddsSquare = 19;
inline constexpr int kOddsInset = 3;
