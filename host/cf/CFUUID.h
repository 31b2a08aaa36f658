// The sixteen bytes of a universally unique identifier, in order.
#pragma once

#include <cstdint>

struct CFUUIDBytes {
  uint8_t byte0, byte1, byte2, byte3, byte4, byte5, byte6, byte7;
  uint8_t byte8, byte9, byte10, byte11, byte12, byte13, byte14, byte15;
};
static_assert(sizeof(CFUUIDBytes) == 16);
