/*
 * Lock and Unlock choose by type between a spinning flag and a recursive lock built from a guard,
 * an owner and a count; other types do nothing. Disabling affects the recursive lock only.
 */
#include "CMutex.h"

#include <chrono>

namespace {

// The spin flag's waiter sleeps this long between tries, leaving the
// processor to the holder.
constexpr std::chrono::microseconds kSpinRetryInterval{300};

}  // namespace

CMutex::CMutex(MutexType type, bool enabled) : mEnabled(enabled), mType(type) {}

void CMutex::Lock() {
  if (mType == kMutexTypeSpin) {
    LockSpin();
  } else if (mType == kMutexTypePOSIX && mEnabled) {
    LockShared();
  }
}

void CMutex::Unlock() {
  if (mType == kMutexTypeSpin) {
    mSpinFlag.store(0, std::memory_order_release);
  } else if (mType == kMutexTypePOSIX && mEnabled) {
    UnlockShared();
  }
}

void CMutex::LockShared() {
  std::unique_lock guard(mGuard);
  const std::thread::id self = std::this_thread::get_id();
  // The owner may lock again without waiting, and must unlock as many times.
  if (mCount > 0 && mOwner == self) {
    ++mCount;
  } else {
    mReleased.wait(guard, [this] { return mCount == 0; });
    mOwner = self;
    mCount = 1;
  }
  mHeld = true;
}

void CMutex::UnlockShared() {
  std::lock_guard guard(mGuard);
  // A call from a thread that does not hold the lock is ignored.
  if (!mHeld || mOwner != std::this_thread::get_id() || mCount == 0) return;
  if (--mCount == 0) {
    mHeld = false;
    mOwner = std::thread::id();
    mReleased.notify_one();
  }
}

void CMutex::LockSpin() {
  unsigned char expected = 0;
  while (!mSpinFlag.compare_exchange_strong(expected, 1, std::memory_order_acquire)) {
    // A failed exchange stores the value it found, 1, in expected; left there, the next try would
    // succeed on a held flag.
    expected = 0;
    std::this_thread::sleep_for(kSpinRetryInterval);
  }
}
