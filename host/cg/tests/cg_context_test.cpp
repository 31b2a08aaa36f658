// Bitmap contexts over caller memory: layouts accepted, fills in the
// bottom-up user space, images drawn scaled and upright, port contexts,
// text with fonts standing in for characters the chosen font lacks.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "CGContext.h"

namespace {

constexpr CGBitmapInfo kOpaque = kCGImageAlphaNoneSkipFirst | kCGBitmapByteOrder32Host;
constexpr CGBitmapInfo kPremultiplied = kCGImageAlphaPremultipliedFirst | kCGBitmapByteOrder32Host;

// The cases share a 4 x 4 context and vary one property at a time, so a failure names the rule
// that broke.
TEST(CGContextTest, OnlyThirtyTwoBitAlphaFirstLayoutsOverWholeRowsAreAccepted) {
  std::vector<uint32_t> pixels(16);
  struct Case {
    const char* name;
    size_t bitsPerComponent, bytesPerRow;
    CGBitmapInfo info;
    bool accepted;
  };
  // Four pixels of four bytes need 16 bytes a row: 12 is too short, and 18 is long enough but no
  // multiple of 4.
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
    // Refused cases arrive here with null, so the test also relies on the release accepting it.
    CGContextRelease(context);
  }
  // With an accepted layout, missing memory and a zero width must each still be refused.
  EXPECT_EQ(CGBitmapContextCreate(nullptr, 4, 4, 8, 16, nullptr, kOpaque), nullptr);
  EXPECT_EQ(CGBitmapContextCreate(pixels.data(), 0, 4, 8, 16, nullptr, kOpaque), nullptr);
}

TEST(CGContextTest, FillsUseUserSpaceWithItsOriginAtTheBottomLeft) {
  // Opaque black, four words a row and three rows, so the word for column x of memory row r is r *
  // 4 + x.
  std::vector<uint32_t> pixels(4 * 3, 0xFF000000u);
  CGContextRef context = CGBitmapContextCreate(pixels.data(), 4, 3, 8, 16, nullptr, kPremultiplied);
  ASSERT_NE(context, nullptr);
  CGContextSetRGBFillColor(context, 0, 0, 2.0f, 1);  // clamped to 1
  // User row 0 is memory row 2, so this covers words 9 and 10; word 8, just left of it, must stay
  // black.
  CGContextFillRect(context, CGRectMake(1, 0, 2, 1));
  CGContextSetRGBFillColor(context, 1, 1, 1, 0.5f);
  // User y 2 is the top row of three, which is memory row 0.
  CGContextFillRect(context, CGRectMake(0, 2, 1, 1));
  CGContextFlush(context);
  EXPECT_EQ(pixels[2 * 4 + 1], 0xFF0000FFu);  // the bottom row
  EXPECT_EQ(pixels[2 * 4 + 0], 0xFF000000u);
  // Half of 255 is 127.5, which comes out as 0x80 in each component. The mask leaves the alpha
  // byte out of the comparison.
  EXPECT_EQ(pixels[0] & 0xFFFFFF, 0x808080u);  // half white over black, top-left
  CGContextRelease(context);
}

TEST(CGContextTest, ImagesAreDrawnUprightAndScaledToTheRectangle) {
  // The first row in memory is the top one: red and green above blue and white.
  const uint32_t source[] = {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0xFFFFFFFFu};  // 2 x 2
  CGDataProviderRef provider = CGDataProviderCreateWithData(nullptr, source, sizeof source, nullptr);
  CGImageRef image = CGImageCreate(2, 2, 8, 32, 8, nullptr, kOpaque, provider, nullptr, false, kCGRenderingIntentDefault);
  // The image has to keep what it needs of the provider, since the test lets go of it before
  // drawing.
  CGDataProviderRelease(provider);
  ASSERT_NE(image, nullptr);
  std::vector<uint32_t> pixels(4 * 4, 0);
  CGContextRef context = CGBitmapContextCreate(pixels.data(), 4, 4, 8, 16, nullptr, kPremultiplied);
  // Each source pixel grows to 2 x 2. The four corners are checked because they lie farthest from
  // the seams, where scaling may blend neighbours.
  CGContextDrawImage(context, CGRectMake(0, 0, 4, 4), image);
  EXPECT_EQ(pixels[0], 0xFFFF0000u);
  EXPECT_EQ(pixels[3], 0xFF00FF00u);
  // Words 12 and 15 are the bottom corners; blue and white there show that the image was not
  // turned upside down.
  EXPECT_EQ(pixels[3 * 4 + 0], 0xFF0000FFu);
  EXPECT_EQ(pixels[3 * 4 + 3], 0xFFFFFFFFu);
  CGContextRelease(context);
  CGImageRelease(image);
}

TEST(CGContextTest, PortContextsDrawIntoThirtyTwoBitPortsOnly) {
  // A Rect lists top, left, bottom, right, so this is two by two pixels.
  const Rect bounds{0, 0, 2, 2};
  GWorldPtr deep = nullptr, shallow = nullptr;
  ASSERT_EQ(NewGWorld(&deep, 32, &bounds, nullptr, nullptr, 0), noErr);
  ASSERT_EQ(NewGWorld(&shallow, 16, &bounds, nullptr, nullptr, 0), noErr);
  CGContextRef context = nullptr;
  EXPECT_EQ(QDBeginCGContext(shallow, &context), paramErr);
  // A refusal must leave the caller's context null, not half made.
  EXPECT_EQ(context, nullptr);
  ASSERT_EQ(QDBeginCGContext(deep, &context), noErr);
  CGContextSetRGBFillColor(context, 0, 1, 0, 1);
  CGContextFillRect(context, CGRectMake(0, 0, 2, 2));
  EXPECT_EQ(QDEndCGContext(deep, &context), noErr);
  // Ending takes the address of the reference and clears it, so the caller cannot go on drawing
  // with it.
  EXPECT_EQ(context, nullptr);
  const auto* first = static_cast<const uint32_t*>(GetPixBaseAddr(GetGWorldPixMap(deep)));
  EXPECT_EQ(first[0] & 0xFFFFFF, 0x00FF00u);
  DisposeGWorld(deep);
  DisposeGWorld(shallow);
}

// The same fill goes through both kinds of context into one world, and pixel (1, 1), outside the
// port's clip, tells them apart.
TEST(CGContextTest, APortContextOfItsOwnIgnoresThePortsClipWhereTheDrawingBracketKeepsIt) {
  const Rect bounds{0, 0, 2, 2};
  GWorldPtr world = nullptr;
  ASSERT_EQ(NewGWorld(&world, 32, &bounds, nullptr, nullptr, 0), noErr);
  CGrafPtr savedPort = nullptr;
  GDHandle savedDevice = nullptr;
  GetGWorld(&savedPort, &savedDevice);
  // ClipRect acts on the current port, so the world is made current for that call and the earlier
  // port is put back afterwards.
  SetGWorld(world, nullptr);
  const Rect topLeft{0, 0, 1, 1};
  ClipRect(&topLeft);
  SetGWorld(savedPort, savedDevice);
  const auto* pixels = static_cast<const uint32_t*>(GetPixBaseAddr(GetGWorldPixMap(world)));
  // Rows may be padded, so the stride comes from the pixel map; word rowWords + 1 is the second
  // pixel of the second row.
  const size_t rowWords = GetPixRowBytes(GetGWorldPixMap(world)) / 4;
  const auto fillGreen = [](CGContextRef context) {
    CGContextSetRGBFillColor(context, 0, 1, 0, 1);
    CGContextFillRect(context, CGRectMake(0, 0, 2, 2));
  };

  CGContextRef bracketed = nullptr;
  ASSERT_EQ(QDBeginCGContext(world, &bracketed), noErr);
  fillGreen(bracketed);
  QDEndCGContext(world, &bracketed);
  // The pixel inside the clip proves that the fill ran at all; without it, the next check would
  // also pass if nothing were drawn.
  EXPECT_EQ(pixels[0] & 0xFFFFFF, 0x00FF00u);
  EXPECT_NE(pixels[rowWords + 1] & 0xFFFFFF, 0x00FF00u) << "cut to the clip";

  CGContextRef own = nullptr;
  // This runs after the bracketed fill, so green at pixel (1, 1) can come from this context alone.
  ASSERT_EQ(CreateCGContextForPort(world, &own), noErr);
  fillGreen(own);
  CGContextRelease(own);
  EXPECT_EQ(pixels[rowWords + 1] & 0xFFFFFF, 0x00FF00u);
  EXPECT_EQ(CreateCGContextForPort(world, nullptr), paramErr);
  DisposeGWorld(world);
}

// The family fontconfig's own fc-match picks for a character of a family.
std::string FcMatchFamily(const std::string& pattern) {
  std::string family;
  // The format takes the first family name, as a font may carry several. The pattern stands
  // between single quotes in the shell command, so it must not contain one.
  FILE* out = popen(("fc-match -f '%{family[0]}' '" + pattern + "'").c_str(), "r");
  // An empty answer stands for failure, and the test asserts against it.
  if (out == nullptr) return family;
  char buffer[256];
  while (std::fgets(buffer, sizeof buffer, out) != nullptr) family += buffer;
  pclose(out);
  return family;
}

// The pixels of the text drawn black on white in a 40 x 24 context.
std::vector<uint32_t> Drawn(const char* family, const std::string& utf8) {
  std::vector<uint32_t> pixels(40 * 24, 0xFFFFFFFFu);
  // 160 bytes a row is 40 pixels of four bytes.
  CGContextRef context = CGBitmapContextCreate(pixels.data(), 40, 24, 8, 160, nullptr, kOpaque);
  CGContextSelectFont(context, family, 16, kCGEncodingMacRoman);
  CGContextSetRGBFillColor(context, 0, 0, 0, 1);
  CGContextShowTextAtPoint(context, 4, 6, utf8.data(), utf8.size());
  // The pixels are the result, so drawing is flushed into them before the context goes.
  CGContextFlush(context);
  CGContextRelease(context);
  return pixels;
}

// Nothing is drawn, so a 2 x 2 context is enough. The size is 16 as in Drawn, which lets widths
// from different families be added.
CGFloat Width(const char* family, const std::string& utf8) {
  std::vector<uint32_t> pixels(4);
  CGContextRef context = CGBitmapContextCreate(pixels.data(), 2, 2, 8, 8, nullptr, kOpaque);
  CGContextSelectFont(context, family, 16, kCGEncodingMacRoman);
  const CGFloat width = HostTextWidth(context, utf8.data(), utf8.size());
  CGContextRelease(context);
  return width;
}

// A character the chosen font lacks is drawn and measured in the font
// fontconfig falls back to for it, not as the missing-glyph box.
TEST(CGContextTest, CharactersTheFontLacksComeFromFontconfigsFallback) {
  const std::string marker = "\xE2\x96\xB8";  // U+25B8, the file dialog's folder marker
  // The charset in the pattern asks for a font that covers U+25B8, in hexadecimal.
  const std::string fallback = FcMatchFamily("Liberation Sans:charset=25b8");
  ASSERT_FALSE(fallback.empty());
  // If the chosen font had the marker, both sides below would use the same font and the comparison
  // would prove nothing.
  ASSERT_NE(fallback, "Liberation Sans") << "the font holds the character itself";
  // Whole bitmaps are compared, so the glyph, its position and its size must all agree.
  EXPECT_EQ(Drawn("Liberation Sans", marker), Drawn(fallback.c_str(), marker));
  // The marker parts a from b, so the sum expects no kerning between the two letters when they are
  // measured together.
  EXPECT_DOUBLE_EQ(Width("Liberation Sans", "a" + marker + "b"),
                   Width("Liberation Sans", "ab") + Width(fallback.c_str(), marker));
}

}  // namespace
