// Stencil shadows: each casting mesh carries the volume its silhouette
// sweeps along the light down to the plane z = 0; a composite counts the
// volumes of its opaque placements into the stencil buffer and darkens
// whatever was drawn inside one.
#include <cmath>
#include <cstdint>
#include <cstring>
#include <new>
#include <unordered_map>
#include <vector>

#include "D3D8DeviceTypes.h"
#include "D3DXMath.h"
#include "Display3DInternal.h"
#include "DirectXResults.h"
#include "VxnDrawFormats.h"

namespace Display3D {
namespace {

using namespace Vexilon;

// The quad is given in screen coordinates and skips the transforms, while the volume's vertices
// are positions that go through them.
constexpr DWORD kQuadFormat = D3DFVF_XYZRHW | D3DFVF_DIFFUSE;
constexpr UINT kQuadVertexBytes = 20;
constexpr UINT kQuadBytes = 4 * kQuadVertexBytes;
constexpr DWORD kVolumeFormat = D3DFVF_XYZ;
constexpr UINT kVolumeVertexBytes = 12;
constexpr DWORD kUsageWriteOnly = 8;
// Must equal the vertex size of the format that meshes are converted to on loading: position,
// normal and texture coordinates, 12 + 12 + 8 bytes.
constexpr UINT kMeshVertexBytes = 32;
// The lowest kind that gets a shadow object; with a lower one KeepOrDrop asks for none.
constexpr int kShadowKind = 2;

constexpr DWORD kBlendZero = 1;
constexpr DWORD kBlendOne = 2;
constexpr DWORD kBlendSourceAlpha = 5;
constexpr DWORD kBlendInverseSourceAlpha = 6;
constexpr DWORD kShadeFlat = 1;
constexpr DWORD kShadeGouraud = 2;
constexpr DWORD kStencilKeep = 1;
constexpr DWORD kStencilIncrement = 7;
constexpr DWORD kStencilDecrement = 8;
constexpr DWORD kCompareLessEqual = 4;
constexpr DWORD kCompareGreater = 5;
constexpr DWORD kCompareAlways = 8;
constexpr DWORD kCullClockwise = 2;
constexpr DWORD kCullCounterClockwise = 3;

struct QuadVertex {
  float x, y, z, rhw;
  std::uint32_t colour;
};
// The stream is set with this stride, so any padding in the struct would shift each corner after
// the first.
static_assert(sizeof(QuadVertex) == kQuadVertexBytes);

D3DXVECTOR3 Minus(const D3DXVECTOR3& a, const D3DXVECTOR3& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
D3DXVECTOR3 Cross(const D3DXVECTOR3& a, const D3DXVECTOR3& b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
float Dot(const D3DXVECTOR3& a, const D3DXVECTOR3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

// The edges of the faces turned towards the light, each kept once: an edge
// met a second time (in either direction) is shared by two such faces and
// cancels, the last edge taking its place in the list.
class EdgeList {
 public:
  explicit EdgeList(std::size_t faces) {
    // No face adds more than three edges, so neither container has to grow while the faces are
    // gone through.
    edges_.reserve(faces * 3);
    where_.reserve(faces * 3);
  }
  void Add(std::uint16_t a, std::uint16_t b) {
    const auto found = where_.find(Key(a, b));
    if (found == where_.end()) {
      where_.emplace(Key(a, b), edges_.size());
      // The edge keeps the direction in which its face ran through it, and the winding of the
      // volume's side depends on that.
      edges_.push_back({a, b});
      return;
    }
    const std::size_t at = found->second;
    where_.erase(found);
    // Fills the gap with the last edge, so removal takes constant time. With edges P, Q, R,
    // meeting P again leaves R, Q, and the map must then say that R is at 0. When the edge is
    // itself the last, there is nothing to move.
    if (at + 1 != edges_.size()) {
      edges_[at] = edges_.back();
      where_[Key(edges_[at].a, edges_[at].b)] = at;
    }
    edges_.pop_back();
  }
  struct Edge {
    std::uint16_t a, b;
  };
  const std::vector<Edge>& Edges() const { return edges_; }

 private:
  static std::uint32_t Key(std::uint16_t a, std::uint16_t b) {
    // Puts the smaller index in the high half, so both directions give one key: 3 to 7 and 7 to 3
    // are both 3 * 65536 + 7 = 196615.
    return a < b ? static_cast<std::uint32_t>(a) << 16 | b : static_cast<std::uint32_t>(b) << 16 | a;
  }
  std::vector<Edge> edges_;
  std::unordered_map<std::uint32_t, std::size_t> where_;
};

D3DXVECTOR3 PositionOf(const BYTE* vertices, std::uint16_t index) {
  D3DXVECTOR3 position;
  // The position is the first 12 bytes of a vertex; the rest is skipped by the stride.
  std::memcpy(&position, vertices + static_cast<std::size_t>(index) * kMeshVertexBytes, sizeof position);
  return position;
}

// The silhouette of the mesh along the light: the edges of the faces whose
// normal points towards it, shared edges cancelled.
EdgeList Silhouette(const BYTE* vertices, const std::uint16_t* indices, DWORD faces, const D3DXVECTOR3& light) {
  EdgeList edges(faces);
  for (DWORD face = 0; face < faces; ++face) {
    const std::uint16_t a = indices[face * 3], b = indices[face * 3 + 1], c = indices[face * 3 + 2];
    const D3DXVECTOR3 pa = PositionOf(vertices, a), pb = PositionOf(vertices, b), pc = PositionOf(vertices, c);
    // The order of the factors fixes which side is the front: for (0,0,0), (0,1,0), (1,0,0) it
    // gives (1,-1,0) x (0,1,0) = (0,0,1). Swapping them would pick the faces turned away from the
    // light.
    D3DXVECTOR3 normal = Cross(Minus(pc, pb), Minus(pb, pa));
    D3DXVec3Normalize(&normal, &normal);
    // Faces edge-on to the light count as lit. Written as a negation, the test also skips a face
    // whose normal is not a number.
    if (!(Dot(normal, light) >= 0)) continue;
    edges.Add(a, b);
    edges.Add(b, c);
    edges.Add(c, a);
  }
  return edges;
}

// Sets what both counting passes share; the culled side and the stencil operation differ between
// them and are set by PostRender.
void SetCountingStates(IDirect3DDevice8* device) {
  // The volumes must not leave depth behind, or the back faces and the darkening quad would be
  // tested against them instead of the scene.
  device->SetRenderState(D3DRS_ZWRITEENABLE, FALSE);
  device->SetRenderState(D3DRS_STENCILENABLE, TRUE);
  device->SetRenderState(D3DRS_SHADEMODE, kShadeFlat);
  device->SetRenderState(D3DRS_SPECULARENABLE, FALSE);
  device->SetRenderState(D3DRS_LIGHTING, FALSE);
  device->SetRenderState(D3DRS_STENCILFUNC, kCompareAlways);
  device->SetRenderState(D3DRS_STENCILZFAIL, kStencilKeep);
  device->SetRenderState(D3DRS_STENCILFAIL, kStencilKeep);
  device->SetRenderState(D3DRS_STENCILREF, 1);
  device->SetRenderState(D3DRS_STENCILMASK, 0xFFFFFFFF);
  device->SetRenderState(D3DRS_STENCILWRITEMASK, 0xFFFFFFFF);
  // Blending that keeps the colour buffer as it is.
  device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
  device->SetRenderState(D3DRS_SRCBLEND, kBlendZero);
  device->SetRenderState(D3DRS_DESTBLEND, kBlendOne);
}

// Puts back what the counting and the quad changed. The culling is not among it, since PostRender
// has already returned that to counter-clockwise.
void RestoreStates(IDirect3DDevice8* device) {
  device->SetRenderState(D3DRS_SHADEMODE, kShadeGouraud);
  device->SetRenderState(D3DRS_SPECULARENABLE, TRUE);
  device->SetRenderState(D3DRS_LIGHTING, TRUE);
  device->SetRenderState(D3DRS_ZWRITEENABLE, TRUE);
  device->SetRenderState(D3DRS_ZFUNC, kCompareLessEqual);
  device->SetRenderState(D3DRS_STENCILENABLE, FALSE);
  device->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
  device->SetRenderState(D3DRS_SRCBLEND, kBlendOne);
  device->SetRenderState(D3DRS_DESTBLEND, kBlendZero);
}

IDirect3DVertexBuffer8* NewBuffer(UINT bytes, DWORD format) {
  IDirect3DDevice8* device = CurrentDevice();
  IDirect3DVertexBuffer8* buffer = nullptr;
  // A managed buffer keeps its contents through a device reset. That matters for the volumes,
  // which are not rebuilt while mesh and light stay the same.
  if (device == nullptr || device->CreateVertexBuffer(bytes, kUsageWriteOnly, format, D3DPOOL_MANAGED, &buffer) != D3D_OK)
    return nullptr;
  return buffer;
}

// Keeps the current object when it is of the kind, else deletes it; true
// when a new one is wanted.
bool KeepOrDrop(Shadow_IMP*& current, int kind) {
  // Clears the caller's pointer along with the delete, so a kind that wants no shadow leaves null
  // instead of a dangling pointer.
  if (current != nullptr && current->GetType() != kind) {
    delete current;
    current = nullptr;
  }
  return current == nullptr && kind >= kShadowKind;
}

}  // namespace

// The base class does nothing at each step, so a kind of shadow overrides only the steps it needs.
void Shadow_IMP::SetupShadows(D3DXVECTOR3, unsigned long) {}
void Shadow_IMP::BuildShadow(ID3DXMesh*, D3DXVECTOR3, unsigned long) {}
void Shadow_IMP::PreRender(Composite*) {}
void Shadow_IMP::Render() {}
void Shadow_IMP::PostRender(Composite*) {}

// Returns the object to use from now on. The one passed in may have been deleted, so the caller
// has to store the result.
Shadow_IMP* Shadow_IMP::SetupShadows(Shadow_IMP* current, int kind, const Vector3& light, const Color& colour) {
  if (KeepOrDrop(current, kind)) current = new (std::nothrow) StencilShadows;
  // Runs for a kept object too, which is how a new colour or viewport size reaches the quad.
  if (current != nullptr) current->SetupShadows(D3DXVECTOR3{light.x, light.y, light.z}, ToD3DColor(colour));
  return current;
}

Shadow_IMP* Shadow_IMP::BuildShadow(Shadow_IMP* current, ID3DXMesh* mesh, int kind, const Vector3& light,
                                    const Color& colour) {
  // Works as SetupShadows does, but for the volume that belongs to a single mesh.
  if (KeepOrDrop(current, kind)) current = new (std::nothrow) ShadowVolume;
  if (current != nullptr) current->BuildShadow(mesh, D3DXVECTOR3{light.x, light.y, light.z}, ToD3DColor(colour));
  return current;
}

StencilShadows::StencilShadows() : quad_(NewBuffer(kQuadBytes, kQuadFormat)) {}

StencilShadows::~StencilShadows() {
  if (quad_ != nullptr) quad_->Release();
}

// Writes a quad from the top left corner of the screen to the viewport's right and bottom edges.
// The light plays no part here; the alpha of the colour decides how dark a shadow gets.
void StencilShadows::SetupShadows(D3DXVECTOR3, unsigned long colour) {
  BYTE* data = nullptr;
  if (quad_ == nullptr || quad_->Lock(0, 0, &data, 0) != D3D_OK || data == nullptr) return;
  const auto right = static_cast<float>(ViewportRect().right), bottom = static_cast<float>(ViewportRect().bottom);
  const auto shade = static_cast<std::uint32_t>(colour);
  // Bottom left, top left, bottom right, top right: as a strip this makes two triangles whose
  // front faces the viewer, so counter-clockwise culling lets them through. The depth of 1 is the
  // far plane.
  const QuadVertex corners[4] = {
      {0, bottom, 1.0f, 1.0f, shade}, {0, 0, 1.0f, 1.0f, shade}, {right, bottom, 1.0f, 1.0f, shade}, {right, 0, 1.0f, 1.0f, shade}};
  std::memcpy(data, corners, sizeof corners);
  quad_->Unlock();
}

// Must run after the scene's opaque objects are drawn, because their depth decides which faces of
// the volumes count. It draws the volumes twice, then the quad once.
void StencilShadows::PostRender(Composite* composite) {
  IDirect3DDevice8* device = CurrentDevice();
  if (composite == nullptr || quad_ == nullptr || device == nullptr) return;
  SetCountingStates(device);
  device->SetRenderState(D3DRS_CULLMODE, kCullCounterClockwise);
  // First pass: faces turned to the eye add 1 where they lie in front of what was drawn.
  device->SetRenderState(D3DRS_STENCILPASS, kStencilIncrement);
  composite->RenderShadows();
  device->SetRenderState(D3DRS_CULLMODE, kCullClockwise);
  // Second pass: faces turned away take 1 off. A point inside a volume has only the front face
  // before it and stays at 1; a point behind the volume has both and returns to 0.
  device->SetRenderState(D3DRS_STENCILPASS, kStencilDecrement);
  composite->RenderShadows();
  // The quad at the far plane passes where something was drawn and the
  // count is at least 1.
  device->SetRenderState(D3DRS_CULLMODE, kCullCounterClockwise);
  device->SetRenderState(D3DRS_ZFUNC, kCompareGreater);
  device->SetRenderState(D3DRS_STENCILREF, 1);
  // Direct3D compares the reference with the stored value in that order, so this reads 1 <= count:
  // 0 fails, while 1 and 2 pass. Overlapping volumes therefore darken a pixel only once.
  device->SetRenderState(D3DRS_STENCILFUNC, kCompareLessEqual);
  device->SetRenderState(D3DRS_STENCILPASS, kStencilKeep);
  device->SetRenderState(D3DRS_SRCBLEND, kBlendSourceAlpha);
  device->SetRenderState(D3DRS_DESTBLEND, kBlendInverseSourceAlpha);
  // With no texture bound, the colour comes from the quad's vertices alone.
  device->SetTexture(0, nullptr);
  device->SetVertexShader(kQuadFormat);
  device->SetStreamSource(0, quad_, kQuadVertexBytes);
  device->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2);
  RestoreStates(device);
}

ShadowVolume::ShadowVolume() : buffer_(NewBuffer(kCapacity * kVolumeVertexBytes, kVolumeFormat)) {}

ShadowVolume::~ShadowVolume() {
  if (buffer_ != nullptr) buffer_->Release();
}

// Rebuilds the volume only when the mesh or the light differs from the last call. The colour is
// not needed, as the quad of StencilShadows does the darkening.
void ShadowVolume::BuildShadow(ID3DXMesh* mesh, D3DXVECTOR3 light, unsigned long) {
  if (mesh == mesh_ && light.x == light_.x && light.y == light_.y && light.z == light_.z) return;
  mesh_ = mesh;
  light_ = light;
  // Reset before anything can fail, so a build that stops early leaves an empty volume that Render
  // skips.
  vertexCount_ = 0;
  BYTE* volume = nullptr;
  if (buffer_ == nullptr || buffer_->Lock(0, 0, &volume, 0) != D3D_OK || volume == nullptr) return;
  ++builds_;
  BYTE* vertices = nullptr;
  BYTE* indices = nullptr;
  // Each lock has its own flag, so the end releases just the ones that were obtained, even if the
  // other failed.
  const bool locked = mesh != nullptr && mesh->LockVertexBuffer(0, &vertices) == D3D_OK;
  const bool indexed = mesh != nullptr && mesh->LockIndexBuffer(0, &indices) == D3D_OK;
  D3DXVECTOR3 towards = light;
  // A light in the plane z = 0 (or none) gives no finite extrusion: no volume.
  if (locked && indexed && vertices != nullptr && indices != nullptr && std::isfinite(light.z) && light.z != 0.0f) {
    // Silhouette only needs the direction for a sign, and the extrusion divides by its z, so its
    // length has no effect on the points reached.
    D3DXVec3Normalize(&towards, &light);
    const EdgeList silhouette =
        Silhouette(vertices, reinterpret_cast<const std::uint16_t*>(indices), mesh->GetNumFaces(), towards);
    // A silhouette beyond the buffer casts no shadow rather than writing
    // past it.
    if (silhouette.Edges().size() * 6 <= static_cast<std::size_t>(kCapacity)) {
      auto* out = reinterpret_cast<D3DXVECTOR3*>(volume);
      for (const EdgeList::Edge& edge : silhouette.Edges()) {
        const D3DXVECTOR3 v1 = PositionOf(vertices, edge.a), v2 = PositionOf(vertices, edge.b);
        // The number of steps along the light that takes the vertex to z = 0. With the direction
        // (0.6, 0, 0.8), the vertex (1, 0, 4) has 4 / 0.8 = 5 and lands on (1 - 3, 0, 0) = (-2, 0,
        // 0).
        const float s1 = v1.z / towards.z, s2 = v2.z / towards.z;
        const D3DXVECTOR3 v3{v1.x - towards.x * s1, v1.y - towards.y * s1, v1.z - towards.z * s1};
        const D3DXVECTOR3 v4{v2.x - towards.x * s2, v2.y - towards.y * s2, v2.z - towards.z * s2};
        // Wound with their fronts outwards: the stencil counts saturate at
        // 0, so the faces nearer the eye must count up first.
        const D3DXVECTOR3 triangles[6] = {v1, v2, v3, v2, v4, v3};
        // The offset counts vertices, not bytes, as the pointer is typed.
        std::memcpy(out + vertexCount_, triangles, sizeof triangles);
        vertexCount_ += 6;
      }
    }
  }
  if (indexed) mesh->UnlockIndexBuffer();
  if (locked) mesh->UnlockVertexBuffer();
  buffer_->Unlock();
}

// Sets no render states of its own, because PostRender calls it through the composite in both
// passes with different ones.
void ShadowVolume::Render() {
  IDirect3DDevice8* device = CurrentDevice();
  if (device == nullptr || buffer_ == nullptr || vertexCount_ == 0) return;
  device->SetVertexShader(kVolumeFormat);
  device->SetStreamSource(0, buffer_, kVolumeVertexBytes);
  // The call wants triangles, three vertices each; an edge adds 6 vertices, so the division leaves
  // no remainder.
  device->DrawPrimitive(D3DPT_TRIANGLELIST, 0, static_cast<UINT>(vertexCount_ / 3));
}

}  // namespace Display3D
