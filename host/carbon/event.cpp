// Event objects and their parameters.
#include <algorithm>
#include <cstring>
#include <new>

#include "cf_time.h"
#include "event_internal.h"

using carbonhost::kNoErr;
using carbonhost::kParamErr;

// Makes reference-counted events and keeps their parameters as named, typed byte copies inside
// them. CreateEvent hands its caller the first reference, and the event is deleted when
// ReleaseEvent drops the last one. Setting and getting a parameter both search by name through
// FindParameter, so an event holds at most one parameter of each name.
EventTime GetCurrentEventTime() { return std::chrono::duration<double>(cfhost::TimerNow().time_since_epoch()).count(); }

OSStatus CreateEvent(void*, std::uint32_t eventClass, std::uint32_t eventKind, EventTime when, EventAttributes,
                     EventRef* outEvent) {
  // A `when` of zero stands for the current time.
  if (outEvent == nullptr) return kParamErr;
  *outEvent = new (std::nothrow) OpaqueEventRef{eventClass, eventKind, when != 0 ? when : GetCurrentEventTime(), 1, false, {}};
  return *outEvent != nullptr ? kNoErr : carbonhost::kMemFullErr;
}

EventRef RetainEvent(EventRef event) {
  // Relaxed order is enough, since the caller must already hold a reference that keeps the event
  // alive.
  if (event != nullptr) event->references.fetch_add(1, std::memory_order_relaxed);
  return event;
}

void ReleaseEvent(EventRef event) {
  // fetch_sub returns the count before the decrement, so 1 means this was the last reference.
  // Acquire-release order makes other threads' earlier writes visible before the delete.
  if (event != nullptr && event->references.fetch_sub(1, std::memory_order_acq_rel) == 1) delete event;
}

std::uint32_t GetEventClass(EventRef event) { return event != nullptr ? event->eventClass : 0; }
std::uint32_t GetEventKind(EventRef event) { return event != nullptr ? event->eventKind : 0; }
EventTime GetEventTime(EventRef event) { return event != nullptr ? event->time : 0; }

// The pointer leads into the vector and goes stale once a parameter is added.
carbonhost::EventParameter* OpaqueEventRef::FindParameter(EventParamName name) {
  const auto it = std::find_if(parameters.begin(), parameters.end(),
                               [name](const carbonhost::EventParameter& p) { return p.name == name; });
  return it != parameters.end() ? &*it : nullptr;
}

OSStatus SetEventParameter(EventRef event, EventParamName name, EventParamType type, unsigned long size,
                           const void* data) {
  // Null data is allowed with size 0 and stores an empty parameter.
  if (event == nullptr || (data == nullptr && size > 0)) return kParamErr;
  const auto* bytes = static_cast<const std::uint8_t*>(data);
  // The bytes are copied before the old value is replaced, so data may point into the parameter
  // being set.
  carbonhost::EventParameter parameter{name, type, std::vector<std::uint8_t>(bytes, bytes + size)};
  carbonhost::EventParameter* held = event->FindParameter(name);
  if (held != nullptr) {
    *held = std::move(parameter);
  } else {
    event->parameters.push_back(std::move(parameter));
  }
  return kNoErr;
}

OSStatus GetEventParameter(EventRef event, EventParamName name, EventParamType desiredType, EventParamType* actualType,
                           unsigned long bufferSize, unsigned long* actualSize, void* data) {
  if (event == nullptr) return kParamErr;
  const carbonhost::EventParameter* parameter = event->FindParameter(name);
  if (parameter == nullptr) return eventParameterNotFoundErr;
  // The types must be equal; no conversion is tried.
  if (parameter->type != desiredType) return carbonhost::kCoercionFailErr;
  if (actualType != nullptr) *actualType = parameter->type;
  if (actualSize != nullptr) *actualSize = parameter->bytes.size();
  if (data != nullptr && !parameter->bytes.empty()) {
    // A short buffer gets what fits and the call still succeeds: with 16 bytes held and room for
    // 4, 4 are copied and actualSize is 16.
    std::memcpy(data, parameter->bytes.data(), std::min<std::size_t>(bufferSize, parameter->bytes.size()));
  }
  return kNoErr;
}
