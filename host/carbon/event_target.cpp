// Event targets and their handler chains.
#include <algorithm>
#include <memory>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "event_internal.h"

using carbonhost::kNoErr;
using carbonhost::kParamErr;

// Routes events through chains of handlers attached to targets. SendEventToEventTarget walks from
// one target to the next, gathers the handlers that take the event into one call record, and runs
// them until one returns something other than eventNotHandledErr. A handler can run the rest of
// the chain itself through CallNextEventHandler, which advances the same record. Targets own their
// handlers by shared pointer, while callers hold raw pointers that the registry checks. Removal
// also sets a flag, so a dispatch already under way skips the handler.
struct OpaqueEventHandlerRef {
  OpaqueEventTargetRef* target;
  EventHandlerUPP proc;
  std::vector<EventTypeSpec> types;
  void* userData;
  bool removed = false;

  // Class and kind must both match. A handler with no types takes nothing until
  // AddEventTypesToHandler gives it some.
  bool Takes(EventRef event) const {
    return std::any_of(types.begin(), types.end(), [event](const EventTypeSpec& type) {
      return type.eventClass == event->eventClass && type.eventKind == event->eventKind;
    });
  }
};

struct OpaqueEventTargetRef {
  std::vector<std::shared_ptr<OpaqueEventHandlerRef>> handlers;  // newest first
  // Not owned; DisposeObjectEventTarget repairs the links that lead to a target before destroying
  // it.
  OpaqueEventTargetRef* next = nullptr;                          // where unhandled events go on
};

// One dispatch: the handlers that may take the event, in order, and how
// far the dispatch has come. Holding them keeps handlers removed meanwhile
// alive until the dispatch ends.
struct OpaqueEventHandlerCallRef {
  std::vector<std::shared_ptr<OpaqueEventHandlerRef>> chain;
  // Shared by nested calls: it is the index of the handler to try next, however deep the calls
  // are.
  size_t next = 0;
};

namespace {

bool SameType(const EventTypeSpec& a, const EventTypeSpec& b) {
  return a.eventClass == b.eventClass && a.eventKind == b.eventKind;
}

// What the Event Manager knows to be alive. Handlers and targets are used
// on the main thread only. Never destroyed: handlers may be removed by
// static destructors.
struct Registry {
  // Lookups compare addresses only, so a handle to a removed handler can be tested without being
  // read.
  std::unordered_set<const OpaqueEventHandlerRef*> handlers;  // installed, not yet removed
  std::unordered_set<const OpaqueEventTargetRef*> targets;
  // Owns the targets of objects, keyed by the object's address. The application and dispatcher
  // targets are not in here.
  std::unordered_map<const void*, std::unique_ptr<OpaqueEventTargetRef>> objectTargets;
};

Registry& TheRegistry() {
  static Registry* registry = new Registry;
  return *registry;
}

OpaqueEventTargetRef* NewTarget(OpaqueEventTargetRef* next) {
  auto* target = new OpaqueEventTargetRef;
  target->next = next;
  // Every target made here is registered, which is what lets PostTargetOf recognise it later.
  TheRegistry().targets.insert(target);
  return target;
}

// A handler's types are a set: a type it has already is not added again.
void AddTypes(OpaqueEventHandlerRef& handler, std::uint32_t numTypes, const EventTypeSpec* list) {
  for (std::uint32_t i = 0; i < numTypes; ++i) {
    if (std::none_of(handler.types.begin(), handler.types.end(),
                     [&](const EventTypeSpec& type) { return SameType(type, list[i]); })) {
      handler.types.push_back(list[i]);
    }
  }
}

bool IsInstalled(EventHandlerRef handler) { return TheRegistry().handlers.count(handler) != 0; }

// The post target an event names, when that target still exists.
OpaqueEventTargetRef* PostTargetOf(EventRef event) {
  EventTargetRef target = nullptr;
  if (GetEventParameter(event, kEventParamPostTarget, typeEventTargetRef, nullptr, sizeof target, nullptr, &target) !=
      kNoErr) {
    return nullptr;
  }
  // The target may have been disposed of between posting and dispatch, so its pointer is looked up
  // before use.
  return TheRegistry().targets.count(target) != 0 ? target : nullptr;
}

OpaqueEventTargetRef* NextTarget(OpaqueEventTargetRef* target, EventRef event) {
  // Only the dispatcher looks at the event's post target, which then takes the place of its usual
  // next target.
  if (target != GetEventDispatcherTarget()) return target->next;
  OpaqueEventTargetRef* postTarget = PostTargetOf(event);
  return postTarget != nullptr ? postTarget : target->next;
}

OSStatus CallFrom(OpaqueEventHandlerCallRef& call, EventRef event) {
  while (call.next < call.chain.size()) {
    // The index moves on before the call, so a handler that calls CallNextEventHandler reaches its
    // successor and not itself. In a chain of A and B, A's nested call runs B; if A then returns
    // eventNotHandledErr, the loop here finds nothing left and B is not run twice.
    const std::shared_ptr<OpaqueEventHandlerRef> handler = call.chain[call.next++];
    if (handler->removed) continue;
    const OSStatus status = handler->proc(&call, event, handler->userData);
    if (status != eventNotHandledErr) return status;
  }
  return eventNotHandledErr;
}

EventTargetRef ObjectTarget(const void* object) {
  if (object == nullptr) return nullptr;
  std::unique_ptr<OpaqueEventTargetRef>& target = TheRegistry().objectTargets[object];
  // An object's target is made on first request and goes on to the application target by default;
  // later requests return the same one until it is disposed of.
  if (target == nullptr) target.reset(NewTarget(GetApplicationEventTarget()));
  return target.get();
}

}  // namespace

EventTargetRef GetApplicationEventTarget() {
  // With no next target, the walk ends here unless SetNextEventTarget gives it one.
  static OpaqueEventTargetRef* application = NewTarget(nullptr);
  return application;
}

EventTargetRef GetEventDispatcherTarget() {
  static OpaqueEventTargetRef* dispatcher = NewTarget(GetApplicationEventTarget());
  return dispatcher;
}

// All three kinds of object share one map, so the address alone decides which target is returned.
EventTargetRef HIObjectGetEventTarget(HIObjectRef object) { return ObjectTarget(object); }
EventTargetRef GetControlEventTarget(ControlRef control) { return ObjectTarget(control); }
EventTargetRef GetWindowEventTarget(WindowRef window) { return ObjectTarget(window); }

void carbonhost::SetNextEventTarget(EventTargetRef target, EventTargetRef next) {
  if (target != nullptr) target->next = next;
}

void carbonhost::DisposeObjectEventTarget(const void* object) {
  Registry& registry = TheRegistry();
  const auto it = registry.objectTargets.find(object);
  if (it == registry.objectTargets.end()) return;
  OpaqueEventTargetRef* target = it->second.get();
  for (const auto& handler : target->handlers) {
    // A dispatch in progress may still hold these handlers; the flag stops it from calling them.
    handler->removed = true;
    registry.handlers.erase(handler.get());
  }
  registry.targets.erase(target);
  // An object target that led here falls back to the application target. The application's own
  // link is cleared instead, as falling back would point it at itself.
  for (OpaqueEventTargetRef* other : {GetApplicationEventTarget(), GetEventDispatcherTarget()}) {
    if (other->next == target) other->next = nullptr;
  }
  for (const auto& [owner, other] : registry.objectTargets) {
    if (other->next == target) other->next = GetApplicationEventTarget();
  }
  // Destroys the target, so it comes after every use of the raw pointer and after the links are
  // mended.
  registry.objectTargets.erase(it);
}

OSStatus InstallEventHandler(EventTargetRef target, EventHandlerUPP handler, std::uint32_t numTypes,
                             const EventTypeSpec* list, void* userData, EventHandlerRef* outRef) {
  if (target == nullptr || handler == nullptr || (numTypes != 0 && list == nullptr)) return kParamErr;
  auto installed = std::make_shared<OpaqueEventHandlerRef>(OpaqueEventHandlerRef{target, handler, {}, userData});
  AddTypes(*installed, numTypes, list);
  // Inserting at the front makes the newest handler the first to see an event.
  target->handlers.insert(target->handlers.begin(), installed);
  TheRegistry().handlers.insert(installed.get());
  // The handle is a plain pointer; the target keeps the ownership, and the handle is good until
  // removal or disposal of the target.
  if (outRef != nullptr) *outRef = installed.get();
  return kNoErr;
}

OSStatus RemoveEventHandler(EventHandlerRef handler) {
  // A second removal fails here before the handler's memory is read.
  if (handler == nullptr || !IsInstalled(handler)) return kParamErr;
  TheRegistry().handlers.erase(handler);
  // The flag must be set before the erase, which may drop the last reference and free the handler.
  handler->removed = true;
  std::erase_if(handler->target->handlers, [handler](const auto& h) { return h.get() == handler; });
  return kNoErr;
}

OSStatus AddEventTypesToHandler(EventHandlerRef handler, std::uint32_t numTypes, const EventTypeSpec* list) {
  if (handler == nullptr || !IsInstalled(handler) || (numTypes != 0 && list == nullptr)) return kParamErr;
  AddTypes(*handler, numTypes, list);
  return kNoErr;
}

OSStatus RemoveEventTypesFromHandler(EventHandlerRef handler, std::uint32_t numTypes, const EventTypeSpec* list) {
  if (handler == nullptr || !IsInstalled(handler) || (numTypes != 0 && list == nullptr)) return kParamErr;
  for (std::uint32_t i = 0; i < numTypes; ++i) {
    // A handler that loses all its types stays installed and can be given new ones.
    std::erase_if(handler->types, [&](const EventTypeSpec& type) { return SameType(type, list[i]); });
  }
  return kNoErr;
}

OSStatus SendEventToEventTarget(EventRef event, EventTargetRef target) {
  if (event == nullptr || target == nullptr) return kParamErr;
  // Keeps the event alive even if a handler releases the caller's reference.
  const EventRef held = RetainEvent(event);
  OpaqueEventHandlerCallRef call;
  std::vector<const OpaqueEventTargetRef*> visited;  // a containment loop ends the walk
  for (OpaqueEventTargetRef* t = target; t != nullptr; t = NextTarget(t, event)) {
    if (std::find(visited.begin(), visited.end(), t) != visited.end()) break;
    visited.push_back(t);
    for (const auto& handler : t->handlers) {
      // Types are checked only while the chain is gathered, so handlers installed or types changed
      // during the dispatch do not affect it. Targets are no longer needed once the walk is over,
      // so a handler may dispose of one.
      if (handler->Takes(event)) call.chain.push_back(handler);
    }
  }
  const OSStatus status = CallFrom(call, event);
  ReleaseEvent(held);
  return status;
}

OSStatus CallNextEventHandler(EventHandlerCallRef nextHandler, EventRef event) {
  if (nextHandler == nullptr || event == nullptr) return kParamErr;
  // The call record lives on the stack of SendEventToEventTarget, so a handler must not keep it
  // beyond that dispatch.
  return CallFrom(*nextHandler, event);
}
