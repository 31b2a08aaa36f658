// What lies behind a CFDictionaryRef: a list of pairs, searched in order
// (the dictionaries of this platform hold a handful of entries).
#pragma once

#include <algorithm>
#include <utility>
#include <vector>

#include "CFDictionary.h"
#include "cf_object.h"
#include "cf_string.h"

// Owns the list of pairs and the rules for sharing them. Two flags fixed at creation decide
// whether keys are retained and compared as strings, and whether values are retained; Set takes
// the references and the destructor gives them back, so the flags must not change in between.
struct CFDictionary final : cfhost::Object {
  CFDictionary(bool byValue, bool retains) : keysByValue(byValue), retainsValues(retains) {}
  ~CFDictionary() override {
    for (const auto& [key, value] : pairs) {
      if (keysByValue) CFRelease(key);
      if (retainsValues) CFRelease(value);
    }
  }

  // With keysByValue set, both pointers must be cfhost::Object addresses, since the cast from void
  // is unchecked. Objects other than strings match only by identity.
  bool SameKey(const void* a, const void* b) const {
    if (a == b) return true;
    if (!keysByValue || a == nullptr || b == nullptr) return false;
    const auto* first = dynamic_cast<const CFString*>(static_cast<const cfhost::Object*>(a));
    const auto* second = dynamic_cast<const CFString*>(static_cast<const cfhost::Object*>(b));
    return first != nullptr && second != nullptr && first->units == second->units;
  }

  void Set(const void* key, const void* value) {
    auto found = std::find_if(pairs.begin(), pairs.end(), [&](const auto& pair) { return SameKey(pair.first, key); });
    if (found == pairs.end()) {
      // Added before the key is retained, so a throw here leaves no stray reference.
      pairs.emplace_back(key, value);
      if (keysByValue) CFRetain(key);
    } else {
      if (retainsValues) CFRelease(found->second);
      found->second = value;
    }
    if (retainsValues) CFRetain(value);
  }

  const bool keysByValue;
  const bool retainsValues;
  std::vector<std::pair<const void*, const void*>> pairs;
};
