// CoreFoundation dictionaries: a list of pairs, searched in order (the
// dictionaries of this platform hold a handful of entries).
#include <memory>
#include <new>
#include <utility>
#include <vector>

#include "dictionary_object.h"

// Creates, fills and searches the pair lists behind the dictionary references. The callback
// structures serve only as switches: creation reads one flag from each, and the dictionary object
// then applies them whenever it stores, compares or drops an entry. Filling and later setting both
// go through its Set, so duplicate keys behave alike in both. Lookups walk the list from the
// front.
const CFDictionaryKeyCallBacks kCFTypeDictionaryKeyCallBacks{true};
const CFDictionaryValueCallBacks kCFTypeDictionaryValueCallBacks{true};


CFMutableDictionaryRef CFDictionaryCreateMutable(CFIndex capacity, const CFDictionaryKeyCallBacks* keyCallBacks,
                                                 const CFDictionaryValueCallBacks* valueCallBacks) {
  try {
    // Null callbacks turn a flag off: such keys are compared by address, and such keys or values
    // are never retained, so the caller must keep them alive.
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
    // A key given twice keeps its first position and takes the last value.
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
    // The value is lent without a new reference. A stored null looks the same as a missing key.
    if (dictionary->SameKey(held, key)) return value;
  }
  return nullptr;
}

void CFDictionarySetValue(CFMutableDictionaryRef dictionary, const void* key, const void* value) {
  if (dictionary == nullptr) return;
  try {
    // When memory runs out the pair is not added and the caller is not told.
    dictionary->Set(key, value);
  } catch (const std::bad_alloc&) {
  }
}
