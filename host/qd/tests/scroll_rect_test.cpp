// Scrolling a rectangle of a port: pixels move within the area and its
// clip, and what is uncovered is erased and reported.
#include <gtest/gtest.h>

#include <vector>

#include "QDRegions.h"
#include "QuickDraw.h"

namespace {

constexpr int kSize = 8;

class ScrollRectTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const Rect bounds{0, 0, kSize, kSize};
    ASSERT_EQ(NewGWorldFromPtr(&world_, k32ARGBPixelFormat, &bounds, nullptr, nullptr, 0, pixels_.data(), kSize * 4),
              0);
    SetGWorld(world_, nullptr);
    // Each pixel names its place: row in the high, column in the low byte.
    for (int v = 0; v < kSize; ++v) {
      for (int h = 0; h < kSize; ++h) At(h, v) = static_cast<std::uint32_t>(v << 8 | h);
    }
    region_ = NewRgn();
  }
  void TearDown() override {
    DisposeRgn(region_);
    SetGWorld(nullptr, nullptr);
    DisposeGWorld(world_);
  }
  std::uint32_t& At(int h, int v) { return pixels_[static_cast<std::size_t>(v) * kSize + h]; }

  std::vector<std::uint32_t> pixels_ = std::vector<std::uint32_t>(kSize * kSize);
  GWorldPtr world_ = nullptr;
  RgnHandle region_ = nullptr;
};

constexpr std::uint32_t kErased = 0xFFFFFFFFu;  // the white background

TEST_F(ScrollRectTest, UpwardsTheBottomRowsAreUncovered) {
  const Rect area{0, 0, kSize, kSize};
  ScrollRect(&area, 0, -2, region_);
  EXPECT_EQ(At(3, 0), (2u << 8) | 3);
  EXPECT_EQ(At(3, 5), (7u << 8) | 3);
  EXPECT_EQ(At(3, 6), kErased);
  Rect box{};
  GetRegionBounds(region_, &box);
  EXPECT_EQ(box.top, 6);
  EXPECT_EQ(box.bottom, 8);
}

TEST_F(ScrollRectTest, DiagonallyWithinAnAreaAndTheClip) {
  const Rect area{2, 2, 6, 6};  // top, left, bottom, right
  const Rect clip{0, 0, 5, 8};
  ClipRect(&clip);
  ScrollRect(&area, 1, 1, region_);
  EXPECT_EQ(At(3, 3), (2u << 8) | 2);  // moved down and right
  EXPECT_EQ(At(2, 2), kErased);        // uncovered
  EXPECT_EQ(At(5, 5), (5u << 8) | 5);  // below the clip: untouched
  EXPECT_EQ(At(1, 1), (1u << 8) | 1);  // outside the area
}

TEST_F(ScrollRectTest, FurtherThanTheAreaUncoversItAll) {
  const Rect area{0, 0, kSize, kSize};
  ScrollRect(&area, 0, 1000, region_);
  for (std::uint32_t pixel : pixels_) EXPECT_EQ(pixel, kErased);
  Rect box{};
  GetRegionBounds(region_, &box);
  EXPECT_EQ(box.bottom - box.top, kSize);
  ScrollRect(nullptr, 1, 1, region_);
  EXPECT_TRUE(EmptyRgn(region_));
}

}  // namespace
