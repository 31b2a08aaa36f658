/*
 * Exercises surface copies on the CPU: format conversion, scaling, rectangles and the refusal of
 * bad input. Filled gives a surface one flat colour, so a converted copy can be judged by the mean
 * of each channel, read as ARGB through the destination's image buffer. Where no conversion is
 * due, the bytes themselves are compared. A surface's touched state is checked along with its
 * pixels.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "DXTCodec.h"
#include "VxnDirect3DSurface.h"

namespace Vexilon {
namespace {

// A surface of the format filled through the image buffer with one colour.
struct Filled {
  VxnDirect3DSurface surface;
  Filled(VxnSurfaceFormat format, uint32_t width, uint32_t height, uint32_t argb) {
    EXPECT_TRUE(surface.InitImageSurface(width, height, 0, format, false));
    // DXT blocks cannot be written pixel by pixel, so the colour is compressed from a flat
    // A8R8G8B8 picture with rows of width * 4 bytes. Other formats are filled in place, through a
    // view that lies over the surface's own memory and uses its row pitch.
    if (VxnFormatIsDXT(format)) {
      std::vector<uint32_t> picture(size_t{width} * height, argb);
      surface.CompressImage(picture.data(), width * 4, kVxnFormatA8R8G8B8, width, height);
    } else {
      CImageBuffer view(width, height, ImageBufferFormatOf(format), surface.GetBytesPerRow(),
                        surface.GetBufferData(0));
      view.ClearImage(argb);
    }
  }
};

struct CopyCase {
  const char* name;
  VxnSurfaceFormat from, to;
  IFOperation operation;
  uint32_t sourceSide, destSide;
  uint32_t colour;
  // The largest difference allowed between a channel's mean and the colour, on the 0 to 255 scale.
  // Coarse formats need more room: 5 bits step by about 8, and 4 bits by 17.
  int tolerance;
  // False where R5G6B5 takes part, as it stores no alpha.
  bool checkAlpha;
};

TEST(SurfaceCopy, FormatPairsOnTheCPU) {
  const uint32_t kColour = 0xFF8040C0;
  // 0xFF8442C6 lies within one of 5-6-5 steps: step 16 of 31 widens to 132, which is 0x84. Each
  // channel of 0x88884422 is a multiple of 17, so four bits hold it exactly.
  const CopyCase cases[] = {
      {"same format block move", kVxnFormatA8R8G8B8, kVxnFormatA8R8G8B8, kIFCopy, 16, 16, 0x80123456, 0, true},
      {"ARGB to R5G6B5", kVxnFormatA8R8G8B8, kVxnFormatR5G6B5, kIFCopy, 16, 16, kColour, 8, false},
      {"R5G6B5 to ARGB", kVxnFormatR5G6B5, kVxnFormatA8R8G8B8, kIFCopy, 16, 16, 0xFF8442C6, 3, false},
      {"box reduction", kVxnFormatA8R8G8B8, kVxnFormatA8R8G8B8, kIFScaleBox, 16, 8, kColour, 1, true},
      {"DXT1 to R5G6B5 dithers", kVxnFormatDXT1, kVxnFormatR5G6B5, kIFCopy, 16, 16, 0xFF8442C6, 8, false},
      {"DXT1 to ARGB", kVxnFormatDXT1, kVxnFormatA8R8G8B8, kIFCopy, 16, 16, 0xFF8442C6, 3, true},
      {"DXT5 to 4-4-4-4 dithers with alpha", kVxnFormatDXT5, kVxnFormatA4R4G4B4, kIFCopy, 8, 8, 0x88884422, 17, true},
      {"ARGB into DXT5", kVxnFormatA8R8G8B8, kVxnFormatDXT5, kIFCopy, 16, 16, 0x80844284, 4, true},
      {"DXT3 into DXT1", kVxnFormatDXT3, kVxnFormatDXT1, kIFCopy, 8, 8, 0xFF8442C6, 6, true},
  };
  for (const CopyCase& c : cases) {
    SCOPED_TRACE(c.name);
    Filled source(c.from, c.sourceSide, c.sourceSide, c.colour);
    // Starts at zero, so a copy that wrote nothing would fail on its means.
    Filled destination(c.to, c.destSide, c.destSide, 0);
    ASSERT_TRUE(destination.surface.CopySurfaceFromSurface(&source.surface, nullptr, nullptr, c.operation));
    EXPECT_TRUE(destination.surface.Touched());
    const CImageBuffer* result = destination.surface.GetImageBuffer();
    ASSERT_NE(result, nullptr);
    // Dithering spreads a flat colour over neighbouring steps: the mean of
    // each channel is compared.
    for (int shift : {0, 8, 16, 24}) {
      if (shift == 24 && !c.checkAlpha) continue;
      double sum = 0;
      for (uint32_t y = 0; y < c.destSide; ++y)
        for (uint32_t x = 0; x < c.destSide; ++x) sum += (result->GetPixel(x, y) >> shift) & 0xFF;
      const double mean = sum / (c.destSide * c.destSide);
      EXPECT_NEAR(mean, (c.colour >> shift) & 0xFF, c.tolerance) << "channel at bit " << shift;
    }
  }
}

TEST(SurfaceCopy, SameFormatCopyIsExact) {
  VxnDirect3DSurface source, destination;
  ASSERT_TRUE(source.InitImageSurface(256, 256, 0, kVxnFormatA8R8G8B8, false));
  ASSERT_TRUE(destination.InitImageSurface(256, 256, 0, kVxnFormatA8R8G8B8, false));
  auto* bytes = static_cast<uint8_t*>(source.GetBufferData(0));
  // As 7 is odd, the pattern runs through all 256 byte values before it repeats. Alpha bytes vary
  // too, so a copy that forced alpha to one value would show.
  for (size_t i = 0; i < source.GetBufferSize(); ++i) bytes[i] = static_cast<uint8_t>(i * 7);
  ASSERT_TRUE(destination.CopySurfaceFromSurface(&source, nullptr, nullptr, kIFCopy));
  EXPECT_EQ(std::memcmp(destination.GetBufferData(0), bytes, 262144), 0);
}

TEST(SurfaceCopy, RectanglesAndRefusals) {
  Filled source(kVxnFormatA8R8G8B8, 256, 256, 0xFF00FF00);
  Filled destination(kVxnFormatA8R8G8B8, 256, 256, 0xFF000000);
  // Reaches x = 300 on a surface 256 wide, and is refused in either rectangle's place.
  const CGRect outside = CGRectMake(200, 0, 100, 100);
  const CGRect negative = CGRectMake(-1, 0, 10, 10);
  const CGRect small = CGRectMake(10, 20, 4, 4);
  EXPECT_FALSE(destination.surface.CopySurfaceFromSurface(&source.surface, nullptr, &outside, kIFCopy));
  EXPECT_FALSE(destination.surface.CopySurfaceFromSurface(&source.surface, &outside, nullptr, kIFCopy));
  EXPECT_FALSE(destination.surface.CopySurfaceFromSurface(&source.surface, &negative, &small, kIFCopy));
  EXPECT_FALSE(destination.surface.CopySurfaceFromSurface(nullptr, nullptr, nullptr, kIFCopy));
  EXPECT_FALSE(destination.surface.CopySurfaceFromMemory(nullptr, 4, 4, 16, kVxnFormatA8R8G8B8, nullptr, nullptr,
                                                         kIFCopy));
  // This has to come before the accepted copy below, which marks the surface. It also relies on
  // Filled writing through the view without marking it.
  EXPECT_FALSE(destination.surface.Touched());
  EXPECT_EQ(destination.surface.GetImageBuffer()->GetPixel(0, 0), 0xFF000000u);

  ASSERT_TRUE(destination.surface.CopySurfaceFromSurface(&source.surface, &small, &small, kIFCopy));
  const CImageBuffer* image = destination.surface.GetImageBuffer();
  EXPECT_EQ(image->GetPixel(10, 20), 0xFF00FF00u);
  // The rectangle covers x from 10 to 13, so column 14 is the first that must stay black.
  EXPECT_EQ(image->GetPixel(14, 20), 0xFF000000u);
  EXPECT_EQ(destination.surface.TouchedRect().size.width, 256) << "touched whole";

}

TEST(SurfaceCopy, FromMemory) {
  // Four different colours in two rows of 8 bytes, so swapped channels, pixels or rows would
  // change the bytes compared.
  const uint32_t pixels[4] = {0xFF0000FF, 0xFF00FF00, 0xFFFF0000, 0xFFFFFFFF};
  Filled destination(kVxnFormatA8R8G8B8, 2, 2, 0);
  ASSERT_TRUE(destination.surface.CopySurfaceFromMemory(pixels, 2, 2, 8, kVxnFormatA8R8G8B8, nullptr, nullptr,
                                                        kIFCopy));
  EXPECT_EQ(std::memcmp(destination.surface.GetBufferData(0), pixels, 16), 0);
}

}  // namespace
}  // namespace Vexilon
