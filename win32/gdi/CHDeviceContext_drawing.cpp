// The drawing operations of device contexts: each checks that drawing can
// reach anything, then draws with QuickDraw's pen inside the drawing
// bracket (the gradient with a CoreGraphics shading).
#include <algorithm>
#include <cmath>

#include "CCoreGraphicsUtilities.h"
#include "CGContext.h"
#include "CHDeviceContext.h"
#include "CHGdiObjects.h"
#include "CHRegion.h"
#include "QDHost.h"
#include "QDShapes.h"
#include "QuickDrawGeometry.h"
#include "StRegion.h"
#include "WinDrawing.h"

namespace {

using Wyndle::QuickDrawRect;
constexpr auto Coordinate = Wyndle::QuickDrawCoordinate;

RGBColor QuickDrawColour(COLORREF colour) {
  const auto wide = [](COLORREF component) { return static_cast<uint16_t>((component & 0xFF) * 0x101); };
  return RGBColor{wide(colour >> 16), wide(colour >> 8), wide(colour)};
}

void SetPenPattern(bool dotted) {
  Pattern pattern{};
  PenPat(dotted ? GetQDGlobalsDarkGray(&pattern) : GetQDGlobalsBlack(&pattern));
}

// Puts the pen back as QuickDraw drawing expects it.
void RestorePen() {
  PenSize(1, 1);
  PenMode(patCopy);
  SetPenPattern(false);
}

void FramePenOn(int width, COLORREF colour, bool dotted) {
  SetPenPattern(dotted);
  const auto size = static_cast<int16_t>(std::clamp(width, 0, 32767));
  PenSize(size, size);
  const RGBColor foreground = QuickDrawColour(colour);
  RGBForeColor(&foreground);
}

// The rectangle grown by `margin` on every side: the area a shape drawn
// with a pen of that width (and a pixel of rounding) can touch.
CGRect Widened(const CGRect& rect, CGFloat margin) {
  const CGFloat left = std::min(rect.origin.x, rect.origin.x + rect.size.width);
  const CGFloat top = std::min(rect.origin.y, rect.origin.y + rect.size.height);
  return CGRect{{left - margin, top - margin},
                {std::fabs(rect.size.width) + 2 * margin, std::fabs(rect.size.height) + 2 * margin}};
}

// The part of the oval's box where the arc lies: the halves of the box on
// sides of its centre the arc does not reach are left out.
CGRect ArcPart(const CGRect& box, int16_t startAngle, int16_t arcAngle) {
  CGFloat left = std::min(box.origin.x, box.origin.x + box.size.width);
  CGFloat top = std::min(box.origin.y, box.origin.y + box.size.height);
  CGFloat right = left + std::fabs(box.size.width), bottom = top + std::fabs(box.size.height);
  const CGFloat middleX = (left + right) / 2, middleY = (top + bottom) / 2;
  const qdhost::ArcSides sides = qdhost::ArcReach(startAngle, arcAngle);
  if (!sides.left) left = middleX;
  if (!sides.right) right = middleX;
  if (!sides.top) top = middleY;
  if (!sides.bottom) bottom = middleY;
  return CGRect{{left, top}, {right - left, bottom - top}};
}

// A rectangle inside the hole of an oval's frame drawn with a pen of that
// width: its corners lie on an oval 0.7 the size of the hole (1/sqrt 2
// would touch it), less a pixel and a half for the rounding of the hole's
// rows. Empty when the hole is too small.
CGRect InsideOvalFrame(const CGRect& box, int penWidth) {
  const CGFloat holeX = std::fabs(box.size.width) / 2 - penWidth, holeY = std::fabs(box.size.height) / 2 - penWidth;
  const CGFloat halfX = 0.7 * holeX - 1.5, halfY = 0.7 * holeY - 1.5;
  if (penWidth < 0 || halfX <= 0 || halfY <= 0) return CGRect{};
  const CGFloat centreX = box.origin.x + box.size.width / 2, centreY = box.origin.y + box.size.height / 2;
  return CGRect{{centreX - halfX, centreY - halfY}, {2 * halfX, 2 * halfY}};
}

// The rectangle (of positive size) shrunk by `margin` on every side; empty
// when nothing is left.
CGRect Inset(const CGRect& rect, int margin) {
  const CGFloat width = rect.size.width - 2 * margin, height = rect.size.height - 2 * margin;
  if (width <= 0 || height <= 0) return CGRect{};
  return CGRect{{rect.origin.x + margin, rect.origin.y + margin}, {width, height}};
}

CGRect BoundsOf(const CHRegion& region) {
  RECT bounds{};
  region.GetBounds(bounds);
  return CGRect{{static_cast<CGFloat>(bounds.left), static_cast<CGFloat>(bounds.top)},
                {static_cast<CGFloat>(bounds.right - bounds.left), static_cast<CGFloat>(bounds.bottom - bounds.top)}};
}

// Whether the current port has a pixel at (h, v).
bool PortPixelAt(double h, double v) {
  CGrafPtr port = nullptr;
  GetPort(&port);
  if (port == nullptr) return false;
  Rect bounds{};
  GetPixBounds(GetPortPixMap(port), &bounds);
  return h >= bounds.left && h < bounds.right && v >= bounds.top && v < bounds.bottom;
}

// The colour word (0x00RRGGBB) of the current port's pixel.
COLORREF PortColourAt(int16_t h, int16_t v) {
  RGBColor colour{};
  GetCPixel(h, v, &colour);
  return static_cast<COLORREF>(colour.red >> 8) << 16 | static_cast<COLORREF>(colour.green >> 8) << 8 |
         static_cast<COLORREF>(colour.blue >> 8);
}

}  // namespace

COLORREF CHDeviceContext::BrushColour() const { return GetBrush()->GetColour(GetPalette()) & 0x00FFFFFF; }

CHDeviceContext::FramePen CHDeviceContext::SelectedFramePen() const {
  const CHPen* pen = GetPen();
  return FramePen{pen->GetColour() & 0x00FFFFFF, pen->GetWidth(), pen->GetStyle() == PS_DOT};
}

void CHDeviceContext::InvertRegion(const CHRegion* region) {
  if (region == nullptr || !CanDraw()) return;
  CGPoint offset{};
  const CGRect touched = Widened(BoundsOf(*region), 1);
  BeginDrawing(offset, 0x000000, 0xFFFFFF, true, &touched);
  StRegion moved;
  CopyRgn(region->GetRegionRef(), moved);
  OffsetRgn(moved, static_cast<int16_t>(offset.x), static_cast<int16_t>(offset.y));
  InvertRgn(moved);
  EndDrawing();
}

void CHDeviceContext::DrawRect(const CGRect& rect, bool frame, bool fill, long rop) {
  const FramePen pen = SelectedFramePen();
  DrawRectWith(rect, frame && !IsNullPen() ? &pen : nullptr, fill && !IsNullBrush(), rop);
}

void CHDeviceContext::FrameRectInBrushColour(const CGRect& rect) {
  if (IsNullPen()) return;
  const FramePen pen{BrushColour(), 1, false};
  DrawRectWith(rect, &pen, false, PATCOPY);
}

void CHDeviceContext::DrawRectWith(const CGRect& rect, const FramePen* frame, bool fill, long rop) {
  if (!CanDraw()) return;
  CGPoint offset{};
  // Fills and frames stay inside the rectangle.
  BeginDrawing(offset, BrushColour(), GetBackgroundColour(), true, &rect);
  const Rect area = QuickDrawRect(rect, offset);
  if (rop == static_cast<long>(PATINVERT)) PenMode(patXor);
  if (fill) {
    if (const Pattern* pattern = GetBrush()->GetPattern()) PenPat(pattern);
    PaintRect(&area);
  }
  if (frame != nullptr) {
    FramePenOn(frame->width, frame->colour, frame->dotted);
    FrameRect(&area);
  }
  RestorePen();
  EndDrawing();
}

void CHDeviceContext::DrawEllipse(const CGRect& rect, bool frame, bool fill, long rop) {
  if (!CanDraw()) return;
  frame = frame && !IsNullPen();
  fill = fill && !IsNullBrush();
  CGPoint offset{};
  // The oval's box lies a pixel right of and below the rectangle.
  const CGRect touched = Widened(rect, static_cast<CGFloat>(GetPen()->GetWidth() + 2));
  BeginDrawing(offset, BrushColour(), GetBackgroundColour(), true, &touched);
  // The oval's box lies one pixel right of and below the rectangle.
  const Rect given = QuickDrawRect(rect, offset);
  const Rect box{Coordinate(given.top + 1.0), Coordinate(given.left + 1.0), Coordinate(given.bottom + 1.0),
                 Coordinate(given.right + 1.0)};
  if (fill) PaintOval(&box);
  if (frame) {
    const FramePen pen = SelectedFramePen();
    if (rop == static_cast<long>(PATINVERT)) PenMode(patXor);
    FramePenOn(pen.width, pen.colour, pen.dotted);
    FrameOval(&box);
  }
  RestorePen();
  EndDrawing();
}

// Lines and arcs of the null pen draw nothing: the null pen draws no
// outline anywhere else either.
void CHDeviceContext::DrawArc(const CGRect& rect, float startAngle, float arcAngle, long rop) {
  if (!CanDraw() || IsNullPen()) return;
  const FramePen pen = SelectedFramePen();
  CGPoint offset{};
  const CGRect touched =
      Widened(ArcPart(rect, Coordinate(startAngle), Coordinate(arcAngle)), static_cast<CGFloat>(pen.width + 1));
  const CGRect inside = InsideOvalFrame(rect, pen.width);
  const bool hollow = inside.size.width > 0 && inside.size.height > 0;
  BeginDrawing(offset, pen.colour, GetBackgroundColour(), true, &touched, hollow ? &inside : nullptr);
  const Rect box = QuickDrawRect(rect, offset);
  if (rop == static_cast<long>(PATINVERT)) PenMode(patXor);
  FramePenOn(pen.width, pen.colour, pen.dotted);
  FrameArc(&box, Coordinate(startAngle), Coordinate(arcAngle));
  RestorePen();
  EndDrawing();
}

void CHDeviceContext::DrawLine(const CGPoint& to) {
  if (!CanDraw()) return;
  const POINT end{static_cast<LONG>(Coordinate(to.x)), static_cast<LONG>(Coordinate(to.y))};
  if (!IsNullPen()) {
    const FramePen pen = SelectedFramePen();
    const POINT from = GetPenPosition();
    // The pen hangs right of and below each point of the line.
    const CGRect line{{static_cast<CGFloat>(from.x), static_cast<CGFloat>(from.y)},
                      {static_cast<CGFloat>(end.x - from.x), static_cast<CGFloat>(end.y - from.y)}};
    const CGRect touched = Widened(line, static_cast<CGFloat>(pen.width + 1));
    CGPoint offset{};
    BeginDrawing(offset, pen.colour, GetBackgroundColour(), true, &touched);
    FramePenOn(pen.width, pen.colour, false);
    MoveTo(Coordinate(from.x + offset.x), Coordinate(from.y + offset.y));
    ::LineTo(Coordinate(end.x + offset.x), Coordinate(end.y + offset.y));
    RestorePen();
    EndDrawing();
  }
  SetPenPosition(end);
}

void CHDeviceContext::DrawRegion(const CHRegion* region, bool frame, bool fill) {
  const int width = GetPen()->GetWidth();
  DrawRegionWith(region, frame && !IsNullPen() ? &width : nullptr, fill && !IsNullBrush());
}

void CHDeviceContext::FrameRegionWithWidth(const CHRegion* region, int width) {
  if (IsNullPen()) return;
  DrawRegionWith(region, &width, false);
}

void CHDeviceContext::DrawRegionWith(const CHRegion* region, const int* frameWidth, bool fill) {
  if (region == nullptr || !CanDraw()) return;
  CGPoint offset{};
  const CGRect touched = Widened(BoundsOf(*region), static_cast<CGFloat>((frameWidth != nullptr ? *frameWidth : 0) + 1));
  // A frame of a rectangle paints nothing further inside it than its width.
  const CGRect inside = frameWidth != nullptr ? Inset(BoundsOf(*region), *frameWidth + 1) : CGRect{};
  const bool hollow = !fill && frameWidth != nullptr && *frameWidth >= 0 && inside.size.width > 0 &&
                      inside.size.height > 0 && IsRegionRectangular(region->GetRegionRef());
  BeginDrawing(offset, BrushColour(), GetBackgroundColour(), true, &touched, hollow ? &inside : nullptr);
  StRegion moved;
  CopyRgn(region->GetRegionRef(), moved);
  OffsetRgn(moved, Coordinate(offset.x), Coordinate(offset.y));
  if (fill) PaintRgn(moved);
  if (frameWidth != nullptr) {
    FramePenOn(*frameWidth, BrushColour(), false);
    FrameRgn(moved);
  }
  RestorePen();
  EndDrawing();
}

void CHDeviceContext::GradientLinear(void* info, const CGFloat* in, CGFloat* out) {
  const auto* colours = static_cast<const RGBColor*>(info);
  const double t = in[0];
  const auto mix = [t](uint16_t first, uint16_t second) {
    return static_cast<CGFloat>(((1 - t) * first + t * second) / 65535.0);
  };
  out[0] = mix(colours[0].red, colours[1].red);
  out[1] = mix(colours[0].green, colours[1].green);
  out[2] = mix(colours[0].blue, colours[1].blue);
  out[3] = 1.0f;
}

void CHDeviceContext::DrawGradient(const CGRect& rect, const RGBColor& first, const RGBColor& second,
                                   unsigned long direction) {
  if (!CanDraw()) return;
  CGPoint offset{};
  const CGRect touched = Widened(rect, 1);
  BeginDrawing(offset, GetTextColour(), GetBackgroundColour(), true, &touched);
  CGrafPtr port = nullptr;
  GetPort(&port);
  CGContextRef context = nullptr;
  if (port != nullptr && CCoreGraphicsUtilities::QDBeginCGContext(port, &context) == noErr) {
    Rect bounds{};
    GetPixBounds(GetPortPixMap(port), &bounds);
    CGContextTranslateCTM(context, 0, bounds.bottom - bounds.top);
    CGContextScaleCTM(context, 1, -1);
    const CGPoint start{rect.origin.x + offset.x, rect.origin.y + offset.y};
    const CGPoint end = direction == GRADIENT_FILL_RECT_V ? CGPoint{start.x, start.y + rect.size.height}
                                                          : CGPoint{start.x + rect.size.width, start.y};
    RGBColor colours[2] = {first, second};
    const CGFunctionCallbacks callbacks{0, &CHDeviceContext::GradientLinear, nullptr};
    const CGFloat domain[2] = {0, 1};
    const CGFloat range[8] = {0, 1, 0, 1, 0, 1, 0, 1};
    CGFunctionRef function = CGFunctionCreate(colours, 1, domain, 4, range, &callbacks);
    CGColorSpaceRef space = CGColorSpaceCreateDeviceRGB();
    CGShadingRef shading = CGShadingCreateAxial(space, start, end, function, false, false);
    CGContextClipToRect(context, CGRect{start, rect.size});
    CGContextDrawShading(context, shading);
    CCoreGraphicsUtilities::CGContextFlush(context);
    CGShadingRelease(shading);
    CGFunctionRelease(function);
    CGColorSpaceRelease(space);
    CCoreGraphicsUtilities::QDEndCGContext(port, &context);
  }
  EndDrawing();
}

COLORREF CHDeviceContext::SetPixel(long x, long y, COLORREF colour) {
  if (!CanDraw()) return CLR_INVALID;
  const CGRect pixel{{static_cast<CGFloat>(x), static_cast<CGFloat>(y)}, {1, 1}};
  CGPoint offset{};
  BeginDrawing(offset, colour & 0x00FFFFFF, GetBackgroundColour(), true, &pixel);
  const Rect area = QuickDrawRect(pixel, offset);
  StRegion clip;
  GetClip(clip);
  const bool painted = PortPixelAt(area.left, area.top) && PtInRgn(Point{area.top, area.left}, clip);
  if (painted) PaintRect(&area);
  EndDrawing();
  // Read back once the pixels are stored: an indexed bitmap keeps the
  // nearest colour its table has.
  return painted ? GetPixel(x, y) : CLR_INVALID;
}

COLORREF CHDeviceContext::GetPixel(long x, long y) {
  CGPoint offset{};
  const CGRect pixel{{static_cast<CGFloat>(x), static_cast<CGFloat>(y)}, {1, 1}};
  BeginDrawing(offset, 0x000000, 0xFFFFFF, true, &pixel);
  const double h = static_cast<double>(x) + offset.x, v = static_cast<double>(y) + offset.y;
  const COLORREF result =
      PortPixelAt(h, v) ? PortColourAt(static_cast<int16_t>(h), static_cast<int16_t>(v)) : CLR_INVALID;
  EndDrawing();
  return result;
}
