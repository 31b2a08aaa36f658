// The game model's services of the program test: headless services whose
// online hooks reach the online client, and the user's own move. Kept
// apart from the windows' sources: the game's records and the window
// layer each name a GUID of their own.
#pragma once

#include <string>

namespace onlinewindows {

// Installs the services (and the room timer) for the test's games.
void InstallProgramGameServices();
void RemoveProgramGameServices();
// Plays the user's move in coordinates ("e2e4") on the room's game.
bool PlayProgramMove(const std::string& coordinates);
// Whether the room's game has its clocks running.
bool RoomGameClocksRunning();

}  // namespace onlinewindows
