// One room's record: the eight rooms (0 lobby, 1 game room, 2 kids room, 3
// classroom, 4 library, 5 database room, 6 tournament room, 7 online room)
// each have one, allocated zeroed from the game allocator and held by the
// application environment. The room switch, the room window and the rooms'
// own enter and leave functions fill it.
#pragma once

#include <cstdint>

#include "WinBitmap.h"
#include "WinResources.h"
#include "WinTypes.h"

class ChessBoard;
struct _ROOM;
struct tag_CWMENU;

// No room: the room window shows none yet, or does not exist.
inline constexpr int kNoRoom = 9999;

struct _ROOM {
  std::int32_t initialised;   // 1 once the enter function has set the room up
  std::int32_t id;            // 0-7
  std::int32_t boardSet;      // the room's chess set, from the layout
  std::int32_t pieceSet;
  std::int32_t setChanged;    // a layout gave new sets while the room was hidden
  ChessBoard* board;          // owned; null until the room sets its board up
  int (*menuHandler)(HWND window, WPARAM command, LPARAM lParam);
  int (*contextMenuHandler)(HWND window, WPARAM keys, LPARAM point);
  int (*saveSettingsHandler)(_ROOM* room, int isCurrent);
  int (*destroyHandler)(_ROOM* room, int isCurrent);
  tag_CWMENU* menu;               // the toolkit's custom menu
  HACCEL accelerators;
  BITMAPINFOHEADER* wallpaper;  // owned packed DIB
  std::int32_t wallpaperIsBitmap;  // 0: a vertical gradient
  char wallpaperFile[260];
  std::uint32_t gradientTop;     // 0x00RRGGBB
  std::uint32_t gradientBottom;
  std::int32_t shortcutWord;     // low 16 bits: the shortcut dialog's contents
  const char* shortcutTile;      // resource name of the shortcut dialog's tile
  int (*shortcutHandler)(HWND window, int command);
  std::int32_t runsScript;       // 1 while the tournament room runs a test script
  void* data;                    // the room's own state, owned by the room
  BITMAPINFOHEADER* boardWallpaper;  // owned: the image made for the room's board
};
