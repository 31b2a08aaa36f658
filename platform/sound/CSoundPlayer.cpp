#include "CSoundPlayer.h"

// No player exists until the sound library makes them, so none plays.
std::int32_t CSoundPlayer::PauseAllPlayers() { return 0; }

std::int32_t CSoundPlayer::ResumeAllPlayers() { return 0; }
