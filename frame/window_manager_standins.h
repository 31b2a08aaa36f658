// Stand-ins for the window manager's room layouts, the cursors and the
// application window's room menu until they land: the window-management
// table of the eight room layouts, applying a layout recorded, the menu
// switches recorded.
#pragma once

#include <cstdint>

#include "WinGeometry.h"
#include "WinTypes.h"

// Window layouts: for each of the eight rooms, the rectangle and visible
// flag of each managed window.
inline constexpr int kManagedWindowCount = 31;

struct WindowLayoutRecord {
  tagRECT rect;
  std::int32_t word1;
  std::int16_t visible;
  std::int16_t temporarilyHidden;
  std::int32_t word2;
};
static_assert(sizeof(WindowLayoutRecord) == 28);

struct RoomLayout {
  WindowLayoutRecord windows[kManagedWindowCount];
};

// The room's layout in the window-management table; null for a room out of
// range.
RoomLayout* mwGetRoomLayout(int room);

// Set while the room switch applies a layout with every tool window kept
// hidden.
extern int gMacHideFloaters;

// Copies the layout in; applied (recorded) when `apply` is set and it is
// the current layout. 1, 0 for null.
int mwSetRoomLayout(int layout, const RoomLayout* record, int apply);
// Records "mwApplyRoomLayout <id> <hide flag>"; the previous layout (the
// argument itself for 8 and above).
int mwApplyRoomLayout(int layout);
int mwGetSafe();
int mwGetVisibility(int id);
int curSetCursor(HWND window, int id);
using RoomMenuHandler = int (*)(HWND window, WPARAM command, LPARAM lParam);
void setRoomSpecificMenu(HMENU menu, RoomMenuHandler handler);
void syncWindowMenuChecks();
