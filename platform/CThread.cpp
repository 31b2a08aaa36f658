/*
 * Runs an entry function on a cooperative Thread Manager thread or on a detached std::thread. Both
 * kinds pass through Run, which enters the object in the shared thread list and calls the entry.
 * Terminated takes it out again, called by Run for a preemptive thread and by the Thread Manager
 * for a cooperative one. GetCurrentThread searches the same list to find the caller's object. The
 * new thread gets a bare pointer to its CThread, so the object must outlive it.
 */
#include "CThread.h"

#include <system_error>

#include "CProcessUtilities.h"
#include "CTimeUtilities.h"

namespace {

constexpr long kMainThreadCreateResult = 1;

}  // namespace

void CThreadWakeTimer::DoTask() {
  if (mOwner->mType != kThreadTypeCooperative) return;
  // The callback hears of the wake-up while the thread is still stopped; it is made ready only
  // afterwards.
  mOwner->Report(kThreadEventWoken);
  if (mOwner->mType != kThreadTypeCooperative) return;
  mOwner->RemoveWakeTimer();
  ThreadBeginCritical();
  // Sets the state and closes the critical section opened above in one step, so no
  // ThreadEndCritical follows.
  SetThreadStateEndCritical(mOwner->mCoopThreadID, kReadyThreadState, kNoThreadID);
  mOwner->Report(kThreadEventResumed);
}

CThread::CThread(ThreadType type) : mType(type), mWakeTimer(this) {}

CThread::~CThread() { mWakeTimer.RemoveTimer(); }

long CThread::Create(void* (*entry)(void*), void* parameter, unsigned long options, unsigned long stackSize) {
  if (IsMainThread()) return kMainThreadCreateResult;
  if (mType == kThreadTypePreemptive) return CreatePreemptive(entry, parameter);
  if (mType != kThreadTypeCooperative) return 0;
  mEntry = entry;
  mThreadParam = parameter;
  const OSErr made = NewThread(kCooperativeThread, &CThread::Coop_Entry, this, static_cast<Size>(stackSize),
                               static_cast<ThreadOptions>(options), &mThreadResult, &mCoopThreadID);
  if (made != 0) {
    // Clearing the id keeps IsRunning false after a failed start.
    mCoopThreadID = kNoThreadID;
    return made;
  }
  // The terminator is a cooperative thread's way to Terminated, since Run calls that for
  // preemptive threads only. Without it the object would stay in the list and seem to run on.
  return SetThreadTerminator(mCoopThreadID, &CThread::Coop_Terminate, this);
}

long CThread::CreatePreemptive(void* (*entry)(void*), void* parameter) {
  mThreadParam = parameter;
  mEntry = entry;
  std::lock_guard starting(mStarting);
  try {
    std::thread thread(&CThread::PThread_Entry, this);
    mPThread = thread.get_id();
    thread.detach();  // it ends by itself; nobody joins it
  } catch (const std::system_error& error) {
    // The std::thread constructor throws when no thread could be started, so nothing is using
    // these members and they go back to their idle values.
    mEntry = nullptr;
    mPThread = std::thread::id();
    mThreadParam = nullptr;
    return error.code().value();
  }
  return 0;
}

void* CThread::Run() {
  // Done on the new thread itself, so a created thread is not in the list until it first runs.
  GetThreadList().PushBack(this);
  if (mType == kThreadTypeCooperative) {
    Report(kThreadEventStarted);
    mThreadResult = mEntry(mThreadParam);
  } else if (mType == kThreadTypePreemptive) {
    mThreadResult = mEntry(mThreadParam);
    Terminated();
  }
  return mThreadResult;
}

void CThread::Terminated() {
  if (mType == kThreadTypeCooperative) {
    ThreadBeginCritical();
    GetThreadList().RemoveItem(this);
    // The callback comes after the removal from the list but before the id is cleared, so it can
    // still read the thread's id.
    Report(kThreadEventTerminated);
    mCoopThreadID = kNoThreadID;
    ThreadEndCritical();
  } else if (mType == kThreadTypePreemptive) {
    GetThreadList().RemoveItem(this);
    mPThread = std::thread::id();
  }
}

void* CThread::Coop_Entry(void* thread) { return static_cast<CThread*>(thread)->Run(); }

void CThread::Coop_Terminate(ThreadID, void* thread) { static_cast<CThread*>(thread)->Terminated(); }

void* CThread::PThread_Entry(void* thread) {
  auto* self = static_cast<CThread*>(thread);
  { std::lock_guard started(self->mStarting); }
  return self->Run();
}

void CThread::Resume() {
  if (mType != kThreadTypeCooperative) return;
  ThreadBeginCritical();
  SetThreadStateEndCritical(mCoopThreadID, kReadyThreadState, kNoThreadID);
  Report(kThreadEventResumed);
}

void CThread::Suspend(bool removeWakeTimer, CThread* next) {
  if (mType != kThreadTypeCooperative) return;
  ThreadBeginCritical();
  if (removeWakeTimer) RemoveWakeTimer();
  // Reported before the state change, because a thread that stops itself gets no further until it
  // is resumed.
  Report(kThreadEventSuspended);
  SetThreadStateEndCritical(mCoopThreadID, kStoppedThreadState, next != nullptr ? next->mCoopThreadID : kNoThreadID);
}

void CThread::WakeThreadAfterTime(unsigned long milliseconds) {
  if (mType != kThreadTypeCooperative) return;
  ThreadBeginCritical();
  mWakeTimer.InstallTimer(static_cast<double>(milliseconds) / 1000.0, 0, GetCurrentEventLoop());
  ThreadEndCritical();
}

void CThread::RemoveWakeTimer() {
  if (mType == kThreadTypeCooperative && mWakeTimer.IsInstalled()) mWakeTimer.RemoveTimer();
}

void CThread::SetEventCallback(EventCallback callback) {
  if (mType == kThreadTypeCooperative) mEventCallback = callback;
}

void CThread::Sleep(unsigned long milliseconds, unsigned long) {
  if (mType != kThreadTypeCooperative) return;
  if (IsMainThread()) {
    ThreadBeginCritical();
    // The sum may wrap. From 0xFFFFFF00, 512 ms gives 0x00000100; at 0xFFFFFF80 the signed
    // difference is still 384, the time left. This holds for waits below 2^31 ms. The loop tests
    // after yielding, so even a wait of 0 yields once.
    const std::uint32_t target = CTimeUtilities::GetTimeInMS() + static_cast<std::uint32_t>(milliseconds);
    ThreadEndCritical();
    // The difference, taken as signed, stays right when the clock wraps.
    do {
      CProcessUtilities::Yield(CProcessUtilities::kYieldThreads | CProcessUtilities::kYieldEvents |
                               CProcessUtilities::kYieldActivity);
    } while (static_cast<std::int32_t>(target - CTimeUtilities::GetTimeInMS()) > 0);
    return;
  }
  ThreadBeginCritical();
  // This opens and closes a critical section nested in the one above. The outer one stays closed
  // to other cooperative threads until the timer is set and the thread stopped.
  WakeThreadAfterTime(milliseconds);
  // Without an installed timer nothing here would make the thread ready again, so it then carries
  // on instead of stopping.
  if (mWakeTimer.IsInstalled()) {
    SetThreadStateEndCritical(mCoopThreadID, kStoppedThreadState, kNoThreadID);
  } else {
    ThreadEndCritical();
  }
}

bool CThread::IsRunning() const {
  if (mType == kThreadTypeCooperative) return mCoopThreadID != kNoThreadID;
  if (mType == kThreadTypePreemptive) return mPThread.load() != std::thread::id();
  return false;
}

bool CThread::IsEqualTo(CThread* other) const {
  if (mType == kThreadTypeCooperative) return mCoopThreadID == other->mCoopThreadID;
  if (mType == kThreadTypePreemptive) return mPThread.load() == other->mPThread.load();
  return false;
}

bool CThread::IsMainThread() const {
  const CThread* main = GetMainThread();
  // The first test keeps an object that has no thread yet from passing as the main one.
  if (mType == kThreadTypeCooperative) return mCoopThreadID != kNoThreadID && mCoopThreadID == main->mCoopThreadID;
  if (mType == kThreadTypePreemptive) {
    const std::thread::id self = mPThread.load();
    return self != std::thread::id() && self == main->mPThread.load();
  }
  return false;
}

CThreadSafeList& CThread::GetThreadList() {
  // Built on first use, so it is ready whatever the order in which static objects are initialised.
  static CThreadSafeList list;
  return list;
}

CThread* CThread::GetMainThread() {
  // Never destroyed: it stays in the thread list until the process ends.
  static CThread* main = [] {
    // The first caller's thread is recorded as the main one, so the first call must come from the
    // main thread. The id comes from the Thread Manager's global function; the member of the same
    // name would re-enter this initialisation.
    auto* made = new CThread(kThreadTypeCooperative);
    ::GetCurrentThread(&made->mCoopThreadID);
    GetThreadList().PushBack(made);
    return made;
  }();
  return main;
}

CThread* CThread::GetCurrentThread() {
  // Asked for first, so that the main thread's object is in the list before the search.
  const CThread* main = GetMainThread();
  if (main->mType != kThreadTypeCooperative) return nullptr;
  CThreadSafeList& list = GetThreadList();
  // Held over the whole scan, so that the list's size and its items belong together while other
  // threads start and end.
  list.Lock();
  // A preemptive thread has no Thread Manager id (the call fails off the
  // main thread), so it is found by its own thread instead; cooperative
  // threads are found by their Thread Manager id.
  ThreadID id = kNoThreadID;
  const bool onThreadManager = ::GetCurrentThread(&id) == 0;
  const std::thread::id self = std::this_thread::get_id();
  CThread* found = nullptr;
  for (unsigned long i = 0; i < list.GetListSize() && found == nullptr; ++i) {
    auto* thread = static_cast<CThread*>(list.GetListItem(i));
    // The kind is tested along with the id because an object holds a valid id only for its own
    // kind.
    const bool same = onThreadManager ? thread->mType == kThreadTypeCooperative && thread->mCoopThreadID == id
                                      : thread->mType == kThreadTypePreemptive && thread->mPThread.load() == self;
    if (same) found = thread;
  }
  list.Unlock();
  return found;
}
