// Decal sets: flat textured quads at a constant height, drawn over the
// scene without depth, lighting or texture repeat, blended by the
// texture's alpha.
#include <cstring>
#include <new>

#include "D3D8DeviceTypes.h"
#include "Display3DInternal.h"
#include "DirectXResults.h"
#include "VxnDrawFormats.h"

namespace Display3D {
namespace {

using namespace Vexilon;

constexpr DWORD kDecalVertexFormat = D3DFVF_XYZ | D3DFVF_TEX1;  // position and one 2D texture coordinate set
constexpr UINT kVertexBytes = 20;
constexpr int kVerticesPerDecal = 6;
constexpr DWORD kUsageWriteOnly = 8;
constexpr DWORD kDecalDepthBias = 8;
constexpr DWORD kBlendZero = 1;
constexpr DWORD kBlendOne = 2;
constexpr DWORD kBlendSourceAlpha = 5;
constexpr DWORD kBlendInverseSourceAlpha = 6;

struct DecalVertex {
  float x, y, z, u, v;
};
// The stream stride and AddDecal's byte offsets rely on five floats without padding, in the order
// the vertex format declares: position, then texture coordinates.
static_assert(sizeof(DecalVertex) == kVertexBytes);

struct TexturePoint {
  float u, v;
};

// The texture coordinates of the quad's corners (left, top), (right, top),
// (right, bottom), (left, bottom) for each twist.
bool TwistedCorners(const Rect& t, TwistFlags twist, TexturePoint corners[4]) {
  // Each twist moves the list on by one corner. A quarter twist, for example, puts the texture's
  // right top at the quad's left top.
  const TexturePoint lt{t.left, t.top}, rt{t.right, t.top}, rb{t.right, t.bottom}, lb{t.left, t.bottom};
  switch (twist) {
    case kTwistUpright: corners[0] = lt, corners[1] = rt, corners[2] = rb, corners[3] = lb; return true;
    case kTwistQuarter: corners[0] = rt, corners[1] = rb, corners[2] = lb, corners[3] = lt; return true;
    case kTwistHalf: corners[0] = rb, corners[1] = lb, corners[2] = lt, corners[3] = rt; return true;
    case kTwistThreeQuarters: corners[0] = lb, corners[1] = lt, corners[2] = rt, corners[3] = rb; return true;
  }
  // An unlisted twist leaves corners unset, so the caller must test the result before reading
  // them.
  return false;
}

// Passing false writes fixed values and does not bring back what was set before drawing, so a
// caller's own depth, lighting or blend settings do not survive Render.
void SetDecalStates(IDirect3DDevice8* device, bool drawing) {
  device->SetRenderState(D3DRS_ZENABLE, drawing ? FALSE : TRUE);
  device->SetRenderState(D3DRS_ZBIAS, drawing ? kDecalDepthBias : 0);
  device->SetRenderState(D3DRS_ZWRITEENABLE, drawing ? FALSE : TRUE);
  device->SetRenderState(D3DRS_LIGHTING, drawing ? FALSE : TRUE);
  device->SetRenderState(D3DRS_ALPHABLENDENABLE, drawing ? TRUE : FALSE);
  device->SetRenderState(D3DRS_SRCBLEND, drawing ? kBlendSourceAlpha : kBlendOne);
  device->SetRenderState(D3DRS_DESTBLEND, drawing ? kBlendInverseSourceAlpha : kBlendZero);
}

void SetAddressing(IDirect3DDevice8* device, DWORD mode) {
  for (D3DTEXTURESTAGESTATETYPE state : {D3DTSS_ADDRESSU, D3DTSS_ADDRESSV, D3DTSS_ADDRESSW})
    device->SetTextureStageState(0, state, mode);
}

}  // namespace

DecalSet_IMP::DecalSet_IMP(const char* textureName, int maxDecals)
    : texture_(new (std::nothrow) Texture_IMP(textureName)), maxDecals_(maxDecals) {
  CreateBuffer();
}

DecalSet_IMP::DecalSet_IMP(IDirect3DTexture8* texture, int maxDecals)
    : texture_(new (std::nothrow) Texture_IMP(texture)), maxDecals_(maxDecals) {
  CreateBuffer();
}

// Failure is not reported. A set without a buffer still exists, but its Lock returns false and its
// AddDecal_ConstantZ and Render do nothing.
void DecalSet_IMP::CreateBuffer() {
  IDirect3DDevice8* device = CurrentDevice();
  if (device == nullptr || texture_ == nullptr || texture_->GetTexture() == nullptr) return;
  // One decal takes 6 * 20 = 120 bytes, so up to 17895697 decals keep the byte count within a
  // signed 32-bit integer.
  if (maxDecals_ <= 0 || maxDecals_ > 0x7FFFFFFF / (kVerticesPerDecal * static_cast<int>(kVertexBytes))) return;
  const UINT bytes = static_cast<UINT>(maxDecals_) * kVerticesPerDecal * kVertexBytes;
  if (device->CreateVertexBuffer(bytes, kUsageWriteOnly, kDecalVertexFormat, D3DPOOL_MANAGED, &buffer_) != D3D_OK)
    buffer_ = nullptr;
}

DecalSet_IMP::~DecalSet_IMP() {
  if (buffer_ != nullptr) {
    // A buffer still locked by AddDecal_ConstantZ must be unlocked before it is released.
    Unlock();
    buffer_->Release();
  }
  delete texture_;
}

// Can be called repeatedly: the pointer from the first lock is kept, so a run of added decals
// shares one lock until Unlock or Render ends it. Offset and size 0 lock the whole buffer.
bool DecalSet_IMP::Lock() {
  if (buffer_ == nullptr) return false;
  if (lockedVertices_ == nullptr) {
    BYTE* data = nullptr;
    if (buffer_->Lock(0, 0, &data, 0) == D3D_OK) lockedVertices_ = data;
  }
  return lockedVertices_ != nullptr;
}

void DecalSet_IMP::AddDecal_ConstantZ(const Rect& rect, float z, const Rect& textureRect, TwistFlags twist) {
  // The buffer holds maxDecals_ decals; one more would be written past it.
  if (triangleCount_ / 2 >= maxDecals_ || !Lock()) return;
  TexturePoint corners[4];
  const bool twisted = TwistedCorners(textureRect, twist, corners);
  // The positions follow the same corner order as the texture coordinates, so one index picks
  // both.
  const float xs[4] = {rect.left, rect.right, rect.right, rect.left};
  const float ys[4] = {rect.top, rect.top, rect.bottom, rect.bottom};
  // (left, bottom), (left, top), (right, top), (right, bottom), (left, bottom), (right, top)
  constexpr int kCornerOrder[kVerticesPerDecal] = {3, 0, 1, 2, 3, 1};
  // The write position follows from the count: after two decals triangleCount_ is 4, and the next
  // one starts at byte 4 * 3 * 20 = 240.
  unsigned char* at = lockedVertices_ + static_cast<std::size_t>(triangleCount_) * 3 * kVertexBytes;
  for (int corner : kCornerOrder) {
    DecalVertex vertex{};
    // The old vertex is read first because an unlisted twist writes no u and v; they then keep
    // what the buffer held.
    std::memcpy(&vertex, at, sizeof vertex);
    vertex.x = xs[corner];
    vertex.y = ys[corner];
    vertex.z = z;
    if (twisted) {
      vertex.u = corners[corner].u;
      vertex.v = corners[corner].v;
    }
    std::memcpy(at, &vertex, sizeof vertex);
    at += kVertexBytes;
  }
  // The buffer stays locked here, ready for the next decal.
  triangleCount_ += 2;
}

// Resets the count alone. The lock and the old vertices stay, and new decals overwrite them from
// the start of the buffer.
void DecalSet_IMP::Clear() { triangleCount_ = 0; }

void DecalSet_IMP::Unlock() {
  if (buffer_ == nullptr || lockedVertices_ == nullptr) return;
  buffer_->Unlock();
  lockedVertices_ = nullptr;
}

// Draws the decals added since the last Clear. The count is kept, so the same decals can be drawn
// again in the next frame without adding them anew.
void DecalSet_IMP::Render() {
  IDirect3DDevice8* device = CurrentDevice();
  if (device == nullptr || buffer_ == nullptr || triangleCount_ <= 0) return;
  // Direct3D must not draw from a locked vertex buffer, and callers may come here straight from
  // AddDecal_ConstantZ.
  Unlock();
  SetDecalStates(device, true);
  // Clamping keeps linear filtering at the quad's border from blending in texels of the opposite
  // edge.
  SetAddressing(device, D3DTADDRESS_CLAMP);
  // texture_ needs no test: CreateBuffer makes a buffer only after finding a texture.
  device->SetTexture(0, texture_->GetTexture());
  device->SetStreamSource(0, buffer_, kVertexBytes);
  // In Direct3D 8 a vertex format code passed here selects the fixed-function pipeline.
  device->SetVertexShader(kDecalVertexFormat);
  // The last argument counts triangles, not vertices.
  device->DrawPrimitive(D3DPT_TRIANGLELIST, 0, static_cast<UINT>(triangleCount_));
  SetAddressing(device, D3DTADDRESS_WRAP);
  SetDecalStates(device, false);
}

// Returns null before a successful Init or when memory runs out. A set whose texture or buffer
// could not be made is still returned, and the caller owns it.
DecalSet* CreateDecalSet(char* textureName, int maxDecals) {
  if (GetCaps()[kCapsReady] == 0) return nullptr;
  return new (std::nothrow) DecalSet_IMP(textureName, maxDecals);
}

}  // namespace Display3D
