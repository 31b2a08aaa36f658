// Backgrounds: colours to bytes, a solid clear of the draw rectangle or the
// whole target, the gradient's rows, a picture repeated at one texel a
// pixel, pictures shared through the texture cache, and files that are no
// pictures.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <memory>
#include <string>

#include "CQuorvinGame.h"
#include "D3D8DeviceTypes.h"
#include "display3d_test_support.h"

namespace {

using namespace Vexilon;
using scenetest::kWindowHeight;
using scenetest::kWindowWidth;

// The seven four-byte fields mirror one vertex of the background's quad, 28 bytes without padding.
// VertexOf copies raw bytes into it, so the order and the sizes must follow the buffer's layout.
struct PictureVertex {
  float x, y, z, rhw;
  std::uint32_t colour;
  float u, v;
};

// Release answers the count left after it, so taking one reference and giving it back reads the
// current count without changing it. The object must be alive when this is called.
ULONG References(Wyndle::IUnknown* object) {
  object->AddRef();
  return object->Release();
}

class BackgroundTest : public scenetest::SceneFilesTest {
 protected:
  void SetUp() override {
    SceneFilesTest::SetUp();
    CQuorvinGame::SetBoardDisplayRect(RECT{0, 0, kWindowWidth, kWindowHeight});
  }
  // Draws the background over a black target.
  void Draw(Display3D::Background& background, const RECT* drawRect = nullptr) {
    // Two scenes are needed: the first has no rectangle and blackens the whole target, so a pixel
    // outside drawRect reads as black and not as something left from an earlier frame. A failed
    // ASSERT here leaves only Draw, and the calling test goes on.
    ASSERT_TRUE(Display3D::BeginScene(Window(), nullptr));
    Display3D::Clear(3, Display3D::Color{0, 0, 0, 1}, 1, 0);
    Display3D::EndScene();
    ASSERT_TRUE(Display3D::BeginScene(Window(), drawRect));
    background.Render();
    Display3D::EndScene();
  }
  // A picture file in the data folder, made by ImageMagick.
  std::string Picture(const std::string& arguments, const std::string& name) {
    // A failed conversion is recorded but does not stop the test, and the name is returned all the
    // same. The quotes keep a folder with spaces in one shell argument. The bare name goes back
    // because the backgrounds are opened by name, not by path.
    EXPECT_TRUE(imagetest::Convert(arguments + " '" + (folder_ / name).string() + "'")) << arguments;
    return name;
  }
  // Copies one vertex out of the locked buffer and unlocks it again before returning. If the lock
  // fails, the vertex comes back all zero. The index is not checked, so it has to lie within the
  // quad.
  static PictureVertex VertexOf(const Display3D::BitmapBackground_IMP& background, int index) {
    BYTE* data = nullptr;
    PictureVertex vertex{};
    if (background.GetBuffer()->Lock(0, 0, &data, 0) != D3D_OK) return vertex;
    std::memcpy(&vertex, data + index * sizeof vertex, sizeof vertex);
    background.GetBuffer()->Unlock();
    return vertex;
  }
};

TEST_F(BackgroundTest, ASolidColourClearsTheDrawRectangleOrTheWholeTarget) {
  QUORVIN_REQUIRE_OPENGL();
  // The factory needs the device: before Init it answers null instead of an object that could not
  // draw.
  EXPECT_EQ(Display3D::CreateBackground(Display3D::Color{1, 1, 1, 1}), nullptr) << "no device yet";
  ASSERT_EQ(Display3D::Init(), 1);
  const RECT viewport{0, 0, kWindowWidth, kWindowHeight};
  Display3D::SetViewport(&viewport);
  std::unique_ptr<Display3D::Background> solid(Display3D::CreateBackground(Display3D::Color{1.0f, 0.5f, 0.0f, 1}));
  ASSERT_NE(solid, nullptr);
  Draw(*solid);
  // Half of 255 is 127.5 and the fraction is cut off, which gives 7F and not 80.
  EXPECT_EQ(Pixel(0, 0), 0xFF7F00u) << "1.0, 0.5, 0.0 give 255, 127, 0";
  EXPECT_EQ(Pixel(kWindowWidth - 1, kWindowHeight - 1), 0xFF7F00u);
  // The rectangle covers x from 40 up to 120 and y from 30 up to 90. So (50, 40) lies inside,
  // (130, 40) to the right of it and (50, 100) below it, and the last two must keep the black of
  // Draw's first scene.
  const RECT drawRect{40, 30, 120, 90};
  Draw(*solid, &drawRect);
  EXPECT_EQ(Pixel(50, 40), 0xFF7F00u);
  EXPECT_EQ(Pixel(130, 40), 0u);
  EXPECT_EQ(Pixel(50, 100), 0u);
}

TEST_F(BackgroundTest, TheGradientRunsFromTheTopColourToTheBottomColour) {
  QUORVIN_REQUIRE_OPENGL();
  ASSERT_EQ(Display3D::Init(), 1);
  const RECT viewport{0, 0, kWindowWidth, kWindowHeight};
  Display3D::SetViewport(&viewport);
  std::unique_ptr<Display3D::Background> gradient(
      Display3D::CreateBackground(Display3D::Color{1, 0, 0, 1}, Display3D::Color{0, 0, 1, 1}));
  Draw(*gradient);
  // The left, middle and right columns must agree, since the colour may change only from row to
  // row. The end rows may miss the pure colour by 3 of 255, and the middle row holds about half
  // the red, 127 give or take 4.
  for (int x : {0, kWindowWidth / 2, kWindowWidth - 1}) {
    SCOPED_TRACE(x);
    EXPECT_GE(Pixel(x, 0) >> 16, 0xFCu);
    EXPECT_LE(Pixel(x, 0) & 0xFF, 3u);
    EXPECT_LE(Pixel(x, kWindowHeight - 1) >> 16, 3u);
    EXPECT_GE(Pixel(x, kWindowHeight - 1) & 0xFF, 0xFCu);
    const std::uint32_t middle = Pixel(x, kWindowHeight / 2);
    EXPECT_NEAR(static_cast<int>(middle >> 16), 127, 4);
  }
  // Drawing the gradient must leave depth writes and lighting switched on for whatever is drawn
  // next.
  EXPECT_EQ(RenderState(D3DRS_ZWRITEENABLE), 1u);
  EXPECT_EQ(RenderState(D3DRS_LIGHTING), 1u);
}

// A 64 x 32 picture over 640 x 480 reaches the coordinates (10, 15); over
// the target it repeats one texel a pixel.
TEST_F(BackgroundTest, APictureRepeatsAtOneTexelAPixel) {
  QUORVIN_REQUIRE_OPENGL();
  if (!imagetest::HaveImageMagick()) GTEST_SKIP() << "ImageMagick is not installed";
  ASSERT_EQ(Display3D::Init(), 1);
  // Red rises with x, green with y: each texel its own colour.
  const std::string wall = Picture("-size 64x32 xc:black -channel R -fx 'i*4/255' -channel G -fx 'j*8/255'", "wall.png");
  // The viewport has to be set before the background is created, because the quad's texture
  // coordinates are worked out from it: 640 / 64 = 10 across and 480 / 32 = 15 down.
  const RECT large{0, 0, 640, 480};
  Display3D::SetViewport(&large);
  std::unique_ptr<Display3D::BitmapBackground_IMP> big(
      static_cast<Display3D::BitmapBackground_IMP*>(Display3D::CreateBackground(const_cast<char*>(wall.c_str()))));
  ASSERT_NE(big->GetTexture(), nullptr);
  // In the quad's order vertex 0 is the bottom left corner and vertex 2 the top right. Between
  // them they hold the largest v and the largest u.
  const PictureVertex topRight = VertexOf(*big, 2), bottomLeft = VertexOf(*big, 0);
  EXPECT_FLOAT_EQ(topRight.u, 10);
  EXPECT_FLOAT_EQ(bottomLeft.v, 15);
  // White leaves the texels as they are when they are multiplied by the vertex colour. A
  // background without a texture has 0 here instead.
  EXPECT_EQ(topRight.colour, 0xFFFFFFFFu);
  const RECT viewport{0, 0, kWindowWidth, kWindowHeight};
  // The second background is created only after the viewport has changed, so its coordinates fit
  // the window and not the 640 x 480 of the first.
  Display3D::SetViewport(&viewport);
  std::unique_ptr<Display3D::Background> fitted(Display3D::CreateBackground(const_cast<char*>(wall.c_str())));
  Draw(*fitted);
  // The quad reaches half a pixel beyond the viewport on each side, so the
  // texels drift by one in 320 pixels: within a texel away from the seams.
  for (const auto& [x, y] : {std::pair{0, 0}, {5, 3}, {40, 20}, {100, 50}, {150, 75}, {170, 110}}) {
    SCOPED_TRACE(std::to_string(x) + ", " + std::to_string(y));
    const std::uint32_t pixel = Pixel(x, y);
    // At (100, 50) the texel is (100 - 64, 50 - 32) = (36, 18), so red is 36 * 4 = 144 and green
    // 18 * 8 = 144. One texel is a step of 4 in red and 8 in green, and the tolerances of 5 and 9
    // allow just that one texel of drift.
    EXPECT_NEAR(static_cast<int>(pixel >> 16), (x % 64) * 4, 5);
    EXPECT_NEAR(static_cast<int>((pixel >> 8) & 0xFF), (y % 32) * 8, 9);
  }
}

TEST_F(BackgroundTest, TwoBackgroundsOfOneFileShareATextureFreedWithTheLast) {
  QUORVIN_REQUIRE_OPENGL();
  if (!imagetest::HaveImageMagick()) GTEST_SKIP() << "ImageMagick is not installed";
  ASSERT_EQ(Display3D::Init(), 1);
  Picture("-size 8x8 xc:orange", "Tiles.png");
  // Only Tiles.png was written. The second name differs in case alone and must still find the
  // first one's cache entry.
  auto* first = static_cast<Display3D::BitmapBackground_IMP*>(Display3D::CreateBackground(const_cast<char*>("Tiles.png")));
  auto* second = static_cast<Display3D::BitmapBackground_IMP*>(Display3D::CreateBackground(const_cast<char*>("TILES.PNG")));
  IDirect3DTexture8* texture = first->GetTexture();
  ASSERT_NE(texture, nullptr);
  EXPECT_EQ(second->GetTexture(), texture);
  // The cache counts its users, here 2. The texture's own count is one higher because the cache
  // holds a reference too.
  EXPECT_EQ(Display3D::Texture_IMP::CachedReferences("Tiles.png"), 2);
  EXPECT_EQ(References(texture), 3u) << "the cache's and the two backgrounds'";
  // The test's own reference keeps the texture alive beyond the last background, so that its count
  // can still be read at the end. With it the count is 4, and deleting the first background brings
  // it back to 3.
  texture->AddRef();
  delete first;
  EXPECT_EQ(References(texture), 3u);
  delete second;
  // The last user takes the cache entry with it: the second background's reference and the cache's
  // both go, and the test's is the only one left. Its Release therefore answers 0.
  EXPECT_EQ(Display3D::Texture_IMP::CachedReferences("Tiles.png"), 0);
  EXPECT_EQ(texture->Release(), 0u);
}

// A wallpaper that is no picture: no texture, a black quad.
TEST_F(BackgroundTest, AFileThatIsNoPictureGivesABlackQuad) {
  QUORVIN_REQUIRE_OPENGL();
  ASSERT_EQ(Display3D::Init(), 1);
  std::ofstream(folder_ / "notes.png") << "not a picture at all";
  for (const char* name : {"notes.png", "missing.png", ""}) {
    SCOPED_TRACE(name);
    std::unique_ptr<Display3D::BitmapBackground_IMP> background(
        static_cast<Display3D::BitmapBackground_IMP*>(Display3D::CreateBackground(const_cast<char*>(name))));
    // Creation still gives an object when the picture cannot be loaded; only its texture is null.
    EXPECT_EQ(background->GetTexture(), nullptr);
    EXPECT_EQ(VertexOf(*background, 0).colour, 0u);
    ASSERT_TRUE(Display3D::BeginScene(Window(), nullptr));
    // The target is cleared to white here rather than through Draw, whose black would look the
    // same as the black quad and hide one that was never drawn.
    Display3D::Clear(3, Display3D::Color{1, 1, 1, 1}, 1, 0);
    background->Render();
    Display3D::EndScene();
    EXPECT_EQ(Pixel(kWindowWidth / 2, kWindowHeight / 2), 0u);
  }
}

}  // namespace
