// Inside the game model: bringing a game's board and side to move in step
// with its move tree's cursor.
#pragma once

#include "game_record.h"

// Sets the board to the start position and makes the moves from the start
// to the tree's current node, toggling the side once per move.
void syncBoardWithTree(tag_GAME& game);
