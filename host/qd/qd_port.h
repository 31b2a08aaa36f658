// The port record behind CGrafPtr, for the raster code of this folder.
#pragma once

#include <memory>

#include "QuickDraw.h"

namespace qd {
class PictureRecorder;
}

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
  uint32_t pixelsState = 0;              // GWorldFlags of the pixels (QDOffscreen.h)
  uint32_t portBitsLocks = 0;
  std::shared_ptr<qd::PictureRecorder> picture;  // the picture being recorded, while one is open
};

namespace qd {

// The widest clip: what a new port clips to.
constexpr Rect kWideOpenRect{-32767, -32767, 32767, 32767};

// The current port when it is live, else null.
OpaqueGrafPtr* CurrentPort();
// The live port whose pixel map this is, else null.
OpaqueGrafPtr* PortOfPixMap(PixMapHandle pixMap);

}  // namespace qd
