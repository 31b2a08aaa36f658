// Event targets and their handler chains.
#include <algorithm>
#include <memory>
#include <vector>

#include "event_internal.h"

using carbonhost::kNoErr;
using carbonhost::kParamErr;

struct OpaqueEventHandlerRef {
  OpaqueEventTargetRef* target;
  EventHandlerUPP proc;
  std::vector<EventTypeSpec> types;
  void* userData;
  bool removed = false;

  bool Takes(EventRef event) const {
    return std::any_of(types.begin(), types.end(), [event](const EventTypeSpec& type) {
      return type.eventClass == event->eventClass && type.eventKind == event->eventKind;
    });
  }
};

struct OpaqueEventTargetRef {
  std::vector<std::shared_ptr<OpaqueEventHandlerRef>> handlers;  // newest first
  OpaqueEventTargetRef* next = nullptr;                         // where unhandled events go on
};

// One dispatch: the handlers that may take the event, in order, and how
// far the dispatch has come. Holding them keeps handlers removed meanwhile
// alive until the dispatch ends.
struct OpaqueEventHandlerCallRef {
  std::vector<std::shared_ptr<OpaqueEventHandlerRef>> chain;
  size_t next = 0;
};

namespace {

OSStatus CallFrom(OpaqueEventHandlerCallRef& call, EventRef event) {
  while (call.next < call.chain.size()) {
    const std::shared_ptr<OpaqueEventHandlerRef> handler = call.chain[call.next++];
    if (handler->removed) continue;
    const OSStatus status = handler->proc(&call, event, handler->userData);
    if (status != eventNotHandledErr) return status;
  }
  return eventNotHandledErr;
}

}  // namespace

EventTargetRef GetApplicationEventTarget() {
  static OpaqueEventTargetRef* application = new OpaqueEventTargetRef;
  return application;
}

EventTargetRef GetEventDispatcherTarget() {
  static OpaqueEventTargetRef* dispatcher = [] {
    auto* made = new OpaqueEventTargetRef;
    made->next = GetApplicationEventTarget();
    return made;
  }();
  return dispatcher;
}

OSStatus InstallEventHandler(EventTargetRef target, EventHandlerUPP handler, std::uint32_t numTypes,
                             const EventTypeSpec* list, void* userData, EventHandlerRef* outRef) {
  if (target == nullptr || handler == nullptr || (numTypes != 0 && list == nullptr)) return kParamErr;
  auto installed = std::make_shared<OpaqueEventHandlerRef>(
      OpaqueEventHandlerRef{target, handler, std::vector<EventTypeSpec>(list, list + numTypes), userData});
  target->handlers.insert(target->handlers.begin(), installed);
  if (outRef != nullptr) *outRef = installed.get();
  return kNoErr;
}

OSStatus RemoveEventHandler(EventHandlerRef handler) {
  if (handler == nullptr) return kParamErr;
  auto& handlers = handler->target->handlers;
  const auto it = std::find_if(handlers.begin(), handlers.end(), [handler](const auto& h) { return h.get() == handler; });
  if (it == handlers.end()) return kParamErr;
  handler->removed = true;
  handlers.erase(it);
  return kNoErr;
}

OSStatus SendEventToEventTarget(EventRef event, EventTargetRef target) {
  if (event == nullptr || target == nullptr) return kParamErr;
  const EventRef held = RetainEvent(event);
  OpaqueEventHandlerCallRef call;
  for (OpaqueEventTargetRef* t = target; t != nullptr; t = t->next) {
    for (const auto& handler : t->handlers) {
      if (handler->Takes(event)) call.chain.push_back(handler);
    }
  }
  const OSStatus status = CallFrom(call, event);
  ReleaseEvent(held);
  return status;
}

OSStatus CallNextEventHandler(EventHandlerCallRef nextHandler, EventRef event) {
  if (nextHandler == nullptr || event == nullptr) return kParamErr;
  return CallFrom(*nextHandler, event);
}
