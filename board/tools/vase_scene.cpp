/*
 * Writes the files of a small still life and draws it: three vases and a box on a marble plate,
 * under an ambient and a point light. WriteVaseSceneFiles must have filled the data folder before
 * a VaseScene is made, because the constructor loads meshes and pictures by name. Draw checks that
 * all needed parts exist, then builds the frame from back to front: background, plate or mirror,
 * highlights, pieces. The light's position is kept in light_ and shared by both kinds of shadow
 * setup.
 */
#include "vase_scene.h"

#include <cmath>
#include <cstdint>
#include <numbers>

#include "Display3DInternal.h"
#include "reference_scene.h"
#include "scene_meshes.h"

namespace scene {
namespace {

constexpr float kPi = std::numbers::pi_v<float>;
constexpr float kLightRadius = 2.5f;
constexpr float kLightHeight = -2.2f;  // above the plate: up is -z
constexpr float kMirrorTransparency = 0.35f;
// Negative z is up, so this lifts the highlights just clear of the plate at z = 0, where equal
// depths would flicker.
constexpr float kHighlightHeight = -0.002f;
const Display3D::Color kShadowColour{0, 0, 0.05f, 0.6f};

// Where each piece stands on the plate (x, y) and its placement id.
struct Spot {
  int id;
  float x, y;
  bool box;
};
// The decal loop also walks this table and uses the index as the twist, so it relies on at least
// four entries.
constexpr Spot kSpots[] = {{1, -0.7f, 0.45f, false}, {2, 0.15f, -0.25f, false}, {3, 0.8f, 0.5f, false}, {4, -0.55f, -0.65f, true}};

std::vector<std::uint32_t> Pattern(int side, std::uint32_t (*texel)(int x, int y, int side)) {
  std::vector<std::uint32_t> pixels(static_cast<std::size_t>(side) * static_cast<std::size_t>(side));
  for (int y = 0; y < side; ++y)
    for (int x = 0; x < side; ++x) pixels[static_cast<std::size_t>(y * side + x)] = texel(x, y, side);
  return pixels;
}

// Glazed bands around the vase.
std::uint32_t VaseTexel(int, int y, int side) {
  // With a side of 64 each band is 8 rows high: row 7 gives band 0, row 8 gives band 1 and the
  // other colour.
  const int band = y * 8 / side;
  return (band & 1) != 0 ? 0xFF2E6FB0 : 0xFFE8DCC0;
}

// Dark and light marble squares.
std::uint32_t PlateTexel(int x, int y, int side) {
  // Four squares a side: at 64 texels, x = 16 and y = 0 give 1 + 0, which is odd and so dark.
  const bool dark = ((x * 4 / side) + (y * 4 / side)) % 2 != 0;
  return dark ? 0xFF7A8A9A : 0xFFE8ECF0;
}

// A soft yellow ring, transparent inside and outside.
std::uint32_t HighlightTexel(int x, int y, int side) {
  const float half = static_cast<float>(side) / 2;
  const float r = std::hypot(static_cast<float>(x) + 0.5f - half, static_cast<float>(y) + 0.5f - half) / half;
  // The ring is strongest at 0.75 of the half width and fades to nothing at 0.55 and 0.95. At 0.85
  // the value is about 0.5, an alpha near 115 of the possible 230.
  const float ring = std::fmax(0.0f, 1.0f - std::fabs(r - 0.75f) / 0.2f);
  return static_cast<std::uint32_t>(ring * 230) << 24 | 0xFFD040;
}

Display3D::Matrix Translation(float x, float y, float z) {
  Display3D::Matrix matrix;
  return matrix.Translation(x, y, z);
}

// Looking down on the plate from the front, a little above.
void SetCamera(float aspect) {
  Display3D::Matrix turn, back, view, projection;
  turn.RotationX(kPi * 0.32f);
  back.Translation(0, 0.1f, 5.2f);
  Display3D::MatrixMultiply(&view, &turn, &back);
  projection.PerspectiveFovLH(kPi / 4, aspect, 0.5f, 20.0f);
  Display3D::SetView(view);
  Display3D::SetProjection(projection);
}

}  // namespace

// Materials and decals ask for ".bmp" names while the textures are written as ".dds", so the stems
// have to stay in step. Writing stops at the first failure, and files already written remain.
bool WriteVaseSceneFiles(const std::string& folder) {
  XMaterial glaze;
  glaze.texture = "vase.bmp";
  glaze.specular = {0.6f, 0.6f, 0.6f};
  XMaterial wood;
  wood.diffuse = {0.75f, 0.45f, 0.2f, 1};
  XMaterial marble;
  marble.texture = "marble.bmp";
  marble.diffuse = {1, 1, 1, 1};
  return WriteMesh(folder, "vase.x", ToXText(Vase(24, 16, 0.9f, glaze))) &&
         WriteMesh(folder, "box.x", ToXText(Box({-0.2f, -0.2f, -0.4f}, {0.2f, 0.2f, 0}, wood))) &&
         WriteMesh(folder, "plate.x", ToXText(Plate(-1.5f, -1.5f, 1.5f, 1.5f, 3, marble))) &&
         WriteTexture(folder, "vase.dds", MakeDDS(64, 64, Pattern(64, VaseTexel))) &&
         WriteTexture(folder, "marble.dds", MakeDDS(64, 64, Pattern(64, PlateTexel))) &&
         WriteTexture(folder, "highlight.dds", MakeDDS(64, 64, Pattern(64, HighlightTexel)));
}

// A part that cannot be made is left null here and found later by Complete. The three vases share
// one mesh, so a shadow built on it serves them all.
VaseScene::VaseScene(const VaseSceneOptions& options) : options_(options) {
  vase_.reset(Display3D::CreateMesh(const_cast<char*>("vase.x")));
  box_.reset(Display3D::CreateMesh(const_cast<char*>("box.x")));
  plate_.reset(Display3D::CreateMesh(const_cast<char*>("plate.x")));
  pieces_.reset(Display3D::CreateComposite(8));
  if (pieces_ != nullptr && vase_ != nullptr && box_ != nullptr) {
    for (const Spot& spot : kSpots)
      pieces_->AddMesh(spot.id, spot.box ? box_.get() : vase_.get(), 0.0f, Translation(spot.x, spot.y, 0));
  }
  if (options.decals) {
    highlights_.reset(Display3D::CreateDecalSet(const_cast<char*>("highlight.bmp"), 8));
    if (highlights_ != nullptr) {
      for (int twist = 0; twist < 4; ++twist) {
        const Spot& spot = kSpots[twist];
        highlights_->AddDecal_ConstantZ(Display3D::Rect{spot.x - 0.45f, spot.y + 0.45f, spot.x + 0.45f, spot.y - 0.45f},
                                        kHighlightHeight, Display3D::Rect{0, 0, 1, 1},
                                        static_cast<Display3D::TwistFlags>(twist));
      }
    }
  }
  using Kind = VaseSceneOptions::Background;
  if (options.background == Kind::kSolid) {
    background_.reset(Display3D::CreateBackground(Display3D::Color{0.25f, 0.3f, 0.35f, 1}));
  } else if (options.background == Kind::kGradient) {
    background_.reset(
        Display3D::CreateBackground(Display3D::Color{0.1f, 0.15f, 0.35f, 1}, Display3D::Color{0.85f, 0.75f, 0.6f, 1}));
  } else {
    background_.reset(Display3D::CreateBackground(const_cast<char*>(options.picture.c_str())));
  }
  ambient_.reset(Display3D::CreateAmbientLight(Display3D::Color{0.3f, 0.3f, 0.32f, 1}));
  point_.reset(Display3D::CreatePointLight({1, 1, 0.95f, 1}, {0.6f, 0.6f, 0.6f, 1},
                                           {kLightRadius, -0.9f, kLightHeight}, 20));
}

VaseScene::~VaseScene() {
  // The lights are switched off while their objects still exist; the members are destroyed only
  // after this body.
  Display3D::DeactivateAllLights();
  // The composite places the meshes; it does not own them.
  pieces_.reset();
}

// Highlights count as missing only when decals were asked for.
bool VaseScene::Complete() const {
  return vase_ != nullptr && box_ != nullptr && plate_ != nullptr && pieces_ != nullptr && background_ != nullptr &&
         ambient_ != nullptr && point_ != nullptr && (!options_.decals || highlights_ != nullptr);
}

void VaseScene::PlaceLight(float angle) {
  Display3D::Matrix turn;
  // Turning about z moves the light in a circle over the plate and leaves its height unchanged.
  turn.RotationZ(angle);
  point_->Transform(turn);
  point_->Activate();
  light_ = point_->GetPosition();
  // Every placement's own coordinates are the plate's, moved: the light's
  // direction from the plate's centre casts the shadows.
  for (Display3D::Mesh* mesh : {vase_.get(), box_.get()})
    mesh->BuildShadow(options_.shadows, light_, kShadowColour);
  pieces_->SetupShadows(options_.shadows, light_, kShadowColour);
}

// The pieces mirrored in the plate (z = 0), lit by the mirrored light.
void VaseScene::DrawReflection() {
  Display3D::Matrix mirror;
  // Flipping z puts the box's top, at -0.4, at 0.4 below the plate, while points on the plate stay
  // where they are.
  mirror.Scaling(1, 1, -1);
  point_->Transform(mirror);
  point_->Activate();
  pieces_->Render(mirror, false);
  Display3D::Matrix identity;
  identity.Identity();
  point_->Transform(identity);
  point_->Activate();
}

bool VaseScene::Draw(HWND window, float lightAngle) {
  // Complete is asked first, so the pointers used below are not null and no scene is begun that
  // would lack its EndScene.
  if (!Complete() || !Display3D::BeginScene(window, nullptr)) return false;
  Display3D::Clear(7, Display3D::Color{0, 0, 0, 1}, 1.0f, 0);
  background_->Render();
  const RECT& viewport = Display3D::ViewportRect();
  // The casts come before the division, since 400 by 300 as integers would give 1 instead of about
  // 1.33.
  SetCamera(static_cast<float>(viewport.right - viewport.left) / static_cast<float>(viewport.bottom - viewport.top));
  ambient_->Activate();
  PlaceLight(lightAngle);
  Display3D::Matrix identity;
  identity.Identity();
  Display3D::SetWorld(identity, true);
  if (options_.mirror && plate_->SetupMirror()) {
    DrawReflection();
    // The reflection was drawn with the mirroring matrix, so the world is set back before the
    // plate is laid over it.
    Display3D::SetWorld(identity, false);
    plate_->DrawMirror(kMirrorTransparency);
  } else if (!options_.mirror) {
    plate_->Render(0.0f);
  }
  // The ring's texture is partly transparent, so the plate has to be drawn already for it to show
  // through.
  if (highlights_ != nullptr) {
    Display3D::SetWorld(identity, false);
    highlights_->Render();
  }
  pieces_->Render(identity, options_.shadows == 2);
  Display3D::EndScene();
  return true;
}

}  // namespace scene
