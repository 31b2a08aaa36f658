// The handle object of a Win32 thread: a cooperative thread of the platform
// library, on the application's one operating-system thread. Its handle is
// signalled once the thread has ended. The main thread has an object too,
// made on first use, which is never closed.
//
// Hand-over between the main thread and a worker: when the main thread
// waits for an event that a worker then sets, the next worker to wait for a
// single object hands the processor straight back to the main thread, and
// the main thread's next pass yields straight to that worker.
#pragma once

#include <cstdint>

#include "CHSyncObject.h"
#include "WinKernel.h"

class CHThread : public CHSyncObject {
 public:
  using StartRoutine = DWORD (*)(void* parameter);

  explicit CHThread(const CString& name);
  ~CHThread() override;

  // Starts routine(parameter) on a new cooperative thread with the Thread
  // Manager's options and stack size; 0 or the Thread Manager's error. The
  // running thread keeps its object alive until it has ended.
  long Create(StartRoutine routine, bool returnsResult, void* parameter, unsigned long options,
              unsigned long stackSize);

  // The thread has ended (or was never started).
  bool IsSignalled() override { return HasEnded(); }
  // Wakes the waiters once the thread has ended.
  void ResetSignal() override;
  bool HasEnded() const;

  CThread* GetThread() const { return mThread; }
  DWORD GetThreadID() const;
  bool IsMainThread() const;
  // Arms the thread's wake timer; `timedOut` is set when it fires.
  void WakeThreadAfterTime(DWORD milliseconds, bool* timedOut);
  void RemoveWakeTimer();

  // The waits of the calling thread (this object).
  DWORD WaitForObject(CHSyncObject* object, DWORD milliseconds);
  DWORD WaitForObjects(DWORD count, const HANDLE* handles, bool waitAll, DWORD milliseconds, bool withInput);

  // Whether the thread still runs (is listed).
  static bool ThreadExists(const CHThread* thread);
  static CHThread* GetThreadForThreadID(DWORD id);
  // The calling thread's object; null for a thread the emulation did not make.
  static CHThread* GetCurrentThread();
  static CHThread* GetMainThread();

  static void SetSwitchToMainThreadOnSuspend(bool on, CHThread* yieldThread);
  static bool SwitchToMainThreadOnSuspend();
  static CHThread* GetMTYieldThread();
  static void ResetMTYieldThread();

 private:
  static void* StaticRunThread(void* thread);
  static void CThreadEventCallback(CThread* thread, ThreadEventType event);
  void Ended();

  DWORD WorkerWaitForObject(CHSyncObject* object, DWORD milliseconds);
  DWORD MainWaitForObject(CHSyncObject* object, DWORD milliseconds);

  CThread* mThread = nullptr;
  bool mOwnsThread = false;  // not for the main thread's library object
  bool mEnded = false;
  bool mReturnsResult = true;
  StartRoutine mRoutine = nullptr;
  void* mParameter = nullptr;
  bool* mTimeoutFlag = nullptr;  // the current wait's, while its wake timer is armed
};
