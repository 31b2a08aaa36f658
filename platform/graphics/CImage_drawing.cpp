// Images drawn into the current port, as pictures, and as CoreGraphics
// images and contexts over their memory.
#include <algorithm>
#include <cmath>

#include "CImage.h"
#include "QDTransfer.h"
#include "StSaveQD.h"

namespace {

// CRect takes edges, not a size: 10, 20, 30, 40 gives left 10, top 20, right 40, bottom 60.
CRect SizedAt(short left, short top, short width, short height) {
  return CRect(left, top, static_cast<short>(left + width), static_cast<short>(top + height));
}

}  // namespace

// A null source stands for the whole pixel map, while a null destination draws nothing.
void CImage::Draw(const CRect* source, const CRect* destination, short mode) {
  StSaveQDColours colours(nullptr, nullptr);
  // CopyBits tints what it copies with the port's fore and back colours; with black on white the
  // pixels arrive unchanged.
  colours.Normalize();
  StImageLocker locker(this);
  PixMapHandle pixMap = GetPixMap();
  if (!locker.IsLocked() || pixMap == nullptr || destination == nullptr) return;
  CGrafPtr port = nullptr;
  GetPort(&port);
  const BitMap* portBits = GetPortBitMapForCopyBits(port);
  if (portBits == nullptr) return;
  Rect whole;
  GetPixBounds(pixMap, &whole);
  // In transparent mode CopyBits leaves out source pixels that match the back colour, so this must
  // come after Normalize, which would set it back to white.
  if (mode == transparent) RGBBackColor(&smTransparentColor);
  CopyBits(*pixMap, portBits, source != nullptr ? source : &whole, destination, mode, nullptr);
  // The port is left black on white, also after a transparent copy.
  colours.Normalize();
}

// Just the top left corner of the rectangle counts; the size is that of the image.
void CImage::Draw(const CRect& at, bool transparentCopy) {
  const CRect destination = SizedAt(at.left, at.top, static_cast<short>(mWorldBounds.right - mWorldBounds.left),
                                    static_cast<short>(mWorldBounds.bottom - mWorldBounds.top));
  Draw(nullptr, &destination, transparentCopy ? transparent : srcCopy);
}

void CImage::Draw(short x, short y, short width, short height, short sourceX, short sourceY) {
  const CRect source = SizedAt(sourceX, sourceY, width, height);
  const CRect destination = SizedAt(x, y, width, height);
  Draw(&source, &destination, srcCopy);
}

Picture** CImage::GetAsPicture() {
  const CRect bounds = mWorldBounds;
  if (bounds.right <= bounds.left || bounds.bottom <= bounds.top) return nullptr;
  StDrawInImage drawing(this);
  if (!drawing.IsLocked()) return nullptr;
  // The clip is narrowed before OpenPicture, so that the recording starts with a clip no larger
  // than the image.
  StSaveQDClip clip(bounds);
  PicHandle picture = OpenPicture(&bounds);
  if (picture == nullptr) return nullptr;
  // While the picture is open the copy of the image onto itself is recorded instead of painted.
  // The caller owns the picture that results and must kill it.
  Draw(bounds, false);
  ClosePicture();
  return picture;
}

CGImage* CImage::GetAsCGImageRef(const CGRect* part) {
  if (mCurrentBuffer == nullptr || mCurrentMemory == nullptr || mCurrentBuffer->GetData() == nullptr) return nullptr;
  const double width = mCurrentBuffer->GetWidth(), height = mCurrentBuffer->GetHeight();
  double left = 0, top = 0, right = width, bottom = height;
  if (part != nullptr) {
    // Cut to the pixels, so the image never reaches outside the memory.
    left = std::max(0.0, std::trunc(double{part->origin.x}));
    // Origin and size lose their fractions separately: y 10.7 with height 20.9 covers rows 10 to
    // 29. A negative origin loses the part outside: y -5 with height 20 leaves rows 0 to 14.
    top = std::max(0.0, std::trunc(double{part->origin.y}));
    right = std::min(width, std::trunc(double{part->origin.x}) + std::trunc(double{part->size.width}));
    bottom = std::min(height, std::trunc(double{part->origin.y}) + std::trunc(double{part->size.height}));
    if (right <= left || bottom <= top) return nullptr;
  }
  // A part starts at its own first pixel but keeps the row bytes of the whole buffer, which step
  // over the pixels beside it.
  void* first = mCurrentBuffer->GetPixelPtr(static_cast<uint32_t>(left), static_cast<uint32_t>(top));
  CGDataProvider* provider = CCoreGraphicsUtilities::CreateCGDataProviderForCFData(mCurrentMemory->GetCFData(), first);
  if (provider == nullptr) return nullptr;
  CGColorSpaceRef space = CGColorSpaceCreateDeviceRGB();
  CGImageRef image = CGImageCreate(static_cast<size_t>(right - left), static_cast<size_t>(bottom - top), 8,
                                   static_cast<size_t>(mDepth), mRowBytes, space,
                                   kCGImageAlphaFirst | kCGBitmapByteOrder32Host, provider, nullptr, false,
                                   kCGRenderingIntentDefault);
  // The image holds its own references to the colour space and the provider, so the ones made here
  // are given up. The image itself is the caller's to release.
  CGColorSpaceRelease(space);
  CGDataProviderRelease(provider);
  return image;
}

CGContext* CImage::GetCGContextForDrawing() {
  if (mCurrentMemory == nullptr || mCurrentMemory->GetBufferData(0) == nullptr) return nullptr;
  CGColorSpaceRef space = CGColorSpaceCreateDeviceRGB();
  // The bits per component come from the depth: 32 / 4 = 8. For a format CoreGraphics does not
  // support the result is null, which callers have to check.
  CGContextRef context = CGBitmapContextCreate(
      mCurrentMemory->GetBufferData(0), static_cast<size_t>(mWorldBounds.right - mWorldBounds.left),
      static_cast<size_t>(mWorldBounds.bottom - mWorldBounds.top), static_cast<size_t>(mDepth / 4), mRowBytes, space,
      kCGImageAlphaNoneSkipFirst | kCGBitmapByteOrder32Host);
  CGColorSpaceRelease(space);
  return context;
}

void CImage::FillWhite() {
  StDrawInImage drawing(this);
  if (!drawing.IsLocked()) return;
  // Made after the drawing object, so the colours saved, and put back first, are those of the
  // image's port. EraseRect paints with the back colour, which Normalize makes white.
  StSaveQDColours colours(nullptr, nullptr);
  colours.Normalize();
  EraseRect(&mWorldBounds);
}

void CImage::FillColourRGBA(const ColourRGBA& colour) {
  CGContextRef context = GetCGContextForDrawing();
  if (context == nullptr) return;
  CCoreGraphicsUtilities::SetFillColour(context, colour);
  CGContextFillRect(context, CGRectMake(mWorldBounds.left, mWorldBounds.top, mWorldBounds.right - mWorldBounds.left,
                                        mWorldBounds.bottom - mWorldBounds.top));
  CGContextRelease(context);
}
