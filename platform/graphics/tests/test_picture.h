// A small ARGB picture that owns its pixels, for filter tests.
#pragma once

#include <vector>

#include "CImageBuffer.h"
#include "CImageFilter.h"

struct Picture {
  Picture(uint32_t width, uint32_t height, uint32_t fill = 0) : pixels(size_t{width} * height, fill) {
    buffer.SetImage(width, height, kIBFormatARGB8888, width * 4, pixels.data());
  }
  // Rows have no padding, so y * width + x finds the pixel: at(1, 2) in a picture 3 wide is
  // element 7. Both coordinates must be in range.
  uint32_t& at(uint32_t x, uint32_t y) { return pixels[size_t{y} * buffer.GetWidth() + x]; }
  std::vector<uint32_t> pixels;
  CImageBuffer buffer;
};

inline CGRect Whole(const CImageBuffer& b) {
  return CGRectMake(0, 0, static_cast<float>(b.GetWidth()), static_cast<float>(b.GetHeight()));
}
