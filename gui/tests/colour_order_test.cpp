// One colour word through every road a colour takes to the screen: a GDI
// fill, a 24-bit DIB, an 8-bit DIB's colour entry copied into a 24-bit DIB,
// and an 8-bit DIB drawn through its colour entries. Each square must read
// back with GetPixel as the word it was drawn with (red in bits 16-23) and
// show the same colour in a screenshot of the window.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>

#include "WinDeviceContexts.h"
#include "WinDrawing.h"
#include "WinGDIObjects.h"
#include "dib_copy.h"
#include "dib_display.h"
#include "dib_test_support.h"
#include "png_reader.h"
#include "skinned_controls_test_support.h"

namespace guitest {
namespace {

constexpr int kSide = 10;
constexpr int kPitch = 20;
constexpr int kSquares = 4;

struct ColourCase {
  const char* name;
  COLORREF colour;
};

LRESULT CALLBACK PlainWindow(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return DefWindowProcA(window, message, wParam, lParam);
}

// An 8-bit DIB whose every pixel is index 1, entry 1 being the colour.
dibtest::Dib IndexedDib(COLORREF colour) {
  dibtest::Dib dib(dibCreateWithColors(kSide, kSide, 8));
  auto* entries = reinterpret_cast<RGBQUAD*>(dib.get() + 1);
  entries[1] = RGBQUAD{static_cast<BYTE>(colour), static_cast<BYTE>(colour >> 8), static_cast<BYTE>(colour >> 16), 0};
  FillDibWithColor(dib.get(), dibPixelBase(dib.get()), 1);
  return dib;
}

void DrawSquares(HDC dc, COLORREF colour) {
  const HBRUSH brush = CreateSolidBrush(colour);
  const RECT square{0, 0, kSide, kSide};
  Wyndle::FillRect(dc, &square, brush);
  DeleteObject(brush);

  dibtest::Dib wide(dibCreateWithColors(kSide, kSide, 24));
  dibFillWithColor(wide.get(), colour);
  dibDisplay(dc, kPitch, 0, kSide, kSide, 0, 0, wide.get());

  const dibtest::Dib indexed = IndexedDib(colour);
  dibtest::Dib copied(dibCreateWithColors(kSide, kSide, 24));
  dibTransCopyDIB(copied.get(), indexed.get(), 0, 0, 0, 0, kSide, kSide, 0);
  dibDisplay(dc, 2 * kPitch, 0, kSide, kSide, 0, 0, copied.get());

  dibDisplayRGB(dc, 3 * kPitch, 0, kSide, kSide, 0, 0, indexed.get());
}

class ColourOrderTest : public SkinnedControlsTest, public testing::WithParamInterface<ColourCase> {};

TEST_P(ColourOrderTest, EveryRoadShowsTheColourGetPixelReads) {
  const COLORREF colour = GetParam().colour;
  const HWND window = ShownTopWindow("ColourOrderWindow", PlainWindow, 120, 60);
  ASSERT_NE(window, nullptr);
  const HDC dc = GetDC(window);
  DrawSquares(dc, colour);
  for (int square = 0; square < kSquares; ++square) {
    EXPECT_EQ(Wyndle::GetPixel(dc, square * kPitch + kSide / 2, kSide / 2), colour) << "square " << square;
  }
  ReleaseDC(window, dc);

  const std::string shot = Path("colours.png");
  ASSERT_EQ(wshost::SaveWindowPng(Wyndle::GetWindowRef(window), shot), 0);
  const ReadPng png = ReadPngFile(shot);
  ASSERT_TRUE(png.ok);
  const std::size_t channels = png.colourType == PNG_COLOR_TYPE_RGB_ALPHA ? 4 : 3;
  const auto pixel = [&](std::uint32_t x, std::uint32_t y) {
    const std::uint8_t* at = png.bytes.data() + (std::size_t{y} * png.width + x) * channels;
    return COLORREF{static_cast<COLORREF>(at[0]) << 16 | static_cast<COLORREF>(at[1]) << 8 | at[2]};
  };
  // The first square's top-left corner: the first pixel of the colour.
  std::uint32_t left = png.width, top = png.height;
  for (std::uint32_t y = 0; y < png.height; ++y) {
    for (std::uint32_t x = 0; x < png.width; ++x) {
      if (pixel(x, y) == colour) {
        left = std::min(left, x);
        top = std::min(top, y);
      }
    }
  }
  ASSERT_LT(left + 3 * kPitch + kSide, png.width + 1) << "the colour is missing from the screenshot";
  for (int square = 0; square < kSquares; ++square) {
    EXPECT_EQ(pixel(left + square * kPitch + kSide / 2, top + kSide / 2), colour) << "square " << square;
  }
  DestroyWindow(window);
}

INSTANTIATE_TEST_SUITE_P(PureColours, ColourOrderTest,
                         testing::Values(ColourCase{"Red", 0xFF0000}, ColourCase{"Blue", 0x0000FF}),
                         [](const testing::TestParamInfo<ColourCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace guitest
