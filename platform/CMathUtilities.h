// 4x4 matrices and 3D points of the sound mixer and the 3D emulation, and
// integer helpers.
#pragma once

#include "MacTypes.h"

// Row-major, value[row][column]; points are row vectors multiplied on the
// left, so a translation sits in the last row.
struct TQ3Matrix4x4 {
  float value[4][4];
};

struct TQ3Point3D {
  float x;
  float y;
  float z;
};

struct TQ3Vector3D {
  float x;
  float y;
  float z;
};

struct TQ3SphericalPoint {
  float rho;
  float theta;
  float phi;
};

class CMathUtilities {
 public:
  // Each returns its result argument.
  static TQ3Matrix4x4* Q3Matrix4x4_SetIdentity(TQ3Matrix4x4* matrix);
  static TQ3Matrix4x4* Q3Matrix4x4_SetTranslate(TQ3Matrix4x4* matrix, float dx, float dy, float dz);
  // result = a x b; result may be a or b.
  static TQ3Matrix4x4* Q3Matrix4x4_Multiply(const TQ3Matrix4x4* a, const TQ3Matrix4x4* b, TQ3Matrix4x4* result);
  // (x, y, z, 1) times the matrix, divided by w when w is not exactly 1;
  // result may be p.
  static TQ3Point3D* Q3Point3D_Transform(const TQ3Point3D* p, const TQ3Matrix4x4* m, TQ3Point3D* result);
  static TQ3Vector3D* Q3SphericalPoint_ToVector3D(const TQ3SphericalPoint* s, TQ3Vector3D* v);

  // (a * b + c / 2) / c in 64 bits, each division truncated toward zero,
  // the result cut to 32 bits; -1 when c is 0.
  static SInt32 MulDiv(SInt32 a, SInt32 b, SInt32 c);
  // The smallest power of two not below n; 0 for 0, and for n above 2^31,
  // which has none in 32 bits.
  static UInt32 NextPowerOf2(UInt32 n);
  static bool IsPowerOf2(UInt32 n);
  static float GetFloat(float f) { return f; }
};
