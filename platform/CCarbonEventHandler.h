// The base of every object that receives Carbon events: it installs one
// handler on an event target, keeps the event types that handler takes,
// and routes each event by class and kind to one virtual operation. Every
// operation a subclass does not override answers eventNotHandledErr, so
// the event goes on to the next handler.
//
// An object may be destroyed by its own handler, also inside nested
// dispatches: the dispatches running on it then return without touching it.
#pragma once

#include <vector>

#include "CCarbonEvent.h"
#include "CCarbonEventSpecList.h"
#include "CarbonEvents.h"

// The operations of the event kinds, in slot order: operation, event class,
// event kind (a number, or a four-character code for the library's own
// control class "Pctl").
#define CARBON_EVENT_HANDLER_OPERATIONS(X)                \
  X(DoEventMouseUp, "mous", 2)                            \
  X(DoEventMouseDown, "mous", 1)                          \
  X(DoEventMouseMoved, "mous", 5)                         \
  X(DoEventMouseDragged, "mous", 6)                       \
  X(DoEventMouseWheelMoved, "mous", 10)                   \
  X(DoEventRawKeyDown, "keyb", 1)                         \
  X(DoEventRawKeyRepeat, "keyb", 2)                       \
  X(DoEventRawKeyUp, "keyb", 3)                           \
  X(DoEventRawKeyModifiersChanged, "keyb", 4)             \
  X(DoEventHotKeyPressed, "keyb", 5)                      \
  X(DoEventHotKeyReleased, "keyb", 6)                     \
  X(DoEventAppActivated, "appl", 1)                       \
  X(DoEventAppDeactivated, "appl", 2)                     \
  X(DoEventWindowActivated, "wind", 5)                    \
  X(DoEventWindowDeactivated, "wind", 6)                  \
  X(DoEventWindowBoundsChanging, "wind", 26)              \
  X(DoEventWindowBoundsChanged, "wind", 27)               \
  X(DoEventWindowClose, "wind", 72)                       \
  X(DoEventWindowClosed, "wind", 73)                      \
  X(DoEventWindowZoomed, "wind", 76)                      \
  X(DoEventWindowContextualMenuSelect, "wind", 78)        \
  X(DoEventWindowGetIdealSize, "wind", 80)                \
  X(DoEventWindowGetMinimumSize, "wind", 81)              \
  X(DoEventWindowGetMaximumSize, "wind", 82)              \
  X(DoEventWindowHandleContentClick, "wind", 85)          \
  X(DoEventWindowDrawContent, "wind", 2)                  \
  X(DoEventWindowTransitionStarted, "wind", 88)           \
  X(DoEventWindowTransitionCompleted, "wind", 89)         \
  X(DoEventWindowSheetOpening, "wind", 210)               \
  X(DoEventWindowSheetClosing, "wind", 212)               \
  X(DoEventControlInitialize, "cntl", 1000)               \
  X(DoEventControlDispose, "cntl", 1001)                  \
  X(DoEventControlGetOptimalBounds, "cntl", 1003)         \
  X(DoEventControlHit, "cntl", 1)                         \
  X(DoEventControlSimulateHit, "cntl", 2)                 \
  X(DoEventControlHitTest, "cntl", 3)                     \
  X(DoEventControlDraw, "cntl", 4)                        \
  X(DoEventControlApplyBackground, "cntl", 5)             \
  X(DoEventControlApplyTextColor, "cntl", 6)              \
  X(DoEventControlSetFocusPart, "cntl", 7)                \
  X(DoEventControlGetFocusPart, "cntl", 8)                \
  X(DoEventControlActivate, "cntl", 9)                    \
  X(DoEventControlDeactivate, "cntl", 10)                 \
  X(DoEventControlSetCursor, "cntl", 11)                  \
  X(DoEventControlContextualMenuClick, "cntl", 12)        \
  X(DoEventControlClick, "cntl", 13)                      \
  X(DoEventControlTrackingAreaEntered, "Pctl", "Pctm")    \
  X(DoEventControlTrackingAreaExited, "Pctl", "Pctn")     \
  X(DoEventControlTrackingAreaWithin, "Pctl", "Pcto")     \
  X(DoEventControlTrack, "cntl", 51)                      \
  X(DoEventControlGetScrollToHereStartPoint, "cntl", 52)  \
  X(DoEventControlGetIndicatorDragConstraint, "cntl", 53) \
  X(DoEventControlIndicatorMoved, "cntl", 54)             \
  X(DoEventControlGhostingFinished, "cntl", 55)           \
  X(DoEventControlGetActionProcPart, "cntl", 56)          \
  X(DoEventControlGetPartRegion, "cntl", 101)             \
  X(DoEventControlGetPartBounds, "cntl", 102)             \
  X(DoEventControlSetData, "cntl", 103)                   \
  X(DoEventControlGetData, "cntl", 104)                   \
  X(DoEventControlGetSizeConstraints, "cntl", 105)        \
  X(DoEventControlGetFrameMetrics, "cntl", 106)           \
  X(DoEventControlValueFieldChanged, "cntl", 151)         \
  X(DoEventControlAddedSubControl, "cntl", 152)           \
  X(DoEventControlRemovingSubControl, "cntl", 153)        \
  X(DoEventControlBoundsChanged, "cntl", 154)             \
  X(DoEventControlOwningWindowChanged, "cntl", 159)       \
  X(DoEventControlArbitraryMessage, "cntl", 201)          \
  X(DoEventCommandProcess, "cmds", 1)                     \
  X(DoEventCommandUpdateStatus, "cmds", 2)                \
  X(DoEventVolumeMounted, "vol ", 1)                      \
  X(DoEventVolumeUnmounted, "vol ", 2)                    \
  X(DoEventScrollableGetInfo, "scrl", 1)                  \
  X(DoEventScrollableScrollTo, "scrl", 10)                \
  X(DoEventToolbarGetDefaultIdentifiers, "tbar", 1)       \
  X(DoEventToolbarGetAllowedIdentifiers, "tbar", 2)       \
  X(DoEventToolbarCreateItemWithIdentifier, "tbar", 3)    \
  X(DoEventToolbarCreateItemFromDrag, "tbar", 4)          \
  X(DoEventToolbarItemAdded, "tbar", 5)                   \
  X(DoEventToolbarItemRemoved, "tbar", 6)                 \
  X(DoEventToolbarDisplayModeChanged, "tbar", 7)          \
  X(DoEventToolbarDisplaySizeChanged, "tbar", 8)          \
  X(DoEventToolbarLayoutChanged, "tbar", 9)               \
  X(DoEventToolbarBeginMultiChange, "tbar", 12)           \
  X(DoEventToolbarEndMultiChange, "tbar", 13)             \
  X(DoEventToolbarItemImageChanged, "tbit", 1)            \
  X(DoEventToolbarItemLabelChanged, "tbit", 2)            \
  X(DoEventToolbarItemHelpTextChanged, "tbit", 3)         \
  X(DoEventToolbarItemCommandIDChanged, "tbit", 4)        \
  X(DoEventToolbarItemGetPersistentData, "tbit", 5)       \
  X(DoEventToolbarItemCreateCustomView, "tbit", 6)        \
  X(DoEventToolbarItemEnabledStateChanged, "tbit", 7)     \
  X(DoEventToolbarItemPerformAction, "tbit", 8)           \
  X(DoEventToolbarItemWouldAcceptDrop, "tbit", 10)        \
  X(DoEventToolbarItemAcceptDrop, "tbit", 11)             \
  X(DoEventToolbarItemSelectedStateChanged, "tbit", 12)   \
  X(DoEventTextAccepted, "txfd", 1)                       \
  X(DoEventTextShouldChange, "txfd", 2)                   \
  X(DoEventTextDidChange, "txfd", 3)                      \
  X(DoEventHIObjectConstruct, "hiob", 1)                  \
  X(DoEventHIObjectInitialize, "hiob", 2)                 \
  X(DoEventHIObjectDestruct, "hiob", 3)

class CCarbonEventHandler {
 public:
  CCarbonEventHandler() = default;
  // Removes every handler the object installed and leaves any dispatch
  // running on it.
  virtual ~CCarbonEventHandler();
  CCarbonEventHandler(const CCarbonEventHandler&) = delete;
  CCarbonEventHandler& operator=(const CCarbonEventHandler&) = delete;

  // A menu command's verdict: 1 enable, 2 disable, anything else none.
  virtual long GetMenuStatus(const HICommandExtended& command);
  // What no specific operation handled comes here.
  virtual OSStatus DoEvent(CCarbonEvent& event);
#define CARBON_EVENT_HANDLER_DECLARE(operation, eventClass, eventKind) virtual OSStatus operation(CCarbonEvent& event);
  CARBON_EVENT_HANDLER_OPERATIONS(CARBON_EVENT_HANDLER_DECLARE)
#undef CARBON_EVENT_HANDLER_DECLARE

  // Installs one more handler on the target, for the object's type list
  // and then `types` (zero-class-terminated, may be null), which join the
  // list. Returns the Event Manager's status.
  OSStatus InstallHandler(OpaqueEventTargetRef* target, const EventTypeSpec* types);
  OSStatus InstallHandler(OpaqueHIObjectRef* object, const EventTypeSpec* types);
  OSStatus InstallHandler(OpaqueControlRef* control, const EventTypeSpec* types);
  OSStatus InstallHandler(OpaqueWindowPtr* window, const EventTypeSpec* types);

  // Add types to, or remove them from, the list and the latest installed
  // handler; the status of the change to the handler, 0 without one.
  OSStatus AddEvent(unsigned long eventClass, unsigned long eventKind);
  OSStatus AddEvents(const EventTypeSpec* types);
  OSStatus RemoveEvents(const EventTypeSpec* types);

  // Lets the handlers after this one have the event; only inside a dispatch
  // on this object.
  OSStatus CallNextHandler(CCarbonEvent& event);

  // The one handler procedure of every object; userData is the object.
  static OSStatus EventHandler(OpaqueEventHandlerCallRef* callRef, OpaqueEventRef* event, void* userData);
  OSStatus DispatchEvent(CCarbonEvent& event, OpaqueEventHandlerCallRef* callRef);
  // The default answer to a command-status event: a menu command is enabled
  // or disabled as GetMenuStatus says, and the application hears of it.
  OSStatus UpdateMenuStatus(CCarbonEvent& event);

  const CCarbonEventSpecList& GetEventTypes() const { return mEventTypes; }
  EventHandlerRef GetHandlerRef() const { return mHandler; }

  static EventHandlerUPP mEventHandlerUPP;

 private:
  OSStatus CallOperation(CCarbonEvent& event);

  EventHandlerRef mHandler = nullptr;  // the latest installed
  std::vector<EventHandlerRef> mEarlierHandlers;
  CCarbonEventSpecList mEventTypes;
  bool* mDestroyedFlag = nullptr;  // of the innermost dispatch running on the object
  EventHandlerCallRef mCallRef = nullptr;
};

// The menu-status notice sent to the application after a menu command was
// enabled or disabled: class "Pcmd", kind "Pcme", the command as direct
// object and "Pcmf" true when it was enabled.
constexpr std::uint32_t kEventClassMenuStatus = 0x50636D64;
constexpr std::uint32_t kEventMenuStatusChanged = 0x50636D65;
constexpr std::uint32_t kEventParamMenuCommandEnabled = 0x50636D66;
