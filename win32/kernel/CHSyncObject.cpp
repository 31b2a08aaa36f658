/*
 * Keeps the list of threads waiting for an object and the signal state of mutexes and semaphores.
 * A worker lists itself before it suspends; WakeUpThreads makes the listed threads ready and
 * empties the list, so a woken thread must test again and list itself anew if it goes on waiting.
 */
#include "CHSyncObject.h"

#include <algorithm>

#include "CHThread.h"

void CHSyncObject::WakeThreadWhenSignalled(CThread* thread, bool* flag) {
  StThreadCritical critical;
  const bool listed = std::any_of(mWaiters.begin(), mWaiters.end(),
                                  [thread](const ThreadSignal& waiter) { return waiter.thread == thread; });
  // A thread already listed keeps its first flag; the new one is ignored.
  if (!listed) mWaiters.push_back(ThreadSignal{thread, flag});
}

void CHSyncObject::ForgetAboutThread(CThread* thread) {
  StThreadCritical critical;
  std::erase_if(mWaiters, [thread](const ThreadSignal& waiter) { return waiter.thread == thread; });
}

void CHSyncObject::WakeUpThreads() {
  StThreadCritical critical;
  for (const ThreadSignal& waiter : mWaiters) {
    const ThreadID id = waiter.thread->GetCoopThreadID();
    if (id == kNoThreadID) continue;
    if (waiter.flag != nullptr) *waiter.flag = true;
    ThreadState state = kReadyThreadState;
    // Only a stopped thread needs resuming; one that is ready or running just has its flag set.
    if (GetThreadState(id, &state) == 0 && state == kStoppedThreadState) waiter.thread->Resume();
  }
  mWaiters.clear();
}

bool CHSyncObject::IsCHSyncObject(const CHObject* object) {
  if (object == nullptr) return false;
  switch (object->GetType()) {
    case kHandleWaitableReserved:
    case kHandleMutex:
    case kHandleSemaphore:
    case kHandleThread:
      return true;
    default:
      return false;
  }
}

CHSyncObject* CHSyncObject::FromHandle(const void* handle) {
  CHObject* object = CHObject::FromHandle(handle);
  return IsCHSyncObject(object) ? static_cast<CHSyncObject*>(object) : nullptr;
}

CHMutex::CHMutex(const CString& name, bool initialOwner) : CHSyncObject(kHandleMutex, name) {
  // Without this flag ConsumeSignal would call ResetSignal after a wait and give back the mutex
  // just acquired.
  SetFlags(kKeepsSignalOnWait);
  if (initialOwner) {
    mOwner = CThread::GetCurrentThread();
    mCount = 1;
  }
}

bool CHMutex::IsSignalled() {
  CThread* caller = CThread::GetCurrentThread();
  if (caller == nullptr) return false;
  if (mOwner == nullptr) {
    mOwner = caller;
    mCount = 1;
    return true;
  }
  if (!mOwner->IsEqualTo(caller)) return false;
  // Two successful tests make the count 2, so it takes two ResetSignal calls to free the mutex.
  ++mCount;
  return true;
}

void CHMutex::ResetSignal() {
  if (mCount == 0) return;
  if (--mCount > 0) return;
  mOwner = nullptr;
  WakeUpThreads();
}

CHSemaphore::CHSemaphore(const CString& name, bool manualReset, std::int32_t initialCount)
    : CHSyncObject(kHandleSemaphore, name), mCount(initialCount) {
  if (manualReset) SetFlags(kKeepsSignalOnWait);
}

void CHSemaphore::SetCount(std::int32_t count) {
  mCount = count;
  if (count == 0) return;
  WakeUpThreads();
  if ((GetFlags() & kMainThreadWaiting) != 0) {
    // Cleared so that the next SetCount does not ask for the switch again.
    ClearFlags(kMainThreadWaiting);
    CHThread::SetSwitchToMainThreadOnSuspend(true, nullptr);
  }
}
