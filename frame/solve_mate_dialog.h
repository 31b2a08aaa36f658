// The solve-for-mate dialog: the user asks for a mate in at most n moves,
// the mentor engine searches the current position for one, the dialog
// shows the search's progress and then lets the user play the solution
// move by move. While it is open the interface is disabled, the game's
// clocks are paused and the board takes no moves of its own.
#pragma once

#include "WinTypes.h"

struct tag_GAME;

inline constexpr int kSolveTemplate = 142;
inline constexpr int kSolveDepthTemplate = 141;
inline constexpr int kSolveMoveTemplate = 143;
inline constexpr int kSolveStatusText = 5274;
inline constexpr int kSolveContainer = 5275;
inline constexpr int kSolveDepthSpin = 5273;
inline constexpr int kSolveDepthText = 5276;
inline constexpr UINT kSolveMessage = 0x8108;

// The solve message's codes.
namespace solvecode {
inline constexpr int kSearching = 0;
inline constexpr int kEvaluate = 1;
inline constexpr int kStart = 2;
inline constexpr int kStatus = 3;
inline constexpr int kPost = 4;
inline constexpr int kShowMovePage = 5;
inline constexpr int kShowDepthPage = 6;
inline constexpr int kClose = 7;
}  // namespace solvecode

// Opens the dialog on the game; 1, or 0 when it cannot be made.
INT_PTR solveForMate(tag_GAME* game);
// The open dialog and its pages; null when none is open.
HWND solveDialog();
HWND solveDepthPage();
HWND solveMovePage();
// The solution found and how much of it has been played.
int solveSolutionLength();
int solveSolutionPlayed();

INT_PTR CALLBACK solveDlgProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK solveDepthDlgProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK solveMoveDlgProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
int solveBoardHook(HWND window, unsigned int message, WPARAM wParam, long lParam, unsigned long data);
