// Render-target textures on Mesa: the device draws into the texture's
// level, the back buffer then shows the texture on a full-frame quad, and
// the frame is read back. Run by each of the three methods.
#include <array>
#include <string>
#include <tuple>
#include <vector>

#include "CDisplayManager.h"
#include "VxnDirect3DTexture8.h"
#include "VxnDirect3DConfig.h"
#include "WinRegistry.h"
#include "WinWindowCalls.h"
#include "device_state_support.h"
#include "golden_frames.h"

namespace Vexilon {
namespace {

// The member order must match the vertex code 0x044 given to SetVertexShader: a position already
// in screen pixels with its rhw (0x004), then a diffuse colour (0x040). Reordering or adding
// members would make the device read the wrong bytes.
struct ScreenVertex {  // 0x044
  float x, y, z, rhw;
  uint32_t colour;
};

// Code 0x104 is the same screen position (0x004) followed by one set of texture coordinates
// (0x100), and no colour.
struct TexturedVertex {  // 0x104
  float x, y, z, rhw;
  float u, v;
};

constexpr uint32_t kRed = 0xFFFF0000, kGreen = 0xFF00FF00, kBlue = 0xFF0000FF;

// The render-target method belongs to the VxnDirect3DTexture class rather than to one texture, so
// the fixture sets it for each test and restores it afterwards.
class RenderTargetTextureTest : public d3dtest::DeviceStateTest, public ::testing::WithParamInterface<uint32_t> {
 protected:
  void SetUp() override {
    DeviceStateTest::SetUp();
    mSavedMethod = VxnDirect3DTexture::GetRenderTargetMethod();
    // Must come before CreateTexture below, because a method still unchosen at that point would be
    // picked from the setting or the renderer instead of the test's parameter.
    VxnDirect3DTexture::SetRenderTargetMethod(GetParam());
    MakeDevice();
    ASSERT_EQ(mDevice->GetRenderTarget(&mBackBuffer), D3D_OK);
    ASSERT_EQ(mDevice->GetDepthStencilSurface(&mDepth), D3D_OK);
    ASSERT_EQ(mDevice->CreateTexture(32, 32, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &mTexture),
              D3D_OK);
    ASSERT_EQ(mTexture->GetSurfaceLevel(0, &mLevel), D3D_OK);
    // The cast takes no reference, so mWorker is valid only while mTexture is held and is not
    // released in TearDown.
    mWorker = dynamic_cast<VxnDirect3DTexture*>(mTexture);
    ASSERT_NE(mWorker, nullptr);
  }
  void TearDown() override {
    // Unbinds the texture left on stage 0 by DrawTextureToBackBuffer before the references are
    // dropped. The device is null if SetUp stopped before making one.
    if (mDevice != nullptr) mDevice->SetTexture(0, nullptr);
    // Pointers stay null when an assertion ends SetUp early, hence the check. These references go
    // before the base class tears down its part.
    for (auto* object : std::array<Wyndle::IUnknown*, 4>{mLevel, mTexture, mDepth, mBackBuffer})
      if (object != nullptr) object->Release();
    DeviceStateTest::TearDown();
    VxnDirect3DTexture::SetRenderTargetMethod(mSavedMethod);
  }

  // Draws the top half of the texture in one colour, the bottom in another.
  void DrawIntoTexture(uint32_t top, uint32_t bottom) {
    // The texture is drawn without a depth buffer; the back buffer gets its own one back at the
    // end.
    ASSERT_EQ(mDevice->SetRenderTarget(mLevel, nullptr), D3D_OK);
    ASSERT_EQ(mDevice->BeginScene(), D3D_OK);
    ASSERT_EQ(mDevice->SetVertexShader(0x044), D3D_OK);
    for (const auto& [y0, y1, colour] : {std::tuple{0.0f, 16.0f, top}, std::tuple{16.0f, 32.0f, bottom}}) {
      // Strip order is top left, top right, bottom left, bottom right, so four vertices give the
      // two triangles asked for below.
      const std::array<ScreenVertex, 4> quad{ScreenVertex{0, y0, 0.5f, 1, colour}, {32, y0, 0.5f, 1, colour},
                                             {0, y1, 0.5f, 1, colour}, {32, y1, 0.5f, 1, colour}};
      ASSERT_EQ(mDevice->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad.data(), sizeof(ScreenVertex)), D3D_OK);
    }
    ASSERT_EQ(mDevice->EndScene(), D3D_OK);
    // Drawing has to move off the texture's level before the texture is sampled.
    ASSERT_EQ(mDevice->SetRenderTarget(mBackBuffer, mDepth), D3D_OK);
  }
  // The back buffer cleared white and covered by the texture.
  void DrawTextureToBackBuffer() {
    // White matches none of the colours drawn into the texture, so a quad that failed to draw
    // would show up in the pixel checks.
    ASSERT_EQ(mDevice->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFFFFFFFF, 1.0f, 0), D3D_OK);
    ASSERT_EQ(mDevice->BeginScene(), D3D_OK);
    ASSERT_EQ(mDevice->SetTexture(0, mTexture), D3D_OK);
    ASSERT_EQ(mDevice->SetVertexShader(0x104), D3D_OK);
    // The 32-texel texture is stretched over 64 pixels, so the colour edge at texture row 16 lands
    // at y = 32. v = 0 is at the top.
    const std::array<TexturedVertex, 4> quad{TexturedVertex{0, 0, 0.5f, 1, 0, 0}, {64, 0, 0.5f, 1, 1, 0},
                                             {0, 64, 0.5f, 1, 0, 1}, {64, 64, 0.5f, 1, 1, 1}};
    ASSERT_EQ(mDevice->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad.data(), sizeof(TexturedVertex)), D3D_OK);
    ASSERT_EQ(mDevice->EndScene(), D3D_OK);
  }
  // The back buffer's pixel (x, y), counted from the top, as 0xAARRGGBB.
  uint32_t Pixel(int x, int y) {
    COpenGLUtilities::SetCurrentContext(mDevice->GetContext());
    uint32_t pixel = 0;
    // GL counts rows from the bottom of the 64-pixel frame: y = 8 reads GL row 55. Alpha is masked
    // off, so callers mask their expected colours too.
    glReadPixels(x, 63 - y, 1, 1, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, &pixel);
    return pixel & 0xFFFFFF;
  }

  uint32_t mSavedMethod = 0;
  IDirect3DSurface8* mBackBuffer = nullptr;
  IDirect3DSurface8* mDepth = nullptr;
  IDirect3DTexture8* mTexture = nullptr;
  IDirect3DSurface8* mLevel = nullptr;
  VxnDirect3DTexture* mWorker = nullptr;
};

TEST_P(RenderTargetTextureTest, TheDrawnImageIsSampledUprightAndFollowsLaterDrawing) {
  DrawIntoTexture(kRed, kGreen);
  DrawTextureToBackBuffer();
  // y = 8 falls in texture row 4, in the top half, and y = 56 in row 28, in the bottom half. An
  // upside-down image would swap the two colours.
  EXPECT_EQ(Pixel(32, 8), kRed & 0xFFFFFF);
  EXPECT_EQ(Pixel(32, 56), kGreen & 0xFFFFFF);
  std::vector<uint32_t> frame(64 * 64);
  // Relies on Pixel having made the device's context current; the rows arrive bottom row first.
  glReadPixels(0, 0, 64, 64, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, frame.data());
  d3dtest::ExpectFrameMatchesGolden(frame, 64, 64, "render_target_texture");
  EXPECT_EQ(COpenGLUtilities::GetCurrentContext(), mDevice->GetContext());
  // The flip buffer copies into the texture's own image; read-back uploads;
  // the surface texture shows the drawable.
  EXPECT_EQ(mWorker->RenderTargetImageDefined(), GetParam() == VxnDirect3DTexture::kRenderTargetFlipBuffer);
  if (GetParam() == VxnDirect3DTexture::kRenderTargetSurfaceTexture &&
      COpenGLUtilities::HaveExtension(CString("GL_EXT_texture_rectangle"))) {
    EXPECT_EQ(mWorker->GetGLType(), GLenum(GL_TEXTURE_RECTANGLE_EXT));
  }

  // A later bind replaces the image.
  DrawIntoTexture(kBlue, kRed);
  DrawTextureToBackBuffer();
  EXPECT_EQ(Pixel(32, 8), kBlue & 0xFFFFFF);
  EXPECT_EQ(Pixel(32, 56), kRed & 0xFFFFFF);
  EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_P(RenderTargetTextureTest, HasOneLevelInAHiddenWindowMarkedForTheShell) {
  EXPECT_EQ(mTexture->GetLevelCount(), 1u);
  D3DSURFACE_DESC description{};
  ASSERT_EQ(mTexture->GetLevelDesc(0, &description), D3D_OK);
  EXPECT_EQ(description.Usage, DWORD(D3DUSAGE_RENDERTARGET));
  WindowRef window = mWorker->GetRenderTargetWindow();
  ASSERT_NE(window, nullptr);
  EXPECT_FALSE(IsWindowVisible(window));
  EXPECT_EQ(Wyndle::GetWindowProperty(window, 0x6F757361 /* 'ousa' */), 2u);
}

TEST_P(RenderTargetTextureTest, ATextureNeverDrawnIntoIsBoundWithoutACopy) {
  DrawTextureToBackBuffer();
  // Holds for the flip buffer as well, which does define the image once something has been drawn.
  EXPECT_FALSE(mWorker->RenderTargetImageDefined());
  EXPECT_EQ(COpenGLUtilities::GetCurrentContext(), mDevice->GetContext());
  EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

// The method is chosen at the first texture made: the setting when there is
// one, else the surface texture with rectangle textures (Mesa has them),
// else the flip buffer on cards other than ATI's.
TEST(RenderTargetMethodTest, ComesFromTheSettingElseFromTheRenderer) {
  const uint32_t saved = VxnDirect3DTexture::GetRenderTargetMethod();
  // The two conditions are joined before the choice, so an ATI card yields 1 even without
  // rectangle textures.
  const uint32_t byRenderer =
      COpenGLUtilities::HaveExtension(CString("GL_EXT_texture_rectangle")) ||
              COpenGLUtilities::IsATICard(CDisplayManager::GetScreenDevice())
          ? 1
          : 2;
  struct Case {
    const char* name;
    bool set;
    DWORD value;
    uint32_t expected;
  };
  // A stored setting is taken as it stands: 7 is none of the three methods, yet it is expected
  // back unchanged.
  for (const Case& check : {Case{"unset", false, 0, byRenderer}, Case{"read-back", true, 3, 3},
                            Case{"flip buffer", true, 2, 2}, Case{"surface texture", true, 1, 1},
                            Case{"left as it is", true, 7, 7}}) {
    d3dtest::TestRegistry registry;
    if (check.set) Wyndle::SetRegistryDWord(HKEY_CURRENT_USER, kDirect3DConfigKey, "RenderTargetMethod", check.value);
    // Without this reset the choice made in the previous case would stand and the new setting
    // would not be read.
    VxnDirect3DTexture::SetRenderTargetMethod(VxnDirect3DTexture::kRenderTargetUnchosen);
    VxnDirect3DTexture8* texture = nullptr;
    // An ordinary managed texture with no device is enough to trigger the choice.
    ASSERT_EQ(VxnDirect3DTexture8::Create(nullptr, 4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture), D3D_OK);
    EXPECT_EQ(VxnDirect3DTexture::GetRenderTargetMethod(), check.expected) << check.name;
    texture->Release();
  }
  VxnDirect3DTexture::SetRenderTargetMethod(saved);
}

// Any value other than the first two is named ReadBack. The names become test name suffixes, so
// they must be distinct and free of spaces.
const char* MethodName(uint32_t method) {
  if (method == VxnDirect3DTexture::kRenderTargetSurfaceTexture) return "SurfaceTexture";
  return method == VxnDirect3DTexture::kRenderTargetFlipBuffer ? "FlipBuffer" : "ReadBack";
}

INSTANTIATE_TEST_SUITE_P(Methods, RenderTargetTextureTest,
                         ::testing::Values(uint32_t(VxnDirect3DTexture::kRenderTargetSurfaceTexture),
                                           uint32_t(VxnDirect3DTexture::kRenderTargetFlipBuffer),
                                           uint32_t(VxnDirect3DTexture::kRenderTargetReadBack)),
                         [](const auto& info) { return std::string(MethodName(info.param)); });

}  // namespace
}  // namespace Vexilon
