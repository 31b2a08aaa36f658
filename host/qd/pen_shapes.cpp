// The pen's mode and pattern, ovals, arcs, painted and framed regions, and
// reading one pixel. Every shape is built as a region of whole pixels and
// painted with PaintRect, so the pen's pattern, mode and the port's clip
// apply alike.
#include <algorithm>
#include <cmath>

#include "QDShapes.h"
#include "qd_pixels.h"
#include "qd_port.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

// The span [left, right) of the oval's row y (port coordinates); empty when
// the row misses the oval. Pixel centres inside the ellipse belong to it;
// the span is mirrored about the rectangle's middle.
struct Span {
  int left = 0, right = 0;
};

Span OvalRow(const Rect& rect, int y) {
  const double a = (rect.right - rect.left) / 2.0, b = (rect.bottom - rect.top) / 2.0;
  if (a <= 0 || b <= 0) return {};
  const double dy = (y + 0.5 - (rect.top + b)) / b;
  if (dy * dy >= 1) return {};
  const double half = a * std::sqrt(1 - dy * dy);
  const int twiceCentre = rect.left + rect.right;
  const int left = static_cast<int>(std::ceil(twiceCentre / 2.0 - half - 0.5));
  return Span{left, twiceCentre - left};
}

void AddSpan(OpaqueRgnHandle& area, int left, int top, int right) {
  if (left >= right) return;
  OpaqueRgnHandle piece;
  SetRectRgn(&piece, static_cast<int16_t>(left), static_cast<int16_t>(top), static_cast<int16_t>(right),
             static_cast<int16_t>(top + 1));
  UnionRgn(&area, &piece, &area);
}

void OvalArea(const Rect& rect, OpaqueRgnHandle& area) {
  SetEmptyRgn(&area);
  for (int y = rect.top; y < rect.bottom; ++y) {
    const Span span = OvalRow(rect, y);
    AddSpan(area, span.left, y, span.right);
  }
}

Point PenSizeOfCurrentPort() {
  CGrafPtr port = nullptr;
  GetPort(&port);
  Point size{};
  GetPortPenSize(port, &size);
  return size;
}

// The oval less the oval inset by the pen.
void OvalFrameArea(const Rect& rect, OpaqueRgnHandle& area) {
  const Point pen = PenSizeOfCurrentPort();
  OvalArea(rect, area);
  const Rect inner{static_cast<int16_t>(rect.top + pen.v), static_cast<int16_t>(rect.left + pen.h),
                   static_cast<int16_t>(rect.bottom - pen.v), static_cast<int16_t>(rect.right - pen.h)};
  if (EmptyRect(&inner)) return;
  OpaqueRgnHandle hole;
  OvalArea(inner, hole);
  DiffRgn(&area, &hole, &area);
}

// Whether the angle (degrees clockwise from twelve) lies on the arc.
bool OnArc(double angle, int start, int arc) {
  if (arc >= 360 || arc <= -360) return true;
  const double from = arc >= 0 ? start : start + arc;
  const double into = std::fmod(std::fmod(angle - from, 360.0) + 360.0, 360.0);
  return into <= std::abs(arc);
}

// The area less the area shrunk by the pen (the pixels within the pen's
// width or height of its edge).
void OutlineArea(RgnHandle region, const Point& pen, OpaqueRgnHandle& outline) {
  OpaqueRgnHandle inner;
  CopyRgn(region, &inner);
  OpaqueRgnHandle shifted;
  for (int step = 1; step <= pen.h; ++step) {
    for (int direction : {-step, step}) {
      CopyRgn(region, &shifted);
      OffsetRgn(&shifted, static_cast<int16_t>(direction), 0);
      SectRgn(&inner, &shifted, &inner);
    }
  }
  OpaqueRgnHandle across;
  CopyRgn(&inner, &across);
  for (int step = 1; step <= pen.v; ++step) {
    for (int direction : {-step, step}) {
      CopyRgn(&across, &shifted);
      OffsetRgn(&shifted, 0, static_cast<int16_t>(direction));
      SectRgn(&inner, &shifted, &inner);
    }
  }
  DiffRgn(region, &inner, &outline);
}

}  // namespace

void PenMode(int16_t mode) {
  if (OpaqueGrafPtr* port = qd::CurrentPort()) port->penMode = mode;
}

void PenPat(const Pattern* pattern) {
  OpaqueGrafPtr* port = qd::CurrentPort();
  if (port != nullptr && pattern != nullptr) port->penPattern = *pattern;
}

Pattern* GetQDGlobalsBlack(Pattern* pattern) {
  if (pattern != nullptr) *pattern = Pattern{{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}};
  return pattern;
}

Pattern* GetQDGlobalsDarkGray(Pattern* pattern) {
  if (pattern != nullptr) *pattern = Pattern{{0x77, 0xDD, 0x77, 0xDD, 0x77, 0xDD, 0x77, 0xDD}};
  return pattern;
}

void PaintOval(const Rect* rect) {
  if (rect == nullptr || EmptyRect(rect)) return;
  OpaqueRgnHandle area;
  OvalArea(*rect, area);
  PaintRgn(&area);
}

void FrameOval(const Rect* rect) {
  if (rect == nullptr || EmptyRect(rect)) return;
  OpaqueRgnHandle area;
  OvalFrameArea(*rect, area);
  PaintRgn(&area);
}

void FrameArc(const Rect* rect, int16_t startAngle, int16_t arcAngle) {
  if (rect == nullptr || EmptyRect(rect) || arcAngle == 0) return;
  OpaqueRgnHandle ring;
  OvalFrameArea(*rect, ring);
  const double width = rect->right - rect->left, height = rect->bottom - rect->top;
  const double cx = (rect->left + rect->right) / 2.0, cy = (rect->top + rect->bottom) / 2.0;
  OpaqueRgnHandle arc;
  for (const Rect& band : ring.rects) {
    for (int y = band.top; y < band.bottom; ++y) {
      int runStart = band.left;
      for (int x = band.left; x <= band.right; ++x) {
        bool inside = false;
        if (x < band.right) {
          const double angle = std::atan2((x + 0.5 - cx) / width, (cy - y - 0.5) / height) * 180.0 / kPi;
          inside = OnArc(angle, startAngle, arcAngle);
        }
        if (!inside) {
          AddSpan(arc, runStart, y, x);
          runStart = x + 1;
        }
      }
    }
  }
  PaintRgn(&arc);
}

void PaintRgn(RgnHandle region) {
  if (region == nullptr) return;
  for (const Rect& rect : region->rects) PaintRect(&rect);
}

void FrameRgn(RgnHandle region) {
  if (region == nullptr || EmptyRgn(region)) return;
  OpaqueRgnHandle outline;
  OutlineArea(region, PenSizeOfCurrentPort(), outline);
  PaintRgn(&outline);
}

void GetCPixel(int16_t h, int16_t v, RGBColor* colour) {
  if (colour == nullptr) return;
  *colour = RGBColor{0xFFFF, 0xFFFF, 0xFFFF};
  OpaqueGrafPtr* port = qd::CurrentPort();
  if (port == nullptr || port->pixMap.baseAddr == nullptr) return;
  const Rect& bounds = port->pixMap.bounds;
  if (h < bounds.left || h >= bounds.right || v < bounds.top || v >= bounds.bottom) return;
  uint32_t argb = 0;
  qd::ReadRun(port->pixMap, h, v, 1, &argb);
  const auto wide = [](uint32_t component) { return static_cast<uint16_t>((component & 0xFF) * 0x101); };
  *colour = RGBColor{wide(argb >> 16), wide(argb >> 8), wide(argb)};
}
