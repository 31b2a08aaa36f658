// Holds one CoreFoundation reference for a scope.
#pragma once

#include "CFBase.h"

class StCFRef {
 public:
  // Takes over the caller's reference (null holds nothing).
  explicit StCFRef(const void* reference = nullptr) : mReference(reference) {}
  virtual ~StCFRef();
  StCFRef(const StCFRef&) = delete;
  StCFRef& operator=(const StCFRef&) = delete;

  // Holds another reference, taking it over. The reference held before is
  // not released: whoever set it stays responsible for it. Returns whether
  // the new reference is not null.
  bool Set(const void* reference);
  const void* Get() const { return mReference; }

 private:
  const void* mReference;
};
