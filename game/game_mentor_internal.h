// What the mentor's tasks share inside the game model.
#pragma once

#include <cstdint>

#include "game_record.h"
#include "xboard.h"

// The third seat's engine link (null when none).
WB_ENGINE* mentorLink(const tag_GAME& game);
// Brings the mentor's engine to the game's position: start, moves to the
// current one.
void mentorSyncWithGame(tag_GAME& game);
// Sets the level (moves, seconds) and wakes the engine for the game's side
// to move with the centiseconds on both clocks.
void mentorThink(tag_GAME& game, int seconds, std::int32_t centiseconds, int moves);
// The mentor's thinking time for the caller's time: two thirds of it, at
// least a second.
int mentorSeconds(int seconds);
