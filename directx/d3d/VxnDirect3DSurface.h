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
#include "COpenGLContext.h"
#include "DirectXResults.h"
#include "OpenGL.h"
#include "VxnSurfaceFormat.h"
#include "VxnTextureFormat.h"
#include "WinCOM.h"
#include "WinTypes.h"

namespace Vexilon {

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
  // Deletes the copy texture; a back buffer also destroys its GL context.
  ~VxnDirect3DSurface() override;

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

  // Back buffers draw into the window through the context, which the
  // surface then owns.
  WindowRef GetWindow() const { return mWindow; }
  void SetWindow(WindowRef window) { mWindow = window; }
  COpenGLContext* GetContext() const { return mContext; }
  // The memory no longer holds the content: the next read asks the frame
  // buffer.
  void SetContext(COpenGLContext* context);

  // Image surfaces: the pixel memory at the offset (null beyond it), after
  // GL has finished reading it in place. Back buffers: the frame buffer
  // read into the memory (the offset ignored). Null otherwise.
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
  // surface is then touched whole. Into a back buffer the source is drawn
  // as a texture through the back buffer's context (GL linear filtering),
  // with the caller's context, viewport and texture enables restored after.
  // False, with nothing changed, for a null source, a rectangle outside its
  // surface, a side without pixel memory, a back-buffer source without a
  // context or no texture name to be had.
  bool CopySurfaceFromSurface(VxnDirect3DSurface* source, const CGRect* sourceRect, const CGRect* destRect,
                              IFOperation operation);
  // The same from the caller's pixels, through a temporary surface.
  bool CopySurfaceFromMemory(const void* data, uint32_t width, uint32_t height, uint32_t rowBytes,
                             VxnSurfaceFormat format, const CGRect* sourceRect, const CGRect* destRect,
                             IFOperation operation);

  // The frame buffer's top rows (those the window shows) read into the
  // memory, top row first; null for surfaces that are not back buffers.
  void* GetBackBufferData();
  // The memory drawn back into the frame buffer; the surface is then no
  // longer touched.
  void UpdateBackBufferData();

  // Whether copy textures of image sources keep their pixels in the
  // surface's memory (Apple client storage): the GL extension, overridden
  // by the "EnableTextureClientStorage" setting. Read once, on first use.
  static bool UseClientStorage();

 private:
  struct CopyTexture {
    GLuint name = 0;
    GLenum target = 0;
    uint32_t width = 0, height = 0;  // as allocated
  };

  bool CopyOnGPU(VxnDirect3DSurface& source, const CGRect& sourceRect, const CGRect& destRect);
  bool PrepareCopyTexture(VxnDirect3DSurface& source, const CGRect& sourceRect, bool& fresh);
  bool CopyFrameBufferIntoTexture(const CGRect& sourceRect, bool fresh);
  void UploadIntoCopyTexture(bool fresh);
  void UploadBlocksIntoCopyTexture(bool fresh);
  void UploadPixelsIntoCopyTexture(bool fresh, const void* pixels, const VxnTextureFormat& format,
                                   uint32_t rowBytes);
  void DeleteCopyTexture();
  // The memory while it holds the content (no read-back), after waiting
  // for GL to finish reading it in place.
  void* CurrentMemory();
  void WaitForClientStorage();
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
  WindowRef mWindow = nullptr;
  COpenGLContext* mContext = nullptr;
  CopyTexture mCopyTexture;
  bool mClientStorage = false;
  uint32_t* mTextureTouchedMask = nullptr;
  uint32_t mTextureTouchedBit = 0;

  static inline bool mUseClientStorage = false;
  static inline bool mInitializedConfig = false;
};

}  // namespace Vexilon
