/*
 * Turns the surfaces of a Direct3D texture's faces and levels into a GL texture and keeps it in
 * step with them. InitializeTexture picks the GL target first, as the number of levels and any
 * reduction follow from it, then makes surfaces that share one dirty mask. GetGLTexture uploads
 * when the name is missing or the mask has bits set, either through the library texture or level
 * by level with direct GL calls. Render targets follow their own route from the frame buffer.
 * Paletted textures are created there too, but get their colours from SubmitWithPalette.
 */
#include "VxnDirect3DTexture.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "CMathUtilities.h"
#include "COpenGLUtilities.h"
#include "VxnDirect3DConfig.h"
#include "VxnDirect3DDevice8.h"
#include "MacWindows.h"
#include "VxnDirect3DObject.h"
#include "StUnpackAlignment.h"
#include "VxnTextureFormat.h"
#include "WinRegistry.h"

namespace Vexilon {
namespace {

// Clearing the lowest set bit leaves 0 only for a power of two: 8 & 7 is 0, 12 & 11 is 8. Zero
// would pass that test, so it is refused first.
bool IsPowerOfTwo(uint32_t n) { return n != 0 && (n & (n - 1)) == 0; }

// Sides that are not powers of two are reduced to the one below.
uint32_t PowerOfTwoAtMost(uint32_t n) { return IsPowerOfTwo(n) ? n : CMathUtilities::NextPowerOf2(n) / 2; }

// The part of a level a touched surface changed (clipped to the level), or
// the whole level.
struct Region {
  uint32_t x = 0, y = 0, width = 0, height = 0;
};

Region UploadRegion(const VxnDirect3DSurface& surface, uint32_t width, uint32_t height, bool whole) {
  if (whole || !surface.Touched()) return {0, 0, width, height};
  const CGRect& touched = surface.TouchedRect();
  // Clipping is needed in ordinary use: a 2x2 compressed level is held, and marked, as 4x4. On a
  // 64-pixel width, a mark from 60 to 70 gives left 60, right 64 and width 4; one wholly outside
  // gives 0.
  const uint32_t left = std::min(uint32_t(std::max<CGFloat>(touched.origin.x, 0)), width);
  const uint32_t top = std::min(uint32_t(std::max<CGFloat>(touched.origin.y, 0)), height);
  const uint32_t right = std::min(uint32_t(std::max<CGFloat>(touched.origin.x + touched.size.width, 0)), width);
  const uint32_t bottom = std::min(uint32_t(std::max<CGFloat>(touched.origin.y + touched.size.height, 0)), height);
  return {left, top, std::max(right, left) - left, std::max(bottom, top) - top};
}

}  // namespace

// One level on its way to GL: the pixels (the level's memory, its decoded
// picture or a reduced copy), how GL reads them and what part to send.
struct VxnDirect3DTexture::LevelUpload {
  GLenum target;
  GLint level;
  uint32_t width, height;
  const void* data;
  uint32_t rowBytes;
  VxnTextureFormat format;
  Region region;
};

// Asked once: the extension, unless the setting of its name says otherwise.
bool VxnDirect3DTexture::HasRectangleExt() {
  if (!mCheckedRectangleExt) {
    const char* const kExtension = "GL_EXT_texture_rectangle";
    mHasRectangleExt = COpenGLUtilities::HaveExtension(CString(kExtension));
    Wyndle::GetRegistryFlag(HKEY_CURRENT_USER, kDirect3DConfigKey, kExtension, mHasRectangleExt);
    mCheckedRectangleExt = true;
  }
  return mHasRectangleExt;
}

VxnDirect3DTexture::~VxnDirect3DTexture() {
  // A drawable still attached would go on filling the name once reused.
  if (mSurfaceTextureAttached && mTextureName != 0 && aglGetCurrentContext() != nullptr) {
    glBindTexture(mTarget, mTextureName);
    aglSurfaceTexture(aglGetCurrentContext(), mTarget, GL_RGBA, nullptr);
  }
  // A name taken from the library texture stays with that object; only names generated here are
  // deleted.
  if (mTextureName != 0 && mTextureName != mLibraryTexture.GetTextureID()) glDeleteTextures(1, &mTextureName);
  for (VxnDirect3DSurface*& surface : mSurfaces) {
    if (surface == nullptr) continue;
    // A surface can outlive the texture when others hold a count on it, and must not write into
    // this object's mask then.
    surface->SetTextureSurfaceTouchedPtr(nullptr, 0);
    surface->Release();
    surface = nullptr;
  }
  mFlipBuffer.reset();
  if (mRenderTargetWindow != nullptr) DisposeWindow(mRenderTargetWindow);
}

bool VxnDirect3DTexture::InitializeTexture(uint32_t width, uint32_t height, uint32_t levels, VxnTextureType type,
                                           VxnSurfaceFormat format) {
  if (width == 0 || height == 0 || width > kMaxSurfaceSide || height > kMaxSurfaceSide) return false;
  ChooseRenderTargetMethod();
  mType = type;
  mWidth = width;
  mHeight = height;
  mFormat = format;
  mCube = type == kVxnTextureCube;
  mRenderTarget = type == kVxnTextureRenderTarget;
  mFaceCount = mCube ? kMaxFaces : 1;
  ChooseTarget();
  // A rectangle texture has no mipmaps, so it gets one level whatever was asked.
  if (mRenderTarget)
    CreateRenderTarget();
  else
    MakeLevels(mTarget == GL_TEXTURE_RECTANGLE_EXT ? 1 : levels);
  return mLevelCount > 0;
}

// Cube maps are cube maps; render targets that show their drawable are
// rectangle textures where those exist; sides that are powers of two make
// a 2D texture;
// other sides a rectangle texture where those exist and are allowed (not
// for DXT blocks, which rectangle textures cannot hold), else a 2D texture
// whose levels are reduced to powers of two on upload.
void VxnDirect3DTexture::ChooseTarget() {
  mReduceToPowerOfTwo = false;
  if (mCube) {
    mTarget = GL_TEXTURE_CUBE_MAP;
  } else if (mRenderTarget && mRenderTargetMethod == kRenderTargetSurfaceTexture && HasRectangleExt()) {
    mTarget = GL_TEXTURE_RECTANGLE_EXT;  // the drawable's own size, whatever it is
  } else if (IsPowerOfTwo(mWidth) && IsPowerOfTwo(mHeight)) {
    mTarget = GL_TEXTURE_2D;
  } else if (HasRectangleExt() && COpenGLUtilities::AllowRectangleTextures() && !VxnFormatIsDXT(mFormat)) {
    mTarget = GL_TEXTURE_RECTANGLE_EXT;
  } else {
    mTarget = GL_TEXTURE_2D;
    mReduceToPowerOfTwo = true;
  }
}

// Halves each side but not below 1: 8x2 gives 8x2, 4x1, 2x1 and 1x1. A count of 1 stops after the
// first level; any other runs on to 1x1 or kMaxLevels. A surface that cannot be made ends its
// face, so lookups within range can still find null.
void VxnDirect3DTexture::MakeLevels(uint32_t levels) {
  uint32_t made = 0;
  for (uint32_t face = 0; face < mFaceCount; ++face) {
    uint32_t width = mWidth, height = mHeight;
    for (uint32_t level = 0; level < kMaxLevels; ++level) {
      VxnDirect3DSurface* surface = CreateTextureSurface(width, height);
      if (surface == nullptr) break;
      surface->AddRef();
      // The bit is the level's, not the face's: a change to one cube face sends that level again
      // for all of them.
      surface->SetTextureSurfaceTouchedPtr(&mDirtyMask, level);
      mSurfaces[face * kMaxLevels + level] = surface;
      made = std::max(made, level + 1);
      if ((width == 1 && height == 1) || levels == 1) break;
      width = std::max(width / 2, 1u);
      height = std::max(height / 2, 1u);
    }
  }
  mLevelCount = std::max(mLevelCount, made);
}

VxnDirect3DSurface* VxnDirect3DTexture::GetFaceLevelSurface(uint32_t face, uint32_t level) const {
  // The slots of all faces lie in one array, so a level of kMaxLevels would read the next face's
  // first slot.
  if (face >= mFaceCount || level >= mLevelCount || level >= kMaxLevels) return nullptr;
  return mSurfaces[face * kMaxLevels + level];
}

void VxnDirect3DTexture::AboutToTouchTextureData() {
  if (mUseCOpenGLTexture) mLibraryTexture.AboutToTouchTextureData();
}

GLuint VxnDirect3DTexture::GetGLTexture() {
  if (mRenderTarget) return RenderTargetGLTexture();
  // Changed P8 indices are left to SubmitWithPalette, which has the colours and clears the mask;
  // only the missing texture itself is made here.
  if (mTextureName != 0 && (mDirtyMask == 0 || mFormat == kVxnFormatP8)) return mTextureName;
  CreateGLTexture();
  return mTextureName;
}

// A render target's image is brought from its frame buffer at every bind;
// the read-back method reads it into the level's memory and uploads that.
GLuint VxnDirect3DTexture::RenderTargetGLTexture() {
  if (TextureFromRenderTarget()) return mTextureName;
  if (mUseCOpenGLTexture) return mTextureName;  // that upload path never reads the frame buffer back
  if (mSurfaces[0]->GetBackBufferData() == nullptr) return mTextureName;
  mDirtyMask |= 1u;
  CreateGLTexture();
  return mTextureName;
}

void VxnDirect3DTexture::CreateGLTexture() {
  mUpdateInProgress = true;
  if (mUseCOpenGLTexture)
    CreateGLTextureThroughLibrary();
  else
    CreateGLTextureDirectly();
  // Only the mask is cleared. The surfaces stay touched, because UploadLevel takes an untouched
  // lower level as never written and would make it again from the one above, over the game's
  // pixels. Their touched rectangles therefore keep growing, and a later upload sends the union of
  // the marks so far.
  mDirtyMask = 0;
  mUpdateInProgress = false;
}

void VxnDirect3DTexture::CreateGLTextureThroughLibrary() {
  const VxnTextureFormat format = IdentifyTextureFormat(mFormat);
  const bool fresh = !mLibraryTexture.TextureExists();
  if (fresh) {
    mLibraryTexture.SetTextureSourceInfo(format.internalFormat, format.format, format.type);
    mLibraryTexture.SetTextureLevels(mLevelCount);
    mLibraryTexture.SetTextureFaces(mFaceCount);
    mLibraryTexture.SetTextureBaseDimensions(mWidth, mHeight);
    mLibraryTexture.SetTextureBytesPerPixel(format.unit);
    mLibraryTexture.SetTextureWrapModes(mWrapS, mWrapT);
  }
  mLibraryTexture.BindTexture();
  const StUnpackAlignment alignment;
  const uint32_t dirty = mDirtyMask;
  for (uint32_t face = 0; face < mFaceCount; ++face) {
    uint32_t width = mWidth, height = mHeight;
    for (uint32_t level = 0; level < mLevelCount; ++level) {
      VxnDirect3DSurface* surface = GetFaceLevelSurface(face, level);
      if (surface == nullptr) break;
      const auto* data = static_cast<const uint8_t*>(surface->GetBufferData(0));
      if (data != nullptr && (fresh || (dirty & (1u << level)) != 0)) {
        const Region region = UploadRegion(*surface, width, height, fresh);
        const uint32_t rowLength = surface->GetBytesPerRow() / format.unit;
        data += size_t{region.y} * surface->GetBytesPerRow() + size_t{region.x} * format.unit;
        mLibraryTexture.SubmitTextureFaceLevelData(face, level, region.x, region.y, region.width, region.height,
                                                   rowLength, data);
      }
      width = std::max(width / 2, 1u);
      height = std::max(height / 2, 1u);
    }
  }
  if (fresh) {
    mTextureName = GLuint(mLibraryTexture.GetTextureID());
    mTarget = GLenum(mLibraryTexture.GetTextureType());
  }
}

void VxnDirect3DTexture::CreateGLTextureDirectly() {
  // A name GL does not know in the current context counts as missing, so a new one is made and all
  // levels are sent.
  const bool fresh = mTextureName == 0 || glIsTexture(mTextureName) != GL_TRUE;
  if (fresh) {
    mTextureName = 0;
    glGenTextures(1, &mTextureName);
    // The caller still clears the dirty mask, but no change is forgotten: with name 0 the next
    // request is fresh and sends all levels.
    if (mTextureName == 0) return;
  }
  glEnable(mTarget);
  glBindTexture(mTarget, mTextureName);
  const StUnpackAlignment alignment;
  // Copied because making a missing level during the loop can set bits in mDirtyMask, which must
  // not change what the later faces send.
  const uint32_t dirty = mDirtyMask;
  for (uint32_t face = 0; face < mFaceCount; ++face) {
    uint32_t width = mWidth, height = mHeight;
    for (uint32_t level = 0; level < mLevelCount && GetFaceLevelSurface(face, level) != nullptr; ++level) {
      if (fresh || (dirty & (1u << level)) != 0) UploadLevel(face, level, width, height, fresh);
      width = std::max(width / 2, 1u);
      height = std::max(height / 2, 1u);
    }
  }
}

// Levels must come in ascending order, as an unwritten one is scaled from the level above, which
// has to be filled by then. The source is the surface itself or a reduced copy, and it goes to GL
// as blocks, as the decoded picture or as plain pixels. Missing memory or a failed reduction
// leaves the level unsent.
void VxnDirect3DTexture::UploadLevel(uint32_t face, uint32_t level, uint32_t width, uint32_t height, bool fresh) {
  VxnDirect3DSurface* surface = GetFaceLevelSurface(face, level);
  // A level the game never wrote is made from the one above (once: the
  // copy marks it touched).
  if (level > 0 && !surface->Touched())
    surface->CopySurfaceFromSurface(GetFaceLevelSurface(face, level - 1), nullptr, nullptr, kIFScaleBox);
  std::unique_ptr<VxnDirect3DSurface> reduced;
  VxnDirect3DSurface* source = surface;
  // Each level is reduced by itself and the chain still fits: 100 becomes 64 and its next level,
  // 50, becomes 32.
  if (mReduceToPowerOfTwo && (!IsPowerOfTwo(width) || !IsPowerOfTwo(height))) {
    width = PowerOfTwoAtMost(width);
    height = PowerOfTwoAtMost(height);
    reduced = std::make_unique<VxnDirect3DSurface>();
    if (!reduced->InitImageSurface(width, height, 0, mFormat, false) ||
        !reduced->CopySurfaceFromSurface(surface, nullptr, nullptr, kIFScaleLinear))
      return;
    source = reduced.get();
  }
  // GL numbers the six face targets one after another from positive X, so the face index must
  // follow +X, -X, +Y, -Y, +Z, -Z.
  const GLenum target = mCube ? GLenum(GL_TEXTURE_CUBE_MAP_POSITIVE_X + face) : mTarget;
  const VxnTextureFormat format = IdentifyTextureFormat(mFormat);
  if (VxnFormatIsDXT(mFormat) && VxnDirect3DObject::HaveTextureCompression()) {
    // All blocks are sent even for a small change, since a touched rectangle need not lie on 4x4
    // block borders.
    const void* blocks = source->GetBufferData(0);
    const auto size = GLsizei(DXTImageBytes(mFormat, width, height));
    if (blocks == nullptr) return;
    if (fresh)
      COpenGLUtilities::glCompressedTexImage2DARB(target, GLint(level), GLenum(format.internalFormat),
                                                  GLsizei(width), GLsizei(height), 0, size, blocks);
    else
      COpenGLUtilities::glCompressedTexSubImage2DARB(target, GLint(level), 0, 0, GLsizei(width), GLsizei(height),
                                                     format.format, size, blocks);
  } else if (VxnFormatIsDXT(mFormat) || mFormat == kVxnFormatP8) {
    // The decoded picture: the palette's colours (opaque white without
    // one) or the decoded blocks.
    const CImageBuffer* image = source->GetImageBuffer();
    if (image == nullptr) return;
    // The region comes from the source actually sent: a reduced copy was touched whole by the
    // copy, whereas the original's marks are in unreduced pixels.
    UploadPixels({target, GLint(level), width, height, image->GetData(), image->GetRowBytes(),
                  IdentifyTextureFormat(kVxnFormatA8R8G8B8), UploadRegion(*source, width, height, fresh)},
                 fresh);
  } else {
    const void* data = source->GetBufferData(0);
    if (data == nullptr) return;
    UploadPixels({target, GLint(level), width, height, data, source->GetBytesPerRow(), format,
                  UploadRegion(*source, width, height, fresh)},
                 fresh);
  }
  COpenGLUtilities::CheckForError();
}

// Conversion works on the whole level even when only a region is sent, so the region's offsets
// keep their meaning under the new pitch. Expanding takes precedence over repacking. If either
// fails, data and pitch are unchanged and the pixels go out as they were.
void VxnDirect3DTexture::UploadPixels(const LevelUpload& upload, bool fresh) {
  VxnTextureFormat format = upload.format;
  const void* data = upload.data;
  uint32_t rowBytes = upload.rowBytes;
  // Some drivers misread 4-4-4-4 rows with a row length of their own.
  const bool forceRepack =
      format.type == GL_UNSIGNED_SHORT_4_4_4_4_REV && rowBytes / format.unit != upload.width;
  const CImageBuffer view(upload.width, upload.height, format.imageBufferFormat, rowBytes, data);
  if (VxnDirect3DDevice8::GetExpandTextures()) {
    if (ExpandTexture(view, mConversionMemory, data, rowBytes))
      format = VxnTextureFormat{GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE, kIBFormatARGB8888, 4};
  } else if (VxnDirect3DDevice8::GetRepackTextures() || forceRepack) {
    RepackTexture(view, mConversionMemory, data, rowBytes);
  }
  glPixelStorei(GL_UNPACK_ROW_LENGTH, GLint(rowBytes / format.unit));
  if (fresh) {
    glTexImage2D(upload.target, upload.level, format.internalFormat, GLsizei(upload.width), GLsizei(upload.height), 0,
                 format.format, format.type, data);
    return;
  }
  const Region& region = upload.region;
  // For a region at (8, 2), a pitch of 512 and 2-byte pixels, the first byte is at 2 * 512 + 8 * 2
  // = 1040.
  const auto* start =
      static_cast<const uint8_t*>(data) + size_t{region.y} * rowBytes + size_t{region.x} * format.unit;
  glTexSubImage2D(upload.target, upload.level, GLint(region.x), GLint(region.y), GLsizei(region.width),
                  GLsizei(region.height), format.format, format.type, start);
}

// Needs a texture that GetGLTexture has already made, because glTexSubImage2D only overwrites
// existing storage. A level is sent whole, as a new palette can change all its pixels.
void VxnDirect3DTexture::SubmitWithPalette(uint32_t paletteId, const uint32_t* palette) {
  mUpdateInProgress = true;
  glEnable(mTarget);
  glBindTexture(mTarget, mTextureName);
  const StUnpackAlignment alignment;
  for (uint32_t face = 0; face < mFaceCount; ++face) {
    const GLenum target = mCube ? GLenum(GL_TEXTURE_CUBE_MAP_POSITIVE_X + face) : mTarget;
    uint32_t width = mWidth, height = mHeight;
    for (uint32_t level = 0; level < mLevelCount; ++level) {
      VxnDirect3DSurface* surface = GetFaceLevelSurface(face, level);
      // A level already showing this palette ends its face: the smaller levels are expected to
      // have been expanded along with it. While any dirty bit is set, this shortcut is off and the
      // expansion is forced.
      if (surface == nullptr || (surface->CurrentlyUsingPaletteUniqueId(paletteId) && mDirtyMask == 0)) break;
      const CImageBuffer* image = surface->GetUpdatedPalettedImageBuffer(paletteId, palette, mDirtyMask != 0);
      // A level reduced to a power of two has no expanded picture of its
      // size: it keeps what the last full upload gave it.
      if (image != nullptr && image->GetWidth() == width && image->GetHeight() == height) {
        glPixelStorei(GL_UNPACK_ROW_LENGTH, GLint(image->GetRowBytes() / 4));
        glTexSubImage2D(target, GLint(level), 0, 0, GLsizei(width), GLsizei(height), GL_BGRA,
                        GL_UNSIGNED_INT_8_8_8_8_REV, image->GetData());
        COpenGLUtilities::CheckForError();
      }
      width = std::max(width / 2, 1u);
      height = std::max(height / 2, 1u);
    }
  }
  mDirtyMask = 0;
  mUpdateInProgress = false;
}

// Closes the gaps between rows: 3 pixels of 2 bytes at a pitch of 8 move from offsets 0, 8, 16 to
// 0, 6, 12. On success data points into memory, valid until that is resized or reused; on failure
// data and rowBytes are unchanged.
bool VxnDirect3DTexture::RepackTexture(const CImageBuffer& view, CMemBuffer& memory, const void*& data,
                                       uint32_t& rowBytes) {
  const uint32_t pixelBytes = view.GetPixelBytes();
  const size_t packedRow = size_t{view.GetWidth()} * pixelBytes;
  if (pixelBytes == 0 || !memory.GrowBufferToSize(static_cast<unsigned long>(packedRow * view.GetHeight()), false))
    return false;
  auto* packed = static_cast<uint8_t*>(memory.GetBufferData(0));
  for (uint32_t y = 0; y < view.GetHeight(); ++y)
    std::memmove(packed + y * packedRow, static_cast<const uint8_t*>(data) + size_t{y} * rowBytes, packedRow);
  data = packed;
  rowBytes = static_cast<uint32_t>(packedRow);
  return true;
}

// Each pixel becomes the bytes R, G, B, A in memory, which GL reads as
// GL_RGBA with GL_UNSIGNED_BYTE on any host.
bool VxnDirect3DTexture::ExpandTexture(const CImageBuffer& view, CMemBuffer& memory, const void*& data,
                                       uint32_t& rowBytes) {
  const uint32_t width = view.GetWidth();
  // One row more than the picture: at 64x64 that is 64 * 4 * 65 = 16640 bytes, with the scratch
  // row at 16384.
  if (!memory.GrowBufferToSize(static_cast<unsigned long>(size_t{width} * 4 * (view.GetHeight() + 1)), false))
    return false;
  auto* expanded = static_cast<uint8_t*>(memory.GetBufferData(0));
  // The last row of the memory holds the converted words of one row.
  auto* words = reinterpret_cast<uint32_t*>(expanded + size_t{width} * 4 * view.GetHeight());
  const bool opaque = !view.HasAlpha(0);
  for (uint32_t y = 0; y < view.GetHeight(); ++y) {
    CImageBuffer::GetPixels(static_cast<const uint8_t*>(data) + size_t{y} * rowBytes, view.GetFormat(), width, words, 0,
                            nullptr);
    uint8_t* row = expanded + size_t{y} * width * 4;
    for (uint32_t x = 0; x < width; ++x) {
      // Formats without alpha get 255, so they draw opaque. With alpha, the word 0x80FF4020
      // becomes the bytes FF, 40, 20, 80.
      const uint32_t argb = opaque ? (words[x] | 0xFF000000u) : words[x];
      row[4 * x] = uint8_t(argb >> 16);
      row[4 * x + 1] = uint8_t(argb >> 8);
      row[4 * x + 2] = uint8_t(argb);
      row[4 * x + 3] = uint8_t(argb >> 24);
    }
  }
  data = expanded;
  rowBytes = width * 4;
  return true;
}

}  // namespace Vexilon
