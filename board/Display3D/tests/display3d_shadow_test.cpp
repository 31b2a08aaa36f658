// Shadows: the volumes of small meshes counted vertex by vertex, volumes
// built once per mesh and light, the kinds that keep, make or remove the
// shadow objects, and a box's shadow on a plate read back pixel by pixel.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "display3d_test_support.h"
#include "scene_meshes.h"

namespace {

using scene::XMaterial;
using scene::XModel;

const Display3D::Color kShade{0, 0, 0, 0.5f};

Display3D::Matrix Identity() {
  Display3D::Matrix matrix;
  return matrix.Identity();
}

// Triangles at z = -1 facing up (-z), each with its own corners unless
// `shared` makes the second one share the first one's long edge.
XModel Triangles(int count, bool shared) {
  XModel model;
  for (int i = 0; i < count; ++i) {
    const auto x = static_cast<float>(i % 100) * 2, y = static_cast<float>(i / 100) * 2;
    const int base = static_cast<int>(model.positions.size());
    model.positions.push_back({x, y, -1});
    model.positions.push_back({x, y + 1, -1});
    model.positions.push_back({x + 1, y + 1, -1});
    model.faces.push_back({base, base + 1, base + 2});
  }
  if (shared) {
    model.positions.push_back({1, 0, -1});
    model.faces.push_back({0, 2, 3});
  }
  return model;
}

class ShadowTest : public scenetest::SceneFilesTest {
 protected:
  void SetUp() override {
    SceneFilesTest::SetUp();
    ASSERT_EQ(Display3D::Init(), 1);
  }
  static int VolumeVertices(const Display3D::Mesh_IMP& mesh) {
    const auto* volume = dynamic_cast<const Display3D::ShadowVolume*>(mesh.Shadow());
    return volume != nullptr ? volume->VertexCount() : -1;
  }
};

// Faces turned one way give their edges, six vertices each, shared edges
// cancelling; faces turned the other way give none.
TEST_F(ShadowTest, VolumesHaveSixVerticesPerSilhouetteEdge) {
  QUORVIN_REQUIRE_OPENGL();
  const struct {
    const char* name;
    XModel model;
    int lightBelow, lightAbove;  // up is -z
  } cases[] = {{"one.x", Triangles(1, false), 18, 0},
               {"two.x", Triangles(1, true), 24, 0},
               // 2,000 separate triangles: 6,000 edges, more than a volume holds.
               {"many.x", Triangles(2000, false), 0, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto mesh = Mesh(c.name, c.model);
    mesh->BuildShadow(2, {0.5f, 0.25f, 2}, kShade);
    EXPECT_EQ(VolumeVertices(*mesh), c.lightBelow);
    mesh->BuildShadow(2, {0.5f, 0.25f, -2}, kShade);
    EXPECT_EQ(VolumeVertices(*mesh), c.lightAbove);
    // A light in the plane of the board gives no extrusion: no volume.
    mesh->BuildShadow(2, {1, 0, 0}, Display3D::Color{0, 0, 0, 0});
    EXPECT_EQ(VolumeVertices(*mesh), 0);
    mesh->BuildShadow(2, {0, 0, 0}, kShade);
    EXPECT_EQ(VolumeVertices(*mesh), 0);
  }
}

TEST_F(ShadowTest, AVolumeIsBuiltOncePerMeshAndLight) {
  QUORVIN_REQUIRE_OPENGL();
  const auto mesh = Mesh("one.x", Triangles(1, false));
  mesh->BuildShadow(2, {0.5f, 0.25f, 2}, kShade);
  mesh->BuildShadow(2, {0.5f, 0.25f, 2}, Display3D::Color{1, 0, 0, 1});
  const auto* volume = dynamic_cast<const Display3D::ShadowVolume*>(mesh->Shadow());
  ASSERT_NE(volume, nullptr);
  EXPECT_EQ(volume->Builds(), 1);
  mesh->BuildShadow(2, {0.5f, 0.5f, 2}, kShade);
  EXPECT_EQ(mesh->Shadow(), volume) << "kept, rebuilt";
  EXPECT_EQ(volume->Builds(), 2);
  mesh->BuildShadow(1, {0.5f, 0.5f, 2}, kShade);
  EXPECT_EQ(mesh->Shadow(), nullptr);
}

TEST_F(ShadowTest, SetupShadowsKeepsKindTwoAndKindOneRemovesIt) {
  QUORVIN_REQUIRE_OPENGL();
  std::unique_ptr<Display3D::Composite_IMP> composite(
      static_cast<Display3D::Composite_IMP*>(Display3D::CreateComposite(2)));
  composite->SetupShadows(2, {1, 1, -3}, kShade);
  Display3D::Shadow_IMP* first = composite->Technique();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->GetType(), 2);
  composite->SetupShadows(2, {1, 1, -3}, kShade);
  EXPECT_EQ(composite->Technique(), first);
  composite->SetupShadows(1, {1, 1, -3}, kShade);
  EXPECT_EQ(composite->Technique(), nullptr);
  composite->SetupShadows(0, {1, 1, -3}, kShade);
  EXPECT_EQ(composite->Technique(), nullptr);
}

// A white plate at z = 0 seen from straight above, a box floating above
// it, the light above and to the right: the plate darkens to the box's
// left, where the box's shadow falls, and nowhere else.
class BoxShadowTest : public ShadowTest {
 protected:
  void DrawScene(const RECT& setupViewport) {
    Display3D::Material white{{0, 0, 0, 1}, {0, 0, 0, 1}, {0, 0, 0, 1}, {1, 1, 1, 1}, 0, nullptr};
    Display3D::Material red{{0, 0, 0, 1}, {0, 0, 0, 1}, {0, 0, 0, 1}, {1, 0, 0, 1}, 0, nullptr};
    plate_ = Mesh("plate.x", scene::Plate(-3, -3, 3, 3, 1, XMaterial{}), &white);
    box_ = Mesh("box.x", scene::Box({-0.25f, -0.25f, -1.5f}, {0.25f, 0.25f, -1}, XMaterial{}), &red);
    composite_.reset(static_cast<Display3D::Composite_IMP*>(Display3D::CreateComposite(2)));
    composite_->AddMesh(1, box_.get(), 0, Identity());
    const Display3D::Vector3 light{0.5f, 0, -1};
    box_->BuildShadow(2, light, kShade);
    Display3D::SetViewport(&setupViewport);
    composite_->SetupShadows(2, light, kShade);
    const RECT all{0, 0, scenetest::kWindowWidth, scenetest::kWindowHeight};
    Display3D::SetViewport(&all);
    ASSERT_TRUE(Display3D::BeginScene(Window(), nullptr));
    Display3D::Clear(7, Display3D::Color{0, 0, 0, 1}, 1, 0);
    view_.Translation(0, 0, 5);
    projection_.PerspectiveFovLH(3.14159265f / 3, 4.0f / 3, 0.5f, 20);
    Display3D::SetView(view_);
    Display3D::SetProjection(projection_);
    Display3D::SetWorld(Identity(), true);
    plate_->Render(0);
    composite_->Render(Identity(), true);
    Display3D::EndScene();
  }
  // The pixel where the point of the plate is seen.
  std::uint32_t PlatePixel(float x, float y) {
    Display3D::Vector3 point{x, y, 0};
    point.TransformCoord(view_).TransformCoord(projection_);
    return Pixel(static_cast<int>((point.x + 1) * scenetest::kWindowWidth / 2),
                 static_cast<int>((1 - point.y) * scenetest::kWindowHeight / 2));
  }

  std::unique_ptr<Display3D::Mesh_IMP> plate_, box_;
  std::unique_ptr<Display3D::Composite_IMP> composite_;
  Display3D::Matrix view_, projection_;
};

TEST_F(BoxShadowTest, TheBoxDarkensThePlateWhereItsShadowFallsAndNowhereElse) {
  QUORVIN_REQUIRE_OPENGL();
  DrawScene(RECT{0, 0, scenetest::kWindowWidth, scenetest::kWindowHeight});
  // The box's corners at heights 1 and 1.5 fall 0.5 and 0.75 to the left.
  const std::uint32_t shadow = PlatePixel(-0.6f, 0);
  EXPECT_NEAR(static_cast<int>(shadow & 0xFF), 127, 3) << std::hex << shadow;
  EXPECT_EQ(shadow & 0xFF, shadow >> 16) << "darker white";
  for (const auto& [x, y] : {std::pair{0.6f, 0.0f}, {-0.6f, 0.6f}, {-0.6f, -0.6f}, {-1.5f, 0.0f}, {2.0f, 2.0f}})
    EXPECT_EQ(PlatePixel(x, y), 0xFFFFFFu) << x << ", " << y;
  EXPECT_EQ(PlatePixel(0, 0), 0xFF0000u) << "the box itself";
}

// The darkening quad covers the viewport of its set-up: set up for a
// smaller one it leaves the shadow out there, until it is set up again.
TEST_F(BoxShadowTest, TheQuadIsSetUpAgainAfterAViewportChange) {
  QUORVIN_REQUIRE_OPENGL();
  DrawScene(RECT{0, 0, 60, 60});
  EXPECT_EQ(PlatePixel(-0.6f, 0), 0xFFFFFFu) << "outside the old quad";
  composite_.reset();
  DrawScene(RECT{0, 0, scenetest::kWindowWidth, scenetest::kWindowHeight});
  EXPECT_NE(PlatePixel(-0.6f, 0), 0xFFFFFFu);
}

}  // namespace
