// Waits and sleeps of the calling thread.
#include "CEventManager.h"
#include "CHThread.h"
#include "CTimeUtilities.h"
#include "MainThreadIdle.h"

namespace {

// Checks the arguments of Win32 waits and hands the waiting to the calling thread's CHThread; a
// caller without one gets WAIT_FAILED. The two multiple-object calls share WaitForObjects, which
// can also wait for input. Sleep needs no CHThread and takes one of three ways: a single yield for
// zero, a yield-and-idle loop on the main thread, or the thread's own Sleep elsewhere.
constexpr double kSleepZeroInterval = 0.03;  // seconds between two passes of Sleep(0)

// The waiting thread's object; null (last error set) off the emulated
// threads, which cannot wait.
CHThread* WaitingThread() {
  CHThread* thread = CHThread::GetCurrentThread();
  if (thread == nullptr) SetLastError(ERROR_INVALID_PARAMETER);
  return thread;
}

DWORD WaitForObjects(DWORD count, const HANDLE* objects, BOOL waitAll, DWORD milliseconds, bool withInput) {
  // A count of 0 passes here because a message wait may have no objects; WaitForMultipleObjects
  // rejects it beforehand.
  if (count > MAXIMUM_WAIT_OBJECTS || (count > 0 && objects == nullptr)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return WAIT_FAILED;
  }
  CHThread* thread = WaitingThread();
  if (thread == nullptr) return WAIT_FAILED;
  return thread->WaitForObjects(count, objects, waitAll != FALSE, milliseconds, withInput);
}

void MainThreadSleep(DWORD milliseconds) {
  const std::uint32_t start = CTimeUtilities::GetTimeInMS();
  for (;;) {
    Wyndle::YieldWaitPass();
    // Unsigned subtraction stays right when the clock wraps: from 0xFFFFFFF0 to 0x10 gives 32 ms.
    const std::uint32_t passed = CTimeUtilities::GetTimeInMS() - start;
    if (passed >= milliseconds) return;
    // Idling covers only the time left, in seconds: 100 ms into a sleep of 250 gives 0.15. If the
    // idle returns early, the loop measures again.
    Wyndle::IdleMainThread((milliseconds - passed) / 1000.0);
  }
}

}  // namespace

DWORD WaitForSingleObject(HANDLE handle, DWORD milliseconds) {
  CHSyncObject* object = CHSyncObject::FromHandle(handle);
  if (object == nullptr) {
    SetLastError(ERROR_INVALID_HANDLE);
    return WAIT_FAILED;
  }
  CHThread* thread = WaitingThread();
  if (thread == nullptr) return WAIT_FAILED;
  return thread->WaitForObject(object, milliseconds);
}

DWORD WaitForMultipleObjects(DWORD count, const HANDLE* objects, BOOL waitAll, DWORD milliseconds) {
  if (count == 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return WAIT_FAILED;
  }
  return WaitForObjects(count, objects, waitAll, milliseconds, false);
}

DWORD MsgWaitForMultipleObjects(DWORD count, const HANDLE* objects, BOOL waitAll, DWORD milliseconds,
                                DWORD wakeMask) {
  // Pending input is answered before the objects are looked at, with the index just past the last
  // one: 3 objects give WAIT_OBJECT_0 + 3. An oversized count skips this shortcut and fails in
  // WaitForObjects.
  if (wakeMask == QS_ALLINPUT && count <= MAXIMUM_WAIT_OBJECTS && CEventManager::IsMessageWaiting()) {
    return WAIT_OBJECT_0 + count;
  }
  return WaitForObjects(count, objects, waitAll, milliseconds, wakeMask != 0);
}

void Wyndle::Sleep(DWORD milliseconds) {
  if (milliseconds == 0) {
    Wyndle::YieldWaitPass(0, kSleepZeroInterval);
    return;
  }
  CThread* thread = CThread::GetCurrentThread();
  if (thread == nullptr) return;
  // The main thread has its own loop so that yield passes and idling continue while it sleeps.
  if (thread->IsMainThread()) {
    MainThreadSleep(milliseconds);
  } else {
    thread->Sleep(milliseconds);
  }
}
