// The Win32 thread calls: every thread is a cooperative thread.
#include <algorithm>

#include "CHThread.h"
#include "Threads.h"

namespace {

// Maps Win32 thread handles onto CHThread objects. Both creation calls go through StartThread,
// which picks the stack size and options, starts the thread and returns its handle. Later calls
// turn that handle back into the object and report ERROR_INVALID_HANDLE when it yields none. Calls
// about the running thread ask CThread, CHThread or the Thread Manager instead. Exit codes are not
// kept: a thread is reported as STILL_ACTIVE or 0.
CHThread* ThreadOf(HANDLE handle) { return static_cast<CHThread*>(CHObject::FromHandle(handle, kHandleThread)); }

HANDLE StartThread(SIZE_T stackSize, CHThread::StartRoutine routine, void* parameter, DWORD flags,
                   DWORD* threadId) {
  Size defaultStackSize = 0;
  // If the query fails, the default counts as 0 and the requested size alone decides.
  if (GetDefaultThreadStackSize(kCooperativeThread, &defaultStackSize) != 0) defaultStackSize = 0;
  // A request can raise the stack above the default but not lower it: with a default of 524288,
  // asking for 65536 still gives 524288.
  const unsigned long stack = std::max<unsigned long>(static_cast<unsigned long>(defaultStackSize), stackSize);
  ThreadOptions options = kUsePremadeThread | kCreateIfNeeded;
  if ((flags & CREATE_SUSPENDED) != 0) options |= kNewSuspend;
  auto* thread = new CHThread(CString());
  // A null routine ends the test before Create is called. Either failure releases the new object,
  // and the last error is set after that so the release cannot overwrite it.
  if (routine == nullptr || thread->Create(routine, true, parameter, options, stack) != 0) {
    thread->Release();
    SetLastError(routine == nullptr ? ERROR_INVALID_PARAMETER : ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  if (threadId != nullptr) *threadId = thread->GetThreadID();
  return thread->GetHandle();
}

}  // namespace

HANDLE CreateThread(LPSECURITY_ATTRIBUTES, SIZE_T stackSize, LPTHREAD_START_ROUTINE routine, LPVOID parameter,
                    DWORD flags, LPDWORD threadId) {
  return StartThread(stackSize, routine, parameter, flags, threadId);
}

HANDLE Wyndle::_beginthreadex(void*, unsigned stackSize, BeginThreadRoutine routine, void* parameter,
                              unsigned flags, unsigned* threadId) {
  return StartThread(stackSize, routine, parameter, flags, threadId);
}

DWORD ResumeThread(HANDLE handle) {
  CHThread* thread = ThreadOf(handle);
  if (thread == nullptr || thread->GetThread() == nullptr) {
    SetLastError(ERROR_INVALID_HANDLE);
    return 0xFFFFFFFF;
  }
  // The 1 returned below is a fixed success value, not a measured suspend count.
  thread->GetThread()->Resume();
  return 1;
}

void ExitThread(DWORD) {
  if (CThread* thread = CThread::GetCurrentThread()) thread->Kill();
}

void Wyndle::_endthreadex(unsigned exitCode) { ExitThread(exitCode); }

HANDLE Wyndle::GetCurrentThread() {
  CHThread* thread = CHThread::GetCurrentThread();
  return thread != nullptr ? thread->GetHandle() : nullptr;
}

DWORD GetCurrentThreadId() {
  ThreadID id = kNoThreadID;
  // The leading :: selects the Thread Manager's function, not the Wyndle one, which returns a
  // handle.
  return ::GetCurrentThread(&id) == 0 ? static_cast<DWORD>(id) : 0;
}

BOOL GetExitCodeThread(HANDLE handle, LPDWORD exitCode) {
  CHThread* thread = ThreadOf(handle);
  // The output is written even for an invalid handle, as 0, so callers must check the return value
  // before trusting it.
  if (exitCode != nullptr) *exitCode = thread != nullptr && !thread->HasEnded() ? STILL_ACTIVE : 0;
  if (thread == nullptr) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  return TRUE;
}
