/*
 * Tests filtered scaling from the inside out: first the bare kernels, then the contributor lists
 * that calc_x_contrib builds from them, then whole pictures passed through ApplyFilter. A
 * contributor pairs a source index with a weight, so the sums worked out for the lists also
 * explain the pixels expected later. Picture supplies both ends of a scaling: the filter works on
 * its buffer and the test reads the result from its pixels.
 */
#include <gtest/gtest.h>

#include <vector>

#include "test_picture.h"

namespace {

// The box is half open: 0.5 counts and -0.5 does not, so of two pixels equally far from a sample
// only one is taken.
TEST(FilteredScalingKernels, Values) {
  const struct {
    const char* name;
    CImageFilter::Kernel kernel;
    float x, expected;
  } cases[] = {
      {"nearest 0", CImageFilter::GetScaleNearest, 0, 1},         {"nearest .5", CImageFilter::GetScaleNearest, -0.5f, 0.5f},
      {"nearest 1", CImageFilter::GetScaleNearest, 1, 0},         {"box .5", CImageFilter::GetScaleBox, 0.5f, 1},
      {"box -.5", CImageFilter::GetScaleBox, -0.5f, 0},           {"triangle .25", CImageFilter::GetScaleTriangle, 0.25f, 0.75f},
      {"bell 0", CImageFilter::GetScaleBell, 0, 0.75f},           {"bell 1", CImageFilter::GetScaleBell, 1, 0.125f},
      {"bell 1.5", CImageFilter::GetScaleBell, 1.5f, 0},          {"bspline 0", CImageFilter::GetScaleBSpline, 0, 2.0f / 3},
      {"bspline 1", CImageFilter::GetScaleBSpline, -1, 1.0f / 6}, {"lanczos 0", CImageFilter::GetScaleLanczos3, 0, 1},
      {"lanczos 1", CImageFilter::GetScaleLanczos3, 1, 0},        {"lanczos 3", CImageFilter::GetScaleLanczos3, 3, 0},
      {"mitchell 0", CImageFilter::GetScaleMitchell, 0, 8.0f / 9}, {"mitchell 1", CImageFilter::GetScaleMitchell, 1, 1.0f / 18},
      {"mitchell 2", CImageFilter::GetScaleMitchell, 2, 0},
  };
  for (const auto& c : cases) EXPECT_NEAR(c.kernel(c.x), c.expected, 1e-6) << c.name;
}

TEST(FilteredScalingContributors, ShrinkingWithTheBoxMirrorsTheLeftNeighbour) {
  CLIST list;
  // Output 0 has its centre at 0 and a reach of 0.5 / 0.5 = 1, so j runs from -1 to 1. Distances
  // are halved to 0.5, 0 and -0.5, where the box gives 1, 1 and 0; dividing by 2 yields the
  // weights below.
  ASSERT_EQ(CImageFilter::calc_x_contrib(&list, 0.5f, 0.5f, 4, CImageFilter::GetScaleBox, 0), 0);
  ASSERT_EQ(list.n, 3);
  const int32_t pixels[] = {1, 0, 1};  // j = -1 mirrors to 1
  const float weights[] = {0.5f, 0.5f, 0};
  for (int k = 0; k < 3; ++k) {
    EXPECT_EQ(list.p[k].pixel, pixels[k]) << k;
    EXPECT_FLOAT_EQ(list.p[k].weight, weights[k]) << k;
  }
}

TEST(FilteredScalingContributors, EnlargingSamplesWithoutHalfPixelOffset) {
  CLIST list;
  ASSERT_EQ(CImageFilter::calc_x_contrib(&list, 2.0f, 1.0f, 2, CImageFilter::GetScaleTriangle, 3), 0);
  // Centre 1.5: j = 1 and j = 2, which mirrors to 1.
  ASSERT_EQ(list.n, 2);
  EXPECT_EQ(list.p[0].pixel, 1);
  EXPECT_EQ(list.p[1].pixel, 1);
  // A half-pixel offset would move the centre to 1.25 and make this weight 0.75.
  EXPECT_FLOAT_EQ(list.p[0].weight, 0.5f);
}

TEST(FilteredScalingContributors, IndicesStayInsideNarrowSources) {
  CLIST list;
  // Centre 2 / 3 with reach 3 takes in j = -2 to 3. One reflection would send 3 to -2, still
  // outside a one-pixel source.
  ASSERT_EQ(CImageFilter::calc_x_contrib(&list, 3.0f, 3.0f, 1, CImageFilter::GetScaleLanczos3, 2), 0);
  ASSERT_GT(list.n, 0);
  for (int k = 0; k < list.n; ++k) EXPECT_EQ(list.p[k].pixel, 0);
}

TEST(FilteredScaling, TriangleDoublingRoundsHalfAwayFromZero) {
  Picture source(2, 1);
  source.pixels = {0xFF00000A, 0xFF000015};  // blue 10 and 21
  Picture grown(4, 1);
  CImageFilter filter;
  // Output centres are 0, 0.5, 1 and 1.5. The second averages 10 and 21 to 15.5, stored as 16
  // (0x10); the last sees 21 and its mirror image.
  filter.ApplyFilter(kIFScaleTriangle, source.buffer, Whole(source.buffer), grown.buffer, Whole(grown.buffer));
  EXPECT_EQ(grown.pixels, (std::vector<uint32_t>{0xFF00000A, 0xFF000010, 0xFF000015, 0xFF000015}));
}

TEST(FilteredScaling, FlatColourStaysExactWithEveryKernel) {
  Picture flat(5, 4, 0x80336699);
  for (IFOperation op : {kIFScaleNearest, kIFScaleBox, kIFScaleTriangle, kIFScaleBell, kIFScaleBSpline,
                         kIFScaleLanczos3, kIFScaleMitchell}) {
    // The flat colour survives only if an output pixel's weights count as one in total: a sum of
    // 1.2 would turn 0x99 (153) into 184.
    for (auto [w, h] : {std::pair{7u, 3u}, std::pair{3u, 6u}, std::pair{2u, 2u}}) {
      Picture scaled(w, h);
      CImageFilter filter;
      filter.ApplyFilter(op, flat.buffer, Whole(flat.buffer), scaled.buffer, Whole(scaled.buffer));
      EXPECT_EQ(scaled.pixels, std::vector<uint32_t>(size_t{w} * h, 0x80336699)) << op << " " << w << "x" << h;
    }
  }
}

TEST(FilteredScaling, OvershootAtAHardEdgeClamps) {
  Picture edge(8, 1, 0xFF000000);
  for (uint32_t x = 4; x < 8; ++x) edge.pixels[x] = 0xFFFFFFFF;
  Picture grown(16, 1);
  CImageFilter filter;
  filter.ApplyFilter(kIFScaleLanczos3, edge.buffer, Whole(edge.buffer), grown.buffer, Whole(grown.buffer));
  // Cut to a byte without clamping, -28 would become 228 and 282 would become 26.
  EXPECT_EQ(grown.pixels[5] & 0xFF, 0u);     // centre 2.5 sums to about -28
  EXPECT_EQ(grown.pixels[9] & 0xFF, 255u);   // centre 4.5 sums to about 282
  // Centre 3.5 lies midway between the last black and the first white pixel, hence about half of
  // 255.
  EXPECT_NEAR(static_cast<int>(grown.pixels[7] & 0xFF), 127, 2);
}

TEST(FilteredScaling, SameSizeIsACopyAndTinySourcesWork) {
  Picture source(3, 3);
  for (uint32_t i = 0; i < 9; ++i) source.pixels[i] = 0xFF000000u | i * 0x1F;
  std::vector<uint16_t> copied(9);
  std::vector<uint16_t> scaled(9);
  CImageBuffer copyBuffer(3, 3, kIBFormatRGB565, 6, copied.data());
  CImageBuffer scaleBuffer(3, 3, kIBFormatRGB565, 6, scaled.data());
  CImageFilter filter;
  filter.ApplyFilter(kIFCopy, source.buffer, Whole(source.buffer), copyBuffer, Whole(copyBuffer));
  // Mitchell gives the centre pixel 8/9 and its neighbours 1/18, so running it would blur; equal
  // sizes have to bypass the kernel.
  filter.ApplyFilter(kIFScaleMitchell, source.buffer, Whole(source.buffer), scaleBuffer, Whole(scaleBuffer));
  EXPECT_EQ(scaled, copied);

  Picture dot(1, 1, 0xFF123456);
  Picture grown(5, 3);
  filter.ApplyFilter(kIFScaleLanczos3, dot.buffer, Whole(dot.buffer), grown.buffer, Whole(grown.buffer));
  EXPECT_EQ(grown.pixels, std::vector<uint32_t>(15, 0xFF123456));
}

TEST(FilteredScaling, SubRectanglesStayInTheirPlace) {
  Picture source(6, 6, 0xFF0000FF);
  Picture destination(6, 6, 0);
  CImageFilter filter;
  // Both pictures are flat, so this checks placement alone: columns 2 to 4 and rows 3 to 4 change.
  filter.ApplyFilter(kIFScaleBell, source.buffer, CGRectMake(1, 1, 4, 4), destination.buffer,
                     CGRectMake(2, 3, 3, 2));
  for (uint32_t y = 0; y < 6; ++y) {
    for (uint32_t x = 0; x < 6; ++x) {
      bool inside = x >= 2 && x < 5 && y >= 3 && y < 5;
      EXPECT_EQ(destination.pixels[y * 6 + x], inside ? 0xFF0000FFu : 0u) << x << "," << y;
    }
  }
}

}  // namespace
