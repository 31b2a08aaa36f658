/*
 * A locked first-in, first-out queue between the threads that add moves and the one that hands
 * them on. The lock covers only the deque and the hold flag; payloads are handled after it is
 * released. The flag is merely kept here: roomMoveQueueProcessNext does not look at it, so its
 * caller must.
 */
#include "room_move_queue.h"

#include <cstring>
#include <deque>
#include <mutex>
#include <new>

#include "game_engine.h"
#include "game_services.h"

namespace {

// Plain pointers without a destructor: copying an entry does not copy its payloads, so they must
// be handed on or freed through one copy only.
struct QueueEntry {
  GUID game;
  int seat;
  CHESSMOVE* move;
  ENGINE_POST* post;
  ENGINE_STAT* stat;
  char* text;
};

std::mutex gQueueLock;
std::deque<QueueEntry> gQueue;
bool gHeld = false;

void freePayloads(QueueEntry& entry) {
  MVdelMove(entry.move);
  gameRelease(entry.post);
  gameRelease(entry.stat);
  gameRelease(entry.text);
}

}  // namespace

int roomMoveQueueAdd(const GUID* game, int seat, CHESSMOVE* move, ENGINE_POST* post, ENGINE_STAT* stat, char* text) {
  if (game == nullptr) return 0;
  std::lock_guard<std::mutex> lock(gQueueLock);
  // A failed push_back leaves the deque unchanged, so on 0 the payloads still belong to the
  // caller.
  try {
    gQueue.push_back(QueueEntry{*game, seat, move, post, stat, text});
  } catch (const std::bad_alloc&) {
    return 0;
  }
  return 1;
}

int roomMoveQueueProcessNext() {
  QueueEntry entry{};
  {
    std::lock_guard<std::mutex> lock(gQueueLock);
    if (gQueue.empty()) return 0;
    entry = gQueue.front();
    gQueue.pop_front();
  }
  // Called after the lock is released: the mutex is not recursive, so a handler that queues
  // another move would otherwise deadlock.
  return gameEngineHandleMsgQueue(&entry.game, entry.seat, entry.move, entry.post, entry.stat, entry.text);
}

int roomMoveQueueFlush(const GUID* game) {
  std::deque<QueueEntry> dropped;
  {
    std::lock_guard<std::mutex> lock(gQueueLock);
    std::deque<QueueEntry> kept;
    // Splits the queue in one pass, so the entries kept stay in arrival order.
    for (QueueEntry& entry : gQueue) {
      if (game == nullptr || roomMoveQueueCompareMsgID(game, &entry.game)) dropped.push_back(entry);
      else kept.push_back(entry);
    }
    gQueue.swap(kept);
  }
  for (QueueEntry& entry : dropped) freePayloads(entry);
  return 1;
}

void roomMoveQueueHold(int hold) {
  std::lock_guard<std::mutex> lock(gQueueLock);
  gHeld = hold != 0;
}

bool roomMoveQueueHeld() {
  std::lock_guard<std::mutex> lock(gQueueLock);
  return gHeld;
}

int roomMoveQueueCompareMsgID(const GUID* key, const GUID* entryGame) {
  if (key == nullptr || entryGame == nullptr) return 0;
  static const GUID kNobody{};
  // Entries queued under the all-zero identifier match no key, so only a flush with null drops
  // them.
  if (std::memcmp(key, &kNobody, sizeof(GUID)) == 0) return 0;
  return std::memcmp(key, entryGame, sizeof(GUID)) == 0 ? 1 : 0;
}

int roomMoveQueueLength() {
  std::lock_guard<std::mutex> lock(gQueueLock);
  return static_cast<int>(gQueue.size());
}
