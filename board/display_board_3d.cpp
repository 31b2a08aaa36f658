/*
 * Draws the chess board as a lit 3D scene and turns window points back into squares and pieces.
 * Loading a set builds its meshes, lights and surfaces; the setters for pieces, highlights, texts
 * and arrows merely raise dirty flags, and UpdateScreen rebuilds what is flagged from the
 * ChessBoard before it renders. Placement works in two steps: position, zoom, tilt and turn are
 * stored as numbers, and SettingsChanged turns them into the matrices that drawing and picking
 * share, so a change of placement needs that call before the next pick or frame. The mouse
 * operations store, recompute and redraw in that order. The remembered mouse points and the
 * previous frame's rectangle are file globals shared by the 3D boards.
 */
#include "display_board_3d.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>
#include <numbers>
#include <string>
#include <vector>

#include "AGL.h"
#include "CQuorvinGame.h"
#include "MacWindows.h"
#include "WinDeviceContexts.h"
#include "WinDrawing.h"
#include "WinFonts.h"
#include "WinGDIObjects.h"
#include "WinKernel.h"
#include "WinText.h"
#include "WinWindowCalls.h"
#include "WinWindows.h"
#include "board_arrows.h"
#include "canvas.h"
#include "chess_board.h"
#include "chess_set_files.h"
#include "chess_sets.h"
#include "dib.h"
#include "dib_copy.h"
#include "quote_store.h"
#include "rooms.h"
#include "win_main.h"
#include "window_manager.h"

extern QuoteStore g_TheQuoteStore;

namespace {

constexpr float kPi = std::numbers::pi_v<float>;
// The largest half width of the board on the screen, in pixels.
constexpr float kMostHalfSize = 1.0e6f;

// About 8.49, half the diagonal of a 12 x 12 square, while the playing area itself spans -4 to 4
// on both axes.
const float kRadius = 6.0f * std::sqrt(2.0f);
// At about 22.17 units a sphere of kRadius round the board's centre just fits a viewing cone of 45
// degrees, since sin(kPi / 8) is the radius over the distance.
const float kDistance = kRadius / std::sin(kPi / 8);

// Null means timeGetTime. SlidePiece reads the time through Now(), so a test that sets a clock
// decides how far each frame of a slide has got.
DisplayBoard_3D::Clock gClock = nullptr;
unsigned long Now() { return gClock != nullptr ? gClock() : timeGetTime(); }

// The mouse operations' remembered points, shared by every 3D board: one
// mouse operation at a time.
POINT gRotateOld{};
POINT gResizeOld{};
POINT gDragLast{};
// True while no dragged piece has been added to pieces_: the first DragPiece call that has a mesh
// adds it and clears this, later calls move it, and the call that ends the drag sets it again.
bool gStartDrag = true;
// The board display rectangle and board position of the previous frame.
RECT gPrevBoardRect{};
POINT gPrevBoardPos{};

// Points are row vectors with the translation in the matrix's fourth row, so the left factor acts
// first: Multiply(rotation, translation) turns a thing about its own origin and then moves it.
Display3D::Matrix Multiply(const Display3D::Matrix& a, const Display3D::Matrix& b) {
  Display3D::Matrix out;
  Display3D::MatrixMultiply(&out, &a, &b);
  return out;
}
Display3D::Matrix RotationZ(float angle) { return Display3D::Matrix{}.RotationZ(angle); }
Display3D::Matrix RotationX(float angle) { return Display3D::Matrix{}.RotationX(angle); }
Display3D::Matrix Translation(float x, float y, float z) { return Display3D::Matrix{}.Translation(x, y, z); }
Display3D::Matrix Scaling(float x, float y, float z) { return Display3D::Matrix{}.Scaling(x, y, z); }
Display3D::Matrix Identity() { return Display3D::Matrix{}.Identity(); }

// The value forms of the set descriptions.
Display3D::Color ReadColour(const char* text) {
  // Numbers that are not read stay 0, so "(1, 1, 1)" gives an alpha of 0. A text without the
  // opening bracket stops the scan at its first character and gives four zeros.
  float c[4] = {0, 0, 0, 0};
  if (text != nullptr) std::sscanf(text, "(%f,%f,%f,%f", &c[0], &c[1], &c[2], &c[3]);
  return Display3D::Color{c[0], c[1], c[2], c[3]};
}
Display3D::Vector3 ReadPoint(const char* text) {
  float p[3] = {0, 0, 0};
  if (text != nullptr) std::sscanf(text, "(%f,%f,%f", &p[0], &p[1], &p[2]);
  return Display3D::Vector3{p[0], p[1], p[2]};
}
float ReadNumber(const char* text) {
  float value = 0;
  if (text != nullptr && std::sscanf(text, "%f", &value) != 1) value = 0;
  // The %f format also accepts "inf" and "nan"; these become 0 so that they cannot spread into the
  // matrices and heights made from these values.
  return std::isfinite(value) ? value : 0.0f;
}
// A count: text that does not read as a number gives 0; numbers beyond an
// int are held at its ends.
int ReadCount(const char* text) {
  if (text == nullptr) return 0;
  char* end = nullptr;
  const long value = std::strtol(text, &end, 10);
  if (end == text) return 0;
  return static_cast<int>(std::clamp<long>(value, INT_MIN, INT_MAX));
}
// Looks at the first character alone: "true", "True" and "1" are true, while "yes", an empty text
// and null are false.
bool ReadFlag(const char* text) { return text != nullptr && (text[0] == 'T' || text[0] == 't' || text[0] == '1'); }

// A value of the section, or the default.
class Section {
 public:
  // Holds a reference and a bare pointer, not copies, so the config and the name must outlive the
  // section. The loaders therefore delete the config as their last use of it.
  Section(tConfigData& config, const char* name) : config_(config), name_(name) {}
  const char* Get(const char* key, const char* fallback) const { return config_.GetString(name_, key, fallback); }
  template <class... Args>
  const char* GetF(const char* fallback, const char* pattern, Args... args) const {
    char key[64];
    std::snprintf(key, sizeof key, pattern, args...);
    return config_.GetString(name_, key, fallback);
  }
  // A name: null when missing or empty.
  const char* Name(const char* key, const char* fallback = nullptr) const {
    // Missing and empty names both become null, so callers have one test for "not given", and
    // MakeMesh treats a null mesh name as no mesh.
    const char* value = Get(key, fallback);
    return value != nullptr && value[0] != '\0' ? value : nullptr;
  }

 private:
  tConfigData& config_;
  const char* name_;
};

// The material of a prefix ("surface_", "white_" ...), its keys defaulting
// to the generic ones.
struct MaterialKeys {
  // The values are kept as unparsed text, because they serve as fallbacks for the prefixed keys
  // and MakeMesh parses whichever text wins. The texture may be null.
  const char* texture;
  const char* ambient;
  const char* diffuse;
  const char* emissive;
  const char* specular;
  const char* power;
};

MaterialKeys GenericKeys(const Section& section) {
  return MaterialKeys{section.Name("texture"),          section.Get("ambient", "(1, 1, 1)"),
                      section.Get("diffuse", "(1, 1, 1)"), section.Get("emissive", "(0, 0, 0)"),
                      section.Get("specular", "(1, 1, 1)"), section.Get("power", "100")};
}

// Makes the mesh of the key named by the prefix: with the prefix's texture
// the caller's material, else the file's own.
Display3D::Mesh* MakeMesh(const Section& section, const char* meshName, const char* prefix, const MaterialKeys& generic) {
  if (meshName == nullptr) return nullptr;
  char key[64];
  std::snprintf(key, sizeof key, "%stexture", prefix);
  const char* texture = section.Name(key, generic.texture);
  if (texture == nullptr) return Display3D::CreateMesh(const_cast<char*>(meshName));
  // With the prefix "white_" and the field "diffuse" this looks up "white_diffuse", then falls
  // back to the generic "diffuse", which itself falls back to "(1, 1, 1)". It overwrites the
  // shared key buffer, so a lookup has to be finished before the next key is formatted.
  auto keyed = [&](const char* field, const char* fallback) {
    std::snprintf(key, sizeof key, "%s%s", prefix, field);
    return section.Get(key, fallback);
  };
  Display3D::Material material{};
  material.diffuse = ReadColour(keyed("diffuse", generic.diffuse));
  material.ambient = ReadColour(keyed("ambient", generic.ambient));
  material.specular = ReadColour(keyed("specular", generic.specular));
  material.emissive = ReadColour(keyed("emissive", generic.emissive));
  material.power = ReadNumber(keyed("power", generic.power));
  material.textureName = const_cast<char*>(texture);
  return Display3D::CreateMesh(const_cast<char*>(meshName), material);
}

// A square byte holds the row, counted from the eighth rank, in its high four bits and the file in
// its low four. Both must be 0 to 7, so bits 0x80 and 0x08 must be clear: 0x77 (h1) passes and
// 0x78 fails.
bool OnBoard(unsigned char square) { return (square & 0x88) == 0; }

}  // namespace

// Values made with sqrt and sin may be initialised at run time, in the order of definition within
// the file, so kRadius and kDistance have to stay above the members that use them.
const float DisplayBoard_3D::k_Radius = kRadius;
const float DisplayBoard_3D::k_Distance = kDistance;
const float DisplayBoard_3D::k_Far = kDistance + 12.0f * std::sqrt(2.0f);
const float DisplayBoard_3D::k_MinFOV = kPi / 64;
const float DisplayBoard_3D::k_MaxFOV = kPi / 2;
// This and the next value lie one third and two thirds of the way from k_MinFOV to k_MaxFOV, which
// SetBoardSize reaches at a zoom of about 1667 and 3333. The narrower field goes with the larger
// board on the screen.
const float DisplayBoard_3D::k_LargeFOV = 0.5563238f;
const float DisplayBoard_3D::k_SmallFOV = 1.0635601f;
const float DisplayBoard_3D::k_MaxBoardAngle = kPi / 3;

void DisplayBoard_3D::SetClockForTesting(Clock clock) { gClock = clock; }

DisplayBoard_3D::DisplayBoard_3D(ChessBoard* board) : DisplayBoard(board) {
  whiteFacing_ = RotationZ(0);
  blackFacing_ = RotationZ(0);
  view_ = Identity();
  // A cleared box counts as empty, with its minimum above its maximum; GenerateDisplayPieces tests
  // for that before it renders any piece.
  pieceBox_.Clear();
  // Made once for the life of the board, unlike the text surface, which comes and goes with the
  // texts, and the quote surface, which belongs to the board set.
  arrowSurface_ = Display3D::CreateGDISurface(512, 0, 1);
}

DisplayBoard_3D::~DisplayBoard_3D() {
  delete background_;
  delete surfaceMesh_;
  delete frameMesh_;
  delete decals_;
  delete textSurface_;
  delete arrowSurface_;
  delete quoteSurface_;
  // The feature meshes are kept nowhere but in this composite, so its Delete call comes before the
  // object goes. The meshes in pieces_ belong to pieceMeshes_, so pieces_ gets no such call and
  // DeletePieceMeshes frees them.
  if (features_ != nullptr) features_->Delete();
  delete features_;
  UnloadLights();
  delete pieces_;
  DeletePieceMeshes();
  if (piecePicture_ != nullptr) dibDelete(piecePicture_);
}

// ---------------------------------------------------------------------------
// Sets and lights

int DisplayBoard_3D::LoadBoardSet(tag_BOARD* set) {
  // The upper 16 bits of the flags hold the set's classes. A set without the 3D class is refused
  // with 0 before anything is freed, so the set already loaded stays in use.
  if (set == nullptr || ((set->flags >> 16) & setclass::k3D) == 0) return 0;
  delete surfaceMesh_;
  delete frameMesh_;
  delete decals_;
  delete quoteSurface_;
  // The pointers are cleared at once because the description may fail to load or may leave out a
  // part; the drawing code takes null as "not there".
  surfaceMesh_ = frameMesh_ = nullptr;
  decals_ = nullptr;
  quoteSurface_ = nullptr;
  if (features_ != nullptr) features_->Delete();
  delete features_;
  features_ = nullptr;
  featureCount_ = 0;
  if (tConfigData* config = loadBoardData(set->mainItem)) {
    const Section section(*config, "3D_Board");
    const MaterialKeys generic = GenericKeys(section);
    surfaceMesh_ = MakeMesh(section, section.Name("surface"), "surface_", generic);
    if (surfaceMesh_ != nullptr) {
      surfaceMesh_->UseAlphaChannel(ReadFlag(section.Get("gloss_map", "false")));
      surfaceShininess_ = ReadNumber(section.Get("surface_shininess", "0.25"));
    }
    frameMesh_ = MakeMesh(section, section.Name("frame"), "frame_", generic);
    if (frameMesh_ != nullptr) {
      frameAlpha_ = ReadFlag(section.Get("frame_alpha", "false"));
      frameMesh_->UseAlphaChannel(frameAlpha_);
      // Chooses which of the two DrawFrame calls in UpdateScreen runs: before the decals, texts,
      // arrows and quotation, or after them.
      frameBeforeDecals_ = ReadFlag(section.Get("frame_before_decals", "true"));
    }
    // A count below 0 is none; more than the most the board keeps are cut.
    const int features = std::clamp(ReadCount(section.Get("num_features", "0")), 0, kMostFeatures);
    if (features != 0) features_ = Display3D::CreateComposite(features);
    // Features are numbered from 1 in the description and keep that number as their id in the
    // composite. A nameless or unloadable one leaves a gap, so featureCount_ counts those really
    // added and may be below the clamped number.
    for (int i = 1; features_ != nullptr && i <= features; ++i) {
      const char* name = section.GetF(nullptr, "feature_%d", i);
      if (name == nullptr || name[0] == '\0') continue;
      Display3D::Mesh* mesh = Display3D::CreateMesh(const_cast<char*>(name));
      if (mesh == nullptr) continue;
      mesh->UseAlphaChannel(true);
      const Display3D::Vector3 at = ReadPoint(section.GetF("0,0,0", "feature_%d_pos", i));
      // The amount 1.0 goes with the alpha channel switched on above, as it does for an alpha
      // frame in DrawFrame; solid pieces are added with 0.
      features_->AddMesh(i, mesh, 1.0f, Translation(at.x, at.y, at.z));
      ++featureCount_;
    }
    decals_ = Display3D::CreateDecalSet(const_cast<char*>(section.Get("decals", "Black Decals.dds")), kMostDecals);
    if (decals_ != nullptr) decalsDirty_ = true;
    if (ReadFlag(section.Get("quotes", "false"))) {
      // ReadColour serves here because the rectangle has the same form of four numbers in
      // brackets; red, green, blue and alpha become its four sides in that order.
      const Display3D::Color r = ReadColour(section.Get("quotes_rect", nullptr));
      quoteRect_ = Display3D::Rect{r.red, r.green, r.blue, r.alpha};
      quoteZ_ = ReadNumber(section.Get("quotes_z", "0"));
      quoteSurface_ = Display3D::CreateGDISurface(512, 0, 1);
      quoteDirty_ = true;
    }
    frameZ_ = ReadNumber(section.Get("frame_z", "0"));
    surfaceZ_ = ReadNumber(section.Get("surface_z", "0"));
    textZ_ = ReadNumber(section.Get("text_z", "0"));
    arrowsZ_ = ReadNumber(section.Get("arrows_z", "0"));
    doNotFlip_ = ReadFlag(section.Get("do_not_flip", "false"));
    delete config;
  }
  // Arrows and texts are shown at surfaceZ_, which the new set may have changed, so both have to
  // be laid out again even though their content is the same.
  arrowsDirty_ = true;
  textDirty_ = true;
  return 1;
}

// Both callers delete pieces_ first, because that composite was given these mesh pointers.
// Clearing the entries lets PieceMesh answer null until new meshes are loaded.
void DisplayBoard_3D::DeletePieceMeshes() {
  for (auto& colour : pieceMeshes_) {
    for (Display3D::Mesh*& mesh : colour) {
      delete mesh;
      mesh = nullptr;
    }
  }
}

void DisplayBoard_3D::LoadPieceMeshes(tConfigData& config) {
  const Section section(config, "3D_Pieces");
  const MaterialKeys generic = GenericKeys(section);
  // Read in the description's order, stored in kind order (king, queen,
  // rook, bishop, knight, pawn).
  static constexpr struct {
    const char* name;
    int kind;
  } kOrder[] = {{"king", 0}, {"queen", 1}, {"bishop", 3}, {"knight", 4}, {"rook", 2}, {"pawn", 5}};
  static constexpr const char* kColours[2] = {"white_", "black_"};
  for (int colour = 0; colour < 2; ++colour) {
    for (const auto& piece : kOrder) {
      char key[32];
      // For the white bishop the key is "white_bishop", the material keys begin with "white_", and
      // the mesh lands in pieceMeshes_[0][3]. A key that is missing leaves null in its place.
      std::snprintf(key, sizeof key, "%s%s", kColours[colour], piece.name);
      pieceMeshes_[colour][piece.kind] = MakeMesh(section, section.Name(key), kColours[colour], generic);
    }
  }
}

// Replaces the piece meshes, lights and piece picture. A null set or an unreadable description
// leaves pieces_ null and the board without pieces, while the lights and the picture stay as they
// were.
void DisplayBoard_3D::LoadPieceSet(tag_PIECE_SET* set) {
  delete pieces_;
  pieces_ = nullptr;
  DeletePieceMeshes();
  tConfigData* config = set != nullptr ? loadPiecesData(set->mainItem) : nullptr;
  if (config == nullptr) return;
  LoadPieceMeshes(*config);
  const Section section(*config, "3D_Pieces");
  ghostAmount_ = ReadNumber(section.Get("ghost_amount", "0.33"));
  flatSet_ = ReadFlag(section.Get("flat_set", "false"));
  // The box grows to enclose the meshes of both colours, so that FillPicture can render every
  // piece at one common scale.
  pieceBox_.Clear();
  for (auto& colour : pieceMeshes_) {
    for (Display3D::Mesh* mesh : colour) {
      if (mesh == nullptr) continue;
      const Display3D::AABoundingBox* box = mesh->ComputeBoungingBox();
      // A mesh without geometry may report an empty box, minimum above maximum, which must not be
      // merged into the common one.
      if (box == nullptr || box->minimum.x > box->maximum.x) continue;
      pieceBox_.minimum = {std::min(pieceBox_.minimum.x, box->minimum.x), std::min(pieceBox_.minimum.y, box->minimum.y),
                           std::min(pieceBox_.minimum.z, box->minimum.z)};
      pieceBox_.maximum = {std::max(pieceBox_.maximum.x, box->maximum.x), std::max(pieceBox_.maximum.y, box->maximum.y),
                           std::max(pieceBox_.maximum.z, box->maximum.z)};
    }
  }
  // The lights come before the picture because FillPicture lights the pieces with them, and the
  // cell size is set in between because the picture's layout is computed from it.
  LoadLights(section.Name("lights"));
  cellWidth_ = Board()->GetChessSetWidth();
  cellHeight_ = Board()->GetChessSetHeight();
  GenerateDisplayPieces(section.Name("bitmap"));
  // The new composite starts empty; the two flags below make the next UpdateScreen build the
  // shadows and place the pieces in it.
  pieces_ = Display3D::CreateComposite(64);
  shadowsDirty_ = true;
  piecesDirty_ = true;
  delete config;
}

void DisplayBoard_3D::LoadLights(const char* name) {
  UnloadLights();
  tConfigData* config = name != nullptr ? loadLightsData(name) : nullptr;
  // A set that names no lights, or whose lights cannot be loaded, gets the generic ones. If these
  // fail too the board has no lights, since the old ones are already unloaded, and the shadow
  // values keep their last state.
  if (config == nullptr) config = loadLightsData("Generic.Lights");
  if (config == nullptr) return;
  ambientLight_ = Display3D::CreateAmbientLight(ReadColour(config->GetString("Ambient", "color", "(0,0,0)")));
  const int count = std::clamp(ReadCount(config->GetString("Lights", "NumLights", "0")), 0, kMostPointLights);
  // The braces zero the entries, so a light pointer is null until its light is made. If the
  // allocation fails the board goes on with the ambient light alone.
  if (count > 0) pointLights_ = new (std::nothrow) PointLight[static_cast<std::size_t>(count)]{};
  if (pointLights_ != nullptr) {
    for (int i = 1; i <= count; ++i) {
      char section[32];
      std::snprintf(section, sizeof section, "Light_%d", i);
      const char* colour = config->GetString(section, "color", "(0,0,0)");
      // The entry is counted before its light is created, so the count may include one whose light
      // is null; PlaceLights skips such an entry.
      PointLight& light = pointLights_[pointLightCount_++];
      light.worldLight = ReadFlag(config->GetString(section, "WorldLight", "false"));
      // The light's "color" is the fallback for both the diffuse and the specular colour, so a
      // description may give one colour for both.
      light.light = Display3D::CreatePointLight(ReadColour(config->GetString(section, "diffuse_color", colour)),
                                                ReadColour(config->GetString(section, "specular_color", colour)),
                                                ReadPoint(config->GetString(section, "position", "(0,0,0)")),
                                                ReadNumber(config->GetString(section, "range", "1000")));
    }
  }
  shadowCaster_ = ReadPoint(config->GetString("ShadowCaster", "position", "(0,0,0)"));
  shadowColour_ = ReadColour(config->GetString("ShadowCaster", "color", "(0,0,0,128)"));
  delete config;
}

void DisplayBoard_3D::UnloadLights() {
  // The lights are switched off before they are deleted, so that none is still active when its
  // object goes.
  Display3D::DeactivateAllLights();
  delete ambientLight_;
  ambientLight_ = nullptr;
  for (int i = 0; i < pointLightCount_; ++i) delete pointLights_[i].light;
  delete[] pointLights_;
  pointLights_ = nullptr;
  pointLightCount_ = 0;
}

void DisplayBoard_3D::PlaceLights(const Display3D::Matrix& world) {
  if (ambientLight_ != nullptr) ambientLight_->Activate();
  for (int i = 0; i < pointLightCount_; ++i) {
    Display3D::Light* light = pointLights_[i].light;
    if (light == nullptr) continue;
    // A world light is carried through the board's matrix and so belongs to the board; the others
    // stay where they are relative to the camera, whose view is the identity.
    if (pointLights_[i].worldLight) light->Transform(world);
    light->Activate();
  }
  Display3D::Vector3 direction{1, 0, 0};
  direction.TransformCoord(Display3D::Matrix{}.RotationY(1.2f * kPi));
  // In both cases this is the board's own turn less half a turn: with Black at the bottom the
  // board is turned by turnAngle_ + kPi, otherwise by turnAngle_. The bump light thus keeps its
  // direction relative to the board.
  direction.TransformCoord(RotationZ(BlackAtBottom() ? turnAngle_ : turnAngle_ - kPi));
  Display3D::SetBumpLight(direction, 0.5f);
}

// Renders the twelve pieces into a grid without perspective: the common box of the pieces, as seen
// under the steepest tilt (or from straight above for a flat set), is fitted to a cell. It leaves
// its own view and projection set, and GenerateDisplayPieces puts the board's back.
void DisplayBoard_3D::FillPicture(Display3D::RenderTarget& target, int width, int height) {
  const Display3D::Matrix world =
      Multiply(flatSet_ ? Identity() : RotationX(k_MaxBoardAngle), Translation(0, 0, k_Distance));
  Display3D::AABoundingBox box = pieceBox_.Transform(world);
  float w = box.maximum.x - box.minimum.x;
  float h = box.maximum.y - box.minimum.y;
  const float aspect = static_cast<float>(cellWidth_) / static_cast<float>(cellHeight_);
  // The box is widened or heightened about its centre to the cell's proportions, so that pieces
  // are not stretched. For a square cell and a box 2 wide and 3 high, grow is (3 - 2) / 2 = 0.5 on
  // each side and the box becomes 3 x 3.
  if (h * aspect > w) {
    const float grow = (h * aspect - w) / 2;
    box.minimum.x -= grow;
    box.maximum.x += grow;
  } else if (h < w / aspect) {
    const float grow = (w / aspect - h) / 2;
    box.minimum.y -= grow;
    box.maximum.y += grow;
  }
  w = box.maximum.x - box.minimum.x;
  h = box.maximum.y - box.minimum.y;
  // The lower bound keeps the division by the depth finite for pieces without any thickness.
  const float depth = std::max(box.maximum.z - box.minimum.z, 1e-6f);
  // Moves the box's centre to the origin, scales x and y to the range -1 to 1 and z to -0.5 to
  // 0.5, then shifts z to the 0 to 1 that the depth range needs.
  const Display3D::Matrix projection =
      Multiply(Multiply(Translation(-(box.minimum.x + box.maximum.x) / 2, -(box.minimum.y + box.maximum.y) / 2,
                                    -(box.minimum.z + box.maximum.z) / 2),
                        Scaling(2 / w, 2 / h, 1 / depth)),
               Translation(0, 0, 0.5f));
  Display3D::SetView(Identity());
  Display3D::SetProjection(projection);
  // PlaceLights just activates lights, so whatever the last frame left active is switched off
  // first.
  Display3D::DeactivateAllLights();
  PlaceLights(world);
  for (int colour = 0; colour < 2; ++colour) {
    static constexpr int kColumnKinds[6] = {5, 2, 4, 3, 1, 0};  // pawn, rook, knight, bishop, queen, king
    for (int column = 0; column < 6; ++column) {
      // Cells are separated and surrounded by lines one pixel wide. With cells of 32 x 32, column
      // 2 starts at x = 2 * 33 + 1 = 67 and the black row at y = 34. ExportPiece computes the same
      // places, so the two must change together.
      const RECT cell{column * (cellWidth_ + 1) + 1, colour * (cellHeight_ + 1) + 1,
                      column * (cellWidth_ + 1) + 1 + cellWidth_, colour * (cellHeight_ + 1) + 1 + cellHeight_};
      if (cell.right > width || cell.bottom > height || !target.BeginScene(cell)) continue;
      // The cell is cleared even when the piece has no mesh, so a missing piece leaves plain
      // background in its cell.
      Display3D::Clear(3, Display3D::Color{1, 0, 1, 0}, 1.0f, 0);
      if (Display3D::Mesh* mesh = pieceMeshes_[colour][kColumnKinds[column]]) {
        Display3D::SetWorld(world, true);
        mesh->Render(0.0f);
      }
      target.EndScene();
    }
  }
}

void DisplayBoard_3D::GenerateDisplayPieces(const char* bitmapName) {
  if (piecePicture_ != nullptr) dibDelete(piecePicture_);
  piecePicture_ = nullptr;
  // A picture named by the set is preferred to a rendered one. ExportPiece reads it with the same
  // cell layout, so it has to follow the grid of FillPicture.
  if (bitmapName != nullptr) {
    piecePicture_ = loadPieceSetBitmap(bitmapName, nullptr);
    if (piecePicture_ != nullptr) return;
  }
  if (cellWidth_ <= 0 || cellHeight_ <= 0 || cellWidth_ > 1024 || cellHeight_ > 1024) return;
  // Six cells and seven separating lines across, two cells and three lines down: cells of 32 x 32
  // make a picture of 199 x 67.
  const int width = 6 * cellWidth_ + 7;
  const int height = 2 * cellHeight_ + 3;
  Display3D::RenderTarget* target = Display3D::CreateRenderTarget(width, height);
  if (target == nullptr) return;
  if (pieceBox_.minimum.x <= pieceBox_.maximum.x) FillPicture(*target, width, height);
  piecePicture_ = target->GetBitmap();
  delete target;
  // FillPicture replaced the view and projection with its own, so those of the board are set
  // again.
  Display3D::SetView(view_);
  Display3D::SetProjection(projection_);
}

void DisplayBoard_3D::ExportPiece(BITMAPINFO* target, int colour, int piece, int x, int y) {
  if (target == nullptr || piecePicture_ == nullptr || colour < 0 || colour > 1 || piece < 0 || piece > 5) return;
  // The inverse of kColumnKinds in FillPicture. A black knight (colour 1, kind 4) is in column 2,
  // so with cells of 32 x 32 it is copied from (67, 34).
  static constexpr int kColumns[6] = {5, 4, 1, 3, 2, 0};  // by kind: king, queen, rook, bishop, knight, pawn
  const int sourceX = kColumns[piece] * (cellWidth_ + 1) + 1;
  const int sourceY = colour * (cellHeight_ + 1) + 1;
  dibTransCopyDIB(&target->bmiHeader, piecePicture_, x, y, sourceX, sourceY, cellWidth_, cellHeight_,
                  canvasTransparentKey(piecePicture_->biBitCount / 8));
}

// ---------------------------------------------------------------------------
// Camera, placement and picking

bool DisplayBoard_3D::BlackAtBottom() { return Board() != nullptr && Board()->GetSettings()->blackOnBottom != 0; }

bool DisplayBoard_3D::Blindfolded() { return Board() != nullptr && Board()->GetSettings()->blindfold != 0; }

// Half the width in pixels of the board seen flat on, found by projecting its corner (4, 4) at
// k_Distance. Tilt and turn do not enter, and the window's width cancels out: with a height of 600
// and a field of view of kPi / 2 it is 600 / 2 * 4 / 22.17, cut to 54.
int DisplayBoard_3D::HalfSizeFor(float fieldOfView) const {
  if (width_ == 0 || height_ == 0) return 0;
  Display3D::Matrix projection;
  projection.PerspectiveFovLH(fieldOfView, static_cast<float>(width_) / static_cast<float>(height_), 1.0f, k_Far);
  Display3D::Vector3 corner{4, 4, k_Distance};
  corner.TransformCoord(projection);
  // A field of view of nothing (no board size given yet) projects to no
  // finite place: the board then has no size.
  const float half = static_cast<float>(width_) * corner.x * 0.5f;
  if (!std::isfinite(half)) return 0;
  return static_cast<int>(std::clamp(half, -kMostHalfSize, kMostHalfSize));
}

// Recomputes every matrix from the stored placement and marks what the mask says has changed.
// Without a window size it returns before either, so nothing is flagged then.
void DisplayBoard_3D::SettingsChanged(unsigned long mask) {
  if (width_ == 0 || height_ == 0) return;
  projection_.PerspectiveFovLH(fieldOfView_, static_cast<float>(width_) / static_cast<float>(height_), 1.0f, k_Far);
  halfSize_ = HalfSizeFor(fieldOfView_);
  // Keeps the board's centre inside the window: the corner may go from -halfSize_ to width_ -
  // halfSize_, which puts the centre between 0 and width_.
  position_.x = std::min(std::max(position_.x, static_cast<LONG>(-halfSize_)), static_cast<LONG>(width_ - halfSize_));
  position_.y = std::min(std::max(position_.y, static_cast<LONG>(-halfSize_)), static_cast<LONG>(height_ - halfSize_));
  // The perspective step divides by depth, so a term in the matrix's third row moves the picture
  // by the same amount at any depth. The board is thus shifted across the window without being
  // seen from another angle: a centre at 600 of 800 gives 2 * 600 / 800 - 1 = 0.5.
  projection_.m[2][0] = 2.0f * static_cast<float>(position_.x + halfSize_) / static_cast<float>(width_) - 1.0f;
  projection_.m[2][1] = 1.0f - 2.0f * static_cast<float>(position_.y + halfSize_) / static_cast<float>(height_);
  view_ = Identity();
  const bool blackAtBottom = BlackAtBottom();
  const float side = blackAtBottom ? kPi : 0.0f;
  // The order matters: the board turns about its own upright axis, is then tilted as it lies, and
  // last is pushed away from the camera at the origin.
  board_ = Multiply(Multiply(RotationZ(turnAngle_ + side), RotationX(tiltAngle_)), Translation(0, 0, k_Distance));
  inverseBoard_ = board_;
  inverseBoard_.Inverse(nullptr);
  // With Black at the bottom board_ already holds a half turn, and the second one here makes it a
  // full turn, so a surface marked do_not_flip looks the same from both sides.
  surface_ = doNotFlip_ ? Multiply(RotationZ(side), board_) : board_;
  // The z axis is reversed in the board's own space, before the tilt, so the pieces appear below
  // the plane of the squares as reflections.
  mirror_ = Multiply(Scaling(1, 1, -1), board_);
  float white = kPi;
  float black = 0;
  // Facings act before board_, which turns by side as well. Using side for both colours gives no
  // turn or a full one in total, so the pieces look the same way to the viewer whoever is at the
  // bottom.
  if (Board() != nullptr && Board()->GetSettings()->piecesFaceUser3D != 0) white = black = side;
  // Facings are built into the placements in pieces_ and into the shadows, so both need
  // rebuilding. A new position, tilt or turn does not, because board_ is applied when they are
  // rendered.
  if (white != whiteFacingAngle_ || black != blackFacingAngle_) {
    whiteFacingAngle_ = white;
    blackFacingAngle_ = black;
    whiteFacing_ = RotationZ(white);
    blackFacing_ = RotationZ(black);
    shadowsDirty_ = true;
    piecesDirty_ = true;
  }
  if ((mask & 0x101) != 0) {
    decalsDirty_ = true;
    textDirty_ = true;
  }
  if ((mask & 0x1000000) != 0) quoteDirty_ = true;
  if ((mask & 0x1000) != 0) shadowsDirty_ = true;
  if ((mask & 0x2000) != 0 && Board() != nullptr) Display3D::SetBumpMapping(Board()->GetSettings()->bumpMapping3D != 0);
}

void DisplayBoard_3D::SetBoardPos(POINT point, bool anchor) {
  if (anchor) {
    // SetBoardSize changes the field of view without updating halfSize_, so the half size is
    // computed afresh before the centre is turned into a corner.
    halfSize_ = HalfSizeFor(fieldOfView_);
    point.x -= halfSize_;
    point.y -= halfSize_;
  }
  position_ = point;
}

POINT DisplayBoard_3D::GetBoardPos(bool anchor) {
  return anchor ? POINT{position_.x + halfSize_, position_.y + halfSize_} : position_;
}

// A larger number widens the field of view and so makes the board smaller on the screen. The
// corner moves by the difference of the half sizes so that the centre stays: from 200 to 150 it
// goes 50 right and 50 down. halfSize_ keeps its old value until SettingsChanged, which must run
// before the next call or the shift is counted twice.
void DisplayBoard_3D::SetBoardSize(int size) {
  zoom_ = std::clamp(size, 1100, 5000);
  fieldOfView_ = k_MinFOV + (k_MaxFOV - k_MinFOV) * static_cast<float>(zoom_) * 0.0002f;
  const int change = halfSize_ - HalfSizeFor(fieldOfView_);
  position_.x += change;
  position_.y += change;
}

int DisplayBoard_3D::GetBoardSize() { return zoom_; }

void DisplayBoard_3D::SetBoardAngle(int milliradians) {
  // The tilt runs from 0, seen from straight above, to kPi / 3, which reads back as 1047
  // milliradians.
  tiltAngle_ = std::clamp(static_cast<float>(milliradians) * 0.001f, 0.0f, k_MaxBoardAngle);
  tilt_ = static_cast<int>(tiltAngle_ * 1000);
}

int DisplayBoard_3D::GetBoardAngle() { return static_cast<int>(tiltAngle_ * 1000); }

void DisplayBoard_3D::SetBoardRotation(int milliradians) {
  const float turn = 2 * kPi;
  float r = static_cast<float>(milliradians) * 0.001f;
  if (!std::isfinite(r)) r = 0;
  r = std::fmod(r, turn);
  // fmod keeps the sign of its first argument, so a negative turn is brought into 0 to 2 * kPi
  // here.
  if (r < 0) r += turn;
  turn_ = static_cast<int>(r * 1000);
  // A turn less than kPi / 64 (about 2.8 degrees) past a half or full turn snaps back to it: 3.18
  // is 0.038 past kPi and becomes kPi, while 3.20 is 0.058 past and stays. turn_ keeps the value
  // before snapping.
  if (std::fmod(r, kPi) < kPi / 64) r = static_cast<float>(static_cast<int>(r / kPi)) * kPi;
  turnAngle_ = r;
}

int DisplayBoard_3D::GetBoardRotation() { return turn_; }

void DisplayBoard_3D::SizeBoardToRoom(RECT* rect) {
  RECT area{};
  HWND window = Board() != nullptr ? Board()->GetBoardWindow() : nullptr;
  if (rect != nullptr) {
    area = *rect;
  } else if (window != nullptr) {
    GetClientRect(window, &area);
  }
  // A rectangle turned inside out counts as empty. With a zero size SettingsChanged leaves the
  // matrices alone and ComputePickRay refuses to work.
  width_ = std::max(0, static_cast<int>(area.right - area.left));
  height_ = std::max(0, static_cast<int>(area.bottom - area.top));
  if (window != nullptr) {
    SetWindowPos(window, nullptr, 0, 0, width_, height_, SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOCOPYBITS);
  }
  client_ = RECT{0, 0, width_, height_};
  // Has to follow the new width_ and height_, from which the projection and the limits of the
  // position are made.
  SettingsChanged(0x8000);
  if (pieces_ != nullptr && Board() != nullptr)
    pieces_->SetupShadows(Board()->GetSettings()->shadowType3D, shadowCaster_, shadowColour_);
}

RECT DisplayBoard_3D::GetBoardRect() {
  return RECT{position_.x - 10, position_.y - 10, position_.x + 2 * halfSize_ + 10, position_.y + 2 * halfSize_ + 10};
}

int DisplayBoard_3D::GetHandCursor() {
  // A narrow field of view means a large board, so 2 goes with the largest boards and 0 with the
  // smallest.
  if (fieldOfView_ < k_LargeFOV) return 2;
  if (fieldOfView_ <= k_SmallFOV) return 1;
  return 0;
}

RECT DisplayBoard_3D::BoardDisplayRect() const {
  const RECT recorded = CQuorvinGame::GetBoardDisplayRect();
  // Before any frame (or in a program without a layout) the board's own
  // client area stands for it.
  if (recorded.right <= recorded.left || recorded.bottom <= recorded.top) return client_;
  return recorded;
}

// Undoes the projection for a window point and carries the result into board space, where the
// squares lie in the plane z = 0. The origin is the camera's place, read from the translation row
// of the inverse matrix. The matrices must be those of the frame on the screen.
bool DisplayBoard_3D::ComputePickRay(POINT point, Display3D::Vector3* origin, Display3D::Vector3* farPoint,
                                     Display3D::Vector3* direction) {
  if (width_ == 0 || height_ == 0 || projection_.m[0][0] == 0 || projection_.m[1][1] == 0) {
    *origin = *farPoint = *direction = Display3D::Vector3{0, 0, 0};
    return false;
  }
  const RECT r = BoardDisplayRect();
  const float x = 2.0f * static_cast<float>(point.x - r.left) / static_cast<float>(width_) - 1.0f - projection_.m[2][0];
  // The height is measured from the bottom edge of the display rectangle, which matches the bottom
  // of the viewport. With a height_ of 600 and the rectangle's bottom at 580, a point at y = 580
  // counts as 600 and gives -1 before the shift is taken off.
  const float y =
      1.0f - 2.0f * static_cast<float>(point.y + height_ - r.bottom) / static_cast<float>(height_) - projection_.m[2][1];
  *farPoint = Display3D::Vector3{x / projection_.m[0][0], y / projection_.m[1][1], 1.0f};
  farPoint->TransformCoord(inverseBoard_);
  *origin = Display3D::Vector3{inverseBoard_.m[3][0], inverseBoard_.m[3][1], inverseBoard_.m[3][2]};
  *direction = Display3D::Vector3{farPoint->x - origin->x, farPoint->y - origin->y, farPoint->z - origin->z};
  return true;
}

POINT DisplayBoard_3D::ProjectToWindow(const Display3D::Vector3& boardPoint) const {
  Display3D::Vector3 p = boardPoint;
  p.TransformCoord(Multiply(board_, projection_));
  const RECT r = BoardDisplayRect();
  // The inverse of the pick ray's window-to-projection step.
  return POINT{static_cast<LONG>(std::lround((p.x + 1.0f) * 0.5f * static_cast<float>(width_) + static_cast<float>(r.left))),
               static_cast<LONG>(std::lround((1.0f - p.y) * 0.5f * static_cast<float>(height_) - static_cast<float>(height_) +
                                             static_cast<float>(r.bottom)))};
}

// Cuts the pick ray with the plane of the squares. With offBoard a point beside the board gives
// kNoSquare; without it the nearest edge square is taken.
unsigned char DisplayBoard_3D::GetSquareFromPoint(POINT point, bool offBoard) {
  Display3D::Vector3 origin, farPoint, direction;
  if (!ComputePickRay(point, &origin, &farPoint, &direction) || direction.z == 0) return kNoSquare;
  // Where the ray reaches z = 0. Adding 4 turns -4 to 4 into 0 to 8: a hit at (-3.5, 3.5) gives
  // file 0 and rank 7, which is square 0, or a8.
  const float t = -origin.z / direction.z;
  const float fx = std::floor(origin.x + t * direction.x + 4);
  const float fy = std::floor(origin.y + t * direction.y + 4);
  if (!std::isfinite(fx) || !std::isfinite(fy)) return kNoSquare;
  // Limited before the conversion, because a float beyond an int's range must not be converted.
  // The values -1 and 8 remain as signs of a point off the board.
  int file = static_cast<int>(std::clamp(fx, -1.0f, 8.0f));
  int rank = static_cast<int>(std::clamp(fy, -1.0f, 8.0f));
  if (!offBoard) {
    file = std::clamp(file, 0, 7);
    rank = std::clamp(rank, 0, 7);
  }
  if (file < 0 || file > 7 || rank < 0 || rank > 7) return kNoSquare;
  return static_cast<unsigned char>((7 - rank) * 16 + file);
}

// Tries the piece meshes first, because a standing piece on a tilted board can cover the square
// behind it, and falls back to the square under the point. A point off the squares but on the
// surface or frame gives kBoardSurface.
unsigned char DisplayBoard_3D::GetPieceFromPoint(POINT point, unsigned char* squareOut) {
  Display3D::Vector3 origin, farPoint, direction;
  const bool ray = ComputePickRay(point, &origin, &farPoint, &direction);
  unsigned char square = kNoSquare;
  if (ray && pieces_ != nullptr) {
    // Only the placements of squares name a square: the dragged and the
    // sliding piece (0x800, 0x400) would otherwise read as a8.
    const int hit = pieces_->Pick(origin, direction, 0.0f);
    if (hit >= 0 && hit <= 0x77 && OnBoard(static_cast<unsigned char>(hit))) square = static_cast<unsigned char>(hit);
  }
  if (square == kNoSquare) square = GetSquareFromPoint(point, true);
  unsigned char piece = kNoPieceCode;
  if (square != kNoSquare) {
    piece = Board()->GetPieceOnSquare(square);
  } else if (ray && ((surfaceMesh_ != nullptr && surfaceMesh_->Pick(origin, direction)) ||
                     (frameMesh_ != nullptr && frameMesh_->Pick(origin, direction)))) {
    square = kBoardSurface;
  }
  // An empty square reads as 0, which becomes kNoPieceCode so that callers see one value for "no
  // piece".
  if (piece == 0) piece = kNoPieceCode;
  if (squareOut != nullptr) *squareOut = square;
  return piece;
}

// The high four bits give the colour, 0x10 or 0x20, and the low four the kind: 0x24 is
// pieceMeshes_[1][4], the black knight. Other bytes give null, which the callers take as nothing
// to draw.
Display3D::Mesh* DisplayBoard_3D::PieceMesh(unsigned char piece) const {
  const int colour = piece & 0xF0;
  const int kind = piece & 0x0F;
  if ((colour != 0x10 && colour != 0x20) || kind > 5) return nullptr;
  return pieceMeshes_[colour == 0x20 ? 1 : 0][kind];
}

const Display3D::Matrix& DisplayBoard_3D::Facing(unsigned char piece) const {
  return (piece & 0xF0) == 0x20 ? blackFacing_ : whiteFacing_;
}

void DisplayBoard_3D::Redraw() {
  if (Board() != nullptr && Board()->GetBoardWindow() != nullptr) UpdateScreen(Board()->GetBoardWindow(), false);
}

// Shows a piece under the mouse by placing it where the pick ray meets the board. A drag must end
// with kNoPieceCode before another piece is dragged, since later calls just move the mesh that was
// added first. Ending it removes the piece but draws no frame.
int DisplayBoard_3D::DragPiece(POINT point, unsigned char piece) {
  if (piece == kNoPieceCode) {
    if (pieces_ != nullptr) pieces_->Remove(kDraggedPieceId);
    gStartDrag = true;
    return 0;
  }
  Display3D::Vector3 origin, farPoint, direction;
  if (!ComputePickRay(point, &origin, &farPoint, &direction) || direction.z == 0) return 1;
  const float t = -origin.z / direction.z;
  // The camera looks along positive z, so a small negative z lifts the piece off the board towards
  // the viewer.
  const Display3D::Matrix matrix =
      Multiply(Facing(piece), Translation(origin.x + t * direction.x, origin.y + t * direction.y, -0.1f));
  // Only a real piece is shown; any other byte keeps the drag invisible.
  Display3D::Mesh* mesh = PieceMesh(piece);
  if (pieces_ != nullptr && mesh != nullptr) {
    if (gStartDrag) {
      pieces_->AddMesh(kDraggedPieceId, mesh, 0.0f, matrix);
      gStartDrag = false;
    } else {
      pieces_->Move(kDraggedPieceId, matrix);
    }
  }
  Redraw();
  return 1;
}

// Begins a mouse operation by remembering its first point. The 0 returned while the board is
// moving tells the caller that the operation did not start.
int DisplayBoard_3D::TakeStart(POINT point, POINT* remembered) {
  if (Board() != nullptr && Board()->BoardIsMoving()) return 0;
  *remembered = point;
  return 1;
}

int DisplayBoard_3D::DragBoard(POINT point, bool start) {
  if (start) return TakeStart(point, &gDragLast);
  // Moves by the distance since the last call, not since the start; SettingsChanged then limits
  // the new position before the frame is drawn.
  SetBoardPos(POINT{position_.x + point.x - gDragLast.x, position_.y + point.y - gDragLast.y}, false);
  gDragLast = point;
  SettingsChanged(0x8000);
  Redraw();
  return 0;
}

int DisplayBoard_3D::RotateBoard(POINT point, bool start) {
  if (start) return TakeStart(point, &gRotateOld);
  const LONG dx = gRotateOld.x - point.x;
  const LONG dy = gRotateOld.y - point.y;
  if (dx == 0 && dy == 0) return 0;
  // A movement of 350 pixels makes a half turn. Moving up raises the tilt and moving left raises
  // the turn, since both differences are old point less new.
  const float step = kPi / 350;
  SetBoardAngle(static_cast<int>((tiltAngle_ + static_cast<float>(dy) * step) * 1000));
  SetBoardRotation(static_cast<int>((turnAngle_ + static_cast<float>(dx) * step) * 1000));
  SettingsChanged(0x8000);
  Redraw();
  gRotateOld = point;
  return 0;
}

int DisplayBoard_3D::ResizeBoard(POINT point, bool start) {
  if (start) return TakeStart(point, &gResizeOld);
  const LONG dx = gResizeOld.x - point.x;
  const LONG dy = point.y - gResizeOld.y;
  // The longer of the two movements counts, with moving left and moving down both positive. Ten
  // pixels down add 20 to the zoom, which makes the board smaller.
  const LONG d = std::labs(dx) > std::labs(dy) ? dx : dy;
  SetBoardSize(zoom_ + 2 * static_cast<int>(d));
  SettingsChanged(0x8000);
  Redraw();
  gResizeOld = point;
  return 0;
}

// ---------------------------------------------------------------------------
// Scene updates and the frame

void DisplayBoard_3D::AddPiece(unsigned char, unsigned char) { piecesDirty_ = true; }
// The arguments of these setters are ignored: the rebuild reads the whole state from the
// ChessBoard, so that must be up to date by the next UpdateScreen, and several changes in between
// cost one rebuild.
void DisplayBoard_3D::RemovePiece(unsigned char) { piecesDirty_ = true; }
void DisplayBoard_3D::AddGhostPiece(unsigned char, unsigned char) { piecesDirty_ = true; }
void DisplayBoard_3D::RemoveGhostPiece(unsigned char) { piecesDirty_ = true; }
void DisplayBoard_3D::SetSquareHighlight(unsigned char, int) { decalsDirty_ = true; }
void DisplayBoard_3D::SetArrows(BoardArrows*) { arrowsDirty_ = true; }
void DisplayBoard_3D::DrawTextOnSquare(unsigned char, char*) { textDirty_ = true; }
void DisplayBoard_3D::DeleteAllText() { textDirty_ = true; }

void DisplayBoard_3D::UpdatePieces() {
  if (!piecesDirty_ || pieces_ == nullptr) return;
  BoardLayout* layout = Board()->GetBoardLayout();
  for (int row = 0; row < 8; ++row) {
    for (int file = 0; file < 8; ++file) {
      const BoardSquare& cell = layout->squares[row][file];
      // The square byte doubles as the id in the composite, which lets GetPieceFromPoint read a
      // hit directly as a square.
      const int square = row * 16 + file;
      const bool ghost = cell.ghost != 0 && cell.ghost != kNoPieceCode;
      // A ghost takes the place of the piece standing on the square, so one mesh per square is
      // enough.
      const unsigned char piece = ghost ? cell.ghost : cell.piece;
      if (piece == 0 || piece == kNoPieceCode) {
        pieces_->Remove(square);
        continue;
      }
      Display3D::Mesh* mesh = PieceMesh(piece);
      if (mesh == nullptr) continue;
      // Square centres lie at half units with y growing towards the eighth rank: e1 (row 7, file
      // 4) goes to (0.5, -3.5).
      pieces_->AddMesh(square, mesh, ghost ? ghostAmount_ : 0.0f,
                       Multiply(Facing(piece), Translation(static_cast<float>(file) - 3.5f,
                                                           static_cast<float>(7 - row) - 3.5f, 0)));
    }
  }
  piecesDirty_ = false;
  ++rebuilds_.pieces;
}

void DisplayBoard_3D::UpdateShadows() {
  if (!shadowsDirty_ || pieces_ == nullptr) return;
  const int kind = Board()->GetSettings()->shadowType3D;
  pieces_->SetupShadows(kind, shadowCaster_, shadowColour_);
  for (int colour = 0; colour < 2; ++colour) {
    Display3D::Vector3 light = shadowCaster_;
    // Brings the shadow caster into the mesh's own space. Facings are no turn or a half turn, each
    // its own inverse, so the facing matrix itself does the job.
    light.TransformCoord(colour == 0 ? whiteFacing_ : blackFacing_);
    for (Display3D::Mesh* mesh : pieceMeshes_[colour]) {
      if (mesh != nullptr) mesh->BuildShadow(kind, light, shadowColour_);
    }
  }
  shadowsDirty_ = false;
  ++rebuilds_.shadows;
}

namespace {

// The decal picture holds eight upright strips, each 3/32 of its width, in its left three
// quarters, and four cells one above the other in the right quarter, so Strip takes 0 to 7 and
// Cell takes 0 to 3.
Display3D::Rect Strip(int index) {
  return Display3D::Rect{static_cast<float>(index) * 3 / 32, 0, static_cast<float>(index + 1) * 3 / 32, 1};
}
Display3D::Rect Cell(int index) {
  return Display3D::Rect{0.75f, static_cast<float>(index) * 0.25f, 1.0f, static_cast<float>(index + 1) * 0.25f};
}

}  // namespace

// Rebuilds the whole decal set from the settings and the layout. At most 131 decals can come out:
// two coordinate strips, one turn light and two for each of the 64 squares. Any addition has to
// fit kMostDecals.
void DisplayBoard_3D::UpdateDecals() {
  if (!decalsDirty_ || decals_ == nullptr) return;
  decals_->Clear();
  decals_->Lock();
  const _BOARD_SETTINGS* settings = Board()->GetSettings();
  const bool black = settings->blackOnBottom != 0;
  using Display3D::Rect;
  if (settings->boardCoordinates == 1) {
    if (!black) {
      decals_->AddDecal_ConstantZ(Rect{-4.75f, 4, -4, -4}, frameZ_, Strip(0), Display3D::kTwistUpright);
      decals_->AddDecal_ConstantZ(Rect{-4, -4, 4, -4.75f}, frameZ_, Strip(1), Display3D::kTwistQuarter);
    } else {
      // With Black at the bottom the board is seen after a half turn, so its positive x side is
      // the viewer's left. The coordinates move there with strips of their own, and the turn light
      // below takes the opposite side.
      decals_->AddDecal_ConstantZ(Rect{4, 4, 4.75f, -4}, frameZ_, Strip(4), Display3D::kTwistHalf);
      decals_->AddDecal_ConstantZ(Rect{4, 4, -4, 4.75f}, frameZ_, Strip(5), Display3D::kTwistQuarter);
    }
  }
  if (settings->turnLights != 0) {
    const bool blackToMove = Board()->GetTurn() == 0x20;
    if (!black)
      decals_->AddDecal_ConstantZ(Rect{4, 4, 4.75f, -4}, frameZ_, Strip(blackToMove ? 3 : 2), Display3D::kTwistUpright);
    else
      decals_->AddDecal_ConstantZ(Rect{-4.75f, 4, -4, -4}, frameZ_, Strip(blackToMove ? 7 : 6), Display3D::kTwistHalf);
  }
  const BoardLayout* layout = Board()->GetBoardLayout();
  for (int row = 0; row < 8; ++row) {
    for (int file = 0; file < 8; ++file) {
      const int word = layout->squares[row][file].highlight;
      if (word == 0) continue;
      // Row 0 and file 0 is a8, a light square, so an even sum means light.
      const bool light = (row + file) % 2 == 0;
      const int rank = 7 - row;
      const Rect rect{static_cast<float>(file - 4), static_cast<float>(rank - 3), static_cast<float>(file - 3),
                      static_cast<float>(rank - 4)};
      // A last move on its own uses cells 2 and 3. Any other highlight uses cells 0 and 1, and a
      // last move combined with it is laid on top with the two cells exchanged, light squares
      // taking 3.
      if (word == highlight::kLastMove) {
        decals_->AddDecal_ConstantZ(rect, surfaceZ_, Cell(light ? 2 : 3), Display3D::kTwistUpright);
        continue;
      }
      decals_->AddDecal_ConstantZ(rect, surfaceZ_, Cell(light ? 0 : 1), Display3D::kTwistUpright);
      if ((word & highlight::kLastMove) != 0)
        decals_->AddDecal_ConstantZ(rect, surfaceZ_, Cell(light ? 3 : 2), Display3D::kTwistUpright);
    }
  }
  decals_->Unlock();
  decalsDirty_ = false;
  ++rebuilds_.decals;
}

namespace {

// The square texts break at words and show "&" as it is (the Win32 values).
constexpr UINT kWordBreak = 0x10;
constexpr UINT kNoPrefix = 0x800;

HFONT MakeFont(int height, int weight, bool italic) {
  return CreateFontA(height, 0, 0, 0, weight, italic ? 1 : 0, 0, 0, 0, 0, 0, 4, 2, "Quorvin");
}

void FillGrey(HDC dc, int width, int height) {
  const RECT all{0, 0, width, height};
  // The callers hand the same grey to ReleaseDC after drawing, so the value here and theirs must
  // change together.
  HBRUSH grey = CreateSolidBrush(0xC8C8C8);
  Wyndle::FillRect(dc, &all, grey);
  DeleteObject(grey);
  SetMapMode(dc, MM_TEXT);
}

}  // namespace

void DisplayBoard_3D::UpdateText() {
  if (!textDirty_) return;
  const bool names = Board()->GetSettings()->boardCoordinates == 2;
  const BoardLayout* layout = Board()->GetBoardLayout();
  // With no texts and no square names the surface is removed altogether, which also spares
  // UpdateScreen from rendering it.
  if (layout->hasText == 0 && !names) {
    delete textSurface_;
    textSurface_ = nullptr;
    textDirty_ = false;
    ++rebuilds_.text;
    return;
  }
  if (textSurface_ == nullptr) textSurface_ = Display3D::CreateGDISurface(512, 0, 1);
  // The flag stays set, so the next frame tries again to create the surface.
  if (textSurface_ == nullptr) return;
  const bool black = BlackAtBottom();
  if (HDC dc = textSurface_->GetDC()) {
    const Display3D::GDISurface::Dimensions size = textSurface_->GetDimensions();
    FillGrey(dc, size.width, size.height);
    // A surface 512 pixels wide gets a font height of 16 in cells of 64 x 64.
    HFONT font = MakeFont(size.width / 32, 0, false);
    if (font != nullptr) {
      HGDIOBJ old = SelectObject(dc, font);
      SetTextColor(dc, 0x000000);
      SetTextAlign(dc, 0);
      SetBkMode(dc, TRANSPARENT);
      const int cellW = size.width / 8;
      const int cellH = size.height / 8;
      for (int row = 0; row < 8; ++row) {
        for (int file = 0; file < 8; ++file) {
          // The texts are laid out as the viewer sees the board. With Black at the bottom the
          // cells are counted from the other corner, and the half twist given to
          // ShowRect_ConstantZ below undoes the board's own half turn.
          const int column = black ? 7 - file : file;
          const int line = black ? 7 - row : row;
          RECT cell{column * cellW + 3, line * cellH + 5, (column + 1) * cellW + 3, (line + 1) * cellH + 5};
          const char* text = layout->squares[row][file].text;
          // A text set on a square replaces its name. Row 0 is the eighth rank, so the name's
          // digit counts down from '8'.
          if (text != nullptr && text[0] != '\0') {
            DrawTextA(dc, text, -1, &cell, DT_CENTER | kWordBreak | kNoPrefix);
          } else if (names) {
            const char name[3] = {static_cast<char>('a' + file), static_cast<char>('8' - row), '\0'};
            DrawTextA(dc, name, -1, &cell, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
          }
        }
      }
      // A font must not be deleted while it is selected into a DC, so the old one goes back first.
      SelectObject(dc, old);
    }
    textSurface_->ReleaseDC(dc, 0xC8C8C8, 0x808080);
    if (font != nullptr) DeleteObject(font);
  }
  textSurface_->Lock();
  textSurface_->ShowRect_ConstantZ(Display3D::Rect{-4, 4, 4, -4}, surfaceZ_,
                                   black ? Display3D::kTwistHalf : Display3D::kTwistUpright);
  textSurface_->Unlock();
  textDirty_ = false;
  ++rebuilds_.text;
}

void DisplayBoard_3D::UpdateArrows() {
  if (!arrowsDirty_) return;
  const BoardArrows* arrows = Board()->GetBoardArrows();
  // UpdateScreen reads this flag, so with no arrows the surface keeps its old picture but is not
  // rendered.
  arrowsShown_ = arrows->count > 0;
  if (arrowsShown_ && arrowSurface_ != nullptr) {
    const bool black = BlackAtBottom();
    if (HDC dc = arrowSurface_->GetDC()) {
      const Display3D::GDISurface::Dimensions size = arrowSurface_->GetDimensions();
      FillGrey(dc, size.width, size.height);
      const int cell = size.width / 8;
      const int half = size.width / 16;
      // On a surface 512 wide, square 0x34 (row 3, file 4) has its centre at (288, 224); with
      // Black at the bottom it is mirrored to (224, 288).
      auto centre = [&](unsigned char square) {
        int file = square & 7;
        int row = square >> 4;
        if (black) {
          file = 7 - file;
          row = 7 - row;
        }
        return POINT{cell * file + half, cell * row + half};
      };
      // Drawn from the last slot to the first, so where arrows cross the one in the lowest slot
      // lies on top.
      for (int i = kArrowSlots - 1; i >= 0; --i) {
        const BoardArrow& arrow = arrows->slots[i];
        if (arrow.inUse == 0 || !OnBoard(arrow.from) || !OnBoard(arrow.to)) continue;
        DrawArrow(dc, arrow.kind, centre(arrow.from), centre(arrow.to), arrow.knight != 0);
      }
      arrowSurface_->ReleaseDC(dc, 0xC8C8C8);
    }
    arrowSurface_->Lock();
    arrowSurface_->ShowRect_ConstantZ(Display3D::Rect{-4, 4, 4, -4}, surfaceZ_,
                                      black ? Display3D::kTwistHalf : Display3D::kTwistUpright);
    arrowSurface_->Unlock();
  }
  arrowsDirty_ = false;
  ++rebuilds_.arrows;
}

// Splits a quotation into pieces of text with their places on one or two centred lines, the part
// from "--" on in italics. It measures with fonts selected into the given DC and leaves the
// upright one selected.
std::vector<DisplayBoard_3D::QuotePiece> DisplayBoard_3D::LayOutQuote(HDC dc, const char* quote, int width,
                                                                      HFONT upright, HFONT italic) {
  std::vector<QuotePiece> pieces;
  if (quote == nullptr) return pieces;
  SelectObject(dc, upright);
  const int length = static_cast<int>(std::strlen(quote));
  auto extent = [dc](const char* text, int count) {
    SIZE size{};
    GetTextExtentPoint32A(dc, text, count, &size);
    return size;
  };
  const SIZE whole = extent(quote, length);
  int restStart = 0;
  int y = 0;
  if (whole.cx > width) {
    // Two lines, split at a space: the first prefix at least half as wide
    // as the whole, unless it is too wide, when the last one that fits.
    int fitting = 0;
    int chosen = 0;
    for (int i = 0; i < length; ++i) {
      if (quote[i] != ' ') continue;
      const SIZE prefix = extent(quote, i + 1);
      if (prefix.cx * 2 >= whole.cx) {
        // For a panel 400 wide and a quotation of 600, the first prefix of 300 or more is sought.
        // One of 320 is taken; if it is 410 instead, the last shorter prefix that fits is used.
        chosen = prefix.cx < width ? i + 1 : fitting;
        break;
      }
      if (prefix.cx < width) fitting = i + 1;
    }
    // Covers the quotation whose first half holds the last space, where the loop ends without a
    // choice. If this is still 0, no split is possible and everything goes on one line.
    if (chosen == 0) chosen = fitting;
    if (chosen > 0) {
      const SIZE shown = extent(quote, chosen);
      pieces.push_back(QuotePiece{std::string(quote, static_cast<std::size_t>(chosen)),
                                  width / 2 - static_cast<int>(shown.cx) / 2, 0, false});
      restStart = chosen;
      y = static_cast<int>(shown.cy);
    }
  }
  // The rest (or the whole quotation on one line), centred; a quotation
  // too wide that holds no space starts at the left edge and is cut at
  // the panel's width.
  const char* rest = quote + restStart;
  const SIZE restSize = extent(rest, length - restStart);
  const int x = std::max(0, width / 2 - static_cast<int>(restSize.cx) / 2);
  const char* dashes = std::strstr(rest, "--");
  if (dashes == nullptr) {
    pieces.push_back(QuotePiece{rest, x, y, false});
    return pieces;
  }
  const std::string before(rest, static_cast<std::size_t>(dashes - rest));
  pieces.push_back(QuotePiece{before, x, y, false});
  SelectObject(dc, italic);
  // Starts at the second dash, so "Text --Name" shows "-Name" in italics, placed where the upright
  // part ends.
  pieces.push_back(QuotePiece{dashes + 1, x + static_cast<int>(extent(before.c_str(), static_cast<int>(before.size())).cx), y,
                              true});
  SelectObject(dc, upright);
  return pieces;
}

void DisplayBoard_3D::UpdateQuote() {
  if (!quoteDirty_) return;
  const char* quote = quoteSurface_ != nullptr ? g_TheQuoteStore.getQuote() : nullptr;
  // Nothing to show still clears the flag, so the quote store is not asked again until something
  // marks the quotation dirty.
  if (quote == nullptr || quoteSurface_ == nullptr) {
    quoteDirty_ = false;
    return;
  }
  if (HDC dc = quoteSurface_->GetDC()) {
    const Display3D::GDISurface::Dimensions size = quoteSurface_->GetDimensions();
    const int w = size.width;
    HFONT upright = MakeFont(w * 14 / 512, 400, false);
    HFONT italic = MakeFont(w * 14 / 512, 400, true);
    if (upright != nullptr && italic != nullptr) {
      FillGrey(dc, w, size.height);
      HGDIOBJ old = SelectObject(dc, upright);
      SetTextColor(dc, 0x000000);
      // With TA_UPDATECP, TextOutA ignores its coordinates and writes at the current position,
      // which is why MoveToEx places each piece and TextOutA is given zeros.
      SetTextAlign(dc, TA_UPDATECP);
      SetBkMode(dc, TRANSPARENT);
      for (const QuotePiece& piece : LayOutQuote(dc, quote, w, upright, italic)) {
        SelectObject(dc, piece.italic ? italic : upright);
        MoveToEx(dc, piece.x, piece.y, nullptr);
        TextOutA(dc, 0, 0, piece.text.c_str(), static_cast<int>(piece.text.size()));
      }
      SelectObject(dc, old);
    }
    quoteSurface_->ReleaseDC(dc, 0xC8C8C8, 0x808080);
    if (upright != nullptr) DeleteObject(upright);
    if (italic != nullptr) DeleteObject(italic);
  }
  quoteSurface_->Lock();
  quoteSurface_->ShowRect_ConstantZ(quoteRect_, quoteZ_, Display3D::kTwistUpright);
  quoteSurface_->Unlock();
  quoteDirty_ = false;
  ++rebuilds_.quote;
}

// Draws the board's surface, with the pieces mirrored in it when they are shown, the setting
// allows it and SetupMirror succeeds; otherwise the surface is rendered plainly.
void DisplayBoard_3D::DrawSurface() {
  if (surfaceMesh_ == nullptr) return;
  Display3D::SetWorld(surface_, false);
  if (pieces_ != nullptr && !Blindfolded() && Board()->GetSettings()->piecesCanReflect3D != 0 &&
      surfaceMesh_->SetupMirror()) {
    pieces_->Render(mirror_, false);
    // The reflected pieces were rendered with mirror_, so the surface's own matrix is set again
    // before the surface is laid over them.
    Display3D::SetWorld(surface_, false);
    surfaceMesh_->DrawMirror(surfaceShininess_);
    return;
  }
  surfaceMesh_->Render(0.0f);
}

void DisplayBoard_3D::DrawFrame() {
  if (frameMesh_ == nullptr) return;
  Display3D::SetWorld(surface_, false);
  frameMesh_->Render(frameAlpha_ ? 1.0f : 0.0f);
}

namespace {

// The current OpenGL context draws into the application window, in the
// board's part of it only: a room whose board is not 3D leaves the context
// without a drawable (the frame would go nowhere), and the frame must leave
// the status bar and the navigation bar alone.
void DrawIntoApplicationWindow(HWND boardWindow, const RECT& boardPart) {
  const AGLContext context = aglGetCurrentContext();
  if (context == nullptr) return;
  HWND application = hWndApp != nullptr ? hWndApp : GetAncestor(boardWindow, GA_ROOT);
  if (application == nullptr) application = boardWindow;
  WindowRef windowRef = Wyndle::GetWindowRef(application);
  if (windowRef == nullptr) return;
  CGrafPtr port = GetWindowPort(windowRef);
  if (aglGetDrawable(context) != port) aglSetDrawable(context, port);
  RECT client{};
  GetClientRect(application, &client);
  // AGL counts the buffer rectangle from the bottom left corner of the window, so the board part's
  // bottom is turned over: in a client area 700 high, a part ending at 680 starts 20 up.
  const GLint bufferRect[4] = {static_cast<GLint>(boardPart.left), static_cast<GLint>(client.bottom - boardPart.bottom),
                               static_cast<GLint>(boardPart.right - boardPart.left),
                               static_cast<GLint>(boardPart.bottom - boardPart.top)};
  aglSetInteger(context, AGL_BUFFER_RECT, bufferRect);
  aglEnable(context, AGL_BUFFER_RECT);
}

}  // namespace

// Rebuilds what is dirty, works out the board's part of the window, corrects the position if that
// part has moved, then renders from the background up and presents the frame.
void DisplayBoard_3D::UpdateScreen(HWND window, bool) {
  if (window == nullptr || Board() == nullptr) return;
  UpdateShadows();
  UpdatePieces();
  UpdateDecals();
  UpdateText();
  UpdateArrows();
  UpdateQuote();
  // The rebuilds above have already cleared their flags, but their results stay in the meshes and
  // surfaces, so a frame given up here loses nothing that the next one needs.
  if (!Display3D::BeginScene(window, nullptr)) return;
  // The board's part of the application window: the room window's place in
  // the layout, right of a shown navigation bar, above the status bar.
  RECT rect{};
  mwWindowInfo(kMwGetRectToo, kMwRoom, reinterpret_cast<LONG_PTR>(&rect));
  // Just the room's size is used, placed at 0, 0. A room of 1000 x 700 with a navigation bar 150
  // wide and a status bar 20 high leaves {150, 0, 1000, 680}.
  rect = RECT{0, 0, rect.right - rect.left, rect.bottom - rect.top};
  if (rect.right <= 0 || rect.bottom <= 0) {
    rect = client_;
  } else {
    if (mwGetVisibility(kMwNavigation) != 0) {
      RECT navigation{};
      mwWindowInfo(kMwGetRect, kMwNavigation, reinterpret_cast<LONG_PTR>(&navigation));
      rect.left += navigation.right - navigation.left;
    }
    rect.bottom -= roomStatusBarHeight();
  }
  // BoardDisplayRect reads this back for picking, so mouse points are measured against the
  // rectangle of the last frame drawn.
  CQuorvinGame::SetBoardDisplayRect(rect);
  DrawIntoApplicationWindow(window, rect);
  const bool hadFrame = gPrevBoardRect.right > gPrevBoardRect.left && gPrevBoardRect.bottom > gPrevBoardRect.top;
  if (hadFrame && std::memcmp(&gPrevBoardRect, &rect, sizeof rect) != 0) {
    // Keeps the board at the same place in the window when its part of it moves, for instance as
    // the navigation bar appears: with left going from 0 to 150, a position of 100 becomes -50,
    // and 150 - 50 is again 100.
    SetBoardPos(POINT{gPrevBoardRect.left + position_.x - rect.left, gPrevBoardRect.top + position_.y - rect.top},
                false);
    SettingsChanged(0x8000);
  }
  gPrevBoardPos = position_;
  gPrevBoardRect = rect;
  Display3D::SetViewport(&client_);
  Display3D::SetProjection(projection_);
  Display3D::SetView(view_);
  Display3D::SetWorld(view_, true);
  PlaceLights(board_);
  Display3D::Clear(7, Display3D::Color{0, 0, 0, 0}, 1.0f, 0);
  if (background_ != nullptr) background_->Render();
  // What lies flat on the board is drawn from the bottom up, each layer over the one before, and
  // the standing pieces follow on top of it.
  DrawSurface();
  if (frameBeforeDecals_) DrawFrame();
  if (decals_ != nullptr) {
    Display3D::SetWorld(board_, false);
    decals_->Render();
  }
  if (textSurface_ != nullptr) {
    Display3D::SetWorld(board_, false);
    textSurface_->Render();
  }
  if (arrowsShown_ && arrowSurface_ != nullptr) {
    Display3D::SetWorld(board_, false);
    arrowSurface_->Render();
  }
  if (quoteSurface_ != nullptr) {
    // The quotation uses the surface's matrix, not the board's, so on a do_not_flip board it stays
    // upright for the viewer together with the surface.
    Display3D::SetWorld(surface_, false);
    quoteSurface_->Render();
  }
  if (!frameBeforeDecals_) DrawFrame();
  if (pieces_ != nullptr && !Blindfolded()) pieces_->Render(board_, true);
  // The features use their alpha channel, so they come after the pieces and blend with what is
  // already drawn.
  if (features_ != nullptr) features_->Render(surface_, false);
  // The casts need both matrix types to have the same memory layout, sixteen floats row by row.
  CQuorvinGame::DrawBoardOverlay(reinterpret_cast<const Vexilon::D3DMATRIX*>(&view_),
                                 reinterpret_cast<const Vexilon::D3DMATRIX*>(&projection_));
  Display3D::EndScene();
  Display3D::Present(window, nullptr);
}

// Mode 0 takes two colours, and equal ones make a plain background; any other mode takes a picture
// file. Without usable input background_ becomes null, and the frame shows just the colour it was
// cleared to.
void DisplayBoard_3D::SetBoardBackground(BITMAPINFO*, int mode, char* fileName, unsigned long* colours) {
  Display3D::SetViewport(&client_);
  Display3D::Background* made = nullptr;
  if (mode == 0) {
    if (colours != nullptr) {
      auto colour = [](unsigned long value) {
        // Colours are packed with red in the highest byte: 0x336699 gives 0.2, 0.4 and 0.6.
        return Display3D::Color{static_cast<float>((value >> 16) & 0xFF) / 255,
                                static_cast<float>((value >> 8) & 0xFF) / 255, static_cast<float>(value & 0xFF) / 255, 0};
      };
      made = colours[0] == colours[1] ? Display3D::CreateBackground(colour(colours[0]))
                                      : Display3D::CreateBackground(colour(colours[0]), colour(colours[1]));
    }
  } else if (fileName != nullptr && fileName[0] != '\0') {
    made = Display3D::CreateBackground(fileName);
  }
  delete background_;
  background_ = made;
}

// Runs the slide to its end before it returns, drawing frames as fast as they come, with the place
// computed from elapsed time so that a slow machine shows fewer frames and not a longer slide.
void DisplayBoard_3D::SlidePiece(unsigned char piece, unsigned char from, unsigned char to, bool ghost) {
  const int setting = Board()->GetSettings()->slidingPieces;
  if (setting == 0 || !OnBoard(from) || !OnBoard(to)) return;
  // 1 and 2 are the fast and slow settings; any other is the 2D board's
  // pace of 100 ms a square.
  const float speed = setting == 1 ? 25.0f : setting == 2 ? 500.0f : 100.0f;
  const float fromX = static_cast<float>(from & 7) - 3.5f;
  const float fromY = static_cast<float>(7 - (from >> 4)) - 3.5f;
  const float toX = static_cast<float>(to & 7) - 3.5f;
  const float toY = static_cast<float>(7 - (to >> 4)) - 3.5f;
  // The time grows with the straight distance: two squares take 50 ms on setting 1, 1000 ms on
  // setting 2 and 200 ms on any other. A slide to its own square takes 0, which the loop tests
  // before dividing.
  const float duration = std::hypot(toX - fromX, toY - fromY) * speed;
  Display3D::Mesh* mesh = PieceMesh(piece);
  if (pieces_ == nullptr || mesh == nullptr) return;
  const Display3D::Matrix& facing = Facing(piece);
  pieces_->AddMesh(kSlidingPieceId, mesh, ghost ? ghostAmount_ : 0.0f,
                   Multiply(facing, Translation(fromX, fromY, -0.1f)));
  const unsigned long start = Now();
  for (float t = 0; duration > 0 && (t = static_cast<float>(Now() - start) / duration) < 1.0f;) {
    pieces_->Move(kSlidingPieceId, Multiply(facing, Translation(fromX + t * (toX - fromX), fromY + t * (toY - fromY), -0.1f)));
    Redraw();
  }
  // The loop ends at the first time past the duration without drawing it, so the piece is put
  // exactly on its target for a last frame.
  pieces_->Move(kSlidingPieceId, Multiply(facing, Translation(toX, toY, -0.1f)));
  Redraw();
  // No frame is drawn after the removal: the sliding piece stays visible until the next
  // UpdateScreen shows the position as the ChessBoard then has it.
  pieces_->Remove(kSlidingPieceId);
}

DisplayBoard_3D::Inspection DisplayBoard_3D::Inspect() const {
  int meshes = 0;
  for (const auto& colour : pieceMeshes_)
    for (const Display3D::Mesh* mesh : colour) meshes += mesh != nullptr ? 1 : 0;
  // The matrices and the piece picture are handed out as pointers into this board, not as copies.
  // They follow later changes, and the picture's pointer ends with the next piece set that loads.
  return Inspection{surfaceMesh_ != nullptr, frameMesh_ != nullptr, featureCount_, decals_ != nullptr,
                    quoteSurface_ != nullptr, meshes, pointLightCount_, ambientLight_ != nullptr,
                    ghostAmount_, frameZ_, surfaceZ_, shadowCaster_, shadowColour_, &projection_, &board_,
                    piecePicture_};
}
