// The run loop: waits in poll(2) on its sources' descriptors, its wake-up
// pipe and the time of its next timer, then services what is ready.
#include <poll.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <vector>

#include "run_loop_internal.h"
#include "wake_pipe.h"

using cfhost::Clock;
using cfhost::Ref;

// Each turn goes through PrepareWait, which snapshots the sources under the lock, then poll
// without the lock, then Turn. Other threads change the lists under RunLoopLock() and signal the
// pipe, which ends a poll under way so that the next PrepareWait sees the change.
struct CFRunLoop final : cfhost::Object {
  CFRunLoop();
  ~CFRunLoop() override;

  bool IsUsable() const { return wake_.IsOpen(); }
  void Run();
  bool RunOneTurn(Clock::duration maxWait);
  void Stop() {
    // The flag must be set before the signal, or the loop could wake, see no stop and go back to
    // waiting.
    stopRequested_ = true;
    wake_.Signal();
  }
  void WakeUp() const { wake_.Signal(); }
  void AddSource(CFRunLoopSource* source);
  void RemoveSource(CFRunLoopSource* source);
  void AddTimer(CFRunLoopTimer* timer);

 private:
  // The sources whose descriptors one wait covers, with their share of the
  // descriptors (the wake-up pipe is the first).
  struct Slice {
    // Keeps the source alive through the wait and its dispatch, even if it is removed meanwhile.
    Ref<CFRunLoopSource> source;
    // An index rather than a pointer, because the vector may reallocate while later sources
    // append.
    size_t first;
    size_t count;
  };
  struct Wait {
    std::vector<pollfd> fds;
    std::vector<Slice> slices;
    int timeoutMs = -1;
  };

  bool PrepareWait(Wait& wait);
  bool Turn(Wait& wait, bool endAtStop);
  bool DispatchSources(const Wait& wait, bool endAtStop);
  bool FireDueTimers(bool endAtStop);
  bool HasSourceLocked(const CFRunLoopSource* source) const;
  void DropInvalidLocked(std::vector<Ref<CFRunLoopSource>>& sources, std::vector<Ref<CFRunLoopTimer>>& timers);
  int TimeoutToNextTimerLocked() const;

  cfhost::WakePipe wake_;
  std::atomic<bool> stopRequested_{false};
  // Guarded by RunLoopLock().
  std::vector<Ref<CFRunLoopSource>> sources_;
  std::vector<Ref<CFRunLoopTimer>> timers_;
};

namespace {

struct Registry {
  std::mutex lock;
  // Plain pointers, so that the registry keeps no loop alive; the constructor and destructor of
  // CFRunLoop maintain the list.
  std::vector<CFRunLoop*> loops;
};

// Never destroyed: run loops of threads still running at process exit may
// use it after static destructors have begun.
Registry& TheRegistry() {
  static Registry* registry = new Registry;
  return *registry;
}

thread_local Ref<CFRunLoop> tCurrentLoop;

}  // namespace

std::mutex& cfhost::RunLoopLock() { return TheRegistry().lock; }

void cfhost::WakeAllRunLoops() {
  // Holding the lock keeps the pointers valid, since a loop being destroyed must take it to leave
  // the list. The caller must not hold it already.
  std::lock_guard guard(RunLoopLock());
  for (CFRunLoop* loop : TheRegistry().loops) loop->WakeUp();
}

// The caller's lock keeps the loop from being destroyed between the reading of a timer's owner and
// this signal.
void cfhost::WakeRunLoopLocked(CFRunLoop* loop) { loop->WakeUp(); }

CFRunLoop::CFRunLoop() {
  std::lock_guard guard(cfhost::RunLoopLock());
  TheRegistry().loops.push_back(this);
}

CFRunLoop::~CFRunLoop() {
  // Declared before the guard, these vectors are destroyed after it, so the references are dropped
  // with the lock released.
  std::vector<Ref<CFRunLoopSource>> sources;
  std::vector<Ref<CFRunLoopTimer>> timers;
  std::lock_guard guard(cfhost::RunLoopLock());
  std::erase(TheRegistry().loops, this);
  // A timer can outlive its loop; a stale owner would make CFRunLoopTimerInvalidate wake a
  // destroyed loop.
  for (const Ref<CFRunLoopTimer>& timer : timers_) timer->owner = nullptr;
  sources.swap(sources_);
  timers.swap(timers_);
}

void CFRunLoop::Run() {
  // A callback may drop the last other reference to the loop while it runs.
  const Ref<CFRunLoop> keepAlive = Ref<CFRunLoop>::Share(this);
  Wait wait;
  while (!stopRequested_ && PrepareWait(wait)) {
    // A signal leads to an ordinary turn: no descriptor is marked ready, so only due timers are
    // serviced.
    if (poll(wait.fds.data(), wait.fds.size(), wait.timeoutMs) < 0 && errno != EINTR) break;
    Turn(wait, true);
  }
  // A stop is used up by one Run. One requested beforehand makes the next Run return without a
  // turn.
  stopRequested_ = false;
}

bool CFRunLoop::RunOneTurn(Clock::duration maxWait) {
  const Ref<CFRunLoop> keepAlive = Ref<CFRunLoop>::Share(this);
  Wait wait;
  // The result is ignored on purpose: even an empty loop waits up to maxWait for a wake-up.
  PrepareWait(wait);
  const int maxWaitMs = cfhost::PollTimeoutFor(maxWait);
  // A negative timeout means no limit, so it needs its own test. With a maximum of 200 ms, both -1
  // and 500 become 200, while 50 stays.
  if (wait.timeoutMs < 0 || wait.timeoutMs > maxWaitMs) wait.timeoutMs = maxWaitMs;
  if (poll(wait.fds.data(), wait.fds.size(), wait.timeoutMs) < 0) return false;
  // A single turn neither obeys nor clears a stop request, which stays pending for Run.
  return Turn(wait, false);
}

// Services what the last poll found ready; true when the loop was woken, a
// source was serviced or a timer fired.
bool CFRunLoop::Turn(Wait& wait, bool endAtStop) {
  const bool woken = wait.fds[0].revents != 0;
  // Draining comes before servicing, so that a signal sent by a callback stays in the pipe and
  // ends the next wait.
  if (woken) wake_.Drain();
  const bool serviced = DispatchSources(wait, endAtStop);
  // Kept as a separate step because a short-circuiting || would skip the timers whenever a source
  // had been serviced.
  const bool fired = FireDueTimers(endAtStop);
  return woken || serviced || fired;
}

// Collects what the next wait covers (at least the wake-up pipe); false
// when the loop has no sources and no timers left.
bool CFRunLoop::PrepareWait(Wait& wait) {
  std::vector<Ref<CFRunLoopSource>> droppedSources;
  std::vector<Ref<CFRunLoopTimer>> droppedTimers;
  std::vector<Ref<CFRunLoopSource>> sources;
  bool hasWork;
  {
    std::lock_guard guard(cfhost::RunLoopLock());
    DropInvalidLocked(droppedSources, droppedTimers);
    hasWork = !sources_.empty() || !timers_.empty();
    // The copy lets the calls to AppendPollFds and NextLook below run without the lock.
    sources = sources_;
    wait.timeoutMs = TimeoutToNextTimerLocked();
  }
  wait.fds.assign(1, pollfd{wake_.ReadFd(), POLLIN, 0});
  wait.slices.clear();
  Clock::time_point nextLook = Clock::time_point::max();
  for (Ref<CFRunLoopSource>& source : sources) {
    // The pipe holds index 0, so a first source with two descriptors gets first 1 and count 2, and
    // the next one starts at 3.
    const size_t first = wait.fds.size();
    source->AppendPollFds(wait.fds);
    nextLook = std::min(nextLook, source->NextLook());
    wait.slices.push_back(Slice{std::move(source), first, wait.fds.size() - first});
  }
  if (nextLook != Clock::time_point::max()) {
    const int lookMs = cfhost::PollTimeoutUntil(nextLook);
    // -1 must stay out of the minimum: it would beat any real timeout and make poll wait forever.
    wait.timeoutMs = wait.timeoutMs < 0 ? lookMs : std::min(wait.timeoutMs, lookMs);
  }
  return hasWork;
}

void CFRunLoop::DropInvalidLocked(std::vector<Ref<CFRunLoopSource>>& sources,
                                  std::vector<Ref<CFRunLoopTimer>>& timers) {
  // IsValid runs under the lock here, so no source may take RunLoopLock() in it. The partition
  // does not keep the order of the sources.
  auto source = std::partition(sources_.begin(), sources_.end(), [](const auto& s) { return s->IsValid(); });
  // The references move to the caller's vectors, which outlive the lock, so the erase destroys no
  // source.
  std::move(source, sources_.end(), std::back_inserter(sources));
  sources_.erase(source, sources_.end());
  auto timer = std::partition(timers_.begin(), timers_.end(), [](const auto& t) { return t->valid; });
  for (auto it = timer; it != timers_.end(); ++it) (*it)->owner = nullptr;
  std::move(timer, timers_.end(), std::back_inserter(timers));
  timers_.erase(timer, timers_.end());
}

int CFRunLoop::TimeoutToNextTimerLocked() const {
  if (timers_.empty()) return -1;
  const auto next = std::min_element(timers_.begin(), timers_.end(),
                                     [](const auto& a, const auto& b) { return a->fireAt < b->fireAt; });
  return cfhost::PollTimeoutFor((*next)->fireAt - cfhost::TimerNow());
}

bool CFRunLoop::HasSourceLocked(const CFRunLoopSource* source) const {
  return std::any_of(sources_.begin(), sources_.end(), [source](const auto& s) { return s.get() == source; });
}

// Services each ready source that is still in the loop (an earlier
// callback may have removed it); true when one was serviced.
bool CFRunLoop::DispatchSources(const Wait& wait, bool endAtStop) {
  bool serviced = false;
  for (const Slice& slice : wait.slices) {
    // Sources skipped by a stop lose nothing: descriptors that are still ready are reported again
    // by the next poll.
    if (endAtStop && stopRequested_) break;
    const std::span<const pollfd> fds(wait.fds.data() + slice.first, slice.count);
    // Hang-ups and errors count as ready too. A source that appended no descriptors is passed
    // over, and gets its next look in PrepareWait.
    if (std::none_of(fds.begin(), fds.end(), [](const pollfd& fd) { return fd.revents != 0; })) continue;
    {
      std::lock_guard guard(cfhost::RunLoopLock());
      if (!HasSourceLocked(slice.source.get())) continue;
    }
    // Called without the lock, so that callbacks may add, remove or invalidate sources and timers.
    slice.source->Dispatch(fds);
    serviced = true;
  }
  return serviced;
}

// Fires the timers that are due, earliest first; true when one fired. A
// one-shot timer turns invalid as it fires; a periodic one is set to its
// next tick.
bool CFRunLoop::FireDueTimers(bool endAtStop) {
  std::vector<Ref<CFRunLoopTimer>> due;
  {
    std::lock_guard guard(cfhost::RunLoopLock());
    // One time serves the whole pass, so timers that fall due during the callouts wait for the
    // next turn and cannot starve the sources.
    const Clock::time_point now = cfhost::TimerNow();
    for (const Ref<CFRunLoopTimer>& timer : timers_) {
      if (timer->valid && timer->fireAt <= now) due.push_back(timer);
    }
    std::sort(due.begin(), due.end(), [](const auto& a, const auto& b) { return a->fireAt < b->fireAt; });
  }
  bool fired = false;
  for (const Ref<CFRunLoopTimer>& timer : due) {
    if (endAtStop && stopRequested_) break;
    {
      std::lock_guard guard(cfhost::RunLoopLock());
      // An earlier callout in this pass may have invalidated the timer.
      if (!timer->valid || timer->owner != this) continue;
      if (timer->IsPeriodic()) {
        // Rescheduled before the callout, so that a turn nested in it does not fire the same tick
        // again. With an interval of 10, a timer due at 100 and serviced at 125 has missed two
        // more ticks and moves to 130.
        timer->ScheduleAfter(cfhost::TimerNow());
      } else {
        timer->valid = false;
      }
    }
    timer->callout(timer.get(), timer->info);
    fired = true;
  }
  return fired;
}

void CFRunLoop::AddSource(CFRunLoopSource* source) {
  {
    std::lock_guard guard(cfhost::RunLoopLock());
    if (HasSourceLocked(source)) return;
    sources_.push_back(Ref<CFRunLoopSource>::Share(source));
  }
  WakeUp();
}

void CFRunLoop::RemoveSource(CFRunLoopSource* source) {
  // Holds the reference until the lock is released, since dropping the last one may take the lock
  // again.
  Ref<CFRunLoopSource> removed;
  {
    std::lock_guard guard(cfhost::RunLoopLock());
    const auto it =
        std::find_if(sources_.begin(), sources_.end(), [source](const auto& s) { return s.get() == source; });
    if (it == sources_.end()) return;
    removed = std::move(*it);
    sources_.erase(it);
  }
  // A poll under way still watches the removed source's descriptors; waking the loop makes it
  // rebuild the list.
  WakeUp();
}

void CFRunLoop::AddTimer(CFRunLoopTimer* timer) {
  {
    std::lock_guard guard(cfhost::RunLoopLock());
    // A timer belongs to at most one loop, so adding it again, to this loop or another, does
    // nothing.
    if (!timer->valid || timer->owner != nullptr) return;
    timer->owner = this;
    timers_.push_back(Ref<CFRunLoopTimer>::Share(timer));
  }
  WakeUp();
}

CFRunLoopRef CFRunLoopGetCurrent() {
  if (!tCurrentLoop) {
    Ref<CFRunLoop> loop = Ref<CFRunLoop>::Adopt(new CFRunLoop);
    // Nothing is stored when the wake-up pipe could not be opened, so a later call tries again.
    if (!loop->IsUsable()) return nullptr;
    tCurrentLoop = std::move(loop);
  }
  // The thread keeps its own reference and the caller only borrows the pointer; using it beyond
  // the thread's life takes a CFRetain.
  return tCurrentLoop.get();
}

void CFRunLoopRun() {
  if (CFRunLoopRef loop = CFRunLoopGetCurrent()) loop->Run();
}

CFRunLoopRunResult CFRunLoopRunOneTurn(CFTimeInterval maxWait) {
  CFRunLoopRef loop = CFRunLoopGetCurrent();
  // A missing loop, a failed poll and a quiet wait all give the same result, timed out.
  if (loop == nullptr || !loop->RunOneTurn(cfhost::DurationFromSeconds(maxWait))) return kCFRunLoopRunTimedOut;
  return kCFRunLoopRunHandledSource;
}

void CFRunLoopStop(CFRunLoopRef loop) {
  if (loop != nullptr) loop->Stop();
}

void CFRunLoopWakeUp(CFRunLoopRef loop) {
  if (loop != nullptr) loop->WakeUp();
}

void CFRunLoopAddSource(CFRunLoopRef loop, CFRunLoopSourceRef source) {
  if (loop != nullptr && source != nullptr) loop->AddSource(source);
}

void CFRunLoopRemoveSource(CFRunLoopRef loop, CFRunLoopSourceRef source) {
  if (loop != nullptr && source != nullptr) loop->RemoveSource(source);
}

void CFRunLoopAddTimer(CFRunLoopRef loop, CFRunLoopTimerRef timer) {
  if (loop != nullptr && timer != nullptr) loop->AddTimer(timer);
}

CFRunLoopRef CFRetain(CFRunLoopRef loop) {
  if (loop != nullptr) loop->Retain();
  return loop;
}

void CFRelease(CFRunLoopRef loop) {
  if (loop != nullptr) loop->Release();
}

// The last release may destroy the source and so take RunLoopLock(), which the caller must
// therefore not hold.
void CFRelease(CFRunLoopSourceRef source) {
  if (source != nullptr) source->Release();
}
