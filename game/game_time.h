// The game time base: a process-wide millisecond counter that the chess
// clocks, the engine players and the room timer read. It counts on the
// monotonic clock; tests put a clock of their own in its place.
#pragma once

#include <cstdint>

// Sets the time base up: 1 with the high-resolution counter (always here).
int timeInitGameTime();
// Milliseconds of the time base (wrapping as a 32-bit tick count does).
std::uint32_t getGameTime();

// A clock in place of the monotonic one (null puts it back); set only while
// no other thread reads the time.
using GameTimeSource = std::uint32_t (*)();
void setGameTimeSource(GameTimeSource source);
