// Stand-ins for what the room framework and the layout files call in parts
// that are not built yet. Each is named as the game calls it, records its
// call in standinCalls() (startup_standins.h) and answers as stated; each
// goes when its owner lands. Owners:
//   the rooms' enter and leave functions ............ each room
//   window menu check marks ......................... menus
//   navigation bar, shortcut dialog ................. navigation
//   room wallpaper .................................. wallpaper
//   the room's whole set from a layout file ......... set selection
//   database room ................................... database
//   online room ..................................... online play
//   tournament script, notation clock, kids movie ... their own windows
//
// A stand-in enter function sets its room up the first time (initialised
// flag) without a board; the first entry into any room stands for the
// login dialog closing, which allows quitting. A stand-in leave function
// agrees unless refused with standinRefuse("<its name>").
#pragma once

#include <cstdint>

#include "WinBitmap.h"
#include "WinGeometry.h"
#include "WinTypes.h"

struct _ROOM;

// The rooms' enter and leave functions: 1 (leave: 0 when refused).
int selectLobby(_ROOM* room);
int unselectLobby(_ROOM* room);
int practiceRoomSelect(_ROOM* room);
int practiceRoomUnselect(_ROOM* room);
int kidsRoomSelect(_ROOM* room);
int kidsRoomUnselect(_ROOM* room);
int classRoomSelect(_ROOM* room);
int classRoomUnselect(_ROOM* room);
int selectLibraryRoom(_ROOM* room);
int unselectLibraryRoom(_ROOM* room);
int selectDatabaseRoom(_ROOM* room);
int unselectDatabaseRoom(_ROOM* room);
int tournRoomSelect(_ROOM* room);
int tournRoomUnselect(_ROOM* room);
int selectInternetRoom(_ROOM* room);
int unselectInternetRoom(_ROOM* room);

// The window menu's check marks (menus), navigation bar, shortcut dialog.
void syncWindowMenuChecks();
void navCheckRoomButton(int id);
void shortcutDlgSetContents(int room, int contents, const char* tile);

// Room wallpaper. initRoomWallpaper records the call; makeRoomWallpaper
// makes a 16-bit vertical gradient of the room's two colours at the
// rectangle's size (null for a null argument), owned by the caller.
void initRoomWallpaper(const char* defaultFile, _ROOM* room);
BITMAPINFOHEADER* makeRoomWallpaper(_ROOM* room, const RECT* rect);

// Rooms' own messages and movies.
void lobbyHandleResize();
void databaseHandleResize();
void internetRoomReceiveMsg(WPARAM wParam, LPARAM lParam);
void tournamentScriptHandler();
void moviePlayKidsIntro(HWND window, int flag);
// Runs every tick of the room timer: records nothing.
void mldUpdateClock(HWND window, int flag);

// The database room's window for managed id 4 (null until set) and its
// layout entries.
HWND databaseFrameWindow();
void DB_LoadLayout(const char* file);
void DB_SaveLayout(const char* file);

// Takes the room's sets from the layout file.
void selectSetChangeWholeSetFromLayout(_ROOM* room, const char* file);


// Test controls; standinsReset (startup_standins.h) calls
// roomStandinsReset: no room entered, no database frame.
void roomStandinsReset();
void standinDatabaseFrame(HWND window);
