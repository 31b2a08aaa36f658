// The Thread Manager: cooperative threads of the application's one
// operating-system thread.
//
// A cooperative thread runs on a stack of its own and only when the running
// thread lets it: by yielding, by stopping itself or by ending. Threads take
// turns in the order they were made, the application thread (the process's
// main thread) first. Only the application thread may call these functions;
// from any other operating-system thread they fail with threadProtocolErr.
#pragma once

#include <cstdint>

using OSErr = std::int16_t;
using Size = long;
using ThreadID = unsigned long;
using ThreadStyle = std::uint32_t;
using ThreadState = std::uint16_t;
using ThreadOptions = std::uint32_t;
using ThreadEntryProcPtr = void* (*)(void* threadParam);
using ThreadTerminationProcPtr = void (*)(ThreadID thread, void* terminationProcParam);

enum : ThreadID {
  kNoThreadID = 0,
  kCurrentThreadID = 1,      // stands for the calling thread
  kApplicationThreadID = 2,  // the application (main) thread's id
};

enum : ThreadStyle { kCooperativeThread = 1u << 0, kPreemptiveThread = 1u << 1 };

enum : ThreadState { kReadyThreadState = 0, kStoppedThreadState = 1, kRunningThreadState = 2 };

enum : ThreadOptions {
  kNewSuspend = 1u << 0,        // made stopped: it runs once made ready
  kUsePremadeThread = 1u << 1,  // from the pool of made threads (there is none here)
  kCreateIfNeeded = 1u << 2,    // with kUsePremadeThread: made anew when the pool is empty
  kFPUNotNeeded = 1u << 3,
  kExactMatchThread = 1u << 4,
};

enum : OSErr {
  threadTooManyReqsErr = -617,
  threadNotFoundErr = -618,
  threadProtocolErr = -619,
};

// Makes a cooperative thread that will call entry(threadParam) at its first
// turn, ready (or stopped with kNewSuspend). The stack holds at least
// stackSize bytes and never less than the default size. When the entry
// returns, its result is stored through threadResult (when not null), the
// thread's terminator runs on the thread, and the thread is gone. Errors:
// -50 for a preemptive style, no entry or no place for the id; -617 for a
// pre-made thread without kCreateIfNeeded; -108 when the stack cannot be had.
OSErr NewThread(ThreadStyle style, ThreadEntryProcPtr entry, void* threadParam, Size stackSize,
                ThreadOptions options, void** threadResult, ThreadID* threadMade);
// The procedure called on the thread as it ends, after its result is stored.
OSErr SetThreadTerminator(ThreadID thread, ThreadTerminationProcPtr terminator, void* terminationProcParam);
OSErr GetDefaultThreadStackSize(ThreadStyle style, Size* stackSize);

OSErr GetCurrentThread(ThreadID* currentThreadID);
OSErr GetThreadState(ThreadID thread, ThreadState* state);

// Lets the next ready thread run; returns when the caller's turn comes
// again (at once when no other thread is ready).
OSErr YieldToAnyThread();
// Whether a yield of the calling thread would let another thread run now:
// some other thread is ready. False off the application thread.
bool AnyOtherThreadReady();
// Lets the given thread run, or the next ready one when it is stopped.
OSErr YieldToThread(ThreadID suggestedThread);

// Makes a thread ready or stopped, or runs it at once (running). A thread
// that stops itself gives its turn to the suggested thread when that one is
// ready, else to the next ready thread, and returns when it runs again.
// The application thread cannot be stopped: it runs the event loop that
// makes the others ready again.
OSErr SetThreadState(ThreadID thread, ThreadState newState, ThreadID suggestedThread);

// Critical sections nest; inside one no thread changes: yields return at
// once, and a thread that stops itself stops when the outermost section
// ends. SetThreadStateEndCritical changes the state and ends the section in
// one step.
OSErr ThreadBeginCritical();
OSErr ThreadEndCritical();
OSErr SetThreadStateEndCritical(ThreadID thread, ThreadState newState, ThreadID suggestedThread);
