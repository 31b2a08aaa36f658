// CoreFoundation arrays: ordered lists of object references.
#pragma once

#include "CFBase.h"

using CFArrayRef = const struct CFArray*;
using CFMutableArrayRef = struct CFArray*;

// How an array holds its values: kCFTypeArrayCallBacks retains each value
// added and releases it when the array goes; a null callbacks pointer makes
// the array hold plain pointers that it neither retains nor releases.
struct CFArrayCallBacks {
  bool retainsValues;
};
extern const CFArrayCallBacks kCFTypeArrayCallBacks;

// Null when memory runs out.
CFMutableArrayRef CFArrayCreateMutable(CFIndex capacity, const CFArrayCallBacks* callBacks);
CFIndex CFArrayGetCount(CFArrayRef array);
// Null outside the array.
const void* CFArrayGetValueAtIndex(CFArrayRef array, CFIndex index);
void CFArrayAppendValue(CFMutableArrayRef array, const void* value);
