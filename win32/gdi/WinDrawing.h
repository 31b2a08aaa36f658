// The Win32 drawing calls on device contexts. A handle that names no live
// device context draws nothing.
#pragma once

#include "WinGDI.h"
#include "WinTypes.h"

// Raster operations.
constexpr DWORD SRCCOPY = 0x00CC0020;
constexpr DWORD SRCPAINT = 0x00EE0086;
constexpr DWORD SRCAND = 0x008800C6;
constexpr DWORD SRCINVERT = 0x00660046;
constexpr DWORD PATCOPY = 0x00F00021;
constexpr DWORD PATINVERT = 0x005A0049;
constexpr DWORD BLACKNESS = 0x00000042;
constexpr DWORD WHITENESS = 0x00FF0062;
// The colour word of no pixel.
constexpr COLORREF CLR_INVALID = 0xFFFFFFFF;

// GradientFill's vertices (16-bit colour channels) and rectangles, which
// name their upper-left and lower-right vertices by index.
using COLOR16 = WORD;
struct _TRIVERTEX {
  LONG x;
  LONG y;
  COLOR16 Red;
  COLOR16 Green;
  COLOR16 Blue;
  COLOR16 Alpha;
};
using TRIVERTEX = _TRIVERTEX;
static_assert(sizeof(TRIVERTEX) == 16);
struct _GRADIENT_RECT {
  ULONG UpperLeft;
  ULONG LowerRight;
};
using GRADIENT_RECT = _GRADIENT_RECT;
static_assert(sizeof(GRADIENT_RECT) == 8);
constexpr ULONG GRADIENT_FILL_RECT_H = 0;
constexpr ULONG GRADIENT_FILL_RECT_V = 1;

namespace Wyndle {

// Complement every pixel of the region or rectangle; 1 (InvertRect: 0
// when no region can be made for the rectangle).
int InvertRgn(HDC dc, HRGN region);
int InvertRect(HDC dc, const RECT* rect);

// Shapes: each returns 1 (TRUE) and draws nothing for a handle that names
// no live device context or through a hidden window or an empty clip.
int FillRect(HDC dc, const RECT* rect, HBRUSH brush);
// A one-pixel frame in the brush's colour.
int FrameRect(HDC dc, const RECT* rect, HBRUSH brush);
// The region's outline, width pixels deep, in the brush's colour.
int FrameRgn(HDC dc, HRGN region, HBRUSH brush, int width, int height);
int FillRgn(HDC dc, HRGN region, HBRUSH brush);
int LineTo(HDC dc, int x, int y);
// CLR_INVALID outside the DC's pixels.
COLORREF GetPixel(HDC dc, int x, int y);

}  // namespace Wyndle

// Paints one pixel in the colour (its low 24 bits); the colour the pixel
// then holds, or CLR_INVALID (painting nothing) outside the DC's pixels or
// clip, through a hidden window or for a handle that names no live DC.
COLORREF SetPixel(HDC dc, int x, int y, COLORREF colour);

// Shapes, as those above.
BOOL Rectangle(HDC dc, int left, int top, int right, int bottom);
// A dotted frame drawn in exclusive-or: drawing it again removes it.
int DrawFocusRect(HDC dc, const RECT* rect);
int Ellipse(HDC dc, int left, int top, int right, int bottom);
// The arc of the box's oval counter-clockwise from the radial point
// (xStart, yStart) to (xEnd, yEnd).
int Arc(HDC dc, int left, int top, int right, int bottom, int xStart, int yStart, int xEnd, int yEnd);
// Fills the rectangle with the selected brush; PATINVERT in exclusive-or.
int PatBlt(HDC dc, int x, int y, int width, int height, DWORD rop);
// The first rectangle of the mesh (GRADIENT_RECTs), from its upper-left
// vertex's colour to its lower-right one's; FALSE without vertices or a
// rectangle, or when its vertex indices pass the vertex count.
BOOL GradientFill(HDC dc, TRIVERTEX* vertices, ULONG vertexCount, void* mesh, ULONG meshCount, ULONG mode);

// Blits: FALSE when the source DC has no bitmap (or either DC is not
// live); a colour source into a 1-bit bitmap makes a mask whatever the
// raster operation.
BOOL BitBlt(HDC dest, int x, int y, int width, int height, HDC source, int xSource, int ySource, DWORD rop);
// BitBlt from a source rectangle of its own size: copies scale to the
// destination rectangle, and so do the pixel-combining operations, which
// combine a scaled copy of the source. Negative sizes (mirroring) draw
// nothing.
BOOL StretchBlt(HDC dest, int x, int y, int width, int height, HDC source, int xSource, int ySource, int sourceWidth,
                int sourceHeight, DWORD rop);
// Copies (scaled) or combines the caller's packed DIB into the DC; the
// absolute destination height, or 0 when the header is refused.
int StretchDIBits(HDC dc, int xDest, int yDest, int destWidth, int destHeight, int xSource, int ySource,
                  int sourceWidth, int sourceHeight, const void* bits, const BITMAPINFO* info, UINT usage, DWORD rop);
