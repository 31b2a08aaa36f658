// The texture worker: the level surfaces of a Direct3D texture (one face,
// or six for a cube map) turned into one GL texture when it is bound,
// uploading only the levels, and of those only the rectangles, that
// changed since.
#pragma once

#include <cstdint>
#include <memory>

#include "CImageBuffer.h"
#include "CMemBuffer.h"
#include "COpenGLContext.h"
#include "COpenGLTexture.h"
#include "OpenGL.h"
#include "VxnDirect3DSurface.h"
#include "WinCOM.h"

namespace Vexilon {

enum VxnTextureType : uint32_t {
  kVxnTexturePlain = 1,
  kVxnTextureRenderTarget = 2,
  kVxnTextureCube = 3,
};

class VxnDirect3DTexture : public Wyndle::IUnknown {
 public:
  static constexpr uint32_t kMaxLevels = 16;
  static constexpr uint32_t kMaxFaces = 6;

  VxnDirect3DTexture() = default;
  // Deletes the GL texture and releases the level surfaces.
  ~VxnDirect3DTexture() override;

  // Upload through the class library's texture object instead of the
  // layer's own upload (the shell's "UseCOpenGLTexture" setting).
  static void UseCOpenGLTexture(bool use) { mUseCOpenGLTexture = use; }
  static bool UsesCOpenGLTexture() { return mUseCOpenGLTexture; }
  // The wrap modes the class library's texture object is made with.
  void SetWrapModes(GLint wrapS, GLint wrapT) {
    mWrapS = wrapS;
    mWrapT = wrapT;
  }

  // How a render-target texture gets its image when it is bound.
  enum RenderTargetMethod : uint32_t {
    kRenderTargetUnchosen = 0,
    kRenderTargetSurfaceTexture = 1,  // the drawable attached to the texture
    kRenderTargetFlipBuffer = 2,      // copied through a hidden context that turns it upright
    kRenderTargetReadBack = 3,        // read from the frame buffer and uploaded from memory
  };
  // The method, chosen at the first texture made: the "RenderTargetMethod"
  // setting, else the surface texture where rectangle textures exist or the
  // card is ATI's, else the flip buffer.
  static uint32_t GetRenderTargetMethod() { return mRenderTargetMethod; }
  static void SetRenderTargetMethod(uint32_t method) { mRenderTargetMethod = method; }

  // Makes the level surfaces: any level count other than 1 makes the whole
  // chain down to 1x1; a render target has one level, a back-buffer surface
  // drawn in a hidden window of its own. False for empty sides and sides
  // beyond kMaxSurfaceSide.
  bool InitializeTexture(uint32_t width, uint32_t height, uint32_t levels, VxnTextureType type,
                         VxnSurfaceFormat format);

  uint32_t Width() const { return mWidth; }
  uint32_t Height() const { return mHeight; }
  bool IsRenderTarget() const { return mRenderTarget; }
  GLenum GetGLType() const { return mTarget; }
  VxnSurfaceFormat GetVxnSurfaceFormat() const { return mFormat; }
  uint32_t GetFaceCount() const { return mFaceCount; }
  uint32_t GetLevelCount() const { return mLevelCount; }
  bool ReducesToPowerOfTwo() const { return mReduceToPowerOfTwo; }
  uint32_t DirtyMask() const { return mDirtyMask; }
  // Null for a face or level the texture does not have.
  VxnDirect3DSurface* GetFaceLevelSurface(uint32_t face, uint32_t level) const;
  VxnDirect3DSurface* GetLevelSurface(uint32_t level) const { return GetFaceLevelSurface(0, level); }

  // The GL texture, made or brought up to date first when levels changed
  // (P8 textures are refreshed by SubmitWithPalette). 0 when no texture
  // name can be had. The caller's context must be current.
  GLuint GetGLTexture();
  // The hidden window a render-target texture is drawn in; null for other
  // textures, or when it could not be made.
  WindowRef GetRenderTargetWindow() const { return mRenderTargetWindow; }
  // Whether the texture's own GL image has been defined from a frame buffer.
  bool RenderTargetImageDefined() const { return mImageDefined; }
  void CreateGLTexture();
  // Expands every P8 level through the palette and uploads it whole,
  // unless it already shows that palette and nothing changed.
  void SubmitWithPalette(uint32_t paletteId, const uint32_t* palette);

  // Rectangle textures address texels in pixels.
  bool CoordsArePixelSpace() const { return mTarget == GL_TEXTURE_RECTANGLE_EXT; }
  // Waits for GL to finish with memory it reads in place.
  void AboutToTouchTextureData();
  // The context whose texture names every context of the screen's display
  // shares; null for a texture without a device.
  virtual COpenGLContext* GetSharedTextureContext() = 0;

  // Rows of the view moved together without gaps, or converted to 8-bit
  // RGBA bytes; data and rowBytes then point at the memory. False, with
  // both unchanged, when the memory cannot grow.
  static bool RepackTexture(const CImageBuffer& view, CMemBuffer& memory, const void*& data, uint32_t& rowBytes);
  static bool ExpandTexture(const CImageBuffer& view, CMemBuffer& memory, const void*& data, uint32_t& rowBytes);

 protected:
  // A new level surface of the texture's format.
  virtual VxnDirect3DSurface* CreateTextureSurface(uint32_t width, uint32_t height) = 0;

 private:
  struct LevelUpload;
  struct FlipBuffer;
  struct FlipBufferDeleter {
    void operator()(FlipBuffer* buffer) const;
  };

  static bool HasRectangleExt();
  static void ChooseRenderTargetMethod();
  void CreateRenderTarget();
  // True when the render target's image was brought here (or cannot be);
  // false when it must be uploaded from memory.
  bool TextureFromRenderTarget();
  GLuint RenderTargetGLTexture();
  void ShowRenderTargetSurface(COpenGLContext& renderTarget);
  void FlipIntoFlipBuffer();
  void CopyReadBufferIntoTexture();
  std::unique_ptr<FlipBuffer, FlipBufferDeleter> CreateFlipBufferForSize(uint32_t width, uint32_t height);

  void ChooseTarget();
  void MakeLevels(uint32_t levels);
  void CreateGLTextureThroughLibrary();
  void CreateGLTextureDirectly();
  void UploadLevel(uint32_t face, uint32_t level, uint32_t width, uint32_t height, bool fresh);
  void UploadPixels(const LevelUpload& upload, bool fresh);

  VxnTextureType mType = kVxnTexturePlain;
  uint32_t mWidth = 0;
  uint32_t mHeight = 0;
  bool mRenderTarget = false;
  bool mCube = false;
  bool mReduceToPowerOfTwo = false;
  GLuint mTextureName = 0;
  bool mUpdateInProgress = false;
  uint32_t mDirtyMask = 0;
  GLenum mTarget = GL_TEXTURE_2D;
  VxnSurfaceFormat mFormat = kVxnFormatUnknown;
  uint32_t mFaceCount = 0;
  uint32_t mLevelCount = 0;
  VxnDirect3DSurface* mSurfaces[kMaxFaces * kMaxLevels] = {};
  COpenGLTexture mLibraryTexture;
  GLint mWrapS = GL_CLAMP_TO_EDGE;
  GLint mWrapT = GL_CLAMP_TO_EDGE;
  CMemBuffer mConversionMemory;
  WindowRef mRenderTargetWindow = nullptr;
  bool mImageDefined = false;
  bool mSurfaceTextureAttached = false;
  std::unique_ptr<FlipBuffer, FlipBufferDeleter> mFlipBuffer;

  static inline bool mUseCOpenGLTexture = false;
  static inline uint32_t mRenderTargetMethod = kRenderTargetUnchosen;
  static inline bool mCheckedRectangleExt = false;
  static inline bool mHasRectangleExt = false;
};

}  // namespace Vexilon
