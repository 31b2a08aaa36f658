// Waitable handle objects: the base with its list of waiting threads, and
// the mutex and semaphore (every event is a semaphore too). Threads are in
// CHThread.h; the waits themselves in WinKernel.h.
#pragma once

#include <cstdint>
#include <vector>

#include "CHObject.h"
#include "CThread.h"
#include "Threads.h"

// Keeps cooperative switches out of a block: waiter lists change inside.
class StThreadCritical {
 public:
  StThreadCritical() { ThreadBeginCritical(); }
  ~StThreadCritical() { ThreadEndCritical(); }
  StThreadCritical(const StThreadCritical&) = delete;
  StThreadCritical& operator=(const StThreadCritical&) = delete;
};

// One thread waiting for an object, with the flag the object sets when it
// wakes its waiters (none when null).
struct ThreadSignal {
  CThread* thread;
  bool* flag;
};

class CHSyncObject : public CHObject {
 public:
  enum : std::uint32_t {
    // A successful wait leaves the object signalled (mutexes, manual-reset
    // events).
    kKeepsSignalOnWait = 0x10000,
    // The main thread waits for the object and has found it unsignalled.
    kMainThreadWaiting = 0x20000,
  };

  CHSyncObject(HandleType type, const CString& name) : CHObject(type, name) {}

  // Whether a wait of the calling thread would end now; acquires a free
  // mutex.
  virtual bool IsSignalled() { return false; }
  // What a successful wait does to an object without kKeepsSignalOnWait.
  virtual void ResetSignal() {}

  // The thread is made ready (and its flag set) when the object wakes its
  // waiters; at most one entry per thread.
  void WakeThreadWhenSignalled(CThread* thread, bool* flag);
  void ForgetAboutThread(CThread* thread);
  void WakeUpThreads();

  std::uint32_t GetFlags() const { return mFlags; }
  void SetFlags(std::uint32_t flags) { mFlags |= flags; }
  void ClearFlags(std::uint32_t flags) { mFlags &= ~flags; }

  // Mutexes, semaphores and events, threads, and the reserved kind 4.
  static bool IsCHSyncObject(const CHObject* object);
  // The live waitable object of the handle, or null.
  static CHSyncObject* FromHandle(const void* handle);

 private:
  std::vector<ThreadSignal> mWaiters;
  std::uint32_t mFlags = 0;
};

// A mutex, owned by a library thread, counting the owner's acquisitions.
class CHMutex : public CHSyncObject {
 public:
  // With initial ownership the calling thread owns it once.
  CHMutex(const CString& name, bool initialOwner);

  // Free or the caller's: the caller acquires it once more.
  bool IsSignalled() override;
  // One acquisition less; at none the mutex is free and its waiters woken.
  void ResetSignal() override;

  CThread* GetOwner() const { return mOwner; }
  std::uint32_t GetRecursionCount() const { return mCount; }

 private:
  CThread* mOwner = nullptr;
  std::uint32_t mCount = 0;
};

// A semaphore: signalled while its count is above 0. An event is one whose
// count is 1 (set) or 0 (reset); a successful wait resets it, unless it is
// a manual-reset event.
class CHSemaphore : public CHSyncObject {
 public:
  CHSemaphore(const CString& name, bool manualReset, std::int32_t initialCount);

  bool IsSignalled() override { return mCount > 0; }
  void ResetSignal() override { mCount = 0; }

  // A count other than 0 wakes the waiters; when the main thread was found
  // waiting, the next worker to wait hands the processor straight to it.
  void SetCount(std::int32_t count);
  std::int32_t GetCount() const { return mCount; }

 private:
  std::int32_t mCount;
};
