// CoreFoundation dictionaries: a list of pairs, searched in order (the
// dictionaries of this platform hold a handful of entries).
#include <algorithm>
#include <memory>
#include <new>
#include <utility>
#include <vector>

#include "CFDictionary.h"
#include "cf_string.h"

const CFDictionaryKeyCallBacks kCFTypeDictionaryKeyCallBacks{true};
const CFDictionaryValueCallBacks kCFTypeDictionaryValueCallBacks{true};

struct CFDictionary final : cfhost::Object {
  CFDictionary(bool byValue, bool retains) : keysByValue(byValue), retainsValues(retains) {}
  ~CFDictionary() override {
    for (const auto& [key, value] : pairs) {
      if (keysByValue) CFRelease(key);
      if (retainsValues) CFRelease(value);
    }
  }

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

CFMutableDictionaryRef CFDictionaryCreateMutable(CFIndex capacity, const CFDictionaryKeyCallBacks* keyCallBacks,
                                                 const CFDictionaryValueCallBacks* valueCallBacks) {
  try {
    auto dictionary = std::make_unique<CFDictionary>(keyCallBacks != nullptr && keyCallBacks->retainsAndComparesByValue,
                                                     valueCallBacks != nullptr && valueCallBacks->retainsValues);
    if (capacity > 0) dictionary->pairs.reserve(static_cast<size_t>(capacity));
    return dictionary.release();
  } catch (const std::bad_alloc&) {
    return nullptr;
  } catch (const std::length_error&) {
    return nullptr;
  }
}

CFDictionaryRef CFDictionaryCreate(const void** keys, const void** values, CFIndex count,
                                   const CFDictionaryKeyCallBacks* keyCallBacks,
                                   const CFDictionaryValueCallBacks* valueCallBacks) {
  CFMutableDictionaryRef dictionary = CFDictionaryCreateMutable(count, keyCallBacks, valueCallBacks);
  if (dictionary == nullptr) return nullptr;
  try {
    for (CFIndex index = 0; index < count; ++index) dictionary->Set(keys[index], values[index]);
  } catch (const std::bad_alloc&) {
    CFRelease(dictionary);
    return nullptr;
  }
  return dictionary;
}

CFIndex CFDictionaryGetCount(CFDictionaryRef dictionary) {
  return dictionary != nullptr ? static_cast<CFIndex>(dictionary->pairs.size()) : 0;
}

const void* CFDictionaryGetValue(CFDictionaryRef dictionary, const void* key) {
  if (dictionary == nullptr) return nullptr;
  for (const auto& [held, value] : dictionary->pairs) {
    if (dictionary->SameKey(held, key)) return value;
  }
  return nullptr;
}

void CFDictionarySetValue(CFMutableDictionaryRef dictionary, const void* key, const void* value) {
  if (dictionary == nullptr) return;
  try {
    dictionary->Set(key, value);
  } catch (const std::bad_alloc&) {
  }
}
