// The event loop: the run loop of the thread, with queued events received
// and dispatched on top of it.
#include "event_internal.h"

namespace {

// Runs of RunApplicationEventLoop in progress, and how many of them have
// been asked to end.
int gApplicationLoopDepth = 0;
int gQuitsPending = 0;

}  // namespace

bool carbonhost::ApplicationLoopQuitting() { return gQuitsPending > 0; }

EventLoopRef GetCurrentEventLoop() {
  thread_local OpaqueEventLoopRef loop{CFRunLoopGetCurrent()};
  return &loop;
}

void RunApplicationEventLoop() {
  ++gApplicationLoopDepth;
  for (;;) {
    EventRef event = nullptr;
    const OSStatus status = ReceiveNextEvent(0, nullptr, kEventDurationForever, true, &event);
    if (status == eventLoopQuitErr) break;
    if (event != nullptr) {
      SendEventToEventTarget(event, GetEventDispatcherTarget());
      ReleaseEvent(event);
    }
  }
  --gQuitsPending;
  --gApplicationLoopDepth;
}

void QuitApplicationEventLoop() {
  if (gQuitsPending < gApplicationLoopDepth) ++gQuitsPending;
  CFRunLoopWakeUp(GetCurrentEventLoop()->runLoop);
}

OSStatus RunCurrentEventLoop(EventTimeout timeout) {
  const bool forever = timeout < 0;
  const EventTime end = GetCurrentEventTime() + timeout;
  for (;;) {
    const EventTime left = end - GetCurrentEventTime();
    CFRunLoopRunOneTurn(forever ? 3600.0 : left);
    if (carbonhost::ApplicationLoopQuitting()) return eventLoopQuitErr;
    if (!forever && GetCurrentEventTime() >= end) return eventLoopTimedOutErr;
  }
}
