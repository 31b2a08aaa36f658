// The application menu: check marks and greying of its items by command
// id, the check marks kept in line with the tool windows and settings, and
// the dispatch of the commands every room shares.
#pragma once

#include "WinTypes.h"
struct tag_CWMENU;
using HCWMENU = tag_CWMENU*;

// Managed ids of the tool windows the menu shows, hides and checks.
namespace toolwindow {
inline constexpr int kMwMoveList = 6;
inline constexpr int kMwCaptured = 7;
inline constexpr int kMwThinking = 8;
inline constexpr int kMwVisualThinking = 9;
inline constexpr int kMwShortcuts = 10;
inline constexpr int kMwAnnotation = 13;
inline constexpr int kMwPlayerStats = 15;
inline constexpr int kMwCoach = 16;
inline constexpr int kMwChat = 17;
inline constexpr int kMwUserList = 18;
inline constexpr int kMwCurriculum = 22;
inline constexpr int kMwMonitor0 = 24;
inline constexpr int kMwMentorLines = 27;
}  // namespace toolwindow

// The item's state word is read and written whole through the window's
// custom menu; each answers the result of the final set call (0 when the
// window has no menu or the item does not exist).

// Checked (8) when the item was unchecked, else 0: a toggled item also
// ends up enabled. True when the item is now checked.
int toggleMenuItemCheck(HWND window, UINT id);
int setMenuItemCheck(HWND window, UINT id);
int clearMenuItemCheck(HWND window, UINT id);
// As setMenuItemCheck, on a popup menu handle.
int setPopupMenuItemCheck(HCWMENU menu, UINT id);
// Enabling clears the grey bits (3), disabling sets both.
int enableMenuItem(HWND window, UINT id, BOOL enable);
// The item's state word (8 checked, 3 greyed), -1 when the window has no
// menu or the menu no such item.
long getMenuItemState(HWND window, UINT id);

// Brings the application menu's check marks into line with the visible
// tool windows, the notation and the blunder alert.
void syncWindowMenuChecks();

// The commands common to every room; 1 when the id is one of them (also
// when it then did nothing because its game, room or user is missing), 0
// for any other id. `window` owns the clipboard, print and file dialogs.
int genericMenuHandler(HWND window, WPARAM wParam, LPARAM lParam);

// Rebuilds the user's layout from the default for the screen size (the
// game's InitialiseLayout); false when the default cannot be copied.
bool menuInitialiseUserLayout(const char* userName);
