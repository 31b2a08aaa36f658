// The base of reference-counted objects: one reference at construction,
// deleted when the last goes.
#pragma once

#include <cstdint>

class CRefCounted {
 public:
  CRefCounted() = default;
  virtual ~CRefCounted() = default;
  CRefCounted(const CRefCounted&) = delete;
  CRefCounted& operator=(const CRefCounted&) = delete;

  void Retain();
  // Deletes the object when the count reaches 0: the caller must not touch
  // it after a Release that may have been the last.
  void Release();
  std::uint32_t GetRetainCount() const { return mRetainCount; }

 protected:
  // Called after every change of the count, before a deletion at 0.
  virtual void RefCountChanged(unsigned long oldCount, unsigned long newCount);

 private:
  std::uint32_t mRetainCount = 1;
};
