// The scheduler of the cooperative threads: a list of threads in the order
// they were made, the application thread first, and the one that runs.
#include <sys/types.h>
#include <unistd.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "Threads.h"
#include "fiber.h"

namespace {

constexpr OSErr kNoErr = 0;
constexpr OSErr kParamErr = -50;
constexpr OSErr kMemFullErr = -108;
constexpr Size kDefaultStackSize = 1024 * 1024;

struct CoopThread {
  ThreadID id = kNoThreadID;
  // The running thread is kRunningThreadState, or kStoppedThreadState when
  // it has stopped itself inside a critical section and leaves at its end.
  ThreadState state = kReadyThreadState;
  std::unique_ptr<tmhost::Fiber> fiber;
  ThreadEntryProcPtr entry = nullptr;
  void* param = nullptr;
  void** result = nullptr;
  ThreadTerminationProcPtr terminator = nullptr;
  void* terminatorParam = nullptr;
};

class Scheduler {
 public:
  Scheduler() {
    auto application = std::make_unique<CoopThread>();
    application->id = kApplicationThreadID;
    application->state = kRunningThreadState;
    application->fiber = tmhost::Fiber::ForCurrentStack();
    current_ = application.get();
    threads_.push_back(std::move(application));
  }

  CoopThread* Current() const { return current_; }
  CoopThread* Application() const { return threads_.front().get(); }
  bool InCritical() const { return criticalDepth_ > 0; }

  CoopThread* Find(ThreadID id) const {
    if (id == kCurrentThreadID) return current_;
    const auto it = std::find_if(threads_.begin(), threads_.end(), [id](const auto& t) { return t->id == id; });
    return it == threads_.end() ? nullptr : it->get();
  }

  // Gives the thread a stack and an id and puts it last in turn; false when
  // no stack can be had.
  bool Add(std::unique_ptr<CoopThread> thread, size_t stackSize) {
    thread->fiber = tmhost::Fiber::Create(stackSize, &RunThread, thread.get());
    if (!thread->fiber) return false;
    thread->id = nextId_++;
    threads_.push_back(std::move(thread));
    return true;
  }

  // The next ready thread after `after` in turn order, or null.
  CoopThread* NextReady(const CoopThread* after) const {
    const auto start = std::find_if(threads_.begin(), threads_.end(), [after](const auto& t) { return t.get() == after; });
    const size_t count = threads_.size();
    const size_t first = static_cast<size_t>(start - threads_.begin());
    for (size_t step = 1; step < count; ++step) {
      CoopThread* candidate = threads_[(first + step) % count].get();
      if (candidate->state == kReadyThreadState) return candidate;
    }
    return nullptr;
  }

  // Gives the turn to `next`; the caller goes back to `leavingState` and
  // returns when it runs again.
  void SwitchTo(CoopThread* next, ThreadState leavingState) {
    CoopThread* previous = current_;
    previous->state = leavingState;
    next->state = kRunningThreadState;
    current_ = next;
    previous->fiber->SwitchTo(*next->fiber);
    FreeFinished();
  }

  // The running thread, which has stopped itself, gives its turn away.
  void LeaveStopped() {
    CoopThread* next = Find(suggestionOnStop_);
    if (next == nullptr || next == current_ || next->state != kReadyThreadState) next = NextReady(current_);
    suggestionOnStop_ = kNoThreadID;
    if (next != nullptr) SwitchTo(next, kStoppedThreadState);
  }
  void SetSuggestionOnStop(ThreadID suggested) { suggestionOnStop_ = suggested; }

  void BeginCritical() { ++criticalDepth_; }
  void EndCritical() {
    if (criticalDepth_ > 0) --criticalDepth_;
    if (criticalDepth_ == 0 && current_->state == kStoppedThreadState) LeaveStopped();
  }

 private:
  static void RunThread(void* argument) {
    auto* thread = static_cast<CoopThread*>(argument);
    TheScheduler()->FreeFinished();
    void* value = thread->entry(thread->param);
    if (thread->result != nullptr) *thread->result = value;
    if (thread->terminator != nullptr) thread->terminator(thread->id, thread->terminatorParam);
    TheScheduler()->Finish(thread);
  }

  // Takes the ending thread out of the list and leaves its stack for good;
  // the next thread to run frees it.
  [[noreturn]] void Finish(CoopThread* thread) {
    CoopThread* next = NextReady(thread);  // the application thread at least, which never stops
    const auto it = std::find_if(threads_.begin(), threads_.end(), [thread](const auto& t) { return t.get() == thread; });
    finished_.push_back(std::move(*it));
    threads_.erase(it);
    criticalDepth_ = 0;
    next->state = kRunningThreadState;
    current_ = next;
    thread->fiber->SwitchTo(*next->fiber, true);
    __builtin_unreachable();
  }

  void FreeFinished() { finished_.clear(); }

 public:
  // The scheduler of the application thread; null on any other thread.
  static Scheduler* TheScheduler() {
    thread_local const bool onApplicationThread = gettid() == getpid();  // asked once: both are system calls
    if (!onApplicationThread) return nullptr;
    // Never destroyed: threads may still run while static objects go.
    static Scheduler* scheduler = new Scheduler;
    return scheduler;
  }

 private:
  std::vector<std::unique_ptr<CoopThread>> threads_;
  std::vector<std::unique_ptr<CoopThread>> finished_;
  CoopThread* current_ = nullptr;
  ThreadID nextId_ = kApplicationThreadID + 1;
  int criticalDepth_ = 0;
  ThreadID suggestionOnStop_ = kNoThreadID;
};

}  // namespace

OSErr NewThread(ThreadStyle style, ThreadEntryProcPtr entry, void* threadParam, Size stackSize,
                ThreadOptions options, void** threadResult, ThreadID* threadMade) {
  Scheduler* scheduler = Scheduler::TheScheduler();
  if (scheduler == nullptr) return threadProtocolErr;
  if (style != kCooperativeThread || entry == nullptr || threadMade == nullptr) return kParamErr;
  *threadMade = kNoThreadID;
  if ((options & kUsePremadeThread) != 0 && (options & kCreateIfNeeded) == 0) return threadTooManyReqsErr;
  auto thread = std::make_unique<CoopThread>();
  thread->state = (options & kNewSuspend) != 0 ? kStoppedThreadState : kReadyThreadState;
  thread->entry = entry;
  thread->param = threadParam;
  thread->result = threadResult;
  CoopThread* made = thread.get();
  if (!scheduler->Add(std::move(thread), static_cast<size_t>(std::max(stackSize, kDefaultStackSize)))) return kMemFullErr;
  *threadMade = made->id;
  return kNoErr;
}

OSErr SetThreadTerminator(ThreadID thread, ThreadTerminationProcPtr terminator, void* terminationProcParam) {
  Scheduler* scheduler = Scheduler::TheScheduler();
  if (scheduler == nullptr) return threadProtocolErr;
  CoopThread* found = scheduler->Find(thread);
  if (found == nullptr) return threadNotFoundErr;
  found->terminator = terminator;
  found->terminatorParam = terminationProcParam;
  return kNoErr;
}

OSErr GetDefaultThreadStackSize(ThreadStyle style, Size* stackSize) {
  if (style != kCooperativeThread || stackSize == nullptr) return kParamErr;
  *stackSize = kDefaultStackSize;
  return kNoErr;
}

OSErr GetCurrentThread(ThreadID* currentThreadID) {
  if (currentThreadID == nullptr) return kParamErr;
  Scheduler* scheduler = Scheduler::TheScheduler();
  if (scheduler == nullptr) {
    *currentThreadID = kNoThreadID;
    return threadProtocolErr;
  }
  *currentThreadID = scheduler->Current()->id;
  return kNoErr;
}

OSErr GetThreadState(ThreadID thread, ThreadState* state) {
  Scheduler* scheduler = Scheduler::TheScheduler();
  if (scheduler == nullptr) return threadProtocolErr;
  if (state == nullptr) return kParamErr;
  const CoopThread* found = scheduler->Find(thread);
  if (found == nullptr) return threadNotFoundErr;
  *state = found == scheduler->Current() ? ThreadState{kRunningThreadState} : found->state;
  return kNoErr;
}

OSErr YieldToAnyThread() {
  Scheduler* scheduler = Scheduler::TheScheduler();
  if (scheduler == nullptr) return threadProtocolErr;
  if (scheduler->InCritical()) return kNoErr;
  if (CoopThread* next = scheduler->NextReady(scheduler->Current())) scheduler->SwitchTo(next, kReadyThreadState);
  return kNoErr;
}

bool AnyOtherThreadReady() {
  const Scheduler* scheduler = Scheduler::TheScheduler();
  return scheduler != nullptr && scheduler->NextReady(scheduler->Current()) != nullptr;
}

OSErr YieldToThread(ThreadID suggestedThread) {
  Scheduler* scheduler = Scheduler::TheScheduler();
  if (scheduler == nullptr) return threadProtocolErr;
  CoopThread* suggested = scheduler->Find(suggestedThread);
  if (suggested == nullptr) return threadNotFoundErr;
  if (scheduler->InCritical() || suggested == scheduler->Current()) return kNoErr;
  if (suggested->state != kReadyThreadState) return YieldToAnyThread();
  scheduler->SwitchTo(suggested, kReadyThreadState);
  return kNoErr;
}

OSErr SetThreadState(ThreadID thread, ThreadState newState, ThreadID suggestedThread) {
  Scheduler* scheduler = Scheduler::TheScheduler();
  if (scheduler == nullptr) return threadProtocolErr;
  CoopThread* target = scheduler->Find(thread);
  if (target == nullptr) return threadNotFoundErr;
  if (newState > kRunningThreadState) return kParamErr;
  if (newState == kStoppedThreadState && target == scheduler->Application()) return threadProtocolErr;
  CoopThread* current = scheduler->Current();
  if (target != current) {
    target->state = kReadyThreadState;
    if (newState == kStoppedThreadState) target->state = kStoppedThreadState;
    if (newState == kRunningThreadState && !scheduler->InCritical()) scheduler->SwitchTo(target, kReadyThreadState);
    return kNoErr;
  }
  if (newState == kStoppedThreadState) {
    current->state = kStoppedThreadState;
    scheduler->SetSuggestionOnStop(suggestedThread);
    if (!scheduler->InCritical()) scheduler->LeaveStopped();
    return kNoErr;
  }
  current->state = kRunningThreadState;  // ready again before a pending stop took effect
  if (newState == kReadyThreadState && suggestedThread != kNoThreadID) return YieldToThread(suggestedThread);
  return kNoErr;
}

OSErr ThreadBeginCritical() {
  Scheduler* scheduler = Scheduler::TheScheduler();
  if (scheduler == nullptr) return threadProtocolErr;
  scheduler->BeginCritical();
  return kNoErr;
}

OSErr ThreadEndCritical() {
  Scheduler* scheduler = Scheduler::TheScheduler();
  if (scheduler == nullptr) return threadProtocolErr;
  scheduler->EndCritical();
  return kNoErr;
}

OSErr SetThreadStateEndCritical(ThreadID thread, ThreadState newState, ThreadID suggestedThread) {
  Scheduler* scheduler = Scheduler::TheScheduler();
  if (scheduler == nullptr) return threadProtocolErr;
  // Inside the section the state changes without a switch; ending it makes
  // a thread that stopped itself leave.
  const OSErr status = SetThreadState(thread, newState, suggestedThread);
  scheduler->EndCritical();
  return status;
}
