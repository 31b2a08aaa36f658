// The D3DX matrix, vector and plane helpers the board display uses, with
// Direct3D's conventions: row vectors multiplied on the left, row-major
// matrices with the translation in row 3, left-handed projections. Each
// writes its result to its first argument and returns that pointer; none
// allocates or keeps state.
#pragma once

#include "Direct3DTypes.h"
#include "DirectXResults.h"

namespace Vexilon {

using D3DXMATRIX = D3DMATRIX;
using D3DXVECTOR3 = D3DVECTOR;

struct D3DXPLANE {
  float a, b, c, d;
};
static_assert(sizeof(D3DXPLANE) == 16);

D3DXMATRIX* D3DXMatrixRotationX(D3DXMATRIX* out, float angle);
D3DXMATRIX* D3DXMatrixRotationY(D3DXMATRIX* out, float angle);
D3DXMATRIX* D3DXMatrixRotationZ(D3DXMATRIX* out, float angle);
D3DXMATRIX* D3DXMatrixTranslation(D3DXMATRIX* out, float x, float y, float z);
D3DXMATRIX* D3DXMatrixScaling(D3DXMATRIX* out, float sx, float sy, float sz);
D3DXMATRIX* D3DXMatrixOrthoLH(D3DXMATRIX* out, float width, float height, float zNear, float zFar);
// The tangent and its reciprocal in double precision, rounded to float.
D3DXMATRIX* D3DXMatrixPerspectiveFovLH(D3DXMATRIX* out, float fovY, float aspect, float zNear, float zFar);
// m1 x m2; out may be either input.
D3DXMATRIX* D3DXMatrixMultiply(D3DXMATRIX* out, const D3DXMATRIX* m1, const D3DXMATRIX* m2);
// Gauss-Jordan elimination with full pivoting, in place on out (which may
// be m). Null for a singular matrix, out then holding the partly reduced
// matrix. The determinant is not computed: that argument is never written.
D3DXMATRIX* D3DXMatrixInverse(D3DXMATRIX* out, float* determinant, const D3DXMATRIX* m);
// No test for a zero-length vector: its result is not a number.
D3DXVECTOR3* D3DXVec3Normalize(D3DXVECTOR3* out, const D3DXVECTOR3* v);
// (x, y, z, 1) x m divided by its w; no test for w = 0.
D3DXVECTOR3* D3DXVec3TransformCoord(D3DXVECTOR3* out, const D3DXVECTOR3* v, const D3DXMATRIX* m);
D3DXPLANE* D3DXPlaneFromPointNormal(D3DXPLANE* out, const D3DXVECTOR3* point, const D3DXVECTOR3* normal);

// The bytes of one vertex of the flexible vertex format: the position by its
// field, the normal, point size, colours and 8 bytes for each texture set
// (the texture-coordinate size bits are not looked at).
unsigned long FVFVertexSize(uint32_t fvf);

// The smallest and largest coordinates of the vertices, each starting at
// its x, y, z floats, a vertex of fvf apart; a null min or max is not
// computed. With no vertices the starting values (FLT_MAX and -FLT_MAX)
// come back. Always D3D_OK.
HRESULT D3DXComputeBoundingBox(const D3DXVECTOR3* points, DWORD count, DWORD fvf, D3DXVECTOR3* min,
                               D3DXVECTOR3* max);

}  // namespace Vexilon
