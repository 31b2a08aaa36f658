// A converter that a binding applies to a value on its way from one bound
// key to the other. Shared by reference count: it starts with one
// reference, its maker's; whoever holds a reference releases it once, and
// the last release deletes the transform.
#pragma once

#include <cstdint>

#include "CBValue.h"

class CBValueTransform {
 public:
  CBValueTransform() = default;
  CBValueTransform(const CBValueTransform&) = delete;
  CBValueTransform& operator=(const CBValueTransform&) = delete;

  void Retain() { ++mRefCount; }
  // A release past the last reference is reported and changes nothing.
  void Release();
  std::uint32_t GetRefCount() const { return mRefCount; }

  // The converted value; an invalid value when the conversion fails.
  virtual CBValue TransformValue(const CBValue& value) const = 0;

 protected:
  virtual ~CBValueTransform() = default;

 private:
  std::uint32_t mRefCount = 1;
};
