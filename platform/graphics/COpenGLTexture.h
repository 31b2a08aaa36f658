// One OpenGL texture and its GL texture object. The caller records the
// size, level and face counts, pixel format and wrap modes, binds the
// texture once to create it, then submits every face and level. The class
// chooses the target: a rectangle texture where one can stand in, a cube
// map for several faces, a 2D texture otherwise. Main thread only, with the
// texture's GL context current.
#pragma once

#include <cstdint>

#include "OpenGL.h"

class COpenGLTexture {
 public:
  COpenGLTexture() = default;
  virtual ~COpenGLTexture();
  COpenGLTexture(const COpenGLTexture&) = delete;
  COpenGLTexture& operator=(const COpenGLTexture&) = delete;

  // Descriptive fields: recorded before the first BindTexture.
  void SetTextureSourceInfo(long internalFormat, unsigned long format, unsigned long type);
  void SetTextureLevels(unsigned long levels) { mLevels = static_cast<std::uint32_t>(levels); }
  void SetTextureFaces(unsigned long faces) { mFaces = static_cast<std::uint32_t>(faces); }
  void SetTextureBytesPerPixel(unsigned long bytes) { mBytesPerPixel = static_cast<std::uint32_t>(bytes); }
  void SetTextureBaseDimensions(unsigned long width, unsigned long height);
  void SetTextureWrapModes(long wrapS, long wrapT);

  bool TextureExists() const { return mTextureName != 0; }
  unsigned long GetTextureID() const { return mTextureName; }
  unsigned long GetTextureType() const { return mTarget; }
  bool IsCompressed() const { return mCompressed; }
  bool IsFirstUpload() const { return mFirstUpload; }
  bool UsesClientStorage() const { return mClientStorage; }

  // Creates the texture on first use (choosing its target) and binds it;
  // a later bind makes further submissions replace sub-images.
  void BindTexture();
  // Uploads one face and level: defines the image on the first upload,
  // replaces the rectangle x, y, width, height afterwards.
  void SubmitTextureFaceLevelData(unsigned long face, unsigned long level, unsigned long x, unsigned long y,
                                  unsigned long width, unsigned long height, unsigned long rowLength,
                                  const void* data);
  // Waits for the GPU before the caller writes memory it reads in place.
  void AboutToTouchTextureData();

  // The target a texture of that description gets.
  static GLenum ChooseTarget(unsigned long levels, unsigned long faces, long wrapS, long wrapT, unsigned long width,
                             unsigned long height);
  // The bytes of a compressed image: 4 x 4 blocks of 8 x bytes per pixel.
  static unsigned long CompressedImageSize(unsigned long width, unsigned long height, unsigned long bytesPerPixel);
  static bool IsCompressedFormat(unsigned long format) { return format - 0x83F1UL < 3; }

 private:
  void SetFirstUploadParameters();
  // Client storage is Apple's; elsewhere OpenGL copies the pixels.
  static bool HaveClientStorage();

  std::uint32_t mTextureName = 0;
  std::uint32_t mTarget = GL_TEXTURE_2D;
  std::int32_t mInternalFormat = 0;
  std::uint32_t mFormat = 0;
  std::uint32_t mType = 0;
  bool mFirstUpload = true;
  bool mClientStorage = false;
  bool mCompressed = false;
  std::int32_t mWrapS = 0;
  std::int32_t mWrapT = 0;
  std::uint32_t mRowLength = 0;
  std::uint32_t mBytesPerPixel = 0;
  std::uint32_t mBaseWidth = 0;
  std::uint32_t mBaseHeight = 0;
  std::uint32_t mLevels = 0;
  std::uint32_t mFaces = 0;
};
