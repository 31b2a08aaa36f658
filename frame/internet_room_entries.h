// The internet room's entries, which the frame calls for room 7 and for
// the online session: the online library installs its room here. Until a
// room is installed (tools and tests of the frame alone), the frame's own
// stand-ins answer.
#pragma once

#include "WinTypes.h"

struct _ROOM;

struct InternetRoomEntries {
  int (*select)(_ROOM* room);
  int (*unselect)(_ROOM* room);
  // The room window's handler of the transport's blocks.
  void (*receive)(WPARAM wParam, LPARAM block);
  // Ends the session (force: without asking); 1 when it ended or none was
  // open, 0 when the user chose to stay.
  int (*disconnect)(int force);
  int (*isConnected)();
  // Starts the online service's own client program (the "-brevnetstart"
  // switch); 1.
  int (*launchService)();
};

// Installs the room (null: the stand-ins again); the caller keeps it.
void installInternetRoom(const InternetRoomEntries* entries);
const InternetRoomEntries* installedInternetRoom();
