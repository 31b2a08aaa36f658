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

constexpr EventTime kEventDurationSecond = 1.0;
constexpr EventTime kEventDurationMillisecond = kEventDurationSecond / 1000;
constexpr EventTime kEventDurationNoWait = 0.0;
constexpr EventTime kEventDurationForever = -1.0;

enum : EventPriority { kEventPriorityLow = 0, kEventPriorityStandard = 1, kEventPriorityHigh = 2 };
enum : EventAttributes { kEventAttributeNone = 0 };

enum : OSStatus {
  eventNotHandledErr = -9874,
  eventLoopTimedOutErr = -9875,
  eventLoopQuitErr = -9876,
  eventAlreadyPostedErr = -9860,
};

// Event classes and kinds the system's own code names.
enum : std::uint32_t {
  kEventClassMouse = 0x6D6F7573,        // "mous"
  kEventClassApplication = 0x6170706C,  // "appl"
};
enum : std::uint32_t { kEventMouseDown = 1 };
enum : std::uint32_t { kEventAppActivated = 1, kEventAppQuit = 3 };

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

// Events. CreateEvent's allocator is not used; `when` 0 stands for now.
// An event starts with one reference, its creator's.
OSStatus CreateEvent(void* allocator, std::uint32_t eventClass, std::uint32_t eventKind, EventTime when,
                     EventAttributes flags, EventRef* outEvent);
EventRef RetainEvent(EventRef event);
void ReleaseEvent(EventRef event);
std::uint32_t GetEventClass(EventRef event);
std::uint32_t GetEventKind(EventRef event);
EventTime GetEventTime(EventRef event);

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

// Targets. Events sent to the dispatcher target go on to the application
// target when no handler of the dispatcher takes them.
EventTargetRef GetApplicationEventTarget();
EventTargetRef GetEventDispatcherTarget();
// Handlers run newest first, each for the event types it was installed for;
// a handler that returns eventNotHandledErr lets the next one have the event.
OSStatus InstallEventHandler(EventTargetRef target, EventHandlerUPP handler, std::uint32_t numTypes,
                             const EventTypeSpec* list, void* userData, EventHandlerRef* outRef);
// Safe inside a dispatch, also of the handler itself: a removed handler is
// not called again.
OSStatus RemoveEventHandler(EventHandlerRef handler);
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
