// The pen, lines and shapes of QuickDraw, painted as rectangles.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "QDShapes.h"
#include "qd_port.h"

namespace {

using qd::Pen;

// The pen is part of the port, so what callers write through this pointer lasts until that port is
// drawn with again. It is null without a current port, and each caller tests for that first.
Pen* CurrentPen() {
  OpaqueGrafPtr* port = qd::CurrentPort();
  return port != nullptr ? &port->pen : nullptr;
}

// Edges are half-open, and a span with no width or height is dropped here. Callers rely on that:
// they pass strips that may come out empty or inverted without testing them.
void PaintSpan(int left, int top, int right, int bottom) {
  if (left >= right || top >= bottom) return;
  const Rect span{static_cast<int16_t>(top), static_cast<int16_t>(left), static_cast<int16_t>(bottom),
                  static_cast<int16_t>(right)};
  PaintRect(&span);
}

// How far the round rectangle's row y (0 = top) lies in from each side.
int RowInset(int y, int height, int ovalWidth, int ovalHeight) {
  // These are the radii of the corner oval. The vertical one is capped at half the height, so the
  // top and bottom curves meet in the middle at most. Without a radius the corners are square.
  const double a = std::min(ovalWidth, 32767) / 2.0, b = std::min({ovalHeight, height, 32767}) / 2.0;
  if (a <= 0 || b <= 0) return 0;
  const int fromEdge = std::min(y, height - 1 - y);
  if (fromEdge >= b) return 0;
  // The row's centre is measured from the oval's centre as a fraction of the radius. With a 16 by
  // 8 oval on a tall rectangle, rows 0, 1 and 2 lie 4, 2 and 1 pixels in.
  const double dy = (b - fromEdge - 0.5) / b;
  return static_cast<int>(std::lround(a - a * std::sqrt(std::max(0.0, 1 - dy * dy))));
}

}  // namespace

void MoveTo(int16_t h, int16_t v) {
  if (Pen* pen = CurrentPen()) pen->location = Point{v, h};
}

void LineTo(int16_t h, int16_t v) {
  Pen* pen = CurrentPen();
  if (pen == nullptr) return;
  // While a region's outline is being collected, the line is stored there and not painted, but the
  // pen still moves so that the next line joins on.
  if (auto& outline = qd::CurrentPort()->regionOutline) {
    outline->push_back(qd::OutlineLine{pen->location.h, pen->location.v, h, v});
    pen->location = Point{v, h};
    return;
  }
  int x = pen->location.h, y = pen->location.v;
  // The vertical distance is kept negative, so one error term serves both axes. From (0, 0) to (4,
  // 2) the loop paints at (0, 0), (1, 1), (2, 1), (3, 2) and (4, 2).
  const int dx = std::abs(h - x), dy = -std::abs(v - y), sx = x < h ? 1 : -1, sy = y < v ? 1 : -1;
  int error = dx + dy;
  while (true) {
    // The pen hangs to the right of and below the point. The end point is painted before the loop
    // stops, so a line to where the pen already stands paints one pen's block.
    PaintSpan(x, y, x + pen->width, y + pen->height);
    if (x == h && y == v) break;
    // Both tests use the value from before either step, so x and y may move together on a
    // diagonal.
    const int twice = 2 * error;
    if (twice >= dy) {
      error += dy;
      x += sx;
    }
    if (twice <= dx) {
      error += dx;
      y += sy;
    }
  }
  pen->location = Point{v, h};
}

void PenSize(int16_t width, int16_t height) {
  if (Pen* pen = CurrentPen()) {
    // Negative sizes become zero, and PaintSpan then drops what a line would paint.
    pen->width = std::max<int16_t>(width, 0);
    pen->height = std::max<int16_t>(height, 0);
  }
}

void PenNormal() {
  PenSize(1, 1);
  PenMode(patCopy);
  Pattern solid{};
  PenPat(GetQDGlobalsBlack(&solid));
}

void GetPen(Point* location) {
  if (location == nullptr) return;
  const Pen* pen = CurrentPen();
  *location = pen != nullptr ? pen->location : Point{0, 0};
}

Point* GetPortPenSize(CGrafPtr port, Point* size) {
  if (size == nullptr) return nullptr;
  *size = Point{0, 0};
  if (!IsValidPort(port)) return size;
  *size = Point{port->pen.height, port->pen.width};
  return size;
}

void FrameRect(const Rect* rect) {
  const Pen* pen = CurrentPen();
  if (rect == nullptr || pen == nullptr || EmptyRect(rect)) return;
  const int w = pen->width, h = pen->height;
  PaintSpan(rect->left, rect->top, rect->right, std::min<int>(rect->top + h, rect->bottom));
  PaintSpan(rect->left, std::max<int>(rect->bottom - h, rect->top), rect->right, rect->bottom);
  // The sides run only between the top and bottom strips. If the pen is taller than half the
  // rectangle they come out inverted and PaintSpan drops them.
  PaintSpan(rect->left, rect->top + h, std::min<int>(rect->left + w, rect->right), rect->bottom - h);
  PaintSpan(std::max<int>(rect->right - w, rect->left), rect->top + h, rect->right, rect->bottom - h);
}

void PaintRoundRect(const Rect* rect, int16_t ovalWidth, int16_t ovalHeight) {
  if (rect == nullptr || EmptyRect(rect)) return;
  const int height = rect->bottom - rect->top;
  for (int y = 0; y < height; ++y) {
    const int inset = RowInset(y, height, ovalWidth, ovalHeight);
    PaintSpan(rect->left + inset, rect->top + y, rect->right - inset, rect->top + y + 1);
  }
}

void FrameRoundRect(const Rect* rect, int16_t ovalWidth, int16_t ovalHeight) {
  if (rect == nullptr || EmptyRect(rect)) return;
  const int height = rect->bottom - rect->top;
  for (int y = 0; y < height; ++y) {
    const int inset = RowInset(y, height, ovalWidth, ovalHeight);
    const int top = rect->top + y;
    if (y == 0 || y == height - 1) {
      PaintSpan(rect->left + inset, top, rect->right - inset, top + 1);
      continue;
    }
    // The outline reaches over to where the next row nearer the edge starts.
    const int outer = RowInset(y < height / 2 ? y - 1 : y + 1, height, ovalWidth, ovalHeight);
    // The run fills the step to the neighbouring row. With insets 4 and 2 in rows 0 and 1, row 1
    // paints columns 2 and 3 and meets row 0 at column 4.
    const int width = std::max(1, outer - inset);
    PaintSpan(rect->left + inset, top, rect->left + inset + width, top + 1);
    PaintSpan(rect->right - inset - width, top, rect->right - inset, top + 1);
  }
}

void MapRect(Rect* rect, const Rect* source, const Rect* destination) {
  if (rect == nullptr || source == nullptr || destination == nullptr) return;
  const int sw = source->right - source->left, sh = source->bottom - source->top;
  if (sw == 0 || sh == 0) return;
  const int dw = destination->right - destination->left, dh = destination->bottom - destination->top;
  auto mapH = [&](int h) {
    // The product can pass 32 bits, so it is formed in 64 and divided last. From 0..4 onto 10..20,
    // 3 maps to 10 + 30 / 4 = 17.
    return static_cast<int16_t>(destination->left + static_cast<int64_t>(h - source->left) * dw / sw);
  };
  auto mapV = [&](int v) {
    return static_cast<int16_t>(destination->top + static_cast<int64_t>(v - source->top) * dh / sh);
  };
  *rect = Rect{mapV(rect->top), mapH(rect->left), mapV(rect->bottom), mapH(rect->right)};
}
