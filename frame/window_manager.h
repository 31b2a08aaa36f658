// The window manager: every top-level and tool window of the game is
// registered under a fixed managed id (0 application window, 1 room
// window, 2 navigation bar, 4 the room's board window, 5-29 tool windows,
// 30 online challenge status), so any part of the game finds it again with
// mwGetWindow. For each of the eight rooms a layout keeps where each
// managed window stands and whether it is shown; selecting a room applies
// its layout, moving a window records its new place in the current one.
// The same module keeps the screen size, the safe-mode flag and the board
// view presets "Preset_F%d" of the user's layout file.
#pragma once

#include <cstdint>

#include "WinTypes.h"
#include "WinWindows.h"

inline constexpr int kManagedWindowCount = 31;
inline constexpr int kLayoutCount = 8;

// Managed ids the frame names.
inline constexpr int kMwApplication = 0;
inline constexpr int kMwRoom = 1;
inline constexpr int kMwNavigation = 2;
inline constexpr int kMwBoard = 4;
inline constexpr int kMwFirstTool = 5;
inline constexpr int kMwLastTool = 29;

// One managed window in one layout: its rectangle (screen coordinates for
// the application and tool windows, the parent's client coordinates for
// child windows; empty when no place is stored yet), whether it belongs
// shown, and whether it is shown but hidden for a while.
struct WindowLayoutRecord {
  tagRECT rect;
  std::int32_t visible;
  std::int32_t temporarilyHidden;
};
static_assert(sizeof(WindowLayoutRecord) == 24);

// One room's layout: the flag set while the user hid all its tool windows
// at once, and the 31 managed windows.
struct RoomLayout {
  std::int32_t toolWindowsHidden;
  WindowLayoutRecord windows[kManagedWindowCount];
};

// Actions of mwWindowInfo.
enum MwAction : int {
  kMwRegister = 0,        // param: the HWND
  kMwUnregister = 1,      // param ignored
  kMwGetRect = 2,         // param: RECT* filled with the stored rectangle
  kMwGetRectToo = 3,      // the same
  kMwSetRect = 4,         // param: int[4] x, y, width, height
  kMwStorePosition = 5,   // param: WINDOWPOS* or null (the window's rectangle)
  kMwShow = 6,            // param: 0 hide, 5 show, 9 toggle, 12 hide a while, 13 show again
  kMwDisable = 7,
  kMwEnable = 8,
  kMwReplace = 9,         // param: HWND or null: hides the old window, registers the new
  kMwGetVisibleFlag = 10  // param: int* filled with the visible flag
};

// Values of the show action.
inline constexpr int kMwShowHide = 0;
inline constexpr int kMwShowShow = 5;
inline constexpr int kMwShowToggle = 9;
inline constexpr int kMwShowHideAWhile = 12;
inline constexpr int kMwShowAgain = 13;

// Zeroes the table, reads the screen size, makes layout 0 current and marks
// the application window visible in it; 0.
int mwInitWindowManagement();
// Reads the screen size again (after a display change).
void mwSetNewScreenRes();
// The safe flag: while set, the room window and the navigation bar ignore
// their stored rectangles. mwSetSafe returns the previous flag.
int mwSetSafe(int safe);
int mwGetSafe();
// The stored screen size; 0 before initialisation.
int mwScreenWidth();
int mwScreenHeight();
// The layout's temporarily-hidden flag (0 for a layout outside 0-7).
int mwGetTempHiddenStatus(int layout);
int mwSetTempHiddenStatus(int layout, int flag);
// The window registered under the id; null for none or an id outside 0-30.
HWND mwGetWindow(int id);
// 1 when the window belongs shown in the current layout and is not hidden
// for a while; 0 otherwise (and for ids outside 0-30).
int mwGetVisibility(int id);
// The layout index applied last (the room shown).
int mwGetCurrentLayout();
// The layout record of room 0-7, or null.
RoomLayout* mwGetRoomLayout(int layout);
// Copies a whole layout in; applies it when asked and it is the current
// one. 1, or 0 for a null record or a layout outside 0-7.
int mwSetRoomLayout(int layout, const RoomLayout* record, int apply);
// Posts (post set) or sends the message to every registered window with id
// 4-30; 1 when any window accepted it.
int mwNotifyWindows(UINT message, WPARAM wParam, LPARAM lParam, int post);
// The actions above on the current layout: 1, or 0 for an unknown action
// or an id outside 0-30.
int mwWindowInfo(int action, int id, LONG_PTR param);
// The application window moved or changed size: resizes the navigation
// bar, the room window and the status window (0x8102), moves the tool
// windows with it while Option is held, and stores its rectangle in every
// layout. 1.
int mwAppPosChange(const WINDOWPOS* position);
// Places every managed window for the layout; the previous layout index
// (the argument itself for 8 or more, nothing changed).
int mwApplyRoomLayout(int layout);

// Set by the room switch while floating windows must stay hidden.
extern int gMacHideFloaters;

// Board view presets 0-9 of the user's layout file: LoadBoardPreset sets
// the current board's size, angle and rotation from the preset (2720, 0, 0
// where missing) and redraws when asked; SaveBoardPreset stores the board's
// view unless the preset's "lock" key is set.
void LoadBoardPreset(int preset, bool redraw);
void SaveBoardPreset(int preset);
