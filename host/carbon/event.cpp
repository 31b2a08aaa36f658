// Event objects.
#include <new>

#include "cf_time.h"
#include "event_internal.h"

using carbonhost::kNoErr;
using carbonhost::kParamErr;

EventTime GetCurrentEventTime() {
  return std::chrono::duration<double>(cfhost::TimerNow().time_since_epoch()).count();
}

OSStatus CreateEvent(void*, std::uint32_t eventClass, std::uint32_t eventKind, EventTime when, EventAttributes,
                     EventRef* outEvent) {
  if (outEvent == nullptr) return kParamErr;
  *outEvent = new (std::nothrow) OpaqueEventRef{eventClass, eventKind, when != 0 ? when : GetCurrentEventTime()};
  return *outEvent != nullptr ? kNoErr : carbonhost::kMemFullErr;
}

EventRef RetainEvent(EventRef event) {
  if (event != nullptr) event->references.fetch_add(1, std::memory_order_relaxed);
  return event;
}

void ReleaseEvent(EventRef event) {
  if (event != nullptr && event->references.fetch_sub(1, std::memory_order_acq_rel) == 1) delete event;
}

std::uint32_t GetEventClass(EventRef event) { return event != nullptr ? event->eventClass : 0; }
std::uint32_t GetEventKind(EventRef event) { return event != nullptr ? event->eventKind : 0; }
EventTime GetEventTime(EventRef event) { return event != nullptr ? event->time : 0; }
