// The promotion dialog's button faces: the face colour with a one-pixel
// bevel in the skin's two line colours, painted into a 24-bit DIB.
#include <algorithm>
#include <cstdlib>

#include "ccdefaults.h"
#include "dib.h"
#include "promotion_dialog.h"

namespace {

constexpr COLORREF kFace = 107 | 162 << 8 | 189 << 16;

// One pixel of a 24-bit DIB (x from the left, y from the top).
void Put(BITMAPINFOHEADER* dib, int x, int y, COLORREF colour) {
  std::uint8_t* pixel = dibGetPixelAddress(dib, x, y);
  if (pixel == nullptr) return;
  pixel[0] = static_cast<std::uint8_t>(colour >> 16);
  pixel[1] = static_cast<std::uint8_t>(colour >> 8);
  pixel[2] = static_cast<std::uint8_t>(colour);
}

void Line(BITMAPINFOHEADER* dib, int x0, int y0, int x1, int y1, COLORREF colour) {
  const int steps = std::max(std::abs(x1 - x0), std::abs(y1 - y0));
  for (int i = 0; i <= steps; ++i) {
    const int x = steps == 0 ? x0 : x0 + (x1 - x0) * i / steps;
    const int y = steps == 0 ? y0 : y0 + (y1 - y0) * i / steps;
    Put(dib, x, y, colour);
  }
}

}  // namespace

int drawButton(BITMAPINFOHEADER* dib, const RECT* rect, int pressed) {
  const CCDEFAULTDATA* skin = ccGetDefaultData();
  if (dib == nullptr || rect == nullptr || skin == nullptr) return 0;
  for (int y = rect->top; y < rect->bottom; ++y)
    for (int x = rect->left; x < rect->right; ++x) Put(dib, x, y, kFace);
  const COLORREF first = pressed != 0 ? skin->outerLineColour : skin->innerLineColour;
  const COLORREF second = pressed != 0 ? skin->innerLineColour : skin->outerLineColour;
  Line(dib, rect->left, rect->bottom - 1, rect->left, rect->top, first);
  Line(dib, rect->left, rect->top, rect->right - 1, rect->top, first);
  Line(dib, rect->right - 1, rect->top, rect->right - 1, rect->bottom - 1, second);
  Line(dib, rect->right - 1, rect->bottom - 1, rect->left, rect->bottom - 1, second);
  return 1;
}
