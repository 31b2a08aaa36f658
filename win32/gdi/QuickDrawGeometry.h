// Drawing positions in floating point turned into QuickDraw's 16-bit
// coordinates: truncated toward zero and kept within its range.
#pragma once

#include <cmath>
#include <cstdint>

#include "CGGeometry.h"
#include "QDRegions.h"

namespace Wyndle {

inline int16_t QuickDrawCoordinate(double value) {
  if (!(value > -32767.0)) return -32767;  // also NaN
  if (value > 32767.0) return 32767;
  return static_cast<int16_t>(value);
}

// The rectangle moved by the offset: left and top truncated, then right and
// bottom the truncated width and height further on.
inline Rect QuickDrawRect(const CGRect& rect, const CGPoint& offset = CGPoint{0, 0}) {
  const int16_t left = QuickDrawCoordinate(double{offset.x} + rect.origin.x);
  const int16_t top = QuickDrawCoordinate(double{offset.y} + rect.origin.y);
  return Rect{top, left, QuickDrawCoordinate(static_cast<double>(top) + std::trunc(double{rect.size.height})),
              QuickDrawCoordinate(static_cast<double>(left) + std::trunc(double{rect.size.width}))};
}

}  // namespace Wyndle
