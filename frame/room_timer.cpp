#include "room_timer.h"

#include "CFRunLoop.h"
#include "game_clock.h"
#include "game_time.h"
#include "room_move_queue.h"

namespace {

CFRunLoopTimerRef gTimer = nullptr;

void onTimer(CFRunLoopTimerRef /*timer*/, void* /*info*/) { roomTimerTick(getGameTime()); }

}  // namespace

void roomTimerTick(std::uint32_t now) {
  if (roomMoveQueueHeld()) return;
  GTCtimerProc(now);
  // Posts, status lines and texts are all handled; a move ends the tick. A
  // move held back goes to the end of the queue: one pass at most.
  for (int waiting = roomMoveQueueLength(); waiting > 0 && !roomMoveQueueHeld(); --waiting) {
    if (roomMoveQueueProcessNext() == 0) break;
  }
}

void roomTimerStart() {
  if (gTimer != nullptr) return;
  gTimer = CFRunLoopTimerCreate(kRoomTimerInterval, kRoomTimerInterval, onTimer, nullptr);
  CFRunLoopAddTimer(CFRunLoopGetCurrent(), gTimer);
}

void roomTimerStop() {
  if (gTimer == nullptr) return;
  CFRunLoopTimerInvalidate(gTimer);
  CFRelease(gTimer);
  gTimer = nullptr;
}
