// Surface copies into surfaces in memory, through the image filter.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "VxnDirect3DSurface.h"

namespace Vexilon {
namespace {

// The whole surface's rectangle stands for a null one.
const CGRect* NullWhenWhole(const CGRect* rect, const VxnDirect3DSurface& surface) {
  // The match is exact: a rectangle that falls a fraction of a pixel short of the surface is
  // passed on unchanged. CopySurfaceFromSurface reads two null results as a copy of whole
  // surfaces, which opens the memcpy path in CopyOnCPU.
  if (rect != nullptr && rect->origin.x == 0 && rect->origin.y == 0 &&
      rect->size.width == static_cast<CGFloat>(surface.GetWidth()) &&
      rect->size.height == static_cast<CGFloat>(surface.GetHeight()))
    return nullptr;
  return rect;
}

// The rectangle to copy, checked against its surface (whole pixels only).
bool ResolveRect(const CGRect* rect, const VxnDirect3DSurface& surface, CGRect& resolved) {
  if (rect == nullptr) {
    resolved = CGRectMake(0, 0, static_cast<CGFloat>(surface.GetWidth()), static_cast<CGFloat>(surface.GetHeight()));
    return true;
  }
  // Written as a negated conjunction so that a NaN coordinate, which fails every comparison, is
  // refused too. Zero sizes pass.
  if (!(rect->origin.x >= 0 && rect->origin.y >= 0 && rect->size.width >= 0 && rect->size.height >= 0)) return false;
  const double right = double(rect->origin.x) + double(rect->size.width);
  const double bottom = double(rect->origin.y) + double(rect->size.height);
  if (right > surface.GetWidth() || bottom > surface.GetHeight()) return false;
  // Origin and size are floored separately, which can only move the far edge inwards, so the
  // bounds checked above still hold: x 1.5 with width 2.5 ends at 4 and becomes x 1 with width 2,
  // ending at 3.
  resolved = CGRectMake(std::floor(rect->origin.x), std::floor(rect->origin.y), std::floor(rect->size.width),
                        std::floor(rect->size.height));
  return true;
}

// Scratch memory of the dither pre-pass, kept between copies.
CMemBuffer& DitherScratch() {
  // One buffer serves the copies of all surfaces, so its contents last only until the next dither
  // pre-pass.
  static CMemBuffer scratch;
  return scratch;
}

}  // namespace

// The pointer is to a member and is not the caller's to free. Null means that no valid decoded
// picture could be had.
CImageBuffer* VxnDirect3DSurface::DecodedImage() {
  UpdateImageBuffer(true);
  return mImageValid ? &mImage : nullptr;
}

bool VxnDirect3DSurface::CopySurfaceFromSurface(VxnDirect3DSurface* source, const CGRect* sourceRect,
                                                const CGRect* destRect, IFOperation operation) {
  if (source == nullptr) return false;
  sourceRect = NullWhenWhole(sourceRect, *source);
  destRect = NullWhenWhole(destRect, *this);
  CGRect from, to;
  if (!ResolveRect(sourceRect, *source, from) || !ResolveRect(destRect, *this, to)) return false;
  // The destination alone picks the path, and the filter operation counts only on the CPU path.
  const bool copied = SurfaceIsBackBuffer()
                          ? CopyOnGPU(*source, from, to)
                          : CopyOnCPU(*source, from, to, sourceRect == nullptr && destRect == nullptr, operation);
  if (!copied) return false;
  // CopyOnGPU uploads an image source again only if its texture is fresh or the surface is
  // touched, so without this mark later draws would show the old pixels.
  SetTouched(true);
  return true;
}

bool VxnDirect3DSurface::CopySurfaceFromMemory(const void* data, uint32_t width, uint32_t height, uint32_t rowBytes,
                                               VxnSurfaceFormat format, const CGRect* sourceRect,
                                               const CGRect* destRect, IFOperation operation) {
  if (data == nullptr) return false;
  // The wrapper lives only for this call. The source rectangle is checked against the width and
  // height given here.
  VxnDirect3DSurface temporary(data, width, height, rowBytes, format);
  return CopySurfaceFromSurface(&temporary, sourceRect, destRect, operation);
}

bool VxnDirect3DSurface::CopyOnCPU(VxnDirect3DSurface& source, const CGRect& sourceRect, const CGRect& destRect,
                                   bool wholeSurfaces, IFOperation operation) {
  void* sourceMemory = source.GetBufferData(0);
  void* destMemory = GetBufferData(0);
  if (sourceMemory == nullptr || destMemory == nullptr) return false;
  // Raw bytes can stand in for a filtered copy only if format, size and row pitch all agree.
  // Operations above kIFScaleMitchell go through the filter even then.
  if (wholeSurfaces && source.mFormat == mFormat && source.mWidth == mWidth && source.mHeight == mHeight &&
      source.mBytesPerRow == mBytesPerRow && operation <= kIFScaleMitchell) {
    std::memcpy(destMemory, sourceMemory, std::min(GetBufferSize(), source.GetBufferSize()));
    return true;
  }
  const bool destCompressed = VxnFormatIsCompressedImage(mFormat);
  const bool sourceCompressed = VxnFormatIsCompressedImage(source.mFormat);
  CImageBuffer destView(mWidth, mHeight, ImageBufferFormatOf(mFormat), mBytesPerRow, destMemory);
  // A compressed destination can't be written pixel by pixel, so the filter draws into its decoded
  // picture, which is compressed again at the end. Otherwise destView lets the filter write
  // straight into the surface's memory.
  CImageBuffer* destination = destCompressed ? DecodedImage() : &destView;
  CImageBuffer sourceView(source.mWidth, source.mHeight, ImageBufferFormatOf(source.mFormat), source.mBytesPerRow,
                          static_cast<const void*>(sourceMemory));
  CImageBuffer* decoded = sourceCompressed ? source.DecodedImage() : nullptr;
  if (destination == nullptr || (sourceCompressed && decoded == nullptr)) return false;
  const CImageBuffer* from = sourceCompressed ? decoded : &sourceView;
  CImageFilter filter;
  CImageBuffer ditheredView;
  if (sourceCompressed && !destCompressed && mBytesPerElement < 4) {
    // Fewer bits a pixel than the decoded picture: dither it into the
    // destination's format first, so that the filter works on what the
    // destination can hold.
    const uint32_t rowBytes = decoded->GetWidth() * mBytesPerElement;
    // The size is multiplied in 64 bits: a 1024x512 picture for a 2-byte format needs 2048 * 512 =
    // 1048576 bytes. If the buffer can't grow, the pre-pass is skipped and the final pass reads
    // the decoded picture with the caller's operation.
    if (DitherScratch().GrowBufferToSize(static_cast<unsigned long>(uint64_t{rowBytes} * decoded->GetHeight()), false)) {
      ditheredView.SetImage(decoded->GetWidth(), decoded->GetHeight(), ImageBufferFormatOf(mFormat), rowBytes,
                            DitherScratch().GetBufferData(0));
      operation = ditheredView.HasAlpha(2) ? kIFDitherAlpha : kIFDither;
      const CGRect whole = CGRectMake(0, 0, static_cast<CGFloat>(decoded->GetWidth()),
                                      static_cast<CGFloat>(decoded->GetHeight()));
      // This pass covers the whole picture at its own size, so sourceRect still fits the dithered
      // copy in the final pass.
      filter.ApplyFilter(operation, *decoded, whole, ditheredView, whole);
      from = &ditheredView;
    }
  }
  filter.ApplyFilter(operation, *from, sourceRect, *destination, destRect);
  if (destCompressed) {
    // The filter's result exists only in mImage here, so it must be compressed into the surface
    // before the image buffer is released. The whole picture is encoded, even after a copy into a
    // small rectangle.
    CompressImage(mImage.GetData(), mImage.GetRowBytes(), kVxnFormatA8R8G8B8, mWidth, mHeight);
    ReleaseImageBuffer();
  }
  if (sourceCompressed) source.ReleaseImageBuffer();
  return true;
}

}  // namespace Vexilon
