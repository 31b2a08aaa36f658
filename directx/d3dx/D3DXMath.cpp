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
[[gnu::always_inline]] inline LaneMask Larger(LaneMask a, LaneMask b) { return a > b ? a : b; }
[[gnu::always_inline]] inline Lanes Broadcast(float value) { return Lanes{value, value, value, value}; }
[[gnu::always_inline]] inline LaneMask BroadcastIndex(int index) { return LaneMask{index, index, index, index}; }
// Lane i of the result is lane index[i] of lanes. GCC has a shuffle by a
// variable index; Clang's shuffles take constant indices only, so it picks
// the lanes one by one.
[[gnu::always_inline]] inline Lanes Permute(Lanes lanes, LaneMask index) {
#if defined(__clang__)
  return Lanes{lanes[index[0]], lanes[index[1]], lanes[index[2]], lanes[index[3]]};
#else
  return __builtin_shuffle(lanes, index);
#endif
}
// The lane that the index names, in every lane.
[[gnu::always_inline]] inline Lanes LaneEverywhere(Lanes lanes, LaneMask index) { return Permute(lanes, index); }
// Bit i set when lane i of the mask is.
[[gnu::always_inline]] inline unsigned LaneBits(LaneMask mask) {
#if defined(__SSE__)
  return static_cast<unsigned>(__builtin_ia32_movmskps(LanesOf(mask)));
#else
  const LaneMask bits = mask & LaneMask{1, 2, 4, 8};
  return static_cast<unsigned>((bits[0] | bits[1]) | (bits[2] | bits[3]));
#endif
}
// a x b + c in each lane, rounded once.
[[gnu::always_inline]] inline Lanes FusedMultiplyAdd(Lanes a, Lanes b, Lanes c) {
  return Lanes{std::fma(a[0], b[0], c[0]), std::fma(a[1], b[1], c[1]), std::fma(a[2], b[2], c[2]),
               std::fma(a[3], b[3], c[3])};
}

// A pass's pivot: its row and column, and the reciprocal of its magnitude
// in every lane.
struct Pivot {
  int row;
  int column;
  Lanes reciprocalOfMagnitude;
};

// The largest magnitude among the rows and columns not yet used (open
// lanes, and open[row] all bits set), the first of equal maxima in row
// order; false when none is above 0. Magnitudes are compared as their
// bits, which order positive floats as their values do (an integer step
// takes one cycle where a float one takes four); values that are not
// numbers count as 0, as a comparison of floats would pass them over.
[[gnu::always_inline]] inline bool FindPivot(const Lanes (&rows)[4], LaneMask open, Pivot& pivot) {
  constexpr LaneMask kMagnitudeBits = {0x7FFFFFFF, 0x7FFFFFFF, 0x7FFFFFFF, 0x7FFFFFFF};
  constexpr LaneMask kInfinityBits = {0x7F800000, 0x7F800000, 0x7F800000, 0x7F800000};
  LaneMask magnitude[4];
#pragma GCC unroll 4
  for (int row = 0; row < 4; ++row) {
    const LaneMask bits = BitsOf(rows[row]) & kMagnitudeBits;
    magnitude[row] = bits & ((bits <= kInfinityBits) & open & open[row]);  // row's openness from its lane
  }
  LaneMask target = Larger(Larger(magnitude[0], magnitude[1]), Larger(magnitude[2], magnitude[3]));
  target = Larger(target, __builtin_shufflevector(target, target, 2, 3, 0, 1));
  target = Larger(target, __builtin_shufflevector(target, target, 1, 0, 3, 2));
  if (target[0] == 0) return false;
  // The division starts as soon as the magnitude is known.
  pivot.reciprocalOfMagnitude = Broadcast(1.0f) / LanesOf(target);
  // One bit per element equal to the best, bit row x 4 + column.
  const unsigned hits = (LaneBits(magnitude[0] == target) | LaneBits(magnitude[1] == target) << 4) |
                        (LaneBits(magnitude[2] == target) << 8 | LaneBits(magnitude[3] == target) << 12);
  const int index = std::countr_zero(hits);
  pivot.row = index / 4;
  pivot.column = index % 4;
  return true;
}

// One pass: the pivot's row changes places with row `column` (when they
// differ), is scaled so that the pivot becomes 1, and every other row loses
// its element in the pivot column, each element with one fused
// multiply-add. A row's element in the pivot column is taken into every
// lane with one shuffle.
[[gnu::always_inline]] inline void EliminateColumn(Lanes (&rows)[4], const Pivot& pivot) {
  constexpr LaneMask kSignBits = {INT32_MIN, INT32_MIN, INT32_MIN, INT32_MIN};
  const LaneMask column = BroadcastIndex(pivot.column);
  const LaneMask pivotColumn = kLaneIndices == column;
  const Lanes pivotSource = rows[pivot.row];
  rows[pivot.row] = rows[pivot.column];
  // The reciprocal of a negative number is that of its magnitude, negated.
  const Lanes sign = LanesOf(BitsOf(LaneEverywhere(pivotSource, column)) & kSignBits);
  const Lanes reciprocal = LanesOf(BitsOf(pivot.reciprocalOfMagnitude) | BitsOf(sign));
  const Lanes pivotRow = Select(~pivotColumn, pivotSource, Broadcast(1.0f)) * reciprocal;
#pragma GCC unroll 4
  for (int row = 0; row < 4; ++row) {
    const Lanes factor = LaneEverywhere(rows[row], column);
    const Lanes kept = LanesOf(BitsOf(rows[row]) & ~pivotColumn);
    rows[row] = row == pivot.column ? pivotRow : FusedMultiplyAdd(-factor, pivotRow, kept);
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
// the caller's memory; out receives it at the end, also when it fails. The
// column swaps that undo the pivoting are gathered into one permutation,
// applied as the result is copied out. x86-64 processors without the FMA
// instructions fuse in software; those with them get a copy that uses
// them, so the results are the same everywhere.
#if defined(__x86_64__) && !defined(__FMA__)
__attribute__((target_clones("fma", "default")))
#endif
D3DXMATRIX* D3DXMatrixInverse(D3DXMATRIX* out, float* /*determinant*/, const D3DXMATRIX* m) {
  Lanes rows[4];
  std::memcpy(rows, m->m, sizeof rows);
  LaneMask open = {-1, -1, -1, -1};
  int pivotRows[4], pivotColumns[4];
  for (int pass = 0; pass < 4; ++pass) {
    Pivot pivot;
    if (!FindPivot(rows, open, pivot)) {
      std::memcpy(out->m, rows, sizeof rows);
      return nullptr;
    }
    pivotRows[pass] = pivot.row;
    pivotColumns[pass] = pivot.column;
    open &= kLaneIndices != BroadcastIndex(pivot.column);
    EliminateColumn(rows, pivot);
  }
  // Result column j is the reduced matrix's column source[j].
  int sourceColumns[4] = {0, 1, 2, 3};
  for (int pass = 3; pass >= 0; --pass) std::swap(sourceColumns[pivotRows[pass]], sourceColumns[pivotColumns[pass]]);
  const LaneMask source = {sourceColumns[0], sourceColumns[1], sourceColumns[2], sourceColumns[3]};
#pragma GCC unroll 4
  for (int row = 0; row < 4; ++row) {
    const Lanes result = Permute(rows[row], source);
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
