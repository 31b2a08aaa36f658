// Walking a game's move tree: every operation that moves the tree's cursor
// makes or takes back the moves on the game's board and toggles the side
// to move once per ply, so that the board always shows the start position
// plus the moves from the start to the current node. Also the main line as
// arrays of moves, for engines, printing and export.
#pragma once

#include <cstdint>

#include "game_record.h"

// Adding. The caller's move (a legal move of the side to move) is made on
// the board, which fills its undo fields and its repetition signature, and
// added to the tree: below the current node as the main line (an equal
// child is made the main line instead), as the last alternative there
// (Appended), or beside the current node (Alternate: the caller has taken
// the current move back on the board first). The stored move, or 1, is the
// answer; null or 0 with board and tree unchanged when memory runs out.
CHESSMOVE* gameMoveAdd(tag_GAME* game, CHESSMOVE* move);
int gameMoveAddAppended(tag_GAME* game, CHESSMOVE* move);
int gameMoveAddAlternate(tag_GAME* game, CHESSMOVE* move);

// Stepping. Forward makes the next main-line move (null at the end of the
// line); Back takes the current move back and returns it (null at the
// start).
CHESSMOVE* gameMoveForward(tag_GAME* game);
CHESSMOVE* gameMoveBack(tag_GAME* game);
// Walks back along the current path or forward along its continuation to
// the index; false, having moved nothing, when the line does not reach it.
bool gameMoveNth(tag_GAME* game, int index);
// The same, answering the move at the new current node.
CHESSMOVE* gameMoveSetByIndex(tag_GAME* game, int index);

// Alternatives at the current move's ply. NextAlternate makes the next
// alternative the main line and plays it in place of the current move;
// IthAlternate plays the i-th of the current move and its siblings (0 the
// main line) without reordering. Answers 1 or the move; 0 or null when the
// alternative does not exist (the board then still matches the cursor).
int gameMoveNextAlternate(tag_GAME* game);
CHESSMOVE* gameMoveNextAltSet(tag_GAME* game);
int gameMoveIthAlternate(tag_GAME* game, int i);
CHESSMOVE* gameMoveIthAltSet(tag_GAME* game, int i);
CHESSMOVE* gameMoveIthAlt(tag_GAME* game, int i);
int gameMoveAltCount(tag_GAME* game);

// Reading.
int gameMoveCurrentIndex(tag_GAME* game);
int gameMoveCount(tag_GAME* game);  // main-line moves
CHESSMOVE* gameMoveGetLast(tag_GAME* game);  // the current move
CHESSMOVE* gameMoveNext(tag_GAME* game);
CHESSMOVE* gameMoveGetByIndex(tag_GAME* game, int index);

// Replaces the tree by an empty one and the board by the start position
// (the caller sets the side to move); false, changing nothing, when memory
// runs out.
bool gameMoveDeleteAll(tag_GAME* game);

// The text of move `index` (from 1) of the line through the current move,
// written into buffer (kMoveTextSize bytes), without moving the cursor. In
// the game's own notation the move's cached text is used, made first when
// it is empty. Null for a bad index or buffer.
char* gameMoveNotationString(tag_GAME* game, int index, int notation, char* buffer);
// The advice text of the current move; at the start position the game's.
const char* gameMoveAdviceGet(tag_GAME* game);

// Copies the main line into the caller's array, the annotation pointers
// null, under the tree's lock. count receives its length and currentIndex
// the cursor's index; 0 when the line is longer than capacity (nothing
// copied), else 1.
int gameMoveListArrayCopy(tag_GAME* game, CHESSMOVE* array, int capacity, int* count, int* currentIndex);
// A new array of the whole main line, each record with its own annotation
// texts (count receives the length); null when memory runs out. Freed with
// gameMoveListArrayDestroy, which also sets the pointer to null.
CHESSMOVE* gameMoveListArrayCreate(tag_GAME* game, int* count);
void gameMoveListArrayDestroy(CHESSMOVE** array);
// Merges the moves into the tree so that they become the main line, puts
// the cursor back at its index (or as near as the line allows) and the
// board with it; false when memory ran out on the way.
bool gameMoveAddFromArray(tag_GAME* game, const CHESSMOVE* moves, int count);
