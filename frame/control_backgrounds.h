// What a transparent control (a bitmap button) asks its parent for: the
// picture behind it, copied into the control's own image.
#pragma once

#include "WinBitmap.h"
#include "WinTypes.h"

// The request's record: where the control stands in the parent's client
// area and the image to fill.
struct ControlBackgroundRequest {
  RECT rect;
  BITMAPINFOHEADER* image;
};

// Fills the request's image with the parent's background, the tile laid
// from the parent's top-left corner, as it shows under the control: 1, or 0
// without a tile or request.
LRESULT paintControlBackground(const BITMAPINFOHEADER* tile, LPARAM request);
