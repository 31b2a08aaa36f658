// Lights: slots of point lights, the ambient colour, switching all lights
// off, moving a light, and the lit plane's brightest pixel under a moved
// light.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "D3D8DeviceTypes.h"
#include "display3d_test_support.h"
#include "reference_scene.h"

namespace {

using namespace Vexilon;
using scenetest::Display3DTest;

constexpr Display3D::Color kWhite{1, 1, 1, 1};
constexpr Display3D::Color kNone{0, 0, 0, 0};

using PointLight = std::unique_ptr<Display3D::Point_Light_IMP>;

// Casts down to the implementation type because the tests read Slot(), and hands the light to a
// unique_ptr, so a light ends with its scope. The last argument, 5, is the range that the device
// later reports for the light.
PointLight NewPointLight(Display3D::Vector3 position = {0, 1, 0}) {
  return PointLight(static_cast<Display3D::Point_Light_IMP*>(Display3D::CreatePointLight(kWhite, kNone, position, 5)));
}

bool Enabled(DWORD slot) { return Display3DTest::Device().IsStoredLightEnabled(slot); }

TEST_F(Display3DTest, PointLightsTakeTheLowestFreeSlotAndKeepTheirOwn) {
  QUORVIN_REQUIRE_OPENGL();
  ASSERT_EQ(Display3D::Init(), 1);
  PointLight a = NewPointLight(), b = NewPointLight(), c = NewPointLight();
  EXPECT_EQ(a->Slot(), -1);
  for (auto* light : {a.get(), b.get(), c.get()}) light->Activate();
  EXPECT_EQ(std::vector<int>({a->Slot(), b->Slot(), c->Slot()}), std::vector<int>({0, 1, 2}));
  // One bit per slot: slots 0, 1 and 2 give 1 + 2 + 4 = 7.
  EXPECT_EQ(Display3D::Point_Light_IMP::SlotsUsed(), 7u);
  b->Deactivate();
  EXPECT_FALSE(Enabled(1));
  EXPECT_EQ(b->Slot(), 1) << "the slot is kept";
  // b gave up its claim but still remembers slot 1, so d, taking the lowest free one, shares that
  // number with it until b moves.
  PointLight d = NewPointLight();
  d->Activate();
  EXPECT_EQ(d->Slot(), 1) << "the freed slot is reused";
  // b's slot now belongs to d: switching b off again leaves d on, and b
  // takes a free slot when it comes back.
  b->Deactivate();
  EXPECT_TRUE(Enabled(1));
  b->Activate();
  // Slots 0, 1 and 2 are held by a, d and c, so the lowest free one is 3.
  EXPECT_EQ(b->Slot(), 3);
  c->Deactivate();
  c->Activate();
  EXPECT_EQ(c->Slot(), 2) << "a light switched off and on keeps its slot";
  // a is already on: activating it again must not list it twice, so a, b, c and d count as 4.
  a->Activate();
  EXPECT_EQ(Display3D::Light_IMP::ActiveCount(), 4) << "each light listed once";
  d.reset();
  EXPECT_FALSE(Enabled(1)) << "a destroyed light is switched off";
  EXPECT_EQ(Display3D::Light_IMP::ActiveCount(), 3);
}

TEST_F(Display3DTest, AmbientLightsSetTheAmbientColourAndColourZeroIsNeverListed) {
  QUORVIN_REQUIRE_OPENGL();
  ASSERT_EQ(Display3D::Init(), 1);
  // A marker colour: it would be overwritten if activating the dark light wrote to the ambient
  // state.
  Device().SetRenderState(D3DRS_AMBIENT, 0x123456);
  std::unique_ptr<Display3D::Light> dark(Display3D::CreateAmbientLight(kNone));
  dark->Activate();
  EXPECT_EQ(RenderState(D3DRS_AMBIENT), 0x123456u);
  EXPECT_EQ(Display3D::Light_IMP::ActiveCount(), 0);
  std::unique_ptr<Display3D::Light> grey(Display3D::CreateAmbientLight({0.5f, 0.25f, 1, 1}));
  grey->Activate();
  // The channels are scaled by 255 and truncated: 0.5 gives 127 (7F), 0.25 gives 63 (3F), 1 gives
  // FF, with alpha on top.
  EXPECT_EQ(RenderState(D3DRS_AMBIENT), 0xFF7F3FFFu);
  EXPECT_EQ(grey->GetPosition().x, 0.0f);
  grey->Deactivate();
  // Switching the last ambient light off leaves black without alpha, not the colour that was set
  // before the light came on.
  EXPECT_EQ(RenderState(D3DRS_AMBIENT), 0u);
}

TEST_F(Display3DTest, DeactivateAllLightsSwitchesEveryLightOff) {
  QUORVIN_REQUIRE_OPENGL();
  ASSERT_EQ(Display3D::Init(), 1);
  std::unique_ptr<Display3D::Light> first(Display3D::CreateAmbientLight({0.2f, 0.2f, 0.2f, 1}));
  std::unique_ptr<Display3D::Light> second(Display3D::CreateAmbientLight({0.4f, 0.4f, 0.4f, 1}));
  PointLight a = NewPointLight(), b = NewPointLight(), c = NewPointLight();
  // A braced list in a range-for needs elements of one type, hence the casts of the point lights
  // to the base class.
  for (Display3D::Light* light : {first.get(), second.get(), static_cast<Display3D::Light*>(a.get()),
                                  static_cast<Display3D::Light*>(b.get()), static_cast<Display3D::Light*>(c.get())})
    light->Activate();
  EXPECT_EQ(Display3D::Light_IMP::ActiveCount(), 5);
  Display3D::DeactivateAllLights();
  EXPECT_EQ(Display3D::Light_IMP::ActiveCount(), 0);
  EXPECT_EQ(RenderState(D3DRS_AMBIENT), 0u);
  for (DWORD slot : {0u, 1u, 2u}) EXPECT_FALSE(Enabled(slot)) << slot;
  EXPECT_EQ(Display3D::Point_Light_IMP::SlotsUsed(), 0u);
}

TEST_F(Display3DTest, ATransformedLightReachesTheDeviceAtItsNextActivation) {
  QUORVIN_REQUIRE_OPENGL();
  ASSERT_EQ(Display3D::Init(), 1);
  PointLight light = NewPointLight({1, 2, 3});
  light->Activate();
  Display3D::Matrix move;
  move.Translation(10, 0, -1);
  light->Transform(move);
  const Display3D::Vector3 moved = light->GetPosition();
  EXPECT_EQ(std::vector<float>({moved.x, moved.y, moved.z}), std::vector<float>({11, 2, 2}));
  ASSERT_NE(Device().GetStoredLight(0), nullptr);
  // Transform() changed the light alone; the device holds the old position until Activate()
  // programs the slot again, which it does even for a light that is already on.
  EXPECT_EQ(Device().GetStoredLight(0)->Position.x, 1.0f);
  light->Activate();
  const D3DLIGHT8& programmed = *Device().GetStoredLight(0);
  EXPECT_EQ(programmed.Position.x, 11.0f);
  EXPECT_EQ(programmed.Type, D3DLIGHT_POINT);
  EXPECT_EQ(programmed.Attenuation0, 1.0f);
  EXPECT_EQ(programmed.Range, 5.0f);
}

TEST_F(Display3DTest, FortyPointLightsLeaveThoseBeyondTheDevicesLightsOff) {
  QUORVIN_REQUIRE_OPENGL();
  ASSERT_EQ(Display3D::Init(), 1);
  std::vector<PointLight> lights;
  for (int i = 0; i < 40; ++i) {
    lights.push_back(NewPointLight({static_cast<float>(i), 1, 0}));
    lights.back()->Activate();
  }
  for (int i = 0; i < 32; ++i) EXPECT_EQ(lights[i]->Slot(), i);
  // A light that finds no slot stays at -1 and is not listed, so the count stops at 32 of the 40.
  for (int i = 32; i < 40; ++i) EXPECT_EQ(lights[i]->Slot(), -1) << "no slot left";
  EXPECT_EQ(Display3D::Light_IMP::ActiveCount(), 32);
  EXPECT_TRUE(Enabled(0));
  EXPECT_TRUE(Enabled(7));
  ASSERT_TRUE(Display3D::BeginScene(Window(), nullptr));
  scene::SetPlaneCamera(1.0f);
  scene::DrawLitPlane(4);
  Display3D::EndScene();
  lights.clear();
  EXPECT_EQ(Display3D::Light_IMP::ActiveCount(), 0);
  EXPECT_EQ(Display3D::Point_Light_IMP::SlotsUsed(), 0u);
}

// The column of the brightest pixel of the middle row.
int BrightestColumn(int width, int row) {
  // Stays -1 for a black row, since only a level above 0 replaces it.
  int best = -1;
  unsigned bestLevel = 0;
  for (int x = 0; x < width; ++x) {
    const std::uint32_t pixel = Display3DTest::Pixel(x, row);
    const unsigned level = (pixel >> 16 & 0xFF) + (pixel >> 8 & 0xFF) + (pixel & 0xFF);
    // Strictly greater, so the leftmost of equally bright pixels wins.
    if (level > bestLevel) best = x, bestLevel = level;
  }
  return best;
}

TEST_F(Display3DTest, TheBrightestPixelOfTheLitPlaneFollowsAMovedLight) {
  QUORVIN_REQUIRE_OPENGL();
  ASSERT_EQ(Display3D::Init(), 1);
  const int width = static_cast<int>(Display3D::PresentationParameters().BackBufferWidth);
  const int height = static_cast<int>(Display3D::PresentationParameters().BackBufferHeight);
  std::unique_ptr<Display3D::Light> ambient(Display3D::CreateAmbientLight({0.1f, 0.1f, 0.1f, 1}));
  PointLight light = NewPointLight({0, 0.4f, 0.3f});
  std::vector<int> columns;
  for (float x : {-0.5f, 0.0f, 0.5f}) {
    Display3D::Matrix move;
    move.Translation(x, 0, 0);
    // The expected columns need each Transform() to start from the position the light was created
    // with, giving x -0.5, 0 and 0.5; moves that added up would give -0.5, -0.5 and 0. The move
    // has to precede Activate(), which carries it to the device.
    light->Transform(move);
    ASSERT_TRUE(Display3D::BeginScene(Window(), nullptr));
    Display3D::Clear(3, {0, 0, 0, 1}, 1.0f, 0);
    scene::SetPlaneCamera(static_cast<float>(width) / static_cast<float>(height));
    ambient->Activate();
    light->Activate();
    scene::DrawLitPlane(24);
    Display3D::EndScene();
    columns.push_back(BrightestColumn(width, height / 2));
  }
  EXPECT_LT(columns[0], columns[1]);
  EXPECT_LT(columns[1], columns[2]);
  // With x at 0 the light stands over the middle; an eighth of the width either way is allowed, so
  // 240 to 400 for a width of 640.
  EXPECT_NEAR(columns[1], width / 2, width / 8);
}

}  // namespace
