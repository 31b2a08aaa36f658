// Universally unique identifiers: the sixteen bytes, in order, and the
// object that holds a new random one.
#pragma once

#include <cstdint>

#include "CFBase.h"

struct CFUUIDBytes {
  uint8_t byte0, byte1, byte2, byte3, byte4, byte5, byte6, byte7;
  uint8_t byte8, byte9, byte10, byte11, byte12, byte13, byte14, byte15;
};
static_assert(sizeof(CFUUIDBytes) == 16);

using CFUUIDRef = const struct CFUUID*;

// A new random identifier (version 4); null when the system's random source
// fails or memory runs out.
CFUUIDRef CFUUIDCreate(CFAllocatorRef allocator);
// Its bytes; all zero for null.
CFUUIDBytes CFUUIDGetUUIDBytes(CFUUIDRef uuid);
