// Scrolling a rectangle of a port: its pixels move row by row, in an order
// that reads every source pixel before it is overwritten; what they leave
// is filled with the background colour.
#include <algorithm>
#include <cstring>
#include <vector>

#include "QDRegions.h"
#include "qd_port.h"

namespace {

// The spans of the region on row v, left to right.
void SpansOnRow(const OpaqueRgnHandle& region, int v, std::vector<const Rect*>& spans) {
  spans.clear();
  for (const Rect& band : region.rects) {
    if (band.top <= v && v < band.bottom) spans.push_back(&band);
  }
}

uint8_t* PixelAddress(const PixMap& pixMap, int h, int v, int bytesPerPixel) {
  return static_cast<uint8_t*>(pixMap.baseAddr) + static_cast<std::ptrdiff_t>(v - pixMap.bounds.top) * pixMap.rowBytes +
         static_cast<std::ptrdiff_t>(h - pixMap.bounds.left) * bytesPerPixel;
}

// Moves the pixels that land inside the area: rows are taken towards the
// direction of travel last, so no row is read after it was written.
void MovePixels(const PixMap& pixMap, const OpaqueRgnHandle& landed, int dh, int dv) {
  const int bytesPerPixel = pixMap.pixelSize / 8;
  const Rect& box = landed.bounds;
  std::vector<const Rect*> spans;
  const int step = dv > 0 ? -1 : 1;
  for (int v = dv > 0 ? box.bottom - 1 : box.top; v >= box.top && v < box.bottom; v += step) {
    SpansOnRow(landed, v, spans);
    if (dh > 0) std::reverse(spans.begin(), spans.end());
    for (const Rect* span : spans) {
      std::memmove(PixelAddress(pixMap, span->left, v, bytesPerPixel),
                   PixelAddress(pixMap, span->left - dh, v - dv, bytesPerPixel),
                   static_cast<std::size_t>(span->right - span->left) * bytesPerPixel);
    }
  }
}

}  // namespace

void ScrollRect(const Rect* rect, int16_t dh, int16_t dv, RgnHandle updateRgn) {
  if (updateRgn != nullptr) SetEmptyRgn(updateRgn);
  OpaqueGrafPtr* port = qd::CurrentPort();
  if (rect == nullptr || port == nullptr || port->pixMap.baseAddr == nullptr || port->pixMap.pixelSize < 8) return;
  OpaqueRgnHandle area;
  if (!qd::DrawableArea(*port, *rect, area)) return;
  OpaqueRgnHandle landed;
  CopyRgn(&area, &landed);
  OffsetRgn(&landed, dh, dv);
  SectRgn(&landed, &area, &landed);
  if (!EmptyRgn(&landed)) MovePixels(port->pixMap, landed, dh, dv);
  OpaqueRgnHandle uncovered;
  DiffRgn(&area, &landed, &uncovered);
  for (const Rect& band : uncovered.rects) qd::FillRect(&band, port->backColour);
  if (updateRgn != nullptr) CopyRgn(&uncovered, updateRgn);
}
