// D3DX image filter values and the surface-copy operation each stands for.
#pragma once

#include "CImageFilter.h"
#include "WinTypes.h"

namespace Vexilon {

inline constexpr DWORD D3DX_DEFAULT = 0xFFFFFFFF;
inline constexpr DWORD D3DX_FILTER_NONE = 1;
inline constexpr DWORD D3DX_FILTER_POINT = 2;
inline constexpr DWORD D3DX_FILTER_LINEAR = 3;
inline constexpr DWORD D3DX_FILTER_TRIANGLE = 4;
inline constexpr DWORD D3DX_FILTER_BOX = 5;
inline constexpr DWORD D3DX_FILTER_DITHER = 0x80000;

// The whole value is compared, so a filter with extra flag bits (a dither,
// say) copies without scaling: TRIANGLE the triangle filter, BOX the box
// filter, LINEAR and DEFAULT linear scaling, POINT nearest scaling, every
// other value a plain copy.
IFOperation D3DXFilterOperation(DWORD filter);

}  // namespace Vexilon
