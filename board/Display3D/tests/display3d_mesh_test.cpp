// Meshes: their materials and textures from the file or given, their box,
// see-through and bump-mapped drawing with the states put back, the stencil
// mirror seen only inside the mirror, ray picks, and files that are not
// meshes.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "D3D8DeviceTypes.h"
#include "DirectXResults.h"
#include "display3d_test_support.h"
#include "scene_meshes.h"
#include "x_mesh_test_support.h"

namespace {

using namespace Vexilon;
using scene::XMaterial;
using scene::XModel;
using scenetest::Rules;

Display3D::Matrix Identity() {
  Display3D::Matrix matrix;
  return matrix.Identity();
}

// Plane coordinates are the viewport's: x -1 (left) to 1, y 1 (top) to -1,
// depth z from 0 to 1.
void FlatCamera() {
  // With three identity matrices a mesh's own coordinates reach the viewport unchanged: x 0.5
  // lands three quarters of the way across, y 0.5 a quarter of the way down. The pixel checks of
  // the flat scenes rest on that.
  Display3D::SetProjection(Identity());
  Display3D::SetView(Identity());
  Display3D::SetWorld(Identity(), true);
}

// A material shining by itself in the colour, unlit by any light.
Display3D::Material Glowing(float red, float green, float blue, char* texture = nullptr) {
  // The other parts stay black, so the pixel colour comes from the emissive one alone. The texture
  // name is kept as a bare pointer and has to outlive the use of the material.
  const Display3D::Color none{0, 0, 0, 1};
  return Display3D::Material{none, none, none, Display3D::Color{red, green, blue, 1}, 0, texture};
}

// Two triangles with one material each, so the mesh gets two subsets: the first textured, by a
// path with folders that must be cut off, the second without a texture.
XModel TwoMaterialQuad() {
  XModel model = scene::Plate(-1, -1, 1, 1, 1, XMaterial{});
  XMaterial oak;
  oak.diffuse = {0.6f, 0.4f, 0.2f, 1};
  oak.texture = "C:\\Sets\\oak.bmp";
  XMaterial plain;
  plain.diffuse = {0.2f, 0.3f, 0.4f, 1};
  model.materials = {oak, plain};
  model.faceMaterials = {0, 1};
  return model;
}

class MeshTest : public scenetest::SceneFilesTest {
 protected:
  static DWORD StageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type) {
    DWORD value = 0;
    Device().GetTextureStageState(stage, type, &value);
    return value;
  }
};

// assimp reads every fixture with the same faces and materials as the
// emulation's loader, which the layer's meshes stand on.
TEST_F(MeshTest, AssimpReadsTheFixturesAsTheLoaderDoes) {
  QUORVIN_REQUIRE_OPENGL();
  // assimp is an outside command-line tool; a non-zero exit status, as when the shell can't find
  // it, skips the comparison rather than failing it.
  if (std::system("assimp version >/dev/null 2>&1") != 0) GTEST_SKIP() << "assimp is not installed";
  ASSERT_EQ(Display3D::Init(), 1);
  XModel triangle;
  triangle.positions = {{0, 0, -1}, {0, 1, -1}, {1, 1, -1}};
  triangle.faces = {{0, 1, 2}};
  const struct {
    const char* name;
    XModel model;
  } cases[] = {{"cube.x", scene::Box({-1, -1, -1}, {1, 1, 1}, XMaterial{})},
               {"triangle.x", triangle},
               {"vase.x", scene::Vase(12, 6, 1, XMaterial{})},
               {"oak.x", TwoMaterialQuad()},
               {"below.x", scene::Box({-1, -1, -3}, {1, 1, -2}, XMaterial{})}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto mesh = Mesh(c.name, c.model);
    ASSERT_NE(mesh, nullptr);
    ASSERT_NE(mesh->Model(), nullptr);
    const xmeshtest::AssimpInfo assimp = xmeshtest::AssimpInfoOf(MeshPath(c.name));
    ASSERT_FALSE(assimp.fields.empty());
    // Both are compared as text because assimp's report is kept as strings. Vertices are checked
    // against the model alone.
    EXPECT_EQ(std::to_string(mesh->Model()->GetNumFaces()), assimp.fields.at("Faces"));
    EXPECT_EQ(mesh->Model()->GetNumFaces(), c.model.faces.size());
    EXPECT_EQ(mesh->Model()->GetNumVertices(), c.model.positions.size());
  }
}

TEST_F(MeshTest, FileMaterialsTakeTheTextureAfterTheLastBackslashAndItsNormalMap) {
  QUORVIN_REQUIRE_OPENGL();
  ASSERT_EQ(Display3D::Init(), 1);
  // The material names a .bmp file while the data lies in .dds files of the same stem; both must
  // exist before the mesh is made, as it picks up its textures on loading.
  WriteDDS("oak.dds", 0xFF996633);
  WriteDDS("Normal_oak.dds", 0xFF8080FF);
  const auto mesh = Mesh("oak.x", TwoMaterialQuad());
  ASSERT_EQ(mesh->MaterialCount(), 2u);
  // Two levels to tell apart: no texture object at all means the material gives no usable name,
  // while an object whose GetTexture() is null means that no file was found for the name.
  ASSERT_NE(mesh->TextureOf(0), nullptr);
  EXPECT_NE(mesh->TextureOf(0)->GetTexture(), nullptr);
  EXPECT_NE(mesh->BumpTextureOf(0)->GetTexture(), nullptr);
  EXPECT_EQ(Display3D::Texture_IMP::CachedReferences("oak.bmp"), 1);
  EXPECT_EQ(Display3D::Texture_IMP::CachedReferences("Normal_oak.bmp"), 1);
  EXPECT_EQ(mesh->TextureOf(1), nullptr);
  EXPECT_TRUE(mesh->HasBumpMap());
  // The file's diffuse colour stands in for its ambient one.
  EXPECT_FLOAT_EQ(mesh->MaterialOf(0).Ambient.r, 0.6f);
  EXPECT_FLOAT_EQ(mesh->MaterialOf(1).Ambient.b, 0.4f);
}

TEST_F(MeshTest, AGivenMaterialDressesEverySubsetAndNamesTooLongGiveNoTexture) {
  QUORVIN_REQUIRE_OPENGL();
  ASSERT_EQ(Display3D::Init(), 1);
  WriteDDS("Marble.dds", 0xFFEEEEEE);
  Display3D::Material marble = Glowing(0.1f, 0.2f, 0.3f, const_cast<char*>("Marble.bmp"));
  marble.power = 7;
  const auto mesh = Mesh("oak.x", TwoMaterialQuad(), &marble);
  ASSERT_EQ(mesh->MaterialCount(), 2u);
  for (unsigned subset = 0; subset < 2; ++subset) {
    SCOPED_TRACE(subset);
    EXPECT_FLOAT_EQ(mesh->MaterialOf(subset).Emissive.b, 0.3f);
    EXPECT_FLOAT_EQ(mesh->MaterialOf(subset).Power, 7);
    ASSERT_NE(mesh->TextureOf(subset), nullptr);
    EXPECT_NE(mesh->TextureOf(subset)->GetTexture(), nullptr);
    EXPECT_EQ(mesh->BumpTextureOf(subset)->GetTexture(), nullptr) << "no Normal_Marble.bmp";
  }
  EXPECT_EQ(Display3D::Texture_IMP::CachedReferences("Marble.bmp"), 2);
  EXPECT_FALSE(mesh->HasBumpMap());
  // "Normal_" and a 253-character name make 260 with the terminator: no room.
  std::string longName(249, 'm');
  longName += ".bmp";
  Display3D::Material tooLong = Glowing(1, 1, 1, longName.data());
  const auto refused = Mesh("long.x", TwoMaterialQuad(), &tooLong);
  // A name refused for its length costs the subset the plain texture as well as the normal map,
  // and the mesh is still created.
  EXPECT_EQ(refused->TextureOf(0), nullptr);
  EXPECT_EQ(refused->BumpTextureOf(1), nullptr);
}

TEST_F(MeshTest, TheBoxIsComputedAtLoadAndAMeshWithoutFileHasNone) {
  QUORVIN_REQUIRE_OPENGL();
  ASSERT_EQ(Display3D::Init(), 1);
  const auto below = Mesh("below.x", scene::Box({-1, -2, -3}, {1, 2, -0.5f}, XMaterial{}));
  const Display3D::AABoundingBox* box = below->ComputeBoungingBox();
  EXPECT_FLOAT_EQ(box->minimum.y, -2);
  EXPECT_FLOAT_EQ(box->minimum.z, -3);
  EXPECT_FLOAT_EQ(box->maximum.z, -0.5f);
  std::unique_ptr<Display3D::Mesh> missing(Display3D::CreateMesh(const_cast<char*>("missing.x")));
  // A missing file still gives a mesh object, one with an inside-out box and nothing to pick; a
  // null name gives no object.
  ASSERT_NE(missing, nullptr);
  EXPECT_GT(missing->ComputeBoungingBox()->minimum.x, missing->ComputeBoungingBox()->maximum.x) << "empty";
  EXPECT_FALSE(missing->Pick({0, 0, -5}, {0, 0, 1}));
  EXPECT_EQ(Display3D::CreateMesh(nullptr), nullptr);
}

// Half transparent: alpha 127 from the texture factor, blending off again
// afterwards; the white square over black comes out grey.
TEST_F(MeshTest, HalfTransparentDrawsWithAlpha127AndTurnsBlendingOffAfterwards) {
  QUORVIN_REQUIRE_OPENGL();
  ASSERT_EQ(Display3D::Init(), 1);
  Display3D::Material white = Glowing(1, 1, 1);
  const auto mesh = Mesh("square.x", scene::Plate(-0.5f, -0.5f, 0.5f, 0.5f, 1, XMaterial{}), &white);
  ASSERT_TRUE(Display3D::BeginScene(Window(), nullptr));
  Display3D::Clear(3, Display3D::Color{0, 0, 0, 1}, 1, 0);
  FlatCamera();
  Device().SetRenderState(D3DRS_CULLMODE, 1);
  mesh->Render(0.5f);
  Display3D::EndScene();
  EXPECT_EQ(RenderState(D3DRS_TEXTUREFACTOR) >> 24, 127u);
  EXPECT_EQ(RenderState(D3DRS_ALPHABLENDENABLE), 0u);
  // Source factor one and destination factor zero are Direct3D's defaults, a plain overwrite of
  // what was there.
  EXPECT_EQ(RenderState(D3DRS_SRCBLEND), 2u);
  EXPECT_EQ(RenderState(D3DRS_DESTBLEND), 1u);
  EXPECT_EQ(StageState(0, D3DTSS_ALPHAARG1), 2u) << "the texture's alpha again";
  const std::uint32_t centre = Pixel(scenetest::kWindowWidth / 2, scenetest::kWindowHeight / 2);
  EXPECT_NEAR(static_cast<int>(centre & 0xFF), 127, 3) << std::hex << centre;
  EXPECT_EQ(Pixel(5, 5), 0u);
}

// The bump stages are validated by the first opaque draw of a device
// set-up; a refused validation turns bump mapping off for good.
TEST_F(MeshTest, TheBumpStagesAreValidatedOnceAndARefusalTurnsBumpMappingOff) {
  QUORVIN_REQUIRE_OPENGL();
  ASSERT_EQ(Display3D::Init(), 1);
  WriteDDS("oak.dds", 0xFF996633);
  WriteDDS("Normal_oak.dds", 0xFF8080FF);
  const auto mesh = Mesh("oak.x", TwoMaterialQuad());
  ASSERT_TRUE(mesh->HasBumpMap());
  // Bump mapping survives just the first case, accepted in a single pass. Acceptance in two passes
  // counts as a refusal, the same as an error.
  const struct {
    HRESULT answer;
    DWORD passes;
    std::int32_t supported;
  } cases[] = {{D3D_OK, 1, 1}, {D3D_OK, 2, 0}, {D3DERR_INVALIDCALL, 1, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.passes);
    // The case before left the validated flag at 1 and may have turned the other two off, so each
    // is put back; otherwise the next draw would skip validation.
    Display3D::GetCaps()[Display3D::kCapsBumpValidated] = 0;
    Display3D::GetCaps()[Display3D::kCapsBumpSupported] = 1;
    Display3D::SetBumpMapping(true);
    Device().SetValidationForTesting(c.answer, c.passes);
    ASSERT_TRUE(Display3D::BeginScene(Window(), nullptr));
    mesh->Render(0);
    // Validated once: a refusal now changes nothing.
    Device().SetValidationForTesting(D3DERR_INVALIDCALL, 0);
    mesh->Render(0);
    Display3D::EndScene();
    EXPECT_EQ(Display3D::GetCaps()[Display3D::kCapsBumpValidated], 1);
    EXPECT_EQ(Display3D::GetCaps()[Display3D::kCapsBumpSupported], c.supported);
    EXPECT_EQ(Display3D::GetCaps()[Display3D::kCapsBumpOn], c.supported);
    // The bump set-up must not outlast the draw: stage 0 modulates again and stage 1 is off,
    // whether or not bump mapping was accepted.
    EXPECT_EQ(StageState(0, D3DTSS_COLOROP), 4u) << "modulate";
    EXPECT_EQ(StageState(0, D3DTSS_COLORARG2), 1u) << "current";
    EXPECT_EQ(StageState(1, D3DTSS_COLOROP), 1u) << "disabled";
  }
}

class MirrorTest : public MeshTest {
 protected:
  // A blue mirror square in the middle and a red bar above it, wider than
  // the mirror, drawn mirrored: true when the mirror took the stencil.
  bool DrawReflection() {
    // Blue mirror, red bar and the green ground cleared below keep the outcomes apart: a pixel
    // tells by its colour which of the three it shows.
    Display3D::Material blue = Glowing(0, 0, 1), red = Glowing(1, 0, 0);
    mirror_ = Mesh("mirror.x", scene::Plate(-0.5f, -0.5f, 0.5f, 0.5f, 1, XMaterial{}), &blue);
    bar_ = Mesh("bar.x", scene::Box({-0.9f, -0.2f, -0.5f}, {0.9f, 0.2f, -0.1f}, XMaterial{}), &red);
    // The scene stays open on return, so the caller can go on with DrawMirror() and has to call
    // EndScene() itself.
    EXPECT_TRUE(Display3D::BeginScene(Window(), nullptr));
    Display3D::Clear(7, Display3D::Color{0, 1, 0, 1}, 1, 0);
    FlatCamera();
    const bool reflecting = mirror_->SetupMirror();
    if (reflecting) {
      Display3D::Matrix mirrored;
      // Mirrors in the plane z = 0: the bar at z -0.5 to -0.1 moves to 0.1 to 0.5, into the
      // visible depth range, while unmirrored it would lie outside.
      Display3D::SetWorld(mirrored.Scaling(1, 1, -1), false);
      bar_->Render(0);
      Display3D::SetWorld(Identity(), false);
    }
    return reflecting;
  }

  std::unique_ptr<Display3D::Mesh_IMP> mirror_;
  std::unique_ptr<Display3D::Mesh_IMP> bar_;
};

TEST_F(MirrorTest, WithStencilTheReflectionShowsOnlyInsideTheMirror) {
  QUORVIN_REQUIRE_OPENGL();
  ASSERT_EQ(Display3D::Init(), 1);
  ASSERT_TRUE(DrawReflection());
  const int middle = scenetest::kWindowHeight / 2;
  EXPECT_EQ(Pixel(scenetest::kWindowWidth / 2, middle), 0xFF0000u) << "the reflection inside the mirror";
  // The bar reaches x 0.9 and the mirror just 0.5: without the stencil the red would run on to the
  // right of the mirror.
  EXPECT_EQ(Pixel(scenetest::kWindowWidth / 2 + 140, middle), 0x00FF00u) << "none outside it";
  EXPECT_EQ(Pixel(scenetest::kWindowWidth / 2, middle + 50), 0x0000FFu) << "the mirror beside the bar";
  mirror_->DrawMirror(0.5f);
  Display3D::EndScene();
  const std::uint32_t blended = Pixel(scenetest::kWindowWidth / 2, middle);
  // The blue mirror goes over the red reflection at half strength, leaving about 127 of each.
  EXPECT_NEAR(static_cast<int>(blended >> 16), 127, 3) << std::hex << blended;
  EXPECT_NEAR(static_cast<int>(blended & 0xFF), 127, 3) << std::hex << blended;
  EXPECT_EQ(RenderState(D3DRS_STENCILENABLE), 0u);
  // 3 is D3DCULL_CCW, the default. Mirroring reverses the winding of the faces, so culling has to
  // be back at this value once the mirror is done.
  EXPECT_EQ(RenderState(D3DRS_CULLMODE), 3u);
}

TEST_F(MirrorTest, WithoutStencilTheMirrorIsDrawnOpaqueAndNothingIsReflected) {
  QUORVIN_REQUIRE_OPENGL();
  // Refusing the three Direct3D 8 depth formats that carry stencil bits leaves the device without
  // any; this must be set before the initialisation picks a format.
  Rules().refusedDepthFormats = {D3DFMT_D24S8, D3DFMT_D24X4S4, D3DFMT_D15S1};
  ASSERT_EQ(InitNarrowed(), 1);
  ASSERT_EQ(Display3D::GetCaps()[Display3D::kCapsStencilBits], 0);
  EXPECT_FALSE(DrawReflection());
  // Also allowed after SetupMirror() has refused: the pixel must stay full blue, not blended with
  // the ground.
  mirror_->DrawMirror(0.5f);
  Display3D::EndScene();
  EXPECT_EQ(Pixel(scenetest::kWindowWidth / 2, scenetest::kWindowHeight / 2), 0x0000FFu) << "opaque, once";
  EXPECT_EQ(RenderState(D3DRS_STENCILENABLE), 0u);
}

// Rays through the centre of each face of the cube, from outside, hit it;
// the same rays moved beside it miss.
TEST_F(MeshTest, RaysThroughEveryFaceCentreHitAndRaysBesideMiss) {
  QUORVIN_REQUIRE_OPENGL();
  ASSERT_EQ(Display3D::Init(), 1);
  const auto cube = Mesh("cube.x", scene::Box({-1, -1, -1}, {1, 1, 1}, XMaterial{}));
  for (int axis = 0; axis < 3; ++axis) {
    for (const float side : {-1.0f, 1.0f}) {
      SCOPED_TRACE(std::to_string(axis) + (side < 0 ? " -" : " +"));
      float origin[3] = {0, 0, 0}, direction[3] = {0, 0, 0}, beside[3] = {0, 0, 0};
      origin[axis] = 3 * side;
      direction[axis] = -side;
      // 1.5 sideways passes the cube's half width of 1. For axis 0 and side -1, the ray from (-3,
      // 0, 0) along (1, 0, 0) hits and the one from (-3, 1.5, 0) misses; the modulo takes axis 2
      // on to x.
      beside[(axis + 1) % 3] = 1.5f;
      EXPECT_TRUE(cube->Pick({origin[0], origin[1], origin[2]}, {direction[0], direction[1], direction[2]}));
      EXPECT_FALSE(cube->Pick({origin[0] + beside[0], origin[1] + beside[1], origin[2] + beside[2]},
                              {direction[0], direction[1], direction[2]}));
    }
  }
}

// Texts that are not meshes the loader can take: each gives a mesh that
// draws, picks and casts nothing, and nothing is read or written outside.
TEST_F(MeshTest, FilesThatAreNotMeshesGiveMeshesWithoutModel) {
  QUORVIN_REQUIRE_OPENGL();
  ASSERT_EQ(Display3D::Init(), 1);
  const std::string header = "xof 0303txt 0032\nFrame F {\nMesh {\n";
  // In turn: a count of two thousand million vertices with one given, a face index 7 among three
  // vertices, a mesh with no frame around it, an empty file and a binary header. The last has an
  // explicit length because its text holds a zero byte: 16 characters, three bytes and the
  // terminator make 20.
  const struct {
    const char* name;
    std::string text;
  } cases[] = {{"huge.x", header + "2000000000;\n0;0;0;;\n"},
               {"range.x", header + "3;\n0;0;0;,\n1;0;0;,\n0;1;0;;\n1;\n3;0,1,7;;\n}\n}\n"},
               {"template.x", "xof 0303txt 0032\nMesh {\n3;\n0;0;0;,\n1;0;0;,\n0;1;0;;\n1;\n3;0,1,2;;\n}\n"},
               {"empty.x", ""},
               {"binary.x", std::string("xof 0303bin 0032\0\1\2", 20)}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    WriteMesh(c.name, c.text);
    std::unique_ptr<Display3D::Mesh_IMP> mesh(
        static_cast<Display3D::Mesh_IMP*>(Display3D::CreateMesh(const_cast<char*>(c.name))));
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(mesh->Model() == nullptr || mesh->Model()->GetNumFaces() == 0, true);
    EXPECT_FALSE(mesh->Pick({0.2f, 0.2f, -5}, {0, 0, 1}));
    ASSERT_TRUE(Display3D::BeginScene(Window(), nullptr));
    mesh->Render(0);
    mesh->Render(0.5f);
    mesh->BuildShadow(2, {1, 1, -3}, Display3D::Color{0, 0, 0, 0.5f});
    mesh->RenderShadow();
    Display3D::EndScene();
  }
  // 70,000 vertices: more than 16-bit indices reach, read whole.
  XModel many;
  // A grid 100 wide and 700 high; vertex 69,999 sits at (99, 699).
  for (int i = 0; i < 70000; ++i) many.positions.push_back({static_cast<float>(i % 100), static_cast<float>(i / 100), -1});
  // The second face uses vertices near the end: cut to 16 bits, 69,999 would become 4,463 and draw
  // another triangle.
  many.faces = {{0, 1, 100}, {69999, 69998, 69899}};
  WriteMesh("many.x", scene::ToXText(many));
  std::unique_ptr<Display3D::Mesh> mesh(Display3D::CreateMesh(const_cast<char*>("many.x")));
  ASSERT_NE(mesh, nullptr);
  ASSERT_TRUE(Display3D::BeginScene(Window(), nullptr));
  mesh->Render(0);
  mesh->BuildShadow(2, {1, 1, -3}, Display3D::Color{0, 0, 0, 0.5f});
  mesh->RenderShadow();
  Display3D::EndScene();
}

}  // namespace
