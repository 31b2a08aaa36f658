// The room timer: every 250 ms on the run loop it runs the chess clocks and
// hands the queued engine messages to the game model, at most one engine
// move a tick, unless the room move queue is held.
#pragma once

#include <cstdint>

inline constexpr double kRoomTimerInterval = 0.25;  // seconds

// One tick at the game time `now`.
void roomTimerTick(std::uint32_t now);
// Starts and stops the run-loop timer of the calling thread.
void roomTimerStart();
void roomTimerStop();
