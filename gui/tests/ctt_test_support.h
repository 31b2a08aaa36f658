// Helpers of the text renderer's tests: a memory DC with a font selected,
// DIB ownership, and the ink of 8-bit DIBs.
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "ctt_main.h"
#include "dib.h"
#include "WinDeviceContexts.h"
#include "WinGDIObjects.h"

namespace ctttest {

struct DibFree {
  void operator()(BITMAPINFOHEADER* dib) const { cttFreeDib(dib); }
};
using Dib = std::unique_ptr<BITMAPINFOHEADER, DibFree>;

// A memory DC with a font of the face and height selected while it lives.
class FontContext {
 public:
  FontContext(const char* face, int height, int width = 0)
      : dc_(CreateCompatibleDC(nullptr)),
        font_(CreateFontA(height, width, 0, 0, FW_NORMAL, 0, 0, 0, 0, OUT_TT_PRECIS, 0, 0, 0, face)),
        previous_(SelectObject(dc_, font_)) {}
  ~FontContext() {
    SelectObject(dc_, previous_);
    DeleteObject(font_);
    DeleteDC(dc_);
  }
  FontContext(const FontContext&) = delete;
  FontContext& operator=(const FontContext&) = delete;

  HDC dc() const { return dc_; }
  HFONT font() const { return font_; }
  TEXTMETRICA Metrics() const {
    TEXTMETRICA metrics{};
    EXPECT_TRUE(GetTextMetricsA(dc_, &metrics));
    return metrics;
  }

 private:
  HDC dc_;
  HFONT font_;
  HGDIOBJ previous_;
};

// The bounds of the pixels that are not 0 in an 8-bit DIB (from the top,
// right and bottom exclusive); all 0 for a DIB without ink.
struct Ink {
  int left = 0, top = 0, right = 0, bottom = 0;
};
inline Ink InkOf(BITMAPINFOHEADER* dib) {
  Ink ink{dib->biWidth, dib->biHeight, 0, 0};
  for (int y = 0; y < dib->biHeight; ++y) {
    for (int x = 0; x < dib->biWidth; ++x) {
      if (*dibGetPixelAddress(dib, x, y) == 0) continue;
      ink = Ink{std::min(ink.left, x), std::min(ink.top, y), std::max(ink.right, x + 1), std::max(ink.bottom, y + 1)};
    }
  }
  return ink.right == 0 ? Ink{} : ink;
}

// The renderer's matrix of upright, unscaled glyphs.
inline MAT2 Upright() {
  MAT2 matrix;
  cttSetMat(&matrix, 1.0, 1.0, 0, 0);
  return matrix;
}

// An 8-bit pattern of the size filled with the index.
inline Dib Pattern(int width, int height, std::uint8_t index) {
  Dib pattern(dibCreateWithColors(width, height, 8));
  dibFillWithColor(pattern.get(), index);
  return pattern;
}

}  // namespace ctttest
