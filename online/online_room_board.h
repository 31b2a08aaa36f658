// The internet room's board and game record: kept apart from the client so
// that the game model's types and the Windows layer's do not meet.
#pragma once

struct _ROOM;

// The room's board and wallpaper set up, and its idle game made: the
// start position, both sides the user's, clocks off.
void roomBoardSetUp(_ROOM* room, const char* wallpaper);
// The room's board settings loaded and applied; the room's game active.
void roomBoardEnter(_ROOM* room);
void roomBoardHide(_ROOM* room);
// While the interface is disabled every board event is swallowed.
void roomBoardSwallowEvents(_ROOM* room, bool swallow);
// What lies under the point of the room window.
struct RoomBoardSpot {
  bool onBoard = false;
  bool onPiece = false;
  bool pieceIsRemote = false;  // the piece's side is played over the network
};
RoomBoardSpot roomBoardSpotAt(_ROOM* room, int x, int y);
