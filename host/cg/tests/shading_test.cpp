// Axial shadings drawn into bitmap contexts: the function's colours along
// the axis, nothing beyond unextended ends, the clip, and the function's
// information released with the last reference.
#include <gtest/gtest.h>

#include <vector>

#include "CGContext.h"

namespace {

constexpr CGBitmapInfo kOpaque = kCGImageAlphaNoneSkipFirst | kCGBitmapByteOrder32Host;

// Red falling and blue rising along t.
void RedToBlue(void*, const CGFloat* in, CGFloat* out) {
  // Pure red at t = 0, pure blue at t = 1.
  out[0] = 1 - in[0];
  out[1] = 0;
  out[2] = in[0];
  out[3] = 1;
}

// A global count, because the callback gets nothing but the info pointer, which is null here. The
// test resets it so that a repeated run starts from zero.
int gReleased = 0;
void CountRelease(void*) { ++gReleased; }

TEST(ShadingTest, AnAxialShadingRunsAlongItsAxisAndStopsAtItsEnds) {
  constexpr size_t kWidth = 32, kHeight = 4;
  std::vector<uint32_t> pixels(kWidth * kHeight, 0xFFFFFFFFu);
  CGContextRef context = CGBitmapContextCreate(pixels.data(), kWidth, kHeight, 8, kWidth * 4, nullptr, kOpaque);
  ASSERT_NE(context, nullptr);
  gReleased = 0;
  const CGFunctionCallbacks callbacks{0, RedToBlue, CountRelease};
  CGFunctionRef function = CGFunctionCreate(nullptr, 1, nullptr, 4, nullptr, &callbacks);
  CGColorSpaceRef space = CGColorSpaceCreateDeviceRGB();
  // The axis is 16 pixels long and level, so the colour changes with x and is the same down each
  // column.
  CGShadingRef shading = CGShadingCreateAxial(space, CGPoint{8, 0}, CGPoint{24, 0}, function, false, false);
  ASSERT_NE(shading, nullptr);
  CGFunctionRelease(function);
  EXPECT_EQ(gReleased, 0) << "the shading holds the function";
  CGContextSaveGState(context);
  CGContextClipToRect(context, CGRectMake(0, 0, kWidth, 2));  // the bottom two rows
  CGContextDrawShading(context, shading);
  CGContextRestoreGState(context);
  CGContextFlush(context);
  // The shift binds tighter than the mask, so the red byte is moved down first and then cut out.
  const auto red = [&](size_t x, size_t row) { return pixels[row * kWidth + x] >> 16 & 0xFF; };
  const auto blue = [&](size_t x, size_t row) { return pixels[row * kWidth + x] & 0xFF; };
  EXPECT_EQ(pixels[3 * kWidth + 4] & 0xFFFFFF, 0xFFFFFFu) << "before the start, not extended";
  EXPECT_EQ(pixels[3 * kWidth + 28] & 0xFFFFFF, 0xFFFFFFu) << "past the end";
  // The centre of pixel 8 is at 8.5, so t is 0.5 / 16 and red is about 247. The bound, 232, leaves
  // room for rounding; blue at pixel 23 mirrors it.
  EXPECT_GE(red(8, 3), 0xE8u);
  EXPECT_GE(blue(23, 3), 0xE8u);
  // Starts at 9 because each pixel is compared with its left neighbour; equal values pass.
  for (size_t x = 9; x < 24; ++x) {
    ASSERT_LE(red(x, 3), red(x - 1, 3)) << x;
    ASSERT_GE(blue(x, 3), blue(x - 1, 3)) << x;
  }
  // Column 16 is in the middle of the axis, so the clip alone keeps it white.
  EXPECT_EQ(pixels[0 * kWidth + 16], 0xFFFFFFFFu) << "outside the clip";
  CGShadingRelease(shading);
  // The test's own reference went earlier, so releasing the shading drops the last one and calls
  // the release callback once.
  EXPECT_EQ(gReleased, 1);
  CGColorSpaceRelease(space);
  CGContextRelease(context);

  const CGFunctionCallbacks none{0, nullptr, nullptr};
  // A function that cannot be evaluated is refused, and so is one with two inputs.
  EXPECT_EQ(CGFunctionCreate(nullptr, 1, nullptr, 4, nullptr, &none), nullptr);
  EXPECT_EQ(CGFunctionCreate(nullptr, 2, nullptr, 4, nullptr, &callbacks), nullptr);
}

}  // namespace
