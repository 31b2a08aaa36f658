// Locks: a re-entrant lock that waits, and a spin flag that polls.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

enum MutexType : std::int32_t {
  kMutexTypeSpin = 0,   // a flag that is not re-entrant; a waiter polls it
  kMutexTypePOSIX = 1,  // re-entrant per operating-system thread; a waiter sleeps
};

// Ownership of the re-entrant kind belongs to the operating-system thread,
// so all cooperative threads, which share the main thread, own it together.
// A lock of another kind than the two, or a re-entrant one made disabled,
// does nothing.
class CMutex {
 public:
  CMutex(MutexType type, bool enabled);
  virtual ~CMutex() = default;
  CMutex(const CMutex&) = delete;
  CMutex& operator=(const CMutex&) = delete;

  void Lock();
  // Re-entrant kind: undoes one Lock of the owning thread; from a thread
  // that does not hold the lock it does nothing. Spin flag: frees it,
  // whoever holds it.
  void Unlock();

 private:
  void LockShared();
  void UnlockShared();
  void LockSpin();

  std::atomic<unsigned char> mSpinFlag{0};
  bool mEnabled;
  std::uint32_t mCount = 0;
  MutexType mType;
  bool mHeld = false;
  std::mutex mGuard;  // guards count, owner and held flag; never held while waiting
  std::condition_variable mReleased;
  std::thread::id mOwner;  // none while free
};

// Holds a lock for the lifetime of a block.
class StMutexLock {
 public:
  explicit StMutexLock(CMutex& mutex) : mMutex(&mutex) { mMutex->Lock(); }
  virtual ~StMutexLock() { mMutex->Unlock(); }
  StMutexLock(const StMutexLock&) = delete;
  StMutexLock& operator=(const StMutexLock&) = delete;

 private:
  CMutex* mMutex;
};
