// The game palette: 256 logical entries, 0-9 and 246-255 the system's
// static colours, 10-245 the game's own colours marked PC_NOCOLLAPSE. The
// tables these functions pass around are 256 colour entries (blue, green,
// red, 0) in blocks of the game allocator.
#pragma once

#include "WinBitmap.h"
#include "WinTypes.h"

// The first and last entries of the game's own colours.
constexpr int kGamePaletteFirst = 10;
constexpr int kGamePaletteLast = 245;

// A new table of count entries (count at least 256) holding the system
// palette's static colours in entries 0-9 and 246-255 and zeroes between;
// the entries the system does not report are the standard static colours.
// Null for a smaller count, when no DC of the desktop window can be had or
// when the allocation fails. Freed with memFree_rel.
RGBQUAD* palCopySystemPalette(int count);
// Copies the 8-bit DIB's colour entries first..last into the same places
// of the table: 1 (also when first > last copies nothing), or 0 for a null
// DIB or table, a DIB without a table of colour entries, or entries
// outside 0..255.
int palColorsFromDIB(const BITMAPINFOHEADER* dib, RGBQUAD* table, int first, int last);
// A logical palette of the table's 256 colours, first..last marked
// PC_NOCOLLAPSE; null for a null table or when the allocation fails.
HPALETTE palCreateCustomPalette(const RGBQUAD* table, int first, int last);
// The game palette in the order the application builds it: the system
// palette, then the game's colours 10-245 from the "PAL" bitmap, then the
// palette with those entries marked PC_NOCOLLAPSE. Null when the system
// palette or the palette cannot be had.
HPALETTE palCreateGamePalette(const BITMAPINFOHEADER* palBitmap);
// The game palette from the module's bitmap resource "PAL"; a module
// without one gives the palette of palCreateGamePalette(nullptr).
HPALETTE palCreateGamePaletteFromModule(HINSTANCE module);
