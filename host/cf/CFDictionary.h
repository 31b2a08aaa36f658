// CoreFoundation dictionaries: values looked up by string keys.
//
// The dictionaries of this platform are made by other calls (the XML
// parser's element attributes) and are read only. Their keys are strings,
// matched by exact text; each key is present once.
#pragma once

#include "CFBase.h"
#include "CFString.h"

using CFDictionaryRef = const struct CFDictionary*;

// The number of keys; 0 for null.
CFIndex CFDictionaryGetCount(CFDictionaryRef dictionary);
// The value of the key whose text equals `key` (a CFStringRef), owned by the
// dictionary; null when there is none.
const void* CFDictionaryGetValue(CFDictionaryRef dictionary, const void* key);
