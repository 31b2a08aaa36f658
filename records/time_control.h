// The chess clock of one colour: eleven 32-bit words, two in every game, and
// the same eleven words in saved games and tournament files. Times are
// milliseconds of the system tick count.
#pragma once

#include <cstdint>

// Kinds 7 and above mean no limit.
inline constexpr std::uint32_t kTimeControlNoLimit = 7;

struct _TIME_CONTROL {
  std::uint32_t type;            // kind of time control, copied from the player's clockType
  std::uint32_t pauseStart;      // tick at which the clock was stopped; 0 = not stopped
  std::uint32_t pauseLength;     // length of the running stop so far
  std::uint32_t pausedThisMove;  // stops already finished during the current move
  std::uint32_t moveStart;       // tick at which the current move began
  std::uint32_t moveElapsed;     // time used on the current move
  std::uint32_t used;            // time used by all earlier moves of this colour
  std::uint32_t time;            // base time
  std::uint32_t moves;           // moves per period (kinds 0, 1) or increment per move (kind 5)
  std::uint32_t expired;         // 1 once the running-out of this clock has been reported
  std::uint32_t time2;           // time of the secondary period (kinds 0, 1); 0 = none
};
static_assert(sizeof(_TIME_CONTROL) == 44, "a clock is stored as eleven words");
