/*
 * Manages the pixel memory of a surface: its size and pitch, the pointers handed out for locking,
 * the record of what changed and the 32-bit picture decoded from it. Set-up fixes format and sides
 * first, since the pitch and then the memory size are derived from them. mType and mMemoryCurrent
 * decide whether the memory may be read; a back buffer is read from its frame buffer first. Locks
 * widen the touched rectangle and set a bit in the owner's mask, which is how a texture learns to
 * upload again. Picture requests decode from the same memory, while CompressImage writes into it.
 */
#include "VxnDirect3DSurface.h"

#include <algorithm>
#include <cstring>

#include "COpenGLUtilities.h"
#include "DXTCodec.h"
#include "VxnDirect3DConfig.h"
#include "WinRegistry.h"

namespace Vexilon {
namespace {

// Grows a touched rectangle to the smallest one that holds both, including untouched pixels
// between them: (0, 0, 4, 4) and (8, 8, 4, 4) give (0, 0, 12, 12).
CGRect RectUnion(const CGRect& a, const CGRect& b) {
  const CGFloat left = std::min(a.origin.x, b.origin.x);
  const CGFloat top = std::min(a.origin.y, b.origin.y);
  const CGFloat right = std::max(a.origin.x + a.size.width, b.origin.x + b.size.width);
  const CGFloat bottom = std::max(a.origin.y + a.size.height, b.origin.y + b.size.height);
  return CGRectMake(left, top, right - left, bottom - top);
}

// Formats whose row bytes and memory size the surface leaves alone: the
// packed video formats and the unnamed compressed values.
bool HasNoComputedSize(VxnSurfaceFormat format) {
  return VxnFormatIsCompressedImage(format) && !VxnFormatIsDXT(format);
}

// The image-buffer view of a source that the DXT encoder takes, with
// whether its alpha is meaningful.
bool EncoderSourceFormat(VxnSurfaceFormat format, IBPixelFormat& view, bool& alphaAware) {
  switch (format) {
    case kVxnFormatA8R8G8B8:
    case kVxnFormatX8R8G8B8:
      view = kIBFormatARGB8888;
      break;
    case kVxnFormatA1R5G5B5:
    case kVxnFormatX1R5G5B5:
      view = kIBFormatARGB1555;
      break;
    case kVxnFormatA4R4G4B4:
    case kVxnFormatX4R4G4B4:
      view = kIBFormatARGB4444;
      break;
    default:
      return false;
  }
  // A and X formats share one view, so this flag is what tells the encoder whether the top bits
  // are alpha or filler.
  alphaAware = VxnFormatHasAlpha(format);
  return true;
}

}  // namespace

IBPixelFormat ImageBufferFormatOf(VxnSurfaceFormat format) {
  switch (format) {
    case kVxnFormatR8G8B8: return kIBFormatRGB888;
    case kVxnFormatA8R8G8B8: return kIBFormatARGB8888;
    case kVxnFormatX8R8G8B8: return kIBFormatXRGB8888;
    case kVxnFormatR5G6B5: return kIBFormatRGB565;
    case kVxnFormatA1R5G5B5: return kIBFormatARGB1555;
    case kVxnFormatX1R5G5B5: return kIBFormatXRGB1555;
    case kVxnFormatA4R4G4B4: return kIBFormatARGB4444;
    case kVxnFormatX4R4G4B4: return kIBFormatXRGB4444;
    case kVxnFormatA8: return kIBFormatAlpha8;
    default: return kIBFormatNone;
  }
}

VxnDirect3DSurface::VxnDirect3DSurface() { CImageBuffer::InitialiseTables(); }

VxnDirect3DSurface::~VxnDirect3DSurface() {
  DeleteCopyTexture();
  if (SurfaceIsBackBuffer()) COpenGLUtilities::DestroyContext(mContext);
}

bool VxnDirect3DSurface::UseClientStorage() {
  if (!mInitializedConfig) {
    mUseClientStorage = COpenGLUtilities::HaveExtension(CString("GL_APPLE_client_storage"));
    Wyndle::GetRegistryFlag(HKEY_CURRENT_USER, kDirect3DConfigKey, "EnableTextureClientStorage",
                            mUseClientStorage);
    mInitializedConfig = true;
  }
  return mUseClientStorage;
}

void VxnDirect3DSurface::SetContext(COpenGLContext* context) {
  mMemoryCurrent = false;
  mContext = context;
}

VxnDirect3DSurface::VxnDirect3DSurface(const void* data, uint32_t width, uint32_t height, uint32_t rowBytes,
                                       VxnSurfaceFormat format)
    : VxnDirect3DSurface() {
  mFormat = format;
  mWidth = width;
  mHeight = height;
  mBytesPerRow = rowBytes;
  mType = kVxnSurfaceImage;
  if (VxnFormatIsDepthStencilBuffer(format)) {
    mType = kVxnSurfaceDepthStencil;
    return;
  }
  // Too large a surface keeps its sides but gets no memory, so GetBufferData answers null and
  // LockRect fails.
  if (width > kMaxSurfaceSide || height > kMaxSurfaceSide) return;
  mHasAlpha = VxnFormatHasAlpha(format);
  mBytesPerElement = GetBytesPerElementFromVxnFormat(format);
  if (mBytesPerRow == 0) CalculateBytesPerRow();
  AdjustBufferSize();
  if (data == nullptr || GetBufferSize() == 0) return;
  const size_t packedRow = size_t{width} * mBytesPerElement;
  // With padded rows only the pixels are copied, so the caller's last row needs no padding behind
  // it: 3 pixels of 4 bytes at a pitch of 16 copy 12 bytes a row. Otherwise the caller must supply
  // GetBufferSize() bytes.
  if (!VxnFormatIsCompressedImage(format) && packedRow != 0 && packedRow < mBytesPerRow) {
    for (uint32_t y = 0; y < height; ++y)
      std::memcpy(GetBufferData(size_t{y} * mBytesPerRow), static_cast<const uint8_t*>(data) + size_t{y} * mBytesPerRow,
                  packedRow);
  } else {
    std::memcpy(GetBufferData(0), data, GetBufferSize());
  }
}

bool VxnDirect3DSurface::InitImageSurface(uint32_t width, uint32_t height, uint32_t rowBytes, VxnSurfaceFormat format,
                                          bool isRenderTarget) {
  if (VxnFormatIsDepthStencilBuffer(format) || width > kMaxSurfaceSide || height > kMaxSurfaceSide) return false;
  mFormat = format;
  const bool compressed = VxnFormatIsCompressedImage(format);
  // A block is the smallest unit a compressed format stores, so a 2x1 level is held as 4x4.
  mWidth = compressed ? std::max(width, 4u) : width;
  mHeight = compressed ? std::max(height, 4u) : height;
  // Set before AdjustBufferSize, which makes no memory while this is false; a render target's
  // pixels are in the frame buffer until read.
  mMemoryCurrent = !isRenderTarget;
  mType = isRenderTarget ? kVxnSurfaceBackBuffer : kVxnSurfaceImage;
  if (isRenderTarget) TouchWhole();
  mHasAlpha = VxnFormatHasAlpha(format);
  mBytesPerElement = GetBytesPerElementFromVxnFormat(format);
  if (rowBytes != 0)
    mBytesPerRow = rowBytes;
  else
    CalculateBytesPerRow();
  AdjustBufferSize();
  return true;
}

bool VxnDirect3DSurface::InitBufferSurface(uint32_t width, uint32_t height, VxnSurfaceFormat format) {
  if (!VxnFormatIsDepthStencilBuffer(format)) return false;
  mFormat = format;
  mWidth = width;
  mHeight = height;
  TouchWhole();
  mMemoryCurrent = false;
  // Relies on the enumeration order: formats numbered above kVxnFormatD24X4S4 become vertex or
  // index data, not a depth-stencil surface.
  mType = format <= kVxnFormatD24X4S4 ? kVxnSurfaceDepthStencil : kVxnSurfaceNone;
  return true;
}

void VxnDirect3DSurface::CalculateBytesPerRow() {
  if (VxnFormatIsDXT(mFormat))
    mBytesPerRow = static_cast<uint32_t>(DXTRowBytes(mFormat, mWidth));
  else if (!HasNoComputedSize(mFormat))
    mBytesPerRow = mBytesPerElement * mWidth;
}

// DXT memory holds whole 4x4 blocks, so that a side that is not a multiple
// of 4 still has room for the blocks the codec and GL read.
void VxnDirect3DSurface::AdjustBufferSize() {
  if (!mMemoryCurrent || HasNoComputedSize(mFormat)) return;
  const uint64_t size = VxnFormatIsDXT(mFormat) ? DXTImageBytes(mFormat, mWidth, mHeight)
                                                : uint64_t{mHeight} * mBytesPerRow;
  mMemory.GrowBufferToSize(static_cast<unsigned long>(size), true);
}

void* VxnDirect3DSurface::GetBufferData(size_t offset) {
  if (SurfaceIsBackBuffer()) return GetBackBufferData();
  if (mType != kVxnSurfaceImage || !mMemoryCurrent || offset >= GetBufferSize()) return nullptr;
  WaitForClientStorage();
  return mMemory.GetBufferData(static_cast<unsigned long>(offset));
}

void* VxnDirect3DSurface::CurrentMemory() {
  if (!mMemoryCurrent || GetBufferSize() == 0) return nullptr;
  WaitForClientStorage();
  return mMemory.GetBufferData(0);
}

HRESULT VxnDirect3DSurface::LockRect(D3DLOCKED_RECT* lockedRect, const RECT* rect, DWORD flags) {
  if (lockedRect == nullptr) return D3DERR_INVALIDCALL;
  if (VxnFormatIsDepthStencilBuffer(mFormat) && mFormat != kVxnFormatD16) return D3DERR_INVALIDCALL;
  if (rect != nullptr && (rect->left < 0 || rect->top < 0 || rect->right < rect->left || rect->bottom < rect->top))
    return D3DERR_INVALIDCALL;
  if (rect != nullptr && VxnFormatIsCompressedImage(mFormat)) {
    // Blocks cannot be addressed one pixel at a time: only a rectangle that
    // covers the whole surface (sides raised to 4) is taken.
    const uint32_t w = std::max<uint32_t>(static_cast<uint32_t>(rect->right - rect->left), 4);
    const uint32_t h = std::max<uint32_t>(static_cast<uint32_t>(rect->bottom - rect->top), 4);
    // A 2x2 rectangle on a surface held as 4x4 is raised to 4x4 and matches; the same rectangle on
    // an 8x8 surface is refused.
    if (w != mWidth || h != mHeight) return D3DERR_INVALIDCALL;
    rect = nullptr;
  }
  const HRESULT result = LockedPointer(lockedRect, rect);
  // The mark is made when locking, since writes through the pointer cannot be seen. A caller that
  // writes under either flag has to mark the change itself, or the owner is not told of it.
  if (result != D3D_OK || (flags & (D3DLOCK_READONLY | D3DLOCK_NO_DIRTY_UPDATE)) != 0) return result;
  if (rect == nullptr)
    SetTouched(true);
  else
    SetTouchedRect(CGRectMake(static_cast<CGFloat>(rect->left), static_cast<CGFloat>(rect->top),
                              static_cast<CGFloat>(rect->right - rect->left),
                              static_cast<CGFloat>(rect->bottom - rect->top)));
  return D3D_OK;
}

HRESULT VxnDirect3DSurface::LockedPointer(D3DLOCKED_RECT* lockedRect, const RECT* rect) {
  if (rect != nullptr && (static_cast<uint64_t>(rect->right) > mWidth || static_cast<uint64_t>(rect->bottom) > mHeight))
    return D3DERR_INVALIDCALL;
  auto* start = static_cast<uint8_t*>(GetBufferData(0));
  if (start == nullptr) return D3DERR_INVALIDCALL;
  lockedRect->Pitch = static_cast<INT>(mBytesPerRow);
  lockedRect->pBits = start;
  // With a pitch of 400 and 4-byte pixels, left 10 and top 2 give 2 * 400 + 10 * 4 = 840 bytes
  // past the start.
  if (rect != nullptr)
    lockedRect->pBits = start + size_t(rect->top) * mBytesPerRow + size_t(rect->left) * mBytesPerElement;
  return D3D_OK;
}

CGRect VxnDirect3DSurface::WholeRect() const {
  return CGRectMake(0, 0, static_cast<CGFloat>(mWidth), static_cast<CGFloat>(mHeight));
}

// Marks the surface alone and leaves the owner's mask as it is, unlike SetTouched(true). The sides
// must be set first, as the rectangle comes from them.
void VxnDirect3DSurface::TouchWhole() {
  mTouched = true;
  mTouchedRect = WholeRect();
}

void VxnDirect3DSurface::SetTouched(bool touched) {
  if (touched) {
    SetTouchedRect(WholeRect());
    return;
  }
  // The old rectangle may stay: with mTouched false, the next SetTouchedRect replaces it instead
  // of joining it.
  mTouched = false;
  if (mTextureTouchedMask != nullptr) *mTextureTouchedMask &= ~mTextureTouchedBit;
}

void VxnDirect3DSurface::SetTouchedRect(const CGRect& rect) {
  mTouchedRect = mTouched ? RectUnion(mTouchedRect, rect) : rect;
  mTouched = true;
  if (mTextureTouchedMask != nullptr) *mTextureTouchedMask |= mTextureTouchedBit;
}

void VxnDirect3DSurface::SetTextureSurfaceTouchedPtr(uint32_t* mask, uint32_t index) {
  mTextureTouchedMask = mask;
  // Shifting by 32 or more is undefined; a bit of 0 makes both mask updates do nothing. The mask
  // belongs to the owner, which must pass null here before it goes away.
  mTextureTouchedBit = index < 32 ? 1u << index : 0;
}

bool VxnDirect3DSurface::CreateImageBuffer() {
  const uint64_t size = uint64_t{mWidth} * mHeight * 4;
  // Sides can exceed the limit here, because the data constructor and InitBufferSurface store them
  // without applying it. The limit itself is 16384 * 16384 * 4 bytes, or 1 GiB.
  if (size > (uint64_t{kMaxSurfaceSide} * kMaxSurfaceSide * 4) ||
      !mImageMemory.SetBufferSize(static_cast<unsigned long>(size), true)) {
    mImageValid = false;
    return false;
  }
  // The picture points into mImageMemory, so it must be set again whenever that memory is resized.
  mImage.SetImage(mWidth, mHeight, kIBFormatARGB8888, mWidth * 4, mImageMemory.GetBufferData(0));
  mImageValid = true;
  return true;
}

void VxnDirect3DSurface::ReleaseImageBuffer() {
  mImageMemory.SetBufferSize(0, false);
  mImage = CImageBuffer();
  mImageValid = false;
  // With the id back at 0, a request for any nonzero palette id expands again instead of relying
  // on the emptied picture.
  mPaletteId = 0;
}

// Decodes again at every call except for P8, as no record tells whether the memory changed since
// the last one. Without readBack a back buffer is decoded from its memory only if that is still
// current.
void VxnDirect3DSurface::UpdateImageBuffer(bool readBack) {
  if (!mImageValid && !CreateImageBuffer()) return;
  if (SurfaceIsBackBuffer() && readBack) GetBackBufferData();
  if (mType != kVxnSurfaceImage && mType != kVxnSurfaceBackBuffer && mType != kVxnSurfaceDepthStencil) return;
  const uint8_t* memory = static_cast<const uint8_t*>(CurrentMemory());
  if (VxnFormatIsCompressedImage(mFormat)) {
    DecompressImage();
  } else if (mFormat == kVxnFormatP8) {
    // Indices have no colours of their own: the picture is filled with opaque white until a
    // palette has been applied, after which the expanded colours are left standing.
    if (mPaletteId == 0) mImage.ClearImage(0xFFFFFFFF);
  } else if (memory != nullptr) {
    for (uint32_t y = 0; y < mHeight; ++y)
      CImageBuffer::GetPixels(memory + size_t{y} * mBytesPerRow, ImageBufferFormatOf(mFormat), mWidth,
                              static_cast<uint32_t*>(mImage.GetData()) + size_t{y} * mWidth, 0, nullptr);
  }
}

CImageBuffer* VxnDirect3DSurface::GetImageBuffer() {
  UpdateImageBuffer(true);
  return mImageValid ? &mImage : nullptr;
}

CImageBuffer* VxnDirect3DSurface::GetUpdatedPalettedImageBuffer(uint32_t paletteId, const uint32_t* palette,
                                                                bool force) {
  if (!mImageValid && !CreateImageBuffer()) return nullptr;
  // The caller forces when the indices changed under the same palette, which the id cannot show.
  if (paletteId == mPaletteId && !force) return &mImage;
  const uint8_t* memory = static_cast<const uint8_t*>(CurrentMemory());
  // The id is not recorded here, so the next call tries the expansion again.
  if (memory == nullptr || palette == nullptr) return &mImage;
  for (uint32_t y = 0; y < mHeight; ++y)
    CImageBuffer::GetPixels(memory + size_t{y} * mBytesPerRow, kIBFormatIndexed8, mWidth,
                            static_cast<uint32_t*>(mImage.GetData()) + size_t{y} * mWidth, 256, palette);
  mPaletteId = paletteId;
  return &mImage;
}

void VxnDirect3DSurface::DecompressImage() {
  if (!mImageValid && !CreateImageBuffer()) return;
  const void* blocks = CurrentMemory();
  if (blocks != nullptr) DecompressDXTImage(mFormat, static_cast<const uint8_t*>(blocks), GetBufferSize(), mImage);
}

void VxnDirect3DSurface::CompressImage(const void* pixels, uint32_t rowBytes, VxnSurfaceFormat sourceFormat,
                                       uint32_t width, uint32_t height) {
  IBPixelFormat view = kIBFormatNone;
  bool alphaAware = false;
  if (!VxnFormatIsDXT(mFormat) || !EncoderSourceFormat(sourceFormat, view, alphaAware)) return;
  if (width > kMaxSurfaceSide || height > kMaxSurfaceSide) return;
  // Even a 1x1 picture fills a whole block, so sides are raised to 4 before the size is taken. The
  // sides are the source's, not this surface's.
  const uint64_t needed = DXTImageBytes(mFormat, std::max(width, 4u), std::max(height, 4u));
  if (!mMemory.GrowBufferToSize(static_cast<unsigned long>(needed), true)) return;
  const CImageBuffer source(width, height, view, rowBytes, pixels);
  CompressDXTImage(mFormat, source, alphaAware, static_cast<uint8_t*>(mMemory.GetBufferData(0)), GetBufferSize());
}

}  // namespace Vexilon
