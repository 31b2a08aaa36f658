// The run loop: one per thread, on poll(2).
//
// A run loop waits on its sources (sockets of message ports) and timers and
// calls their callbacks on the thread that runs it. CFRunLoopRun returns
// when CFRunLoopStop is called (from any thread) or when the loop has no
// sources and no timers left. Timers run on the monotonic clock.
//
// Objects follow the create rule: what a ...Create... call returns belongs
// to the caller, who gives it up with CFRelease; CFRunLoopGetCurrent does not
// hand out a reference. Adding a source or timer to a run loop keeps it alive
// as long as it stays there. Null arguments are ignored.
#pragma once

#include <cstdint>

using CFTimeInterval = double;  // seconds

using CFRunLoopRef = struct CFRunLoop*;
using CFRunLoopSourceRef = struct CFRunLoopSource*;
using CFRunLoopTimerRef = struct CFRunLoopTimer*;

// The calling thread's run loop, made on first use; it lives as long as its
// thread, or longer while someone holds a reference taken with CFRetain.
// Null only when the loop's wake-up pipe cannot be made.
CFRunLoopRef CFRunLoopGetCurrent();

// Runs the calling thread's run loop until it is stopped or has no sources
// and no timers (or until poll(2) itself fails). Calls may nest (a callback
// may run the loop again); a stop ends the innermost run. A stop requested
// while the loop is not running ends the next run at once.
void CFRunLoopRun();
// Runs the calling thread's run loop for one turn, which the event loop on
// top of it is made of: waits at most `maxWait` seconds (0: not at all) for
// a source to be ready, a timer to fall due or a wake-up, then services what
// is ready. A loop without sources and timers still waits for a wake-up.
// A turn neither ends at nor clears a stop, which is meant for the run of
// CFRunLoopRun. Returns kCFRunLoopRunHandledSource when a source was
// serviced, a timer fired or the loop was woken, else kCFRunLoopRunTimedOut.
enum CFRunLoopRunResult : int32_t { kCFRunLoopRunTimedOut = 3, kCFRunLoopRunHandledSource = 4 };
CFRunLoopRunResult CFRunLoopRunOneTurn(CFTimeInterval maxWait);
// Stops the run loop; callable from any thread.
void CFRunLoopStop(CFRunLoopRef loop);
// Makes a waiting run loop look at its sources and timers again; callable
// from any thread.
void CFRunLoopWakeUp(CFRunLoopRef loop);

// Sources may be added and removed from any thread; a source is serviced by
// every run loop it was added to. Adding it twice to one loop changes nothing.
void CFRunLoopAddSource(CFRunLoopRef loop, CFRunLoopSourceRef source);
void CFRunLoopRemoveSource(CFRunLoopRef loop, CFRunLoopSourceRef source);

// A timer calls its callback first after `delay` seconds and then, when
// `interval` is above 0, every `interval` seconds (ticks missed while the
// thread was busy are skipped); with `interval` 0 it fires once and then
// becomes invalid. A timer belongs to at most one run loop: adding it to a
// second loop, or adding an invalid timer, changes nothing. An invalidated
// timer never fires again and leaves its run loop.
using CFRunLoopTimerCallBack = void (*)(CFRunLoopTimerRef timer, void* info);
struct CFRunLoopTimerContext {
  void* info;  // passed to the callback
};
// Null when `callout` is null. `context` may be null (info null).
CFRunLoopTimerRef CFRunLoopTimerCreate(CFTimeInterval delay, CFTimeInterval interval, CFRunLoopTimerCallBack callout,
                                       const CFRunLoopTimerContext* context);
void CFRunLoopAddTimer(CFRunLoopRef loop, CFRunLoopTimerRef timer);
void CFRunLoopTimerInvalidate(CFRunLoopTimerRef timer);
bool CFRunLoopTimerIsValid(CFRunLoopTimerRef timer);

// A run loop reference for another thread (to stop or wake the loop) must be
// retained so that the loop outlives its thread for as long as it is used.
CFRunLoopRef CFRetain(CFRunLoopRef loop);
void CFRelease(CFRunLoopRef loop);
void CFRelease(CFRunLoopSourceRef source);
void CFRelease(CFRunLoopTimerRef timer);
