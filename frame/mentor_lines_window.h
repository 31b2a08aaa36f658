// The mentor lines window (managed window 27): what the mentor, the engine
// of the game's third seat, thinks about the current position, as a
// ranking of its best lines by their first move (or, with one line asked
// for, a running log one page long) and one row of search statistics.
// While it is shown the mentor analyses; a double click plays a line's
// first move. And the mentor settings dialog (hash size, blunder alert
// threshold, engine priority).
#pragma once

#include <string>

#include "WinTypes.h"

struct tag_GAME;
struct tag_CWMENU;

inline constexpr int kMwMentorLinesWindow = 27;
inline constexpr int kMentorLinesList = 2206;
inline constexpr int kMentorStatsList = 2207;
inline constexpr int kMentorCountSpin = 2208;
inline constexpr UINT kMentorCopyMessage = 1035;
inline constexpr int kMentorSettingsTemplate = 164;
inline constexpr int kMentorHashSpin = 2797;
inline constexpr int kBlunderTrackbar = 3024;
inline constexpr int kBlunderEdit = 3025;
inline constexpr int kPriorityTrackbar = 5301;

HWND mentorLinesCreate(HWND parent, HINSTANCE module);
int mentorLinesDestroy(HWND window);
void mentorLinesClearWindow(HWND window);
// The third seat's latest thinking line and statistics, shown while the
// window is visible and not frozen.
void mentorLinesAddBestMovePost(HWND window);
void mentorLinesAddBestMoveStat(HWND window);
// Copies the lines to the clipboard as text.
void mentorLinesOnCopyContents(HWND window);
// The window title cut before its first " (" followed by the third
// seat's name.
void ML_SetWindowTitle(HWND window, tag_GAME* game);
// The six notation kinds, the current one checked.
void ML_SetNotationContextMenu(tag_CWMENU* menu);
INT_PTR CALLBACK MentorLinesDlgProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

INT_PTR mentorSettingsDialog(HWND owner);
INT_PTR CALLBACK MentorSettingsDlgProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// The blunder threshold's text ("1.5") for tenths of a pawn.
std::string mentorThresholdText(int tenths);
