/*
 * Turns a message parameter back into a request record and has the tile drawn into its image with
 * zero offsets.
 */
#include "control_backgrounds.h"

#include "dib_copy.h"

LRESULT paintControlBackground(const BITMAPINFOHEADER* tile, LPARAM request) {
  auto* asked = reinterpret_cast<ControlBackgroundRequest*>(request);
  if (tile == nullptr || asked == nullptr) return 0;
  return dibPaintControlBackgroundOffset(tile, asked->image, &asked->rect, 0, 0);
}
