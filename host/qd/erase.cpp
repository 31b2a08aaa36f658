// Erasing: the background colour copied over the rectangle, so that the
// port's bounds, clip and pixel format are handled as CopyBits handles them.
#include <cstdint>

#include "QDTransfer.h"

void EraseRect(const Rect* rect) {
  CGrafPtr port = nullptr;
  GetPort(&port);
  const BitMap* destination = GetPortBitMapForCopyBits(port);
  if (rect == nullptr || destination == nullptr) return;
  RGBColor background;
  GetBackColor(&background);
  const auto high = [](uint16_t component) { return static_cast<uint32_t>(component >> 8); };
  uint32_t pixel = 0xFF000000u | high(background.red) << 16 | high(background.green) << 8 | high(background.blue);
  PixMap source;
  source.baseAddr = &pixel;
  source.rowBytes = 4;
  source.bounds = Rect{0, 0, 1, 1};
  source.pixelFormat = k32ARGBPixelFormat;
  source.pixelSize = 32;
  CopyBits(&source, destination, &source.bounds, rect, srcCopy, nullptr);
}
