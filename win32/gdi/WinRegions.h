// The Win32 rectangle arithmetic and region calls. A rectangle is empty when
// left >= right or top >= bottom; empty results are stored as (0, 0, 0, 0).
// The calls that Carbon also names live in Wyndle::.
#pragma once

#include "WinGDI.h"

BOOL CopyRect(RECT* destination, const RECT* source);
BOOL InflateRect(RECT* rect, int dx, int dy);
BOOL IsRectEmpty(const RECT* rect);
BOOL SetRectEmpty(RECT* rect);
// TRUE when the rectangles overlap; destination is their overlap, else empty.
BOOL IntersectRect(RECT* destination, const RECT* a, const RECT* b);
// a without b when that is a rectangle, else a; FALSE (and empty) when
// nothing of a is left or a is empty.
BOOL SubtractRect(RECT* destination, const RECT* a, const RECT* b);

// Regions; null when the platform region could not be made.
HRGN CreateRectRgn(int left, int top, int right, int bottom);
HRGN CreateRectRgnIndirect(const RECT* rect);
// The fill mode is not used: the area is taken by the even-odd rule.
HRGN CreatePolygonRgn(const POINT* points, int count, int fillMode);
// The type of destination afterwards (ERROR for a handle that is no region).
int CombineRgn(HRGN destination, HRGN a, HRGN b, int mode);
int GetRgnBox(HRGN region, RECT* box);

namespace Wyndle {

BOOL EqualRect(const RECT* a, const RECT* b);
BOOL OffsetRect(RECT* rect, int dx, int dy);
// Left and top edges inside, right and bottom outside.
BOOL PtInRect(const RECT* rect, POINT point);
BOOL SetRect(RECT* rect, int left, int top, int right, int bottom);
// The smallest rectangle around both, an empty one ignored; TRUE when not empty.
BOOL UnionRect(RECT* destination, const RECT* a, const RECT* b);
BOOL SetRectRgn(HRGN region, int left, int top, int right, int bottom);
int OffsetRgn(HRGN region, int dx, int dy);

}  // namespace Wyndle
