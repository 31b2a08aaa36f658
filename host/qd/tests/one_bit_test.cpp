// One-bit pixel maps: set bits drawn in the current port's foreground
// colour and clear bits in its background colour, both ways through
// CopyBits and by painting.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "QDOffscreen.h"
#include "QDTransfer.h"

namespace {

constexpr uint32_t kRed = 0xFFFF0000u, kBlue = 0xFF0000FFu;

// The one-bit world lies directly over bits_, so tests read its pixels as plain bytes. The deep
// world is current when a test starts and holds the red and blue that copies colour with.
class OneBitTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const Rect bounds{0, 0, 2, 12};
    ASSERT_EQ(NewGWorldFromPtr(&mono_, k1MonochromePixelFormat, &bounds, nullptr, nullptr, 4, bits_, 2), noErr);
    ASSERT_EQ(NewGWorld(&deep_, 32, &bounds, nullptr, nullptr, 0), noErr);
    SetGWorld(deep_, nullptr);
    const RGBColor red{0xFFFF, 0, 0}, blue{0, 0, 0xFFFF};
    RGBForeColor(&red);
    RGBBackColor(&blue);
  }
  void TearDown() override {
    SetGWorld(nullptr, nullptr);
    DisposeGWorld(mono_);
    DisposeGWorld(deep_);
  }
  uint32_t DeepPixel(int x, int y) {
    PixMapHandle pixels = GetGWorldPixMap(deep_);
    // Row bytes are divided by four to step in words, so padding at the end of a row does no harm.
    return static_cast<const uint32_t*>(GetPixBaseAddr(pixels))[y * GetPixRowBytes(pixels) / 4 + x];
  }

  // The highest bit is the leftmost pixel: 0xA0 sets pixels 0 and 2, and 0x10 in the second byte
  // sets pixel 11. The low four bits of each second byte lie past the row's end.
  uint8_t bits_[4] = {0xA0, 0x10, 0xFF, 0xF0};  // two rows of 12 pixels, 2 bytes each
  GWorldPtr mono_ = nullptr;
  GWorldPtr deep_ = nullptr;
};

TEST_F(OneBitTest, RowsHoldWholeBytesAndNeedEnoughOfThem) {
  EXPECT_EQ(GetPixDepth(GetGWorldPixMap(mono_)), 1);
  GWorldPtr tooShort = nullptr;
  const Rect bounds{0, 0, 1, 17};
  // Seventeen pixels need three whole bytes, one more than the two offered.
  EXPECT_EQ(NewGWorldFromPtr(&tooShort, k1MonochromePixelFormat, &bounds, nullptr, nullptr, 4, bits_, 2), paramErr);
}

TEST_F(OneBitTest, CopiesFromBitsColourThemWithThePortColours) {
  const Rect all{0, 0, 2, 12};
  CopyBits(GetPortBitMapForCopyBits(mono_), GetPortBitMapForCopyBits(deep_), &all, &all, srcCopy, nullptr);
  EXPECT_EQ(DeepPixel(0, 0), kRed);
  EXPECT_EQ(DeepPixel(1, 0), kBlue);
  EXPECT_EQ(DeepPixel(2, 0), kRed);
  EXPECT_EQ(DeepPixel(10, 0), kBlue);
  EXPECT_EQ(DeepPixel(11, 0), kRed);
  EXPECT_EQ(DeepPixel(11, 1), kRed);
}

TEST_F(OneBitTest, CopiesIntoBitsClearThoseOfTheBackgroundColour) {
  const Rect all{0, 0, 2, 12};
  EraseRect(&all);  // the deep world: all blue
  const Rect left{0, 0, 2, 6};
  PaintRect(&left);  // red on the left
  CopyBits(GetPortBitMapForCopyBits(deep_), GetPortBitMapForCopyBits(mono_), &all, &all, srcCopy, nullptr);
  // Six red pixels and then two blue ones give 11111100, which is 0xFC.
  EXPECT_EQ(bits_[0], 0xFC);
  EXPECT_EQ(bits_[1], 0x00);
  EXPECT_EQ(bits_[2], 0xFC);
  EXPECT_EQ(bits_[3], 0x00);
}

TEST_F(OneBitTest, PaintingSetsAndErasingClears) {
  SetGWorld(mono_, nullptr);
  const Rect middle{0, 4, 1, 8};
  EraseRect(&middle);
  // Pixels 4 to 7 were clear already, so erasing them changes nothing. Painting them below sets
  // the low half: 0xA0 becomes 0xAF.
  EXPECT_EQ(bits_[0], 0xA0);
  const Rect start{1, 0, 2, 2};
  EraseRect(&start);
  // Clearing the two leftmost pixels of the second row turns 0xFF into 0x3F.
  EXPECT_EQ(bits_[2], 0x3F);
  PaintRect(&middle);
  EXPECT_EQ(bits_[0], 0xAF);
}

}  // namespace
