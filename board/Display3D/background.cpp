// Scene backgrounds: a solid colour cleared into the target, a vertical
// two-colour gradient and a tiled picture, both screen-space quads drawn
// without depth writes or lighting.
#include <cstring>
#include <new>

#include "CQuorvinGame.h"
#include "D3D8DeviceTypes.h"
#include "D3DXImageInfo.h"
#include "Display3DInternal.h"
#include "DirectXResults.h"
#include "VxnDrawFormats.h"

namespace Display3D {
namespace {

using namespace Vexilon;

// XYZRHW marks vertices that are already in screen pixels, so Direct3D skips the world, view and
// projection transforms for both quads.
constexpr DWORD kGradientFormat = D3DFVF_XYZRHW | D3DFVF_DIFFUSE;
constexpr DWORD kPictureFormat = D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1;
constexpr UINT kGradientVertexBytes = 20;
constexpr UINT kPictureVertexBytes = 28;
constexpr int kQuadVertices = 6;
constexpr DWORD kUsageWriteOnly = 8;
// DrawQuad switches off depth writes but not the depth test, so where that test is on this value
// is still compared with what the depth buffer holds.
constexpr float kDepth = 0.1f;
constexpr std::uint32_t kOpaqueWhite = 0xFFFFFFFF;

// The member order is the one the vertex format demands: position, rhw, colour. Four floats and a
// four-byte colour make the 20 bytes of the stride.
struct GradientVertex {
  float x, y, z, rhw;
  std::uint32_t colour;
};
static_assert(sizeof(GradientVertex) == kGradientVertexBytes);

struct PictureVertex {
  float x, y, z, rhw;
  std::uint32_t colour;
  float u, v;
};
static_assert(sizeof(PictureVertex) == kPictureVertexBytes);

// The corners of a quad: bottom-left, top-left, top-right; bottom-right,
// bottom-left, top-right. True for the bottom corners.
constexpr bool kBottom[kQuadVertices] = {true, false, false, true, true, false};
// Read together with kBottom, index by index, so the two tables must change together. Index 3 is
// true in both, the bottom-right corner. Both triangles run clockwise on the screen, which
// Direct3D's default culling keeps.
constexpr bool kRight[kQuadVertices] = {false, false, true, true, false, true};

struct QuadEdges {
  float left, top, right, bottom;
};

// The viewport's pixels, widened by half a pixel on every side.
QuadEdges ViewportEdges() {
  const RECT& v = ViewportRect();
  // A viewport from 0 to 800 gives edges at -0.5 and 800.5. Direct3D 8 puts pixel centres on whole
  // coordinates, so -0.5 is the outer edge of the first pixel.
  return QuadEdges{static_cast<float>(v.left) - 0.5f, static_cast<float>(v.top) - 0.5f,
                   static_cast<float>(v.right) + 0.5f, static_cast<float>(v.bottom) + 0.5f};
}

// Works for both vertex types because it touches only the four members they share. Colours and
// texture coordinates keep what they held, which BitmapBackground_IMP::Render relies on.
template <class Vertex>
void Position(Vertex* vertices, const QuadEdges& edges) {
  for (int i = 0; i < kQuadVertices; ++i) {
    vertices[i].x = kRight[i] ? edges.right : edges.left;
    vertices[i].y = kBottom[i] ? edges.bottom : edges.top;
    vertices[i].z = kDepth;
    vertices[i].rhw = 1.0f;
  }
}

// Returns null when there is no device or the creation fails. The caller owns the buffer and has
// to release it. A managed buffer outlives a device reset, so it need not be filled again
// afterwards.
IDirect3DVertexBuffer8* NewQuadBuffer(UINT vertexBytes, DWORD format) {
  IDirect3DDevice8* device = CurrentDevice();
  IDirect3DVertexBuffer8* buffer = nullptr;
  if (device == nullptr ||
      device->CreateVertexBuffer(vertexBytes * kQuadVertices, kUsageWriteOnly, format, D3DPOOL_MANAGED, &buffer) != D3D_OK)
    return nullptr;
  return buffer;
}

template <class Vertex>
Vertex* LockQuad(IDirect3DVertexBuffer8* buffer) {
  BYTE* data = nullptr;
  // Offset 0 and size 0 lock the whole buffer. Only a result other than null leaves the buffer
  // locked, and the caller must then unlock it.
  if (buffer == nullptr || buffer->Lock(0, 0, &data, 0) != D3D_OK) return nullptr;
  return reinterpret_cast<Vertex*>(data);
}

// Draws the quad over the target without writing depth or lighting it.
void DrawQuad(IDirect3DVertexBuffer8* buffer, UINT stride, DWORD format, IDirect3DTexture8* texture) {
  IDirect3DDevice8* device = CurrentDevice();
  if (device == nullptr || buffer == nullptr) return;
  device->SetRenderState(D3DRS_ZWRITEENABLE, FALSE);
  device->SetRenderState(D3DRS_LIGHTING, FALSE);
  device->SetStreamSource(0, buffer, stride);
  device->SetVertexShader(format);
  // A null texture unbinds whatever an earlier draw left on stage 0, so the gradient shows its
  // vertex colours alone.
  device->SetTexture(0, texture);
  device->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 2);
  // Both states are set to TRUE whatever they were before the call; the earlier values are not
  // saved.
  device->SetRenderState(D3DRS_ZWRITEENABLE, TRUE);
  device->SetRenderState(D3DRS_LIGHTING, TRUE);
}

}  // namespace

void SolidBackground_IMP::Render() {
  IDirect3DDevice8* device = CurrentDevice();
  if (device == nullptr) return;
  if (const RECT* draw = DrawRect()) {
    const D3DRECT area{draw->left, draw->top, draw->right, draw->bottom};
    // Only the colour target is cleared, so the depth and stencil arguments have no effect here.
    device->Clear(1, &area, D3DCLEAR_TARGET, ToD3DColor(colour_), 0.0f, 0);
  } else {
    device->Clear(0, nullptr, D3DCLEAR_TARGET, ToD3DColor(colour_), 0.0f, 0);
  }
}

GradientBackground_IMP::GradientBackground_IMP(const Color& top, const Color& bottom)
    : buffer_(NewQuadBuffer(kGradientVertexBytes, kGradientFormat)) {
  // The corners and colours are written once, from the viewport at construction; Render only draws
  // them. Without a buffer the object still exists and DrawQuad returns early.
  auto* vertices = LockQuad<GradientVertex>(buffer_);
  if (vertices == nullptr) return;
  Position(vertices, ViewportEdges());
  for (int i = 0; i < kQuadVertices; ++i) vertices[i].colour = ToD3DColor(kBottom[i] ? bottom : top);
  buffer_->Unlock();
}

GradientBackground_IMP::~GradientBackground_IMP() {
  if (buffer_ != nullptr) buffer_->Release();
}

void GradientBackground_IMP::Render() { DrawQuad(buffer_, kGradientVertexBytes, kGradientFormat, nullptr); }

BitmapBackground_IMP::BitmapBackground_IMP(const char* file)
    : buffer_(NewQuadBuffer(kPictureVertexBytes, kPictureFormat)) {
  if (buffer_ == nullptr) return;
  const RECT& v = ViewportRect();
  // With no readable image size the factors stay at 1 and the picture is stretched once across the
  // quad.
  float fu = 1, fv = 1;
  D3DXIMAGE_INFO info{};
  if (file != nullptr && D3DXGetImageInfoFromFileA(file, &info) == D3D_OK && info.Width > 0 && info.Height > 0) {
    // One texel a pixel: the picture repeats across the viewport.
    fu = static_cast<float>(v.right - v.left) / static_cast<float>(info.Width);
    // An 800 x 600 viewport and a 256 x 200 picture give fu = 3.125 and fv = 3, so the picture
    // repeats that many times across and down.
    fv = static_cast<float>(v.bottom - v.top) / static_cast<float>(info.Height);
  }
  texture_ = Texture_IMP::SharedFromFile(file);
  auto* vertices = LockQuad<PictureVertex>(buffer_);
  if (vertices == nullptr) return;
  Position(vertices, ViewportEdges());
  for (int i = 0; i < kQuadVertices; ++i) {
    vertices[i].colour = texture_ != nullptr ? kOpaqueWhite : 0;
    vertices[i].u = kRight[i] ? fu : 0;
    vertices[i].v = kBottom[i] ? fv : 0;
  }
  buffer_->Unlock();
}

BitmapBackground_IMP::~BitmapBackground_IMP() {
  // Gives back the texture taken with SharedFromFile; being shared, it is not released directly as
  // the buffer is.
  Texture_IMP::ReleaseShared(texture_);
  if (buffer_ != nullptr) buffer_->Release();
}

// The picture stays put behind the board display: its corners follow the
// board display's rectangle in the application window.
void BitmapBackground_IMP::Render() {
  if (auto* vertices = LockQuad<PictureVertex>(buffer_)) {
    const RECT& v = ViewportRect();
    const RECT board = CQuorvinGame::GetBoardDisplayRect();
    // With a viewport 600 high and a board display 550 high, h is 50, so the top edge lies at
    // 49.5.
    const auto h = static_cast<float>((v.bottom - v.top) - (board.bottom - board.top));
    // Only the positions are rewritten for each draw. The colours and texture coordinates from the
    // constructor stay in the buffer, as this lock does not discard its contents.
    Position(vertices, QuadEdges{static_cast<float>(-board.left) - 0.5f, h - 0.5f,
                                 static_cast<float>(board.right - board.left) + 0.5f,
                                 static_cast<float>(v.bottom) + h + 0.5f});
    buffer_->Unlock();
  }
  DrawQuad(buffer_, kPictureVertexBytes, kPictureFormat, texture_);
}

// The three overloads return null until the device capabilities are ready, or when memory runs
// out. Otherwise the caller gets a new object.
Background* CreateBackground(Color colour) {
  if (GetCaps()[kCapsReady] == 0) return nullptr;
  return new (std::nothrow) SolidBackground_IMP(colour);
}

Background* CreateBackground(Color top, Color bottom) {
  if (GetCaps()[kCapsReady] == 0) return nullptr;
  return new (std::nothrow) GradientBackground_IMP(top, bottom);
}

Background* CreateBackground(char* file) {
  if (GetCaps()[kCapsReady] == 0) return nullptr;
  return new (std::nothrow) BitmapBackground_IMP(file);
}

}  // namespace Display3D
