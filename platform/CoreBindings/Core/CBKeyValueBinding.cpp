/*
 * Ties keys of two bindings together by a pair of mirrored records and keeps their values equal.
 * Bind writes both records and makes each side observe the other; from then on a change arrives in
 * ValueChanged, which finds the local key, applies the transform and stores the result. Unbind and
 * RemoveBinding call each other across the two partners until both records are gone. That works
 * only because a record leaves its list before the partner is told.
 */
#include "CBKeyValueBinding.h"

#include <algorithm>

#include "CBObjectWatch.h"
#include "CBReport.h"

// Done here, while mBindings still exists, because each partner calls back into Unbind of this
// object.
CBKeyValueBinding::~CBKeyValueBinding() { UnbindAll(); }

// The address shown is that of the observer base.
CBString CBKeyValueBinding::GetDebugInfo() const {
  return CBString("[CBKeyValueBinding ") + CBKeyValueObserver::GetDebugInfo() + "]";
}

bool CBKeyValueBinding::IsBindable(const CBString& key) const { return key != kKeyAnyValue; }

bool CBKeyValueBinding::IsBoundTo(const CBString& localKey, const CBKeyValueBinding* other) const {
  const auto entry = mBindings.find(localKey);
  return entry != mBindings.end() &&
         std::ranges::any_of(entry->second, [other](const BindingInfo& record) { return record.boundTo == other; });
}

OSStatus CBKeyValueBinding::Bind(const CBString& localKey, CBKeyValueBinding* other, const CBString& otherKey,
                                 CBValueTransform* transform) {
  if (other == nullptr || !localKey.IsNotEmpty() || !otherKey.IsNotEmpty()) return paramErr;
  if (!IsBindable(localKey) || !other->IsBindable(otherKey)) return paramErr;
  if (other == this && localKey == otherKey) return paramErr;
  // One record per key and partner keeps Unbind, which names only the
  // partner, unambiguous.
  if (IsBoundTo(localKey, other) || other->IsBoundTo(otherKey, this)) return paramErr;

  if (transform != nullptr) {
    // One reference for each of the two records; each side's RemoveBinding releases its own.
    transform->Retain();
    transform->Retain();
  }
  mBindings[localKey].push_back({other, otherKey, transform});
  other->mBindings[otherKey].push_back({this, localKey, transform});
  other->ObserveKeyPathValue(otherKey, this);
  ObserveKeyPathValue(localKey, other);
  // The other side wins at the start: with 3 here and 5 there, both end as 5. If the other key has
  // no value, the local 3 stays and is not sent over. A failing transform still leaves the keys
  // bound and noErr returned.
  if (other->GetKeyValue(otherKey).IsValid()) ValueChanged(other, otherKey);
  return noErr;
}

void CBKeyValueBinding::ValueChanged(const CBKeyValueStore* store, const CBString& key) {
  // Null for a store that is not a binding. No record matches then, since Bind refuses a null
  // partner.
  const auto* partner = dynamic_cast<const CBKeyValueBinding*>(store);
  CBString localKey;
  CBValueTransform* transform = nullptr;
  bool found = false;
  for (auto entry = mBindings.begin(); entry != mBindings.end() && !found; ++entry) {
    for (const BindingInfo& record : entry->second) {
      if (record.boundKey == key && record.boundTo == partner) {
        // Copied, because storing the value below can run code that removes this record while the
        // key is still needed.
        localKey = entry->first;
        transform = record.transform;
        found = true;
        break;
      }
    }
  }
  // Ends exchanges that never settle. With a transform that adds 1, a partner key set to 1 makes
  // this key 2, which makes the partner's 3; the call coming back finds this key in the set and
  // stops.
  if (!found || mKeysBeingUpdated.contains(localKey)) return;

  CBValue value = store->GetKeyPathValue(key);
  if (transform != nullptr) {
    const CBValue transformed = transform->TransformValue(value);
    // A transform that turns a value into none failed: storing nothing here
    // would come back and wipe out the value it was given.
    if (value.IsValid() && !transformed.IsValid()) return;
    // A source that has no value itself gets this far, so an emptied key is passed on.
    value = transformed;
  }
  // Read once, so that the indent is lowered exactly when it was raised, even if logging is
  // switched meanwhile.
  const bool logging = IsLogging();
  if (logging) {
    AddIndent();
    LogString("Updating %s.%s", GetDebugInfo().GetUTF8(), localKey.GetUTF8());
  }
  StCBObjectWatch binding(static_cast<CBKeyValueStore*>(this));
  mKeysBeingUpdated.insert(localKey);
  SetKeyPathValue(localKey, value, false);
  if (binding.IsAlive()) mKeysBeingUpdated.erase(localKey);
  if (logging) RemoveIndent();
}

OSStatus CBKeyValueBinding::Unbind(const CBString& localKey, CBKeyValueBinding* boundTo) {
  CBRequire(localKey.IsNotEmpty(), "boundKey.IsNotEmpty()");
  const auto entry = mBindings.find(localKey);
  if (entry == mBindings.end()) return paramErr;
  if (boundTo == nullptr) {
    // One by one, the entry staying until the end: each partner's removal
    // comes back here for its reverse record and must find the key.
    for (auto records = mBindings.find(localKey); records != mBindings.end() && !records->second.empty();
         records = mBindings.find(localKey)) {
      // Copied and erased first: the partner's call back into Unbind then finds the key but no
      // record, and the mutual calls end.
      const BindingInfo record = records->second.front();
      records->second.erase(records->second.begin());
      RemoveBinding(localKey, record);
    }
    mBindings.erase(localKey);
    return noErr;
  }
  std::vector<BindingInfo>& records = entry->second;
  const auto record = std::ranges::find_if(records, [boundTo](const BindingInfo& r) { return r.boundTo == boundTo; });
  // The entry stays even when its list becomes empty, so unbinding the same partner again gives
  // noErr, not paramErr.
  if (record != records.end()) {
    const BindingInfo removed = *record;
    records.erase(record);
    RemoveBinding(localKey, removed);
  }
  return noErr;
}

// The key is copied because Unbind erases the entry that holds it. Each round removes one entry,
// so the loop ends.
void CBKeyValueBinding::UnbindAll() {
  while (!mBindings.empty()) CBReportIfError(Unbind(CBString(mBindings.begin()->first), nullptr));
}

void CBKeyValueBinding::RemoveBinding(const CBString& localKey, const BindingInfo& record) {
  if (!CBRequire(record.boundTo != nullptr, "boundTo != NULL")) {
    if (record.transform != nullptr) record.transform->Release();
    return;
  }
  const bool logging = IsLogging();
  if (logging) {
    AddIndent();
    LogString("Unbinding %s.%s from %s.%s", GetDebugInfo().GetUTF8(), localKey.GetUTF8(),
              record.boundTo->GetDebugInfo().GetUTF8(), record.boundKey.GetUTF8());
  }
  if (record.transform != nullptr) record.transform->Release();
  // Ends this side's observing only; the partner's own RemoveBinding, reached through the Unbind
  // below, ends the reverse.
  record.boundTo->IgnoreKeyPathValue(record.boundKey, this);
  CBReportIfError(record.boundTo->Unbind(record.boundKey, this));
  if (logging) RemoveIndent();
}
