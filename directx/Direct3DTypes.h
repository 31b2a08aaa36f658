// The value records that Direct3D and D3DX exchange with the game, in their
// published 32-bit layouts: matrices, vectors, colours and materials.
//
// A matrix is row-major, element [row][column], for row vectors multiplied
// on the left (v' = v x M), the translation in row 3.
#pragma once

#include <cstdint>

namespace Vexilon {

using D3DFORMAT = uint32_t;

struct _D3DMATRIX {
  float m[4][4];
};
using D3DMATRIX = _D3DMATRIX;
static_assert(sizeof(D3DMATRIX) == 64);

struct D3DVECTOR {
  float x, y, z;
};
static_assert(sizeof(D3DVECTOR) == 12);

struct D3DCOLORVALUE {
  float r, g, b, a;
};
static_assert(sizeof(D3DCOLORVALUE) == 16);

struct D3DMATERIAL8 {
  D3DCOLORVALUE Diffuse;
  D3DCOLORVALUE Ambient;
  D3DCOLORVALUE Specular;
  D3DCOLORVALUE Emissive;
  float Power;
};
static_assert(sizeof(D3DMATERIAL8) == 68);

// Flexible vertex format bits.
inline constexpr uint32_t D3DFVF_POSITION_MASK = 0x00E;
inline constexpr uint32_t D3DFVF_XYZ = 0x002;
inline constexpr uint32_t D3DFVF_XYZRHW = 0x004;
inline constexpr uint32_t D3DFVF_NORMAL = 0x010;
inline constexpr uint32_t D3DFVF_PSIZE = 0x020;
inline constexpr uint32_t D3DFVF_DIFFUSE = 0x040;
inline constexpr uint32_t D3DFVF_SPECULAR = 0x080;
inline constexpr uint32_t D3DFVF_TEXCOUNT_MASK = 0xF00;
inline constexpr uint32_t D3DFVF_TEXCOUNT_SHIFT = 8;
inline constexpr uint32_t D3DFVF_TEX1 = 0x100;

}  // namespace Vexilon
