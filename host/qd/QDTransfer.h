// CopyBits: copying pixels from one pixel map to another, scaled when the
// rectangles differ in size (each destination pixel takes the source pixel
// it falls on), converting between the pixel formats.
//
// Drawing is cut to the destination's bounds and, when the destination is
// the current port's pixel map, to the port rectangle and clip region;
// with a mask region, to that region too (destination coordinates).
// Destination pixels whose source pixel lies outside the source bounds are
// left alone. Source and destination may be the same pixels.
//
// Transfer modes: srcCopy (and ditherCopy, the same here) copies the source
// pixels, alpha included where both hold it; transparent copies every
// source pixel except those of the current port's background colour (as
// the source's format stores it). No other mode draws anything. The
// port's colours do not colourise a copy: callers draw black on white.
//
// While a picture is open on the current port (QDPictures.h), a copy into
// that port's pixels is recorded in the picture instead of drawn.
#pragma once

#include "QuickDraw.h"

// A pixel map as CopyBits takes it.
using BitMap = PixMap;

enum : int16_t {
  srcCopy = 0,
  transparent = 36,
  ditherCopy = 64,
};

// The port's pixel map; null for a port that is not live.
const BitMap* GetPortBitMapForCopyBits(CGrafPtr port);

void CopyBits(const BitMap* srcBits, const BitMap* dstBits, const Rect* srcRect, const Rect* dstRect, int16_t mode,
              RgnHandle maskRgn);

// Paints the rectangle of the current port with its background colour
// (opaque), cut as CopyBits cuts; recorded while a picture is open.
void EraseRect(const Rect* rect);
