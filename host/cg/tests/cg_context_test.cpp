// Bitmap contexts over caller memory: layouts accepted, fills in the
// bottom-up user space, images drawn scaled and upright, port contexts.
#include <gtest/gtest.h>

#include <vector>

#include "CGContext.h"

namespace {

constexpr CGBitmapInfo kOpaque = kCGImageAlphaNoneSkipFirst | kCGBitmapByteOrder32Host;
constexpr CGBitmapInfo kPremultiplied = kCGImageAlphaPremultipliedFirst | kCGBitmapByteOrder32Host;

TEST(CGContextTest, OnlyThirtyTwoBitAlphaFirstLayoutsOverWholeRowsAreAccepted) {
  std::vector<uint32_t> pixels(16);
  struct Case {
    const char* name;
    size_t bitsPerComponent, bytesPerRow;
    CGBitmapInfo info;
    bool accepted;
  };
  const Case cases[] = {
      {"opaque", 8, 16, kOpaque, true},
      {"premultiplied", 8, 16, kPremultiplied, true},
      {"straight alpha", 8, 16, kCGImageAlphaFirst | kCGBitmapByteOrder32Host, false},
      {"big-endian words", 8, 16, kCGImageAlphaNoneSkipFirst | kCGBitmapByteOrder32Big, false},
      {"4 bits", 4, 16, kOpaque, false},
      {"short rows", 8, 12, kOpaque, false},
      {"rows not whole words", 8, 18, kOpaque, false},
  };
  for (const Case& c : cases) {
    CGContextRef context = CGBitmapContextCreate(pixels.data(), 4, 4, c.bitsPerComponent, c.bytesPerRow, nullptr, c.info);
    EXPECT_EQ(context != nullptr, c.accepted) << c.name;
    CGContextRelease(context);
  }
  EXPECT_EQ(CGBitmapContextCreate(nullptr, 4, 4, 8, 16, nullptr, kOpaque), nullptr);
  EXPECT_EQ(CGBitmapContextCreate(pixels.data(), 0, 4, 8, 16, nullptr, kOpaque), nullptr);
}

TEST(CGContextTest, FillsUseUserSpaceWithItsOriginAtTheBottomLeft) {
  std::vector<uint32_t> pixels(4 * 3, 0xFF000000u);
  CGContextRef context = CGBitmapContextCreate(pixels.data(), 4, 3, 8, 16, nullptr, kPremultiplied);
  ASSERT_NE(context, nullptr);
  CGContextSetRGBFillColor(context, 0, 0, 2.0f, 1);  // clamped to 1
  CGContextFillRect(context, CGRectMake(1, 0, 2, 1));
  CGContextSetRGBFillColor(context, 1, 1, 1, 0.5f);
  CGContextFillRect(context, CGRectMake(0, 2, 1, 1));
  CGContextFlush(context);
  EXPECT_EQ(pixels[2 * 4 + 1], 0xFF0000FFu);  // the bottom row
  EXPECT_EQ(pixels[2 * 4 + 0], 0xFF000000u);
  EXPECT_EQ(pixels[0] & 0xFFFFFF, 0x808080u);  // half white over black, top-left
  CGContextRelease(context);
}

TEST(CGContextTest, ImagesAreDrawnUprightAndScaledToTheRectangle) {
  const uint32_t source[] = {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0xFFFFFFFFu};  // 2 x 2
  CGDataProviderRef provider = CGDataProviderCreateWithData(nullptr, source, sizeof source, nullptr);
  CGImageRef image = CGImageCreate(2, 2, 8, 32, 8, nullptr, kOpaque, provider, nullptr, false, kCGRenderingIntentDefault);
  CGDataProviderRelease(provider);
  ASSERT_NE(image, nullptr);
  std::vector<uint32_t> pixels(4 * 4, 0);
  CGContextRef context = CGBitmapContextCreate(pixels.data(), 4, 4, 8, 16, nullptr, kPremultiplied);
  CGContextDrawImage(context, CGRectMake(0, 0, 4, 4), image);
  EXPECT_EQ(pixels[0], 0xFFFF0000u);
  EXPECT_EQ(pixels[3], 0xFF00FF00u);
  EXPECT_EQ(pixels[3 * 4 + 0], 0xFF0000FFu);
  EXPECT_EQ(pixels[3 * 4 + 3], 0xFFFFFFFFu);
  CGContextRelease(context);
  CGImageRelease(image);
}

TEST(CGContextTest, PortContextsDrawIntoThirtyTwoBitPortsOnly) {
  const Rect bounds{0, 0, 2, 2};
  GWorldPtr deep = nullptr, shallow = nullptr;
  ASSERT_EQ(NewGWorld(&deep, 32, &bounds, nullptr, nullptr, 0), noErr);
  ASSERT_EQ(NewGWorld(&shallow, 16, &bounds, nullptr, nullptr, 0), noErr);
  CGContextRef context = nullptr;
  EXPECT_EQ(QDBeginCGContext(shallow, &context), paramErr);
  EXPECT_EQ(context, nullptr);
  ASSERT_EQ(QDBeginCGContext(deep, &context), noErr);
  CGContextSetRGBFillColor(context, 0, 1, 0, 1);
  CGContextFillRect(context, CGRectMake(0, 0, 2, 2));
  EXPECT_EQ(QDEndCGContext(deep, &context), noErr);
  EXPECT_EQ(context, nullptr);
  const auto* first = static_cast<const uint32_t*>(GetPixBaseAddr(GetGWorldPixMap(deep)));
  EXPECT_EQ(first[0] & 0xFFFFFF, 0x00FF00u);
  DisposeGWorld(deep);
  DisposeGWorld(shallow);
}

}  // namespace
