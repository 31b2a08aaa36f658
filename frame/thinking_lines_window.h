// The thinking lines window (managed window 8): for each player of the
// current game that is an engine, a section with the lines the engine
// thinks about and a row of its search statistics, white above black. A
// 500 ms timer draws what is pending and every third tick asks the
// engines for statistics. Engines post their thinking only while their
// section is shown.
#pragma once

#include "WinTypes.h"

struct GUID;
struct tag_GAME;

inline constexpr int kMwThinkingLinesWindow = 8;
inline constexpr int kThinkWhiteLabel = 4073;
inline constexpr int kThinkBlackLabel = 4074;
inline constexpr int kThinkWhiteLines = 4070;
inline constexpr int kThinkBlackLines = 4071;
inline constexpr int kThinkWhiteStats = 4081;
inline constexpr int kThinkBlackStats = 4082;
inline constexpr int kThinkDivider = 4079;
inline constexpr UINT_PTR kThinkTimer = 999;
inline constexpr UINT kThinkTimerPeriod = 500;

// 0, -1 for a missing argument, or the last error when it cannot be made.
int thinkLinesDlgCreate(HWND parent, HINSTANCE module);
int thinkLinesDlgDestroy(HWND window);
// A new thinking line (drawn now) or statistics line (drawn by the timer)
// of the player of that role (1 white, 0 black) in the game: 0, or -1
// without window state, without that game or while the window is hidden.
int thinkLinesDlgAddPost(HWND window, const GUID* gameId, int role, int flag);
int thinkLinesDlgAddUpdate(HWND window, const GUID* gameId, int role);
int thinkLinesDlgAddPostLine(HWND window, int role);
int thinkLinesDlgAddUpdateLine(HWND window, int role);
int thinkLinesDlg_AddSeparator(HWND window, int role);
// Shows the sections of the game's engine players (show set) or hides
// them, emptying their lines when clear is set.
void thinkLinesDlg_DisplayOn(HWND window, tag_GAME* game, bool show, bool clear);
// Whether the section of that role is shown now.
bool thinkLinesDlgSectionShown(HWND window, int role);
INT_PTR CALLBACK thinkLinesDlgProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
