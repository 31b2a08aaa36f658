/*
 * Shares the main thread's time among other threads, events and the run loop while it waits.
 * YieldWaitPass yields for all the wait kinds and notes the time; YieldHandOverPass leaves events
 * out unless that time is too long ago or an event is queued. IdleMainThread turns the run loop
 * only when no thread or event is ready.
 */
#include "CFRunLoop.h"
#include "CProcessUtilities.h"
#include "CarbonEvents.h"
#include "MainThreadIdle.h"
#include "Threads.h"

namespace {

constexpr unsigned long kWaitYieldKinds =
    CProcessUtilities::kYieldThreads | CProcessUtilities::kYieldEvents | CProcessUtilities::kYieldActivity;
constexpr unsigned long kHandOverYieldKinds = CProcessUtilities::kYieldThreads | CProcessUtilities::kYieldActivity;
constexpr EventTime kLoopTurnInterval = kEventDurationMillisecond;

// When a wait pass last turned the run loop.
EventTime gLastLoopTurn = 0;

bool ThreadsCanRun() {
  return (CProcessUtilities::sYieldMask & CProcessUtilities::kYieldThreads) != 0 &&
         !CProcessUtilities::IsApplicationPaused() && AnyOtherThreadReady();
}

bool EventsWaiting() {
  return (CProcessUtilities::sYieldMask & CProcessUtilities::kYieldEvents) != 0 &&
         GetNumEventsInQueue(GetMainEventQueue()) > 0;
}

}  // namespace

void Wyndle::YieldWaitPass(unsigned long thread, double minimumInterval) {
  gLastLoopTurn = GetCurrentEventTime();
  CProcessUtilities::Yield(kWaitYieldKinds, minimumInterval, 0, thread);
}

void Wyndle::YieldHandOverPass(unsigned long thread) {
  // With the one-millisecond interval, a hand-over 0.3 ms after the last noted pass skips events
  // and one after 1.2 ms takes the full pass, so rapid hand-overs cannot shut events out.
  if (EventsWaiting() || GetCurrentEventTime() - gLastLoopTurn >= kLoopTurnInterval) {
    YieldWaitPass(thread);
  } else {
    CProcessUtilities::Yield(kHandOverYieldKinds, 0, 0, thread);
  }
}

void Wyndle::IdleMainThread(double maxWait) {
  if (maxWait <= 0 || ThreadsCanRun() || EventsWaiting()) return;
  CFRunLoopRunOneTurn(maxWait);
}
