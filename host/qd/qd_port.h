// The port record behind CGrafPtr, for the raster code of this folder.
#pragma once

#include <memory>

#include "QuickDraw.h"

struct OpaqueGrafPtr {
  OpaqueGrafPtr() = default;
  OpaqueGrafPtr(const OpaqueGrafPtr&) = delete;
  OpaqueGrafPtr& operator=(const OpaqueGrafPtr&) = delete;

  PixMap pixMap;
  PixMapPtr pixMapPointer = &pixMap;  // what a PixMapHandle points at
  Rect portRect{};
  OpaqueRgnHandle clip;
  RGBColor foreColour{0, 0, 0};
  RGBColor backColour{0xFFFF, 0xFFFF, 0xFFFF};
  Point globalOrigin{0, 0};  // where the port's (0, 0) lies on the screen: a window's content origin
  std::unique_ptr<uint8_t[]> ownPixels;  // pixels of a world made by NewGWorld
};

namespace qd {

// The widest clip: what a new port clips to.
constexpr Rect kWideOpenRect{-32767, -32767, 32767, 32767};

// The current port when it is live, else null.
OpaqueGrafPtr* CurrentPort();

}  // namespace qd
