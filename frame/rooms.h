// The rooms: the eight room records, the room window (class
// "WC_QUORVIN_ROOM", managed id 1, a child of the application window) that
// shows one room at a time, the room switch, and the room timer that hands
// queued engine messages to the game model and runs the chess clocks.
//
// The room window keeps two values in its extra words: word 1 the id of the
// room shown (9999 before the first switch), word 3 the wallpaper image it
// paints itself (lobby and database room), owned by the window.
#pragma once

#include <cstdint>

#include "WinMessages.h"
#include "WinTypes.h"
#include "room_record.h"

// Room ids.
namespace roomid {
inline constexpr int kLobby = 0;
inline constexpr int kGame = 1;
inline constexpr int kKids = 2;
inline constexpr int kClassroom = 3;
inline constexpr int kLibrary = 4;
inline constexpr int kDatabase = 5;
inline constexpr int kTournament = 6;
inline constexpr int kOnline = 7;
}  // namespace roomid

// The game's private messages the room window answers.
inline constexpr UINT kAppResizedMessage = 0x8102;
inline constexpr UINT kGameChangedToWindowsMessage = 0x8103;
inline constexpr UINT kMultiplayerBlockMessage = 0x810A;
inline constexpr UINT kTournamentScriptStepMessage = 0x8112;
// The room window's timers: the engine queue and clocks every 250 ms, and
// the kids room's one-shot intro movie.
inline constexpr UINT_PTR kRoomQueueTimer = 1;
inline constexpr UINT kRoomQueueTimerMilliseconds = 250;
inline constexpr UINT_PTR kKidsIntroTimer = 2;
inline constexpr const char* kRoomWindowClass = "WC_QUORVIN_ROOM";

// The eight records: each zeroed, its id set, a white-to-black gradient.
// 1; 0 at the first failed allocation (the records made stay). On success
// the lobby is the current room.
int initRoomData();
// Destroys every record (its destroy handler told whether it is the
// current room), its board and its images; clears the current room.
void destroyAllRoomData();
// Puts a fresh record in place of room id's (another user logged in):
// nothing for the current room or an id outside 0-7.
void resetRoomData(int id);
// Makes the room's board and loads its settings, sets, 3D view and place;
// clears the set-changed flag in any case.
void roomInitBoard(_ROOM* room);
// The record or room data of room 0-7; null for other ids.
_ROOM* roomGetRoom(int id);
void* roomGetData(int id);
// The room shown; 9999 without a room window or before the first switch.
int roomGetMode();
// The board window's right-button press: the board's moving state or the
// dragged piece when either is set, else the room's context-menu handler.
int roomHandleContextMenuRequest(HWND window, unsigned keys, long point);

bool registerRoomWindow();
void unregisterRoomWindow();
// Makes the room window (hidden, room 9999) in the layout's room rectangle
// or the application's client area beside the navigation bar, above the
// status bar; null when it cannot be made.
HWND createRoomWindow();
HWND roomGetWindow();
// The status bar's height (the application's property 'sbar'); 0 before the
// application exists.
long roomStatusBarHeight();
// Whether the current game carries the flag; false without a game.
bool roomCurrentGameHasFlag(std::uint32_t flag);
LRESULT CALLBACK roomWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// Shows room id: the old room's leave function may refuse. The id shown
// afterwards.
int selectRoom(int id);
// Makes the wallpaper image for the room window's rectangle and gives it
// to the room window (lobby, database room) or the room's board. 1, or 0
// for a made image without width or height.
int roomApplyWallpaper(_ROOM* room, int keep);
