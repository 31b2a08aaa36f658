// Surface copies into frame buffers, drawn as a textured quad through the
// back buffer's GL context, and the transfers between a back buffer's
// memory and its frame buffer.
#include <algorithm>
#include <cstring>
#include <vector>

#include "CMathUtilities.h"
#include "COpenGLUtilities.h"
#include "DXTCodec.h"
#include "MacWindows.h"
#include "StUnpackAlignment.h"
#include "VxnDirect3DObject.h"
#include "VxnDirect3DSurface.h"
#include "VxnTextureFormat.h"

namespace Vexilon {
namespace {

struct QuadVertex {
  GLfloat x, y, z, u, v;
};
static_assert(sizeof(QuadVertex) == 20, "the quad's arrays step by 20 bytes");

const GLubyte kQuadIndices[4] = {0, 1, 2, 3};

// The texture units whose enable the copy saves, counted on the first
// copy into a frame buffer.
uint32_t TextureUnitCount() {
  static const uint32_t count = std::max<uint32_t>(COpenGLUtilities::GetGLMaxTextureUnits(), 1);
  return count;
}

// The caller's context and viewport, made current again when the copy
// ends however it ends.
class StSavedContext {
 public:
  StSavedContext() : mContext(COpenGLUtilities::GetCurrentContext()) { glGetIntegerv(GL_VIEWPORT, mViewport); }
  ~StSavedContext() {
    COpenGLUtilities::SetCurrentContext(mContext);
    glViewport(mViewport[0], mViewport[1], mViewport[2], mViewport[3]);
  }
  StSavedContext(const StSavedContext&) = delete;
  StSavedContext& operator=(const StSavedContext&) = delete;

 private:
  COpenGLContext* mContext;
  GLint mViewport[4] = {0, 0, 0, 0};
};

// The enables of the texture target on every unit of the current context,
// switched off for the copy and switched back afterwards.
class StTextureUnits {
 public:
  explicit StTextureUnits(GLenum target) : mTarget(target), mEnabled(TextureUnitCount()) {
    for (uint32_t unit = 0; unit < mEnabled.size(); ++unit) {
      glActiveTexture(GL_TEXTURE0 + unit);
      mEnabled[unit] = glIsEnabled(target) == GL_TRUE;
      glDisable(target);
    }
    glActiveTexture(GL_TEXTURE0);
  }
  ~StTextureUnits() {
    for (uint32_t unit = 0; unit < mEnabled.size(); ++unit) {
      if (!mEnabled[unit]) continue;
      glActiveTexture(GL_TEXTURE0 + unit);
      glEnable(mTarget);
    }
    glActiveTexture(GL_TEXTURE0);
    if (!mEnabled[0]) glDisable(mTarget);
  }
  StTextureUnits(const StTextureUnits&) = delete;
  StTextureUnits& operator=(const StTextureUnits&) = delete;

 private:
  GLenum mTarget;
  std::vector<bool> mEnabled;
};

void BindWithLinearFilters(GLenum target, GLuint name) {
  glBindTexture(target, name);
  glTexParameteri(target, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(target, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(target, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(target, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
}

// Whether an image source is uploaded as DXT blocks; a renderer without
// texture compression takes the decoded picture instead.
bool UploadsBlocks(const VxnDirect3DSurface& surface) {
  return VxnFormatIsDXT(surface.GetSurfaceFormat()) && VxnDirect3DObject::HaveTextureCompression();
}

struct ReadBackFormat {
  GLenum format, type;
};

// How glReadPixels writes each back-buffer format; {0, 0} for formats it
// cannot write.
ReadBackFormat ReadBackFormatOf(VxnSurfaceFormat format) {
  switch (format) {
    case kVxnFormatR8G8B8: return {GL_RGB, GL_UNSIGNED_BYTE};
    case kVxnFormatA8R8G8B8:
    case kVxnFormatX8R8G8B8: return {GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV};
    case kVxnFormatR5G6B5: return {GL_RGB, GL_UNSIGNED_SHORT_5_6_5};
    case kVxnFormatA1R5G5B5:
    case kVxnFormatX1R5G5B5: return {GL_BGRA, GL_UNSIGNED_SHORT_1_5_5_5_REV};
    case kVxnFormatA4R4G4B4:
    case kVxnFormatX4R4G4B4: return {GL_BGRA, GL_UNSIGNED_SHORT_4_4_4_4_REV};
    case kVxnFormatR3G3B2: return {GL_RGB, GL_UNSIGNED_BYTE_3_3_2};
    case kVxnFormatA8: return {GL_ALPHA, GL_UNSIGNED_BYTE};
    case kVxnFormatA2B10G10R10: return {GL_BGRA, GL_UNSIGNED_INT_2_10_10_10_REV};
    default: return {0, 0};
  }
}

// GL takes row alignments of 1, 2, 4 and 8 only: 3-byte pixels are packed
// at byte alignment so that the rows fit the memory exactly.
GLint PackAlignment(uint32_t bytesPerElement) {
  return bytesPerElement == 2 || bytesPerElement == 4 || bytesPerElement == 8 ? GLint(bytesPerElement) : 1;
}

GLint WindowContentHeight(WindowRef window) {
  Rect content{};
  if (window == nullptr || GetWindowBounds(window, kWindowContentRgn, &content) != noErr) return 0;
  return content.bottom - content.top;
}

void FlipRows(uint8_t* memory, uint32_t rowBytes, uint32_t height) {
  std::vector<uint8_t> scratch(rowBytes);
  for (uint32_t row = 0; row < height / 2; ++row) {
    uint8_t* top = memory + size_t{row} * rowBytes;
    uint8_t* bottom = memory + size_t{height - 1 - row} * rowBytes;
    std::memcpy(scratch.data(), top, rowBytes);
    std::memcpy(top, bottom, rowBytes);
    std::memcpy(bottom, scratch.data(), rowBytes);
  }
}

// Draws the texture on unit 0 as the destination rectangle, with the
// model-view matrix mapping pixels (origin top-left) to clip space. The
// corners sit on pixel edges, so that each pixel centre samples a texel
// centre and a copy of equal size is exact under linear filtering.
void DrawQuad(const CGRect& to, uint32_t width, uint32_t height, const GLfloat u[2], const GLfloat v[2]) {
  const GLfloat left = GLfloat(to.origin.x), top = GLfloat(to.origin.y);
  const GLfloat right = left + GLfloat(to.size.width), bottom = top + GLfloat(to.size.height);
  const QuadVertex quad[4] = {{left, top, 0, u[0], v[0]},
                              {right, top, 0, u[1], v[0]},
                              {right, bottom, 0, u[1], v[1]},
                              {left, bottom, 0, u[0], v[1]}};
  GLint arrayBuffer = 0;
  glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &arrayBuffer);
  glBindBuffer(GL_ARRAY_BUFFER, 0);
  glColor3f(1, 1, 1);
  glMatrixMode(GL_PROJECTION);
  glPushMatrix();
  glLoadIdentity();
  glMatrixMode(GL_MODELVIEW);
  glPushMatrix();
  glLoadIdentity();
  glScalef(2.0f / GLfloat(width), -2.0f / GLfloat(height), 1);
  glTranslatef(-GLfloat(width) / 2, -GLfloat(height) / 2, 0);
  glDisable(GL_LIGHTING);
  glEnableClientState(GL_VERTEX_ARRAY);
  glVertexPointer(3, GL_FLOAT, sizeof(QuadVertex), &quad[0].x);
  glClientActiveTexture(GL_TEXTURE0);
  glEnableClientState(GL_TEXTURE_COORD_ARRAY);
  glTexCoordPointer(2, GL_FLOAT, sizeof(QuadVertex), &quad[0].u);
  glDrawElements(GL_QUADS, 4, GL_UNSIGNED_BYTE, kQuadIndices);
  glDisableClientState(GL_TEXTURE_COORD_ARRAY);
  glDisableClientState(GL_VERTEX_ARRAY);
  glPopMatrix();
  glMatrixMode(GL_PROJECTION);
  glPopMatrix();
  glMatrixMode(GL_MODELVIEW);
  glBindBuffer(GL_ARRAY_BUFFER, GLuint(arrayBuffer));
}

}  // namespace

void VxnDirect3DSurface::DeleteCopyTexture() {
  if (mCopyTexture.name != 0) glDeleteTextures(1, &mCopyTexture.name);
  mCopyTexture = CopyTexture{};
  mClientStorage = false;
}

void VxnDirect3DSurface::WaitForClientStorage() {
  if (!mClientStorage || mCopyTexture.name == 0) return;
  using FinishObject = void (*)(GLenum, GLint);
  static const auto finishObject =
      reinterpret_cast<FinishObject>(COpenGLUtilities::GetExtensionProc(CString("glFinishObjectAPPLE")));
  if (finishObject != nullptr)
    finishObject(GL_TEXTURE, GLint(mCopyTexture.name));
  else
    glFinish();
}

// The source's copy texture, large enough for what the copy uploads: the
// rectangle of a frame buffer, the whole of an image surface (so that a
// source rectangle is honoured by the texture coordinates). A texture of
// the wrong target or too small is replaced.
bool VxnDirect3DSurface::PrepareCopyTexture(VxnDirect3DSurface& source, const CGRect& sourceRect, bool& fresh) {
  const bool frameBuffer = source.SurfaceIsBackBuffer();
  const uint32_t needWidth = frameBuffer ? uint32_t(sourceRect.size.width) : source.mWidth;
  const uint32_t needHeight = frameBuffer ? uint32_t(sourceRect.size.height) : source.mHeight;
  // Compressed images cannot live in rectangle textures.
  const bool rectangle = COpenGLUtilities::AllowRectangleTextures() && (frameBuffer || !UploadsBlocks(source));
  const GLenum target = rectangle ? GLenum(GL_TEXTURE_RECTANGLE_EXT) : GLenum(GL_TEXTURE_2D);
  CopyTexture& texture = source.mCopyTexture;
  fresh = texture.name == 0 || texture.target != target || texture.width < needWidth || texture.height < needHeight;
  if (!fresh) return true;
  source.DeleteCopyTexture();
  glGenTextures(1, &texture.name);
  if (texture.name == 0) return false;
  texture.target = target;
  if (rectangle) {
    texture.width = needWidth;
    texture.height = needHeight;
  } else {
    const uint32_t side = std::max(CMathUtilities::NextPowerOf2(std::max(needWidth, 1u)),
                                   CMathUtilities::NextPowerOf2(std::max(needHeight, 1u)));
    texture.width = texture.height = side;
  }
  return true;
}

// Copies the rectangle of this back buffer's frame into the copy texture,
// then leaves this context as it found it but for the texture.
bool VxnDirect3DSurface::CopyFrameBufferIntoTexture(const CGRect& sourceRect, bool fresh) {
  if (mContext == nullptr) return false;
  COpenGLUtilities::SetCurrentContext(mContext);
  glViewport(0, 0, GLsizei(mWidth), GLsizei(mHeight));
  const GLenum target = mCopyTexture.target;
  BindWithLinearFilters(target, mCopyTexture.name);
  if (fresh)
    glTexImage2D(target, 0, GL_RGBA8, GLsizei(mCopyTexture.width), GLsizei(mCopyTexture.height), 0, GL_BGRA,
                 GL_UNSIGNED_INT_8_8_8_8_REV, nullptr);
  glFlush();
  GLint readBuffer = GL_BACK;
  glGetIntegerv(GL_READ_BUFFER, &readBuffer);
  glReadBuffer(GL_BACK);
  const GLint width = GLint(sourceRect.size.width), height = GLint(sourceRect.size.height);
  const GLint y = GLint(mHeight) - (height + GLint(sourceRect.origin.y));
  glCopyTexSubImage2D(target, 0, 0, 0, GLint(sourceRect.origin.x), y, width, height);
  glReadBuffer(GLenum(readBuffer));
  glDisable(target);
  return true;
}

// Uploads this image surface (the whole of it) into its copy texture,
// which is bound: DXT blocks as they are where the renderer takes them,
// else the pixels (DXT and P8 decoded).
void VxnDirect3DSurface::UploadIntoCopyTexture(bool fresh) {
  const StUnpackAlignment alignment;
  if (UploadsBlocks(*this)) {
    UploadBlocksIntoCopyTexture(fresh);
    return;
  }
  const bool decoded = VxnFormatIsDXT(mFormat) || mFormat == kVxnFormatP8;
  const CImageBuffer* image = decoded ? DecodedImage() : nullptr;
  const void* pixels = decoded ? (image != nullptr ? image->GetData() : nullptr) : CurrentMemory();
  UploadPixelsIntoCopyTexture(fresh, pixels, IdentifyTextureFormat(decoded ? kVxnFormatA8R8G8B8 : mFormat),
                              decoded ? mWidth * 4 : mBytesPerRow);
  if (VxnFormatIsDXT(mFormat)) ReleaseImageBuffer();
}

void VxnDirect3DSurface::UploadBlocksIntoCopyTexture(bool fresh) {
  const GLenum target = mCopyTexture.target;
  const VxnTextureFormat format = IdentifyTextureFormat(mFormat);
  if (fresh) {
    const std::vector<uint8_t> empty(DXTImageBytes(mFormat, mCopyTexture.width, mCopyTexture.height));
    COpenGLUtilities::glCompressedTexImage2DARB(target, 0, format.format, GLsizei(mCopyTexture.width),
                                                GLsizei(mCopyTexture.height), 0, GLsizei(empty.size()),
                                                empty.data());
  }
  // The memory holds whole blocks: the upload covers them all.
  const uint32_t width = (mWidth + 3) & ~3u, height = (mHeight + 3) & ~3u;
  if (const void* blocks = CurrentMemory())
    COpenGLUtilities::glCompressedTexSubImage2DARB(target, 0, 0, 0, GLsizei(width), GLsizei(height), format.format,
                                                   GLsizei(DXTImageBytes(mFormat, width, height)), blocks);
}

// A new rectangle texture takes the pixels as its image (in place, with
// client storage); a new 2D texture, larger than the picture, starts
// transparent black so that filtering at the picture's edges blends with
// nothing undefined, and takes the pixels as a sub-image, as reused
// textures do.
void VxnDirect3DSurface::UploadPixelsIntoCopyTexture(bool fresh, const void* pixels, const VxnTextureFormat& format,
                                                     uint32_t rowBytes) {
  const GLenum target = mCopyTexture.target;
  const GLsizei width = GLsizei(mCopyTexture.width), height = GLsizei(mCopyTexture.height);
  if (fresh && target == GL_TEXTURE_RECTANGLE_EXT) {
    const bool clientStorage = pixels != nullptr && format.unit == mBytesPerElement && UseClientStorage();
    if (clientStorage) {
      glTexParameteri(target, GL_TEXTURE_STORAGE_HINT_APPLE, GL_STORAGE_SHARED_APPLE);
      glPixelStorei(GL_UNPACK_CLIENT_STORAGE_APPLE, GL_TRUE);
      mClientStorage = true;
    }
    glPixelStorei(GL_UNPACK_ROW_LENGTH, GLint(rowBytes / format.unit));
    glTexImage2D(target, 0, format.internalFormat, width, height, 0, format.format, format.type, pixels);
    if (clientStorage) glPixelStorei(GL_UNPACK_CLIENT_STORAGE_APPLE, GL_FALSE);
    return;
  }
  if (fresh) {
    const std::vector<uint8_t> empty(size_t(width) * size_t(height) * format.unit);
    glTexImage2D(target, 0, format.internalFormat, width, height, 0, format.format, format.type, empty.data());
  }
  if (pixels == nullptr) return;
  glPixelStorei(GL_UNPACK_ROW_LENGTH, GLint(rowBytes / format.unit));
  glTexSubImage2D(target, 0, 0, 0, GLsizei(mWidth), GLsizei(mHeight), format.format, format.type, pixels);
}

bool VxnDirect3DSurface::CopyOnGPU(VxnDirect3DSurface& source, const CGRect& sourceRect, const CGRect& destRect) {
  if (mContext == nullptr) return true;
  const StSavedContext saved;
  COpenGLUtilities::SetCurrentContext(mContext);
  bool fresh = false;
  if (!PrepareCopyTexture(source, sourceRect, fresh)) return false;
  const CopyTexture& texture = source.mCopyTexture;
  const StTextureUnits units(texture.target);
  glViewport(0, 0, GLsizei(mWidth), GLsizei(mHeight));
  const bool frameBuffer = source.SurfaceIsBackBuffer();
  if (frameBuffer) {
    if (!source.CopyFrameBufferIntoTexture(sourceRect, fresh)) return false;
    COpenGLUtilities::SetCurrentContext(mContext);
    glViewport(0, 0, GLsizei(mWidth), GLsizei(mHeight));
  }
  BindWithLinearFilters(texture.target, texture.name);
  glEnable(texture.target);
  if (!frameBuffer && (fresh || source.Touched())) {
    source.UploadIntoCopyTexture(fresh);
    source.SetTouched(false);
  }
  // Texture coordinates of the source rectangle: pixels in a rectangle
  // texture, fractions of the allocated size in a 2D one. A frame buffer's
  // rows arrive bottom row first.
  const CGFloat originX = frameBuffer ? 0 : sourceRect.origin.x, originY = frameBuffer ? 0 : sourceRect.origin.y;
  const bool pixelSpace = texture.target == GL_TEXTURE_RECTANGLE_EXT;
  const GLfloat scaleU = pixelSpace ? 1.0f : 1.0f / GLfloat(texture.width);
  const GLfloat scaleV = pixelSpace ? 1.0f : 1.0f / GLfloat(texture.height);
  const GLfloat u[2] = {GLfloat(originX) * scaleU, GLfloat(originX + sourceRect.size.width) * scaleU};
  GLfloat v[2] = {GLfloat(originY) * scaleV, GLfloat(originY + sourceRect.size.height) * scaleV};
  if (frameBuffer) std::swap(v[0], v[1]);
  DrawQuad(destRect, mWidth, mHeight, u, v);
  COpenGLUtilities::CheckForError();
  return true;
}

void* VxnDirect3DSurface::GetBackBufferData() {
  if (!SurfaceIsBackBuffer()) return nullptr;
  mMemoryCurrent = true;
  AdjustBufferSize();
  if (GetBufferSize() == 0) return nullptr;
  auto* memory = static_cast<uint8_t*>(mMemory.GetBufferData(0));
  const ReadBackFormat read = ReadBackFormatOf(mFormat);
  if (mContext == nullptr || read.format == 0) return memory;
  {
    const StSavedContext saved;
    COpenGLUtilities::SetCurrentContext(mContext);
    glFlush();
    // The window shows the frame buffer's top rows; without a window (or
    // in a smaller one) the read starts at the frame buffer's bottom row.
    const GLint start = std::max(WindowContentHeight(mWindow) - GLint(mHeight), 0);
    GLint alignment = 4;
    glGetIntegerv(GL_PACK_ALIGNMENT, &alignment);
    glPixelStorei(GL_PACK_ALIGNMENT, PackAlignment(mBytesPerElement));
    glReadPixels(0, start, GLsizei(mWidth), GLsizei(mHeight), read.format, read.type, memory);
    glPixelStorei(GL_PACK_ALIGNMENT, alignment);
    COpenGLUtilities::CheckForError();
  }
  FlipRows(memory, mBytesPerRow, mHeight);
  return memory;
}

void VxnDirect3DSurface::UpdateBackBufferData() {
  if (!SurfaceIsBackBuffer() || !mMemoryCurrent || GetBufferSize() == 0) return;
  VxnDirect3DSurface temporary(mMemory.GetBufferData(0), mWidth, mHeight, mBytesPerRow, mFormat);
  CopySurfaceFromSurface(&temporary, nullptr, nullptr, kIFCopy);
  SetTouched(false);
}

}  // namespace Vexilon
