// The room timer: every 250 ms it hands the queued engine messages to the
// game model (thinking lines, status lines and texts all in one tick, at
// most one engine move), then runs the chess clocks and the notation
// window's clock; while the room move queue is held it does neither. The
// room window runs it on its timer 1; tools without a room window run it
// on a run-loop timer of their own.
#pragma once

#include <cstdint>

inline constexpr double kRoomTimerInterval = 0.25;  // seconds

// One tick at the game time `now`.
void roomTimerTick(std::uint32_t now);
// Starts and stops the run-loop timer of the calling thread.
void roomTimerStart();
void roomTimerStop();
