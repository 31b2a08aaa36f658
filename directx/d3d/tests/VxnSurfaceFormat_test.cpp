/*
 * Checks what the layer answers about its surface formats, mostly from tables. Direct3D codes are
 * converted to the layer's formats, and the results are asked for their size, channel bits and
 * alpha. Further tables cover the byte counts of DXT images and the OpenGL formats chosen for
 * upload. The cases share no state and set up no device, so a new format is covered by adding
 * rows.
 */
#include "VxnSurfaceFormat.h"
#include "VxnTextureFormat.h"

#include <gtest/gtest.h>

namespace Vexilon {
namespace {

// A Direct3D code and the answers expected for it. The element size is 0 for DXT, YUY2 and unknown
// codes, which have no size per pixel to give. Alpha is a separate answer from the alpha bit
// count: DXT4 has alpha, yet its count is 0.
struct FormatRow {
  const char* name;
  D3DFORMAT code;
  VxnSurfaceFormat format;
  uint32_t bytes;
  uint32_t red, green, blue, alpha, depth, stencil;
  bool hasAlpha;
};

// Two codes may share one format, as D16 and D16_LOCKABLE do, so the conversion cannot be
// reversed. The X bits of formats such as X8R8G8B8 are not counted as alpha.
const FormatRow kRows[] = {
    {"A8R8G8B8", D3DFMT_A8R8G8B8, kVxnFormatA8R8G8B8, 4, 8, 8, 8, 8, 0, 0, true},
    {"X8R8G8B8", D3DFMT_X8R8G8B8, kVxnFormatX8R8G8B8, 4, 8, 8, 8, 0, 0, 0, false},
    {"R8G8B8", D3DFMT_R8G8B8, kVxnFormatR8G8B8, 3, 8, 8, 8, 0, 0, 0, false},
    {"R5G6B5", D3DFMT_R5G6B5, kVxnFormatR5G6B5, 2, 5, 6, 5, 0, 0, 0, false},
    {"A1R5G5B5", D3DFMT_A1R5G5B5, kVxnFormatA1R5G5B5, 2, 5, 5, 5, 1, 0, 0, true},
    {"X4R4G4B4", D3DFMT_X4R4G4B4, kVxnFormatX4R4G4B4, 2, 4, 4, 4, 0, 0, 0, false},
    {"A8", D3DFMT_A8, kVxnFormatA8, 1, 0, 0, 0, 8, 0, 0, true},
    {"A2B10G10R10", D3DFMT_A2B10G10R10, kVxnFormatA2B10G10R10, 4, 10, 10, 10, 2, 0, 0, true},
    {"P8", D3DFMT_P8, kVxnFormatP8, 1, 0, 0, 0, 0, 0, 0, false},
    {"V8U8", D3DFMT_V8U8, kVxnFormatV8U8, 2, 0, 0, 0, 0, 0, 0, false},
    {"DXT1", D3DFMT_DXT1, kVxnFormatDXT1, 0, 0, 0, 0, 0, 0, 0, false},
    {"DXT4", D3DFMT_DXT4, kVxnFormatDXT4, 0, 0, 0, 0, 0, 0, 0, true},
    {"YUY2", D3DFMT_YUY2, kVxnFormatYUY2, 0, 0, 0, 0, 0, 0, 0, false},
    {"D16", D3DFMT_D16, kVxnFormatD16, 2, 0, 0, 0, 0, 16, 0, false},
    {"D16_LOCKABLE", D3DFMT_D16_LOCKABLE, kVxnFormatD16, 2, 0, 0, 0, 0, 16, 0, false},
    {"D24X8", D3DFMT_D24X8, kVxnFormatD24X8, 3, 0, 0, 0, 0, 24, 0, false},
    {"D24X4S4", D3DFMT_D24X4S4, kVxnFormatD24X4S4, 0, 0, 0, 0, 0, 24, 4, false},
    {"D24S8", D3DFMT_D24S8, kVxnFormatD24S8, 4, 0, 0, 0, 0, 24, 8, false},
    {"INDEX32", D3DFMT_INDEX32, kVxnFormatIndex32, 4, 0, 0, 0, 0, 0, 0, false},
    {"unknown code 999", 999, kVxnFormatUnknown, 0, 0, 0, 0, 0, 0, 0, false},
    {"A16B16G16R16 (not mapped)", 36, kVxnFormatUnknown, 0, 0, 0, 0, 0, 0, 0, false},
};

TEST(SurfaceFormats, TableRows) {
  for (const FormatRow& row : kRows) {
    SCOPED_TRACE(row.name);
    const VxnSurfaceFormat format = D3DFormatToVxnSurfaceFormat(row.code);
    EXPECT_EQ(format, row.format);
    // The queries get the converted format rather than the row's, so one wrong conversion can fail
    // several of these checks at once.
    EXPECT_EQ(GetBytesPerElementFromVxnFormat(format), row.bytes);
    EXPECT_EQ(GetRedBitsFromVxnFormat(format), row.red);
    EXPECT_EQ(GetGreenBitsFromVxnFormat(format), row.green);
    EXPECT_EQ(GetBlueBitsFromVxnFormat(format), row.blue);
    EXPECT_EQ(GetAlphaBitsFromVxnFormat(format), row.alpha);
    EXPECT_EQ(GetDepthBitsFromVxnFormat(format), row.depth);
    EXPECT_EQ(GetStencilBitsFromVxnFormat(format), row.stencil);
    EXPECT_EQ(VxnFormatHasAlpha(format), row.hasAlpha);
  }
}

TEST(SurfaceFormats, ClassesAndFourCC) {
  // The characters run from the top byte down: 0x44 is 'D', 0x58 'X', 0x54 'T' and 0x31 '1'.
  EXPECT_EQ(D3DFMT_DXT1, 0x44585431u);
  EXPECT_TRUE(D3DFormatIsCompressed(D3DFMT_DXT5));
  // The Direct3D query leaves YUY2 out, while the layer's own query below counts UYVY as
  // compressed. Code that needs 4 by 4 blocks must therefore ask VxnFormatIsDXT.
  EXPECT_FALSE(D3DFormatIsCompressed(D3DFMT_YUY2));
  EXPECT_TRUE(VxnFormatIsCompressedImage(kVxnFormatUYVY));
  EXPECT_FALSE(VxnFormatIsDXT(kVxnFormatUYVY));
  // Index formats are grouped with the depth and stencil formats by this query.
  EXPECT_TRUE(VxnFormatIsDepthStencilBuffer(kVxnFormatIndex16));
  EXPECT_FALSE(VxnFormatIsDepthStencilBuffer(kVxnFormatYUY2));
  EXPECT_TRUE(VxnFormatIsPalettedImage(kVxnFormatP8));
  EXPECT_EQ(GetBytesPerElementFromVxnFormat(static_cast<VxnSurfaceFormat>(1000)), 0u);
}

struct DXTSizeRow {
  const char* name;
  VxnSurfaceFormat format;
  uint32_t width, height;
  uint64_t rowBytes, imageBytes;
};

TEST(SurfaceFormats, DXTSizesCountWholeBlocks) {
  // Sides round up to blocks of 4 by 4 pixels, 8 bytes each for DXT1 and 16 for the other DXT
  // formats. DXT3 at 5 by 9 takes 2 blocks across and 3 down: 2 * 16 = 32 bytes a row, and 3 * 32
  // = 96 in all. A side of 0 takes no blocks.
  const DXTSizeRow rows[] = {
      {"DXT1 4x4", kVxnFormatDXT1, 4, 4, 8, 8},
      {"DXT5 64x64", kVxnFormatDXT5, 64, 64, 256, 4096},
      {"DXT1 6x6 takes 2x2 blocks", kVxnFormatDXT1, 6, 6, 16, 32},
      {"DXT3 5x9 takes 2x3 blocks", kVxnFormatDXT3, 5, 9, 32, 96},
      {"DXT1 0x0", kVxnFormatDXT1, 0, 0, 0, 0},
      {"largest GL side", kVxnFormatDXT5, 16384, 16384, 65536, 268435456},
      {"not DXT", kVxnFormatA8R8G8B8, 8, 8, 0, 0},
  };
  for (const DXTSizeRow& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(DXTRowBytes(row.format, row.width), row.rowBytes);
    EXPECT_EQ(DXTImageBytes(row.format, row.width, row.height), row.imageBytes);
  }
}

TEST(SurfaceFormats, UploadFormats) {
  // DXT2 and DXT4 have the block layouts of DXT3 and DXT5 and differ in their premultiplied
  // colour, so they are uploaded under those names.
  struct Row {
    const char* name;
    VxnSurfaceFormat format;
    GLint internalFormat;
    // Zero for the DXT formats, as GL takes compressed blocks without a pixel type.
    GLenum type;
    IBPixelFormat view;
    // Bytes per pixel for the uncompressed rows. For DXT it is the block size in units of 8 bytes:
    // 1 for DXT1 and 2 for the others.
    uint32_t unit;
  } rows[] = {
      {"X8R8G8B8", kVxnFormatX8R8G8B8, GL_RGBA8, GL_UNSIGNED_INT_8_8_8_8_REV, kIBFormatXRGB8888, 4},
      {"A8R8G8B8 by the fallback", kVxnFormatA8R8G8B8, GL_RGBA8, GL_UNSIGNED_INT_8_8_8_8_REV, kIBFormatARGB8888, 4},
      {"R5G6B5", kVxnFormatR5G6B5, GL_RGB, GL_UNSIGNED_SHORT_5_6_5, kIBFormatRGB565, 2},
      {"V8U8 as 1-5-5-5", kVxnFormatV8U8, GL_RGB5_A1, GL_UNSIGNED_SHORT_1_5_5_5_REV, kIBFormatARGB1555, 2},
      {"A8", kVxnFormatA8, GL_ALPHA8, GL_UNSIGNED_BYTE, kIBFormatAlpha8, 1},
      {"DXT1", kVxnFormatDXT1, GL_COMPRESSED_RGBA_S3TC_DXT1_EXT, 0, kIBFormatNone, 1},
      {"DXT2 as DXT3", kVxnFormatDXT2, GL_COMPRESSED_RGBA_S3TC_DXT3_EXT, 0, kIBFormatNone, 2},
      {"DXT4 as DXT5", kVxnFormatDXT4, GL_COMPRESSED_RGBA_S3TC_DXT5_EXT, 0, kIBFormatNone, 2},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const VxnTextureFormat upload = IdentifyTextureFormat(row.format);
    EXPECT_EQ(upload.internalFormat, row.internalFormat);
    EXPECT_EQ(upload.type, row.type);
    EXPECT_EQ(upload.imageBufferFormat, row.view);
    EXPECT_EQ(upload.unit, row.unit);
  }
}

}  // namespace
}  // namespace Vexilon
