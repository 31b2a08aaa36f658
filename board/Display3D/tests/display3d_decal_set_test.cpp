// Decal sets: the six vertices of a decal as they stand in the locked
// buffer, the triangle count, a draw of none touching no state, and the
// four twists turning a texture of four coloured quarters.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "D3D8DeviceTypes.h"
#include "display3d_test_support.h"

namespace {

using namespace Vexilon;

// Five floats make 20 bytes without padding. That size is the step from one vertex to the next in
// the buffer, and it lets whole vertices be compared byte by byte.
struct Vertex {
  float x, y, z, u, v;
};

// Works only while the set's buffer is locked, because LockedVertices is null after Unlock. The
// index must stay below six times the set's maximum.
Vertex VertexAt(const Display3D::DecalSet_IMP& set, int index) {
  Vertex vertex{};
  std::memcpy(&vertex, set.LockedVertices() + index * sizeof(Vertex), sizeof vertex);
  return vertex;
}

class DecalSetTest : public scenetest::SceneFilesTest {
 protected:
  // The caller owns the set. One is created even when its texture cannot be loaded, so a test has
  // to look at Lock or the triangle count to notice.
  std::unique_ptr<Display3D::DecalSet_IMP> NewSet(const char* texture, int maxDecals) {
    return std::unique_ptr<Display3D::DecalSet_IMP>(
        static_cast<Display3D::DecalSet_IMP*>(Display3D::CreateDecalSet(const_cast<char*>(texture), maxDecals)));
  }
};

TEST_F(DecalSetTest, ADecalIsSixVerticesAndTheCountRestartsAfterClear) {
  QUORVIN_REQUIRE_OPENGL();
  ASSERT_EQ(Display3D::Init(), 1);
  WriteDDS("spot.dds", 0xFFFFFFFF);
  const auto set = NewSet("spot.dds", 3);
  // No call to Lock comes first: adding a decal locks the buffer by itself and leaves it locked
  // for the decals that follow.
  set->AddDecal_ConstantZ(Display3D::Rect{0, 0, 1, 1}, 0.5f, Display3D::Rect{0, 0, 1, 1}, Display3D::kTwistUpright);
  ASSERT_NE(set->LockedVertices(), nullptr);
  // Two triangles share the diagonal from the left bottom to the right top corner: left bottom,
  // left top, right top, then right bottom, left bottom, right top. Upright, each corner takes the
  // texture coordinate of the same corner.
  const Vertex expected[6] = {{0, 1, 0.5f, 0, 1}, {0, 0, 0.5f, 0, 0}, {1, 0, 0.5f, 1, 0},
                              {1, 1, 0.5f, 1, 1}, {0, 1, 0.5f, 0, 1}, {1, 0, 0.5f, 1, 0}};
  for (int i = 0; i < 6; ++i) {
    SCOPED_TRACE(i);
    const Vertex v = VertexAt(*set, i);
    // The comparison is of bits and not of values, so even a negative zero would count as a
    // difference.
    EXPECT_EQ(std::memcmp(&v, &expected[i], sizeof v), 0) << v.x << " " << v.y << " " << v.z << " " << v.u << " " << v.v;
  }
  set->AddDecal_ConstantZ(Display3D::Rect{2, 2, 3, 3}, 0, Display3D::Rect{0, 0, 1, 1}, Display3D::kTwistUpright);
  set->AddDecal_ConstantZ(Display3D::Rect{4, 4, 5, 5}, 0, Display3D::Rect{0, 0, 1, 1}, Display3D::kTwistUpright);
  // Three decals of two triangles each, which also fills the set to its maximum of 3.
  EXPECT_EQ(set->TriangleCount(), 6);
  set->Clear();
  // Clear sends the next decal back to the start of the buffer. Its vertex 0 is the left bottom
  // corner, (7, 10) of this rectangle. Upright it would have u = 0; the half turn makes it 1.
  set->AddDecal_ConstantZ(Display3D::Rect{7, 8, 9, 10}, 0.25f, Display3D::Rect{0, 0, 1, 1}, Display3D::kTwistHalf);
  EXPECT_EQ(set->TriangleCount(), 2);
  EXPECT_FLOAT_EQ(VertexAt(*set, 0).x, 7) << "over the first decal";
  EXPECT_FLOAT_EQ(VertexAt(*set, 0).y, 10);
  EXPECT_FLOAT_EQ(VertexAt(*set, 0).u, 1) << "turned half";
  // Beyond the maximum: refused, nothing written past the buffer.
  for (int i = 0; i < 5; ++i)
    set->AddDecal_ConstantZ(Display3D::Rect{0, 0, 1, 1}, 0, Display3D::Rect{0, 0, 1, 1}, Display3D::kTwistUpright);
  // One decal was in the set and five more were asked for, but only two of them fit: 3 decals, 6
  // triangles.
  EXPECT_EQ(set->TriangleCount(), 6);
  set->Unlock();
  EXPECT_EQ(set->LockedVertices(), nullptr);
}

TEST_F(DecalSetTest, RenderingNoDecalsTouchesNoStateAndASetWithoutTextureNothing) {
  QUORVIN_REQUIRE_OPENGL();
  ASSERT_EQ(Display3D::Init(), 1);
  WriteDDS("spot.dds", 0xFFFFFFFF);
  const auto set = NewSet("spot.dds", 2);
  const auto missing = NewSet("missing.bmp", 2);
  // Without a texture the buffer is never locked, and the decal added next is dropped without a
  // count.
  EXPECT_FALSE(missing->Lock());
  missing->AddDecal_ConstantZ(Display3D::Rect{0, 0, 1, 1}, 0, Display3D::Rect{0, 0, 1, 1}, Display3D::kTwistUpright);
  EXPECT_EQ(missing->TriangleCount(), 0);
  const D3DRENDERSTATETYPE watched[] = {D3DRS_ZENABLE, D3DRS_ZBIAS, D3DRS_ZWRITEENABLE, D3DRS_LIGHTING,
                                        D3DRS_ALPHABLENDENABLE, D3DRS_SRCBLEND, D3DRS_DESTBLEND};
  // Each of the seven states gets its own number, from 3 to 9. A render that sets a state, or puts
  // it back to a default, would therefore show in the comparison afterwards.
  DWORD value = 3;
  for (D3DRENDERSTATETYPE state : watched) Device().SetRenderState(state, value++);
  ASSERT_TRUE(Display3D::BeginScene(Window(), nullptr));
  set->Render();
  missing->Render();
  Display3D::EndScene();
  value = 3;
  for (D3DRENDERSTATETYPE state : watched) EXPECT_EQ(RenderState(state), value++) << state;
}

// The texture's quarters: red top left, green top right, blue bottom
// right, yellow bottom left. Each twist turns it a further quarter, so the
// decal's top left corner shows the next quarter round.
TEST_F(DecalSetTest, TheFourTwistsTurnTheTexture) {
  QUORVIN_REQUIRE_OPENGL();
  ASSERT_EQ(Display3D::Init(), 1);
  // Texels are stored row by row, so (x, y) stands at y * 16 + x. Every quarter is 8 x 8 of a
  // single colour.
  std::vector<std::uint32_t> quarters(16 * 16);
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x)
      quarters[static_cast<std::size_t>(y * 16 + x)] =
          y < 8 ? (x < 8 ? 0xFFFF0000 : 0xFF00FF00) : (x < 8 ? 0xFFFFFF00 : 0xFF0000FF);
  Write("quarters.dds", scene::MakeDDS(16, 16, quarters));
  const auto set = NewSet("quarters.dds", 4);
  // Four decals side by side across the flat camera's view.
  for (int twist = 0; twist < 4; ++twist) {
    // The four decals start at -1, -0.5, 0 and 0.5 and are half a unit wide, so together they span
    // the view from -1 to 1 and each covers a quarter of the window's width.
    const float left = -1.0f + 0.5f * static_cast<float>(twist);
    set->AddDecal_ConstantZ(Display3D::Rect{left, 0.5f, left + 0.5f, -0.5f}, 0.5f, Display3D::Rect{0, 0, 1, 1},
                            static_cast<Display3D::TwistFlags>(twist));
  }
  ASSERT_TRUE(Display3D::BeginScene(Window(), nullptr));
  Display3D::Clear(3, Display3D::Color{0, 0, 0, 1}, 1, 0);
  Display3D::Matrix identity;
  identity.Identity();
  Display3D::SetProjection(identity);
  Display3D::SetView(identity);
  // With identity matrices the decals' coordinates are already those of the view. The world matrix
  // is forced, so that it reaches the device even if the layer believes it is unchanged.
  Display3D::SetWorld(identity, true);
  set->Render();
  Display3D::EndScene();
  // One more twist moves one place on in the round red, green, blue, yellow. The opposite corner
  // is always two places ahead: at twist 0 red stands top left and blue bottom right.
  const std::uint32_t topLeft[4] = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFF00};
  const std::uint32_t bottomRight[4] = {0x0000FF, 0xFFFF00, 0xFF0000, 0x00FF00};
  const int quarterWidth = scenetest::kWindowWidth / 4;
  for (int twist = 0; twist < 4; ++twist) {
    SCOPED_TRACE(twist);
    const int left = twist * quarterWidth;
    // The samples lie a quarter and three quarters across each decal, well inside one colour,
    // where filtering at the seams cannot mix two.
    EXPECT_EQ(Pixel(left + quarterWidth / 4, scenetest::kWindowHeight / 2 - 30), topLeft[twist]);
    EXPECT_EQ(Pixel(left + 3 * quarterWidth / 4, scenetest::kWindowHeight / 2 + 30), bottomRight[twist]);
  }
  EXPECT_EQ(Pixel(5, 5), 0u) << "nothing outside the decals";
}

}  // namespace
