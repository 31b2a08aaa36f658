/*
 * Counts references and deletes the object at zero, telling subclasses through the empty hook
 * RefCountChanged.
 */
#include "CRefCounted.h"

void CRefCounted::Retain() {
  const std::uint32_t old = mRetainCount++;
  RefCountChanged(old, mRetainCount);
}

void CRefCounted::Release() {
  const std::uint32_t old = mRetainCount--;
  RefCountChanged(old, mRetainCount);
  if (mRetainCount == 0) delete this;
}

void CRefCounted::RefCountChanged(unsigned long, unsigned long) {}
