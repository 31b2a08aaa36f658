// The clipboard wrapper, copying an image to the clipboard as a picture,
// and the CoreGraphics bridges looked up by name.
#include <gtest/gtest.h>

#include <vector>

#include "CClipboard.h"
#include "CCoreGraphicsUtilities.h"
#include "CImage.h"
#include "CImageUtilities.h"
#include "image_test_support.h"

namespace {

using imagetest::CurrentWorld;
using imagetest::FillImage;
using imagetest::PixelOf;

// Asks for the flavour's size first, so the vector has its full length before the bytes are copied
// in. A flavour that is not on the scrap gives an empty vector.
std::vector<uint8_t> FlavourOf(ScrapRef scrap, ScrapFlavorType flavour) {
  Size size = 0;
  if (GetScrapFlavorSize(scrap, flavour, &size) != noErr) return {};
  std::vector<uint8_t> bytes(static_cast<size_t>(size));
  GetScrapFlavorData(scrap, flavour, &size, bytes.data());
  return bytes;
}

TEST(ClipboardTest, DataGoesOnTheNamedScrapByFlavourUntilCleared) {
  CClipboard clipboard(CFSTR("org.quorvin.test-scrap"));
  // Clearing first keeps anything already on the named scrap out of the results.
  clipboard.Clear();
  const char text[] = "e2e4";
  // The length of 4 leaves out the terminating zero of the five-byte array, so exactly four bytes
  // come back.
  EXPECT_EQ(clipboard.SetData(kScrapFlavorTypeText, 4, text), noErr);
  EXPECT_EQ(FlavourOf(clipboard.GetScrap(), kScrapFlavorTypeText), (std::vector<uint8_t>{'e', '2', 'e', '4'}));
  // A second wrapper made with the same name reaches the same scrap, so clearing through one is
  // seen through the other.
  CClipboard again(CFSTR("org.quorvin.test-scrap"));
  EXPECT_EQ(again.GetScrap(), clipboard.GetScrap());
  again.Clear();
  Size size = 0;
  EXPECT_EQ(GetScrapFlavorSize(clipboard.GetScrap(), kScrapFlavorTypeText, &size), noTypeErr);
}

TEST(ClipboardTest, AnImageGoesOnTheSystemClipboardAsAPictureOfItsPixels) {
  CClipboard system;
  system.Clear();
  // The old text is a marker: it must be gone after the copy, which shows that the picture
  // replaces the clipboard's contents and is not added to them.
  system.SetData(kScrapFlavorTypeText, 3, "old");
  CImage image(0, 0, 32, 1);
  FillImage(image, {{0xFFFF0000u, 0xFF00FF00u}, {0xFF0000FFu, 0xFFFFFFFFu}});
  EXPECT_EQ(CImageUtilities::CopyImageToClipboard(image), noErr);
  Size size = 0;
  EXPECT_EQ(GetScrapFlavorSize(system.GetScrap(), kScrapFlavorTypeText, &size), noTypeErr);
  std::vector<uint8_t> picture = FlavourOf(system.GetScrap(), kScrapFlavorTypePicture);
  ASSERT_FALSE(picture.empty());
  Handle handle = nullptr;
  // The scrap bytes are copied into a new handle because a picture is passed as a handle. The test
  // owns that handle and disposes of it once the image is made, so the pixels read below must be
  // the image's own.
  ASSERT_EQ(PtrToHand(picture.data(), &handle, static_cast<long>(picture.size())), noErr);
  CImage pasted(0, 0, 32, 1);
  ASSERT_EQ(pasted.CreateFromPicture(reinterpret_cast<PicHandle>(handle)), noErr);
  DisposeHandle(handle);
  // Green is at column 1 of row 0 and blue at column 0 of row 1. A flip in either direction or a
  // swap of rows and columns would change both values.
  EXPECT_EQ(PixelOf(pasted, 1, 0), 0xFF00FF00u);
  EXPECT_EQ(PixelOf(pasted, 0, 1), 0xFF0000FFu);
}

TEST(ClipboardTest, AnImageWithoutPixelsLeavesTheClipboardAsItWas) {
  CClipboard system;
  system.Clear();
  system.SetData(kScrapFlavorTypeText, 3, "old");
  CImage empty(0, 0, 32, 1);
  // Having nothing to copy counts as success. The old text survives only if the scrap is not
  // cleared for an image without pixels.
  EXPECT_EQ(CImageUtilities::CopyImageToClipboard(empty), noErr);
  EXPECT_EQ(FlavourOf(system.GetScrap(), kScrapFlavorTypeText), (std::vector<uint8_t>{'o', 'l', 'd'}));
}

// The functions found by name are kept in static members that all tests share. A test that sets
// one to null would leave it null for the next test if they were not looked up again here.
class CoreGraphicsUtilitiesTest : public ::testing::Test {
 protected:
  void TearDown() override { CCoreGraphicsUtilities::Initialise(); }  // every function found again
};

TEST_F(CoreGraphicsUtilitiesTest, EveryBridgeIsFoundAndDrawsIntoAPort) {
  CCoreGraphicsUtilities::Initialise();
  EXPECT_NE(CCoreGraphicsUtilities::mach_CGDataProviderCreateWithData, nullptr);
  EXPECT_NE(CCoreGraphicsUtilities::mach_CGContextDrawImage, nullptr);
  EXPECT_NE(CCoreGraphicsUtilities::mach_QDEndCGContext, nullptr);
  CurrentWorld port(4, 2);
  CGContext* context = nullptr;
  ASSERT_EQ(CCoreGraphicsUtilities::QDBeginCGContext(port.world(), &context), noErr);
  CCoreGraphicsUtilities::SetFillColour(context, ColourRGBA{1, 0, 0, 1});
  // CoreGraphics counts y upwards from the bottom, so this rectangle covers columns 0 and 1 of the
  // port's lower row, which is y = 1 when counted from the top.
  CGContextFillRect(context, CGRectMake(0, 0, 2, 1));  // the bottom-left corner
  CCoreGraphicsUtilities::CGContextFlush(context);
  // The mask drops the top byte, so only the colour is compared.
  EXPECT_EQ(port.At(0, 1) & 0xFFFFFF, 0xFF0000u);
  EXPECT_EQ(port.At(0, 0), 0xFFFFFFFFu);
  // Ending takes the address of the context and sets the variable to null, so it cannot be used
  // again by mistake.
  EXPECT_EQ(CCoreGraphicsUtilities::QDEndCGContext(port.world(), &context), noErr);
  EXPECT_EQ(context, nullptr);
}

TEST_F(CoreGraphicsUtilitiesTest, AMissingBridgeAnswersMinusFourAndLeavesTheContextAlone) {
  CCoreGraphicsUtilities::Initialise();
  CCoreGraphicsUtilities::mach_QDBeginCGContext = nullptr;
  CCoreGraphicsUtilities::mach_CGImageRelease = nullptr;
  CurrentWorld port(2, 2);
  // This address is only compared, never followed. It shows that a failed call does not write to
  // the caller's variable.
  auto* untouched = reinterpret_cast<CGContext*>(0x1);
  CGContext* context = untouched;
  EXPECT_EQ(CCoreGraphicsUtilities::QDBeginCGContext(port.world(), &context), -4);
  EXPECT_EQ(context, untouched);
  CCoreGraphicsUtilities::CGImageRelease(reinterpret_cast<CGImage*>(0x1));  // does nothing
}

TEST_F(CoreGraphicsUtilitiesTest, TheLookupRunsOnceEvenWhenNothingWasFound) {
  // The flag set with null functions is the state after a lookup that found nothing. If the call
  // below looked again, it would find the function and return noErr, not -4.
  CCoreGraphicsUtilities::mInitialised = true;
  CCoreGraphicsUtilities::mach_QDBeginCGContext = nullptr;
  CCoreGraphicsUtilities::mach_CGDataProviderCreateWithData = nullptr;
  CurrentWorld port(2, 2);
  CGContext* context = nullptr;
  EXPECT_EQ(CCoreGraphicsUtilities::QDBeginCGContext(port.world(), &context), -4);
  const UInt8 bytes[4] = {};
  CFDataRef data = CFDataCreate(nullptr, bytes, 4);
  EXPECT_EQ(CCoreGraphicsUtilities::CreateCGDataProviderForCFData(data, nullptr), nullptr);
  CFRelease(data);
}

// An image of one row of the provider's 32-bit pixels; null when they do
// not fit in what the provider spans.
CGImageRef RowOf(CGDataProvider* provider, size_t width) {
  // Each row takes 4 * width bytes, so a width of 3 needs 12 bytes.
  return CGImageCreate(width, 1, 8, 32, 4 * width, nullptr, kCGImageAlphaFirst | kCGBitmapByteOrder32Host, provider,
                       nullptr, false, kCGRenderingIntentDefault);
}

TEST_F(CoreGraphicsUtilitiesTest, AProviderSpansTheDataFromItsStartAndKeepsItAlive) {
  CCoreGraphicsUtilities::Initialise();
  const UInt8 bytes[8] = {1, 2, 3, 0xFF, 5, 6, 7, 0xFF};
  CFDataRef data = CFDataCreate(nullptr, bytes, 8);
  const UInt8* stored = CFDataGetBytePtr(data);
  CGDataProvider* whole = CCoreGraphicsUtilities::CreateCGDataProviderForCFData(data, nullptr);
  // The second argument is where the span starts, and null means the start of the data. Starting 4
  // bytes in leaves 4 of the 8 bytes, which is one pixel.
  CGDataProvider* tail = CCoreGraphicsUtilities::CreateCGDataProviderForCFData(data, const_cast<UInt8*>(stored + 4));
  ASSERT_NE(whole, nullptr);
  ASSERT_NE(tail, nullptr);
  CFRelease(data);  // the providers hold it now
  CGImageRef wholeImage = RowOf(whole, 2), tailImage = RowOf(tail, 1);
  ASSERT_NE(wholeImage, nullptr);
  ASSERT_NE(tailImage, nullptr);
  // Three pixels need 12 bytes of a span of 8, and two need 8 of a span of 4. The tail must
  // therefore count its length from its own start.
  EXPECT_EQ(RowOf(whole, 3), nullptr);
  EXPECT_EQ(RowOf(tail, 2), nullptr);
  // The images point into the data's own storage, so the bytes are shared and not copied.
  EXPECT_EQ(cghost::ImageBytes(wholeImage), stored);
  EXPECT_EQ(cghost::ImageBytes(tailImage), stored + 4);
  CGDataProviderRelease(whole);
  CGDataProviderRelease(tail);
  CGImageRelease(wholeImage);
  uint32_t pixel = 0;
  // By now the data, both providers and the other image have been released, so the tail image
  // alone keeps the bytes alive.
  ASSERT_TRUE(cghost::CopyPremultipliedPixels(tailImage, &pixel));
  // The bytes 5, 6, 7, 0xFF read as a little-endian word give 0xFF070605. Alpha is full, so
  // premultiplying changes nothing.
  EXPECT_EQ(pixel, 0xFF070605u);
  CGImageRelease(tailImage);
}

}  // namespace
