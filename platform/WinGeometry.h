// The Win32 rectangle, point and size records (the Win32 emulation names
// them RECT, POINT and SIZE).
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

struct tagSIZE {
  int32_t cx;
  int32_t cy;
};
