// Named values (CBValue under CBString keys) that tell their observers
// before and after a value changes.
//
// A store and its observers point at each other without owning: each
// side's destructor unhooks all its links first, so whichever goes first
// leaves the other consistent. An observer may unhook or destroy itself,
// other observers or the store while it is being told; the notification
// then tells nobody that has gone and stops when the store has gone.
// Broken preconditions are reported (CBReport.h) and the operation carries
// on with what it has. Main thread only.
#pragma once

#include <map>

#include "CBDebugObject.h"
#include "CBKeyState.h"
#include "CBString.h"
#include "CBValue.h"

class CBKeyValueObserver;

// The key whose observers hear about every key that is notified; it never
// holds a value.
inline const CBString kKeyAnyValue("*");

class CBKeyValueStore : public CBDebugObject {
 public:
  CBKeyValueStore() = default;
  CBKeyValueStore(const CBKeyValueStore&) = delete;
  CBKeyValueStore& operator=(const CBKeyValueStore&) = delete;
  ~CBKeyValueStore() override;

  // The stored value; invalid when the key has none.
  virtual CBValue GetKeyValue(const CBString& key) const;
  // Stores a copy, replacing the old value, and tells nobody.
  virtual void SetKeyValue(const CBString& key, const CBValue& value);

  // "*" always has a value; another key when it holds a valid one.
  bool HasKey(const CBString& key) const;
  // A key path is one key: there is no traversal into nested stores.
  CBValue GetKeyPathValue(const CBString& path) const;
  // Unless forced, a value equal to the stored one changes nothing and
  // tells nobody. Otherwise the observers hear "changing", the value is
  // stored (SetKeyValue), they hear "changed", and then the observers of
  // the key's dependents hear "changed".
  void SetKeyPathValue(const CBString& path, const CBValue& value, bool force);

  // Hooks the observer to the key: the store tells it about the key and
  // the observer remembers that it watches the key here. Hooking it twice
  // changes nothing.
  void ObserveKeyPathValue(const CBString& path, CBKeyValueObserver* observer);
  bool IsObserving(const CBString& path, CBKeyValueObserver* observer) const;
  // Unhooks the observer from the key, on both sides.
  void IgnoreKeyPathValue(const CBString& path, CBKeyValueObserver* observer);
  // Unhooks every observer of every key.
  void RemoveObservers();

  // From now on a change of the key is also reported as a change of the
  // dependent key ("changed" only; the dependent's own dependents are not
  // followed).
  void AddDependentKey(const CBString& key, const CBString& dependent);

  // The notification steps of SetKeyPathValue. The observers of "*" hear
  // about keys that have a state of their own (observers or dependents).
  void NotifyObservers(const CBString& key, bool changed);
  void NotifyDependents(const CBString& key);

 private:
  std::map<CBString, CBKeyState> mKeyStates;
  std::map<CBString, CBValue> mValues;
};
