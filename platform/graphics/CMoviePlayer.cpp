#include "CMoviePlayer.h"

// No player exists until the movie library makes them, so none plays.
std::int32_t CMoviePlayer::PauseAllPlayers() { return 0; }

std::int32_t CMoviePlayer::ResumeAllPlayers() { return 0; }
