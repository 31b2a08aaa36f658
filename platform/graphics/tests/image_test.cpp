// Images: layers held as worlds and buffers over one block of memory,
// creation from pixels, worlds, images and pictures, drawing, pictures and
// CoreGraphics images over the memory.
#include <gtest/gtest.h>

#include "CImage.h"
#include "QDOffscreen.h"
#include "QDTransfer.h"
#include "image_test_support.h"

namespace {

using imagetest::CurrentWorld;
using imagetest::FillImage;
using imagetest::PixelOf;

// ARGB words with alpha in the top byte, all of them opaque. Magenta is the colour that
// transparent drawing leaves out.
constexpr uint32_t kRed = 0xFFFF0000u, kGreen = 0xFF00FF00u, kBlue = 0xFF0000FFu, kMagenta = 0xFFFF00FFu,
                   kWhite = 0xFFFFFFFFu, kBlack = 0xFF000000u;

TEST(ImageTest, AnImageWithoutASizeHasEmptyLayersThatDrawNothing) {
  CurrentWorld port(4, 4);
  // A size of 0 × 0 still makes the one layer asked for, but without a world, so a caller can get
  // null from GetGWorld and GetPixMap although the layer count is not zero.
  CImage image(0, 0, 32, 1);
  EXPECT_EQ(image.GetLayerCount(), 1u);
  EXPECT_EQ(image.GetGWorld(), nullptr);
  EXPECT_EQ(image.GetPixMap(), nullptr);
  EXPECT_EQ(image.GetDepth(), 0);
  EXPECT_FALSE(image.LockPixels(nullptr));
  image.Draw(CRect(0, 0, 4, 4), false);
  EXPECT_EQ(port.At(0, 0), kWhite);
  EXPECT_EQ(image.GetAsPicture(), nullptr);
  EXPECT_EQ(image.GetAsCGImageRef(nullptr), nullptr);
  EXPECT_TRUE(image.GetCacheKey().IsEmpty());
}

TEST(ImageTest, EmptyLayersAreWhiteFirstThenTransparentAndTheLastIsCurrent) {
  CImage image(0, 0, 32, 1);
  // The three new layers replace the constructor's single one. PixelOf reads the buffer of the
  // current layer, so each SetCurrentLayer below decides which layer the next check sees.
  ASSERT_EQ(image.CreateEmpty(CRect(0, 0, 10, 10), 32, 3), noErr);
  EXPECT_EQ(image.GetLayerCount(), 3u);
  EXPECT_EQ(image.GetCurrentLayer(), 2u);
  EXPECT_EQ(PixelOf(image, 9, 9) >> 24, 0u);
  ASSERT_TRUE(image.SetCurrentLayer(1));
  EXPECT_EQ(PixelOf(image, 0, 0) >> 24, 0u);
  ASSERT_TRUE(image.SetCurrentLayer(0));
  EXPECT_EQ(PixelOf(image, 0, 0), kWhite);
  EXPECT_EQ(PixelOf(image, 9, 9), kWhite);
  // Layers are numbered from 0, so 3 is one past the last of three and is refused.
  EXPECT_FALSE(image.SetCurrentLayer(3));
}

TEST(ImageTest, EachDepthHoldsItsOwnPixelLayoutInOneBlockSharedByWorldAndBuffer) {
  struct Case {
    short depth;
    IBPixelFormat format;
    uint32_t rowBytes;
  };
  // Rows are packed without padding: 5 pixels take 5 × 1, 5 × 2 and 5 × 4 bytes. The data size is
  // three such rows, for example 60 bytes at 32 bits.
  for (const Case& c : {Case{8, kIBFormatAlpha8, 5}, Case{16, kIBFormatARGB1555, 10}, Case{32, kIBFormatARGB8888, 20}}) {
    SCOPED_TRACE(c.depth);
    CImage image(5, 3, static_cast<unsigned long>(c.depth), 1);
    ASSERT_NE(image.GetGWorld(), nullptr);
    EXPECT_EQ(image.GetDepth(), c.depth);
    EXPECT_EQ(image.GetImageBuffer()->GetFormat(), c.format);
    EXPECT_EQ(image.GetRowBytes(), c.rowBytes);
    EXPECT_EQ(image.GetDataSize(), c.rowBytes * 3);
    // Equal addresses show that drawing into the world and reading through the buffer reach the
    // same memory.
    EXPECT_EQ(image.GetImageBuffer()->GetData(), GetPixBaseAddr(image.GetPixMap()));
    EXPECT_EQ(GetPixDepth(image.GetPixMap()), c.depth);
    EXPECT_EQ(image.GetNaturalWidth(), 5);
    EXPECT_EQ(image.GetNaturalHeight(), 3);
  }
}

TEST(ImageTest, AnUnsupportedDepthFailsAndLeavesNoLayers) {
  CImage image(0, 0, 32, 1);
  // The failed call also removes the layer that the constructor made, so the count falls from 1 to
  // 0.
  EXPECT_EQ(image.CreateEmpty(CRect(0, 0, 4, 4), 24, 2), -157);
  EXPECT_EQ(image.GetLayerCount(), 0u);
  EXPECT_EQ(image.GetGWorld(), nullptr);
}

TEST(ImageTest, DataIsCopiedUnchangedAndTheFormatOnlyChoosesTheDepth) {
  CImage image(0, 0, 32, 1);
  const uint32_t pixels[] = {kRed, kGreen, 0x12345678u, kBlue, 0, 0};  // rows of 3 words, the last padding
  // With 12 bytes a row, pixel (0, 1) is word 3, blue. Taking the rows as 2 × 4 = 8 bytes would
  // find the padding word 0x12345678 there instead.
  ASSERT_EQ(image.CreateFromData(2, 2, kIBFormatXRGB8888, 12, pixels), noErr);
  EXPECT_EQ(image.GetDepth(), 32);
  EXPECT_EQ(image.GetRowBytes(), 12u);
  EXPECT_EQ(PixelOf(image, 1, 0), kGreen);
  EXPECT_EQ(PixelOf(image, 0, 1), kBlue);
  // A refused format also drops the world that the successful call above had made.
  EXPECT_EQ(image.CreateFromData(2, 2, kIBFormatRGB888, 0, pixels), -157);
  EXPECT_EQ(image.GetGWorld(), nullptr);
}

TEST(ImageTest, TooLargeSizesAreRefusedBeforeAnythingIsAllocated) {
  CImage image(0, 0, 32, 1);
  // One pixel is enough as a source because both calls have to fail before reading it. The width
  // of 40000 exceeds 32767, the largest coordinate a QuickDraw Rect can hold.
  const uint32_t pixel = kRed;
  EXPECT_NE(image.CreateFromData(40000, 1, kIBFormatARGB8888, 0, &pixel), noErr);
  EXPECT_NE(image.CreateFromData(1, 1, kIBFormatARGB8888, 0xFFFFFFFFul, &pixel), noErr);
  EXPECT_EQ(image.GetGWorld(), nullptr);
}

TEST(ImageTest, AWorldIsCopiedWithItsSizeDepthAndResolution) {
  CurrentWorld source(3, 2);
  source.Fill(kGreen);
  CImage image(0, 0, 32, 1);
  ASSERT_EQ(image.CreateFromGWorld(source.world()), noErr);
  EXPECT_NE(image.GetGWorld(), source.world());
  EXPECT_EQ(image.GetNaturalWidth(), 3);
  EXPECT_EQ(image.GetSourceDepth(), 32);
  EXPECT_EQ(image.GetResolution().width, 72);
  EXPECT_EQ(PixelOf(image, 2, 1), kGreen);
  // Repainting the source afterwards shows that the image holds pixels of its own.
  source.Fill(kRed);
  EXPECT_EQ(PixelOf(image, 2, 1), kGreen);
}

TEST(ImageTest, AnotherImageIsCopiedWholeOrScaledBetweenRectangles) {
  CImage other(0, 0, 32, 1);
  FillImage(other, {{kRed, kGreen}, {kBlue, kBlack}});
  CImage copy(0, 0, 32, 1);
  // Empty rectangles stand for the whole image, so the copy takes the source's size of 2 × 2.
  copy.CreateFromImage(&other, CRect(), CRect(), CRect());
  ASSERT_NE(copy.GetGWorld(), nullptr);
  EXPECT_EQ(copy.GetNaturalWidth(), 2);
  EXPECT_EQ(PixelOf(copy, 1, 0), kGreen);
  EXPECT_EQ(PixelOf(copy, 0, 1), kBlue);

  CImage scaled(0, 0, 32, 1);
  // The first rectangle gives the new size and the last one picks the source, here the single
  // green pixel at (1, 0), which is enlarged to 4 × 4.
  scaled.CreateFromImage(&other, CRect(0, 0, 4, 4), CRect(), CRect(1, 0, 2, 1));
  EXPECT_EQ(PixelOf(scaled, 0, 0), kGreen);
  EXPECT_EQ(PixelOf(scaled, 3, 3), kGreen);
  CImage none(0, 0, 32, 1);
  none.CreateFromImage(nullptr, CRect(), CRect(), CRect());
  EXPECT_EQ(none.GetGWorld(), nullptr);
}

TEST(ImageTest, TransparentDrawingLeavesMagentaUndrawnAndThePortBlackOnWhite) {
  CurrentWorld port(2, 1);
  // The port is made black first so that a skipped pixel can be told from one painted white.
  port.Fill(kBlack);
  CImage image(0, 0, 32, 1);
  FillImage(image, {{kMagenta, kRed}});
  // The image keeps its own size in the larger rectangle. Stretched to 10 × 10, its magenta half
  // would cover pixel (1, 0), which has to come out red.
  image.Draw(CRect(0, 0, 10, 10), true);
  EXPECT_EQ(port.At(0, 0), kBlack);
  EXPECT_EQ(port.At(1, 0), kRed);
  // QuickDraw's transparent mode skips pixels equal to the port's background colour, so a magenta
  // left behind here would change later drawing in the port.
  RGBColor background;
  GetBackColor(&background);
  EXPECT_EQ(background, (RGBColor{0xFFFF, 0xFFFF, 0xFFFF}));
  image.Draw(CRect(0, 0, 10, 10), false);
  EXPECT_EQ(port.At(0, 0), kMagenta);
}

TEST(ImageTest, APartOfTheImageIsDrawnAtAPointOfThePort) {
  CurrentWorld port(4, 4);
  CImage image(0, 0, 32, 1);
  FillImage(image, {{kRed, kGreen}, {kBlue, kBlack}});
  // Image pixel (1, 1), the black one, lands on port pixel (2, 3). Its left neighbour has to stay
  // white, as nothing else is drawn.
  image.Draw(2, 3, 1, 1, 1, 1);
  EXPECT_EQ(port.At(2, 3), kBlack);
  EXPECT_EQ(port.At(1, 3), kWhite);
  // One source pixel is stretched over 2 × 2, so red at (1, 1) proves that the drawing scales.
  const CRect source(0, 0, 1, 1), destination(0, 0, 2, 2);
  image.Draw(&source, &destination, srcCopy);
  EXPECT_EQ(port.At(1, 1), kRed);
}

TEST(ImageTest, APictureOfTheImagePlaysBackToTheSamePixels) {
  CImage image(0, 0, 32, 1);
  FillImage(image, {{kRed, kGreen, kBlue}, {kBlack, kWhite, kMagenta}});
  PicHandle picture = image.GetAsPicture();
  ASSERT_NE(picture, nullptr);
  Rect frame;
  QDGetPictureBounds(picture, &frame);
  EXPECT_EQ(frame.right, 3);
  EXPECT_EQ(frame.bottom, 2);
  CImage played(0, 0, 32, 1);
  ASSERT_EQ(played.CreateFromPicture(picture), noErr);
  // The caller owns the picture. It is released before the pixels are compared, so the played
  // image cannot depend on it.
  KillPicture(picture);
  EXPECT_EQ(played.GetDepth(), 32);
  for (uint32_t y = 0; y < 2; ++y) {
    for (uint32_t x = 0; x < 3; ++x) EXPECT_EQ(PixelOf(played, x, y), PixelOf(image, x, y)) << x << "," << y;
  }
  EXPECT_EQ(played.CreateFromPicture(nullptr), -108);
}

TEST(ImageTest, ACoreGraphicsImageWrapsTheLayerMemoryWithoutACopyAndKeepsItAlive) {
  // Held by a pointer so that the image can be destroyed below while the CoreGraphics images are
  // still in use.
  auto image = std::make_unique<CImage>(0, 0, 32, 1);
  FillImage(*image, {{kRed, kGreen, kBlue}, {kBlack, kWhite, 0x80FF0000u}});
  CGImageRef whole = image->GetAsCGImageRef(nullptr);
  ASSERT_NE(whole, nullptr);
  EXPECT_EQ(cghost::ImageBytes(whole), image->GetImageBuffer()->GetData());
  EXPECT_EQ(CGImageGetWidth(whole), 3u);
  EXPECT_EQ(CGImageGetBitsPerPixel(whole), 32u);
  EXPECT_EQ(CGImageGetAlphaInfo(whole), kCGImageAlphaFirst);
  const CGRect part = CGRectMake(1.7f, 1.2f, 5, 5);  // truncated to (1, 1), cut to the pixels
  // From (1, 1) the 3 × 2 image has 3 - 1 = 2 columns and 2 - 1 = 1 row left, so the requested 5 ×
  // 5 becomes 2 × 1.
  CGImageRef corner = image->GetAsCGImageRef(&part);
  ASSERT_NE(corner, nullptr);
  EXPECT_EQ(CGImageGetWidth(corner), 2u);
  EXPECT_EQ(CGImageGetHeight(corner), 1u);
  const CGRect outside = CGRectMake(5, 5, 2, 2);
  EXPECT_EQ(image->GetAsCGImageRef(&outside), nullptr);
  image.reset();
  uint32_t pixels[2];
  // The part holds the second and third pixels of the lower row. Red 0xFF at alpha 0x80 becomes
  // 255 × 128 / 255 = 128, or 0x80, while opaque white stays as it is.
  ASSERT_TRUE(cghost::CopyPremultipliedPixels(corner, pixels));
  EXPECT_EQ(pixels[0], kWhite);
  EXPECT_EQ(pixels[1], 0x80800000u);  // premultiplied for drawing
  CGImageRelease(corner);
  CGImageRelease(whole);
}

TEST(ImageTest, OnlyThirtyTwoBitImagesAreWrappedForCoreGraphics) {
  CImage image(4, 4, 16, 1);
  EXPECT_EQ(image.GetAsCGImageRef(nullptr), nullptr);
  EXPECT_EQ(image.GetCGContextForDrawing(), nullptr);
}

TEST(ImageTest, FillingWithAColourPaintsEveryPixel) {
  CImage image(3, 2, 32, 1);
  image.FillColourRGBA(ColourRGBA{0, 0, 1, 1});
  // The mask leaves alpha out of the comparison for a colour fill. FillWhite below is compared
  // with its alpha.
  EXPECT_EQ(PixelOf(image, 0, 0) & 0xFFFFFF, 0x0000FFu);
  EXPECT_EQ(PixelOf(image, 2, 1) & 0xFFFFFF, 0x0000FFu);
  image.FillWhite();
  EXPECT_EQ(PixelOf(image, 1, 1), kWhite);
}

TEST(ImageTest, DrawingInAnImageKeepsAPreviousLockAndUndoesItsOwn) {
  CImage image(2, 2, 32, 1);
  PixMapHandle pixMap = image.GetPixMap();
  CGrafPtr before = nullptr;
  GDHandle device = nullptr;
  GetGWorld(&before, &device);
  {
    // The object locks the pixels and makes the image's world the current port. Both have to be
    // undone when the block ends.
    StDrawInImage drawing(&image);
    ASSERT_TRUE(drawing.IsLocked());
    EXPECT_NE(GetPixelsState(pixMap) & pixelsLocked, 0u);
    CGrafPtr current = nullptr;
    GetGWorld(&current, &device);
    EXPECT_EQ(current, image.GetGWorld());
  }
  EXPECT_EQ(GetPixelsState(pixMap) & pixelsLocked, 0u);
  CGrafPtr after = nullptr;
  GetGWorld(&after, &device);
  EXPECT_EQ(after, before);

  // Now the lock is older than the drawing object, which must therefore leave it in place when it
  // goes.
  ASSERT_TRUE(LockPixels(pixMap));
  { StDrawInImage drawing(&image); }
  EXPECT_NE(GetPixelsState(pixMap) & pixelsLocked, 0u);
  CImage empty(0, 0, 32, 1);
  // An image without pixels cannot be locked, so users of a locker have to ask IsLocked before
  // drawing.
  StImageLocker locker(&empty);
  EXPECT_FALSE(locker.IsLocked());
}

TEST(ImageTest, DisposingKeepsTheLayersButDropsThePixelsAndDescription) {
  CImage image(4, 4, 32, 2);
  image.Dispose();
  EXPECT_EQ(image.GetGWorld(), nullptr);
  // The buffer object outlives Dispose and only its data pointer becomes null, so a non-null
  // buffer does not mean that there are pixels.
  EXPECT_EQ(image.GetImageBuffer()->GetData(), nullptr);
  EXPECT_EQ(image.GetDepth(), 0);
  EXPECT_EQ(image.GetQuality(), 1024u);
}

}  // namespace
