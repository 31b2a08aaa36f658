// The pen's modes and patterns, ovals, arcs, painted and framed regions,
// GetCPixel and the pixel-combining copies, drawn into a small 32-bit world.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "QDHost.h"
#include "QDShapes.h"
#include "QDTransfer.h"
#include "QuickDraw.h"

namespace {

constexpr uint32_t kWhite = 0xFFFFFFFFu, kBlack = 0xFF000000u;

class PenShapes : public ::testing::Test {
 protected:
  void SetUp() override {
    const Rect bounds{0, 0, kHeight, kWidth};
    ASSERT_EQ(NewGWorld(&world, 32, &bounds, nullptr, nullptr, 0), 0);
    SetGWorld(world, nullptr);
    EraseRect(&bounds);
  }
  void TearDown() override {
    SetGWorld(nullptr, nullptr);
    DisposeGWorld(world);
  }
  uint32_t At(int h, int v) const {
    PixMapHandle pixMap = GetGWorldPixMap(world);
    const auto* row = static_cast<const uint8_t*>(GetPixBaseAddr(pixMap)) + static_cast<size_t>(v) * GetPixRowBytes(pixMap);
    return reinterpret_cast<const uint32_t*>(row)[h];
  }
  // The rows as '#' for black and '.' for white ('?' otherwise).
  std::vector<std::string> Rows(int top, int bottom, int left, int right) const {
    std::vector<std::string> rows;
    for (int v = top; v < bottom; ++v) {
      std::string row;
      for (int h = left; h < right; ++h) row += At(h, v) == kBlack ? '#' : At(h, v) == kWhite ? '.' : '?';
      rows.push_back(row);
    }
    return rows;
  }
  int CountBlack(int top, int bottom, int left, int right) const {
    int count = 0;
    for (int v = top; v < bottom; ++v) {
      for (int h = left; h < right; ++h) count += At(h, v) == kBlack;
    }
    return count;
  }
  static constexpr int16_t kWidth = 48, kHeight = 40;
  GWorldPtr world = nullptr;
};

TEST_F(PenShapes, PatternsPaintForegroundAndBackgroundAndXorComplementsUnderSetBits) {
  Pattern grey{};
  PenPat(GetQDGlobalsDarkGray(&grey));
  const Rect rect{0, 0, 2, 8};
  PaintRect(&rect);
  EXPECT_EQ(Rows(0, 2, 0, 8), (std::vector<std::string>{".###.###", "##.###.#"}));
  PenNormal();
  PenMode(patXor);
  PaintRect(&rect);
  EXPECT_EQ(Rows(0, 2, 0, 8), (std::vector<std::string>{"#...#...", "..#...#."}));
  PenPat(&grey);
  PaintRect(&rect);
  EXPECT_EQ(Rows(0, 1, 0, 8), (std::vector<std::string>{"########"}));
  PenNormal();
  PaintRect(&rect);
  EXPECT_EQ(Rows(0, 1, 0, 8), (std::vector<std::string>{"########"})) << "PenNormal paints in patCopy";
}

TEST_F(PenShapes, OvalsAreSymmetricInsideTheirRectangleWithTheirArea) {
  const Rect rect{4, 6, 34, 46};  // 40 x 30
  PaintOval(&rect);
  EXPECT_EQ(CountBlack(0, 4, 0, kWidth) + CountBlack(34, kHeight, 0, kWidth) + CountBlack(0, kHeight, 0, 6), 0);
  for (int v = 4; v < 34; ++v) {
    for (int h = 6; h < 46; ++h) ASSERT_EQ(At(h, v), At(51 - h, v)) << h << "," << v;
  }
  const double area = 3.14159265 * 20 * 15;
  EXPECT_NEAR(CountBlack(0, kHeight, 0, kWidth), area, area * 0.02);
}

TEST_F(PenShapes, FramesAreThePensSizeDeep) {
  const Rect rect{4, 6, 34, 46};
  PenSize(3, 3);
  FrameOval(&rect);
  EXPECT_EQ(Rows(19, 20, 6, 10), (std::vector<std::string>{"###."}));
  EXPECT_EQ(At(26, 19), kWhite);
  PenNormal();

  const Rect area{0, 0, 6, 6};
  RgnHandle region = NewRgn();
  RectRgn(region, &area);
  EraseRect(&area);
  PenSize(2, 1);
  FrameRgn(region);
  EXPECT_EQ(Rows(0, 3, 0, 6), (std::vector<std::string>{"######", "##..##", "##..##"}));
  DisposeRgn(region);
}

// The pen belongs to its port: ports made one after another where disposed
// ones stood (the allocator hands the same memory back) each start with the
// one-pixel pen, whatever their predecessors set.
TEST(PortPen, ANewPortStartsWithTheOnePixelPenWhereverItIsMade) {
  for (int round = 0; round < 8; ++round) {
    CGrafPtr port = CreateNewPort();
    ASSERT_NE(port, nullptr);
    Point size{};
    GetPortPenSize(port, &size);
    EXPECT_EQ(size.h, 1) << "round " << round;
    EXPECT_EQ(size.v, 1) << "round " << round;
    SetPort(port);
    PenSize(7, 5);
    MoveTo(9, 9);
    SetPort(nullptr);
    DisposePort(port);
  }
}

TEST_F(PenShapes, ArcsKeepToTheirAnglesClockwiseFromTwelve) {
  const Rect rect{0, 0, 40, 40};
  FrameArc(&rect, 90, -90);  // three o'clock back to twelve
  EXPECT_GT(CountBlack(0, 20, 20, 40), 20);
  EXPECT_EQ(CountBlack(0, 40, 0, 20) + CountBlack(20, 40, 20, 40), 0);
  EraseRect(&rect);
  FrameArc(&rect, 180, 90);  // six o'clock to nine
  EXPECT_GT(CountBlack(20, 40, 0, 20), 20);
  EXPECT_EQ(CountBlack(0, 20, 0, 40) + CountBlack(20, 40, 20, 40), 0);
  EraseRect(&rect);
  FrameArc(&rect, 0, 0);
  EXPECT_EQ(CountBlack(0, 40, 0, 40), 0);
}

// The arc is the oval's frame cut to the pixels whose centre's angle, taken
// on the oval squeezed to a circle, lies from the start through the arc
// (ends included): checked pixel by pixel against that rule for arcs of
// every kind, round and flat, even and odd boxes, thin and wide pens.
TEST_F(PenShapes, ArcsAreTheFramePixelsWhoseAngleLiesOnTheArc) {
  struct Case {
    Rect rect;
    int16_t start, arc, pen;
  };
  const Case cases[] = {
      {{0, 0, 40, 40}, 0, 90, 1},     {{0, 0, 40, 40}, 45, 45, 3},    {{1, 2, 38, 31}, 90, 180, 2},
      {{0, 0, 40, 48}, 270, 90, 3},   {{3, 5, 36, 44}, 350, 20, 1},   {{0, 0, 39, 47}, 10, 200, 3},
      {{0, 0, 40, 40}, 0, 359, 1},    {{0, 0, 40, 40}, -45, 90, 2},   {{2, 1, 37, 46}, 135, -181, 3},
      {{0, 0, 20, 48}, 180, 1, 3},    {{0, 0, 40, 40}, 0, 360, 1},    {{0, 0, 33, 33}, 45, 270, 4},
      {{5, 5, 35, 35}, -90, -90, 3},  {{0, 0, 40, 24}, 30, 300, 2},   {{0, 0, 40, 40}, 720, 45, 1},
  };
  constexpr double kPi = 3.14159265358979323846;
  for (const Case& c : cases) {
    PenSize(c.pen, c.pen);
    const Rect all{0, 0, kHeight, kWidth};
    EraseRect(&all);
    FrameOval(&c.rect);
    const std::vector<std::string> frame = Rows(0, kHeight, 0, kWidth);
    const double width = c.rect.right - c.rect.left, height = c.rect.bottom - c.rect.top;
    const double cx = (c.rect.left + c.rect.right) / 2.0, cy = (c.rect.top + c.rect.bottom) / 2.0;
    std::vector<std::string> expected = frame;
    for (int v = 0; v < kHeight; ++v) {
      for (int h = 0; h < kWidth; ++h) {
        if (frame[v][h] != '#') continue;
        const double angle = std::atan2((h + 0.5 - cx) / width, (cy - v - 0.5) / height) * 180.0 / kPi;
        const double from = c.arc >= 0 ? c.start : c.start + c.arc;
        const double into = std::fmod(std::fmod(angle - from, 360.0) + 360.0, 360.0);
        const bool on = c.arc >= 360 || c.arc <= -360 || into <= std::abs(c.arc);
        if (!on) expected[v][h] = '.';
      }
    }
    EraseRect(&all);
    FrameArc(&c.rect, c.start, c.arc);
    EXPECT_EQ(Rows(0, kHeight, 0, kWidth), expected) << "start " << c.start << " arc " << c.arc << " pen " << c.pen;
  }
  PenSize(1, 1);
}

TEST_F(PenShapes, GetCPixelReadsThePortAndWhiteOutside) {
  const RGBColor red{0xFFFF, 0, 0};
  RGBForeColor(&red);
  const Rect pixel{2, 3, 3, 4};
  PaintRect(&pixel);
  RGBColor colour{};
  GetCPixel(3, 2, &colour);
  EXPECT_EQ(colour, red);
  GetCPixel(kWidth, 0, &colour);
  EXPECT_EQ(colour, (RGBColor{0xFFFF, 0xFFFF, 0xFFFF}));
}

TEST_F(PenShapes, CombiningCutsToBothPixelMapsAndTheClip) {
  uint32_t sprite[4] = {0xFF00FF00u, 0xFF00FF00u, 0xFF0000FFu, 0xFF0000FFu};
  PixMap source;
  source.baseAddr = sprite;
  source.rowBytes = 8;
  source.bounds = Rect{0, 0, 2, 2};
  source.pixelFormat = k32ARGBPixelFormat;
  source.pixelSize = 32;
  const BitMap* destination = GetPortBitMapForCopyBits(world);
  const Rect from{-1, -1, 3, 3};  // reaches past the source on every side
  qdhost::CombineBits(&source, destination, &from, Point{-2, -2}, qdhost::PixelCombination::kAnd, 0);
  EXPECT_EQ(At(0, 0), 0xFF0000FFu);  // source (1, 1)
  EXPECT_EQ(At(1, 0), kWhite);
  const Rect clip{0, 10, 10, 11};
  ClipRect(&clip);
  qdhost::CombineBits(&source, destination, &source.bounds, Point{0, 9}, qdhost::PixelCombination::kMask, 0x00FF00);
  EXPECT_EQ(At(9, 0), kWhite);
  EXPECT_EQ(At(10, 0), kBlack) << "the mask colour";
  EXPECT_EQ(At(10, 1), kWhite) << "another colour";
  const Rect wide{-32767, -32767, 32767, 32767};
  ClipRect(&wide);
  qdhost::CombineBits(&source, destination, &source.bounds, Point{kHeight - 1, kWidth - 1},
                      qdhost::PixelCombination::kMask, 0x00FF00);
  EXPECT_EQ(At(kWidth - 1, kHeight - 1), kBlack);
  // Landing wholly past the coordinate range draws nothing (it wrapped round
  // to the other end and read before the source block).
  const uint32_t before = At(1, 1);
  const Rect farFrom{-1000, -1000, 2, 2};
  qdhost::CombineBits(&source, destination, &farFrom, Point{32000, 32000}, qdhost::PixelCombination::kAnd, 0);
  EXPECT_EQ(At(1, 1), before);
}

}  // namespace
