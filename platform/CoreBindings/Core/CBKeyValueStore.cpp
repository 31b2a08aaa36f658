/*
 * Keeps values by key and carries each change to the observers hooked to that key. SetKeyPathValue
 * runs the sequence: it compares, announces the change, stores through the virtual SetKeyValue,
 * announces again and then passes on to the dependent keys. Observers and dependents share one
 * state per key, apart from the values, so a key can be observed before it has a value. Each
 * announcement hands control to observers that may destroy the store, so an StCBObjectWatch is
 * asked before members are used again.
 */
#include "CBKeyValueStore.h"

#include <algorithm>
#include <functional>
#include <vector>

#include "CBKeyValueObserver.h"
#include "CBObjectWatch.h"
#include "CBReport.h"

namespace {

// Merges two observer lists the way a list merge ordered by address does:
// an element of `any` goes before the first remaining element of `key`
// whose address is greater.
std::vector<CBKeyValueObserver*> MergeByAddress(const std::vector<CBKeyValueObserver*>& key,
                                                const std::vector<CBKeyValueObserver*>& any) {
  std::vector<CBKeyValueObserver*> merged;
  merged.reserve(key.size() + any.size());
  auto fromKey = key.begin();
  auto fromAny = any.begin();
  while (fromKey != key.end() && fromAny != any.end()) {
    // Neither list is sorted, as observers stay in the order they were hooked: key {30, 10} with
    // any {20} gives 20, 30, 10. On equal addresses the key's entry goes first and the other
    // stays, so an observer hooked to both the key and "*" is told twice. std::less orders
    // unrelated pointers, which the built-in < does not promise.
    merged.push_back(std::less<>()(*fromAny, *fromKey) ? *fromAny++ : *fromKey++);
  }
  merged.insert(merged.end(), fromKey, key.end());
  merged.insert(merged.end(), fromAny, any.end());
  return merged;
}

}  // namespace

CBKeyValueStore::~CBKeyValueStore() {
  // Unhooking comes first, while the maps still exist and observers can be told; only then do
  // running watches forget this address.
  RemoveObservers();
  StCBObjectWatch::ObjectDestroyed(this);
}

CBValue CBKeyValueStore::GetKeyValue(const CBString& theKeyName) const {
  CBRequire(theKeyName.IsNotEmpty(), "theKeyName.IsNotEmpty()");
  CBRequire(theKeyName != kKeyAnyValue, "theKeyName != kKeyAnyValue");
  const auto found = mValues.find(theKeyName);
  return found != mValues.end() ? found->second : CBValue();
}

void CBKeyValueStore::SetKeyValue(const CBString& theKeyName, const CBValue& value) {
  CBRequire(theKeyName.IsNotEmpty(), "theKeyName.IsNotEmpty()");
  CBRequire(theKeyName != kKeyAnyValue, "theKeyName != kKeyAnyValue");
  mValues[theKeyName] = value;
}

bool CBKeyValueStore::HasKey(const CBString& theKeyName) const {
  CBRequire(theKeyName.IsNotEmpty(), "theKeyName.IsNotEmpty()");
  // Answered before GetKeyValue, which would report "*" as a broken precondition.
  if (theKeyName == kKeyAnyValue) return true;
  return GetKeyValue(theKeyName).IsValid();
}

CBValue CBKeyValueStore::GetKeyPathValue(const CBString& theKeyPath) const {
  CBRequire(theKeyPath.IsNotEmpty(), "theKeyPath.IsNotEmpty()");
  CBRequire(theKeyPath != kKeyAnyValue, "theKeyName != kKeyAnyValue");
  return GetKeyValue(theKeyPath);
}

void CBKeyValueStore::SetKeyPathValue(const CBString& theKeyPath, const CBValue& value, bool force) {
  CBRequire(theKeyPath.IsNotEmpty(), "theKeyPath.IsNotEmpty()");
  CBRequire(theKeyPath != kKeyAnyValue, "theKeyName != kKeyAnyValue");
  // Equality here crosses number types: setting SInt32 1 over a stored true returns early, and the
  // stored value stays a boolean. Force is the way to replace the type.
  if (!force && value == GetKeyValue(theKeyPath)) return;

  // The caller's key and value may belong to an observer that goes away
  // while it is being told.
  const CBString key = theKeyPath;
  const CBValue newValue = value;
  StCBObjectWatch store(this);
  // Observers still read the old value here. If one sets this key itself, its value is overwritten
  // by newValue below.
  NotifyObservers(key, false);
  if (!store.IsAlive()) return;
  SetKeyValue(key, newValue);
  if (!store.IsAlive()) return;
  NotifyObservers(key, true);
  if (!store.IsAlive()) return;
  NotifyDependents(key);
}

void CBKeyValueStore::ObserveKeyPathValue(const CBString& theKeyPath, CBKeyValueObserver* theObserver) {
  if (!CBRequire(theKeyPath.IsNotEmpty(), "theKeyPath.IsNotEmpty()")) return;
  if (!CBRequire(theObserver != nullptr, "theObserver != NULL")) return;
  if (IsObserving(theKeyPath, theObserver)) return;
  // Creates the key's state when there is none, which also makes the key audible to the observers
  // of "*". The store's side is recorded before the observer is told, so IsObserving already holds
  // inside StartedObserving.
  mKeyStates[theKeyPath].observers.push_back(theObserver);
  theObserver->StartedObserving(this, theKeyPath);
}

bool CBKeyValueStore::IsObserving(const CBString& theKeyPath, CBKeyValueObserver* theObserver) const {
  CBRequire(theKeyPath.IsNotEmpty(), "theKeyPath.IsNotEmpty()");
  CBRequire(theObserver != nullptr, "theObserver != NULL");
  const auto state = mKeyStates.find(theKeyPath);
  // Looks up without creating a state, because a mere question must not make the key audible to
  // "*" observers.
  return state != mKeyStates.end() && std::ranges::find(state->second.observers, theObserver) != state->second.observers.end();
}

void CBKeyValueStore::IgnoreKeyPathValue(const CBString& theKeyPath, CBKeyValueObserver* theObserver) {
  CBRequire(IsObserving(theKeyPath, theObserver), "IsObserving(theKeyPath, theObserver)");
  // The key may be the observer's own record, which StoppedObserving drops.
  const CBString key = theKeyPath;
  if (IsLogging() && theObserver != nullptr) {
    LogString("Observer %s stopped watching Key '%s' in Store %s", theObserver->GetDebugInfo().GetUTF8(),
              key.GetUTF8(), GetDebugInfo().GetUTF8());
  }
  // Erased before the observer is told, so IsObserving is already false inside StoppedObserving.
  // The state itself stays, even with no observers left.
  std::erase(mKeyStates[key].observers, theObserver);
  if (theObserver != nullptr) theObserver->StoppedObserving(this, key);
}

void CBKeyValueStore::RemoveObservers() {
  // Each pass takes the front entry afresh, since IgnoreKeyPathValue erases it from this very
  // list; that erasure is what ends the inner loop.
  for (auto& [key, state] : mKeyStates) {
    while (!state.observers.empty()) IgnoreKeyPathValue(key, state.observers.front());
  }
}

void CBKeyValueStore::AddDependentKey(const CBString& theKeyName, const CBString& theDependentKey) {
  if (!CBRequire(theKeyName.IsNotEmpty(), "theKeyName.IsNotEmpty()")) return;
  if (!CBRequire(theDependentKey.IsNotEmpty(), "theDependentKey.IsNotEmpty()")) return;
  std::vector<CBString>& dependents = mKeyStates[theKeyName].dependents;
  // A dependent listed twice would have its observers told twice for one change.
  if (std::ranges::find(dependents, theDependentKey) == dependents.end()) dependents.push_back(theDependentKey);
}

void CBKeyValueStore::NotifyObservers(const CBString& theKeyName, bool changed) {
  const CBString key = theKeyName;
  const bool logging = IsLogging();
  if (logging) {
    AddIndent();
    LogString("%s %s.%s", changed ? "changed " : "changing", GetDebugInfo().GetUTF8(), key.GetUTF8());
  }

  // Copies, so that observers can unhook themselves or others meanwhile.
  std::vector<CBKeyValueObserver*> observers;
  // A key without a state is told to nobody, the observers of "*" included.
  if (const auto state = mKeyStates.find(key); state != mKeyStates.end()) {
    observers = state->second.observers;
    if (const auto any = mKeyStates.find(kKeyAnyValue); any != mKeyStates.end()) {
      observers = MergeByAddress(observers, any->second.observers);
    }
  }
  // The store takes place 0, so the observer at index i is watched at place i + 1.
  std::vector<const void*> watched{this};
  watched.insert(watched.end(), observers.begin(), observers.end());
  StCBObjectWatch watch(std::move(watched));
  for (std::size_t index = 0; index < observers.size() && watch.IsAlive(0); ++index) {
    // Only destroyed observers are skipped. One that was unhooked but still exists is in the
    // copied list and hears this round; one hooked meanwhile waits for the next.
    if (!watch.IsAlive(index + 1)) continue;
    if (changed) {
      observers[index]->ValueChanged(this, key);
    } else {
      observers[index]->ValueChanging(this, key);
    }
  }

  if (logging) RemoveIndent();
}

void CBKeyValueStore::NotifyDependents(const CBString& theKeyName) {
  CBRequire(HasKey(theKeyName), "HasKey(theKeyName)");
  const auto state = mKeyStates.find(theKeyName);
  if (state == mKeyStates.end()) return;
  // A copy, because an observer may add dependents or destroy the store during the loop.
  const std::vector<CBString> dependents = state->second.dependents;
  StCBObjectWatch store(this);
  for (const CBString& dependent : dependents) {
    // Calls NotifyObservers and not itself, so keys that depend on each other cannot loop: with A
    // and B dependent on each other, a change of A tells A, then B, and ends.
    NotifyObservers(dependent, true);
    if (!store.IsAlive()) return;
  }
}
