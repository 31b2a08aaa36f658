// CoreFoundation data: a growable block of bytes.
#pragma once

#include "CFBase.h"

using CFDataRef = const struct CFData*;
using CFMutableDataRef = struct CFData*;

// An empty block; null when memory runs out.
CFMutableDataRef CFDataCreateMutable(CFIndex capacity);
// A block holding a copy of `length` bytes (bytes may be null when length
// is 0); null for a negative length or when memory runs out.
CFDataRef CFDataCreate(CFAllocatorRef allocator, const UInt8* bytes, CFIndex length);
CFIndex CFDataGetLength(CFDataRef data);
// The bytes (null while the block is empty); valid until the length changes.
const UInt8* CFDataGetBytePtr(CFDataRef data);
UInt8* CFDataGetMutableBytePtr(CFMutableDataRef data);
// Sets the length; added bytes are 0. Returns false, leaving the block as it
// was, when the storage cannot be had (or for a negative length).
bool CFDataSetLength(CFMutableDataRef data, CFIndex length);
