// What the window system asks of QuickDraw beyond the Mac's calls: a
// window's port draws into the window's backing store, which moves when the
// window is resized, and lies at the window's place on the screen.
#pragma once

#include <functional>

#include "QuickDraw.h"

namespace qdhost {

// Points the live port at 32-bit pixels of the given size (rows of
// rowBytes); its port rectangle becomes (0, 0, height, width) and its clip
// the widest rectangle. paramErr for a port that is not live, null pixels
// or rows too short.
OSErr AttachPortPixels(CGrafPtr port, void* pixels, uint32_t rowBytes, int16_t width, int16_t height);
// Sets where the port's (0, 0) lies in global coordinates.
void SetPortGlobalOrigin(CGrafPtr port, Point origin);

// What QDFlushPortBuffer hands a port and the area to show (port
// coordinates, within the port rectangle, not empty) to: the window system,
// which knows where the port is on the screen. Null: nothing is shown.
using PortFlusher = void (*)(CGrafPtr port, const OpaqueRgnHandle& area);
void SetPortFlusher(PortFlusher flusher);

// Combining source pixels with destination pixels word by word, as 32-bit
// working colours 0xAARRGGBB, one source pixel a destination pixel (no
// scaling: the source rectangle's size is used). Drawing is cut as
// CopyBits cuts it (destination bounds; port rectangle and clip when the
// destination is the current port's pixel map) and to the source bounds.
// kMask writes black where the source's red, green and blue equal the mask
// colour's and white elsewhere; the others OR 0xFF000000 into the result.
enum class PixelCombination { kAndNotSource, kAnd, kOr, kMask };
void CombineBits(const PixMap* source, const PixMap* destination, const Rect* sourceRect, Point destinationTopLeft,
                 PixelCombination combination, uint32_t maskColour);

// An unscaled srcCopy into 32-bit pixels from a source that converts its
// own pixels: `read` fills `count` working colours 0xAARRGGBB of the
// source's row v from column h on, straight into the destination's row.
// Drawing is cut as CopyBits cuts it, and to the source bounds. Answers
// false, drawing nothing, where CopyBits would have to do more: rectangles
// of different sizes, a destination of another depth, or a picture being
// recorded on the current port; the caller then converts the source and
// calls CopyBits.
using RowReader = std::function<void(int16_t v, int16_t h, int32_t count, uint32_t* argb)>;
bool CopyConvertedRows(const RowReader& read, const Rect& sourceBounds, const PixMap* destination,
                       const Rect* sourceRect, const Rect* destinationRect);

// The sides of its oval's centre that FrameArc's arc reaches: on a side it
// lacks (the pixels whose centres lie strictly left of, right of, above or
// below the oval's centre) the arc draws nothing.
struct ArcSides {
  bool left, right, top, bottom;
};
ArcSides ArcReach(int16_t startAngle, int16_t arcAngle);

}  // namespace qdhost
