/*
 * Joins the online room to the board and game modules. Setting up creates the board, then the
 * wallpaper, then an idle game stored as the room's game; entering later reloads the board
 * settings and activates that game. The room's board may be missing, and the functions that use it
 * after setup check for that.
 */
#include "online_room_board.h"

#include "chess_board.h"
#include "game_flow.h"
#include "game_record.h"
#include "online_game_board.h"
#include "personality.h"
#include "room_record.h"
#include "room_wallpaper.h"
#include "rooms.h"
#include "settings.h"

namespace {

constexpr unsigned kClocksOff = 0x20000000;
constexpr unsigned char kNoPiece = 255;

int SwallowBoardEvents(HWND, unsigned int, WPARAM, long, unsigned long) { return 1; }

void CreateIdleGame() {
  tag_PLAYER white{}, black{};
  settingsGetDefPlayers(&white, &black, roomid::kOnline);
  // The default players may be of another type, so both are made human after the defaults are
  // loaded.
  white.type = black.type = kPlayerHuman;
  Board88Type start{};
  gameBoardInit(&start);
  tag_GAME* game = gameCreate(kClocksOff, nullptr, &white, &black, nullptr, &start, nullptr, 0x10, 1, 0);
  // The personalities that came with the default players are freed here whether or not the game
  // was created.
  freePersonality(white.personality);
  freePersonality(black.personality);
  if (game != nullptr) boardReplaceRoomGame(game);
}

}  // namespace

void roomBoardSetUp(_ROOM* room, const char* wallpaper) {
  roomInitBoard(room);
  initRoomWallpaper(wallpaper, room);
  boardSetGameRoom(roomid::kOnline);
  CreateIdleGame();
}

void roomBoardEnter(_ROOM* room) {
  if (room->board != nullptr) {
    char section[64];
    settingsLoadBoardSettings(room->board->GetSettings(), settingsGetRoomName(section, roomid::kOnline));
    room->board->SettingsChanged(settingsmask::kAll);
  }
  if (tag_GAME* game = boardRoomGame()) gameActivate(game);
}

void roomBoardHide(_ROOM* room) {
  if (room != nullptr && room->board != nullptr) room->board->Hide();
}

void roomBoardSwallowEvents(_ROOM* room, bool swallow) {
  if (room != nullptr && room->board != nullptr) room->board->SetHook(swallow ? &SwallowBoardEvents : nullptr, 0);
}

RoomBoardSpot roomBoardSpotAt(_ROOM* room, int x, int y) {
  RoomBoardSpot spot;
  if (room == nullptr || room->board == nullptr) return spot;
  // Preset to no square, so onBoard stays false unless the lookup stores one.
  unsigned char square = kNoSquare;
  const unsigned char piece = room->board->GetPieceFromPoint(POINT{x, y}, &square);
  spot.onBoard = square != kNoSquare;
  spot.onPiece = piece != kNoPiece;
  if (spot.onPiece) {
    // Without a room game the piece is still reported, but pieceIsRemote stays false.
    if (tag_GAME* game = boardRoomGame()) {
      // White when the piece code has neither colour bit.
      const bool white = (piece & 0x30) == 0;
      spot.pieceIsRemote = (white ? game->white.type : game->black.type) == kPlayerRemote;
    }
  }
  return spot;
}
