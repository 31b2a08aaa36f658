// online_tool's side of the game model: the game services that hand the
// online game's moves, end and clock to the client, the user's own moves
// typed as coordinates, and the game written as PGN.
#pragma once

#include <cstdint>
#include <string>

namespace onlinetool {

struct GameSettings {
  std::string engine;         // the engine program
  std::string personalities;  // their folder
  std::string personality;    // plays the user's side; empty: he plays himself
};

void InstallGameServices(const GameSettings& settings);
// The user's move in coordinates ("e2e4", "e7e8q") on the room's game:
// false when no game runs or it is not legal.
bool PlayOwnMove(const std::string& coordinates);
// A move's coordinates.
std::string CoordinatesOf(uint8_t from, uint8_t to, uint16_t flags);
// The room's game as PGN in the file; false when it cannot be written.
bool WriteRoomGamePgn(const std::string& path);

}  // namespace onlinetool
