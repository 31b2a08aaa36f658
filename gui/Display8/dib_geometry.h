// The pixel geometry of a packed DIB that the addressing, fills and copies
// work on: only DIBs of 8, 16, 24 or 32 bits with a positive width and
// height have one.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

#include "dib.h"

struct DibGeometry {
  int width;
  int height;
  int bytesPerPixel;
  std::ptrdiff_t stride;
  std::uint8_t* pixels;  // the bottom row

  // The pixel at x, y counted from the top; the caller keeps them inside.
  std::uint8_t* at(int x, int y) const { return pixels + (height - 1 - y) * stride + x * bytesPerPixel; }
};

// Nothing also for rows longer than an int can count. A source DIB's
// geometry serves only for reading its pixels.
std::optional<DibGeometry> dibGeometryOf(const BITMAPINFOHEADER* dib);
