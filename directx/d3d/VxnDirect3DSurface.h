// The surface worker: the pixel memory of one Direct3D image (a texture
// level, an image surface, a back buffer or a depth-stencil surface) with
// its format, pitch, the bookkeeping of what changed since its owner last
// consumed it, and the 32-bit picture decoded from it on demand.
#pragma once

#include <cstdint>

#include "CGGeometry.h"
#include "CImageBuffer.h"
#include "CImageFilter.h"
#include "CMemBuffer.h"
#include "VxnSurfaceFormat.h"
#include "WinCOM.h"
#include "WinTypes.h"

namespace Vexilon {

inline constexpr HRESULT D3D_OK = 0;
inline constexpr HRESULT D3DERR_INVALIDCALL = static_cast<HRESULT>(0x8876086C);

inline constexpr DWORD D3DLOCK_NO_DIRTY_UPDATE = 0x8000;
inline constexpr DWORD D3DLOCK_READONLY = 0x10;

struct D3DLOCKED_RECT {
  INT Pitch;
  void* pBits;
};

// The largest side a surface may have: the largest texture side GL takes.
inline constexpr uint32_t kMaxSurfaceSide = 16384;

enum VxnSurfaceType : uint32_t {
  kVxnSurfaceNone = 0,         // vertex and index data
  kVxnSurfaceImage = 1,        // pixels live in memory
  kVxnSurfaceBackBuffer = 2,   // pixels live in a GL frame buffer
  kVxnSurfaceDepthStencil = 3
};

// The image-buffer format under which a surface's memory reads as pixels;
// kIBFormatNone for formats that have none (their pixels read as zero).
IBPixelFormat ImageBufferFormatOf(VxnSurfaceFormat format);

class VxnDirect3DSurface : public Wyndle::IUnknown {
 public:
  VxnDirect3DSurface();
  // An image surface holding a copy of the caller's pixels (rowBytes 0: the
  // format's own pitch).
  VxnDirect3DSurface(const void* data, uint32_t width, uint32_t height, uint32_t rowBytes, VxnSurfaceFormat format);

  // False, with nothing changed, for depth and buffer formats and sides
  // beyond kMaxSurfaceSide. Compressed surfaces are at least 4x4.
  bool InitImageSurface(uint32_t width, uint32_t height, uint32_t rowBytes, VxnSurfaceFormat format,
                        bool isRenderTarget);
  // Depth and buffer formats only; no pixel memory.
  bool InitBufferSurface(uint32_t width, uint32_t height, VxnSurfaceFormat format);

  uint32_t GetWidth() const { return mWidth; }
  uint32_t GetHeight() const { return mHeight; }
  VxnSurfaceFormat GetSurfaceFormat() const { return mFormat; }
  uint32_t GetBytesPerElement() const { return mBytesPerElement; }
  uint32_t GetBytesPerRow() const { return mBytesPerRow; }
  size_t GetBufferSize() const { return mMemory.GetBufferSize(); }
  VxnSurfaceType GetSurfaceType() const { return mType; }
  bool SurfaceIsBackBuffer() const { return mType == kVxnSurfaceBackBuffer; }
  bool SurfaceIsDepthStencil() const { return mType == kVxnSurfaceDepthStencil; }
  bool HasAlpha() const { return mHasAlpha; }
  bool Touched() const { return mTouched; }
  const CGRect& TouchedRect() const { return mTouchedRect; }

  // The pixel memory at the offset while it holds the surface's content;
  // null otherwise and for offsets outside it.
  void* GetBufferData(size_t offset);

  // A pointer to the whole surface or to a rectangle of it, marking what
  // may change (Direct3D's LockRect).
  HRESULT LockRect(D3DLOCKED_RECT* lockedRect, const RECT* rect, DWORD flags);

  void SetTouched(bool touched);
  void SetTouchedRect(const CGRect& rect);
  // The owner's dirty mask and this surface's bit in it (none for indices
  // from 32).
  void SetTextureSurfaceTouchedPtr(uint32_t* mask, uint32_t index);

  // The decoded 32-bit picture (0xAARRGGBB, 4 x width bytes a row).
  bool CreateImageBuffer();
  void UpdateImageBuffer(bool readBack);
  CImageBuffer* GetImageBuffer();
  // The P8 memory expanded through the 256-entry palette, reused while the
  // palette id stays the same (unless forced).
  CImageBuffer* GetUpdatedPalettedImageBuffer(uint32_t paletteId, const uint32_t* palette, bool force);
  bool CurrentlyUsingPaletteUniqueId(uint32_t paletteId) const { return paletteId != 0 && paletteId == mPaletteId; }
  void ReleaseImageBuffer();

  // DXT surfaces: every block decoded into the decoded picture, and a
  // picture (A8R8G8B8, X8R8G8B8, A1R5G5B5, X1R5G5B5, A4R4G4B4 or X4R4G4B4)
  // encoded into the blocks; any other source encodes nothing.
  void DecompressImage();
  void CompressImage(const void* pixels, uint32_t rowBytes, VxnSurfaceFormat sourceFormat, uint32_t width,
                     uint32_t height);

  // Copies a rectangle of the source into a rectangle of this surface
  // (null rectangles: the whole surface), converting the format, scaling
  // with the operation and decoding or encoding DXT on the way; this
  // surface is then touched whole. False, with nothing changed, for a null
  // source, a rectangle outside its surface or a side without pixel memory.
  // Copies to and from frame buffers (back-buffer surfaces) are refused.
  bool CopySurfaceFromSurface(VxnDirect3DSurface* source, const CGRect* sourceRect, const CGRect* destRect,
                              IFOperation operation);
  // The same from the caller's pixels, through a temporary surface.
  bool CopySurfaceFromMemory(const void* data, uint32_t width, uint32_t height, uint32_t rowBytes,
                             VxnSurfaceFormat format, const CGRect* sourceRect, const CGRect* destRect,
                             IFOperation operation);

 private:
  bool CopyOnCPU(VxnDirect3DSurface& source, const CGRect& sourceRect, const CGRect& destRect, bool wholeSurfaces,
                 IFOperation operation);
  CImageBuffer* DecodedImage();
  void CalculateBytesPerRow();
  void AdjustBufferSize();
  void TouchWhole();
  CGRect WholeRect() const;
  HRESULT LockedPointer(D3DLOCKED_RECT* lockedRect, const RECT* rect);

  VxnSurfaceType mType = kVxnSurfaceNone;
  VxnSurfaceFormat mFormat = kVxnFormatUnknown;
  uint32_t mWidth = 0;
  uint32_t mHeight = 0;
  CMemBuffer mMemory;
  uint32_t mBytesPerRow = 0;
  uint32_t mBytesPerElement = 0;
  bool mMemoryCurrent = true;
  bool mTouched = false;
  CGRect mTouchedRect = CGRectMake(0, 0, 0, 0);
  bool mHasAlpha = false;
  CMemBuffer mImageMemory;
  CImageBuffer mImage;
  bool mImageValid = false;
  uint32_t mPaletteId = 0;
  uint32_t* mTextureTouchedMask = nullptr;
  uint32_t mTextureTouchedBit = 0;
};

}  // namespace Vexilon
