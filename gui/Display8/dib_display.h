// Packed DIBs and device contexts: drawing DIBs into a DC without
// stretching, tiling a DC's rectangle, and copying between a DIB and the
// pixels of a DIB section.
//
// Source rectangles are counted from the DIB's top row. The drawing calls
// answer what StretchDIBits answers (0 for a null DIB, which draws
// nothing). 24-bit DIBs hold red, green, blue in memory while a Win32 DIB
// holds blue, green, red: they are drawn as the colours they hold.
#pragma once

#include "WinBitmap.h"
#include "WinGeometry.h"
#include "WinTypes.h"

// DIB_PAL_COLORS for DIBs of 8 bits or less (palette-relative tables, the
// DC's palette) and of 32 bits, else DIB_RGB_COLORS; SRCCOPY.
int dibDisplay(HDC dc, int x, int y, int width, int height, int sourceX, int sourceY, BITMAPINFOHEADER* dib);
// DIB_RGB_COLORS (a table of colour entries); SRCCOPY.
int dibDisplayRGB(HDC dc, int x, int y, int width, int height, int sourceX, int sourceY, BITMAPINFOHEADER* dib);
// A loaded bitmap resource (LoadResource's handle), locked and drawn with
// DIB_PAL_COLORS and SRCCOPY as dibDisplay draws; 0, drawing nothing, when
// it cannot be locked.
int dibDisplayResource(HDC dc, int x, int y, int width, int height, int sourceX, int sourceY, HGLOBAL resource);
// The colour use and raster operation given. Unlike the others, a source
// rectangle reaching below the DIB's bottom row is passed on as it is.
int dibRasterOp(HDC dc, int x, int y, int width, int height, int sourceX, int sourceY, UINT colorUse,
                BITMAPINFOHEADER* dib, DWORD rop);
// Draws the whole tile at every point of the grid anchored at the DC's
// origin whose tiles meet the rectangle (tiles are not cut at its edges).
// 1, or 0 for a null DC, tile or rectangle. The window is not used.
int dibTileBackground(HWND window, HDC dc, BITMAPINFOHEADER* tile, const RECT* rect);

// Copies between an 8-bit DIB and an 8-bit DIB section, the DIB's top-left
// pixel at (x, y) of the section: 1, or 0 (nothing copied) for a null DIB
// or bitmap, a bitmap that is not a DIB section, other bit counts, or a
// DIB that does not lie wholly inside the section.
int dibCopyToDibSection(int x, int y, BITMAPINFOHEADER* dib, HBITMAP section);
int dibCopyDIBSectionToDIB(int x, int y, BITMAPINFOHEADER* dib, HBITMAP section);
