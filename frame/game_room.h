// The game room (room 1): free play of one game between two players, people
// or computer personalities. New games through the game-details dialog,
// loading, pasting PGN and FEN, taking over another room's game, and a
// set-up mode in which the user builds a position on the board and starts
// a game from it. The room's game is the live game of room 1 in the game
// list; each new game replaces it.
#pragma once

#include "WinTypes.h"

struct _ROOM;
struct tag_GAME;

namespace gameroom {
inline constexpr int kMenu = 15;
inline constexpr int kAccelerators = 19;
inline constexpr int kShortcutTiles = 117;
inline constexpr const char* kShortcutTile = "SHORTCUT_TILE";
inline constexpr const char* kWallpaper = "Pions.bmp";
// Message boxes: a running rated game cannot be loaded; the tournament's
// running rated game cannot be taken over.
inline constexpr int kRatedUnfinishedString = 179;
inline constexpr int kTournamentRatedString = 223;
// Message boxes: the clipboard's text reads as no PGN game, no FEN position.
inline constexpr int kUnreadPGNString = 225;
inline constexpr int kUnreadFENString = 226;
// Game flags.
inline constexpr unsigned kRoomGameFlags = 0x100;
inline constexpr unsigned kCheatFlag = 0x40000000;
}  // namespace gameroom

int practiceRoomSelect(_ROOM* room);
int practiceRoomUnselect(_ROOM* room);
int practiceRoomDestroy(_ROOM* room, int isCurrent);
bool practiceRoomInSetupMode();
int practiceRoomMenuHandler(HWND window, WPARAM command, LPARAM lParam);
int practiceRoomContextMenuHandler(HWND window, WPARAM keys, LPARAM point);
int practiceRoomShortcutHandler(HWND window, int id);
tag_GAME* practiceGameNew();
tag_GAME* practiceGameChange(tag_GAME* templateGame);
void practiceGameNewFromBoardCompletion(int result, unsigned char* board, unsigned char side);

// The commands the board's context menu holds at a point (tests): the
// command ids in order, 0 for a separator; a submenu's items follow its
// title's id (string 2153) between -1 and -2.
struct ContextMenuItems {
  int ids[48];
  int count;
};
ContextMenuItems practiceRoomContextMenuItems(unsigned char piece, unsigned char square, int pieceOwnerKind,
                                              bool setupMode);
