// CopyBits between pixel formats, scaled, transparent and clipped; erasing;
// pictures recorded from copies and played back; damaged pictures.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "QDOffscreen.h"
#include "QDPictures.h"
#include "QDTransfer.h"

namespace {

constexpr uint32_t kRed = 0xFFFF0000u, kGreen = 0xFF00FF00u, kBlue = 0xFF0000FFu, kWhite = 0xFFFFFFFFu;

// A pixel map over words of a width.
PixMap MapOver(std::vector<uint32_t>& words, int16_t width) {
  // The map only points at the caller's words, so the vector must outlive it and must not be
  // resized while it is in use. The height follows from the size: four words of width 2 make two
  // rows.
  PixMap map;
  map.baseAddr = words.data();
  map.rowBytes = uint32_t(width) * 4;
  map.bounds = Rect{0, 0, int16_t(words.size() / size_t(width)), width};
  map.pixelFormat = k32ARGBPixelFormat;
  map.pixelSize = 32;
  return map;
}

// Each test draws into its own 4 by 4 world of 32-bit pixels, which is made the current port. A
// pixel that nothing has drawn reads as 0, which none of the colours above equals.
class CopyBitsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const Rect bounds{0, 0, 4, 4};
    ASSERT_EQ(NewGWorld(&world_, 32, &bounds, nullptr, nullptr, 0), noErr);
    // The former port and device are read before the switch, so that TearDown can put them back.
    GetGWorld(&savedPort_, &savedDevice_);
    SetGWorld(world_, nullptr);
  }
  void TearDown() override {
    // The former port returns first, so the world is not current when it is disposed of.
    SetGWorld(savedPort_, savedDevice_);
    DisposeGWorld(world_);
  }
  uint32_t At(int x, int y) const {
    // Counting four words to a row holds because the world is four pixels wide with rows of 16
    // bytes.
    return static_cast<const uint32_t*>(GetPixBaseAddr(GetGWorldPixMap(world_)))[y * 4 + x];
  }
  const BitMap* Port() const { return GetPortBitMapForCopyBits(world_); }

  GWorldPtr world_ = nullptr;
  CGrafPtr savedPort_ = nullptr;
  GDHandle savedDevice_ = nullptr;
};

TEST_F(CopyBitsTest, CopiesScaleEachDestinationPixelFromTheSourcePixelItFallsOn) {
  std::vector<uint32_t> source{kRed, kGreen, kBlue, kWhite};
  const PixMap map = MapOver(source, 2);
  const Rect whole{0, 0, 2, 2}, doubled{0, 0, 4, 4};
  // Each source pixel covers a block of 2 by 2, so (1, 1) still falls on source (0, 0) while (2,
  // 1) falls on (1, 0).
  CopyBits(&map, Port(), &whole, &doubled, srcCopy, nullptr);
  EXPECT_EQ(At(1, 1), kRed);
  EXPECT_EQ(At(2, 1), kGreen);
  EXPECT_EQ(At(1, 2), kBlue);
  EXPECT_EQ(At(3, 3), kWhite);
}

TEST_F(CopyBitsTest, TransparentCopiesSkipTheBackgroundColourAndOtherModesDrawNothing) {
  std::vector<uint32_t> source{kRed, kGreen};
  const PixMap map = MapOver(source, 2);
  const Rect row{0, 0, 1, 2};
  const RGBColor green{0, 0xFFFF, 0};
  // Green becomes the background colour, so the second source pixel is the one to be skipped and
  // its place keeps the 0 it had.
  RGBBackColor(&green);
  CopyBits(&map, Port(), &row, &row, transparent, nullptr);
  EXPECT_EQ(At(0, 0), kRed);
  EXPECT_EQ(At(1, 0), 0u);
  const Rect below{1, 0, 2, 2};
  CopyBits(&map, Port(), &row, &below, 3 /* srcXor */, nullptr);
  EXPECT_EQ(At(0, 1), 0u);
}

TEST_F(CopyBitsTest, CopiesAreCutToTheClipAndConvertedBetweenDepths) {
  // Rectangles list top, left, bottom, right, so this clip keeps columns 0 and 1 of all four rows.
  const Rect clip{0, 0, 4, 2};
  ClipRect(&clip);
  std::vector<uint32_t> source(16, kBlue);
  const PixMap map = MapOver(source, 4);
  const Rect all{0, 0, 4, 4};
  CopyBits(&map, Port(), &all, &all, srcCopy, nullptr);
  EXPECT_EQ(At(1, 0), kBlue);
  EXPECT_EQ(At(3, 0), 0u);

  GWorldPtr shallow = nullptr;
  ASSERT_EQ(NewGWorld(&shallow, 16, &all, nullptr, nullptr, 0), noErr);
  CopyBits(&map, GetPortBitMapForCopyBits(shallow), &all, &all, srcCopy, nullptr);
  PixMapHandle shallowMap = GetGWorldPixMap(shallow);
  // The second row is found through the map's own row bytes, since rows may be padded. Index 1
  // there is pixel (1, 1), and the mask drops the bit above the three 5-bit colours.
  const auto* secondRow = static_cast<const uint8_t*>(GetPixBaseAddr(shallowMap)) + GetPixRowBytes(shallowMap);
  EXPECT_EQ(reinterpret_cast<const uint16_t*>(secondRow)[1] & 0x7FFF, 0x001F);  // blue in 5-5-5
  DisposeGWorld(shallow);
}

// Unscaled 32-bit copies: pixels whose source lies outside the source map
// stay, and a copy within one map reads its pixels as they were.
TEST_F(CopyBitsTest, UnscaledCopiesMoveOnlyTheSourcesPixelsAndOverlapSafely) {
  std::vector<uint32_t> source{kRed, kGreen, kBlue, kWhite};
  const PixMap map = MapOver(source, 2);
  // Of the four pixels asked for, only (1, 1) lies in the 2 by 2 source. It lands on (0, 0), and
  // the other three places keep their 0.
  const Rect pastTheCorner{1, 1, 3, 3}, atTheOrigin{0, 0, 2, 2};
  CopyBits(&map, Port(), &pastTheCorner, &atTheOrigin, srcCopy, nullptr);
  EXPECT_EQ(At(0, 0), kWhite);
  EXPECT_EQ(At(1, 0), 0u);
  EXPECT_EQ(At(0, 1), 0u);

  auto* pixels = static_cast<uint32_t*>(GetPixBaseAddr(GetGWorldPixMap(world_)));
  // Every pixel holds its own index, so a pixel read after it was overwritten gives a wrong
  // number.
  for (uint32_t i = 0; i < 16; ++i) pixels[i] = 0xFF000000u | i;
  const Rect upperLeft{0, 0, 3, 3}, lowerRight{1, 1, 4, 4};
  CopyBits(Port(), Port(), &upperLeft, &lowerRight, srcCopy, nullptr);
  for (int y = 1; y < 4; ++y) {
    // Each pixel must hold the old index of its upper left neighbour: (3, 3) expects 10. A plain
    // copy from the top down would carry the 0 of the corner along the diagonal, so (2, 2) would
    // hold 0 instead of 5.
    for (int x = 1; x < 4; ++x) EXPECT_EQ(At(x, y), 0xFF000000u | uint32_t((y - 1) * 4 + x - 1)) << x << ", " << y;
  }
}

TEST_F(CopyBitsTest, ErasingPaintsTheBackgroundColourInsideTheClip) {
  const RGBColor red{0xFFFF, 0, 0};
  RGBBackColor(&red);
  // The clip is row 0 alone, so the erase reaches (3, 0) but not (3, 1).
  const Rect clip{0, 0, 1, 4};
  ClipRect(&clip);
  const Rect all{0, 0, 4, 4};
  EraseRect(&all);
  EXPECT_EQ(At(3, 0), kRed);
  EXPECT_EQ(At(3, 1), 0u);
}

TEST_F(CopyBitsTest, APictureRecordsCopiesAndPlaysThemScaled) {
  std::vector<uint32_t> source{kRed, kGreen, kBlue, kWhite};
  const PixMap map = MapOver(source, 2);
  const Rect frame{0, 0, 2, 2};
  // From here until ClosePicture, copies go into the picture and leave the world as it was.
  PicHandle picture = OpenPicture(&frame);
  ASSERT_NE(picture, nullptr);
  CopyBits(&map, Port(), &frame, &frame, srcCopy, nullptr);
  ClosePicture();
  EXPECT_EQ(At(0, 0), 0u);  // recorded, not drawn
  Rect bounds;
  QDGetPictureBounds(picture, &bounds);
  EXPECT_EQ(bounds.right, 2);
  const Rect doubled{0, 0, 4, 4};
  // The 2 by 2 frame is stretched onto 4 by 4, so the green pixel covers columns 2 and 3 of the
  // top two rows.
  DrawPicture(picture, &doubled);
  EXPECT_EQ(At(3, 0), kGreen);
  EXPECT_EQ(At(0, 3), kBlue);

  // Every cut of the picture is read without harm.
  const auto* bytes = reinterpret_cast<const uint8_t*>(*picture);
  const size_t size = size_t(GetHandleSize(reinterpret_cast<Handle>(picture)));
  for (size_t cut = 0; cut < size; ++cut) {
    // Each cut gets a block of exactly its own length, so a read past the cut leaves the vector
    // instead of finding the rest of the picture. Nothing is compared: the call only has to
    // return.
    std::vector<uint8_t> part(bytes, bytes + cut);
    qdhost::DrawPictureBytes(part.data(), part.size(), doubled);
  }
  // The bytes read above belong to the picture, so it is released only after the last cut.
  KillPicture(picture);
}

}  // namespace

// Unscaled copies between separate 32-bit maps move whole row runs (short
// ones word by word); within one map they go through the source block.
// Both give the same pixels for runs of 1 to 12 pixels at any column.
TEST(CopyBitsRuns, SeparateMapsEqualTheCopyWithinOneMap) {
  constexpr int16_t kWidth = 16, kRows = 3;
  std::vector<uint32_t> source(size_t{kWidth} * kRows);
  // The multiplication scatters the colour bits, so neighbouring pixels differ and a run shifted
  // by a pixel shows. The top byte is set for full alpha.
  for (size_t i = 0; i < source.size(); ++i) source[i] = 0xFF000000u | uint32_t(i * 2654435761u >> 8);
  const PixMap from = MapOver(source, kWidth);
  for (int16_t width = 1; width <= 12; ++width) {
    // The runs start at the left edge, one pixel in, and where they end flush with the right edge:
    // columns 0, 1 and 4 for a width of 12.
    for (int16_t left : {int16_t{0}, int16_t{1}, int16_t(kWidth - width)}) {
      std::vector<uint32_t> separate(size_t{kWidth} * kRows, kWhite);
      const PixMap to = MapOver(separate, kWidth);
      const Rect sourceRect{0, 0, kRows, width}, destinationRect{0, left, kRows, int16_t(left + width)};
      CopyBits(&from, &to, &sourceRect, &destinationRect, srcCopy, nullptr);

      std::vector<uint32_t> shared = source;  // the source's rows, then the destination's
      shared.resize(size_t{kWidth} * kRows * 2, kWhite);
      // The map is made after the resize, which may move the words to another block.
      const PixMap both = MapOver(shared, kWidth);
      const Rect below{kRows, left, 2 * kRows, int16_t(left + width)};
      CopyBits(&both, &both, &sourceRect, &below, srcCopy, nullptr);
      // The comparison skips the 48 source words and takes in the whole destination, white
      // surroundings included, so a pixel written beside the run fails as well.
      EXPECT_TRUE(std::equal(separate.begin(), separate.end(), shared.begin() + kWidth * kRows))
          << width << " pixels from column " << left;
    }
  }
}
