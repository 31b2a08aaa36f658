// Helpers of the drawing and blit tests: a memory DC over a small DIB of a
// chosen depth and row order, whose pixels read back as rows of characters
// through a colour legend, and GDI objects that release themselves.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "CHBitmap.h"
#include "CHDeviceContext.h"
#include "CHGdiObjects.h"
#include "WinDeviceContexts.h"
#include "gdi_test_support.h"

namespace gditest {

// The legend of the pictures: colour words and their characters.
constexpr COLORREF kBlack = 0x000000, kWhite = 0xFFFFFF, kRed = 0xFF0000, kGreen = 0x00FF00, kBlue = 0x0000FF,
                   kYellow = 0xFFFF00;
inline char LegendOf(COLORREF colour) {
  switch (colour & 0xFFFFFF) {
    case kBlack: return 'K';
    case kWhite: return '.';
    case kRed: return 'R';
    case kGreen: return 'G';
    case kBlue: return 'B';
    case kYellow: return 'Y';
    default: return '?';
  }
}
inline COLORREF ColourOf(char legend) {
  switch (legend) {
    case 'K': return kBlack;
    case 'R': return kRed;
    case 'G': return kGreen;
    case 'B': return kBlue;
    case 'Y': return kYellow;
    default: return kWhite;
  }
}

// A picture as rows of legend characters, top row first.
using Picture = std::vector<std::string>;

// A GDI object owned by the test (the DC keeps its own reference while the
// object is selected).
template <typename Object>
struct Owned {
  template <typename... Arguments>
  explicit Owned(Arguments... arguments) : object(new Object(arguments...)) {}
  ~Owned() { object->Release(); }
  Owned(const Owned&) = delete;
  Owned& operator=(const Owned&) = delete;
  Object* operator->() const { return object; }
  template <typename Handle>
  Handle handle() const {
    return static_cast<Handle>(object->GetHandle());
  }
  Object* object;
};

// A memory DC with its own DIB (32, 16, 8 or 1 bits) whose colour table
// holds the legend's colours (1 bit: black and white; image buffers read a
// set bit as the first entry, as QuickDraw draws it black).
class Canvas {
 public:
  Canvas(int width, int height, WORD bitCount = 32, bool bottomUp = true) {
    BitmapInfo info(width, bottomUp ? height : -height, bitCount);
    const COLORREF table[] = {kBlack, kWhite, kRed, kGreen, kBlue, kYellow};
    for (size_t i = 0; i < (bitCount == 1 ? 2u : std::size(table)); ++i) {
      info.SetColour(i, table[i] >> 16 & 0xFF, table[i] >> 8 & 0xFF, table[i] & 0xFF);
    }
    bitmap_ = new CHBitmap(info.Get(), nullptr, true, nullptr, nullptr, 0, 4);
    dc_ = CreateCompatibleDC(nullptr);
    context()->SetBitmap(bitmap_);
  }
  ~Canvas() {
    DeleteDC(dc_);
    bitmap_->Release();
  }
  Canvas(const Canvas&) = delete;
  Canvas& operator=(const Canvas&) = delete;

  HDC dc() const { return dc_; }
  CHDeviceContext* context() const { return CHDeviceContext::FromHandle(dc_); }
  CHBitmap* bitmap() const { return bitmap_; }
  int width() const { return static_cast<int>(bitmap_->GetWidth()); }
  int height() const { return static_cast<int>(bitmap_->GetHeight()); }

  // The colour (0xRRGGBB) of the pixel, y counted from the top.
  COLORREF At(int x, int y) const {
    std::vector<uint32_t> row(bitmap_->GetWidth());
    bitmap_->ReadRowColours(MemoryRow(y), row.data());
    return row[static_cast<size_t>(x)] & 0xFFFFFF;
  }
  Picture Read() const {
    Picture picture;
    std::vector<uint32_t> row(bitmap_->GetWidth());
    for (int y = 0; y < height(); ++y) {
      bitmap_->ReadRowColours(MemoryRow(y), row.data());
      std::string line;
      for (uint32_t colour : row) line += LegendOf(colour);
      picture.push_back(line);
    }
    return picture;
  }
  // Sets every pixel from the picture (same size).
  void Write(const Picture& picture) {
    std::vector<uint32_t> row(bitmap_->GetWidth());
    for (int y = 0; y < height(); ++y) {
      for (int x = 0; x < width(); ++x) row[static_cast<size_t>(x)] = 0xFF000000u | ColourOf(picture[y][x]);
      bitmap_->WriteRowColours(MemoryRow(y), row.data());
    }
  }
  void Fill(char legend) { Write(Picture(static_cast<size_t>(height()), std::string(static_cast<size_t>(width()), legend))); }

 private:
  uint32_t MemoryRow(int y) const {
    return bitmap_->IsBottomUp() ? bitmap_->GetHeight() - 1 - static_cast<uint32_t>(y) : static_cast<uint32_t>(y);
  }
  CHBitmap* bitmap_;
  HDC dc_;
};

}  // namespace gditest
