// The glyph bitmaps of the glyph renderer: 1-bit DIBs (index 0 black,
// index 1 white, set bits the glyph's ink), upright, as large as the
// glyph's black box, cached per font height and matrix for the character
// codes 0-255 in up to six lists.
#pragma once

#include "WinBitmap.h"
#include "WinFonts.h"

namespace ctt {

// The glyph of the context's font through the matrix (whose eM22 has its
// integer part negated first, turning the renderer's bottom-up matrix
// upright), from the cache or made and cached; the metrics are filled.
// Null when the glyph cannot be made. Release it with ReleaseGlyph.
BITMAPINFOHEADER* GetGlyph(HDC dc, UINT character, const MAT2& matrix, GLYPHMETRICS& metrics);
// Frees the glyph unless a cache list holds it.
void ReleaseGlyph(BITMAPINFOHEADER* glyph);
// The matrix the glyph calls are made with.
MAT2 UprightMatrix(const MAT2& matrix);

}  // namespace ctt
