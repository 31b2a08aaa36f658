// The pen's mode and pattern, ovals, arcs, painted and framed regions, and
// reading one pixel. Every shape is painted as disjoint runs of whole
// pixels with PaintRect, so the pen's pattern, mode and the port's clip
// apply alike (and exclusive-or touches each pixel once).
#include <algorithm>
#include <cmath>

#include "QDHost.h"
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

// What drawing can reach in the current port: its port rectangle, pixels
// and clip, as one bounding rectangle (empty with no port).
Rect ReachableRect() {
  OpaqueGrafPtr* port = qd::CurrentPort();
  if (port == nullptr || port->pixMap.baseAddr == nullptr) return Rect{0, 0, 0, 0};
  const Rect& bounds = port->pixMap.bounds;
  const Rect& clip = port->clip.bounds;
  return Rect{std::max({port->portRect.top, bounds.top, clip.top}),
              std::max({port->portRect.left, bounds.left, clip.left}),
              std::min({port->portRect.bottom, bounds.bottom, clip.bottom}),
              std::min({port->portRect.right, bounds.right, clip.right})};
}

Point PenSizeOfCurrentPort() {
  CGrafPtr port = nullptr;
  GetPort(&port);
  Point size{};
  GetPortPenSize(port, &size);
  return size;
}

// Calls paint(left, y, right) for the pieces of the oval's rows (of its
// frame, with a pen, the oval less the oval inset by the pen), cut to what
// drawing can reach, so that huge ovals cost no more than the port.
template <typename Paint>
void ForEachOvalPiece(const Rect& rect, const Point* pen, Paint paint, const Rect& limit = qd::kWideOpenRect) {
  Rect reach = ReachableRect();
  reach = Rect{std::max(reach.top, limit.top), std::max(reach.left, limit.left), std::min(reach.bottom, limit.bottom),
               std::min(reach.right, limit.right)};
  Rect inner{};
  if (pen != nullptr && rect.top + pen->v < rect.bottom - pen->v && rect.left + pen->h < rect.right - pen->h) {
    inner = Rect{static_cast<int16_t>(rect.top + pen->v), static_cast<int16_t>(rect.left + pen->h),
                 static_cast<int16_t>(rect.bottom - pen->v), static_cast<int16_t>(rect.right - pen->h)};
  }
  const auto cut = [&](int left, int y, int right) {
    left = std::max<int>(left, reach.left);
    right = std::min<int>(right, reach.right);
    if (left < right) paint(left, y, right);
  };
  const int top = std::max<int>(rect.top, reach.top), bottom = std::min<int>(rect.bottom, reach.bottom);
  for (int y = top; y < bottom; ++y) {
    const Span outer = OvalRow(rect, y);
    if (outer.left >= outer.right) continue;
    const Span hole = pen != nullptr && y >= inner.top && y < inner.bottom ? OvalRow(inner, y) : Span{};
    if (hole.left >= hole.right) {
      cut(outer.left, y, outer.right);
      continue;
    }
    cut(outer.left, y, hole.left);
    cut(hole.right, y, outer.right);
  }
}

void PaintSpan(int left, int y, int right) {
  const Rect span{static_cast<int16_t>(y), static_cast<int16_t>(left), static_cast<int16_t>(y + 1),
                  static_cast<int16_t>(right)};
  PaintRect(&span);
}

// Whether an angle of the arc lies strictly between a and b (degrees
// clockwise from twelve, a < b).
bool ArcReachesBetween(int start, int arc, int a, int b) {
  if (arc >= 360 || arc <= -360) return true;
  const int length = std::abs(arc);
  const int from = (((arc >= 0 ? start : start + arc) % 360) + 360) % 360;
  for (int turn : {-360, 0, 360}) {
    if (from < b + turn && a + turn < from + length) return true;
  }
  return false;
}

// Whether the angle (degrees clockwise from twelve) lies on the arc.
bool OnArc(double angle, int start, int arc) {
  if (arc >= 360 || arc <= -360) return true;
  const double from = arc >= 0 ? start : start + arc;
  const double into = std::fmod(std::fmod(angle - from, 360.0) + 360.0, 360.0);
  return into <= std::abs(arc);
}

// The arc's sector, answering for a direction (right, up) whether its angle
// lies on the arc as OnArc does. The sides of the two bounding rays are
// told by cross products, a few multiplications a pixel; only a direction
// within a hair of a bounding ray (or none, at the centre) asks the angle
// itself, so the answer is OnArc's everywhere.
class ArcSector {
 public:
  ArcSector(int start, int arc) : start_(start), arc_(arc) {
    whole_ = arc >= 360 || arc <= -360;
    const double from = (arc >= 0 ? start : start + arc) * kPi / 180.0;
    const double to = from + std::abs(arc) * kPi / 180.0;
    fromRight_ = std::sin(from), fromUp_ = std::cos(from);
    toRight_ = std::sin(to), toUp_ = std::cos(to);
    convex_ = std::abs(arc) <= 180;
  }

  // The pixels (with centre cx, cy) whose direction may lie on the arc: a
  // side of the centre (all pixels whose centre lies strictly on that
  // side) is left out when no angle on the arc points there. Pixel centres
  // lie half a pixel apart, so those left out are far from the arc's ends.
  Rect Quarters(double cx, double cy) const {
    Rect quarters = qd::kWideOpenRect;
    const qdhost::ArcSides sides = qdhost::ArcReach(static_cast<int16_t>(start_), static_cast<int16_t>(arc_));
    const auto clamp = [](double v) { return static_cast<int16_t>(std::clamp(v, -32767.0, 32767.0)); };
    if (!sides.left) quarters.left = clamp(std::ceil(cx - 0.5));
    if (!sides.right) quarters.right = clamp(std::floor(cx - 0.5) + 1);
    if (!sides.top) quarters.top = clamp(std::ceil(cy - 0.5));
    if (!sides.bottom) quarters.bottom = clamp(std::floor(cy - 0.5) + 1);
    return quarters;
  }

  bool Holds(double right, double up) const {
    if (whole_) return true;
    // Positive when the direction lies clockwise of the ray.
    const double pastFrom = fromUp_ * right - fromRight_ * up;
    const double beforeTo = up * toRight_ - right * toUp_;
    const double hair = kHair * (std::abs(right) + std::abs(up));
    if (std::abs(pastFrom) <= hair || std::abs(beforeTo) <= hair) {
      return OnArc(std::atan2(right, up) * 180.0 / kPi, start_, arc_);
    }
    return convex_ ? pastFrom > 0 && beforeTo > 0 : pastFrom > 0 || beforeTo > 0;
  }

 private:
  // Far above the rounding of the angle's own computation.
  static constexpr double kHair = 1e-9;
  int start_, arc_;
  bool whole_, convex_;
  double fromRight_, fromUp_, toRight_, toUp_;
};

// The area less the area shrunk by the pen (the pixels within the pen's
// width or height of its edge).
void OutlineArea(RgnHandle region, const Point& pen, OpaqueRgnHandle& outline) {
  if (IsRegionRectangular(region) && pen.h >= 0 && pen.v >= 0) {
    // A rectangle shrunk by the pen is the rectangle inset by it.
    const Rect& r = region->rects.front();
    OpaqueRgnHandle inner;
    const Rect inset{static_cast<int16_t>(r.top + pen.v), static_cast<int16_t>(r.left + pen.h),
                     static_cast<int16_t>(r.bottom - pen.v), static_cast<int16_t>(r.right - pen.h)};
    RectRgn(&inner, &inset);
    DiffRgn(region, &inner, &outline);
    return;
  }
  OpaqueRgnHandle inner;
  CopyRgn(region, &inner);
  OpaqueRgnHandle shifted;
  for (int step = 1; step <= pen.h && !EmptyRgn(&inner); ++step) {
    for (int direction : {-step, step}) {
      CopyRgn(region, &shifted);
      OffsetRgn(&shifted, static_cast<int16_t>(direction), 0);
      SectRgn(&inner, &shifted, &inner);
    }
  }
  OpaqueRgnHandle across;
  CopyRgn(&inner, &across);
  for (int step = 1; step <= pen.v && !EmptyRgn(&inner); ++step) {
    for (int direction : {-step, step}) {
      CopyRgn(&across, &shifted);
      OffsetRgn(&shifted, 0, static_cast<int16_t>(direction));
      SectRgn(&inner, &shifted, &inner);
    }
  }
  DiffRgn(region, &inner, &outline);
}

}  // namespace

qdhost::ArcSides qdhost::ArcReach(int16_t startAngle, int16_t arcAngle) {
  return ArcSides{ArcReachesBetween(startAngle, arcAngle, 180, 360), ArcReachesBetween(startAngle, arcAngle, 0, 180),
                  ArcReachesBetween(startAngle, arcAngle, -90, 90), ArcReachesBetween(startAngle, arcAngle, 90, 270)};
}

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
  ForEachOvalPiece(*rect, nullptr, PaintSpan);
}

void FrameOval(const Rect* rect) {
  if (rect == nullptr || EmptyRect(rect)) return;
  const Point pen = PenSizeOfCurrentPort();
  ForEachOvalPiece(*rect, &pen, PaintSpan);
}

void FrameArc(const Rect* rect, int16_t startAngle, int16_t arcAngle) {
  if (rect == nullptr || EmptyRect(rect) || arcAngle == 0) return;
  const Point pen = PenSizeOfCurrentPort();
  const double width = rect->right - rect->left, height = rect->bottom - rect->top;
  const double cx = (rect->left + rect->right) / 2.0, cy = (rect->top + rect->bottom) / 2.0;
  const ArcSector sector(startAngle, arcAngle);
  // Each piece of the frame painted in runs of pixels whose angle is on the
  // arc, in the quarters of the oval that the arc reaches.
  const Rect quarters = sector.Quarters(cx, cy);
  ForEachOvalPiece(*rect, &pen, [&](int left, int y, int right) {
    const double up = (cy - y - 0.5) / height;
    int runStart = left;
    for (int x = left; x <= right; ++x) {
      if (x < right && sector.Holds((x + 0.5 - cx) / width, up)) continue;
      if (runStart < x) PaintSpan(runStart, y, x);
      runStart = x + 1;
    }
  }, quarters);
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
