#include "CFRunLoop.h"
#include "CProcessUtilities.h"
#include "CarbonEvents.h"
#include "MainThreadIdle.h"
#include "Threads.h"

namespace {

constexpr unsigned long kWaitYieldKinds =
    CProcessUtilities::kYieldThreads | CProcessUtilities::kYieldEvents | CProcessUtilities::kYieldActivity;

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
  CProcessUtilities::Yield(kWaitYieldKinds, minimumInterval, 0, thread);
}

void Wyndle::IdleMainThread(double maxWait) {
  if (maxWait <= 0 || ThreadsCanRun() || EventsWaiting()) return;
  CFRunLoopRunOneTurn(maxWait);
}
