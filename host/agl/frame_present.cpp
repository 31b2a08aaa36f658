// Where OpenGL meets the window system: a finished frame goes into the
// pixels of its port.
#include <algorithm>

#include "AGL.h"

void aglhost::PresentFrame(CGrafPtr port, const std::uint32_t* pixels, int width, int height) {
  PixMapHandle pixMap = GetPortPixMap(port);
  if (pixMap == nullptr || pixels == nullptr || GetPixDepth(pixMap) != 32) return;
  auto* base = static_cast<std::uint8_t*>(GetPixBaseAddr(pixMap));
  if (base == nullptr) return;
  Rect portRect{}, pixBounds{};
  GetPortBounds(port, &portRect);
  GetPixBounds(pixMap, &pixBounds);
  const std::uint32_t rowBytes = GetPixRowBytes(pixMap);
  // The frame's (0, 0) is the port rectangle's top-left; cut to the pixels.
  const int left = std::max<int>(portRect.left, pixBounds.left);
  const int top = std::max<int>(portRect.top, pixBounds.top);
  const int right = std::min<int>(portRect.left + width, pixBounds.right);
  const int bottom = std::min<int>(portRect.top + height, pixBounds.bottom);
  for (int y = top; y < bottom; ++y) {
    const std::uint32_t* from =
        pixels + static_cast<std::size_t>(y - portRect.top) * width + (left - portRect.left);
    auto* to = reinterpret_cast<std::uint32_t*>(base + static_cast<std::size_t>(y - pixBounds.top) * rowBytes) +
               (left - pixBounds.left);
    for (int x = left; x < right; ++x) *to++ = *from++ | 0xFF000000u;
  }
}
