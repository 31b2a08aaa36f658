// The internet room (room 7): its board, menu, keys and game, on which
// online games are played and watched. While the user is not logged in the
// room shows the session dialog; the login opens the chat, user list and
// challenge windows; a disconnect, a fatal error, the host leaving or the
// session lost ends the session and brings the dialog back.
#pragma once

#include <cstdint>
#include <vector>

#include "WinTypes.h"

struct _ROOM;

namespace inetroom {
inline constexpr int kMenu = 21;
inline constexpr int kAccelerators = 34;
inline constexpr const char* kWallpaper = "Espace.bmp";
inline constexpr const char* kShortcutTile = "SHORTCUT_TILE";
// Managed windows the room uses.
inline constexpr int kFocusWindow = 4;
inline constexpr int kStatisticsWindow = 15;
inline constexpr int kChatWindow = 17;
inline constexpr int kUserListWindow = 18;
inline constexpr int kChallengeWindow = 19;
// Commands.
inline constexpr UINT kDisconnect = 40161;
// Strings and the shell's text of the host leaving.
inline constexpr UINT kLeaveDuringGame = 1413;
inline constexpr UINT kDisconnectDuringGame = 1421;
inline constexpr UINT kHostLeftText = 28;
// Context-menu marks in item lists.
inline constexpr int kSeparator = 0;
inline constexpr int kSubmenuStart = -1;
inline constexpr int kSubmenuEnd = -2;
}  // namespace inetroom

// The room's entries, installed into the frame by installInternetRoomEntries.
int selectInternetRoomOnline(_ROOM* room);
int unselectInternetRoomOnline(_ROOM* room);
int destroyInternetRoom(_ROOM* room, int keepMenu);
void internetRoomReceiveMsgOnline(WPARAM wParam, LPARAM block);
int internetRoomIsConnectedOnline();
int internetRoomDisconnectOnline(int force);
// Puts the room in the frame's place for room 7 (the program calls it once
// at start).
void installInternetRoomEntries();

void internetRoomDisableInterface();
void internetRoomEnableInterface();
void inetroomRcvError(const char* text, bool fatal);
void MacHandleHostDisconnected(uint32_t id);
void inetroomShowHostName();
HWND internetRoomSessionDialog();
// The room is set up and shows the session dialog (the room's first entry;
// tests start here without the frame's room).
void inetroomOpenSession(LPARAM parameter);

int InternetRoomMenuHandler(HWND window, WPARAM command, LPARAM lParam);
int inetRoom_ContextMenuHandler(HWND window, WPARAM keys, LPARAM point);
// The board's context menu as an item list (command ids, kSeparator, a
// "Windows" submenu between kSubmenuStart and kSubmenuEnd): outside the
// board (no square), on an empty square (piece 255), or on a piece whose
// side is played over the network or not.
std::vector<int> inetRoomContextMenuItems(bool onBoard, bool onPiece, bool pieceIsRemote, bool playing,
                                          bool watching);
