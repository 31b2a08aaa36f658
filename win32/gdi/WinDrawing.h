// The Win32 drawing calls on device contexts. A handle that names no live
// device context draws nothing.
#pragma once

#include "WinGDI.h"
#include "WinTypes.h"

namespace Wyndle {

// Complement every pixel of the region or rectangle; 1 (InvertRect: 0
// when no region can be made for the rectangle).
int InvertRgn(HDC dc, HRGN region);
int InvertRect(HDC dc, const RECT* rect);

}  // namespace Wyndle
