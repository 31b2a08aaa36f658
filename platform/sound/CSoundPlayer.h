// The sound player. So far only the class-wide pause and resume that the
// application pause calls; the sound library makes the players.
#pragma once

#include <cstdint>

class CSoundPlayer {
 public:
  // Stops every playing player and marks it to be played again; 0, or
  // -2010 for a marked player whose movie is not valid.
  static std::int32_t PauseAllPlayers();
  // Plays again each player the last pause marked; the first error.
  static std::int32_t ResumeAllPlayers();
};
