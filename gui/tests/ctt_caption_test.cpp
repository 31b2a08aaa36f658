// The caption renderer: the text drawn over the key colour of the blend
// flag, the shadow pass, the size of the result and the refusals.
#include <gtest/gtest.h>

#include <cstring>
#include <set>

#include "ctt_test_support.h"
#include "dib_copy.h"
#include "dib_test_support.h"

namespace {

using ctttest::Dib;
using ctttest::FontContext;

// Colours as the window layer takes them and the DIB holds them: 0xRRGGBB.
constexpr COLORREF kTextColour = 0x204080;
// The same value as kTextColour, in the type in which the tests read pixels back.
constexpr std::uint32_t kTextPixel = 0x204080;
// Differs from the text colour and from both keys, so an exact match identifies a shadow pixel.
constexpr COLORREF kShadowColour = 0x00FF00;
constexpr std::uint32_t kShadowPixel = 0x00FF00;
constexpr const char* kCaption = "Quorvin HH";

// Arial at 16 pixels in a memory DC, and an 8-bit background of 200 x 40.
class CaptionTest : public ::testing::Test {
 protected:
  // The flag is global. Tests that don't set it count on 0, which makes magenta the key colour.
  void TearDown() override { gBlendBlit = 0; }
  // Collects the distinct pixel values of a DIB. The loops need a positive biHeight; with a
  // negative one the set would stay empty.
  std::set<std::uint32_t> Colours(BITMAPINFOHEADER* dib) const {
    std::set<std::uint32_t> colours;
    for (int y = 0; y < dib->biHeight; ++y) {
      for (int x = 0; x < dib->biWidth; ++x) colours.insert(dibtest::pixelAt(dib, x, y));
    }
    return colours;
  }
  FontContext font_{"Arial", -16};
  Dib background_{dibCreateWithColors(200, 40, 8)};
};

TEST_F(CaptionTest, TheTextLiesOverTheKeyColourOfTheBlendFlag) {
  const struct {
    const char* name;
    int blend;
    std::uint32_t key;
  } cases[] = {{"blended: white", 1, 0xFFFFFF}, {"keyed: magenta", 0, 0xFF00FF}};
  for (const auto& test : cases) {
    SCOPED_TRACE(test.name);
    // Must be set before the caption is drawn, since it decides the key colour the text is laid
    // over.
    gBlendBlit = test.blend;
    Dib caption(cttBasicString(font_.dc(), kCaption, background_.get(), kTextColour, kCttNoShadow, 0));
    ASSERT_NE(caption, nullptr);
    EXPECT_EQ(caption->biBitCount, 24);
    EXPECT_EQ(dibtest::pixelAt(caption.get(), 0, 0), test.key) << "the corner shows the key";
    const std::set<std::uint32_t> colours = Colours(caption.get());
    EXPECT_TRUE(colours.count(kTextPixel)) << "solid strokes are in the text colour";
    EXPECT_FALSE(colours.count(kShadowPixel));
  }
}

// Grey text drawn for a skin image whose rows end in padding (a width of
// no multiple of 4 pixels) stays grey: no pixel anywhere in the caption
// gets a colour of its own.
TEST_F(CaptionTest, GreyTextOnImagesWithPaddedRowsHasNoColourFringes) {
  // At 3 bytes a pixel the rows take 603, 606 and 609 bytes and are padded to 604, 608 and 612,
  // which covers 1, 2 and 3 bytes of padding.
  for (int width : {201, 202, 203}) {
    SCOPED_TRACE(width);
    for (int blend : {1, 0}) {
      gBlendBlit = blend;
      Dib padded(dibCreateWithColors(width, 40, 24));
      dibFillWithColor(padded.get(), 0x999999);
      Dib caption(cttBasicString(font_.dc(), "Partie +", padded.get(), 0x404040, kCttNoShadow, 0));
      ASSERT_NE(caption, nullptr);
      const std::uint32_t key = blend != 0 ? 0xFFFFFF : 0xFF00FF;
      // Counts distinct colours, not pixels. Magenta has unequal channels itself, so the key is
      // left out of the count.
      int saturated = 0;
      for (std::uint32_t colour : Colours(caption.get())) {
        const int red = colour >> 16 & 0xFF, green = colour >> 8 & 0xFF, blue = colour & 0xFF;
        if (colour != key && (red != green || green != blue)) ++saturated;
      }
      EXPECT_EQ(saturated, 0) << "blend " << blend;
    }
  }
}

// The plain caption serves as a map of the text. It is read at the shadowed one's coordinates,
// which relies on both having the same size.
TEST_F(CaptionTest, TheShadowIsTheTextMovedOnePixelRightAndDown) {
  Dib plain(cttBasicString(font_.dc(), "HHH", background_.get(), kTextColour, kCttNoShadow, 0));
  Dib shadowed(cttBasicString(font_.dc(), "HHH", background_.get(), kTextColour, kShadowColour, 0));
  ASSERT_NE(plain, nullptr);
  ASSERT_NE(shadowed, nullptr);
  int shadowPixels = 0;
  for (int y = 0; y < shadowed->biHeight; ++y) {
    for (int x = 0; x < shadowed->biWidth; ++x) {
      if (dibtest::pixelAt(shadowed.get(), x, y) != kShadowPixel) continue;
      ++shadowPixels;
      // Also keeps the x - 1 and y - 1 below from leaving the image.
      ASSERT_TRUE(x > 0 && y > 0) << "no shadow in the top row or left column";
      // A shadow pixel at (5, 7) needs text at (4, 6) in the plain caption and the key at (5, 7),
      // since text covers the shadow where they meet.
      EXPECT_NE(dibtest::pixelAt(plain.get(), x - 1, y - 1), 0xFF00FFu) << "under the text at " << x << "," << y;
      EXPECT_EQ(dibtest::pixelAt(plain.get(), x, y), 0xFF00FFu) << "not where the text is, " << x << "," << y;
    }
  }
  // Without this a caption with no shadow at all would pass, as the checks in the loop would never
  // run.
  EXPECT_GT(shadowPixels, 0);
}

TEST_F(CaptionTest, TheResultIsAsLargeAsTheTextAndTheContextKeepsItsFont) {
  Dib caption(cttBasicString(font_.dc(), kCaption, background_.get(), kTextColour, kCttNoShadow, 1));
  ASSERT_NE(caption, nullptr);
  SIZE size{};
  cttBasicStringSize(&size, font_.dc(), kCaption);
  EXPECT_EQ(caption->biWidth, size.cx);
  EXPECT_EQ(caption->biHeight, size.cy);
  // SelectObject returns the object that was selected until now, so getting the same font back
  // proves it was still in place.
  EXPECT_EQ(SelectObject(font_.dc(), font_.font()), font_.font()) << "the context's font is selected again";
}

TEST_F(CaptionTest, TextsThatDoNotFitOrAreEmptyGiveNull) {
  // Each background is too small in one direction only, 20 pixels wide or 5 high, so the two
  // limits are tested apart.
  Dib narrow(dibCreateWithColors(20, 40, 8)), low(dibCreateWithColors(200, 5, 8));
  EXPECT_EQ(cttBasicString(font_.dc(), kCaption, narrow.get(), kTextColour, kCttNoShadow, 0), nullptr) << "too wide";
  EXPECT_EQ(cttBasicString(font_.dc(), kCaption, low.get(), kTextColour, kCttNoShadow, 0), nullptr) << "too high";
  EXPECT_EQ(cttBasicString(font_.dc(), "", background_.get(), kTextColour, kCttNoShadow, 0), nullptr);
  EXPECT_EQ(cttBasicString(font_.dc(), kCaption, nullptr, kTextColour, kCttNoShadow, 0), nullptr);
  EXPECT_EQ(cttBasicString(font_.dc(), nullptr, background_.get(), kTextColour, kCttNoShadow, 0), nullptr);
}

TEST_F(CaptionTest, TheKeyedCaptionLiesOverAFaceWithTheTransparentCopy) {
  Dib caption(cttBasicString(font_.dc(), "HH", background_.get(), kTextColour, kCttNoShadow, 0));
  ASSERT_NE(caption, nullptr);
  // Takes the caption's own size, so the copy below covers the whole face.
  Dib face(dibCreateWithColors(caption->biWidth, caption->biHeight, 24));
  dibFillWithColor(face.get(), 0xC0C0C0);
  // The last argument is the colour to leave out. It has to match the key of the caption, magenta
  // while gBlendBlit is 0.
  dibTransCopyDIB(face.get(), caption.get(), 0, 0, 0, 0, caption->biWidth, caption->biHeight, 0xFF00FF);
  const std::set<std::uint32_t> colours = Colours(face.get());
  EXPECT_TRUE(colours.count(0xC0C0C0)) << "the face shows where the key was";
  EXPECT_TRUE(colours.count(kTextPixel));
  EXPECT_FALSE(colours.count(0xFF00FF));
}

}  // namespace
