// What run loops share with their sources and timers.
//
// One lock guards the list of run loops and, in every loop, its lists of
// sources and timers, and the scheduling state of every timer. Nothing may
// drop the last reference to an object while holding it: destroying a
// source or timer may invalidate a port, which takes the lock again.
#pragma once

#include <poll.h>

#include <mutex>
#include <span>
#include <vector>

#include "CFRunLoop.h"
#include "cf_object.h"
#include "cf_time.h"

namespace cfhost {

std::mutex& RunLoopLock();
// Makes every run loop look at its sources again (after one turned invalid).
void WakeAllRunLoops();
// Wakes one run loop; the caller holds RunLoopLock().
void WakeRunLoopLocked(CFRunLoop* loop);

}  // namespace cfhost

// A source of events for run loops: file descriptors to wait on and what to
// do when they are ready.
struct CFRunLoopSource : cfhost::Object {
  // An invalid source leaves the run loops it was added to.
  virtual bool IsValid() const = 0;
  // Appends the descriptors to wait on, with their events.
  virtual void AppendPollFds(std::vector<pollfd>& fds) = 0;
  // Services the descriptors of the last AppendPollFds, as poll left them.
  // Runs on the run loop's thread and calls the source's callbacks.
  virtual void Dispatch(std::span<const pollfd> fds) = 0;
  // When the loop must look at the source again although none of its
  // descriptors became ready (a source that left one out of the wait for a
  // while); the time point's maximum when never.
  virtual cfhost::Clock::time_point NextLook() { return cfhost::Clock::time_point::max(); }
};

struct CFRunLoopTimer final : cfhost::Object {
  CFRunLoopTimer(cfhost::Clock::time_point firstFire, cfhost::Clock::duration interval,
                 CFRunLoopTimerCallBack callout, void* info)
      : interval(interval), callout(callout), info(info), fireAt(firstFire) {}

  bool IsPeriodic() const { return interval > cfhost::Clock::duration::zero(); }
  // The first tick of the period that falls after `now` (ticks missed are skipped).
  void ScheduleAfter(cfhost::Clock::time_point now) {
    const auto missed = (now - fireAt) / interval;
    fireAt += (missed + 1) * interval;
  }

  const cfhost::Clock::duration interval;  // zero: fires once
  const CFRunLoopTimerCallBack callout;
  void* const info;
  // Guarded by RunLoopLock().
  cfhost::Clock::time_point fireAt;
  bool valid = true;
  CFRunLoop* owner = nullptr;  // the run loop it was added to
};
