// The device and the frame: Init's capability block over the depth formats
// the Direct3D object accepts, no device without windowed rendering, the
// clears of a frame, the world transform's skip, the frame time, and a
// lost device restored by Reset.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "D3D8DeviceTypes.h"
#include "DirectXResults.h"
#include "WinDeviceContexts.h"
#include "WinDrawing.h"
#include "WinGDIObjects.h"
#include "display3d_test_support.h"

namespace {

using namespace Vexilon;

// A GDI colour of this system: red in bits 16-23.
constexpr COLORREF ColourRef(unsigned red, unsigned green, unsigned blue) { return red << 16 | green << 8 | blue; }
using scenetest::Display3DTest;
using scenetest::Rules;

constexpr Display3D::Color kRed{1, 0, 0, 1};
constexpr Display3D::Color kBlue{0, 0, 1, 1};

TEST_F(Display3DTest, InitAnswersTheCapabilityBlockOfTheFirstAcceptedDepthFormat) {
  QUORVIN_REQUIRE_OPENGL();
  // Each row refuses one more format than the row before, so the choice moves on to the next in
  // order. The first caps word is also Init's answer. The seventh follows the stencil bits of the
  // chosen format: 8, 4, 1 and none for D16.
  const struct {
    const char* name;
    std::set<D3DFORMAT> refused;
    std::vector<std::int32_t> caps;
    D3DFORMAT chosen;
  } cases[] = {
      {"D24S8 on Mesa", {}, {1, 1, 2, 0, 1, 1, 8, 0}, D3DFMT_D24S8},
      {"D24X4S4", {D3DFMT_D24S8}, {1, 1, 1, 0, 1, 1, 4, 0}, D3DFMT_D24X4S4},
      {"D15S1", {D3DFMT_D24S8, D3DFMT_D24X4S4}, {1, 1, 1, 0, 1, 1, 1, 0}, D3DFMT_D15S1},
      {"D16 alone", {D3DFMT_D24S8, D3DFMT_D24X4S4, D3DFMT_D15S1}, {1, 0, 1, 0, 1, 1, 0, 0}, D3DFMT_D16},
      {"no depth format", {D3DFMT_D24S8, D3DFMT_D24X4S4, D3DFMT_D15S1, D3DFMT_D16}, {0, 0, 0, 0, 0, 0, 0, 0}, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The refusals must be in place before Init runs, since it asks for the formats while it
    // creates the device.
    Rules().refusedDepthFormats = c.refused;
    EXPECT_EQ(InitNarrowed(), c.caps[0]);
    EXPECT_EQ(Caps(), c.caps);
    if (c.chosen != 0) {
      // The chosen format must reach the presentation parameters too, and not only the capability
      // block.
      EXPECT_EQ(Display3D::PresentationParameters().AutoDepthStencilFormat, c.chosen);
      // The value 3 is D3DSWAPEFFECT_COPY, the swap effect that allows part of a window to be
      // presented.
      EXPECT_EQ(Display3D::PresentationParameters().SwapEffect, 3u);
      EXPECT_EQ(RenderState(D3DRS_ZENABLE), 1u);
      EXPECT_EQ(RenderState(D3DRS_SPECULARENABLE), 1u);
    } else {
      // With every depth format refused there is no device at all, and the block stays zero.
      EXPECT_EQ(Display3D::CurrentDevice(), nullptr);
    }
    // Quit ends each case, so that the next Init starts without a device. It must also clear the
    // capability block, or words of one case could pass for those of the next.
    Display3D::Quit();
    EXPECT_EQ(Caps(), std::vector<std::int32_t>(8, 0));
  }
}

TEST_F(Display3DTest, WithoutWindowedRenderingThereIsNoDeviceAndTheWindowIsPaintedDarkGrey) {
  QUORVIN_REQUIRE_OPENGL();
  Rules().noWindowedRendering = true;
  EXPECT_EQ(InitNarrowed(), 0);
  EXPECT_EQ(Caps(), std::vector<std::int32_t>(8, 0));
  EXPECT_EQ(Display3D::CurrentDevice(), nullptr);
  // Without a device the factories answer null, so callers have to check what they get.
  EXPECT_EQ(Display3D::CreateGDISurface(64, 64, 1), nullptr);
  EXPECT_EQ(Display3D::CreateRenderTarget(64, 64), nullptr);
  EXPECT_EQ(Display3D::CreateAmbientLight(kRed), nullptr);
  EXPECT_EQ(Display3D::CreatePointLight(kRed, kRed, {0, 0, 0}, 1), nullptr);
  EXPECT_EQ(Display3D::CreateDecalSet(const_cast<char*>("wood.bmp"), 4), nullptr);

  HDC dc = GetDC(Window());
  const RECT square{0, 0, 50, 50};
  // The window is painted white first, so the dark grey read later can only have come from
  // BeginScene.
  Wyndle::FillRect(dc, &square, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  EXPECT_EQ(Wyndle::GetPixel(dc, 10, 10), ColourRef(255, 255, 255));
  // BeginScene reports failure and yet paints the window, so the false answer does not mean that
  // nothing was changed.
  EXPECT_FALSE(Display3D::BeginScene(Window(), nullptr));
  EXPECT_EQ(Wyndle::GetPixel(dc, 10, 10), ColourRef(64, 64, 64));
  ReleaseDC(Window(), dc);
  // Every call that needs the device does nothing.
  Display3D::Clear(7, kRed, 1.0f, 0);
  Display3D::EndScene();
  Display3D::Present(Window(), nullptr);
  Display3D::DeactivateAllLights();
}

TEST_F(Display3DTest, AFrameWithARectangleClearsItAndTheNextFrameClearsTheWholeViewport) {
  QUORVIN_REQUIRE_OPENGL();
  ASSERT_EQ(Display3D::Init(), 1);
  // The first frame turns the whole target blue, which makes visible how far the clear of the
  // second one reaches.
  ASSERT_TRUE(Display3D::BeginScene(Window(), nullptr));
  Display3D::Clear(7, kBlue, 1.0f, 0);
  Display3D::EndScene();
  // Columns 0 to 19 and rows 0 to 9 belong to the rectangle. The pixel (25, 5) lies to its right
  // and (5, 15) below it, and both must stay blue.
  const RECT corner{0, 0, 20, 10};
  ASSERT_TRUE(Display3D::BeginScene(Window(), &corner));
  Display3D::Clear(7, kRed, 1.0f, 0);
  Display3D::EndScene();
  EXPECT_EQ(Pixel(5, 5), 0xFF0000u);
  EXPECT_EQ(Pixel(25, 5), 0x0000FFu);
  EXPECT_EQ(Pixel(5, 15), 0x0000FFu);
  // A frame without a rectangle must not inherit the one before it, so green has to reach both the
  // old corner and a point far outside it.
  ASSERT_TRUE(Display3D::BeginScene(Window(), nullptr));
  Display3D::Clear(7, Display3D::Color{0, 1, 0, 1}, 1.0f, 0);
  Display3D::EndScene();
  EXPECT_EQ(Pixel(5, 5), 0x00FF00u);
  EXPECT_EQ(Pixel(200, 100), 0x00FF00u);
}

TEST_F(Display3DTest, TheWorldTransformReachesTheDeviceOnlyWhenItChangesOrIsForced) {
  QUORVIN_REQUIRE_OPENGL();
  ASSERT_EQ(Display3D::Init(), 1);
  Display3D::Matrix first, second;
  first.Translation(1, 2, 3);
  second.Translation(4, 5, 6);
  // Reads the x offset of the world matrix the device holds: 1 stands for the first matrix, 4 for
  // the second.
  auto world = [] { return Device().GetStoredWorld().m[3][0]; };
  Display3D::SetWorld(first, false);
  EXPECT_EQ(world(), 1.0f);
  // The device is changed behind the layer's back: an unchanged matrix is
  // not sent again, a forced one is.
  Device().SetTransform(D3DTS_WORLD, reinterpret_cast<const D3DMATRIX*>(&second));
  Display3D::SetWorld(first, false);
  EXPECT_EQ(world(), 4.0f);
  Display3D::SetWorld(first, true);
  EXPECT_EQ(world(), 1.0f);
  // The layer compares with the matrix it last sent itself, which is the first one, so the second
  // counts as a change and is sent without force.
  Display3D::SetWorld(second, false);
  EXPECT_EQ(world(), 4.0f);
}

TEST_F(Display3DTest, EndSceneLeavesTheSceneTimeInWordSeven) {
  QUORVIN_REQUIRE_OPENGL();
  ASSERT_EQ(Display3D::Init(), 1);
  ASSERT_TRUE(Display3D::BeginScene(Window(), nullptr));
  // Word seven has two meanings: the starting clock while a scene is open, the time taken once it
  // has ended. It can be read as a duration only after EndScene.
  EXPECT_GT(Caps()[7], 0) << "the clock when the scene began";
  Display3D::EndScene();
  // Zero is allowed, because a scene with nothing in it can end within one tick of the clock.
  EXPECT_GE(Caps()[7], 0);
  EXPECT_LT(Caps()[7], 5000);
}

TEST_F(Display3DTest, ALostDeviceFailsTheFrameUntilItCanBeResetAndThenComesBackWithItsDefaults) {
  QUORVIN_REQUIRE_OPENGL();
  ASSERT_EQ(Display3D::Init(), 1);
  // The lights, the render state, the filter and the capability word are all moved off their
  // defaults first. Otherwise the checks after the reset would pass even if it restored nothing.
  Display3D::Light* light = Display3D::CreatePointLight(kRed, kRed, {0, 1, 0}, 10);
  Display3D::Light* ambient = Display3D::CreateAmbientLight(Display3D::Color{0.5f, 0.5f, 0.5f, 1});
  light->Activate();
  ambient->Activate();
  Device().SetRenderState(D3DRS_ZENABLE, FALSE);
  Device().SetTextureStageState(1, D3DTSS_MINFILTER, D3DTEXF_POINT);
  Display3D::GetCaps()[Display3D::kCapsBumpSupported] = 0;

  // A device reported as lost cannot be reset yet, so both the frame and an explicit Reset fail.
  Device().SetCooperativeLevelForTesting(D3DERR_DEVICELOST);
  EXPECT_FALSE(Display3D::BeginScene(Window(), nullptr));
  EXPECT_FALSE(Display3D::Reset());
  // The device can now be reset, and BeginScene does that by itself: no further call to Reset is
  // made before the frame succeeds.
  Device().SetCooperativeLevelForTesting(D3DERR_DEVICENOTRESET);
  ASSERT_TRUE(Display3D::BeginScene(Window(), nullptr));
  Display3D::EndScene();

  // The reset switches all lights off, though the light objects live on. Whoever wants them in the
  // next frame has to activate them again.
  EXPECT_EQ(Display3D::Light_IMP::ActiveCount(), 0);
  EXPECT_FALSE(Device().IsStoredLightEnabled(0));
  EXPECT_EQ(RenderState(D3DRS_AMBIENT), 0u);
  EXPECT_EQ(RenderState(D3DRS_ZENABLE), 1u);
  DWORD filter = 0;
  Device().GetTextureStageState(1, D3DTSS_MINFILTER, &filter);
  EXPECT_EQ(filter, DWORD{D3DTEXF_LINEAR});
  // The word was set to 0 above; the reset fills it in anew.
  EXPECT_EQ(Caps()[Display3D::kCapsBumpSupported], 1);
  delete light;
  delete ambient;
}

TEST_F(Display3DTest, ClearWithoutStencilBitsDropsTheStencilFlag) {
  QUORVIN_REQUIRE_OPENGL();
  // Refusing the three formats with stencil bits leaves D16, which has none.
  Rules().refusedDepthFormats = {D3DFMT_D24S8, D3DFMT_D24X4S4, D3DFMT_D15S1};
  ASSERT_EQ(InitNarrowed(), 1);
  ASSERT_TRUE(Display3D::BeginScene(Window(), nullptr));
  // A stencil clear on a device without stencil would fail there; the
  // layer's clear still clears the colour.
  Display3D::Clear(7, kRed, 1.0f, 0);
  Display3D::EndScene();
  EXPECT_EQ(Pixel(10, 10), 0xFF0000u);
}

TEST_F(Display3DTest, BumpMappingFollowsItsSupportAndAZeroBumpLightChangesNothing) {
  QUORVIN_REQUIRE_OPENGL();
  ASSERT_EQ(Display3D::Init(), 1);
  // The direction is brought to unit length first, so (0, 0, 2) becomes (0, 0, 1). In the packed
  // colour 0 is stored as 80 and 1 as FF, and the strength 1.0 gives the FF at the top.
  Display3D::SetBumpLight({0, 0, 2}, 1.0f);
  EXPECT_EQ(Display3D::BumpFactor(), 0xFF8080FFu);
  // A zero vector has no direction to bring to unit length. The whole call is ignored, so the
  // strength of 0.5 is not taken over either.
  Display3D::SetBumpLight({0, 0, 0}, 0.5f);
  EXPECT_EQ(Display3D::BumpFactor(), 0xFF8080FFu);
  // The answer is the state that results and not the one before: 0 after switching off, 1 after
  // switching on.
  EXPECT_EQ(Display3D::SetBumpMapping(false), 0);
  EXPECT_EQ(Display3D::SetBumpMapping(true), 1);
  // GetCaps hands out the block itself, so a write to it takes effect at once. Without support a
  // request to switch on is answered with 0.
  Display3D::GetCaps()[Display3D::kCapsBumpSupported] = 0;
  EXPECT_EQ(Display3D::SetBumpMapping(true), 0);
}

}  // namespace
