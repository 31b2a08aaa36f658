/*
 * Checks the copying of device-independent bitmaps between pixel sizes: plain, keyed on a
 * transparent colour, blended, tiled and with the haze, ghost and shadow effects. The tests on
 * whole bitmaps mostly draw a small picture of letters through a legend, run one copy and read the
 * letters back, while those on rows pass bare byte buffers with their strides. Refused calls are
 * checked by comparing the destination with its earlier state. Where a copy handles several pixels
 * at a time, it is held against a simpler rule applied pixel by pixel. The tests share the global
 * gBlendBlit, which must be back at 0 after each use.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <climits>
#include <cstring>
#include <ostream>
#include <string>
#include <vector>

#include "dib.h"
#include "dib_copy.h"
#include "dib_test_support.h"

namespace {

using dibtest::Dib;
using dibtest::dibOf;
using dibtest::Legend;
using dibtest::Picture;
using dibtest::pictureOf;

// The same colours at every bit count, with channels that survive 5-bit
// words: '.' black, 'r' red, 'g' green, 'w' light grey, 'm' magenta (the
// key), 'x' what a destination holds before.
Legend legendFor(int bitCount) {
  // The bright channels are 0xF8, or 31 << 3, so they turn into the 5-bit value 31 and back
  // without loss. Magenta is the exception with 0xFF, which matters for the copy from 16 to 24
  // bits. The last branch serves 32 bits as well as 24.
  switch (bitCount) {
    case 8: return {{'.', 0}, {'r', 1}, {'g', 2}, {'w', 3}, {'m', 5}, {'x', 9}};
    case 16: return {{'.', 0}, {'r', 0x7C00}, {'g', 0x03E0}, {'w', 0x7FFF}, {'m', 0x7C1F}, {'x', 0x1234}};
    default: return {{'.', 0}, {'r', 0xF80000}, {'g', 0x00F800}, {'w', 0xF8F8F8}, {'m', 0xFF00FF}, {'x', 0x123456}};
  }
}

// A DIB of the picture in the common colours; 8-bit ones get the colours
// as their table.
Dib commonDib(int bitCount, const Picture& rows) {
  Dib dib = dibOf(bitCount, rows, legendFor(bitCount));
  if (bitCount == 8) {
    // Each index gets the 24-bit value of its letter, so a red pixel of index 1 becomes 0xF80000
    // in triples and 0x7C00 in words, which the legends of those sizes call "r" again.
    for (const auto& [index, rgb] : std::vector<std::pair<int, std::uint32_t>>{
             {1, 0xF80000}, {2, 0x00F800}, {3, 0xF8F8F8}, {5, 0xFF00FF}, {9, 0x123456}}) {
      dibtest::setColorEntry(dib.get(), index, rgb);
    }
  }
  return dib;
}

// The transparent colour of a source pixel size, as the sprite canvas
// keys it, and that colour written as a pixel.
std::uint32_t canvasKeyFor(int pixelSize) { return pixelSize == 1 ? 0 : pixelSize == 2 ? 0xFC1F : 0xFF00FF; }

// Words are stored in host order, other sizes lowest byte first. The 3-byte key 0xFF00FF reads the
// same from both ends, so it fits either channel order.
void writeKey(std::uint8_t* pixel, int pixelSize, std::uint32_t key) {
  if (pixelSize == 2) {
    const auto word = static_cast<std::uint16_t>(key);
    std::memcpy(pixel, &word, 2);
    return;
  }
  for (int i = 0; i < pixelSize; ++i) pixel[i] = static_cast<std::uint8_t>(key >> (8 * i));
}

// The source has a single magenta pixel, at the end of its first row, and is smaller than the
// blank destination, so the pixels around the copied rectangle can be checked as well.
const Picture kSource = {"rgm", "wrg"};
const Picture kBlank = {"xxxxx", "xxxxx", "xxxxx"};

struct PairCase {
  int from;
  int to;
  Picture plain;  // after a plain copy to (1, 0)
  Picture keyed;  // after a copy keyed on magenta
  // Lets googletest print a failing case as "8 to 16" instead of its raw bytes.
  friend void PrintTo(const PairCase& c, std::ostream* out) { *out << c.from << " to " << c.to; }
};

class DibCopyPairs : public testing::TestWithParam<PairCase> {};

TEST_P(DibCopyPairs, ConvertEveryHandledPairOfPixelSizes) {
  const PairCase& c = GetParam();
  Dib source = commonDib(c.from, kSource);
  Dib plain = commonDib(c.to, kBlank);
  dibCopyDIB(plain.get(), source.get(), 1, 0, 0, 0, 3, 2);
  EXPECT_EQ(pictureOf(plain.get(), legendFor(c.to)), c.plain);
  Dib keyed = commonDib(c.to, kBlank);
  // The key is taken from the legend of the source, because it is compared with source pixels
  // before they are converted: index 5 for 8 bits, 0x7C1F for 16 and 0xFF00FF for 24.
  dibTransCopyDIB(keyed.get(), source.get(), 1, 0, 0, 0, 3, 2, legendFor(c.from).at('m'));
  EXPECT_EQ(pictureOf(keyed.get(), legendFor(c.to)), c.keyed);
}

// The 3 × 2 source lands one column in: "rgm" becomes "xrgmx". With the key, the magenta pixel
// leaves the "x" beneath it.
const Picture kCopied = {"xrgmx", "xwrgx", "xxxxx"};
const Picture kKeyed = {"xrgxx", "xwrgx", "xxxxx"};

// From 16 to 24 bits magenta 0x7C1F widens to 0xF800F8. That isn't the 0xFF00FF of the legend, so
// the plain picture has "?" there. The pairs that narrow to 8 bits or involve 32 bits are expected
// to leave the destination as it was.
INSTANTIATE_TEST_SUITE_P(Sizes, DibCopyPairs,
                         testing::Values(PairCase{8, 8, kCopied, kKeyed}, PairCase{16, 16, kCopied, kKeyed},
                                         PairCase{24, 24, kCopied, kKeyed}, PairCase{8, 16, kCopied, kKeyed},
                                         PairCase{8, 24, kCopied, kKeyed}, PairCase{24, 16, kCopied, kKeyed},
                                         PairCase{16, 24, {"xrg?x", "xwrgx", "xxxxx"}, kKeyed},
                                         PairCase{24, 8, kBlank, kBlank}, PairCase{16, 8, kBlank, kBlank},
                                         PairCase{32, 32, kBlank, kBlank}, PairCase{8, 32, kBlank, kBlank},
                                         PairCase{32, 24, kBlank, kBlank}),
                         [](const testing::TestParamInfo<PairCase>& info) {
                           // Test names may hold only letters, digits and underscores, so the text
                           // from PrintTo, with its spaces, can't serve here.
                           return "From" + std::to_string(info.param.from) + "To" + std::to_string(info.param.to);
                         });

TEST(DibCopyConversions, WordsAndTriples) {
  Dib words = dibOf(16, {"a"}, {{'a', 0x7FFF}});
  Dib triples = dibOf(24, {"b"}, {{'b', 0}});
  dibCopyDIB(triples.get(), words.get(), 0, 0, 0, 0, 1, 1);
  // Widening shifts each 5-bit channel left by three and leaves the low bits clear, so 31 becomes
  // 0xF8 and white doesn't reach 0xFF. Narrowing drops the low three bits: 0xFF >> 3 is 31, which
  // in the red place is 0x7C00.
  EXPECT_EQ(dibtest::pixelAt(triples.get(), 0, 0), 0xF8F8F8u);
  Dib red = dibOf(24, {"r"}, {{'r', 0xFF0000}});
  dibCopyDIB(words.get(), red.get(), 0, 0, 0, 0, 1, 1);
  EXPECT_EQ(dibtest::pixelAt(words.get(), 0, 0), 0x7C00u);
}

TEST(DibCopyConversions, EightBitSourceIntoSixteenBitsUsesItsColours) {
  Dib indices = dibOf(8, {"ab"}, {{'a', 1}, {'b', 2}});
  dibtest::setColorEntry(indices.get(), 1, 0x0000F8);
  dibtest::setColorEntry(indices.get(), 2, 0x808080);
  Dib words = dibOf(16, {"xx"}, {{'x', 0}});
  dibCopyDIB(words.get(), indices.get(), 0, 0, 0, 0, 2, 1);
  EXPECT_EQ(dibtest::pixelAt(words.get(), 0, 0), 0x001Fu);
  // Grey 0x80 >> 3 is 16 in each channel: 16 << 10 | 16 << 5 | 16 = 0x4210.
  EXPECT_EQ(dibtest::pixelAt(words.get(), 1, 0), 0x4210u);
}

TEST(DibCopyKeys, TwentyFourBitKeysFollowTheDestinationsRule) {
  // Into words the key reads 0x00RRGGBB, into triples 0x00BBGGRR.
  Dib triples = dibOf(24, {"rb"}, {{'r', 0xFF0000}, {'b', 0x0000FF}});
  Dib words = dibOf(16, {"xx"}, {{'x', 0x1234}});
  // The same key and source give opposite results. Read as 0x00RRGGBB the key 0x0000FF is blue, so
  // the second pixel is skipped; read as 0x00BBGGRR in the second copy it is red, and the first
  // pixel is skipped.
  dibTransCopyDIB(words.get(), triples.get(), 0, 0, 0, 0, 2, 1, 0x0000FF);
  EXPECT_EQ(pictureOf(words.get(), {{'x', 0x1234}, {'r', 0x7C00}, {'b', 0x001F}}), Picture{"rx"});
  Dib target = dibOf(24, {"xx"}, {{'x', 0x123456}});
  dibTransCopyDIB(target.get(), triples.get(), 0, 0, 0, 0, 2, 1, 0x0000FF);
  EXPECT_EQ(pictureOf(target.get(), {{'x', 0x123456}, {'r', 0xFF0000}, {'b', 0x0000FF}}), Picture{"xb"});
}

TEST(DibCopyKeys, BlendMultipliesEveryPixelMagentaIncluded) {
  // The capitals are the products with "d", 0x6496C8. Magenta keeps red 0x64 and blue 0xC8 and
  // clears green, giving "M"; grey 0x80 halves 100, 150 and 200 to 50, 75 and 100, which is "H".
  const Legend legend = {{'d', 0x6496C8}, {'m', 0xFF00FF}, {'w', 0xFFFFFF}, {'k', 0x000000}, {'h', 0x808080},
                         {'M', 0x6400C8}, {'H', 0x324B64}};
  Dib source = dibOf(24, {"mwkh"}, legend);
  Dib keyed = dibOf(24, {"dddd"}, legend);
  dibTransCopyDIB(keyed.get(), source.get(), 0, 0, 0, 0, 4, 1, 0xFF00FF);
  EXPECT_EQ(pictureOf(keyed.get(), legend), Picture{"dwkh"});
  Dib blended = dibOf(24, {"dddd"}, legend);
  // The switch is global and is read by the keyed copy, so it is on for this one call only. The
  // same key that skipped magenta above is now without effect.
  gBlendBlit = 1;
  dibTransCopyDIB(blended.get(), source.get(), 0, 0, 0, 0, 4, 1, 0xFF00FF);
  gBlendBlit = 0;
  EXPECT_EQ(pictureOf(blended.get(), legend), Picture{"MdkH"});
}

TEST(DibCopyKeys, BlendingWithWhiteKeepsAndWithBlackClearsEveryValue) {
  Dib greys(dibCreateWithColors(256, 1, 24));
  // One pixel for each grey level, so a rounding slip at a single value shows up. A plain value *
  // 255 >> 8, for instance, would turn 255 into 254.
  for (int value = 0; value < 256; ++value) dibtest::setPixel(greys.get(), value, 0, value * 0x010101u);
  Dib white(dibCreateWithColors(256, 1, 24));
  dibFillWithColor(white.get(), 0xFFFFFF);
  // The black DIB is never filled: the test counts on a new one starting with zero pixels.
  Dib black(dibCreateWithColors(256, 1, 24));
  Dib kept(dibDuplicate(greys.get()));
  Dib cleared(dibDuplicate(greys.get()));
  gBlendBlit = 1;
  dibTransCopyDIB(kept.get(), white.get(), 0, 0, 0, 0, 256, 1, 0);
  // The key 0 equals every pixel of the black source, yet all of them are expected to be cleared,
  // so blending must not skip key pixels.
  dibTransCopyDIB(cleared.get(), black.get(), 0, 0, 0, 0, 256, 1, 0);
  // Switched off before the assertions, because a failing ASSERT leaves the test at once and would
  // otherwise leave blending on for the tests after it.
  gBlendBlit = 0;
  for (int value = 0; value < 256; ++value) {
    ASSERT_EQ(dibtest::pixelAt(kept.get(), value, 0), value * 0x010101u);
    ASSERT_EQ(dibtest::pixelAt(cleared.get(), value, 0), 0u);
  }
}

// A rectangle that doesn't fit a 20 × 10 source or a 100 × 10 destination.
struct Misfit {
  std::string name;
  int destinationX, destinationY, sourceX, sourceY, width, height;
  friend void PrintTo(const Misfit& c, std::ostream* out) { *out << c.name; }
};

class DibCopyMisfits : public testing::TestWithParam<Misfit> {};

TEST_P(DibCopyMisfits, ChangeNothing) {
  const Misfit& m = GetParam();
  Dib source(dibCreateWithColors(20, 10, 24));
  // White differs from the key 0 used below, so the keyed copy has no pixel to skip, and a partial
  // copy would change the destination.
  dibFillWithColor(source.get(), 0xFFFFFF);
  for (const bool keyed : {false, true}) {
    Dib destination(dibCreateWithColors(100, 10, 24));
    Dib before(dibDuplicate(destination.get()));
    if (keyed) {
      dibTransCopyDIB(destination.get(), source.get(), m.destinationX, m.destinationY, m.sourceX, m.sourceY,
                      m.width, m.height, 0);
    } else {
      dibCopyDIB(destination.get(), source.get(), m.destinationX, m.destinationY, m.sourceX, m.sourceY, m.width,
                 m.height);
    }
    // A 24-bit DIB has no colour table, so its pixels follow the 40-byte header directly and one
    // comparison covers both, padding included.
    EXPECT_EQ(std::memcmp(destination.get(), before.get(), 40 + before->biSizeImage), 0) << keyed;
  }
}

// A copy that doesn't fit is dropped whole, not clipped: columns 95 to 104 overrun a width of 100,
// and rows 5 to 10 a height of 10. With INT_MAX, position plus size would overflow an int, so the
// bounds have to be tested without forming that sum in an int.
INSTANTIATE_TEST_SUITE_P(Rectangles, DibCopyMisfits,
                         testing::Values(Misfit{"PastTheRightEdge", 95, 0, 0, 0, 10, 10},
                                         Misfit{"PastTheSourceBottom", 0, 0, 0, 5, 10, 6},
                                         Misfit{"NegativeDestinationX", -1, 0, 0, 0, 2, 2},
                                         Misfit{"NegativeDestinationY", 0, -1, 0, 0, 2, 2},
                                         Misfit{"NegativeSourceX", 0, 0, -1, 0, 2, 2},
                                         Misfit{"NegativeSourceY", 0, 0, 0, -1, 2, 2},
                                         Misfit{"ZeroWidth", 0, 0, 0, 0, 0, 2},
                                         Misfit{"NegativeHeight", 0, 0, 0, 0, 2, -1},
                                         Misfit{"HugeWidth", 0, 0, 0, 0, INT_MAX, 1},
                                         Misfit{"HugeCoordinate", INT_MAX, 0, 0, 0, 1, 1},
                                         Misfit{"LowestCoordinate", INT_MIN, 0, 0, 0, 1, 1}),
                         [](const testing::TestParamInfo<Misfit>& info) { return info.param.name; });

TEST(DibCopyMisfit, NullAndHeightlessDibsChangeNothing) {
  Dib dib = commonDib(8, {"rg"});
  dibCopyDIB(dib.get(), nullptr, 0, 0, 0, 0, 1, 1);
  dibCopyDIB(nullptr, dib.get(), 0, 0, 0, 0, 1, 1);
  Dib other = commonDib(8, {"xx"});
  // A negative height is tried on both sides of a copy. It is put back to 1 afterwards, before the
  // picture is read.
  other->biHeight = -1;
  dibCopyDIB(other.get(), dib.get(), 0, 0, 0, 0, 1, 1);
  dibCopyDIB(dib.get(), other.get(), 0, 0, 0, 0, 1, 1);
  other->biHeight = 1;
  EXPECT_EQ(pictureOf(other.get(), legendFor(8)), Picture{"xx"});
  EXPECT_EQ(pictureOf(dib.get(), legendFor(8)), Picture{"rg"});
}

TEST(DibCopyWithin, OverlappingRowsOfOneDib) {
  const Legend legend = {{'a', 1}, {'b', 2}, {'c', 3}};
  Dib dib = dibOf(8, {"abcc"}, legend);
  // Source and destination overlap by two pixels. A forward copy byte by byte would read what it
  // had just written and give "aaaa"; the expected "aabc" needs the row to be moved as if through
  // a buffer.
  dibCopyDIB(dib.get(), dib.get(), 1, 0, 0, 0, 3, 1);
  EXPECT_EQ(pictureOf(dib.get(), legend), Picture{"aabc"});
}

// Haze copies between bare rows of the pixel sizes: 5 × 3 pixels, the
// source one colour with one transparent pixel.
struct HazeSides {
  std::vector<std::uint8_t> source;
  std::vector<std::uint8_t> destination;
  int sourceStride;
  int destinationStride;
};

constexpr int kHazeWidth = 5;
constexpr int kHazeRows = 3;
constexpr std::uint8_t kHazeIndex = 7;

// Stores triples with the high byte first, so 0xF80000 becomes F8 00 00 and red leads. Words take
// the low half of the value in host order. getPixel is the inverse and must change along with it.
void putPixel(std::uint8_t* at, int size, std::uint32_t value) {
  if (size == 1) at[0] = static_cast<std::uint8_t>(value);
  if (size == 2) std::memcpy(at, &value, 2);  // little-endian host
  if (size == 3) {
    at[0] = value >> 16 & 0xFF;
    at[1] = value >> 8 & 0xFF;
    at[2] = value & 0xFF;
  }
}

std::uint32_t getPixel(const std::uint8_t* at, int size) {
  if (size == 1) return at[0];
  if (size == 2) return std::uint32_t{at[0]} | std::uint32_t{at[1]} << 8;
  return std::uint32_t{at[0]} << 16 | std::uint32_t{at[1]} << 8 | at[2];
}

std::uint32_t sourceValue(int size) { return size == 1 ? 4 : size == 2 ? 0x7C00 : 0xF80000; }
std::uint32_t keyFor(int size) { return size == 1 ? 5 : size == 2 ? 0x7C1F : 0xFF00FF; }
// The value a source pixel has after conversion. An index is looked up in the table that belongs
// to the destination, while red words and red triples turn into each other. Wider sources into 1
// byte are refused, so the result for those pairs is never compared.
std::uint32_t convertedSource(int from, int to) {
  if (from == 1) return to == 1 ? 4 : to == 2 ? 0x0ABC : 0x405060;
  return to == 2 ? 0x7C00 : 0xF80000;
}
std::uint32_t hazeValue(int to) { return to == 1 ? kHazeIndex : to == 2 ? 0x1111 : 0x232221; }
// Written at all sizes and cut to fit: one byte holds only 0x0F. That is why the test compares
// with the saved bytes and not with this constant.
constexpr std::uint32_t kBefore = 0x0F0F0F;

// The tables contradict each other on purpose: 0x405060 would be 0x214C as a word, not 0x0ABC, so
// a wrong table shows up in the result. RGBQUAD lists blue first, so {0x60, 0x50, 0x40} is the
// colour 0x405060.
struct HazeTables {
  std::array<std::uint16_t, 256> words{};
  std::array<RGBQUAD, 256> colors{};
  HazeTables() {
    words[4] = 0x0ABC;
    words[kHazeIndex] = 0x1111;
    colors[4] = RGBQUAD{0x60, 0x50, 0x40, 0};
    colors[kHazeIndex] = RGBQUAD{0x21, 0x22, 0x23, 0};
  }
};

HazeSides hazeSides(int from, int to) {
  // Rows are padded to a multiple of four bytes: five pixels take 8, 12 or 16 bytes at one, two or
  // three bytes each.
  HazeSides sides{{}, {}, (kHazeWidth * from + 3) & ~3, (kHazeWidth * to + 3) & ~3};
  sides.source.resize(static_cast<std::size_t>(sides.sourceStride) * kHazeRows);
  sides.destination.resize(static_cast<std::size_t>(sides.destinationStride) * kHazeRows);
  for (int row = 0; row < kHazeRows; ++row) {
    for (int x = 0; x < kHazeWidth; ++x) {
      // The only key pixel lies inside the middle row, so the checkerboard has to carry on
      // correctly behind it.
      const bool transparent = row == 1 && x == 2;
      putPixel(&sides.source[row * sides.sourceStride + x * from], from, transparent ? keyFor(from) : sourceValue(from));
      putPixel(&sides.destination[row * sides.destinationStride + x * to], to, kBefore);
    }
  }
  return sides;
}

TEST(DibHaze, CheckerboardForEveryHandledPairAndPhase) {
  const HazeTables tables;
  for (int from = 1; from <= 3; ++from) {
    for (int to = 1; to <= 3; ++to) {
      for (int phase = 0; phase < 6; ++phase) {
        SCOPED_TRACE(std::to_string(from) + " to " + std::to_string(to) + ", phase " + std::to_string(phase));
        HazeSides sides = hazeSides(from, to);
        const std::vector<std::uint8_t> before = sides.destination;
        const int result = dibHazeCopyBitsWide(sides.destination.data(), 0, to, sides.source.data(), kHazeWidth,
                                               kHazeRows, sides.destinationStride, sides.sourceStride, from,
                                               keyFor(from), tables.words.data(), tables.colors.data(), kHazeIndex,
                                               phase, 0x55, 0xAA);
        // Colours can't be turned into indices here: a wider source into 1 byte returns 1 and must
        // not touch the destination.
        if (to == 1 && from != 1) {
          EXPECT_EQ(result, 1);
          EXPECT_EQ(sides.destination, before);
          continue;
        }
        ASSERT_EQ(result, 0);
        for (int row = 0; row < kHazeRows; ++row) {
          for (int x = 0; x < kHazeWidth; ++x) {
            const std::uint32_t got = getPixel(&sides.destination[row * sides.destinationStride + x * to], to);
            // Source and haze alternate along the row and from row to row. The low bit of the
            // phase and the phase halved both shift the board, so phases 0, 3 and 4 give one board
            // and 1, 2 and 5 the other: phase 3 adds 1 + 1 and is back at the start.
            const bool showsSource = (x + row + (phase & 1) + ((phase & 0xFF) >> 1)) % 2 == 0;
            // The key pixel is tested first because it keeps its old value on either colour of the
            // board, even where haze would go.
            const std::uint32_t expected = row == 1 && x == 2 ? getPixel(&before[row * sides.destinationStride + x * to], to)
                                           : showsSource     ? convertedSource(from, to)
                                                             : hazeValue(to);
            ASSERT_EQ(got, expected) << "pixel " << x << " of row " << row;
          }
        }
      }
    }
  }
}

TEST(DibHaze, FirstRowsOfPhasesZeroAndOne) {
  const std::uint8_t source[8] = {4, 4, 4, 4, 4, 4, 4, 4};
  for (const auto& [phase, expected] : std::vector<std::pair<int, std::vector<std::uint8_t>>>{
           {0, {4, 7, 4, 7, 7, 4, 7, 4}}, {1, {7, 4, 7, 4, 4, 7, 4, 7}}}) {
    std::vector<std::uint8_t> destination(8);
    // The key 0xFF doesn't occur in the source, so every pixel is either source 4 or haze 7. Phase
    // 1 is phase 0 with the two exchanged.
    HazeCopyDIBBits(destination.data(), source, 4, 2, 4, 4, 0xFF, 7, phase, 0x55, 0xAA);
    EXPECT_EQ(destination, expected) << "phase " << phase;
  }
}

TEST(DibEffects, DispatcherResults) {
  const HazeTables tables;
  std::uint8_t source[12] = {4, 5, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4};
  std::vector<std::uint8_t> destination(12, 9);
  // A 2 × 2 copy with 6-byte rows, phase 0, key 5 and colour index 3. Its pixels are bytes 0, 1, 6
  // and 7 of each side, and byte 1 of the source is the key.
  const auto fx = [&](int destinationSize, int sourceSize, int effect, std::uint8_t* to, const std::uint8_t* from) {
    return dibFXCopyBitsWide(to, 0, destinationSize, tables.words.data(), tables.colors.data(), from, 2, 2, 6, 6,
                             sourceSize, effect, 0, 5, 3);
  };
  // Each effect has its own result for a pair of sizes it doesn't handle: 3 for shadow, 1 for
  // ghost and 2 for haze. An unknown effect returns 0 but writes nothing either. Missing pointers
  // or a zero pixel size give 1.
  EXPECT_EQ(fx(2, 1, DIBFX_SHADOW, destination.data(), source), 3);
  EXPECT_EQ(fx(3, 1, DIBFX_GHOST, destination.data(), source), 1);
  EXPECT_EQ(fx(1, 3, DIBFX_HAZE, destination.data(), source), 2);
  EXPECT_EQ(fx(1, 1, 9, destination.data(), source), 0);
  EXPECT_EQ(destination, std::vector<std::uint8_t>(12, 9));
  EXPECT_EQ(fx(1, 1, DIBFX_HAZE, nullptr, source), 1);
  EXPECT_EQ(fx(1, 1, DIBFX_HAZE, destination.data(), nullptr), 1);
  EXPECT_EQ(fx(0, 1, DIBFX_HAZE, destination.data(), source), 1);

  // The three effects differ in what they do with pixels that aren't the key: shadow paints them
  // all with index 3, ghost copies every other one and leaves the rest, and haze copies the same
  // ones and paints the rest with 3. The key pixel at byte 1 keeps its 9 in each case.
  EXPECT_EQ(fx(1, 1, DIBFX_SHADOW, destination.data(), source), 0);
  EXPECT_EQ(destination, (std::vector<std::uint8_t>{3, 9, 9, 9, 9, 9, 3, 3, 9, 9, 9, 9}));
  std::fill(destination.begin(), destination.end(), 9);
  EXPECT_EQ(fx(1, 1, DIBFX_GHOST, destination.data(), source), 0);
  EXPECT_EQ(destination, (std::vector<std::uint8_t>{4, 9, 9, 9, 9, 9, 9, 4, 9, 9, 9, 9}));
  std::fill(destination.begin(), destination.end(), 9);
  EXPECT_EQ(fx(1, 1, DIBFX_HAZE, destination.data(), source), 0);
  EXPECT_EQ(destination, (std::vector<std::uint8_t>{4, 9, 9, 9, 9, 9, 3, 4, 9, 9, 9, 9}));
}

TEST(DibRows, PrimitivesCopyKeyAndMask) {
  const std::uint8_t source[8] = {1, 2, 3, 4, 5, 6, 7, 8};
  std::uint8_t destination[8] = {};
  // A height of 0 must write nothing, although the width is 3.
  CopyDIBBits(destination, source, 3, 0, 4, 4);
  EXPECT_EQ(std::vector<int>(destination, destination + 8), std::vector<int>(8, 0));
  CopyDIBBitsX(destination, 1, source, 2, 2, 4, 4);
  EXPECT_EQ(std::vector<int>(destination, destination + 8), (std::vector<int>{0, 1, 2, 0, 0, 5, 6, 0}));
  // Only the low byte of the key counts for 8-bit pixels: 0x102 acts as 2, so the second byte
  // keeps the 1 left there by the copy before.
  TransCopyDIBBits(destination, source, 4, 2, 4, 4, 0x102);
  EXPECT_EQ(std::vector<int>(destination, destination + 8), (std::vector<int>{1, 1, 3, 4, 5, 6, 7, 8}));
  // The mask keeps the pixels of its set bits: 0b10100000 and 0b01000000.
  const std::uint8_t mask[2] = {0xA0, 0x40};
  // The highest bit of a mask byte belongs to the leftmost pixel. Of the three columns, the first
  // row keeps 0 and 2 and the second keeps 1. The fourth column lies outside the width and stays 4
  // and 8.
  ZeroDIBUsingWidenedMonoMask(destination, mask, 3, 2, 4, 1);
  EXPECT_EQ(std::vector<int>(destination, destination + 8), (std::vector<int>{1, 0, 3, 4, 0, 6, 0, 8}));
}

TEST(DibCopyWide, UnhandledPairsAndMissingPointers) {
  std::uint8_t source[4] = {1, 2, 3, 4};
  std::uint8_t destination[4] = {};
  EXPECT_EQ(dibCopyBitsWide(destination, 0, 1, source, 1, 1, 4, 4, 3, nullptr, nullptr), 1);
  EXPECT_EQ(dibCopyBitsWide(destination, 0, 4, source, 1, 1, 4, 4, 4, nullptr, nullptr), 1);
  EXPECT_EQ(dibCopyBitsWide(destination, 0, 2, source, 1, 1, 4, 4, 1, nullptr, nullptr), 1) << "no word table";
  EXPECT_EQ(dibCopyBitsWide(destination, 0, 1, nullptr, 1, 1, 4, 4, 1, nullptr, nullptr), 1);
  EXPECT_EQ(dibTransCopyBitsWide(destination, 0, 1, source, 1, 1, 4, 4, 2, 0, nullptr, nullptr), 1);
  EXPECT_EQ(dibCopyBitsWide(destination, 0, 1, source, 4, 1, 4, 4, 1, nullptr, nullptr), 0);
  EXPECT_EQ(std::vector<int>(destination, destination + 4), (std::vector<int>{1, 2, 3, 4}));
  // Word destinations count the offset and stride in whole words.
  std::uint8_t words[8] = {};
  const std::uint8_t triple[3] = {0xF8, 0, 0};
  // The byte offset 3 is rounded down to one whole word, so the pixel starts at byte 2. Red 0xF8
  // becomes 0x7C00, stored as 00 7C.
  EXPECT_EQ(dibCopyBitsWide(words, 3, 2, triple, 1, 1, 4, 4, 3, nullptr, nullptr), 0);
  EXPECT_EQ(std::vector<int>(words, words + 8), (std::vector<int>{0, 0, 0x00, 0x7C, 0, 0, 0, 0}));
}

// An 8-bit tile whose every pixel tells where it lies in the tile.
Dib tileOf(int width, int height) {
  Dib tile(dibCreateWithColors(width, height, 8));
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) dibtest::setPixel(tile.get(), x, y, (x + width * y) % 250);
  }
  return tile;
}

// Blue-first destinations (a canvas in the window system's order) against
// the red-first copies with the first and third byte of every written pixel
// exchanged afterwards: widths 1 to 15 cover the rows copied four pixels at a
// time and the pixels left over, each source size the plain, keyed and
// hazed copies, with a key pixel in every row.
TEST(DibCopyBlueFirst, EqualsRedFirstWithRedAndBlueExchanged) {
  constexpr int kRows = 3;
  const std::array<RGBQUAD, 256> colours = [] {
    std::array<RGBQUAD, 256> table{};
    for (int i = 0; i < 256; ++i) {
      // Red is 255 minus blue, so the two are never equal and a missed exchange can't go unnoticed
      // for any index.
      table[i] = RGBQUAD{static_cast<BYTE>(i), static_cast<BYTE>(i * 7), static_cast<BYTE>(255 - i), 0};
    }
    return table;
  }();
  const std::array<std::uint16_t, 256> words{};
  for (int sourceSize : {1, 2, 3}) {
    for (int width = 1; width <= 15; ++width) {
      const int sourceStride = (width * sourceSize + 3) & ~3;
      const int destinationStride = (width * 3 + 3) & ~3;
      std::vector<std::uint8_t> source(static_cast<std::size_t>(sourceStride) * kRows);
      for (std::size_t i = 0; i < source.size(); ++i) source[i] = static_cast<std::uint8_t>(i * 37 + 11);
      const std::uint32_t key = canvasKeyFor(sourceSize);
      for (int row = 0; row < kRows; ++row) {
        // The key moves one column to the right with each row and wraps at the width: rows 0, 1
        // and 2 of a two-pixel image have it in columns 0, 1 and 0.
        writeKey(&source[static_cast<std::size_t>(row) * sourceStride + (row % width) * sourceSize], sourceSize, key);
      }
      const std::string label = std::to_string(sourceSize) + " bytes, " + std::to_string(width) + " wide";
      // Runs one copy in both orders on equally prepared buffers and compares them pixel by pixel,
      // leaving out the row padding. The background is exchanged as well, so that pixels a keyed
      // copy skips satisfy the same comparison.
      const auto run = [&](auto copy) {
        std::vector<std::uint8_t> redFirst(static_cast<std::size_t>(destinationStride) * kRows, 0x5A);
        std::vector<std::uint8_t> blueFirst = redFirst;
        for (std::size_t i = 0; i + 2 < blueFirst.size(); i += 3) std::swap(blueFirst[i], blueFirst[i + 2]);
        copy(redFirst.data(), DibPixelOrder::kRedFirst);
        copy(blueFirst.data(), DibPixelOrder::kBlueFirst);
        for (int row = 0; row < kRows; ++row) {
          for (int x = 0; x < width; ++x) {
            const std::size_t at = static_cast<std::size_t>(row) * destinationStride + x * 3;
            EXPECT_EQ(blueFirst[at], redFirst[at + 2]) << label << ", pixel " << x << " of row " << row;
            EXPECT_EQ(blueFirst[at + 1], redFirst[at + 1]) << label << ", pixel " << x << " of row " << row;
            EXPECT_EQ(blueFirst[at + 2], redFirst[at]) << label << ", pixel " << x << " of row " << row;
          }
        }
      };
      run([&](std::uint8_t* to, DibPixelOrder order) {
        EXPECT_EQ(dibCopyBitsWide(to, 0, 3, source.data(), width, kRows, destinationStride, sourceStride, sourceSize,
                                  words.data(), colours.data(), order), 0);
      });
      run([&](std::uint8_t* to, DibPixelOrder order) {
        EXPECT_EQ(dibTransCopyBitsWide(to, 0, 3, source.data(), width, kRows, destinationStride, sourceStride,
                                       sourceSize, key, words.data(), colours.data(), order), 0);
      });
      run([&](std::uint8_t* to, DibPixelOrder order) {
        EXPECT_EQ(dibFXCopyBitsWide(to, 0, 3, words.data(), colours.data(), source.data(), width, kRows,
                                    destinationStride, sourceStride, sourceSize, DIBFX_HAZE, 1, key, 7, order), 0);
      });
    }
  }
}

// The keyed 3-byte copy takes four pixels at a time when none of them is
// the key: against the rule applied pixel by pixel, for rows of 1 to 21
// pixels (the vector steps and the pixels left over) with no key, a key in
// every fourth place, a key and its near misses (one byte off) side by
// side, or a run of keys between plain pixels, in both destination orders.
TEST(DibCopyKeys, KeyedTriplesEqualThePixelByPixelRule) {
  constexpr std::uint32_t kKey = 0xFF00FF;
  // The key, three neighbours that differ from it in one byte, and a plain colour. The neighbours
  // catch a comparison that overlooks one of the channels.
  const std::vector<std::array<std::uint8_t, 3>> kinds = {
      {0xFF, 0x00, 0xFF}, {0xFE, 0x00, 0xFF}, {0xFF, 0x01, 0xFF}, {0xFF, 0x00, 0xFE}, {0x12, 0x34, 0x56}};
  for (const DibPixelOrder order : {DibPixelOrder::kRedFirst, DibPixelOrder::kBlueFirst}) {
    for (int width = 1; width <= 21; ++width) {
      for (int pattern = 0; pattern < 4; ++pattern) {
        std::vector<std::uint8_t> source(static_cast<std::size_t>(width) * 3);
        for (int x = 0; x < width; ++x) {
          // Pattern 2 repeats every five pixels, so the key falls on each place within a group of
          // four in turn. Pattern 3 puts keys at 3 to 10, which covers one group completely and
          // its neighbours in part.
          const std::size_t kind = pattern == 0   ? 4
                                   : pattern == 1 ? (x % 4 == 2 ? 0 : 4)
                                   : pattern == 2 ? static_cast<std::size_t>(x) % kinds.size()
                                                  : (x >= 3 && x < 11 ? 0 : 4);
          std::copy(kinds[kind].begin(), kinds[kind].end(), source.begin() + 3 * x);
        }
        // The buffers end with the last pixel, 63 bytes for a width of 21, so there is no padding
        // for a vector step to run into. The 0x77 shows where pixels were skipped.
        std::vector<std::uint8_t> copied(source.size(), 0x77);
        std::vector<std::uint8_t> expected = copied;
        for (int x = 0; x < width; ++x) {
          const std::uint8_t* from = &source[3 * x];
          if (from[0] == 0xFF && from[1] == 0x00 && from[2] == 0xFF) continue;
          const bool blueFirst = order == DibPixelOrder::kBlueFirst;
          expected[3 * x] = blueFirst ? from[2] : from[0];
          expected[3 * x + 1] = from[1];
          expected[3 * x + 2] = blueFirst ? from[0] : from[2];
        }
        // With a single row the strides are never needed to reach another one, and triples into
        // triples need no colour tables, so zeros and nulls are passed.
        EXPECT_EQ(dibTransCopyBitsWide(copied.data(), 0, 3, source.data(), width, 1, 0, 0, 3, kKey, nullptr, nullptr,
                                       order), 0);
        EXPECT_EQ(copied, expected) << width << " pixels, pattern " << pattern << ", blue first "
                                    << (order == DibPixelOrder::kBlueFirst);
      }
    }
  }
}

TEST(DibTile, ThirtyTwoSquareTilesInSeventyByForty) {
  Dib tile = tileOf(32, 32);
  Dib destination(dibCreateWithColors(70, 40, 8));
  // Neither side is a multiple of 32: the tiles are cut after 6 columns on the right and after 8
  // rows at the bottom.
  dibTileRectDib(destination.get(), tile.get());
  for (int y = 0; y < 40; ++y) {
    for (int x = 0; x < 70; ++x) {
      ASSERT_EQ(dibtest::pixelAt(destination.get(), x, y), dibtest::pixelAt(tile.get(), x % 32, y % 32))
          << x << "," << y;
    }
  }
  // These calls only have to return; there is no result to compare.
  dibTileRectDib(destination.get(), nullptr);
  dibTileRectDib(nullptr, tile.get());
}

// The rectangle is the control's place in its parent, the offsets shift the tile pattern, and
// width and height are the size of the destination, which may be larger or smaller than the
// rectangle.
struct BackgroundCase {
  std::string name;
  RECT rect;
  int offsetX;
  int offsetY;
  int width;
  int height;
  friend void PrintTo(const BackgroundCase& c, std::ostream* out) { *out << c.name; }
};

class DibControlBackground : public testing::TestWithParam<BackgroundCase> {};

TEST_P(DibControlBackground, ShowsTheTileUnderTheRectangle) {
  const BackgroundCase& c = GetParam();
  Dib tile = tileOf(16, 16);
  Dib destination(dibCreateWithColors(c.width, c.height, 8));
  // The value 255 doesn't occur in the tile, so every pixel outside the shown part can be told
  // from a painted one.
  dibFillWithColor(destination.get(), 255);
  ASSERT_EQ(dibPaintControlBackgroundOffset(tile.get(), destination.get(), &c.rect, c.offsetX, c.offsetY), 1);
  // The smaller of rectangle and destination is painted, from the destination's top left corner: a
  // 37 × 33 rectangle on 8 × 6 fills it all, while a 3 × 2 one leaves the rest at 255.
  const int shownWidth = std::min<int>(c.rect.right - c.rect.left, c.width);
  const int shownHeight = std::min<int>(c.rect.bottom - c.rect.top, c.height);
  // The remainder in C++ takes the sign of the dividend, so 16 is added before the second one: -1
  // and -17 both become 15, and 33 becomes 1.
  const int shiftX = ((c.offsetX % 16) + 16) % 16, shiftY = ((c.offsetY % 16) + 16) % 16;
  for (int y = 0; y < c.height; ++y) {
    for (int x = 0; x < c.width; ++x) {
      const std::uint32_t expected =
          x < shownWidth && y < shownHeight
              ? dibtest::pixelAt(tile.get(), (c.rect.left + shiftX + x) % 16, (c.rect.top + shiftY + y) % 16)
              : 255;
      ASSERT_EQ(dibtest::pixelAt(destination.get(), x, y), expected) << x << "," << y;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Rectangles, DibControlBackground,
                         testing::Values(BackgroundCase{"CornerWithOffsetsMinusOne", {0, 0, 4, 4}, -1, -1, 4, 4},
                                         BackgroundCase{"InsideTheParent", {20, 5, 30, 15}, 0, 0, 10, 10},
                                         BackgroundCase{"ClippedToTheDestination", {3, 7, 40, 40}, 0, 0, 8, 6},
                                         BackgroundCase{"SmallerThanTheDestination", {3, 7, 6, 9}, 5, 2, 8, 6},
                                         BackgroundCase{"LargeOffsets", {0, 0, 20, 20}, 33, -17, 20, 20}),
                         [](const testing::TestParamInfo<BackgroundCase>& info) { return info.param.name; });

TEST(DibControlBackgroundEdges, TheCornerPixelWithOffsetsMinusOne) {
  Dib tile = tileOf(16, 16);
  Dib destination(dibCreateWithColors(2, 2, 8));
  const RECT corner{0, 0, 2, 2};
  ASSERT_EQ(dibPaintControlBackgroundOffset(tile.get(), destination.get(), &corner, -1, -1), 1);
  // An offset of -1 moves the pattern one pixel right and down, so the first pixel comes from the
  // far corner of the tile and the next one on the diagonal from its start.
  EXPECT_EQ(dibtest::pixelAt(destination.get(), 0, 0), dibtest::pixelAt(tile.get(), 15, 15));
  EXPECT_EQ(dibtest::pixelAt(destination.get(), 1, 1), dibtest::pixelAt(tile.get(), 0, 0));
}

TEST(DibControlBackgroundEdges, RefusedArgumentsWriteNothing) {
  Dib tile = tileOf(16, 16);
  Dib destination(dibCreateWithColors(4, 4, 8));
  Dib before(dibDuplicate(destination.get()));
  // A negative left or top edge is refused, while the negative offsets above are accepted.
  const RECT negativeLeft{-1, 0, 3, 3};
  const RECT negativeTop{0, -5, 3, 3};
  const RECT fine{0, 0, 3, 3};
  EXPECT_EQ(dibPaintControlBackgroundOffset(tile.get(), destination.get(), &negativeLeft, 0, 0), 0);
  EXPECT_EQ(dibPaintControlBackgroundOffset(tile.get(), destination.get(), &negativeTop, 0, 0), 0);
  EXPECT_EQ(dibPaintControlBackgroundOffset(nullptr, destination.get(), &fine, 0, 0), 0);
  EXPECT_EQ(dibPaintControlBackgroundOffset(tile.get(), nullptr, &fine, 0, 0), 0);
  EXPECT_EQ(dibPaintControlBackgroundOffset(tile.get(), destination.get(), nullptr, 0, 0), 0);
  // A tile without width has no pixel to repeat and must be refused like a missing one.
  Dib empty(dibCreateWithColors(0, 16, 8));
  EXPECT_EQ(dibPaintControlBackgroundOffset(empty.get(), destination.get(), &fine, 0, 0), 0);
  // The 1064 bytes are the 40-byte header and 256 colour entries of four bytes; the other 16 are
  // the 4 × 4 pixels, whose rows need no padding.
  EXPECT_EQ(std::memcmp(destination.get(), before.get(), 1064 + 16), 0);
}

}  // namespace
