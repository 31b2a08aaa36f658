/*
 * Does the arithmetic of the layer's own matrix, vector, bounding box and colour types. Matrix
 * builders, products, inverses and point transforms pass to the D3DX functions, which work
 * directly on the layer's memory viewed as D3DX types. The builders overwrite the matrix instead
 * of multiplying into it and return it, so transforms are combined with MatrixMultiply. Box
 * transforms build on the point transform.
 */
#include <bit>
#include <cfloat>
#include <cmath>
#include <cstring>

#include "D3DXMath.h"
#include "Display3D.h"

namespace Display3D {
namespace {

using Vexilon::D3DXMATRIX;
using Vexilon::D3DXVECTOR3;

D3DXMATRIX* AsD3DX(Matrix* matrix) { return std::bit_cast<D3DXMATRIX*>(matrix); }
const D3DXMATRIX* AsD3DX(const Matrix* matrix) { return std::bit_cast<const D3DXMATRIX*>(matrix); }

// The determinant by cofactor expansion along the first row, in double
// precision.
float Determinant(const Matrix& a) {
  const auto& m = a.m;
  // Determinant of rows 1 to 3 in the three named columns; the sum below passes the columns left
  // after removing that of the first-row element.
  auto minor3 = [&m](int c0, int c1, int c2) {
    return double(m[1][c0]) * (double(m[2][c1]) * m[3][c2] - double(m[2][c2]) * m[3][c1]) -
           double(m[1][c1]) * (double(m[2][c0]) * m[3][c2] - double(m[2][c2]) * m[3][c0]) +
           double(m[1][c2]) * (double(m[2][c0]) * m[3][c1] - double(m[2][c1]) * m[3][c0]);
  };
  return static_cast<float>(m[0][0] * minor3(1, 2, 3) - m[0][1] * minor3(0, 2, 3) + m[0][2] * minor3(0, 1, 3) -
                            m[0][3] * minor3(0, 1, 2));
}

// Truncates, so 0.5 gives 127. The step through a signed 64-bit integer gives negative values a
// defined wrapped result, where a direct cast to unsigned would be undefined.
std::uint32_t Channel(float value) { return static_cast<std::uint32_t>(static_cast<std::int64_t>(value * 255.0f)); }

}  // namespace

static_assert(sizeof(Matrix) == sizeof(D3DXMATRIX) && sizeof(Vector3) == sizeof(D3DXVECTOR3));

Matrix& Matrix::Identity() {
  std::memset(m, 0, sizeof m);
  m[0][0] = m[1][1] = m[2][2] = m[3][3] = 1.0f;
  return *this;
}

Matrix& Matrix::PerspectiveFovLH(float fovY, float aspect, float zNear, float zFar) {
  Vexilon::D3DXMatrixPerspectiveFovLH(AsD3DX(this), fovY, aspect, zNear, zFar);
  return *this;
}

Matrix& Matrix::RotationX(float angle) {
  Vexilon::D3DXMatrixRotationX(AsD3DX(this), angle);
  return *this;
}

Matrix& Matrix::RotationY(float angle) {
  Vexilon::D3DXMatrixRotationY(AsD3DX(this), angle);
  return *this;
}

Matrix& Matrix::RotationZ(float angle) {
  Vexilon::D3DXMatrixRotationZ(AsD3DX(this), angle);
  return *this;
}

Matrix& Matrix::Translation(float x, float y, float z) {
  Vexilon::D3DXMatrixTranslation(AsD3DX(this), x, y, z);
  return *this;
}

Matrix& Matrix::Scaling(float x, float y, float z) {
  Vexilon::D3DXMatrixScaling(AsD3DX(this), x, y, z);
  return *this;
}

// The determinant is taken before the matrix changes and is reported even when the inversion
// fails; a failed inversion leaves the matrix as it was.
Matrix& Matrix::Inverse(float* determinant) {
  if (determinant != nullptr) *determinant = Determinant(*this);
  Matrix inverse = *this;
  if (Vexilon::D3DXMatrixInverse(AsD3DX(&inverse), nullptr, AsD3DX(this)) != nullptr) *this = inverse;
  return *this;
}

Matrix* MatrixMultiply(Matrix* out, const Matrix* a, const Matrix* b) {
  // Copies let out be the same matrix as a or b.
  const Matrix first = *a;
  const Matrix second = *b;
  Vexilon::D3DXMatrixMultiply(AsD3DX(out), AsD3DX(&first), AsD3DX(&second));
  return out;
}

float Vector3::Length() const { return std::sqrt(x * x + y * y + z * z); }

Vector3& Vector3::TransformCoord(const Matrix& matrix) {
  const D3DXVECTOR3 source{x, y, z};
  D3DXVECTOR3 result{};
  Vexilon::D3DXVec3TransformCoord(&result, &source, AsD3DX(&matrix));
  x = result.x;
  y = result.y;
  z = result.z;
  return *this;
}

void AABoundingBox::Clear() {
  // An inside-out box: the first corner merged by fmin and fmax replaces both limits.
  minimum = Vector3{FLT_MAX, FLT_MAX, FLT_MAX};
  maximum = Vector3{-FLT_MAX, -FLT_MAX, -FLT_MAX};
}

// Transforms the eight corners, since a rotation can make a different corner the extreme. The
// result is again axis-aligned, so it can be larger than the turned box.
AABoundingBox AABoundingBox::Transform(const Matrix& matrix) const {
  AABoundingBox box;
  box.Clear();
  for (const float x : {minimum.x, maximum.x}) {
    for (const float y : {minimum.y, maximum.y}) {
      for (const float z : {minimum.z, maximum.z}) {
        Vector3 corner{x, y, z};
        corner.TransformCoord(matrix);
        box.minimum = Vector3{std::fmin(box.minimum.x, corner.x), std::fmin(box.minimum.y, corner.y),
                              std::fmin(box.minimum.z, corner.z)};
        box.maximum = Vector3{std::fmax(box.maximum.x, corner.x), std::fmax(box.maximum.y, corner.y),
                              std::fmax(box.maximum.z, corner.z)};
      }
    }
  }
  return box;
}

std::uint32_t ToD3DColor(const Color& colour) {
  // Alpha needs no mask because the shift drops its higher bits. Alpha 1, red 0.5, green and blue
  // 0 give 0xFF7F0000.
  return Channel(colour.alpha) << 24 | (Channel(colour.red) & 0xFF) << 16 | (Channel(colour.green) & 0xFF) << 8 |
         (Channel(colour.blue) & 0xFF);
}

}  // namespace Display3D
