/*
 * Tests how COpenGLTexture picks its target and uploads its levels. The choice of target and the
 * compressed sizes are static functions, checked without a context. The other tests describe a
 * texture, bind it, which creates it and fixes its target, and then submit data for one face and
 * level at a time. The description must come before the first bind, and a second bind turns later
 * submissions into replacements of parts of a level.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "COpenGLTexture.h"
#include "gl_test_support.h"

namespace gltest {
namespace {

TEST(OpenGLTextureTargetTest, TheTargetFollowsLevelsFacesWrappingAndSize) {
  // Six faces decide first, even when clamped. Otherwise a single clamped level, or a size that is
  // not a power of two, gives a rectangle, and the rest are plain 2D textures. A size of 0 does
  // not count as a power of two.
  const struct {
    const char* what;
    unsigned long levels, faces;
    long wrap;
    unsigned long width, height;
    GLenum target;
  } cases[] = {
      {"one clamped level", 1, 1, GL_CLAMP_TO_EDGE, 256, 256, GL_TEXTURE_RECTANGLE_EXT},
      {"repeating", 1, 1, GL_REPEAT, 256, 256, GL_TEXTURE_2D},
      {"not a power of two", 5, 1, GL_REPEAT, 300, 200, GL_TEXTURE_RECTANGLE_EXT},
      {"six faces", 1, 6, GL_REPEAT, 64, 64, GL_TEXTURE_CUBE_MAP},
      {"six clamped faces", 1, 6, GL_CLAMP_TO_EDGE, 64, 64, GL_TEXTURE_CUBE_MAP},
      {"no size", 2, 1, GL_REPEAT, 0, 0, GL_TEXTURE_RECTANGLE_EXT},
  };
  for (const auto& test : cases) {
    EXPECT_EQ(COpenGLTexture::ChooseTarget(test.levels, test.faces, test.wrap, test.wrap, test.width, test.height),
              test.target)
        << test.what;
  }
}

TEST(OpenGLTextureTargetTest, CompressedImagesTakeWholeFourByFourBlocks) {
  // Sizes are rounded up to whole blocks, each 8 bytes times the last argument. So 2 x 2 still
  // takes one block of 8, while 8 x 8 at 2 takes four blocks of 16, or 64.
  EXPECT_EQ(COpenGLTexture::CompressedImageSize(2, 2, 1), 8u);
  EXPECT_EQ(COpenGLTexture::CompressedImageSize(8, 8, 2), 64u);
  EXPECT_EQ(COpenGLTexture::CompressedImageSize(16, 4, 1), 32u);
  EXPECT_TRUE(COpenGLTexture::IsCompressedFormat(GL_COMPRESSED_RGBA_S3TC_DXT5_EXT));
  EXPECT_FALSE(COpenGLTexture::IsCompressedFormat(GL_COMPRESSED_RGB_S3TC_DXT1_EXT));  // 0x83F0
  EXPECT_FALSE(COpenGLTexture::IsCompressedFormat(GL_RGBA));
}

class OpenGLTextureTest : public OpenGLTest {
 protected:
  void SetUp() override {
    OpenGLTest::SetUp();
    // Leaves the canvas and context null, which the resets in TearDown accept.
    if (!COpenGLUtilities::IsOpenGLAvailable(1, 0)) return;
    mCanvas = std::make_unique<Canvas>(4, 4);
    mContext = mCanvas->NewContext();
  }
  void TearDown() override {
    mContext.reset();
    mCanvas.reset();
    OpenGLTest::TearDown();
  }
  static void Describe(COpenGLTexture& texture, unsigned long width, unsigned long height, unsigned long levels,
                       unsigned long faces, long wrap) {
    // Four bytes per pixel, the layout Read fetches. Levels, faces, wrapping and size are the
    // inputs to the choice of target, so all are set before BindTexture.
    texture.SetTextureSourceInfo(GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE);
    texture.SetTextureBaseDimensions(width, height);
    texture.SetTextureLevels(levels);
    texture.SetTextureFaces(faces);
    texture.SetTextureWrapModes(wrap, wrap);
  }
  static std::vector<std::uint8_t> Read(GLenum target, GLint level) {
    // The size is asked of OpenGL, so a level that was never defined gives an empty vector, not
    // stale pixels. For a cube map the target must be a single face.
    GLint width = 0, height = 0;
    glGetTexLevelParameteriv(target, level, GL_TEXTURE_WIDTH, &width);
    glGetTexLevelParameteriv(target, level, GL_TEXTURE_HEIGHT, &height);
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(width * height * 4));
    // Rows come back without padding, so pixel (x, y) starts at byte (y * width + x) * 4.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(target, level, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    return pixels;
  }

  std::unique_ptr<Canvas> mCanvas;
  ContextPointer mContext;
};

TEST_F(OpenGLTextureTest, TheFirstUploadDefinesLevelsAndALaterBindReplacesSubImages) {
  QUORVIN_REQUIRE_OPENGL();
  COpenGLTexture texture;
  Describe(texture, 64, 64, 3, 1, GL_REPEAT);
  EXPECT_FALSE(texture.TextureExists());
  // Legal before the first bind, when there is no texture yet.
  texture.AboutToTouchTextureData();  // nothing to wait for yet
  texture.BindTexture();
  ASSERT_TRUE(texture.TextureExists());
  EXPECT_EQ(texture.GetTextureType(), static_cast<unsigned long>(GL_TEXTURE_2D));
  EXPECT_TRUE(texture.IsFirstUpload());
  // Level 2 of a 64 x 64 texture is 64 / 4 = 16 pixels on a side.
  std::vector<std::uint8_t> level2(16 * 16 * 4, 0x40);
  texture.SubmitTextureFaceLevelData(0, 2, 0, 0, 16, 16, 16, level2.data());
  GLint width = 0;
  glGetTexLevelParameteriv(GL_TEXTURE_2D, 2, GL_TEXTURE_WIDTH, &width);
  EXPECT_EQ(width, 16);
  GLint minFilter = 0;
  glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &minFilter);
  EXPECT_EQ(minFilter, GL_NEAREST_MIPMAP_LINEAR);

  texture.BindTexture();
  EXPECT_FALSE(texture.IsFirstUpload());
  // Rows of 16 pixels in memory, a 2 x 2 rectangle at (4, 3) replaced.
  std::vector<std::uint8_t> patch(16 * 2 * 4, 0xC0);
  // Only the first two pixels of each 16-pixel row are taken; the row length of 16 tells OpenGL
  // where the second row begins.
  texture.SubmitTextureFaceLevelData(0, 2, 4, 3, 2, 2, 16, patch.data());
  // Back to the default, where rows are as long as the image. Read is not affected, as fetching
  // uses the separate pack settings.
  glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
  const std::vector<std::uint8_t> pixels = Read(GL_TEXTURE_2D, 2);
  ASSERT_EQ(pixels.size(), level2.size());
  // The first two probes are opposite corners of the patch, (4, 3) and (5, 4). The other two lie
  // just right of it and just above it, and must keep the old 0x40.
  EXPECT_EQ(pixels[(3 * 16 + 4) * 4], 0xC0);
  EXPECT_EQ(pixels[(4 * 16 + 5) * 4], 0xC0);
  EXPECT_EQ(pixels[(3 * 16 + 6) * 4], 0x40);
  EXPECT_EQ(pixels[(2 * 16 + 4) * 4], 0x40);
}

TEST_F(OpenGLTextureTest, FaceNOfACubeMapGoesToTheNthCubeFace) {
  QUORVIN_REQUIRE_OPENGL();
  COpenGLTexture texture;
  Describe(texture, 4, 4, 1, 6, GL_CLAMP_TO_EDGE);
  texture.BindTexture();
  ASSERT_EQ(texture.GetTextureType(), static_cast<unsigned long>(GL_TEXTURE_CUBE_MAP));
  for (unsigned long face = 0; face < 6; ++face) {
    // Each face gets its own value, 10 to 60, so a face sent to the wrong place would be noticed.
    std::vector<std::uint8_t> pixels(4 * 4 * 4, static_cast<std::uint8_t>(10 * (face + 1)));
    texture.SubmitTextureFaceLevelData(face, 0, 0, 0, 4, 4, 4, pixels.data());
  }
  // The six face targets are consecutive numbers from positive X. Face 3 was filled with 10 * (3 +
  // 1) = 40.
  EXPECT_EQ(Read(GL_TEXTURE_CUBE_MAP_POSITIVE_X + 3, 0)[0], 40);
}

TEST_F(OpenGLTextureTest, AClampedSingleLevelTextureIsARectangleWithNearestFiltering) {
  QUORVIN_REQUIRE_OPENGL();
  COpenGLTexture texture;
  Describe(texture, 256, 256, 1, 1, GL_CLAMP_TO_EDGE);
  texture.BindTexture();
  ASSERT_EQ(texture.GetTextureType(), static_cast<unsigned long>(GL_TEXTURE_RECTANGLE_EXT));
  std::vector<std::uint8_t> pixels(256 * 256 * 4, 0x11);
  texture.SubmitTextureFaceLevelData(0, 0, 0, 0, 256, 256, 256, pixels.data());
  GLint magFilter = 0;
  glGetTexParameteriv(GL_TEXTURE_RECTANGLE_EXT, GL_TEXTURE_MAG_FILTER, &magFilter);
  // OpenGL's own default is GL_LINEAR, so this value must have been set by the texture class.
  EXPECT_EQ(magFilter, GL_NEAREST);
  EXPECT_EQ(Read(GL_TEXTURE_RECTANGLE_EXT, 0)[0], 0x11);
  glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
}

TEST_F(OpenGLTextureTest, CompressedLevelsUploadTheirBlockSizes) {
  QUORVIN_REQUIRE_OPENGL();
  if (!COpenGLUtilities::HaveExtension(CString("GL_EXT_texture_compression_s3tc"))) {
    GTEST_SKIP() << "the renderer has no S3TC compression";
  }
  COpenGLTexture texture;
  texture.SetTextureSourceInfo(GL_COMPRESSED_RGBA_S3TC_DXT1_EXT, GL_COMPRESSED_RGBA_S3TC_DXT1_EXT, 0);
  texture.SetTextureBaseDimensions(8, 8);
  // The full chain down from 8 x 8: 8, 4, 2 and 1.
  texture.SetTextureLevels(4);
  texture.SetTextureFaces(1);
  // One byte per pixel stands for 8-byte blocks, as in CompressedImageSize.
  texture.SetTextureBytesPerPixel(1);
  texture.SetTextureWrapModes(GL_REPEAT, GL_REPEAT);
  texture.BindTexture();
  ASSERT_TRUE(texture.IsCompressed());
  // Enough for the largest level, four blocks of 8 bytes; the smaller levels read only the first
  // 8.
  const std::vector<std::uint8_t> blocks(32, 0);
  // Clears an error left from earlier calls, so the check below speaks for the three uploads.
  glGetError();
  texture.SubmitTextureFaceLevelData(0, 0, 0, 0, 8, 8, 8, blocks.data());
  texture.SubmitTextureFaceLevelData(0, 1, 0, 0, 4, 4, 4, blocks.data());
  // Smaller than a block, yet a whole block has to be passed: with a size of 2 * 2 * 1 = 4 bytes
  // OpenGL would report an error.
  texture.SubmitTextureFaceLevelData(0, 2, 0, 0, 2, 2, 2, blocks.data());
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
  GLint size = 0;
  glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_COMPRESSED_IMAGE_SIZE, &size);
  EXPECT_EQ(size, 32);
  glGetTexLevelParameteriv(GL_TEXTURE_2D, 2, GL_TEXTURE_COMPRESSED_IMAGE_SIZE, &size);
  EXPECT_EQ(size, 8);
  glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
}

}  // namespace
}  // namespace gltest
