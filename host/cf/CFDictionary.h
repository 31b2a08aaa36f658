// CoreFoundation dictionaries: values found by key.
//
// With the CoreFoundation type callbacks the dictionary retains its keys and
// values and compares keys by value (two strings of the same text are the
// same key; other objects by identity); with null callbacks it holds plain
// pointers, compared by identity, and retains nothing.
#pragma once

#include "CFBase.h"

using CFDictionaryRef = const struct CFDictionary*;
using CFMutableDictionaryRef = struct CFDictionary*;

struct CFDictionaryKeyCallBacks {
  bool retainsAndComparesByValue;
};
struct CFDictionaryValueCallBacks {
  bool retainsValues;
};
extern const CFDictionaryKeyCallBacks kCFTypeDictionaryKeyCallBacks;
extern const CFDictionaryValueCallBacks kCFTypeDictionaryValueCallBacks;

// count keys and values; a repeated key keeps its last value. Null when
// memory runs out.
CFDictionaryRef CFDictionaryCreate(const void** keys, const void** values, CFIndex count,
                                   const CFDictionaryKeyCallBacks* keyCallBacks,
                                   const CFDictionaryValueCallBacks* valueCallBacks);
CFMutableDictionaryRef CFDictionaryCreateMutable(CFIndex capacity, const CFDictionaryKeyCallBacks* keyCallBacks,
                                                 const CFDictionaryValueCallBacks* valueCallBacks);
CFIndex CFDictionaryGetCount(CFDictionaryRef dictionary);
// Null when the key is not there.
const void* CFDictionaryGetValue(CFDictionaryRef dictionary, const void* key);
// Adds the pair, or replaces the value of a key that is there.
void CFDictionarySetValue(CFMutableDictionaryRef dictionary, const void* key, const void* value);
