// Reading and writing runs of pixels of the three pixel-map formats as
// 32-bit working colours 0xAARRGGBB, for this folder's raster code.
//
// 32-bit pixels are the working colours themselves. 16-bit pixels hold 5
// bits each of red, green and blue; QuickDraw draws them as opaque and
// ignores bit 15, which a write sets from the alpha (at least 0x80 sets
// it) so that the pixels keep their 1-bit alpha for readers that use it.
// 8-bit grey pixels hold the grey level (0 black, 255 white).
#pragma once

#include <cstdint>

#include "QuickDraw.h"

namespace qd {

uint32_t PixelToARGB(uint32_t pixel, uint32_t pixelFormat);
uint32_t ARGBToPixel(uint32_t argb, uint32_t pixelFormat);
// The colour as an opaque working colour (the high byte of each component).
uint32_t ColourToARGB(const RGBColor& colour);
// The working colour as the format stores it, read back: what a pixel of
// that colour looks like.
uint32_t QuantiseARGB(uint32_t argb, uint32_t pixelFormat);

// count pixels from (h, v) in the pixel map's own coordinates; the caller
// keeps the run inside the bounds.
void ReadRun(const PixMap& pixMap, int16_t h, int16_t v, int32_t count, uint32_t* argb);
void WriteRun(const PixMap& pixMap, int16_t h, int16_t v, int32_t count, const uint32_t* argb);

}  // namespace qd
