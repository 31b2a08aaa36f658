// What every CoreFoundation object shares: references, ranges, hashes and
// comparison results.
//
// Every object the CoreFoundation calls hand out (strings, data, arrays,
// message ports, run loops, ...) can be retained and released through a
// CFTypeRef. A ...Create... or ...Copy... call hands its caller one
// reference; CFRelease of the last reference destroys the object.
#pragma once

#include "MacTypes.h"

using CFTypeRef = const void*;
// Memory allocators are not chosen on this platform: every call that takes
// one accepts null (kCFAllocatorDefault) and uses the ordinary heap.
using CFAllocatorRef = const struct __CFAllocator*;
inline constexpr CFAllocatorRef kCFAllocatorDefault = nullptr;
using CFIndex = long;
using CFHashCode = unsigned long;

struct CFRange {
  CFIndex location;
  CFIndex length;
};

inline CFRange CFRangeMake(CFIndex location, CFIndex length) { return CFRange{location, length}; }

enum CFComparisonResult : CFIndex {
  kCFCompareLessThan = -1,
  kCFCompareEqualTo = 0,
  kCFCompareGreaterThan = 1,
};

// Adds a reference; returns the object. Null is ignored (and returned).
CFTypeRef CFRetain(CFTypeRef object);
// Drops a reference. Null is ignored.
void CFRelease(CFTypeRef object);
// A hash of the object's value for strings (equal strings hash alike), of
// its identity for other objects; 0 for null.
CFHashCode CFHash(CFTypeRef object);
