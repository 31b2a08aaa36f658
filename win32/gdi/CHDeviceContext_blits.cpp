// Copying bitmaps into device contexts: plain copies (scaled) through
// CopyBits, and the pixel-combining raster operations of masks and sprites
// word by word; and the snapshot of a window's pixels that lets a window DC
// be a source.
#include <cmath>

#include "CHBitmap.h"
#include "CHDeviceContext.h"
#include "CHWindow.h"
#include "QDHost.h"
#include "QDTransfer.h"
#include "QuickDrawGeometry.h"
#include "StRegion.h"
#include "StSaveQD.h"
#include "WinDrawing.h"

CHBitmap* CHDeviceContext::mScreenBitmap = nullptr;

namespace {

using Wyndle::QuickDrawRect;
constexpr auto Coordinate = Wyndle::QuickDrawCoordinate;

// The raster operations that combine pixels (0x220326: destination AND NOT
// source), and what each does.
constexpr unsigned long kAndNotSourceRop = 0x220326;

bool CombinationOf(unsigned long rop, qdhost::PixelCombination& combination) {
  switch (rop) {
    case kAndNotSourceRop: combination = qdhost::PixelCombination::kAndNotSource; return true;
    case SRCAND: combination = qdhost::PixelCombination::kAnd; return true;
    case SRCPAINT: combination = qdhost::PixelCombination::kOr; return true;
    case CHDeviceContext::kMaskRop: combination = qdhost::PixelCombination::kMask; return true;
    default: return false;
  }
}

bool Combines(unsigned long rop) {
  qdhost::PixelCombination combination{};
  return CombinationOf(rop, combination);
}

// The rectangle counted from the other end of a bitmap `height` rows high.
CGRect InMemoryRowOrder(CGRect rect, uint32_t height) {
  rect.origin.y = static_cast<CGFloat>(height) - rect.origin.y - rect.size.height;
  return rect;
}

// Turns the current port's clip upside down within `height` rows, for
// drawing into a bottom-up bitmap in its memory row order.
void ReflectClip(uint32_t height) {
  StRegion clip, reflected, piece;
  GetClip(clip);
  for (const Rect& band : static_cast<RgnHandle>(clip)->rects) {
    const auto top = Coordinate(double(height) - band.bottom), bottom = Coordinate(double(height) - band.top);
    SetRectRgn(piece, band.left, top, band.right, bottom);
    UnionRgn(reflected, piece, reflected);
  }
  SetClip(reflected);
}

// Bitmaps whose pixels QuickDraw can read: not empty, and of a depth the
// image buffers hold (not 4 bits a pixel).
bool CanBeDrawn(const CHBitmap& bitmap) {
  return bitmap.GetImageBuffer().GetData() != nullptr && bitmap.GetImageBuffer().GetFormat() != kIBFormatNone;
}

// An unscaled plain copy from a bitmap that is drawn through a 32-bit
// conversion, into 32-bit pixels: each source row's run is converted
// straight into the destination's row, as converting the bitmap and
// copying from the conversion would put it there. False when the copy is
// not of that kind (and nothing was drawn).
bool CopyConverted(const CHBitmap& bitmap, bool flip, const Rect& from, const Rect& to, CGrafPtr port) {
  if (!bitmap.ReadsByConversion()) return false;
  const uint32_t height = bitmap.GetHeight();
  const bool reversed = flip && bitmap.IsBottomUp();
  const Rect bounds{0, 0, static_cast<int16_t>(height), static_cast<int16_t>(bitmap.GetWidth())};
  const auto read = [&bitmap, height, reversed](int16_t v, int16_t h, int32_t count, uint32_t* argb) {
    const auto row = static_cast<uint32_t>(v);
    bitmap.ReadColours(reversed ? height - 1 - row : row, static_cast<uint32_t>(h), static_cast<uint32_t>(count), argb);
  };
  return qdhost::CopyConvertedRows(read, bounds, GetPortBitMapForCopyBits(port), &from, &to);
}

}  // namespace

bool CHDeviceContext::CombinesPixels(unsigned long rop) { return Combines(rop); }

void CHDeviceContext::DrawBitmap(CHDeviceContext* source, CHBitmap* bitmap, const CGRect& sourceRect,
                                 const CGRect& destRect, unsigned long rop) {
  if (bitmap == nullptr || !CanBeDrawn(*bitmap) || !CanDraw()) return;
  CGPoint offset{};
  const bool combining = Combines(rop);
  // Combining never scales: the destination takes the source's size, so
  // that it stays at its top-left corner in either row order.
  const CGRect touched{destRect.origin, combining ? sourceRect.size : destRect.size};
  CHBitmap* destination = BeginDrawing(offset, 0x000000, 0xFFFFFF, !bitmap->IsBottomUp(), &touched);
  CGRect from = sourceRect;
  CGRect to{CGPoint{touched.origin.x + offset.x, touched.origin.y + offset.y}, touched.size};
  bool flipSource = bitmap->IsBottomUp();
  if (destination != nullptr && destination->IsBottomUp() && bitmap->IsBottomUp()) {
    // Both bitmaps stay in memory row order: so do the rectangles and clip.
    from = InMemoryRowOrder(from, bitmap->GetHeight());
    to = InMemoryRowOrder(to, destination->GetHeight());
    ReflectClip(destination->GetHeight());
    flipSource = false;
  }
  CGrafPtr port = nullptr;
  GetPort(&port);
  if (port != nullptr) {
    const Rect sourceRows = QuickDrawRect(from);
    const bool copied =
        !combining && bitmap != destination && CopyConverted(*bitmap, flipSource, sourceRows, QuickDrawRect(to), port);
    if (!copied) DrawLockedBitmap(source, bitmap, destination, sourceRows, QuickDrawRect(to), rop, flipSource);
  }
  EndDrawing();
}

// Draws through a port over the source bitmap (its conversion, for depths
// QuickDraw cannot read), or through the current port when the source is
// the destination.
void CHDeviceContext::DrawLockedBitmap(CHDeviceContext* source, CHBitmap* bitmap, CHBitmap* destination,
                                       const Rect& sourceRows, const Rect& destRect, unsigned long rop, bool flip) {
  CGrafPtr sourcePort = nullptr;
  GetPort(&sourcePort);
  if (bitmap != destination) {
    // Only the source area the copy reads is converted for it.
    bitmap->LimitNextLockTo(sourceRows.left, sourceRows.top, sourceRows.right, sourceRows.bottom);
    sourcePort = bitmap->LockBitmap(true, flip);
  }
  if (sourcePort != nullptr) {
    if (Combines(rop)) {
      DrawBitmapComplex(source, sourcePort, sourceRows, destRect, rop);
    } else {
      DrawBitmapSimple(sourcePort, sourceRows, destRect);
    }
  }
  if (bitmap != destination) bitmap->UnlockBitmap();
}

void CHDeviceContext::DrawBitmapSimple(CGrafPtr source, const Rect& sourceRect, const Rect& destRect) {
  CGrafPtr port = nullptr;
  GetPort(&port);
  CopyBits(GetPortBitMapForCopyBits(source), GetPortBitMapForCopyBits(port), &sourceRect, &destRect, srcCopy, nullptr);
}

// The destination rectangle gives only the place: combining never scales.
void CHDeviceContext::DrawBitmapComplex(CHDeviceContext* sourceDC, CGrafPtr source, const Rect& sourceRect,
                                        const Rect& destRect, unsigned long rop) {
  qdhost::PixelCombination combination{};
  CombinationOf(rop, combination);
  const uint32_t mask = sourceDC != nullptr ? 0xFF000000u | sourceDC->GetBackgroundColour() : mColourBlack;
  CGrafPtr port = nullptr;
  GetPort(&port);
  qdhost::CombineBits(GetPortBitMapForCopyBits(source), GetPortBitMapForCopyBits(port), &sourceRect,
                      Point{destRect.top, destRect.left}, combination, mask);
}

CHBitmap* CHDeviceContext::GetBitmap(bool live) {
  if (live && IsWindowDC()) return UpdateWindowBitmap();
  return GetBitmap();
}

CHBitmap* CHDeviceContext::UpdateWindowBitmap() {
  if (mWindow == nullptr) return nullptr;
  CGRect frame{};
  mWindow->GetFrame(frame, mClient);
  const auto width = static_cast<LONG>(frame.size.width), height = static_cast<LONG>(frame.size.height);
  if (mScreenBitmap != nullptr &&
      (mScreenBitmap->GetWidth() != static_cast<uint32_t>(width) ||
       mScreenBitmap->GetHeight() != static_cast<uint32_t>(height))) {
    mScreenBitmap->Release();
    mScreenBitmap = nullptr;
  }
  if (mScreenBitmap == nullptr) {
    tagBITMAPINFO info{};
    info.bmiHeader = BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), width, height, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    if (!CHBitmap::IsAcceptable(info.bmiHeader)) return nullptr;
    mScreenBitmap = new CHBitmap(&info, nullptr, true, nullptr, nullptr, 0, 4);
    mScreenBitmap->SetReleasable(false);
    if (mScreenBitmap->GetImageBuffer().GetData() == nullptr) {
      mScreenBitmap->Release();
      mScreenBitmap = nullptr;
      return nullptr;
    }
  }
  // The window's place in its root's port.
  CGPoint place = mWindow->GetRootOffset();
  if (mClient) {
    CGPoint client{};
    mWindow->GetClientOffset(client);
    place.x += client.x;
    place.y += client.y;
  }
  StSaveQDPort savedPort;
  mWindow->EstablishPort();
  CGrafPtr windowPort = nullptr;
  GetPort(&windowPort);
  const GWorldPtr snapshot = mScreenBitmap->LockBitmap(false, true);
  const Rect from{Coordinate(place.y), Coordinate(place.x), Coordinate(double{place.y} + height),
                  Coordinate(double{place.x} + width)};
  const Rect to{0, 0, static_cast<int16_t>(height), static_cast<int16_t>(width)};
  CopyBits(GetPortBitMapForCopyBits(windowPort), GetPortBitMapForCopyBits(snapshot), &from, &to, srcCopy, nullptr);
  mScreenBitmap->UnlockBitmap();
  return mScreenBitmap;
}
