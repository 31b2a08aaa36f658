/*
 * Stateless helpers: the matrix and point functions write through a pointer and return it, so
 * calls can be nested, while the integer functions return plain values.
 */
#include "CMathUtilities.h"

#include <bit>
#include <cmath>

TQ3Matrix4x4* CMathUtilities::Q3Matrix4x4_SetIdentity(TQ3Matrix4x4* matrix) {
  for (int row = 0; row < 4; ++row) {
    for (int column = 0; column < 4; ++column) matrix->value[row][column] = row == column ? 1.0f : 0.0f;
  }
  return matrix;
}

TQ3Matrix4x4* CMathUtilities::Q3Matrix4x4_SetTranslate(TQ3Matrix4x4* matrix, float dx, float dy, float dz) {
  Q3Matrix4x4_SetIdentity(matrix);
  matrix->value[3][0] = dx;
  matrix->value[3][1] = dy;
  matrix->value[3][2] = dz;
  return matrix;
}

TQ3Matrix4x4* CMathUtilities::Q3Matrix4x4_Multiply(const TQ3Matrix4x4* a, const TQ3Matrix4x4* b,
                                                   TQ3Matrix4x4* result) {
  TQ3Matrix4x4 product;  // result may be a or b
  for (int row = 0; row < 4; ++row) {
    for (int column = 0; column < 4; ++column) {
      float sum = 0.0f;
      // With row vectors the product applies a first and b second, so swapping the arguments
      // changes the transformation.
      for (int k = 0; k < 4; ++k) sum += a->value[row][k] * b->value[k][column];
      product.value[row][column] = sum;
    }
  }
  *result = product;
  return result;
}

TQ3Point3D* CMathUtilities::Q3Point3D_Transform(const TQ3Point3D* p, const TQ3Matrix4x4* m, TQ3Point3D* result) {
  const float in[4] = {p->x, p->y, p->z, 1.0f};
  float out[4];
  for (int column = 0; column < 4; ++column) {
    out[column] = 0.0f;
    for (int k = 0; k < 4; ++k) out[column] += in[k] * m->value[k][column];
  }
  // For example, (2, 4, 6) with w = 2 becomes (1, 2, 3). Matrices made of rotations, scalings and
  // translations give w = 1 and skip the division.
  if (out[3] != 1.0f) {
    const float inverse = 1.0f / out[3];
    for (int i = 0; i < 3; ++i) out[i] *= inverse;
  }
  *result = TQ3Point3D{out[0], out[1], out[2]};
  return result;
}

TQ3Vector3D* CMathUtilities::Q3SphericalPoint_ToVector3D(const TQ3SphericalPoint* s, TQ3Vector3D* v) {
  // phi is measured from the z axis and theta around it from the x axis, both in radians: phi = 0
  // gives (0, 0, rho).
  const float sinPhi = std::sin(s->phi);
  *v = TQ3Vector3D{s->rho * sinPhi * std::cos(s->theta), s->rho * sinPhi * std::sin(s->theta),
                   s->rho * std::cos(s->phi)};
  return v;
}

SInt32 CMathUtilities::MulDiv(SInt32 a, SInt32 b, SInt32 c) {
  if (c == 0) return -1;  // as Win32 answers a zero divisor
  // Widening before the multiplication keeps the product from overflowing. Adding half the divisor
  // rounds positive results: 7 * 3 / 2 gives (21 + 1) / 2 = 11.
  const int64_t rounded = int64_t{a} * b + c / 2;
  return static_cast<SInt32>(rounded / c);
}

UInt32 CMathUtilities::NextPowerOf2(UInt32 n) {
  // std::bit_ceil is undefined when its result does not fit, and would answer 1 for 0. Otherwise 5
  // gives 8, and 8 stays 8.
  if (n == 0 || n > UInt32{1} << 31) return 0;  // above 2^31 no 32-bit power of two is large enough
  return std::bit_ceil(n);
}

bool CMathUtilities::IsPowerOf2(UInt32 n) { return std::has_single_bit(n); }
