// What the subclass's game services use of the game's frame, board and
// skinned controls: the game's folders, the rooms' window layouts and
// their files, the status-bar record of the application window's frame,
// and the game's Direct3D device. The game's frame, board display and
// frame library own these; the definitions here are the least the shell
// needs until each lands, and are replaced by them.
#pragma once

#include <cstdint>

#include "D3D8DeviceInterface.h"
#include "WinTypes.h"
#include "cwframe.h"

// ---------------------------------------------------------------------------
// Folders, as Windows paths without a trailing separator: the data folder
// (the current folder), and the users and layouts folders inside it.
const char* envGetExePath();
const char* envGetUsersPath();
const char* envGetLayoutsPath();

// ---------------------------------------------------------------------------
// Window layouts: for each of the eight rooms, the rectangle and visible
// flag of each managed window.
inline constexpr int kRoomCount = 8;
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
// Reads the window entries of every room from the layout file into the
// table; 0.
int layoutLoadWindows(const char* file, int flag);
// Writes the window entries of every room into the layout file; 0.
int layoutSaveWindows(const char* file);
// Makes the layout file the current one: its windows are loaded; 0 (also
// for a null file).
int layoutApplyFile(const char* file);
// The layout file last applied; empty before any.
const char* layoutCurrentFile();

// ---------------------------------------------------------------------------
// The status bar of a framed window: up to ten parts laid out in the bar's
// rectangle.
inline constexpr int kStatusPartCount = 10;
inline constexpr int kStatusText = 0;
inline constexpr int kStatusProgress = 2;

struct tag_STATUSPROGRESS {
  std::int32_t position, minimum, maximum, step;
};

struct tag_STATUSPART {
  std::int32_t left;
  std::int32_t width;  // -1: to the end of the bar
  std::int32_t dataType;
  union {
    char text[128];
    tag_STATUSPROGRESS progress;
  };
};

struct tag_STATUSBAR {
  std::uint32_t count;
  std::int16_t left, top, right, bottom;  // where the status window shows the bar
  tag_STATUSPART* parts[kStatusPartCount];
};

// The frame record of a framed window (window long 0): the fields the
// status window reads.
struct tag_CWDATA {
  tag_CWINSTDATA* defaults;  // the status look's font and colours
  tag_STATUSBAR* status;     // null: the window has no status bar
};

// Stores the bar's rectangle: 1, or 0 for a null argument.
int status_Size(tag_STATUSBAR* status, const tagRECT* rect);
// Sets the pane edges of the application window's status bar at 60, 80
// and 99 per cent of the width.
void statSetPaneSizes(HWND window, int width);

// ---------------------------------------------------------------------------
// The game's Direct3D device; null while the 3D board is off.
extern Vexilon::IDirect3DDevice8* device;
