/*
 * Drops one reference and deletes the transform with the last, so a caller must not use it after
 * releasing its own.
 */
#include "CBValueTransform.h"

#include "CBReport.h"

void CBValueTransform::Release() {
  if (!CBRequire(mRefCount >= 1, "mRefCount >= 1")) return;
  if (--mRefCount == 0) delete this;
}
