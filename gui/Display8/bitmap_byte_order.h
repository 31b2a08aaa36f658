// The one conversion of a packed DIB's pixels from the order of bitmap files
// and resources to the order in memory, for a DIB whose header is already in
// the machine's byte order: 24-bit pixels go from blue, green, red to red,
// green, blue; 16- and 32-bit pixels from little-endian words to the
// machine's words. The colour table and the header stay as they are; 8-bit
// DIBs and null are left alone.
#pragma once

#include "WinBitmap.h"

void SwapBitmapBigHeaderLittleData(BITMAPINFOHEADER* dib);
