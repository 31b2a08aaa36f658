/*
 * Keeps the observer's list of watched stores and keys in step with the stores' own lists. The
 * stores report each hooking and unhooking, and StopObserving works through the stores instead of
 * clearing the list itself.
 */
#include "CBKeyValueObserver.h"

#include <algorithm>

#include "CBKeyValueStore.h"
#include "CBObjectWatch.h"
#include "CBReport.h"

// The stores are unhooked first, so none keeps a pointer to this object; then the watches learn
// that it is gone.
CBKeyValueObserver::~CBKeyValueObserver() {
  StopObserving();
  StCBObjectWatch::ObjectDestroyed(this);
}

void CBKeyValueObserver::ValueChanging(const CBKeyValueStore*, const CBString&) {}

void CBKeyValueObserver::ValueChanged(const CBKeyValueStore*, const CBString&) {}

bool CBKeyValueObserver::AmObserving(CBKeyValueStore* theStore, const CBString& theKeyPath) const {
  CBRequire(theStore != nullptr, "theStore != NULL");
  CBRequire(theKeyPath.IsNotEmpty(), "theKeyPath.IsNotEmpty()");
  return std::ranges::find(mObservedKeys, CBObservedKey{theStore, theKeyPath}) != mObservedKeys.end();
}

void CBKeyValueObserver::StartedObserving(CBKeyValueStore* theStore, const CBString& theKeyPath) {
  // A pair is listed once, however often it is reported.
  if (!AmObserving(theStore, theKeyPath)) mObservedKeys.push_back({theStore, theKeyPath});
}

void CBKeyValueObserver::StoppedObserving(CBKeyValueStore* theStore, const CBString& theKeyPath) {
  CBRequire(theStore != nullptr, "theStore != NULL");
  CBRequire(AmObserving(theStore, theKeyPath), "AmObserving(theStore, theKeyPath)");
  const CBObservedKey stopped{theStore, theKeyPath};
  std::erase(mObservedKeys, stopped);
}

void CBKeyValueObserver::StopObserving() {
  while (!mObservedKeys.empty()) {
    // A copy, since the store's call back to StoppedObserving erases the entry. The loop ends only
    // because of that erasure.
    const CBObservedKey theKey = mObservedKeys.front();
    CBRequire(AmObserving(theKey.theStore, theKey.theKeyPath), "AmObserving(theKey.theStore, theKey.theKeyPath)");
    theKey.theStore->IgnoreKeyPathValue(theKey.theKeyPath, this);
  }
}
