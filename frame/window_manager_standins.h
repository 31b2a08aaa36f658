// Stand-ins for the window manager's room layouts, the cursors and the
// application window's room menu until they land: the window-management
// table of the eight room layouts, applying a layout recorded, the menu
// switches recorded.
#pragma once

#include "WinTypes.h"
#include "window_manager.h"

// Until the window manager's code lands: the table of the eight layouts;
// mwApplyRoomLayout records "mwApplyRoomLayout <id> <hide flag>";
// mwSetRoomLayout copies the layout in and applies it when asked and
// current; no safe mode, nothing visible.
int curSetCursor(HWND window, int id);
using RoomMenuHandler = int (*)(HWND window, WPARAM command, LPARAM lParam);
void setRoomSpecificMenu(HMENU menu, RoomMenuHandler handler);
void syncWindowMenuChecks();
