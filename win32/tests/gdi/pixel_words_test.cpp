// Colour words through bitmaps of every depth the game makes: DIB sections
// of 8, 16, 24 and 32 bits in both row orders and compatible bitmaps. Pixels
// written into the bits in the Windows memory layout read back with GetPixel
// as colour words 0x00RRGGBB, and colours drawn through the DC land in the
// bits in that layout and read back unchanged.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <ostream>
#include <string>
#include <vector>

#include "WinDeviceContexts.h"
#include "WinDrawing.h"
#include "WinGDIObjects.h"
#include "WinRegions.h"
#include "gdi_test_support.h"

namespace gditest {
namespace {

enum class Kind { kDIBSection, kCompatible };

struct Surface {
  const char* name;
  Kind kind;
  WORD bitCount;
  bool bottomUp;
};

void PrintTo(const Surface& surface, std::ostream* out) { *out << surface.name; }

const Surface kSurfaces[] = {
    {"Section8BottomUp", Kind::kDIBSection, 8, true},   {"Section8TopDown", Kind::kDIBSection, 8, false},
    {"Section16BottomUp", Kind::kDIBSection, 16, true}, {"Section16TopDown", Kind::kDIBSection, 16, false},
    {"Section24BottomUp", Kind::kDIBSection, 24, true}, {"Section24TopDown", Kind::kDIBSection, 24, false},
    {"Section32BottomUp", Kind::kDIBSection, 32, true}, {"Section32TopDown", Kind::kDIBSection, 32, false},
    {"Compatible", Kind::kCompatible, 32, true},
};

// Colours every depth holds exactly (16 bits keep only 0 and 255 of a channel
// through a round trip; 8 bits hold them in the colour table).
const COLORREF kColours[] = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFF00, 0xFF00FF, 0x00FFFF, 0xFFFFFF, 0x000000};

constexpr int kWidth = 5, kHeight = 3;

// The pixel in the Windows memory layout of the depth: a colour-table index,
// a little-endian 5-5-5 word, or blue-green-red bytes (the first three bytes
// of a little-endian 0x00RRGGBB word; its top byte holds no colour).
std::vector<uint8_t> WindowsPixel(WORD bitCount, COLORREF colour) {
  const uint8_t red = colour >> 16 & 0xFF, green = colour >> 8 & 0xFF, blue = colour & 0xFF;
  switch (bitCount) {
    case 8:
      for (size_t i = 0; i < std::size(kColours); ++i) {
        if (kColours[i] == colour) return {static_cast<uint8_t>(i)};
      }
      return {};
    case 16: {
      const uint16_t word = static_cast<uint16_t>((red >> 3) << 10 | (green >> 3) << 5 | blue >> 3);
      return {static_cast<uint8_t>(word & 0xFF), static_cast<uint8_t>(word >> 8)};
    }
    default: return {blue, green, red};
  }
}

class PixelWordsTest : public testing::TestWithParam<Surface> {
 protected:
  void SetUp() override {
    const Surface& surface = GetParam();
    dc_ = CreateCompatibleDC(nullptr);
    if (surface.kind == Kind::kCompatible) {
      bitmap_ = CreateCompatibleBitmap(dc_, kWidth, kHeight);
    } else {
      const DWORD tableSize = surface.bitCount == 8 ? std::size(kColours) : 0;
      BitmapInfo info(kWidth, surface.bottomUp ? kHeight : -kHeight, surface.bitCount, tableSize);
      for (size_t i = 0; i < std::size(kColours); ++i) {
        info.SetColour(i, kColours[i] >> 16 & 0xFF, kColours[i] >> 8 & 0xFF, kColours[i] & 0xFF);
      }
      void* bits = nullptr;
      bitmap_ = CreateDIBSection(dc_, info.Get(), DIB_RGB_COLORS, &bits, nullptr, 0);
    }
    ASSERT_NE(bitmap_, nullptr);
    DIBSECTION section{};
    ASSERT_EQ(GetObjectA(bitmap_, sizeof section, &section), static_cast<int>(sizeof section));
    bits_ = static_cast<uint8_t*>(section.dsBm.bmBits);
    rowBytes_ = section.dsBm.bmWidthBytes;
    pixelBytes_ = section.dsBm.bmBitsPixel / 8;
    bottomUp_ = section.dsBmih.biHeight >= 0;
    SelectObject(dc_, bitmap_);
  }
  void TearDown() override {
    DeleteDC(dc_);
    DeleteObject(bitmap_);
  }
  // The bytes of pixel (x, y), y counted from the top.
  uint8_t* PixelBytes(int x, int y) const {
    const int row = bottomUp_ ? kHeight - 1 - y : y;
    return bits_ + static_cast<size_t>(row) * rowBytes_ + static_cast<size_t>(x) * pixelBytes_;
  }
  // The colour bytes of pixel (x, y).
  std::vector<uint8_t> Stored(int x, int y) const {
    return {PixelBytes(x, y), PixelBytes(x, y) + std::min(pixelBytes_, 3)};
  }
  WORD Depth() const { return static_cast<WORD>(pixelBytes_ * 8); }

  HDC dc_ = nullptr;
  HBITMAP bitmap_ = nullptr;
  uint8_t* bits_ = nullptr;
  int rowBytes_ = 0;
  int pixelBytes_ = 0;
  bool bottomUp_ = true;
};

TEST_P(PixelWordsTest, BitsWrittenInWindowsLayoutReadBackAsColourWords) {
  for (COLORREF colour : kColours) {
    const std::vector<uint8_t> pixel = WindowsPixel(Depth(), colour);
    std::memcpy(PixelBytes(1, 2), pixel.data(), pixel.size());
    EXPECT_EQ(Wyndle::GetPixel(dc_, 1, 2), colour) << std::hex << "colour 0x" << colour;
  }
  // A colour whose channels differ, where the depth keeps them all.
  if (Depth() == 24 || Depth() == 32) {
    const uint8_t pixel[3] = {0x56, 0x34, 0x12};
    std::memcpy(PixelBytes(4, 0), pixel, sizeof pixel);
    EXPECT_EQ(Wyndle::GetPixel(dc_, 4, 0), 0x123456u);
  }
}

TEST_P(PixelWordsTest, ColoursDrawnLandInWindowsLayoutAndReadBackUnchanged) {
  int x = 0;
  for (COLORREF colour : kColours) {
    const HBRUSH brush = CreateSolidBrush(colour);
    const RECT pixel{x % kWidth, 1, x % kWidth + 1, 2};
    Wyndle::FillRect(dc_, &pixel, brush);
    DeleteObject(brush);
    EXPECT_EQ(Wyndle::GetPixel(dc_, pixel.left, 1), colour) << std::hex << "colour 0x" << colour;
    EXPECT_EQ(Stored(pixel.left, 1), WindowsPixel(Depth(), colour)) << std::hex << "colour 0x" << colour;
    ++x;
  }
}

INSTANTIATE_TEST_SUITE_P(Depths, PixelWordsTest, testing::ValuesIn(kSurfaces),
                         [](const testing::TestParamInfo<Surface>& info) { return std::string(info.param.name); });

// Drawing on a 24-bit section goes through a 32-bit copy of the area it
// touches, four pixels at a time where rows are long enough: a line across
// the top row converts all three rows there and back, and every pixel off
// the line keeps its bytes exactly, for rows of every length around the
// four-pixel steps.
TEST(PixelWords24, DrawingKeepsTheBytesOfPixelsItDoesNotPaint) {
  constexpr int kRows = 3;
  for (int width = 1; width <= 21; ++width) {
    HDC dc = CreateCompatibleDC(nullptr);
    BitmapInfo info(width, kRows, 24, 0);
    void* bits = nullptr;
    HBITMAP section = CreateDIBSection(dc, info.Get(), DIB_RGB_COLORS, &bits, nullptr, 0);
    ASSERT_NE(section, nullptr);
    const size_t rowBytes = (static_cast<size_t>(width) * 3 + 3) & ~size_t{3};
    auto* bytes = static_cast<uint8_t*>(bits);
    for (size_t i = 0; i < rowBytes * kRows; ++i) bytes[i] = static_cast<uint8_t>(i * 37 + 11);
    const std::vector<uint8_t> before(bytes, bytes + rowBytes * kRows);
    HGDIOBJ previous = SelectObject(dc, section);
    HPEN pen = CreatePen(PS_SOLID, 1, 0x030201);  // a colour word: blue 1, green 2, red 3 in memory
    HGDIOBJ previousPen = SelectObject(dc, pen);
    MoveToEx(dc, 0, 0, nullptr);
    Wyndle::LineTo(dc, width, 0);
    GdiFlush();
    for (int y = 0; y < kRows; ++y) {
      const size_t row = static_cast<size_t>(kRows - 1 - y) * rowBytes;  // bottom-up
      for (int x = 0; x < width; ++x) {
        const uint8_t* pixel = bytes + row + 3 * static_cast<size_t>(x);
        const std::vector<uint8_t> got(pixel, pixel + 3);
        const std::vector<uint8_t> expected =
            y == 0 ? std::vector<uint8_t>{1, 2, 3} : std::vector<uint8_t>(before.begin() + (pixel - bytes),
                                                                          before.begin() + (pixel - bytes) + 3);
        ASSERT_EQ(got, expected) << "width " << width << " pixel " << x << "," << y;
      }
    }
    SelectObject(dc, previousPen);
    SelectObject(dc, previous);
    DeleteObject(pen);
    DeleteObject(section);
    DeleteDC(dc);
  }
}

// A frame drawn on a 24-bit section converts only its ring, not the inside
// it leaves alone: the ring takes the brush's colour and every other pixel,
// inside included, keeps its bytes, for frames of several widths, one too
// wide for any inside, one cut by the section's edge, in both row orders.
TEST(PixelWords24, AFrameOfARectanglePaintsItsRingAndKeepsEveryOtherByte) {
  constexpr int kWidth = 23, kHeight = 19;
  const struct {
    RECT frame;
    int width;
    bool bottomUp;
  } cases[] = {{{3, 2, 17, 15}, 1, true},  {{3, 2, 17, 15}, 4, true},  {{3, 2, 17, 15}, 4, false},
               {{5, 5, 12, 11}, 3, true},  {{-4, 6, 9, 25}, 2, false}, {{1, 1, 22, 18}, 6, true}};
  for (const auto& c : cases) {
    HDC dc = CreateCompatibleDC(nullptr);
    BitmapInfo info(kWidth, c.bottomUp ? kHeight : -kHeight, 24, 0);
    void* bits = nullptr;
    HBITMAP section = CreateDIBSection(dc, info.Get(), DIB_RGB_COLORS, &bits, nullptr, 0);
    ASSERT_NE(section, nullptr);
    const size_t rowBytes = (size_t{kWidth} * 3 + 3) & ~size_t{3};
    auto* bytes = static_cast<uint8_t*>(bits);
    for (size_t i = 0; i < rowBytes * kHeight; ++i) bytes[i] = static_cast<uint8_t>(i * 37 + 11);
    const std::vector<uint8_t> before(bytes, bytes + rowBytes * kHeight);
    HGDIOBJ previous = SelectObject(dc, section);
    HBRUSH brush = CreateSolidBrush(0x030201);  // blue 1, green 2, red 3 in memory
    HRGN region = CreateRectRgn(c.frame.left, c.frame.top, c.frame.right, c.frame.bottom);
    Wyndle::FrameRgn(dc, region, brush, c.width, c.width);
    GdiFlush();
    const auto inside = [](const RECT& r, int x, int y) { return x >= r.left && x < r.right && y >= r.top && y < r.bottom; };
    const RECT hole{c.frame.left + c.width, c.frame.top + c.width, c.frame.right - c.width, c.frame.bottom - c.width};
    for (int y = 0; y < kHeight; ++y) {
      const size_t row = static_cast<size_t>(c.bottomUp ? kHeight - 1 - y : y) * rowBytes;
      for (int x = 0; x < kWidth; ++x) {
        const size_t at = row + 3 * static_cast<size_t>(x);
        const std::vector<uint8_t> got(bytes + at, bytes + at + 3);
        const std::vector<uint8_t> expected = inside(c.frame, x, y) && !inside(hole, x, y)
                                                  ? std::vector<uint8_t>{1, 2, 3}
                                                  : std::vector<uint8_t>(before.begin() + at, before.begin() + at + 3);
        ASSERT_EQ(got, expected) << "frame width " << c.width << " bottom-up " << c.bottomUp << " pixel " << x << ","
                                 << y;
      }
    }
    SelectObject(dc, previous);
    DeleteObject(region);
    DeleteObject(brush);
    DeleteObject(section);
    DeleteDC(dc);
  }
}

// An arc drawn on a 24-bit section leaves the middle of its oval out of the
// conversion: every pixel equals the same arc drawn on a 32-bit section (no
// conversion), for thin and thick pens, round and flat ovals, quarter, half
// and nearly whole arcs, and one partly off the section.
TEST(PixelWords24, AnArcPaintsAsOnA32BitSection) {
  constexpr int kWidth = 61, kHeight = 53;
  const struct {
    RECT box;
    POINT start, end;
    int pen;
  } cases[] = {{{4, 4, 56, 48}, {56, 26}, {30, 4}, 1},   {{4, 4, 56, 48}, {30, 48}, {30, 4}, 5},
               {{10, 2, 40, 51}, {40, 26}, {39, 30}, 3}, {{-20, 10, 40, 90}, {40, 50}, {10, 10}, 5},
               {{20, 20, 31, 29}, {31, 24}, {20, 24}, 2}};
  const auto draw = [&](WORD bitCount, const auto& c, std::vector<COLORREF>& colours) {
    HDC dc = CreateCompatibleDC(nullptr);
    BitmapInfo info(kWidth, kHeight, bitCount, 0);
    void* bits = nullptr;
    HBITMAP section = CreateDIBSection(dc, info.Get(), DIB_RGB_COLORS, &bits, nullptr, 0);
    ASSERT_NE(section, nullptr);
    HGDIOBJ previous = SelectObject(dc, section);
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x) SetPixel(dc, x, y, static_cast<COLORREF>((x * 7 + y * 13) * 0x010305 & 0xFFFFFF));
    HPEN pen = CreatePen(PS_SOLID, c.pen, 0x030201);
    HGDIOBJ previousPen = SelectObject(dc, pen);
    Arc(dc, c.box.left, c.box.top, c.box.right, c.box.bottom, c.start.x, c.start.y, c.end.x, c.end.y);
    GdiFlush();
    colours.clear();
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x) colours.push_back(Wyndle::GetPixel(dc, x, y));
    SelectObject(dc, previousPen);
    SelectObject(dc, previous);
    DeleteObject(pen);
    DeleteObject(section);
    DeleteDC(dc);
  };
  for (const auto& c : cases) {
    std::vector<COLORREF> deep, packed;
    draw(32, c, deep);
    draw(24, c, packed);
    ASSERT_EQ(packed.size(), deep.size());
    for (size_t i = 0; i < deep.size(); ++i) {
      ASSERT_EQ(packed[i], deep[i]) << "arc in " << c.box.left << "," << c.box.top << " pen " << c.pen << " pixel "
                                    << i % kWidth << "," << i / kWidth;
    }
  }
}

}  // namespace
}  // namespace gditest
