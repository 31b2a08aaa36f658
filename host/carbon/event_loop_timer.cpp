// Event-loop timers on run-loop timers. A run-loop timer that has fired
// once is spent, so arming an event-loop timer again gives it a new one.
#include <new>

#include "event_internal.h"

using carbonhost::kNoErr;
using carbonhost::kParamErr;

struct __EventLoopTimer {
  CFRunLoopRef runLoop;
  EventTimerInterval interval;
  EventLoopTimerUPP proc;
  void* userData;
  CFRunLoopTimerRef armed = nullptr;
};

namespace {

void Disarm(__EventLoopTimer* timer) {
  if (timer->armed == nullptr) return;
  CFRunLoopTimerInvalidate(timer->armed);
  CFRelease(timer->armed);
  timer->armed = nullptr;
}

// The procedure may re-arm or remove the timer: it is not touched after.
void Fire(CFRunLoopTimerRef, void* info) {
  auto* timer = static_cast<__EventLoopTimer*>(info);
  timer->proc(timer, timer->userData);
}

bool Arm(__EventLoopTimer* timer, EventTimerInterval delay) {
  Disarm(timer);
  const CFRunLoopTimerContext context{timer};
  timer->armed = CFRunLoopTimerCreate(delay, timer->interval, Fire, &context);
  if (timer->armed == nullptr) return false;
  CFRunLoopAddTimer(timer->runLoop, timer->armed);
  return true;
}

}  // namespace

OSStatus InstallEventLoopTimer(EventLoopRef loop, EventTimerInterval delay, EventTimerInterval interval,
                               EventLoopTimerUPP proc, void* userData, EventLoopTimerRef* outTimer) {
  if (loop == nullptr || loop->runLoop == nullptr || proc == nullptr || outTimer == nullptr) return kParamErr;
  auto* timer = new (std::nothrow) __EventLoopTimer{loop->runLoop, interval > 0 ? interval : 0, proc, userData};
  if (timer == nullptr || !Arm(timer, delay)) {
    delete timer;
    return carbonhost::kMemFullErr;
  }
  *outTimer = timer;
  return kNoErr;
}

OSStatus RemoveEventLoopTimer(EventLoopTimerRef timer) {
  if (timer == nullptr) return kParamErr;
  Disarm(timer);
  delete timer;
  return kNoErr;
}

OSStatus SetEventLoopTimerNextFireTime(EventLoopTimerRef timer, EventTimerInterval nextFire) {
  if (timer == nullptr) return kParamErr;
  if (nextFire < 0) {
    Disarm(timer);
    return kNoErr;
  }
  return Arm(timer, nextFire) ? kNoErr : carbonhost::kMemFullErr;
}
