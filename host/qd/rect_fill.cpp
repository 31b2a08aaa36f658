// Painting rectangles with the port's pen pattern and mode (erasing, which
// pictures record, is a copy: see erase.cpp).
#include <algorithm>
#include <vector>

#include "QDShapes.h"
#include "qd_pixels.h"
#include "qd_port.h"

namespace {

// The colour as a pixel of the pixel map's format.
uint32_t PixelOf(const RGBColor& colour, uint32_t pixelFormat) {
  const uint32_t red = colour.red >> 8, green = colour.green >> 8, blue = colour.blue >> 8;
  switch (pixelFormat) {
    case k32ARGBPixelFormat: return 0xFF000000u | red << 16 | green << 8 | blue;
    case k16BE555PixelFormat: return (red >> 3) << 10 | (green >> 3) << 5 | blue >> 3;
    // The pixel becomes 0 when the colour equals the current port's background, otherwise 1.
    case k1MonochromePixelFormat: return qd::ARGBToPixel(qd::ColourToARGB(colour), pixelFormat);
    default: return (red * 77 + green * 151 + blue * 28) >> 8;  // grey level
  }
}

// Fills [left, right) on row y, in the pixel map's coordinates. The caller must have cut the span
// to the bounds and made sure that left is not beyond right, since the difference is cast to an
// unsigned count.
void FillSpan(const PixMap& pixMap, int16_t y, int16_t left, int16_t right, uint32_t pixel) {
  auto* row = static_cast<uint8_t*>(pixMap.baseAddr) + static_cast<size_t>(y - pixMap.bounds.top) * pixMap.rowBytes;
  const size_t first = static_cast<size_t>(left - pixMap.bounds.left), count = static_cast<size_t>(right - left);
  switch (pixMap.pixelSize) {
    case 32: std::fill_n(reinterpret_cast<uint32_t*>(row) + first, count, pixel); break;
    case 16: std::fill_n(reinterpret_cast<uint16_t*>(row) + first, count, static_cast<uint16_t>(pixel)); break;
    case 8: std::fill_n(row + first, count, static_cast<uint8_t>(pixel)); break;
    case 1: {
      // Bits cannot be filled as whole elements, so the pixel is turned back into its colour and
      // WriteRun sets or clears each bit.
      const std::vector<uint32_t> run(count, qd::PixelToARGB(pixel, pixMap.pixelFormat));
      qd::WriteRun(pixMap, left, y, static_cast<int32_t>(count), run.data());
      break;
    }
    default: break;
  }
}

// With every bit on, the pattern paints a single colour, so FillRect can fill whole spans without
// reading pixels.
bool IsSolid(const Pattern& pattern) {
  for (uint8_t row : pattern.pat) {
    if (row != 0xFF) return false;
  }
  return true;
}

// Paints one row with the port's pen pattern in its pen mode.
void PatternSpan(const OpaqueGrafPtr& port, int16_t y, int16_t left, int16_t right, uint32_t set, uint32_t clear) {
  const int32_t count = right - left;
  std::vector<uint32_t> run(static_cast<size_t>(count));
  // The old pixels matter for patXor, which changes them in place; in the other modes every entry
  // is overwritten below.
  qd::ReadRun(port.pixMap, left, y, count, run.data());
  // The pattern is anchored at the port's (0, 0) and not at the rectangle, so areas painted
  // separately join without a seam. The mask also works for negative rows: -1 uses row 7.
  const uint8_t bits = port.penPattern.pat[y & 7];
  const bool exclusive = port.penMode == patXor;
  for (int32_t i = 0; i < count; ++i) {
    // The highest bit is the leftmost column: at h = 10 the column is 2, so the row is shifted
    // down by 5.
    const bool on = (bits >> (7 - ((left + i) & 7))) & 1;
    if (exclusive) {
      // Flips the colour but keeps alpha; on 32-bit pixels, painting the same area twice restores
      // it.
      if (on) run[i] ^= 0x00FFFFFFu;
    } else {
      run[i] = on ? set : clear;
    }
  }
  qd::WriteRun(port.pixMap, left, y, count, run.data());
}

// The rectangle cut to the port rectangle, the pixels and the clip: one
// rectangle when the clip is one, the common case, which needs no region.
Rect DrawableLimit(const OpaqueGrafPtr& port, const Rect& rect) {
  // Where nothing overlaps, the result has its top at or below its bottom, or its left at or
  // beyond its right. Callers have to test for that before they use the width or height.
  const PixMap& pixMap = port.pixMap;
  return Rect{std::max({rect.top, port.portRect.top, pixMap.bounds.top}),
              std::max({rect.left, port.portRect.left, pixMap.bounds.left}),
              std::min({rect.bottom, port.portRect.bottom, pixMap.bounds.bottom}),
              std::min({rect.right, port.portRect.right, pixMap.bounds.right})};
}

}  // namespace

void qd::FillRect(const Rect* rect, const RGBColor& colour) {
  OpaqueGrafPtr* port = qd::CurrentPort();
  if (rect == nullptr || port == nullptr || port->pixMap.baseAddr == nullptr) return;
  const PixMap& pixMap = port->pixMap;
  // Exclusive mode depends on what is already there, so it goes through PatternSpan even with a
  // full pattern.
  const bool solid = port->penMode != patXor && IsSolid(port->penPattern);
  if (solid && IsRegionRectangular(&port->clip)) {
    // IsRegionRectangular guarantees exactly one rectangle, so front() exists.
    const Rect& clip = port->clip.rects.front();
    const Rect limit = DrawableLimit(*port, *rect);
    const Rect band{std::max(limit.top, clip.top), std::max(limit.left, clip.left),
                    std::min(limit.bottom, clip.bottom), std::min(limit.right, clip.right)};
    const uint32_t pixel = PixelOf(colour, pixMap.pixelFormat);
    // The horizontal test guards FillSpan against a negative count; an empty height ends the loop
    // by itself.
    for (int16_t y = band.top; y < band.bottom && band.left < band.right; ++y) {
      FillSpan(pixMap, y, band.left, band.right, pixel);
    }
    return;
  }
  OpaqueRgnHandle area;
  if (!qd::DrawableArea(*port, *rect, area)) return;
  if (solid) {
    const uint32_t pixel = PixelOf(colour, pixMap.pixelFormat);
    // The same fill for a clip of several rectangles: each one is filled separately.
    for (const Rect& band : area.rects) {
      for (int16_t y = band.top; y < band.bottom; ++y) FillSpan(pixMap, y, band.left, band.right, pixel);
    }
    return;
  }
  // Off bits of the pattern take the port's background colour, so the old pixels do not show
  // through, except in patXor mode.
  const uint32_t set = qd::ColourToARGB(colour), clear = qd::ColourToARGB(port->backColour);
  for (const Rect& band : area.rects) {
    for (int16_t y = band.top; y < band.bottom; ++y) PatternSpan(*port, y, band.left, band.right, set, clear);
  }
}

bool qd::DrawableArea(const OpaqueGrafPtr& port, const Rect& rect, OpaqueRgnHandle& area) {
  const Rect limit = DrawableLimit(port, rect);
  if (EmptyRect(&limit)) return false;
  RectRgn(&area, &limit);
  // The cast is sound because SectRgn only reads its operands, and area may be operand and result
  // at once, as the region code takes in its input before it writes.
  SectRgn(&area, const_cast<RgnHandle>(&port.clip), &area);
  return !EmptyRgn(&area);
}

void PaintRect(const Rect* rect) {
  if (OpaqueGrafPtr* port = qd::CurrentPort()) qd::FillRect(rect, port->foreColour);
}

void InvertRgn(RgnHandle region) {
  OpaqueGrafPtr* port = qd::CurrentPort();
  if (region == nullptr || port == nullptr || port->pixMap.baseAddr == nullptr) return;
  const PixMap& pixMap = port->pixMap;
  OpaqueRgnHandle area;
  // The widest rectangle adds no limit of its own, which leaves the port rectangle, the pixels and
  // the clip.
  if (!qd::DrawableArea(*port, qd::kWideOpenRect, area)) return;
  // May leave no rectangles, in which case the loop does nothing.
  SectRgn(&area, region, &area);
  std::vector<uint32_t> run;
  for (const Rect& band : area.rects) {
    const int32_t count = band.right - band.left;
    // One buffer serves all bands and is resized to the width of each.
    run.resize(static_cast<size_t>(count));
    for (int16_t y = band.top; y < band.bottom; ++y) {
      qd::ReadRun(pixMap, band.left, y, count, run.data());
      // Inverts red, green and blue and keeps alpha: an 8-bit grey of 100 is read as three
      // components of 100 and written back as 155.
      for (uint32_t& pixel : run) pixel ^= 0x00FFFFFFu;
      qd::WriteRun(pixMap, band.left, y, count, run.data());
    }
  }
}
