// The port record behind CGrafPtr, for the raster code of this folder.
#pragma once

#include <memory>
#include <vector>

#include "QuickDraw.h"

namespace qd {
class PictureRecorder;

// One line of a region outline being recorded (OpenRgn), from (h0, v0) to (h1, v1).
struct OutlineLine {
  int h0, v0, h1, v1;
};

// Where the pen stands and how large it is.
struct Pen {
  Point location{0, 0};
  int16_t width = 1, height = 1;
};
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
  int16_t textFont = 0;  // text state: font family, size (0: the family's usual size), style
  int16_t textSize = 0;
  uint8_t textFace = 0;
  Point globalOrigin{0, 0};  // where the port's (0, 0) lies on the screen: a window's content origin
  std::unique_ptr<uint8_t[]> ownPixels;  // pixels of a world made by NewGWorld
  uint32_t pixelsState = 0;              // GWorldFlags of the pixels (QDOffscreen.h)
  uint32_t portBitsLocks = 0;
  // The pen, and how it paints: its transfer mode and 8 x 8 pattern (QDShapes.h).
  qd::Pen pen;
  int16_t penMode = 8;  // patCopy
  Pattern penPattern{{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}};
  std::shared_ptr<qd::PictureRecorder> picture;  // the picture being recorded, while one is open
  std::unique_ptr<std::vector<qd::OutlineLine>> regionOutline;  // lines of the open region, while one is open
};

namespace qd {

// The widest clip: what a new port clips to.
constexpr Rect kWideOpenRect{-32767, -32767, 32767, 32767};

// The current port when it is live, else null.
OpaqueGrafPtr* CurrentPort();
// The live port whose pixel map this is, else null.
OpaqueGrafPtr* PortOfPixMap(PixMapHandle pixMap);
// The part of the rectangle that drawing reaches: within the port's
// rectangle, its pixels and its clip. False when nothing is left.
bool DrawableArea(const OpaqueGrafPtr& port, const Rect& rect, OpaqueRgnHandle& area);
// Fills the drawable part of the rectangle of the current port with the
// colour, as its pixels store it.
void FillRect(const Rect* rect, const RGBColor& colour);

}  // namespace qd
