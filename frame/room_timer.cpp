#include "room_timer.h"

#include "CFRunLoop.h"
#include "CProcessUtilities.h"
#include "game_clock.h"
#include "game_time.h"
#include "notation_window.h"
#include "room_move_queue.h"
#include "room_standins.h"
#include "startup_standins.h"
#include "window_manager.h"

namespace {

// Cooperative threads, Carbon events, movies and the activity report.
constexpr unsigned long kYieldEverything = 15;
constexpr int kNotationWindow = 6;

CFRunLoopTimerRef gTimer = nullptr;

void onTimer(CFRunLoopTimerRef /*timer*/, void* /*info*/) { roomTimerTick(getGameTime()); }

}  // namespace

void roomTimerTick(std::uint32_t now) {
  // The yield between entries may run the event loop; a tick that starts
  // inside it would hand out entries out of turn.
  static bool ticking = false;
  if (ticking) return;
  ticking = true;
  // One pass over what waits: a move the game model puts back goes to the
  // end of the queue and waits for the next tick, and a move played ends
  // the pass, so the tick never spins inside one timer message.
  for (int waiting = roomMoveQueueLength(); waiting > 0 && !roomMoveQueueHeld(); --waiting) {
    CProcessUtilities::Yield(kYieldEverything);
    if (roomMoveQueueProcessNext() == 0) break;
  }
  if (!roomMoveQueueHeld()) {
    GTCtimerProc(now);
    mldUpdateClock(mwGetWindow(kNotationWindow), 0);
  }
  ticking = false;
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
