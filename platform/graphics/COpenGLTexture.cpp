/*
 * Creates a texture object on the first bind and fills it through submissions. That bind settles
 * the target, the compression flag and client storage from the recorded fields, so changing those
 * fields later does not alter them. Submissions up to the second bind define images; the second
 * bind clears mFirstUpload, and from then on they replace parts of existing images. Every face and
 * level must therefore be submitted before the texture is bound again.
 */
#include "COpenGLTexture.h"

#include <algorithm>

#include "CMathUtilities.h"
#include "COpenGLUtilities.h"

COpenGLTexture::~COpenGLTexture() {
  // A texture that was never bound has no GL object, so no GL call is made for it.
  if (mTextureName == 0) return;
  glDisable(mTarget);
  glDeleteTextures(1, &mTextureName);
  mTextureName = 0;
}

void COpenGLTexture::SetTextureSourceInfo(long internalFormat, unsigned long format, unsigned long type) {
  mInternalFormat = static_cast<std::int32_t>(internalFormat);
  mFormat = static_cast<std::uint32_t>(format);
  mType = static_cast<std::uint32_t>(type);
}

void COpenGLTexture::SetTextureBaseDimensions(unsigned long width, unsigned long height) {
  mBaseWidth = static_cast<std::uint32_t>(width);
  mBaseHeight = static_cast<std::uint32_t>(height);
}

void COpenGLTexture::SetTextureWrapModes(long wrapS, long wrapT) {
  mWrapS = static_cast<std::int32_t>(wrapS);
  mWrapT = static_cast<std::int32_t>(wrapT);
}

GLenum COpenGLTexture::ChooseTarget(unsigned long levels, unsigned long faces, long wrapS, long wrapT,
                                    unsigned long width, unsigned long height) {
  // Checked first, so even a 256 x 256 image gets a rectangle texture when it has one level, one
  // face and clamped edges. With repeating edges the same image becomes a 2D texture, while 300 x
  // 200 falls through to a rectangle at the end.
  if (levels == 1 && faces == 1 && wrapS == GL_CLAMP_TO_EDGE && wrapT == GL_CLAMP_TO_EDGE) {
    return GL_TEXTURE_RECTANGLE_EXT;
  }
  if (faces >= 2) return GL_TEXTURE_CUBE_MAP;
  if (CMathUtilities::IsPowerOf2(static_cast<UInt32>(width)) && CMathUtilities::IsPowerOf2(static_cast<UInt32>(height))) {
    return GL_TEXTURE_2D;
  }
  return GL_TEXTURE_RECTANGLE_EXT;
}

unsigned long COpenGLTexture::CompressedImageSize(unsigned long width, unsigned long height,
                                                  unsigned long bytesPerPixel) {
  // A side shorter than 4 still occupies a whole block: 2 x 2 at 1 byte per pixel gives 1 x 1 x 1
  // x 8 = 8 bytes, and 64 x 32 at 2 gives 16 x 8 x 2 x 8 = 2048.
  return (std::max(width, 4UL) / 4) * (std::max(height, 4UL) / 4) * bytesPerPixel * 8;
}

bool COpenGLTexture::HaveClientStorage() {
  // Looked up once, on the first call; every later texture reuses that answer, whichever context
  // is current.
  static const bool available = COpenGLUtilities::HaveExtension(CString("GL_APPLE_client_storage"));
  return available;
}

void COpenGLTexture::BindTexture() {
  if (mTextureName != 0) {
    mFirstUpload = false;
    glEnable(mTarget);
    glBindTexture(mTarget, mTextureName);
    return;
  }
  mClientStorage = HaveClientStorage();
  mFirstUpload = true;
  // Chosen before the bind below, because a GL texture object keeps the target it is first bound
  // to.
  mTarget = ChooseTarget(mLevels, mFaces, mWrapS, mWrapT, mBaseWidth, mBaseHeight);
  mCompressed = IsCompressedFormat(mFormat);
  glGenTextures(1, &mTextureName);
  // With no name the texture still counts as not created, and the next BindTexture starts over.
  if (mTextureName == 0) return;
  glEnable(mTarget);
  glBindTexture(mTarget, mTextureName);
}

void COpenGLTexture::SetFirstUploadParameters() {
  // Rectangle textures accept neither mipmap filters nor repeating edges, so the recorded wrap
  // modes are not used for them.
  if (mTarget == GL_TEXTURE_RECTANGLE_EXT) {
    glTexParameteri(mTarget, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(mTarget, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(mTarget, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(mTarget, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    return;
  }
  glTexParameteri(mTarget, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  // GL's default minifying filter expects mipmaps; a single-level texture left with it would be
  // incomplete and could not be sampled.
  glTexParameteri(mTarget, GL_TEXTURE_MIN_FILTER, mLevels <= 1 ? GL_NEAREST : GL_NEAREST_MIPMAP_LINEAR);
  glTexParameteri(mTarget, GL_TEXTURE_WRAP_S, mWrapS);
  glTexParameteri(mTarget, GL_TEXTURE_WRAP_T, mWrapT);
}

void COpenGLTexture::SubmitTextureFaceLevelData(unsigned long face, unsigned long level, unsigned long x,
                                                unsigned long y, unsigned long width, unsigned long height,
                                                unsigned long rowLength, const void* data) {
  mRowLength = static_cast<std::uint32_t>(rowLength);
  // Counted in pixels, not bytes, and lets a narrow rectangle be taken out of a wider image; 0
  // means rows are exactly the given width.
  glPixelStorei(GL_UNPACK_ROW_LENGTH, static_cast<GLint>(rowLength));
  const auto compressedSize =
      static_cast<GLsizei>(mCompressed ? CompressedImageSize(width, height, mBytesPerPixel) : 0);
  // The six cube face targets have consecutive values, so face 0 is positive X and face 3 is
  // negative Y. For other targets the face is ignored.
  const GLenum uploadTarget =
      mTarget == GL_TEXTURE_CUBE_MAP ? static_cast<GLenum>(GL_TEXTURE_CUBE_MAP_POSITIVE_X + face) : mTarget;
  const auto glLevel = static_cast<GLint>(level);
  const auto glWidth = static_cast<GLsizei>(width);
  const auto glHeight = static_cast<GLsizei>(height);
  // Only this branch uses x and y; on the first upload the width and height are those of the
  // entire level.
  if (!mFirstUpload) {
    if (mCompressed) {
      COpenGLUtilities::glCompressedTexSubImage2DARB(uploadTarget, glLevel, static_cast<GLint>(x),
                                                     static_cast<GLint>(y), glWidth, glHeight, mFormat,
                                                     compressedSize, data);
    } else {
      glTexSubImage2D(uploadTarget, glLevel, static_cast<GLint>(x), static_cast<GLint>(y), glWidth, glHeight,
                      mFormat, mType, data);
    }
    return;
  }
  if (mTarget == GL_TEXTURE_RECTANGLE_EXT && mClientStorage) {
    glTexParameteri(mTarget, GL_TEXTURE_STORAGE_HINT_APPLE, GL_STORAGE_SHARED_APPLE);
  }
  // GL may now read the caller's memory in place instead of copying it, so the data must stay
  // allocated as long as the texture uses it. The setting is switched off again after the upload
  // so that other textures are not affected.
  if (mClientStorage) glPixelStorei(GL_UNPACK_CLIENT_STORAGE_APPLE, GL_TRUE);
  SetFirstUploadParameters();
  if (mCompressed) {
    COpenGLUtilities::glCompressedTexImage2DARB(uploadTarget, glLevel, mFormat, glWidth, glHeight, 0,
                                                compressedSize, data);
  } else {
    glTexImage2D(uploadTarget, glLevel, mInternalFormat, glWidth, glHeight, 0, mFormat, mType, data);
  }
  if (mClientStorage) glPixelStorei(GL_UNPACK_CLIENT_STORAGE_APPLE, GL_FALSE);
}

void COpenGLTexture::AboutToTouchTextureData() {
  // Without client storage GL has its own copy and no wait is needed. During the first upload the
  // wait is skipped as well.
  if (mTextureName != 0 && mClientStorage && !mFirstUpload) glFinishObjectAPPLE(GL_TEXTURE, static_cast<GLint>(mTextureName));
}
