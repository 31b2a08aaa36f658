#include "D3DXMath.h"

#include <algorithm>
#include <bit>
#include <cfloat>
#include <cstdint>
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

// Four lanes of floats, and lane masks (every bit set, or none), as
// vectors of the processor (GCC and Clang vector extensions): each row of
// the matrix being reduced is one vector, and a step on a row one or two
// vector instructions.
using Lanes = float __attribute__((vector_size(16)));
using LaneMask = std::int32_t __attribute__((vector_size(16)));

constexpr LaneMask kLaneIndices = {0, 1, 2, 3};

[[gnu::always_inline]] inline LaneMask BitsOf(Lanes lanes) { return std::bit_cast<LaneMask>(lanes); }
[[gnu::always_inline]] inline Lanes LanesOf(LaneMask bits) { return std::bit_cast<Lanes>(bits); }
[[gnu::always_inline]] inline Lanes Select(LaneMask mask, Lanes ifSet, Lanes otherwise) {
  return LanesOf((mask & BitsOf(ifSet)) | (~mask & BitsOf(otherwise)));
}
// The larger of each pair (b when they are unordered), one instruction.
[[gnu::always_inline]] inline Lanes Larger(Lanes a, Lanes b) { return a > b ? a : b; }
[[gnu::always_inline]] inline Lanes Broadcast(float value) { return Lanes{value, value, value, value}; }
// a x b + c in each lane, rounded once.
[[gnu::always_inline]] inline Lanes FusedMultiplyAdd(Lanes a, Lanes b, Lanes c) {
  return Lanes{std::fma(a[0], b[0], c[0]), std::fma(a[1], b[1], c[1]), std::fma(a[2], b[2], c[2]),
               std::fma(a[3], b[3], c[3])};
}

// The matrix being reduced, in memory so that rows can be swapped and
// picked by index.
struct Rows {
  Lanes row[4];
};

// A pivot: its index (row x 4 + column; -1 for none) and its magnitude.
struct Pivot {
  int index;
  float magnitude;
};

// The largest magnitude among the rows and columns not yet used (open
// lanes, and open[row] all bits set), the first of equal maxima in row
// order; index -1 when none is above 0. Magnitudes that are not numbers
// count as 0, as a strict comparison passes them over.
[[gnu::always_inline]] inline Pivot FindPivot(const Rows& work, LaneMask open) {
  constexpr LaneMask kMagnitudeBits = {0x7FFFFFFF, 0x7FFFFFFF, 0x7FFFFFFF, 0x7FFFFFFF};
  Lanes magnitude[4];
#pragma GCC unroll 4
  for (int row = 0; row < 4; ++row) {
    const Lanes value = LanesOf(BitsOf(work.row[row]) & kMagnitudeBits);
    const LaneMask keep = (value > Broadcast(0.0f)) & open & open[row];  // row's openness from its lane
    magnitude[row] = LanesOf(BitsOf(value) & keep);
  }
  Lanes target = Larger(Larger(magnitude[0], magnitude[1]), Larger(magnitude[2], magnitude[3]));
  target = Larger(target, __builtin_shufflevector(target, target, 2, 3, 0, 1));
  target = Larger(target, __builtin_shufflevector(target, target, 1, 0, 3, 2));
  if (!(target[0] > 0.0f)) return {-1, 0.0f};
  // One bit per element equal to the best, bit row x 4 + column.
  constexpr LaneMask kLaneBits = {1, 2, 4, 8};
  const LaneMask hits = ((((magnitude[0] == target) & kLaneBits) | (((magnitude[1] == target) & kLaneBits) << 4)) |
                         ((((magnitude[2] == target) & kLaneBits) << 8) | (((magnitude[3] == target) & kLaneBits) << 12)));
  return {std::countr_zero(static_cast<std::uint32_t>((hits[0] | hits[1]) | (hits[2] | hits[3]))), target[0]};
}

// One pass on pivot column `column`, the pivot already swapped into row
// `column`: the pivot row is scaled so that its pivot becomes 1, and every
// other row loses its element in the pivot column, each element with one
// fused multiply-add. All four rows are computed alike (the pivot row with
// a factor of 0) and the pivot row is stored last.
[[gnu::always_inline]] inline void EliminateColumn(Rows& work, int column, float reciprocalOfPivot) {
  const LaneMask otherLanes = kLaneIndices != column;
  const Lanes reciprocal = Broadcast(reciprocalOfPivot);
  const Lanes pivotRow = Select(otherLanes, work.row[column], Broadcast(1.0f)) * reciprocal;
  // The pivot column as lanes (lane r from row r), 0 in the pivot row.
  const Lanes factors = LanesOf(BitsOf(Lanes{work.row[0][column], work.row[1][column], work.row[2][column],
                                             work.row[3][column]}) &
                                otherLanes);
#pragma GCC unroll 4
  for (int row = 0; row < 4; ++row) {
    const Lanes kept = LanesOf(BitsOf(work.row[row]) & otherLanes);
    work.row[row] = FusedMultiplyAdd(Broadcast(-factors[row]), pivotRow, kept);
  }
  work.row[column] = pivotRow;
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
// the caller's memory; out receives it at the end, also when it fails. The
// column swaps that undo the pivoting are gathered into one permutation,
// applied as the result is copied out. x86-64 processors without the FMA
// instructions fuse in software; those with them get a copy that uses
// them, so the results are the same everywhere.
#if defined(__x86_64__) && !defined(__FMA__)
__attribute__((target_clones("fma", "default")))
#endif
D3DXMATRIX* D3DXMatrixInverse(D3DXMATRIX* out, float* /*determinant*/, const D3DXMATRIX* m) {
  Rows work;
  std::memcpy(work.row, m->m, sizeof work.row);
  LaneMask open = {-1, -1, -1, -1};
  int pivotRows[4], pivotColumns[4];
  for (int pass = 0; pass < 4; ++pass) {
    const Pivot pivot = FindPivot(work, open);
    if (pivot.index < 0) {
      std::memcpy(out->m, work.row, sizeof work.row);
      return nullptr;
    }
    // The reciprocal of a negative number is that of its magnitude,
    // negated: the division starts as soon as the magnitude is known.
    const float reciprocalOfMagnitude = 1.0f / pivot.magnitude;
    const int row = pivot.index / 4, column = pivot.index % 4;
    pivotRows[pass] = row;
    pivotColumns[pass] = column;
    open &= kLaneIndices != column;
    const float reciprocal = std::copysign(reciprocalOfMagnitude, work.row[row][column]);
    std::swap(work.row[row], work.row[column]);
    EliminateColumn(work, column, reciprocal);
  }
  // Result column j is the reduced matrix's column source[j].
  int source[4] = {0, 1, 2, 3};
  for (int pass = 3; pass >= 0; --pass) std::swap(source[pivotRows[pass]], source[pivotColumns[pass]]);
  for (int row = 0; row < 4; ++row) {
    const Lanes& reduced = work.row[row];
    const Lanes result = {reduced[source[0]], reduced[source[1]], reduced[source[2]], reduced[source[3]]};
    std::memcpy(out->m[row], &result, sizeof result);
  }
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
