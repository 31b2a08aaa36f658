/*
 * Lines are stepped one pixel at a time through the checked pixel writer, so parts outside the
 * image are skipped.
 */
#include "dib_lines.h"

#include <cstdint>

#include "dib.h"

void dibPutPixel24(BITMAPINFOHEADER* image, int x, int y, COLORREF colour) {
  if (image == nullptr || image->biBitCount != 24) return;
  std::uint8_t* pixel = dibGetPixelAddress(image, x, y);
  if (pixel == nullptr) return;
  pixel[0] = static_cast<std::uint8_t>((colour >> 16) & 0xFF);
  pixel[1] = static_cast<std::uint8_t>((colour >> 8) & 0xFF);
  pixel[2] = static_cast<std::uint8_t>(colour & 0xFF);
}

void dibDrawLine24(BITMAPINFOHEADER* image, POINT from, POINT to, COLORREF colour) {
  const int dx = (to.x > from.x) - (to.x < from.x), dy = (to.y > from.y) - (to.y < from.y);
  // Both coordinates must arrive on the same step, so a slanted line needs equal distances in x
  // and y: (0,0) to (3,3) sets three pixels.
  for (POINT at = from; at.x != to.x || at.y != to.y; at.x += dx, at.y += dy) {
    dibPutPixel24(image, at.x, at.y, colour);
  }
}
