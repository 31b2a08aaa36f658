// The Win32 rectangle and point records (the Win32 emulation names them
// RECT and POINT).
#pragma once

#include <cstdint>

struct tagRECT {
  int32_t left;
  int32_t top;
  int32_t right;
  int32_t bottom;
};

struct tagPOINT {
  int32_t x;
  int32_t y;
};
