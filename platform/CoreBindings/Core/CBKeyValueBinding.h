// An object that is both a key-value store and an observer, and keeps some
// of its keys equal to keys of other bindings, in both directions.
//
// Bindings come in pairs: binding local key K of binding A to key L of
// binding B gives A a record (B, L) under K and B a record (A, K) under L,
// and each observes the other's key. When B's L changes, A copies the value
// (through the binding's transform, when it has one) into K, which tells
// B in turn; B finds an equal value already there and the exchange ends.
// A transform that gives no value for a value failed, and the key it would
// have set keeps its value.
// Removing either side's record removes both. A binding never re-enters the
// update of a key it is already updating, so cycles of bindings and
// transforms that never settle end as well.
#pragma once

#include <map>
#include <set>
#include <vector>

#include "CBKeyValueObserver.h"
#include "CBKeyValueStore.h"
#include "CBValueTransform.h"
#include "MacTypes.h"

class CBKeyValueBinding : public CBKeyValueObserver, public CBKeyValueStore {
 public:
  struct BindingInfo {
    CBKeyValueBinding* boundTo;   // not owned
    CBString boundKey;            // the other binding's key
    CBValueTransform* transform;  // one reference held by the record, or null
  };

  CBKeyValueBinding() = default;
  // Removes every binding first, then unhooks the remaining observers and
  // observed keys.
  ~CBKeyValueBinding() override;

  // "[CBKeyValueBinding <address>]".
  CBString GetDebugInfo() const override;
  // Follows a bound key of another binding into the local key.
  void ValueChanged(const CBKeyValueStore* store, const CBString& key) override;
  // True for every key except "*".
  virtual bool IsBindable(const CBString& key) const;

  // Binds the local key to the other binding's key, both ways, each record
  // holding a reference to the transform (when given); the local key then
  // takes the other key's value, when it has one. paramErr for a null or
  // same partner-and-key, an empty or unbindable key, or when either key is
  // already bound to the other binding.
  OSStatus Bind(const CBString& localKey, CBKeyValueBinding* other, const CBString& otherKey,
                CBValueTransform* transform);
  // Whether the local key is bound to a key of the other binding.
  bool IsBoundTo(const CBString& localKey, const CBKeyValueBinding* other) const;

  // With boundTo null removes every binding of the local key and the key's
  // entry; otherwise the binding of the local key to boundTo (0 also when
  // there is none). paramErr for a local key that has no entry.
  OSStatus Unbind(const CBString& localKey, CBKeyValueBinding* boundTo);
  void UnbindAll();

 private:
  // Drops the record's transform, stops observing the partner's key and
  // has the partner drop its reverse record. The record has already left
  // the list.
  void RemoveBinding(const CBString& localKey, const BindingInfo& record);

  std::map<CBString, std::vector<BindingInfo>> mBindings;
  std::set<CBString> mKeysBeingUpdated;
};
