// QuickDraw's plain value types.
#pragma once

#include <cstdint>

using OSErr = int16_t;
using QDErr = int16_t;
using OSStatus = int32_t;

struct Point {
  int16_t v = 0;
  int16_t h = 0;
};

// Half-open: bottom and right lie one past the last pixel, so {0, 0, 1, 1} encloses exactly one
// pixel and the width is right - left.
struct Rect {
  int16_t top = 0;
  int16_t left = 0;
  int16_t bottom = 0;
  int16_t right = 0;

  friend bool operator==(const Rect&, const Rect&) = default;
};

// Channels 0-65535.
struct RGBColor {
  uint16_t red = 0;
  uint16_t green = 0;
  uint16_t blue = 0;

  friend bool operator==(const RGBColor&, const RGBColor&) = default;
};

// Takes left before top, whereas Rect stores top first; the braces put them in order.
inline void SetRect(Rect* rect, int16_t left, int16_t top, int16_t right, int16_t bottom) {
  *rect = Rect{top, left, bottom, right};
}

// True when the rectangle encloses no pixel.
inline bool EmptyRect(const Rect* rect) { return rect->bottom <= rect->top || rect->right <= rect->left; }
