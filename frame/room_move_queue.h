// The room move queue: what engines send waits here, in arrival order,
// until the room timer hands it to the game model on the main thread. An
// entry owns its four payloads (game allocator blocks). The queue may be
// filled from any thread; it is one hold flag, not a count.
#pragma once

#include "game_record.h"

// Queues an entry, taking the payloads; 0 (the caller keeps them) when the
// entry cannot be allocated.
int roomMoveQueueAdd(const GUID* game, int seat, CHESSMOVE* move, ENGINE_POST* post, ENGINE_STAT* stat, char* text);
// Hands the oldest entry to the game model (gameEngineHandleMsgQueue) and
// answers its result; 0 when the queue is empty.
int roomMoveQueueProcessNext();
// Frees the entries of that game (every entry for null). 1.
int roomMoveQueueFlush(const GUID* game);
// While held the room timer hands nothing out and runs no clocks.
void roomMoveQueueHold(int hold);
bool roomMoveQueueHeld();
// Whether the entry is the game's: an all-zero identifier is nobody's.
int roomMoveQueueCompareMsgID(const GUID* key, const GUID* entryGame);
// Entries waiting.
int roomMoveQueueLength();
