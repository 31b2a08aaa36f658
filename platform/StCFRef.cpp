/*
 * Releases the reference held last, and nothing when that is null.
 */
#include "StCFRef.h"

StCFRef::~StCFRef() {
  if (mReference != nullptr) CFRelease(mReference);
}

bool StCFRef::Set(const void* reference) {
  mReference = reference;
  return reference != nullptr;
}
