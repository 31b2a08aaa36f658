// Shared by the text renderer's files: the glyph bitmaps of the glyph
// renderer, and fonts selected for the time of one rendering.
//
// Glyph bitmaps are 1-bit DIBs (index 0 black, index 1 white, set bits the
// glyph's ink), upright, as large as the glyph's black box, cached per
// font height and matrix for the character codes 0-255 in up to six lists.
#pragma once

#include "WinBitmap.h"
#include "WinFonts.h"
#include "WinGDIObjects.h"
#include "WinText.h"

namespace ctt {

// A TrueType-precision font of the face, height, width and weight,
// selected into the context while it lives.
class SelectedFont {
 public:
  SelectedFont(HDC dc, const char* face, int height, int width, int weight) : dc_(dc) {
    font_ = CreateFontA(height, width, 0, 0, weight, 0, 0, 0, 0, OUT_TT_PRECIS, 0, 0, 0, face);
    if (dc_ != nullptr && font_ != nullptr) previous_ = SelectObject(dc_, font_);
  }
  ~SelectedFont() {
    if (previous_ != nullptr) SelectObject(dc_, previous_);
    if (font_ != nullptr) DeleteObject(font_);
  }
  SelectedFont(const SelectedFont&) = delete;
  SelectedFont& operator=(const SelectedFont&) = delete;

  bool IsReady() const { return previous_ != nullptr; }
  // The font's text height; 0 when it is not selected.
  LONG Height() const {
    TEXTMETRICA metrics{};
    return IsReady() && GetTextMetricsA(dc_, &metrics) ? metrics.tmHeight : 0;
  }

 private:
  HDC dc_;
  HFONT font_ = nullptr;
  HGDIOBJ previous_ = nullptr;
};

// The glyph of the context's font through the matrix (whose eM22 has its
// integer part negated first, turning the renderer's bottom-up matrix
// upright), from the cache or made and cached; the metrics are filled.
// Null when the glyph cannot be made. Release it with freeCachedDib.
BITMAPINFOHEADER* getBitmap(HDC dc, UINT character, const MAT2& matrix, GLYPHMETRICS& metrics);
// Frees the glyph unless a cache list holds it.
void freeCachedDib(BITMAPINFOHEADER* glyph);
// The matrix the glyph calls are made with.
MAT2 UprightMatrix(const MAT2& matrix);

}  // namespace ctt
