// The ray test against a mesh's faces (the Moller-Trumbore test).
#include <cmath>
#include <cstring>

#include "D3DXMesh.h"
#include "VxnDirect3DMesh8.h"

namespace Vexilon {

namespace {

// PositionOf copies vertex bytes straight into this, so it has to stay three floats in x, y, z
// order.
struct Vec {
  float x, y, z;
};
Vec operator-(Vec a, Vec b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
Vec Cross(Vec a, Vec b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
float Dot(Vec a, Vec b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

// Float's machine epsilon, 2 to the power -23.
constexpr float kFloatEpsilon = 1.1920929e-07f;

// The point met is first + u x (second - first) + v x (third - first).
struct RayHit {
  float u, v, distance;
};

// Whether the ray meets the triangle (first, second, third corner) in front
// of its origin; the face is taken as first, third, second.
bool RayMeetsTriangle(Vec origin, Vec direction, Vec first, Vec second, Vec third, RayHit* hit) {
  // With corners (0,0,0), (1,0,0), (0,1,0), origin (0.25,0.5,-1) and direction (0,0,1), det is -1,
  // u 0.25, v 0.5 and distance 1.
  const Vec e1 = third - first, e2 = second - first;
  const Vec p = Cross(direction, e1);
  const float det = Dot(e2, p);
  // A determinant near 0 means the ray runs along the face's plane, and the divisions below would
  // blow up. The magnitude is tested, so faces turned either way can be hit.
  if (std::fabs(det) < kFloatEpsilon) return false;
  const Vec t = origin - first;
  const float u = Dot(t, p) / det;
  if (u < 0.0f || u > 1.0f) return false;
  const Vec q = Cross(t, e2);
  const float v = Dot(direction, q) / det;
  // The sum matters too: u 0.7 with v 0.5 lies beyond the edge between second and third.
  if (v < 0.0f || u + v > 1.0f) return false;
  // Measured in lengths of the direction, which is not normalized: doubling the direction halves
  // the distance.
  const float distance = Dot(e1, q) / det;
  if (distance < 0.0f) return false;
  *hit = {u, v, distance};
  return true;
}

Vec PositionOf(const BYTE* vertices, DWORD stride, uint16_t index) {
  Vec position;
  std::memcpy(&position, vertices + static_cast<size_t>(index) * stride, sizeof position);
  return position;
}

}  // namespace

// Scans the faces in index order and ends at the first one met, whose number, weights and distance
// are answered. On a miss hit is FALSE and the other results keep their old values.
HRESULT D3DXIntersect(ID3DXBaseMesh* mesh, const D3DXVECTOR3* rayPosition, const D3DXVECTOR3* rayDirection,
                      BOOL* hit, DWORD* faceIndex, float* u, float* v, float* distance) {
  auto* layerMesh = dynamic_cast<VxnDirect3DMesh8*>(mesh);
  if (layerMesh == nullptr || rayPosition == nullptr || rayDirection == nullptr || hit == nullptr) {
    return D3DERR_INVALIDCALL;
  }
  *hit = FALSE;
  BYTE* vertices = nullptr;
  BYTE* indexBytes = nullptr;
  if (layerMesh->LockIndexBuffer(D3DLOCK_READONLY, &indexBytes) != D3D_OK) return D3D_OK;
  if (layerMesh->LockVertexBuffer(D3DLOCK_READONLY, &vertices) != D3D_OK) {
    // The index buffer is already locked here and has to be given back before leaving.
    layerMesh->UnlockIndexBuffer();
    return D3D_OK;
  }
  const auto* indices = reinterpret_cast<const uint16_t*>(indexBytes);
  // The vertex size counts floats, while PositionOf steps in bytes.
  const DWORD stride = VxnDirect3DMesh8::GetVertexSize() * sizeof(float);
  const Vec origin{rayPosition->x, rayPosition->y, rayPosition->z};
  const Vec direction{rayDirection->x, rayDirection->y, rayDirection->z};
  const DWORD faceCount = layerMesh->GetNumFaces();
  for (DWORD face = 0; face < faceCount; ++face) {
    // Three indices a face: face 2 uses indices 6, 7 and 8.
    const uint16_t* corners = indices + static_cast<size_t>(face) * 3;
    RayHit found;
    if (!RayMeetsTriangle(origin, direction, PositionOf(vertices, stride, corners[0]),
                          PositionOf(vertices, stride, corners[1]), PositionOf(vertices, stride, corners[2]), &found)) {
      continue;
    }
    *hit = TRUE;
    if (faceIndex != nullptr) *faceIndex = face;
    if (u != nullptr) *u = found.u;
    if (v != nullptr) *v = found.v;
    if (distance != nullptr) *distance = found.distance;
    // Leaves the loop rather than the function, so that both buffers are unlocked below.
    break;
  }
  layerMesh->UnlockVertexBuffer();
  layerMesh->UnlockIndexBuffer();
  return D3D_OK;
}

}  // namespace Vexilon
