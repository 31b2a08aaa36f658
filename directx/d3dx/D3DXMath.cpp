#include "D3DXMath.h"

#include <cfloat>
#include <cmath>
#include <cstring>
#include <utility>

namespace Vexilon {

namespace {

D3DXMATRIX Identity() {
  D3DXMATRIX identity{};
  for (int i = 0; i < 4; ++i) identity.m[i][i] = 1.0f;
  return identity;
}

struct Pivot {
  int row = -1;
  int column = -1;
};

// The largest element of the rows and columns not yet used; the first of
// equal maxima wins. Row -1 when every candidate is 0.
Pivot FindPivot(const D3DXMATRIX& matrix, const bool used[4]) {
  Pivot pivot;
  float largest = 0.0f;
  for (int row = 0; row < 4; ++row) {
    if (used[row]) continue;
    for (int column = 0; column < 4; ++column) {
      if (used[column]) continue;
      const float magnitude = std::fabs(matrix.m[row][column]);
      if (magnitude > largest) {
        largest = magnitude;
        pivot = {row, column};
      }
    }
  }
  return pivot;
}

// Scales the pivot row so that its pivot becomes 1 and clears the pivot
// column from every other row, each element with one fused multiply-add.
// x86-64 processors without the FMA instructions fuse in software; those
// with them get a copy that uses them.
#if defined(__x86_64__) && !defined(__FMA__)
__attribute__((target_clones("fma", "default")))
#endif
void EliminateColumn(D3DXMATRIX& matrix, int column) {
  float pivotRow[4];
  std::memcpy(pivotRow, matrix.m[column], sizeof pivotRow);
  const float reciprocal = 1.0f / pivotRow[column];
  pivotRow[column] = 1.0f;
  for (float& element : pivotRow) element *= reciprocal;
  std::memcpy(matrix.m[column], pivotRow, sizeof pivotRow);
  for (int row = 0; row < 4; ++row) {
    if (row == column) continue;
    // The pivot column's element counts as 0 (it is removed), read as a
    // whole row rather than stored first, which would stall the load.
    float* target = matrix.m[row];
    const float factor = target[column];
    float reduced[4];
    for (int j = 0; j < 4; ++j) reduced[j] = std::fma(-factor, pivotRow[j], j == column ? 0.0f : target[j]);
    std::memcpy(target, reduced, sizeof reduced);
  }
}

}  // namespace

// The identity turned in the plane of axes a and b: [a][a] = [b][b] = c,
// [a][b] = s, [b][a] = -s.
static D3DXMATRIX* PlaneRotation(D3DXMATRIX* out, int a, int b, float s, float c) {
  *out = Identity();
  out->m[a][a] = c;
  out->m[a][b] = s;
  out->m[b][a] = -s;
  out->m[b][b] = c;
  return out;
}

D3DXMATRIX* D3DXMatrixRotationX(D3DXMATRIX* out, float angle) {
  return PlaneRotation(out, 1, 2, std::sin(angle), std::cos(angle));
}

D3DXMATRIX* D3DXMatrixRotationY(D3DXMATRIX* out, float angle) {
  return PlaneRotation(out, 0, 2, -std::sin(angle), std::cos(angle));
}

D3DXMATRIX* D3DXMatrixRotationZ(D3DXMATRIX* out, float angle) {
  return PlaneRotation(out, 0, 1, std::sin(angle), std::cos(angle));
}

D3DXMATRIX* D3DXMatrixTranslation(D3DXMATRIX* out, float x, float y, float z) {
  *out = Identity();
  out->m[3][0] = x;
  out->m[3][1] = y;
  out->m[3][2] = z;
  return out;
}

D3DXMATRIX* D3DXMatrixScaling(D3DXMATRIX* out, float sx, float sy, float sz) {
  *out = Identity();
  out->m[0][0] = sx;
  out->m[1][1] = sy;
  out->m[2][2] = sz;
  return out;
}

D3DXMATRIX* D3DXMatrixOrthoLH(D3DXMATRIX* out, float width, float height, float zNear, float zFar) {
  *out = D3DXMATRIX{};
  out->m[0][0] = 1.0f / width + 1.0f / width;
  out->m[1][1] = 1.0f / height + 1.0f / height;
  out->m[2][2] = 1.0f / (zFar - zNear);
  out->m[3][2] = zNear * (1.0f / (zNear - zFar));
  out->m[3][3] = 1.0f;
  return out;
}

D3DXMATRIX* D3DXMatrixPerspectiveFovLH(D3DXMATRIX* out, float fovY, float aspect, float zNear, float zFar) {
  const float yScale = static_cast<float>(1.0 / std::tan(static_cast<double>(fovY * 0.5f)));
  *out = D3DXMATRIX{};
  out->m[0][0] = yScale / aspect;
  out->m[1][1] = yScale;
  out->m[2][2] = zFar / (zFar - zNear);
  out->m[2][3] = 1.0f;
  out->m[3][2] = zFar * zNear * (1.0f / (zNear - zFar));
  return out;
}

D3DXMATRIX* D3DXMatrixMultiply(D3DXMATRIX* out, const D3DXMATRIX* m1, const D3DXMATRIX* m2) {
  const D3DXMATRIX a = *m1, b = *m2;
  for (int i = 0; i < 4; ++i) {
    for (int j = 0; j < 4; ++j) {
      out->m[i][j] = a.m[i][0] * b.m[0][j] + a.m[i][1] * b.m[1][j] + a.m[i][2] * b.m[2][j] + a.m[i][3] * b.m[3][j];
    }
  }
  return out;
}

// The reduction runs on a local copy, which the compiler keeps apart from
// the caller's memory; out receives it at the end, also when it fails.
D3DXMATRIX* D3DXMatrixInverse(D3DXMATRIX* out, float* /*determinant*/, const D3DXMATRIX* m) {
  D3DXMATRIX work = *m;
  bool used[4] = {false, false, false, false};
  Pivot pivots[4];
  for (Pivot& pivot : pivots) {
    pivot = FindPivot(work, used);
    if (pivot.row < 0) {
      *out = work;
      return nullptr;
    }
    used[pivot.column] = true;
    if (pivot.row != pivot.column) std::swap(work.m[pivot.row], work.m[pivot.column]);
    EliminateColumn(work, pivot.column);
  }
  for (int pass = 3; pass >= 0; --pass) {
    const Pivot& pivot = pivots[pass];
    if (pivot.row == pivot.column) continue;
    for (auto& row : work.m) std::swap(row[pivot.row], row[pivot.column]);
  }
  *out = work;
  return out;
}

D3DXVECTOR3* D3DXVec3Normalize(D3DXVECTOR3* out, const D3DXVECTOR3* v) {
  const D3DXVECTOR3 in = *v;
  const float lengthSquared = in.x * in.x + in.y * in.y + in.z * in.z;
  const float reciprocal = static_cast<float>(1.0 / std::sqrt(static_cast<double>(lengthSquared)));
  *out = {in.x * reciprocal, in.y * reciprocal, in.z * reciprocal};
  return out;
}

D3DXVECTOR3* D3DXVec3TransformCoord(D3DXVECTOR3* out, const D3DXVECTOR3* v, const D3DXMATRIX* m) {
  const D3DXVECTOR3 in = *v;
  float result[4];
  for (int j = 0; j < 4; ++j) result[j] = in.x * m->m[0][j] + in.y * m->m[1][j] + in.z * m->m[2][j] + m->m[3][j];
  const float reciprocal = 1.0f / result[3];
  *out = {result[0] * reciprocal, result[1] * reciprocal, result[2] * reciprocal};
  return out;
}

D3DXPLANE* D3DXPlaneFromPointNormal(D3DXPLANE* out, const D3DXVECTOR3* point, const D3DXVECTOR3* normal) {
  const D3DXVECTOR3 n = *normal, p = *point;
  *out = {n.x, n.y, n.z, -(n.x * p.x + n.y * p.y + n.z * p.z)};
  return out;
}

unsigned long FVFVertexSize(uint32_t fvf) {
  static constexpr unsigned long kPositionBytes[8] = {0, 12, 16, 16, 20, 24, 28, 32};
  unsigned long size = kPositionBytes[(fvf & D3DFVF_POSITION_MASK) >> 1];
  if (fvf & D3DFVF_NORMAL) size += 12;
  if (fvf & D3DFVF_PSIZE) size += 4;
  if (fvf & D3DFVF_DIFFUSE) size += 4;
  if (fvf & D3DFVF_SPECULAR) size += 4;
  return size + 8 * ((fvf & D3DFVF_TEXCOUNT_MASK) >> D3DFVF_TEXCOUNT_SHIFT);
}

HRESULT D3DXComputeBoundingBox(const D3DXVECTOR3* points, DWORD count, DWORD fvf, D3DXVECTOR3* min,
                               D3DXVECTOR3* max) {
  if (min != nullptr) *min = {FLT_MAX, FLT_MAX, FLT_MAX};
  if (max != nullptr) *max = {-FLT_MAX, -FLT_MAX, -FLT_MAX};
  const unsigned long stride = FVFVertexSize(fvf);
  const auto* bytes = reinterpret_cast<const unsigned char*>(points);
  for (DWORD i = 0; i < count; ++i) {
    D3DXVECTOR3 vertex;
    std::memcpy(&vertex, bytes + static_cast<size_t>(i) * stride, sizeof vertex);
    if (min != nullptr) *min = {std::fmin(min->x, vertex.x), std::fmin(min->y, vertex.y), std::fmin(min->z, vertex.z)};
    if (max != nullptr) *max = {std::fmax(max->x, vertex.x), std::fmax(max->y, vertex.y), std::fmax(max->z, vertex.z)};
  }
  return D3D_OK;
}

}  // namespace Vexilon
