// The Win32 drawing calls: thin layers over the device contexts'
// operations.
#include <cmath>

#include "CHDeviceContext.h"
#include "CHGdiObjects.h"
#include "CHRegion.h"
#include "WinDrawing.h"

namespace {

// Each call resolves its handles, converts integer coordinates to Core Graphics rectangles and
// passes the work to one CHDeviceContext operation. Calls that take a brush select it through
// StSelected for just that operation, and DrawFocusRect does the same with a pen of its own. Most
// results are fixed and do not tell whether anything was drawn: a dead context is usually skipped
// and still gives success, while the pixel calls answer it with CLR_INVALID.
constexpr double kDegreesPerRadian = 57.295776;
constexpr double kPi = 3.14159265358979323846;

CGRect BoxOf(int left, int top, int right, int bottom) {
  // The differences are taken in double, so a left edge far below zero and a right edge near the
  // int limit do not overflow.
  return CGRectMake(static_cast<CGFloat>(left), static_cast<CGFloat>(top), static_cast<CGFloat>(static_cast<double>(right) - left),
                    static_cast<CGFloat>(static_cast<double>(bottom) - top));
}

CGRect RectOf(const RECT& rect) { return BoxOf(rect.left, rect.top, rect.right, rect.bottom); }

// The cast is unchecked, so the handle type passed must be the one that belongs to Object.
template <typename Object>
Object* LiveObject(const void* handle, HandleType type) {
  return static_cast<Object*>(CHObject::FromHandle(handle, type));
}

// Selects an object into the DC for the length of a call; the one it
// replaces is kept alive meanwhile and selected again at the end.
template <typename Object, void (CHDeviceContext::*Select)(Object*), Object* (CHDeviceContext::*Selected)() const>
class StSelected {
 public:
  StSelected(CHDeviceContext& context, Object* object) : context_(context), previous_((context.*Selected)()) {
    // Selecting the new object may drop the context's reference to the old one; this extra
    // reference keeps it valid until the destructor.
    if (previous_ != nullptr) previous_->Retain();
    (context_.*Select)(object);
  }
  // Selects the old object first and releases it after, so that the context can take hold of it
  // again while it is still alive. A null one is selected as null.
  ~StSelected() {
    (context_.*Select)(previous_);
    if (previous_ != nullptr) previous_->Release();
  }
  // A copy would restore and release the previous object a second time.
  StSelected(const StSelected&) = delete;
  StSelected& operator=(const StSelected&) = delete;

 private:
  CHDeviceContext& context_;
  Object* previous_;
};
using StSelectedBrush = StSelected<CHBrush, &CHDeviceContext::SetBrush, &CHDeviceContext::GetBrush>;
using StSelectedPen = StSelected<CHPen, &CHDeviceContext::SetPen, &CHDeviceContext::GetPen>;

// The angle of a radial point of the box, in degrees clockwise from twelve
// o'clock, from 90 up to 450.
double RadialAngle(double cx, double cy, int x, int y) {
  // The y difference is turned round because device y grows downwards, giving an angle
  // counter-clockwise from three o'clock.
  double a = std::atan2(cy - y, x - cx);
  if (a < 0) a += 2 * kPi;
  // This is 450 degrees minus that angle: three o'clock (0) gives 450, twelve (90) gives 360, nine
  // (180) gives 270 and six (270) gives 180.
  return (2 * kPi - (a - kPi / 2)) * kDegreesPerRadian;
}

}  // namespace

int Wyndle::InvertRgn(HDC dc, HRGN region) {
  CHDeviceContext* context = CHDeviceContext::FromHandle(dc);
  const auto* area = LiveObject<CHRegion>(region, kHandleRegion);
  if (context != nullptr) context->InvertRegion(area);
  return 1;
}

int Wyndle::InvertRect(HDC dc, const RECT* rect) {
  if (rect == nullptr) return 0;
  // The region is made and released here; an invalid one gives 0, but a dead context still gives
  // 1.
  auto* area = new CHRegion(*rect);
  if (!area->IsValid()) {
    area->Release();
    return 0;
  }
  if (CHDeviceContext* context = CHDeviceContext::FromHandle(dc)) context->InvertRegion(area);
  area->Release();
  return 1;
}

int Wyndle::FillRect(HDC dc, const RECT* rect, HBRUSH brush) {
  CHDeviceContext* context = CHDeviceContext::FromHandle(dc);
  auto* selected = LiveObject<CHBrush>(brush, kHandleBrush);
  if (context == nullptr || rect == nullptr || selected == nullptr) return 1;
  StSelectedBrush scope(*context, selected);
  // Fills without an outline, so the pen plays no part.
  context->DrawRect(RectOf(*rect), false, true, PATCOPY);
  return 1;
}

int Wyndle::FrameRect(HDC dc, const RECT* rect, HBRUSH brush) {
  CHDeviceContext* context = CHDeviceContext::FromHandle(dc);
  auto* selected = LiveObject<CHBrush>(brush, kHandleBrush);
  if (context == nullptr || rect == nullptr || selected == nullptr) return 1;
  StSelectedBrush scope(*context, selected);
  // The frame takes its colour from the brush, which is why a brush and not a pen is selected for
  // it.
  context->FrameRectInBrushColour(RectOf(*rect));
  return 1;
}

// One width serves for all sides; the last argument, the frame height, is ignored.
int Wyndle::FrameRgn(HDC dc, HRGN region, HBRUSH brush, int width, int) {
  CHDeviceContext* context = CHDeviceContext::FromHandle(dc);
  auto* selected = LiveObject<CHBrush>(brush, kHandleBrush);
  const auto* area = LiveObject<CHRegion>(region, kHandleRegion);
  if (context == nullptr || selected == nullptr || area == nullptr) return 1;
  StSelectedBrush scope(*context, selected);
  context->FrameRegionWithWidth(area, width);
  return 1;
}

int Wyndle::FillRgn(HDC dc, HRGN region, HBRUSH brush) {
  CHDeviceContext* context = CHDeviceContext::FromHandle(dc);
  auto* selected = LiveObject<CHBrush>(brush, kHandleBrush);
  const auto* area = LiveObject<CHRegion>(region, kHandleRegion);
  if (context == nullptr || selected == nullptr || area == nullptr) return 1;
  StSelectedBrush scope(*context, selected);
  context->DrawRegion(area, false, true);
  return 1;
}

int Wyndle::LineTo(HDC dc, int x, int y) {
  if (CHDeviceContext* context = CHDeviceContext::FromHandle(dc)) {
    // Only the end point is passed: the line starts at the context's own pen position, which
    // MoveToEx sets.
    context->DrawLine(CGPoint{static_cast<CGFloat>(x), static_cast<CGFloat>(y)});
  }
  return 1;
}

COLORREF Wyndle::GetPixel(HDC dc, int x, int y) {
  CHDeviceContext* context = CHDeviceContext::FromHandle(dc);
  return context != nullptr ? context->GetPixel(x, y) : CLR_INVALID;
}

COLORREF SetPixel(HDC dc, int x, int y, COLORREF colour) {
  CHDeviceContext* context = CHDeviceContext::FromHandle(dc);
  return context != nullptr ? context->SetPixel(x, y, colour) : CLR_INVALID;
}

BOOL Rectangle(HDC dc, int left, int top, int right, int bottom) {
  if (CHDeviceContext* context = CHDeviceContext::FromHandle(dc)) {
    context->DrawRect(BoxOf(left, top, right, bottom), true, true, PATCOPY);
  }
  return TRUE;
}

int DrawFocusRect(HDC dc, const RECT* rect) {
  CHDeviceContext* context = CHDeviceContext::FromHandle(dc);
  if (context == nullptr || rect == nullptr) return 1;
  auto* dotted = new CHPen(PS_DOT, 1, 0);
  {
    // The inner block puts the old pen back before the dotted one is released, so the context is
    // not left holding a released pen.
    StSelectedPen scope(*context, dotted);
    // Outline only, so the inside of the rectangle stays as it was.
    context->DrawRect(RectOf(*rect), true, false, PATINVERT);
  }
  dotted->Release();
  return 1;
}

int Ellipse(HDC dc, int left, int top, int right, int bottom) {
  if (CHDeviceContext* context = CHDeviceContext::FromHandle(dc)) {
    context->DrawEllipse(BoxOf(left, top, right, bottom), true, true, SRCCOPY);
  }
  return 1;
}

int Arc(HDC dc, int left, int top, int right, int bottom, int xStart, int yStart, int xEnd, int yEnd) {
  CHDeviceContext* context = CHDeviceContext::FromHandle(dc);
  if (context == nullptr) return 1;
  const CGRect box = BoxOf(left, top, right, bottom);
  // Halved in floating point to keep the half pixel: left 10 and width 101 give a centre of 60.5.
  const double cx = left + box.size.width / 2.0, cy = top + box.size.height / 2.0;
  const double start = RadialAngle(cx, cy, xStart, yStart), end = RadialAngle(cx, cy, xEnd, yEnd);
  // Counter-clockwise from start to end; equal angles make the whole oval.
  const double arc = end < start ? end - start : end - start - 360;
  context->DrawArc(box, static_cast<float>(start), static_cast<float>(arc), SRCCOPY);
  return 1;
}

int PatBlt(HDC dc, int x, int y, int width, int height, DWORD rop) {
  if (CHDeviceContext* context = CHDeviceContext::FromHandle(dc)) {
    // The raster operation is passed on unchanged and the current brush is used, as no other is
    // selected here.
    context->DrawRect(BoxOf(x, y, x + width, y + height), false, true, static_cast<long>(rop));
  }
  return 1;
}

BOOL GradientFill(HDC dc, TRIVERTEX* vertices, ULONG vertexCount, void* mesh, ULONG meshCount, ULONG mode) {
  if (vertices == nullptr || mesh == nullptr || meshCount == 0) return FALSE;
  const auto* first = static_cast<const GRADIENT_RECT*>(mesh);
  // The mesh holds indices into the caller's array, so both are checked before use. Only the first
  // mesh entry is read.
  if (first->UpperLeft >= vertexCount || first->LowerRight >= vertexCount) return FALSE;
  CHDeviceContext* context = CHDeviceContext::FromHandle(dc);
  // Bad arguments give FALSE before this point; a dead context with good ones gives TRUE.
  if (context == nullptr) return TRUE;
  const TRIVERTEX& from = vertices[first->UpperLeft];
  const TRIVERTEX& to = vertices[first->LowerRight];
  // Both structures hold 16 bits per channel, so the values need no scaling; alpha is dropped.
  const RGBColor start{from.Red, from.Green, from.Blue}, end{to.Red, to.Green, to.Blue};
  context->DrawGradient(BoxOf(from.x, from.y, to.x, to.y), start, end, mode);
  return TRUE;
}
