// The base of anything that watches keys of stores. It remembers what it
// watches, so that it and the stores can unhook each other from either end.
#pragma once

#include <vector>

#include "CBDebugObject.h"
#include "CBString.h"

class CBKeyValueStore;

struct CBObservedKey {
  CBKeyValueStore* theStore;  // not owned
  CBString theKeyPath;
  bool operator==(const CBObservedKey&) const = default;
};

class CBKeyValueObserver : public CBDebugObject {
 public:
  CBKeyValueObserver() = default;
  CBKeyValueObserver(const CBKeyValueObserver&) = delete;
  CBKeyValueObserver& operator=(const CBKeyValueObserver&) = delete;
  // Unhooks from every store first.
  ~CBKeyValueObserver() override;

  // Called before and after a watched key's value changes (a dependent key
  // gets only "changed"). Empty by default.
  virtual void ValueChanging(const CBKeyValueStore* store, const CBString& key);
  virtual void ValueChanged(const CBKeyValueStore* store, const CBString& key);

  bool AmObserving(CBKeyValueStore* store, const CBString& path) const;
  // Called by a store that dropped this observer from the key.
  void StoppedObserving(CBKeyValueStore* store, const CBString& path);
  // Unhooks from every key of every store.
  void StopObserving();

 private:
  friend class CBKeyValueStore;
  // Called by a store that hooked this observer to the key.
  void StartedObserving(CBKeyValueStore* store, const CBString& path);

  std::vector<CBObservedKey> mObservedKeys;
};
