// Blits from packed DIBs whose pixels must be converted before drawing
// (8 and 24 bits) convert only the source rows they read, and unscaled
// copies into 32-bit pixels convert each run straight into the
// destination, while scaled and mirrored ones go through a converted copy
// of the rows. Each case draws
// a DIB of every depth and row order with StretchDIBits and compares the
// result with the same call over a 32-bit copy of the picture, which is
// drawn from its pixels as they are: clipped, at the edges of the source,
// partly outside it, scaled and mirrored.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <ostream>
#include <vector>

#include "CHRegion.h"
#include "WinDrawing.h"
#include "canvas_test_support.h"

namespace gditest {
namespace {

constexpr int kWidth = 7, kHeight = 6;

// A packed DIB of the depth whose pixels all differ: row bytes padded to 4,
// an 8-bit DIB's table holding a colour of its own for every index.
class SourceDIB {
 public:
  SourceDIB(WORD bitCount, bool bottomUp) : info_(kWidth, bottomUp ? kHeight : -kHeight, bitCount) {
    for (size_t i = 0; i < 256; ++i) {
      info_.SetColour(i, static_cast<uint8_t>(i * 7), static_cast<uint8_t>(255 - i), static_cast<uint8_t>(i * 13));
    }
    const size_t rowBytes = (size_t{bitCount} * kWidth + 31) / 32 * 4;
    pixels_.assign(rowBytes * kHeight, 0);
    for (size_t row = 0; row < kHeight; ++row) {
      for (size_t x = 0; x < kWidth; ++x) {
        const size_t n = row * kWidth + x;
        uint8_t* pixel = pixels_.data() + row * rowBytes + x * bitCount / 8;
        for (size_t b = 0; b < bitCount / 8u; ++b) pixel[b] = static_cast<uint8_t>(n * 37 + b * 91 + 5);
        if (bitCount == 16) pixel[1] &= 0x7F;
      }
    }
  }
  const void* bits() const { return pixels_.data(); }
  const BITMAPINFO* info() { return info_.Get(); }

  // The same picture as 32-bit pixels in the same row order: the colours
  // that a drawing of the whole DIB, which converts every row, puts down.
  std::vector<uint32_t> AsDrawn() {
    Canvas canvas(kWidth, kHeight);
    StretchDIBits(canvas.dc(), 0, 0, kWidth, kHeight, 0, 0, kWidth, kHeight, bits(), info(), DIB_RGB_COLORS, SRCCOPY);
    std::vector<uint32_t> colours;
    for (int row = 0; row < kHeight; ++row) {
      const int y = info_.Get()->bmiHeader.biHeight > 0 ? kHeight - 1 - row : row;
      for (int x = 0; x < kWidth; ++x) colours.push_back(canvas.At(x, y));
    }
    return colours;
  }

 private:
  BitmapInfo info_;
  std::vector<uint8_t> pixels_;
};

struct Blit {
  const char* name;
  int x, y, width, height;
  int sourceX, sourceY, sourceWidth, sourceHeight;
  bool clipped;  // drawn through a clip of the canvas's middle
};

void PrintTo(const Blit& blit, std::ostream* out) { *out << blit.name; }

const Blit kBlits[] = {
    {"WholeImage", 1, 1, kWidth, kHeight, 0, 0, kWidth, kHeight, false},
    {"BandInTheMiddle", 2, 3, 4, 2, 1, 2, 4, 2, false},
    {"OneRowAtTheTop", 0, 0, kWidth, 1, 0, kHeight - 1, kWidth, 1, false},
    {"OneRowAtTheBottom", 0, 0, kWidth, 1, 0, 0, kWidth, 1, false},
    {"LastColumn", 5, 2, 1, kHeight, kWidth - 1, 0, 1, kHeight, false},
    {"PastTheSourceTop", 1, 1, 5, 4, 1, 4, 5, 4, false},
    {"PastTheSourceBottom", 1, 1, 5, 4, 2, -2, 5, 4, false},
    {"PastTheSourceRight", 1, 1, 5, 3, 4, 1, 5, 3, false},
    {"OffTheCanvas", -3, -2, kWidth, kHeight, 0, 0, kWidth, kHeight, false},
    {"Clipped", 0, 0, kWidth, kHeight, 0, 0, kWidth, kHeight, true},
    {"ClippedBand", 1, 2, 5, 3, 1, 1, 5, 3, true},
    {"StretchedTwice", 0, 0, 8, 6, 2, 1, 4, 3, false},
    {"ShrunkToHalf", 1, 1, 3, 3, 0, 0, 6, 6, false},
    {"MirroredAcross", 6, 0, -5, 4, 0, 0, 5, 4, false},
    {"MirroredDown", 0, 5, 5, -4, 0, 0, 5, 4, false},
    {"SourceMirroredAcross", 0, 0, 5, 4, 5, 0, -5, 4, false},
    {"SourceMirroredDown", 0, 0, 5, 4, 0, 4, 5, -4, false},
};

struct Source {
  const char* name;
  WORD bitCount;
  bool bottomUp;
};

void PrintTo(const Source& source, std::ostream* out) { *out << source.name; }

const Source kSources[] = {{"Indexed8BottomUp", 8, true},  {"Indexed8TopDown", 8, false},
                           {"Words16BottomUp", 16, true},  {"Words16TopDown", 16, false},
                           {"Bytes24BottomUp", 24, true},  {"Bytes24TopDown", 24, false},
                           {"Words32BottomUp", 32, true},  {"Words32TopDown", 32, false}};

// Every pixel of the canvas as 0xRRGGBB, top row first.
std::vector<COLORREF> PixelsOf(const Canvas& canvas) {
  std::vector<COLORREF> pixels;
  for (int y = 0; y < canvas.height(); ++y) {
    for (int x = 0; x < canvas.width(); ++x) pixels.push_back(canvas.At(x, y));
  }
  return pixels;
}

// The canvas after the blit, begun in a colour no source pixel has.
std::vector<COLORREF> Draw(const Blit& blit, bool canvasBottomUp, const void* bits, const BITMAPINFO* info) {
  Canvas canvas(10, 8, 32, canvasBottomUp);
  canvas.Fill('K');
  if (blit.clipped) {
    Owned<CHRegion> clip(RECT{2, 1, 6, 5});
    canvas.context()->SetClipRegion(clip.object);
  }
  StretchDIBits(canvas.dc(), blit.x, blit.y, blit.width, blit.height, blit.sourceX, blit.sourceY, blit.sourceWidth,
                blit.sourceHeight, bits, info, DIB_RGB_COLORS, SRCCOPY);
  return PixelsOf(canvas);
}

class SourceRowsTest : public testing::TestWithParam<std::tuple<Source, Blit>> {};

TEST_P(SourceRowsTest, DrawsAsTheSamePictureIn32Bits) {
  const auto& [source, blit] = GetParam();
  SourceDIB dib(source.bitCount, source.bottomUp);
  const std::vector<uint32_t> colours = dib.AsDrawn();
  BitmapInfo wide(kWidth, source.bottomUp ? kHeight : -kHeight, 32);
  for (bool canvasBottomUp : {true, false}) {
    SCOPED_TRACE(canvasBottomUp ? "into a bottom-up canvas" : "into a top-down canvas");
    EXPECT_EQ(Draw(blit, canvasBottomUp, dib.bits(), dib.info()),
              Draw(blit, canvasBottomUp, colours.data(), wide.Get()));
  }
}

INSTANTIATE_TEST_SUITE_P(EveryDepth, SourceRowsTest, testing::Combine(testing::ValuesIn(kSources),
                                                                      testing::ValuesIn(kBlits)),
                         [](const testing::TestParamInfo<std::tuple<Source, Blit>>& info) {
                           return std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param).name;
                         });

// A band of rows converts only those rows, and they come out as in a
// drawing of the whole picture; nothing else is touched.
TEST(SourceRowsTest, ABandMatchesTheSameRowsOfAWholeDrawing) {
  for (WORD bitCount : {8, 24}) {
    SourceDIB dib(bitCount, true);
    Canvas whole(kWidth, kHeight), band(kWidth, kHeight);
    whole.Fill('K');
    band.Fill('K');
    StretchDIBits(whole.dc(), 0, 0, kWidth, kHeight, 0, 0, kWidth, kHeight, dib.bits(), dib.info(), DIB_RGB_COLORS,
                  SRCCOPY);
    // Rows 2 and 3 from the top are rows 2 and 3 from the bottom of six.
    StretchDIBits(band.dc(), 0, 2, kWidth, 2, 0, 2, kWidth, 2, dib.bits(), dib.info(), DIB_RGB_COLORS, SRCCOPY);
    for (int y = 0; y < kHeight; ++y) {
      for (int x = 0; x < kWidth; ++x) {
        EXPECT_EQ(band.At(x, y), y == 2 || y == 3 ? whole.At(x, y) : COLORREF{kBlack}) << x << "," << y;
      }
    }
  }
}

// A 24-bit pixel holds blue, green and red in that order, and a 32-bit one
// the same bytes in a little-endian word: both draw as that colour, in any
// row order and whether copied as they are or scaled.
TEST(SourceColourTest, A24BitPixelsBytesAreBlueGreenRed) {
  const uint8_t bytes24[8] = {0x10, 0x20, 0x30, 0x11, 0x21, 0x31, 0, 0};  // two pixels and the row's padding
  const uint32_t words32[2] = {0x00302010, 0x00312111};
  for (WORD bitCount : {WORD{24}, WORD{32}}) {
    for (int width : {2, 4}) {
      BitmapInfo info(2, 1, bitCount);
      Canvas canvas(4, 1);
      StretchDIBits(canvas.dc(), 0, 0, width, 1, 0, 0, 2, 1, bitCount == 24 ? static_cast<const void*>(bytes24) : words32,
                    info.Get(), DIB_RGB_COLORS, SRCCOPY);
      EXPECT_EQ(canvas.At(0, 0), COLORREF{0x302010}) << bitCount << " bits, " << width << " wide";
      EXPECT_EQ(canvas.At(width - 1, 0), COLORREF{0x312111}) << bitCount << " bits, " << width << " wide";
    }
  }
}

}  // namespace
}  // namespace gditest
