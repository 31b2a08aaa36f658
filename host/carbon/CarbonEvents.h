// The Carbon Event Manager: events, the application's event queue, event
// targets with their handlers, the event loop and its timers.
//
// The event loop is the main thread's run loop (CFRunLoop.h): waiting for an
// event runs the loop, so timers fire and message ports are serviced while a
// caller waits. Events and handlers belong to the main thread, and so do
// cooperative threads, which share it; PostEventToQueue may be called from
// any thread.
#pragma once

#include <cstdint>

using OSStatus = std::int32_t;
using OSType = std::uint32_t;
using EventTime = double;  // seconds since start-up
using EventTimeout = EventTime;
using EventTimerInterval = EventTime;
using EventAttributes = std::uint32_t;
using EventPriority = std::int16_t;

// Objects of the window system.
using HIObjectRef = struct OpaqueHIObjectRef*;
using ControlRef = struct OpaqueControlRef*;
using WindowRef = struct OpaqueWindowPtr*;

constexpr EventTime kEventDurationSecond = 1.0;
constexpr EventTime kEventDurationMillisecond = kEventDurationSecond / 1000;
constexpr EventTime kEventDurationNoWait = 0.0;
constexpr EventTime kEventDurationForever = -1.0;

enum : EventPriority { kEventPriorityLow = 0, kEventPriorityStandard = 1, kEventPriorityHigh = 2 };
enum : EventAttributes { kEventAttributeNone = 0 };

enum : OSStatus {
  eventParameterNotFoundErr = -9870,
  eventNotHandledErr = -9874,
  eventLoopTimedOutErr = -9875,
  eventLoopQuitErr = -9876,
  eventAlreadyPostedErr = -9860,
};

// Event classes and kinds the system's own code names.
enum : std::uint32_t {
  kEventClassMouse = 0x6D6F7573,        // "mous"
  kEventClassKeyboard = 0x6B657962,     // "keyb"
  kEventClassApplication = 0x6170706C,  // "appl"
  kEventClassCommand = 0x636D6473,      // "cmds"
  kEventClassWindow = 0x77696E64,       // "wind"
  kEventClassControl = 0x636E746C,      // "cntl"
  kEventClassTextInput = 0x74657874,    // "text"
};
enum : std::uint32_t {
  kEventMouseDown = 1,
  kEventMouseUp = 2,
  kEventMouseMoved = 5,
  kEventMouseDragged = 6,
  kEventMouseWheelMoved = 10,
};
enum : std::uint32_t {
  kEventRawKeyDown = 1,
  kEventRawKeyRepeat = 2,
  kEventRawKeyUp = 3,
  kEventRawKeyModifiersChanged = 4,
};
enum : std::uint32_t { kEventAppActivated = 1, kEventAppDeactivated = 2, kEventAppQuit = 3 };
enum : std::uint32_t { kEventTextInputUnicodeForKeyEvent = 2 };
enum : std::uint32_t { kEventCommandProcess = 1, kEventCommandUpdateStatus = 2 };

// Event parameters: named, typed blocks of bytes.
using EventParamName = std::uint32_t;
using EventParamType = std::uint32_t;
enum : EventParamName {
  kEventParamDirectObject = 0x2D2D2D2D,      // "----"
  kEventParamPostTarget = 0x70747267,        // "ptrg", an EventTargetRef
  kEventParamMouseLocation = 0x6D6C6F63,     // "mloc", global, an HIPoint
  kEventParamMouseDelta = 0x6D647461,        // "mdta", an HIPoint
  kEventParamMouseButton = 0x6D62746E,       // "mbtn"
  kEventParamClickCount = 0x63636E74,        // "ccnt", a UInt32
  kEventParamMouseWheelAxis = 0x6D776178,    // "mwax"
  kEventParamMouseWheelDelta = 0x6D77646C,   // "mwdl", an SInt32 in lines
  kEventParamKeyModifiers = 0x6B6D6F64,      // "kmod", a UInt32
  kEventParamKeyCode = 0x6B636F64,           // "kcod", a UInt32
  kEventParamKeyMacCharCodes = 0x6B636872,   // "kchr", Mac Roman characters
  kEventParamKeyUnicodes = 0x6B756E69,       // "kuni", UTF-16 characters
  kEventParamKeyboardType = 0x6B626474,      // "kbdt", a UInt32
  kEventParamTextInputSendText = 0x74737478,  // "tstx", UTF-16 characters
  kEventParamCGContextRef = 0x636E7478,      // "cntx"
  kEventParamViewSize = 0x7677737A,          // "vwsz", an HISize
  kEventParamImageSize = 0x696D737A,         // "imsz", an HISize
};
enum : EventParamType {
  typeBoolean = 0x626F6F6C,          // "bool", one byte
  typeUInt32 = 0x6D61676E,           // "magn"
  typeSInt32 = 0x6C6F6E67,           // "long"
  typeChar = 0x54455854,             // "TEXT", 8-bit characters
  typeUnicodeText = 0x75747874,      // "utxt", UTF-16 characters
  typeQDRectangle = 0x71647274,      // "qdrt"
  typeHIPoint = 0x68697074,          // "hipt"
  typeHISize = 0x6869737A,           // "hisz"
  typeMouseButton = 0x6D62746E,      // "mbtn", a UInt16
  typeMouseWheelAxis = 0x6D776178,   // "mwax", a UInt16
  typeEventTargetRef = 0x65747267,   // "etrg"
  typeControlRef = 0x6374726C,       // "ctrl"
  typeWindowRef = 0x77696E64,        // "wind"
  typeCGContextRef = 0x636E7478,     // "cntx"
  typeHICommand = 0x68636D64,        // "hcmd"
  typeControlPartCode = 0x63707274,  // "cprt"
  typeTextRangeArray = 0x74726179,   // "tray"
};

// A command of a menu item, a control or a window. Its source reference is
// pointer-sized here, so the record is wider than the 14 bytes of the
// 32-bit system; it travels in events by its own size.
using MenuRef = struct OpaqueMenuRef*;
using MenuCommand = std::uint32_t;
using MenuItemIndex = std::uint16_t;
enum : std::uint32_t { kHICommandFromMenu = 1 };
enum : MenuCommand {
  kHICommandQuit = 0x71756974,       // "quit"
  kHICommandAbout = 0x61626F75,      // "abou"
  kHICommandUndo = 0x756E646F,       // "undo"
  kHICommandCut = 0x63757420,        // "cut "
  kHICommandCopy = 0x636F7079,       // "copy"
  kHICommandPaste = 0x70617374,      // "past"
  kHICommandClear = 0x636C6561,      // "clea"
  kHICommandSelectAll = 0x73616C6C,  // "sall"
};
struct HICommandExtended {
  std::uint32_t attributes;
  MenuCommand commandID;
  union {
    ControlRef control;
    WindowRef window;
    struct {
      MenuRef menuRef;
      MenuItemIndex menuItemIndex;
    } menu;
  } source;
};

// Highlight ranges of inline text input: a count, then the ranges.
struct TextRange {
  std::int32_t fStart;
  std::int32_t fEnd;
  std::int16_t fHiliteStyle;
};
struct TextRangeArray {
  std::int16_t fNumOfRanges;
  TextRange fRange[1];
};

// Mouse buttons and wheel axes.
using EventMouseButton = std::uint16_t;
enum : EventMouseButton { kEventMouseButtonPrimary = 1, kEventMouseButtonSecondary = 2, kEventMouseButtonTertiary = 3 };
using EventMouseWheelAxis = std::uint16_t;
enum : EventMouseWheelAxis { kEventMouseWheelAxisX = 0, kEventMouseWheelAxisY = 1 };

// Key modifier bits.
enum : std::uint32_t {
  cmdKey = 0x0100,
  shiftKey = 0x0200,
  alphaLock = 0x0400,
  optionKey = 0x0800,
  controlKey = 0x1000,
  rightShiftKey = 0x2000,
  rightOptionKey = 0x4000,
  rightControlKey = 0x8000,
};

struct EventTypeSpec {
  std::uint32_t eventClass;
  std::uint32_t eventKind;
};

using EventRef = struct OpaqueEventRef*;
using EventQueueRef = struct OpaqueEventQueueRef*;
using EventLoopRef = struct OpaqueEventLoopRef*;
using EventLoopTimerRef = struct __EventLoopTimer*;
using EventTargetRef = struct OpaqueEventTargetRef*;
using EventHandlerRef = struct OpaqueEventHandlerRef*;
using EventHandlerCallRef = struct OpaqueEventHandlerCallRef*;

using EventHandlerProcPtr = OSStatus (*)(EventHandlerCallRef nextHandler, EventRef event, void* userData);
using EventHandlerUPP = EventHandlerProcPtr;
using EventLoopTimerProcPtr = void (*)(EventLoopTimerRef timer, void* userData);
using EventLoopTimerUPP = EventLoopTimerProcPtr;

inline EventHandlerUPP NewEventHandlerUPP(EventHandlerProcPtr proc) { return proc; }
inline EventLoopTimerUPP NewEventLoopTimerUPP(EventLoopTimerProcPtr proc) { return proc; }

// The time now, on the clock of run-loop timers.
EventTime GetCurrentEventTime();

// The modifier bits now, as the keyboard input has set them (HostInput.h).
std::uint32_t GetCurrentKeyModifiers();
// The double-click time, in ticks of 1/60 second.
std::uint32_t GetDblTime();

// Events. CreateEvent's allocator is not used; `when` 0 stands for now.
// An event starts with one reference, its creator's.
OSStatus CreateEvent(void* allocator, std::uint32_t eventClass, std::uint32_t eventKind, EventTime when,
                     EventAttributes flags, EventRef* outEvent);
EventRef RetainEvent(EventRef event);
void ReleaseEvent(EventRef event);
std::uint32_t GetEventClass(EventRef event);
std::uint32_t GetEventKind(EventRef event);
EventTime GetEventTime(EventRef event);

// Stores a copy of the bytes as the parameter `name` with the given type,
// replacing what the name held before. paramErr for a null event, or for
// null data of a size above 0.
OSStatus SetEventParameter(EventRef event, EventParamName name, EventParamType type, unsigned long size,
                           const void* data);
// Reads the parameter `name`: eventParameterNotFoundErr when the event has
// none; a coercion failure (-1700) when it has another type than
// `desiredType` (no conversions are made). Otherwise copies as many of its
// bytes as `bufferSize` allows into `data` (when not null) and reports its
// whole size and its type through the optional outputs.
OSStatus GetEventParameter(EventRef event, EventParamName name, EventParamType desiredType,
                           EventParamType* actualType, unsigned long bufferSize, unsigned long* actualSize,
                           void* data);

// The application's one event queue.
EventQueueRef GetMainEventQueue();
EventQueueRef GetCurrentEventQueue();
// The queue keeps a reference to the event; events wait in priority order,
// and in posting order within one priority. An event can wait only once.
OSStatus PostEventToQueue(EventQueueRef queue, EventRef event, EventPriority priority);
std::uint32_t GetNumEventsInQueue(EventQueueRef queue);
// Waits up to `timeout` seconds (kEventDurationForever: without end) for the
// first queued event of one of the given types (any type when numTypes is
// 0), running the event loop meanwhile. A pulled event leaves the queue and
// belongs to the caller, who releases it; one not pulled stays queued and
// is the queue's. eventLoopTimedOutErr when none came in time;
// eventLoopQuitErr when none waits and the application event loop is being
// quit.
OSStatus ReceiveNextEvent(std::uint32_t numTypes, const EventTypeSpec* list, EventTimeout timeout,
                          bool pullEvent, EventRef* outEvent);

// Targets. Events sent to the dispatcher target go on, when no handler of
// the dispatcher takes them, to the event's post target (parameter
// kEventParamPostTarget) when it has one, else to the application target.
EventTargetRef GetApplicationEventTarget();
EventTargetRef GetEventDispatcherTarget();
// The targets of the window system's objects: each object gets its own on
// first use, passing unhandled events on to the application target until
// the window system links it into its containment (carbonhost below).
// Null for a null object.
EventTargetRef HIObjectGetEventTarget(HIObjectRef object);
EventTargetRef GetControlEventTarget(ControlRef control);
EventTargetRef GetWindowEventTarget(WindowRef window);

// Handlers run newest first, each for the event types it was installed for;
// a handler that returns eventNotHandledErr lets the next one have the event.
OSStatus InstallEventHandler(EventTargetRef target, EventHandlerUPP handler, std::uint32_t numTypes,
                             const EventTypeSpec* list, void* userData, EventHandlerRef* outRef);
// Safe inside a dispatch, also of the handler itself: a removed handler is
// not called again. paramErr for a handler that is no longer installed
// (also when its target has been disposed of).
OSStatus RemoveEventHandler(EventHandlerRef handler);
// Widen or narrow the set of event types an installed handler takes;
// adding a type it has, or removing one it lacks, changes nothing.
// paramErr for a handler that is no longer installed.
OSStatus AddEventTypesToHandler(EventHandlerRef handler, std::uint32_t numTypes, const EventTypeSpec* list);
OSStatus RemoveEventTypesFromHandler(EventHandlerRef handler, std::uint32_t numTypes, const EventTypeSpec* list);
// eventNotHandledErr when no handler took the event.
OSStatus SendEventToEventTarget(EventRef event, EventTargetRef target);
// From inside a handler: lets the handlers after it have the event.
OSStatus CallNextEventHandler(EventHandlerCallRef nextHandler, EventRef event);

// The event loop of the calling thread (cooperative threads share the main
// thread's).
EventLoopRef GetCurrentEventLoop();
// Receives and dispatches events to the dispatcher target until
// QuitApplicationEventLoop is called and the events waiting by then are
// handled. Runs may nest; a quit ends the innermost.
void RunApplicationEventLoop();
void QuitApplicationEventLoop();
// Runs the current event loop (timers and sources, not queued events) for
// `timeout` seconds; eventLoopTimedOutErr when the time is up,
// eventLoopQuitErr when the application event loop is being quit.
OSStatus RunCurrentEventLoop(EventTimeout timeout);

// Event-loop timers: the procedure runs on the loop's thread after `delay`
// seconds and then every `interval` seconds (once when interval is 0). A
// timer, also a one-shot timer that has fired, lives until it is removed;
// SetEventLoopTimerNextFireTime sets it to fire (again) `nextFire` seconds
// from now (never for kEventDurationForever), keeping its interval. The
// procedure may re-arm or remove its own timer.
OSStatus InstallEventLoopTimer(EventLoopRef loop, EventTimerInterval delay, EventTimerInterval interval,
                               EventLoopTimerUPP proc, void* userData, EventLoopTimerRef* outTimer);
OSStatus RemoveEventLoopTimer(EventLoopTimerRef timer);
OSStatus SetEventLoopTimerNextFireTime(EventLoopTimerRef timer, EventTimerInterval nextFire);

namespace carbonhost {

// For the window system. Events that no handler of `target` takes go on to
// `next` (null: nowhere).
void SetNextEventTarget(EventTargetRef target, EventTargetRef next);
// Disposes of the target of an object that is going away: its handlers
// are removed and never called again.
void DisposeObjectEventTarget(const void* object);

}  // namespace carbonhost
