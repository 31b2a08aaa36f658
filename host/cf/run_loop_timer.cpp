// Run-loop timers: creation, invalidation and release. Run loops fire them
// (run_loop.cpp).
#include "run_loop_internal.h"

using cfhost::Clock;
using cfhost::DurationFromSeconds;

CFRunLoopTimerRef CFRunLoopTimerCreate(CFTimeInterval delay, CFTimeInterval interval, CFRunLoopTimerCallBack callout,
                                       const CFRunLoopTimerContext* context) {
  if (callout == nullptr) return nullptr;
  Clock::duration period = DurationFromSeconds(interval);
  // An interval too short for the clock still makes a periodic timer.
  if (interval > 0 && period == Clock::duration::zero()) period = Clock::duration(1);
  return new CFRunLoopTimer(cfhost::TimerNow() + DurationFromSeconds(delay), period, callout,
                            context != nullptr ? context->info : nullptr);
}

void CFRunLoopTimerInvalidate(CFRunLoopTimerRef timer) {
  if (timer == nullptr) return;
  std::lock_guard guard(cfhost::RunLoopLock());
  timer->valid = false;
  if (timer->owner != nullptr) cfhost::WakeRunLoopLocked(timer->owner);
}

bool CFRunLoopTimerIsValid(CFRunLoopTimerRef timer) {
  if (timer == nullptr) return false;
  std::lock_guard guard(cfhost::RunLoopLock());
  return timer->valid;
}

void CFRelease(CFRunLoopTimerRef timer) {
  if (timer != nullptr) timer->Release();
}
