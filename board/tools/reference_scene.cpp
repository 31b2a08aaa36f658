/*
 * Draws one fixed frame that exercises clears, a textured decal, GDI text and lit geometry through
 * Display3D, and writes the texture file the frame uses. The texture has to be in the data folder
 * before the frame is drawn, or the decal may be missing. Within a frame the steps share the
 * device's viewport, camera and render states, so each part sets what it needs and their order
 * matters. The objects drawn are kept together until the scene has ended.
 */
#include "reference_scene.h"

#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <numbers>

#include "D3D8DeviceTypes.h"
#include "VxnDrawFormats.h"
#include "Display3DInternal.h"
#include "WinDeviceContexts.h"
#include "WinDrawing.h"
#include "WinFonts.h"
#include "WinGDIObjects.h"
#include "WinText.h"

namespace scene {
namespace {

using namespace Vexilon;

constexpr const char* kCheckerTexture = "checker.bmp";  // found as checker.dds
// Position, normal and one texture coordinate set.
constexpr DWORD kPlaneVertexFormat = D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_TEX1;

// A GDI colour of this system: red in bits 16-23.
constexpr COLORREF ColourRef(unsigned red, unsigned green, unsigned blue) { return red << 16 | green << 8 | blue; }

// Writes the low byte first: 0x2100F at offset 8 becomes 0F 10 02 00 in bytes 8 to 11. The vector
// must already reach at + 4 bytes.
void Put32(std::vector<unsigned char>& bytes, std::size_t at, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<unsigned char>(value >> (8 * i));
}

// The parity of the cell numbers picks the colour. With cells of 8, pixel (8, 0) gives 1 + 0, odd
// and light; pixel (8, 8) gives 1 + 1, even and dark.
std::vector<std::uint32_t> Checker(int side, int cell) {
  std::vector<std::uint32_t> pixels(static_cast<std::size_t>(side) * side);
  for (int y = 0; y < side; ++y)
    for (int x = 0; x < side; ++x)
      pixels[static_cast<std::size_t>(y) * side + x] = ((x / cell + y / cell) & 1) != 0 ? 0xFFE8C070 : 0xFF603010;
  return pixels;
}

// The order of the fields must match kPlaneVertexFormat, because the device reads the vertices as
// raw memory with this struct's size as the stride.
struct PlaneVertex {
  float x, y, z, nx, ny, nz, u, v;
};

// White reflects the lights' colours unchanged, so what shows on the plane comes from the lights
// alone.
D3DMATERIAL8 WhiteMaterial() {
  D3DMATERIAL8 material{};
  material.Diffuse = D3DCOLORVALUE{1, 1, 1, 1};
  material.Ambient = D3DCOLORVALUE{1, 1, 1, 1};
  return material;
}

// Bands of clears from dark blue at the top to light blue at the bottom.
void ClearGradient(int width, int height) {
  constexpr int kBands = 16;
  for (int band = 0; band < kBands; ++band) {
    // Neighbouring bands compute their common edge alike, so rounding leaves no gap: a height of
    // 100 gives 0-6, 6-12 and so on to 93-100. The viewport stays on the last band afterwards, and
    // the caller has to set it again.
    const RECT rect{0, band * height / kBands, width, (band + 1) * height / kBands};
    Display3D::SetViewport(&rect);
    // Dividing by one less than the band count lets the last band reach exactly 1, the full light
    // blue.
    const float shade = static_cast<float>(band) / (kBands - 1);
    Display3D::Clear(3, Display3D::Color{0.1f + 0.3f * shade, 0.2f + 0.4f * shade, 0.4f + 0.5f * shade, 1}, 1.0f, 0);
  }
}

// The projection and view that make the decals' plane coordinates the
// viewport's: x from -1 (left) to 1, y from 1 (top) to -1.
void SetFlatCamera() {
  Display3D::Matrix identity;
  identity.Identity();
  Display3D::SetProjection(identity);
  Display3D::SetView(identity);
  Display3D::SetWorld(identity, true);
}

// The objects of one frame. They live until the frame has ended: a texture
// released while the device still has it on a stage spoils the device's
// next draw.
struct FrameObjects {
  std::unique_ptr<Display3D::DecalSet> quad;
  std::vector<std::unique_ptr<Display3D::GDISurface>> surfaces;
  std::vector<std::unique_ptr<Display3D::Light>> lights;
};

void DrawTexturedQuad(FrameObjects& objects) {
  objects.quad.reset(Display3D::CreateDecalSet(const_cast<char*>(kCheckerTexture), 1));
  // Without the decal set just the quad is left out; the rest of the frame is still drawn.
  if (objects.quad == nullptr) return;
  objects.quad->AddDecal_ConstantZ(Display3D::Rect{-0.9f, 0.9f, -0.3f, 0.1f}, 0.5f, Display3D::Rect{0, 0, 1, 1},
                                   Display3D::kTwistUpright);
  objects.quad->Render();
}

// Text on the keys' grey, uploaded keyed (the grey transparent) or
// antialiased (grey transparent, dark grey and darker opaque).
void DrawTextSurface(FrameObjects& objects, const char* text, COLORREF colour, bool antialiased,
                     const Display3D::Rect& where) {
  // The surface goes into the frame's objects at once, so it outlives this function; a null one is
  // stored too and skipped.
  objects.surfaces.emplace_back(Display3D::CreateGDISurface(256, 64, 1));
  Display3D::GDISurface* surface = objects.surfaces.back().get();
  if (surface == nullptr) return;
  HDC dc = surface->GetDC();
  if (dc == nullptr) return;
  const RECT all{0, 0, 256, 64};
  // 200 is 0xC8, so this ground is exactly the 0xC8C8C8 handed to ReleaseDC as the transparent
  // colour. Changing one without the other would leave a visible box round the text.
  HBRUSH ground = CreateSolidBrush(ColourRef(200, 200, 200));
  Wyndle::FillRect(dc, &all, ground);
  DeleteObject(ground);
  // Quality 4 asks GDI for smoothed glyphs and 3 for hard edges. Keyed text needs hard edges:
  // blended edge pixels would differ from the key colour and stay as a fringe.
  HFONT font = CreateFontA(40, 0, 0, 0, 700, 0, 0, 0, 0, 0, 0, antialiased ? 4 : 3, 0, "Arial");
  HGDIOBJ old = SelectObject(dc, font);
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, colour);
  TextOutA(dc, 8, 8, text, static_cast<int>(std::strlen(text)));
  // The old font is selected back first, since a GDI font should not be deleted while a device
  // context still holds it.
  SelectObject(dc, old);
  DeleteObject(font);
  if (antialiased) {
    surface->ReleaseDC(dc, 0xC8C8C8, 0x808080);
  } else {
    surface->ReleaseDC(dc, 0xC8C8C8);
  }
  surface->ShowRect_ConstantZ(where, 0.2f, Display3D::kTwistUpright);
  surface->Render();
}

void DrawLitCorner(FrameObjects& objects, int width, int height) {
  const RECT corner{width / 2, height / 2, width, height};
  Display3D::SetViewport(&corner);
  Display3D::Clear(2, Display3D::Color{0, 0, 0, 0}, 1.0f, 0);
  // The aspect is the corner's own: 640 by 480 gives a corner of 320 by 240, so 4:3.
  SetPlaneCamera(static_cast<float>(corner.right - corner.left) / static_cast<float>(corner.bottom - corner.top));
  objects.lights.emplace_back(Display3D::CreateAmbientLight(Display3D::Color{0.15f, 0.1f, 0.1f, 1}));
  objects.lights.emplace_back(
      Display3D::CreatePointLight({1, 0.6f, 0.2f, 1}, {0, 0, 0, 0}, {-0.5f, 0.4f, 0.3f}, 4));
  objects.lights.emplace_back(
      Display3D::CreatePointLight({0.2f, 0.5f, 1, 1}, {0, 0, 0, 0}, {0.5f, 0.35f, 0.25f}, 4));
  for (const auto& light : objects.lights)
    if (light != nullptr) light->Activate();
  // Direct3D's fixed pipeline lights vertices and blends between them, so the plane is cut into 24
  // by 24 cells to let the point lights show as pools. The lights must be active before this call,
  // and they are switched off after it.
  DrawLitPlane(24);
  Display3D::DeactivateAllLights();
}

}  // namespace

// The pixels are 0xAARRGGBB, row by row, and must number width times height, which is not checked.
// The data starts at 128: four bytes of magic and a header of 124.
std::vector<unsigned char> MakeDDS(int width, int height, const std::vector<std::uint32_t>& pixels) {
  std::vector<unsigned char> bytes(128 + pixels.size() * 4, 0);
  std::memcpy(bytes.data(), "DDS ", 4);
  Put32(bytes, 4, 124);
  Put32(bytes, 8, 0x2100F);  // caps, height, width, pitch, pixel format, mip-map count
  Put32(bytes, 12, static_cast<std::uint32_t>(height));
  Put32(bytes, 16, static_cast<std::uint32_t>(width));
  // The pitch is the bytes in one row, 256 for a width of 64.
  Put32(bytes, 20, static_cast<std::uint32_t>(width) * 4);
  Put32(bytes, 28, 1);
  Put32(bytes, 76, 32);
  Put32(bytes, 80, 0x41);  // RGB with alpha
  Put32(bytes, 88, 32);
  Put32(bytes, 92, 0x00FF0000);
  Put32(bytes, 96, 0x0000FF00);
  Put32(bytes, 100, 0x000000FF);
  Put32(bytes, 104, 0xFF000000);
  Put32(bytes, 108, 0x1000);
  for (std::size_t i = 0; i < pixels.size(); ++i) Put32(bytes, 128 + i * 4, pixels[i]);
  return bytes;
}

bool WriteSceneTextures(const std::string& folder) {
  const std::filesystem::path textures = std::filesystem::path(folder) / "QVSets" / "Textures";
  std::error_code error;
  std::filesystem::create_directories(textures, error);
  // The error code is tested rather than the call's result, which is also false when the folders
  // already exist.
  if (error) return false;
  const std::vector<unsigned char> dds = MakeDDS(64, 64, Checker(64, 8));
  std::ofstream out(textures / "checker.dds", std::ios::binary);
  out.write(reinterpret_cast<const char*>(dds.data()), static_cast<std::streamsize>(dds.size()));
  return static_cast<bool>(out);
}

// The quarter turn makes the camera look straight down on the y = 0 plane, and the shift puts it 2
// above. With a 60 degree field of view it sees about 1.15 to each side vertically, so the plane's
// -1 to 1 fits with a margin.
void SetPlaneCamera(float aspect) {
  Display3D::Matrix turn, back, view, projection, identity;
  turn.RotationX(-std::numbers::pi_v<float> / 2);
  back.Translation(0, 0, 2);
  Display3D::MatrixMultiply(&view, &turn, &back);
  projection.PerspectiveFovLH(std::numbers::pi_v<float> / 3, aspect, 0.1f, 10.0f);
  identity.Identity();
  Display3D::SetProjection(projection);
  Display3D::SetView(view);
  Display3D::SetWorld(identity, true);
}

void DrawLitPlane(int side) {
  IDirect3DDevice8* device = Display3D::CurrentDevice();
  if (device == nullptr || side <= 0) return;
  std::vector<PlaneVertex> vertices;
  vertices.reserve(static_cast<std::size_t>(side) * side * 6);
  // The cells span -1 to 1: a side of 2 gives a step of 1 and edges at -1, 0 and 1.
  const float step = 2.0f / static_cast<float>(side);
  auto at = [step](int i) { return -1.0f + step * static_cast<float>(i); };
  for (int row = 0; row < side; ++row) {
    for (int column = 0; column < side; ++column) {
      const float x0 = at(column), x1 = at(column + 1), z0 = at(row), z1 = at(row + 1);
      // Two triangles a cell, sharing the diagonal from (x0, z0) to (x1, z1).
      for (const auto& [x, z] : {std::pair{x0, z0}, {x0, z1}, {x1, z1}, {x0, z0}, {x1, z1}, {x1, z0}})
        vertices.push_back(PlaneVertex{x, 0, z, 0, 1, 0, 0, 0});
    }
  }
  const D3DMATERIAL8 material = WhiteMaterial();
  device->SetMaterial(&material);
  // Earlier draws may have left a texture on the stage, so it is cleared for the plain plane.
  device->SetTexture(0, nullptr);
  device->SetRenderState(D3DRS_LIGHTING, TRUE);
  // With culling off the triangles' winding does not matter; Direct3D's default mode is set again
  // after the draw.
  device->SetRenderState(D3DRS_CULLMODE, 1);
  device->SetVertexShader(kPlaneVertexFormat);
  device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, static_cast<UINT>(vertices.size() / 3), vertices.data(),
                          sizeof(PlaneVertex));
  device->SetRenderState(D3DRS_CULLMODE, 3);
}

// False means the scene could not begin and nothing was drawn. True means the frame was ended,
// even if a part was skipped because its object could not be made.
bool DrawReferenceScene(HWND window, int width, int height) {
  if (!Display3D::BeginScene(window, nullptr)) return false;
  FrameObjects objects;
  ClearGradient(width, height);
  const RECT all{0, 0, width, height};
  Display3D::SetViewport(&all);
  SetFlatCamera();
  DrawTexturedQuad(objects);
  DrawTextSurface(objects, "Keyed", ColourRef(200, 30, 30), false, Display3D::Rect{-0.2f, 0.95f, 0.95f, 0.65f});
  DrawTextSurface(objects, "Smooth", ColourRef(0, 0, 0), true, Display3D::Rect{-0.2f, 0.55f, 0.95f, 0.25f});
  DrawLitCorner(objects, width, height);
  // The lit corner narrowed the viewport, so the full one is restored before the scene ends.
  Display3D::SetViewport(&all);
  Display3D::EndScene();
  return true;
}

}  // namespace scene
