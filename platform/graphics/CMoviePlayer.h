// The movie player. So far only the class-wide pause and resume that the
// application pause calls; the movie library makes the players.
#pragma once

#include <cstdint>

class CMoviePlayer {
 public:
  // Stops every playing player, remembering where it was; 0, or -2010 for
  // a playing player whose movie is not valid.
  static std::int32_t PauseAllPlayers();
  // Plays again, from where it was, each player the last pause stopped;
  // the first error.
  static std::int32_t ResumeAllPlayers();
};
