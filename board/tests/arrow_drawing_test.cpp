// DrawArrow on a 32-bit DIB section: the dotted arrow's single head, the
// pens of the move arrows (263 white, 262 black) and the knight's quarter
// ellipse. Colours are read back with GetPixel (0x00BBGGRR).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "WinDeviceContexts.h"
#include "WinDrawing.h"
#include "WinGDI.h"
#include "WinGDIObjects.h"
#include "board_arrows.h"

namespace {

constexpr int kSide = 200;
constexpr std::uint32_t kBackground = 0x00404040;  // grey reads the same both ways
constexpr std::uint32_t kInner = 0x00BF0000;  // blue 191

// Each test draws on its own 200 x 200 memory bitmap. InitArrows comes before any DrawArrow, and
// DestroyArrows follows once the test has finished drawing.
class ArrowDrawingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    InitArrows();
    dc_ = CreateCompatibleDC(nullptr);
    BITMAPINFO info{};
    // The negative height makes the bitmap top-down, so y grows downward as in the drawing calls.
    // At 32 bits a pixel the rows have no padding, and one fill of kSide * kSide values covers the
    // picture.
    info.bmiHeader = BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), kSide, -kSide, 1, 32, 0, 0, 0, 0, 0, 0};
    bitmap_ = CreateDIBSection(dc_, &info, DIB_RGB_COLORS, reinterpret_cast<void**>(&pixels_), nullptr, 0);
    ASSERT_NE(pixels_, nullptr);
    SelectObject(dc_, bitmap_);
    std::fill(pixels_, pixels_ + kSide * kSide, kBackground);
  }
  void TearDown() override {
    // The DC goes first because GDI does not delete a bitmap that is still selected into a DC.
    DeleteDC(dc_);
    DeleteObject(bitmap_);
    DestroyArrows();
  }
  std::uint32_t At(int x, int y) const { return Wyndle::GetPixel(dc_, x, y) & 0xFFFFFF; }
  // The pixel near (x, y) that differs most from the background.
  bool Drawn(int x, int y) const {
    // The search covers the 3 x 3 pixels around the point, so a curve rounded one pixel aside
    // still counts as drawn.
    for (int dy = -1; dy <= 1; ++dy)
      for (int dx = -1; dx <= 1; ++dx)
        if (At(x + dx, y + dy) != kBackground) return true;
    return false;
  }

  HDC dc_ = nullptr;
  HBITMAP bitmap_ = nullptr;
  std::uint32_t* pixels_ = nullptr;
};

TEST_F(ArrowDrawingTest, ADottedArrowHasOneHead) {
  DrawArrow(dc_, 0, POINT{20, 100}, POINT{180, 100}, false);
  EXPECT_EQ(At(180, 100), kInner) << "the head's inner circle at the to end";
  EXPECT_NE(At(20, 100), kInner) << "no head at the from end";
  EXPECT_NE(At(20, 97), At(180, 97)) << "the from end has no outer circle either";
  DrawArrow(dc_, 1, POINT{20, 150}, POINT{180, 150}, false);
  EXPECT_EQ(At(20, 150), kInner) << "any other kind has both heads";
  EXPECT_EQ(At(180, 150), kInner);
  EXPECT_EQ(At(100, 150), 0xE7D194u) << "light blue";
}

TEST_F(ArrowDrawingTest, MoveArrowsDrawWhiteAndBlack) {
  const struct {
    int kind;
    std::uint32_t colour;
  } kinds[] = {{263, 0xFEFEFE}, {262, 0x010101}, {7, 0xFEFEFE}, {6, 0x010101}};
  for (const auto& k : kinds) {
    // The kinds share one bitmap, so it is cleared each time; otherwise the previous arrow's
    // pixels could meet the checks.
    std::fill(pixels_, pixels_ + kSide * kSide, kBackground);
    DrawArrow(dc_, k.kind, POINT{20, 100}, POINT{180, 100}, false);
    EXPECT_EQ(At(100, 100), k.colour) << "the line of kind " << k.kind;
    EXPECT_EQ(At(24, 100), k.colour) << "the head at the from end of kind " << k.kind;
    EXPECT_EQ(At(176, 100), k.colour) << "the head at the to end of kind " << k.kind;
  }
}

TEST_F(ArrowDrawingTest, TheKnightArcFollowsItsEllipse) {
  DrawArrow(dc_, 3, POINT{100, 100}, POINT{150, 125}, true);
  // The quarter of the ellipse centred (100, 125) with radii 50 and 25.
  for (int degrees : {20, 45, 70}) {
    const double radians = degrees * 3.14159265358979 / 180.0;
    // Adding 0.5 before the cast rounds to the nearest pixel. At 45 degrees x is 100 + 35.36,
    // giving 135, and y is 125 - 17.68, giving 107.
    const int x = static_cast<int>(100 + 50 * std::cos(radians) + 0.5);
    const int y = static_cast<int>(125 - 25 * std::sin(radians) + 0.5);
    EXPECT_TRUE(Drawn(x, y)) << degrees << " degrees: " << x << "," << y;
  }
  // The chord from (100, 100) to (150, 125) passes here, while the arc at x 125 runs about ten
  // pixels higher, near y 103.
  EXPECT_FALSE(Drawn(125, 113)) << "not the straight line between the ends";
  EXPECT_FALSE(Drawn(60, 120)) << "not the other quarters";
}

}  // namespace
