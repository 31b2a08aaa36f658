/*
 * Routes each Carbon event to a virtual operation of the object whose handler received it.
 * EventHandler turns the user data back into the object, DispatchEvent marks a dispatch as running
 * on it, and CallOperation looks up the class and kind in a constant table before falling back to
 * the menu status and DoEvent. The types an object wants are kept in its list, which
 * InstallHandler registers and which AddEvents and RemoveEvents change along with the latest
 * handler. The call reference and the destroyed flag belong to the innermost dispatch, and the
 * destructor reports through that flag.
 */
#include "CCarbonEventHandler.h"

#include <algorithm>
#include <cstdint>

#include "Menus.h"

namespace {

// Event classes and kinds of the operation table, as numbers or as
// four-character codes.
constexpr std::uint32_t Code(std::uint32_t number) { return number; }
// The first letter goes into the highest byte, so "mous" gives 0x6D6F7573. The array size of 5
// admits four characters and the terminator, so a literal of another length does not compile.
// Going through unsigned char keeps a character above 0x7F from spreading its sign over the other
// bytes.
constexpr std::uint32_t Code(const char (&code)[5]) {
  return static_cast<std::uint32_t>(static_cast<unsigned char>(code[0])) << 24 |
         static_cast<std::uint32_t>(static_cast<unsigned char>(code[1])) << 16 |
         static_cast<std::uint32_t>(static_cast<unsigned char>(code[2])) << 8 |
         static_cast<std::uint32_t>(static_cast<unsigned char>(code[3]));
}

struct Operation {
  std::uint32_t eventClass;
  std::uint32_t eventKind;
  OSStatus (CCarbonEventHandler::*call)(CCarbonEvent&);
};

// The header's operation list generates this table, the declarations and the default bodies, so an
// entry added there reaches all three.
constexpr Operation kOperations[] = {
#define CARBON_EVENT_HANDLER_ENTRY(operation, eventClass, eventKind) \
  {Code(eventClass), Code(eventKind), &CCarbonEventHandler::operation},
    CARBON_EVENT_HANDLER_OPERATIONS(CARBON_EVENT_HANDLER_ENTRY)
#undef CARBON_EVENT_HANDLER_ENTRY
};

const Operation* FindOperation(std::uint32_t eventClass, std::uint32_t eventKind) {
  const auto it = std::find_if(std::begin(kOperations), std::end(kOperations), [&](const Operation& operation) {
    return operation.eventClass == eventClass && operation.eventKind == eventKind;
  });
  return it != std::end(kOperations) ? it : nullptr;
}

}  // namespace

EventHandlerUPP CCarbonEventHandler::mEventHandlerUPP = NewEventHandlerUPP(&CCarbonEventHandler::EventHandler);

CCarbonEventHandler::~CCarbonEventHandler() {
  // The handlers go first, because their user data is this object. The flag is a local of the
  // innermost DispatchEvent and is null when no dispatch is running.
  if (mHandler != nullptr) RemoveEventHandler(mHandler);
  for (EventHandlerRef earlier : mEarlierHandlers) RemoveEventHandler(earlier);
  if (mDestroyedFlag != nullptr) *mDestroyedFlag = true;
}

long CCarbonEventHandler::GetMenuStatus(const HICommandExtended&) { return 0; }

OSStatus CCarbonEventHandler::DoEvent(CCarbonEvent&) { return eventNotHandledErr; }

#define CARBON_EVENT_HANDLER_DEFINE(operation, eventClass, eventKind) \
  OSStatus CCarbonEventHandler::operation(CCarbonEvent&) { return eventNotHandledErr; }
CARBON_EVENT_HANDLER_OPERATIONS(CARBON_EVENT_HANDLER_DEFINE)
#undef CARBON_EVENT_HANDLER_DEFINE

OSStatus CCarbonEventHandler::InstallHandler(OpaqueEventTargetRef* target, const EventTypeSpec* types) {
  EventHandlerRef installed = nullptr;
  // The new handler starts with the types already listed. On failure the object is left as it was.
  const OSStatus status =
      InstallEventHandler(target, mEventHandlerUPP, mEventTypes.GetCount(), mEventTypes.GetList(), this, &installed);
  if (status != noErr) return status;
  // The earlier handlers stay installed while the object lives, and go with it.
  if (mHandler != nullptr) mEarlierHandlers.push_back(mHandler);
  // This must precede AddEvents, which adds types to mHandler only.
  mHandler = installed;
  if (types != nullptr) AddEvents(types);
  return status;
}

OSStatus CCarbonEventHandler::InstallHandler(OpaqueHIObjectRef* object, const EventTypeSpec* types) {
  return InstallHandler(HIObjectGetEventTarget(object), types);
}

OSStatus CCarbonEventHandler::InstallHandler(OpaqueControlRef* control, const EventTypeSpec* types) {
  return InstallHandler(GetControlEventTarget(control), types);
}

OSStatus CCarbonEventHandler::InstallHandler(OpaqueWindowPtr* window, const EventTypeSpec* types) {
  return InstallHandler(GetWindowEventTarget(window), types);
}

OSStatus CCarbonEventHandler::AddEvent(unsigned long eventClass, unsigned long eventKind) {
  const EventTypeSpec types[] = {{static_cast<std::uint32_t>(eventClass), static_cast<std::uint32_t>(eventKind)},
                                 {0, 0}};
  return AddEvents(types);
}

OSStatus CCarbonEventHandler::AddEvents(const EventTypeSpec* types) {
  const unsigned long count = CCarbonEventSpecList::CountTerminated(types);
  // Without a handler the types are just listed and wait for the next InstallHandler.
  const OSStatus status =
      mHandler != nullptr ? AddEventTypesToHandler(mHandler, static_cast<std::uint32_t>(count), types) : noErr;
  mEventTypes.Add(types);
  return status;
}

OSStatus CCarbonEventHandler::RemoveEvents(const EventTypeSpec* types) {
  const unsigned long count = CCarbonEventSpecList::CountTerminated(types);
  const OSStatus status =
      mHandler != nullptr ? RemoveEventTypesFromHandler(mHandler, static_cast<std::uint32_t>(count), types) : noErr;
  mEventTypes.Remove(CCarbonEventSpecList(types));
  return status;
}

OSStatus CCarbonEventHandler::CallNextHandler(CCarbonEvent& event) {
  return CallNextEventHandler(mCallRef, event.GetEvent());
}

OSStatus CCarbonEventHandler::EventHandler(OpaqueEventHandlerCallRef* callRef, OpaqueEventRef* event, void* userData) {
  // The wrapper's own reference keeps the event alive until the dispatch is over. The cast has to
  // name the class whose this pointer InstallHandler passed, not a subclass.
  CCarbonEvent held(event);
  return static_cast<CCarbonEventHandler*>(userData)->DispatchEvent(held, callRef);
}

OSStatus CCarbonEventHandler::DispatchEvent(CCarbonEvent& event, OpaqueEventHandlerCallRef* callRef) {
  // Both are restored afterwards, so that a dispatch nested in another one
  // on this object leaves the outer one as it was.
  EventHandlerCallRef outerCallRef = mCallRef;
  bool* outerDestroyedFlag = mDestroyedFlag;
  bool destroyed = false;
  mCallRef = callRef;
  mDestroyedFlag = &destroyed;

  const OSStatus result = CallOperation(event);

  // The object is gone here, so only locals may be touched. An outer dispatch has a flag of its
  // own that the destructor did not reach, so the news travels outward one level at a time.
  if (destroyed) {
    if (outerDestroyedFlag != nullptr) *outerDestroyedFlag = true;
    return result;
  }
  mCallRef = outerCallRef;
  mDestroyedFlag = outerDestroyedFlag;
  return result;
}

// The table's operation, then the menu status for a command-status event,
// then DoEvent, until one handles the event. Stops at once when the object
// was destroyed on the way.
OSStatus CCarbonEventHandler::CallOperation(CCarbonEvent& event) {
  // The pointer is copied because the member dies with the object, while the flag itself stays in
  // DispatchEvent's frame.
  const bool* destroyed = mDestroyedFlag;
  const auto eventClass = static_cast<std::uint32_t>(event.GetClass());
  const auto eventKind = static_cast<std::uint32_t>(event.GetKind());
  if (const Operation* operation = FindOperation(eventClass, eventKind)) {
    // The call through the member pointer is virtual and reaches a subclass's override.
    const OSStatus result = (this->*operation->call)(event);
    if (result != eventNotHandledErr || *destroyed) return result;
  }
  if (eventClass == kEventClassCommand && eventKind == kEventCommandUpdateStatus) {
    const OSStatus result = UpdateMenuStatus(event);
    if (result != eventNotHandledErr || *destroyed) return result;
  }
  return DoEvent(event);
}

OSStatus CCarbonEventHandler::UpdateMenuStatus(CCarbonEvent& event) {
  const HICommandExtended command = event.GetHICommand();
  if ((command.attributes & kHICommandFromMenu) == 0) return eventNotHandledErr;
  const long status = GetMenuStatus(command);
  // The base GetMenuStatus answers 0, which leaves the event to DoEvent. From here on only locals
  // are used, so the object may already have been destroyed by GetMenuStatus.
  if (status != 1 && status != 2) return eventNotHandledErr;
  const bool enabled = status == 1;
  if (enabled) {
    EnableMenuCommand(command.source.menu.menuRef, command.commandID);
  } else {
    DisableMenuCommand(command.source.menu.menuRef, command.commandID);
  }
  CCarbonEvent notice(kEventClassMenuStatus, kEventMenuStatusChanged);
  notice.SetParameterHICommand(kEventParamDirectObject, command);
  notice.SetParameterBool(kEventParamMenuCommandEnabled, enabled);
  notice.SendToApp();
  return noErr;
}
