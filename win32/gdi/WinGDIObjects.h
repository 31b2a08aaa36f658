// The Win32 calls that create, select, query and destroy GDI objects:
// bitmaps and DIB sections, brushes, pens, palettes, cursors, image lists,
// the stock objects and the display's gamma ramp. Handles are looked up in
// the object map: a handle that names no live object of the right kind
// gives NULL, FALSE or 0 and changes nothing.
#pragma once

#include "WinGDI.h"
#include "WinTypes.h"

using HIMAGELIST = HANDLE;

constexpr DWORD CBM_INIT = 4;

// The stock object of the slot (retained once more by every call); null
// for index 9 and indices outside 0 to 20.
HGDIOBJ GetStockObject(int index);

namespace Wyndle {

// Puts the object (retained) in the stock slot in place of the slot's old
// one; device contexts made afterwards take their defaults afresh, older
// ones keep theirs. Indices outside 0 to 20 change nothing.
void SetStockObject(int index, void* object);
// Makes the cursor current (null hides it); the previously current one.
HCURSOR SetCursor(HCURSOR cursor);

}  // namespace Wyndle

// Replaces the DC's bitmap, brush, font, palette or pen and answers the one
// it replaces; a region becomes the DC's clip and the answer is the clip's
// new type (NULLREGION, SIMPLEREGION or COMPLEXREGION). NULL for any other
// object or a handle that is not live.
HGDIOBJ SelectObject(HDC dc, HGDIOBJ object);
HPALETTE SelectPalette(HDC dc, HPALETTE palette, BOOL forceBackground);
// Palettes are never realized: 0.
UINT RealizePalette(HDC dc);
UINT GetSystemPaletteEntries(HDC dc, UINT start, UINT count, PALETTEENTRY* entries);
BOOL UnrealizeObject(HGDIOBJ object);
BOOL GdiFlush();
// TRUE for null and INVALID_HANDLE_VALUE (nothing happens) and when the
// caller's reference was let go: the object goes at once, or when the last
// device context that has it selected lets it go. FALSE for stock objects
// and device-context defaults, objects retained elsewhere (an image list's
// bitmaps), objects already deleted, and handles that name no GDI object.
BOOL DeleteObject(HGDIOBJ object);
// A bitmap's BITMAP (size 32) or whole DIBSECTION (size 104), a brush's
// LOGBRUSH (size 16); with a null buffer only the size. 0 otherwise.
int GetObjectA(HGDIOBJ object, int size, void* buffer);

// A DIB section of the header (rows padded to 4 bytes, zero pixels; the
// DC's palette gives the colour table for DIB_PAL_COLORS), its pixels'
// address through bits. NULL (bits null) for a header it cannot hold.
HBITMAP CreateDIBSection(HDC dc, const BITMAPINFO* info, UINT usage, void** bits, HANDLE section, DWORD offset);
// width x height of bitCount bits (rows padded to 2 bytes; a positive
// height makes the caller's first row the bottom one), the bits copied
// when given; 1-bit bitmaps are black (0) and white (1).
HBITMAP CreateBitmap(int width, int height, UINT planes, UINT bitCount, const void* bits);
// With CBM_INIT the bitmap of info with the bits copied; otherwise an empty
// one of the header's size and depth with an all-zero colour table.
HBITMAP CreateDIBitmap(HDC dc, const BITMAPINFOHEADER* header, DWORD init, const void* bits, const BITMAPINFO* info,
                       UINT usage);
// 32 bits, bottom-up, sides below 2 made 1; 0 by 0 gives 1 x 1 of 1 bit.
HBITMAP CreateCompatibleBitmap(HDC dc, int width, int height);
// Sets entries of the colour table of the DC's bitmap; count.
UINT SetDIBColorTable(HDC dc, UINT start, UINT count, const RGBQUAD* colours);

HBRUSH CreateSolidBrush(COLORREF colour);
// A pattern of an 8 x 8 1-bit bitmap, else the pattern brush's colour.
HBRUSH CreatePatternBrush(HBITMAP bitmap);
HPEN CreatePen(int style, int width, COLORREF colour);
HPALETTE CreatePalette(const LOGPALETTE* palette);
// count, or 0 when an index passes the palette's entries.
UINT GetPaletteEntries(HPALETTE palette, UINT start, UINT count, PALETTEENTRY* entries);

// The system cursors by id (IDC_ARROW and the others); any other id or
// name is the module's cursor resource (LoadImageW), NULL when missing.
HCURSOR LoadCursorW(HINSTANCE instance, LPCWSTR name);
HCURSOR LoadCursorA(HINSTANCE instance, LPCSTR name);
BOOL DestroyCursor(HCURSOR cursor);
// The mouse position in screen coordinates; TRUE (FALSE for null).
BOOL GetCursorPos(POINT* position);

// Lists of images of one size; flags and counts are not used.
HIMAGELIST ImageList_Create(int width, int height, UINT flags, int initial, int grow);
BOOL ImageList_Destroy(HIMAGELIST list);
// The new image's index (the list retains the bitmaps); -1 on failure.
int ImageList_Add(HIMAGELIST list, HBITMAP image, HBITMAP mask);
// The mask colour is not used.
int ImageList_AddMasked(HIMAGELIST list, HBITMAP image, COLORREF mask);
// -1 removes every image; FALSE for an index outside the list.
BOOL ImageList_Remove(HIMAGELIST list, int index);
BOOL ImageList_GetImageInfo(HIMAGELIST list, int index, IMAGEINFO* info);
BOOL ImageList_GetIconSize(HIMAGELIST list, int* width, int* height);
// Copies the image whole to (x, y) in the DC; the mask and the style are
// not used. FALSE for an index outside the list.
BOOL ImageList_Draw(HIMAGELIST list, int index, HDC dc, int x, int y, UINT style);

// The main display's gamma ramp, red, green and blue, 0 to 65535: TRUE
// when it was read or set. The DC is not used.
BOOL GetDeviceGammaRamp(HDC dc, void* ramp);
BOOL SetDeviceGammaRamp(HDC dc, const void* ramp);
