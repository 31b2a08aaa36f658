// Where OpenGL meets the window system: a finished frame goes into the
// pixels of its port.
#include <algorithm>

#include "AGL.h"

void aglhost::PresentFrame(CGrafPtr port, const std::uint32_t* pixels, int width, int height,
                           const int* bufferRect) {
  PixMapHandle pixMap = GetPortPixMap(port);
  if (pixMap == nullptr || pixels == nullptr || GetPixDepth(pixMap) != 32) return;
  auto* base = static_cast<std::uint8_t*>(GetPixBaseAddr(pixMap));
  if (base == nullptr) return;
  Rect portRect{}, pixBounds{};
  GetPortBounds(port, &portRect);
  GetPixBounds(pixMap, &pixBounds);
  const std::uint32_t rowBytes = GetPixRowBytes(pixMap);
  // Where the frame's (0, 0) lands in the port, and the part of the port
  // that shows it: the whole frame at the port rectangle's top-left, or the
  // buffer rectangle with the frame's bottom rows at its bottom.
  int originX = portRect.left, originY = portRect.top;
  int left = portRect.left, top = portRect.top, right = portRect.left + width, bottom = portRect.top + height;
  if (bufferRect != nullptr) {
    left = portRect.left + bufferRect[0];
    bottom = portRect.bottom - bufferRect[1];
    right = left + bufferRect[2];
    top = bottom - bufferRect[3];
    originX = left;
    originY = bottom - height;
  }
  left = std::max({left, originX, static_cast<int>(pixBounds.left)});
  top = std::max({top, originY, static_cast<int>(pixBounds.top)});
  right = std::min({right, originX + width, static_cast<int>(pixBounds.right)});
  bottom = std::min({bottom, originY + height, static_cast<int>(pixBounds.bottom)});
  for (int y = top; y < bottom; ++y) {
    const std::uint32_t* from = pixels + static_cast<std::size_t>(y - originY) * width + (left - originX);
    auto* to = reinterpret_cast<std::uint32_t*>(base + static_cast<std::size_t>(y - pixBounds.top) * rowBytes) +
               (left - pixBounds.left);
    for (int x = left; x < right; ++x) *to++ = *from++ | 0xFF000000u;
  }
}
