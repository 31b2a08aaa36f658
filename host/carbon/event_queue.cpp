// The application's event queue. Other threads may post to it; the main
// thread receives from it while its run loop turns.
#include <algorithm>
#include <deque>
#include <mutex>

#include "cf_time.h"
#include "event_internal.h"

using carbonhost::kNoErr;
using carbonhost::kParamErr;

struct OpaqueEventQueueRef {
  struct Entry {
    EventRef event;
    EventPriority priority;
  };
  std::mutex lock;
  std::deque<Entry> entries;  // highest priority first
  CFRunLoopRef runLoop;       // woken when an event is posted
};

namespace {

bool Matches(EventRef event, std::uint32_t numTypes, const EventTypeSpec* list) {
  if (numTypes == 0 || list == nullptr) return true;
  return std::any_of(list, list + numTypes, [event](const EventTypeSpec& type) {
    return type.eventClass == event->eventClass && type.eventKind == event->eventKind;
  });
}

// Takes the first matching event out of the queue (pulled: the caller gets
// the queue's reference) or just names it; null when none waits.
EventRef FindEvent(OpaqueEventQueueRef* queue, std::uint32_t numTypes, const EventTypeSpec* list, bool pull) {
  std::lock_guard guard(queue->lock);
  const auto it = std::find_if(queue->entries.begin(), queue->entries.end(),
                               [&](const auto& entry) { return Matches(entry.event, numTypes, list); });
  if (it == queue->entries.end()) return nullptr;
  EventRef event = it->event;
  if (pull) {
    queue->entries.erase(it);
    event->queued = false;
  }
  return event;
}

}  // namespace

EventQueueRef GetMainEventQueue() {
  // Made by the first caller, the main thread, whose run loop it wakes;
  // never destroyed, as events may be posted until the process ends.
  static OpaqueEventQueueRef* queue = [] {
    auto* made = new OpaqueEventQueueRef;
    made->runLoop = CFRetain(CFRunLoopGetCurrent());
    return made;
  }();
  return queue;
}

EventQueueRef GetCurrentEventQueue() { return GetMainEventQueue(); }

OSStatus PostEventToQueue(EventQueueRef queue, EventRef event, EventPriority priority) {
  if (queue == nullptr || event == nullptr) return kParamErr;
  if (event->queued.exchange(true)) return eventAlreadyPostedErr;
  RetainEvent(event);
  {
    std::lock_guard guard(queue->lock);
    const auto after = std::find_if(queue->entries.begin(), queue->entries.end(),
                                    [priority](const auto& entry) { return entry.priority < priority; });
    queue->entries.insert(after, {event, priority});
  }
  CFRunLoopWakeUp(queue->runLoop);
  return kNoErr;
}

std::uint32_t GetNumEventsInQueue(EventQueueRef queue) {
  if (queue == nullptr) return 0;
  std::lock_guard guard(queue->lock);
  return static_cast<std::uint32_t>(queue->entries.size());
}

OSStatus ReceiveNextEvent(std::uint32_t numTypes, const EventTypeSpec* list, EventTimeout timeout, bool pullEvent,
                          EventRef* outEvent) {
  if (outEvent == nullptr) return kParamErr;
  *outEvent = nullptr;
  OpaqueEventQueueRef* queue = GetMainEventQueue();
  const bool forever = timeout < 0;
  const cfhost::Clock::time_point deadline = cfhost::TimerNow() + cfhost::DurationFromSeconds(timeout);
  for (bool turned = false;; turned = true) {
    if (EventRef event = FindEvent(queue, numTypes, list, pullEvent)) {
      *outEvent = event;
      return kNoErr;
    }
    if (carbonhost::ApplicationLoopQuitting()) return eventLoopQuitErr;
    const cfhost::Clock::duration left = deadline - cfhost::TimerNow();
    if (turned && !forever && left <= cfhost::Clock::duration::zero()) return eventLoopTimedOutErr;
    CFRunLoopRunOneTurn(forever ? 3600.0 : std::chrono::duration<double>(left).count());
  }
}

OSStatus FlushEventsMatchingListFromQueue(EventQueueRef queue, std::uint32_t numTypes, const EventTypeSpec* list) {
  if (queue == nullptr || (numTypes != 0 && list == nullptr)) return kParamErr;
  while (EventRef event = FindEvent(queue, numTypes, list, true)) ReleaseEvent(event);
  return kNoErr;
}
