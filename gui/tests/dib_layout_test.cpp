/*
 * Checks how packed DIBs lie in memory and how the functions that work on them treat that layout.
 * A DIB is one block: a 40-byte header, a table area whose size depends on the bit depth, then the
 * pixel rows, padded to four bytes and stored bottom row first. Most tests create a DIB, let one
 * function read or change it, and compare header fields, addresses or raw bytes. Many also pass
 * null, a negative height or an unsuitable depth, which must give a null or zero result or change
 * nothing.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <ostream>
#include <string>
#include <vector>

#include "bitmap_byte_order.h"
#include "dib.h"
#include "dib_test_support.h"

namespace {

using dibtest::Dib;
using dibtest::pixelAt;

// Offsets have to be taken in bytes; arithmetic on the header pointer itself would move in steps
// of 40.
std::uint8_t* bytesOf(BITMAPINFOHEADER* dib) { return reinterpret_cast<std::uint8_t*>(dib); }

// The last four fields are the expected results. The image size is stride * height, and the pixel
// offset is 40 plus the bytes of the table area. PrintTo makes googletest show a failing case by
// its name.
struct LayoutCase {
  std::string name;
  int bitCount;
  int width;
  int height;
  std::uint64_t stride;
  std::uint32_t pixelOffset;
  std::uint32_t imageSize;
  std::uint32_t colorsUsed;
  friend void PrintTo(const LayoutCase& c, std::ostream* out) { *out << c.name; }
};

class DibLayout : public testing::TestWithParam<LayoutCase> {};

TEST_P(DibLayout, CreationSetsTheHeaderAndPixelPlace) {
  const LayoutCase& c = GetParam();
  Dib dib(dibCreateWithColors(c.width, c.height, c.bitCount));
  ASSERT_NE(dib, nullptr);
  EXPECT_EQ(dib->biSize, 40u);
  EXPECT_EQ(dib->biWidth, c.width);
  EXPECT_EQ(dib->biHeight, c.height);
  EXPECT_EQ(dib->biPlanes, 1);
  EXPECT_EQ(dib->biBitCount, c.bitCount);
  EXPECT_EQ(dib->biCompression, BI_RGB);
  EXPECT_EQ(dibRowStride(c.bitCount, c.width), c.stride);
  EXPECT_EQ(dibPixelBase(dib.get()) - bytesOf(dib.get()), c.pixelOffset);
  EXPECT_EQ(dib->biSizeImage, c.imageSize);
  EXPECT_EQ(dib->biClrUsed, c.colorsUsed);
  EXPECT_EQ(dib->biClrImportant, c.colorsUsed);
  // A new DIB's pixels must be zero through the whole image size, padding included.
  const std::vector<std::uint8_t> zeros(c.imageSize);
  EXPECT_TRUE(std::equal(zeros.begin(), zeros.end(), dibPixelBase(dib.get())));
}

// Strides round up to four bytes: 10 pixels of 24 bits take 30 bytes and get 32, and 33 pixels of
// 1 bit take 5 bytes and get 8. The 8-bit offset is 40 + 1024 = 1064. An empty width or height
// still yields a DIB with a full header, but no pixel bytes.
INSTANTIATE_TEST_SUITE_P(Sizes, DibLayout,
                         testing::Values(LayoutCase{"Bits8Width10", 8, 10, 3, 12, 1064, 36, 256},
                                         LayoutCase{"Bits8Width12", 8, 12, 2, 12, 1064, 24, 256},
                                         LayoutCase{"Bits24Width10", 24, 10, 3, 32, 40, 96, 16777216},
                                         LayoutCase{"Bits24Width1", 24, 1, 2, 4, 40, 8, 16777216},
                                         LayoutCase{"Bits16Width3", 16, 3, 2, 8, 52, 16, 32768},
                                         LayoutCase{"Bits32Width5", 32, 5, 2, 20, 52, 40, 0},
                                         LayoutCase{"Bits1Width33", 1, 33, 2, 8, 48, 16, 2},
                                         LayoutCase{"Bits4Width9", 4, 9, 1, 8, 104, 8, 16},
                                         LayoutCase{"EmptyWidth", 8, 0, 5, 0, 1064, 0, 256},
                                         LayoutCase{"EmptyHeight", 24, 7, 0, 24, 40, 0, 16777216}),
                         [](const testing::TestParamInfo<LayoutCase>& info) { return info.param.name; });

TEST(DibCreate, RefusesSizesItCannotHold) {
  EXPECT_EQ(dibCreateWithColors(-1, 3, 8), nullptr);
  EXPECT_EQ(dibCreateWithColors(3, -1, 8), nullptr);
  EXPECT_EQ(dibCreateWithColors(3, 3, 0), nullptr);
  EXPECT_EQ(dibCreateWithColors(3, 3, 33), nullptr);
  EXPECT_EQ(dibCreateWithColors(INT_MAX, INT_MAX, 32), nullptr);
  // 65536 * 65536 is 2^32, which would wrap to 0 in 32 bits, so the size must be checked in a
  // wider type.
  EXPECT_EQ(dibCreateWithColors(65536, 65536, 8), nullptr);
}

// The table is a list of 16-bit palette indices, entry i holding i. They use the first 512 of its
// 1024 bytes, and the rest stays zero. The 12 bytes behind a 16-bit DIB's header start as zero
// too.
TEST(DibCreate, EightBitTablesArePaletteRelative) {
  Dib dib(dibCreateWithColors(2, 2, 8));
  const std::uint8_t* table = bytesOf(dib.get()) + 40;
  for (int index = 0; index < 256; ++index) {
    std::uint16_t word;
    std::memcpy(&word, table + 2 * index, 2);
    ASSERT_EQ(word, index);
  }
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(table) + 512, 512), std::string(512, '\0'));
  Dib words(dibCreateWithColors(2, 2, 16));
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(words.get() + 1), 12), std::string(12, '\0'));
}

TEST(DibAddress, CornersAndJustOutside) {
  Dib dib(dibCreateWithColors(10, 3, 8));
  std::uint8_t* base = dibPixelBase(dib.get());
  // Row y starts at (height - 1 - y) * stride, so y = 0 of three rows lies 2 * 12 bytes in.
  EXPECT_EQ(dibGetPixelAddress(dib.get(), 0, 0), base + 2 * 12) << "the top row is the last in memory";
  EXPECT_EQ(dibGetPixelAddress(dib.get(), 9, 2), base + 9);
  EXPECT_EQ(dibGetPixelAddress(dib.get(), 9, 0), base + 2 * 12 + 9);
  EXPECT_EQ(dibGetPixelAddress(dib.get(), 10, 0), nullptr);
  EXPECT_EQ(dibGetPixelAddress(dib.get(), 0, 3), nullptr);
  EXPECT_EQ(dibGetPixelAddress(dib.get(), -1, 0), nullptr);
  EXPECT_EQ(dibGetPixelAddress(dib.get(), 0, -1), nullptr);
  EXPECT_EQ(dibGetPixelAddress(nullptr, 0, 0), nullptr);

  Dib wide(dibCreateWithColors(10, 3, 24));
  // The x step is the pixel's size in bytes: 9 * 3 = 27 here, and 2 * 2 = 4 for the 16-bit DIB
  // below.
  EXPECT_EQ(dibGetPixelAddress(wide.get(), 9, 0), dibPixelBase(wide.get()) + 2 * 32 + 27);
  Dib words(dibCreateWithColors(3, 2, 16));
  EXPECT_EQ(dibGetPixelAddress(words.get(), 2, 1), dibPixelBase(words.get()) + 4);

  // A DIB whose height is not positive, or whose pixels are not whole
  // bytes, has no pixel addresses.
  dib->biHeight = -3;
  EXPECT_EQ(dibGetPixelAddress(dib.get(), 0, 0), nullptr);
  Dib bits(dibCreateWithColors(33, 2, 1));
  EXPECT_EQ(dibGetPixelAddress(bits.get(), 0, 0), nullptr);
}

TEST(DibAddress, BarePixelMemory) {
  // Four rows of three 3-byte pixels: 9 bytes per row, padded to 12.
  std::uint8_t pixels[4 * 12] = {};
  // The last two arguments are the row order and the bytes per pixel. With order 0 the top row is
  // the last in memory, at 3 * 12; with order 1 it is the first.
  EXPECT_EQ(dibGetPixelAddressBits(pixels, 1, 0, 3, 4, 0, 3), pixels + 3 * 12 + 3);
  EXPECT_EQ(dibGetPixelAddressBits(pixels, 1, 0, 3, 4, 1, 3), pixels + 3);
  EXPECT_EQ(dibGetPixelAddressBits(pixels, 3, 0, 3, 4, 1, 3), nullptr);
  EXPECT_EQ(dibGetPixelAddressBits(pixels, 0, 4, 3, 4, 1, 3), nullptr);
  EXPECT_EQ(dibGetPixelAddressBits(nullptr, 0, 0, 3, 4, 1, 3), nullptr);
  // Three 2-byte pixels make 6 bytes, padded to 8. Bottom-up, y = 1 of four rows is row 2 in
  // memory.
  EXPECT_EQ(dibGetPixelOffsetTopDownWide(2, 1, 3, 4, 0, 2), 2 * 8 + 4);
  EXPECT_EQ(dibGetPixelOffsetTopDownWide(2, 1, 3, 4, 1, 2), 8 + 4);
  // A point outside gives 0, which is also the offset of the first pixel in memory, so the result
  // alone does not tell the two apart.
  EXPECT_EQ(dibGetPixelOffsetTopDownWide(-1, 1, 3, 4, 1, 2), 0);
}

TEST(DibFill, EveryPixelGetsTheColourInItsForm) {
  Dib triples(dibCreateWithColors(3, 2, 24));
  dibFillWithColor(triples.get(), 0xFF0000);
  const std::uint8_t* pixel = dibGetPixelAddress(triples.get(), 2, 1);
  // The fill puts red first in memory, the reverse of the blue-first order in bitmap files.
  EXPECT_EQ(std::vector<int>(pixel, pixel + 3), (std::vector<int>{255, 0, 0}));
  Dib words(dibCreateWithColors(3, 2, 16));
  // Only the bits that fit a pixel count: 16-bit DIBs take the low word, 0x7C00, and 8-bit DIBs
  // the low byte, 0xA7 of 0x1A7.
  dibFillWithColor(words.get(), 0x12347C00);
  Dib indices(dibCreateWithColors(5, 2, 8));
  dibFillWithColor(indices.get(), 0x1A7);
  for (int y = 0; y < 2; ++y) {
    for (int x = 0; x < 3; ++x) {
      EXPECT_EQ(pixelAt(triples.get(), x, y), 0xFF0000u);
      EXPECT_EQ(pixelAt(words.get(), x, y), 0x7C00u);
    }
    for (int x = 0; x < 5; ++x) EXPECT_EQ(pixelAt(indices.get(), x, y), 0xA7u);
  }
  // Row padding stays as it was.
  EXPECT_EQ(dibPixelBase(indices.get())[5], 0);

  Dib quads(dibCreateWithColors(2, 2, 32));
  dibFillWithColor(quads.get(), 0xFFFFFF);
  EXPECT_EQ(pixelAt(quads.get(), 0, 0), 0u) << "32-bit DIBs are not filled";
  indices->biHeight = -2;
  dibFillWithColor(indices.get(), 3);
  // The height is put back before the pixel is read, so the check sees the DIB in its normal form.
  indices->biHeight = 2;
  EXPECT_EQ(pixelAt(indices.get(), 0, 0), 0xA7u) << "a negative height is never filled";
  dibFillWithColor(nullptr, 0);
}

TEST(DibCopyWhole, DuplicateCopiesEverythingAndFixesAMissingImageSize) {
  Dib dib(dibCreateWithColors(3, 2, 24));
  dibFillWithColor(dib.get(), 0x123456);
  // Zero is a legal image size for uncompressed DIBs. Duplicating works it out as 2 rows * 12
  // bytes = 24 and writes it into the source as well, which is why the two headers compare equal.
  dib->biSizeImage = 0;
  Dib copy(dibDuplicate(dib.get()));
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(dib->biSizeImage, 24u);
  EXPECT_EQ(std::memcmp(copy.get(), dib.get(), 40 + 24), 0);
  EXPECT_EQ(dibDuplicate(nullptr), nullptr);
  dibDelete(nullptr);
}

TEST(DibCopyWhole, DimensionsAndPalettes) {
  Dib dib(dibCreateWithColors(7, 4, 8));
  tagSIZE size{};
  EXPECT_EQ(dibGetDibDimensions(dib.get(), &size), 1);
  EXPECT_EQ(size.cx, 7);
  EXPECT_EQ(size.cy, 4);
  EXPECT_EQ(dibGetDibDimensions(nullptr, &size), 0);
  EXPECT_EQ(dibGetDibDimensions(dib.get(), nullptr), 0);

  // The changed entry makes this table differ from a new one; without it the comparison would hold
  // even if nothing had been copied.
  dibtest::setColorEntry(dib.get(), 200, 0x102030);
  Dib other(dibCreateWithColors(2, 2, 8));
  dibCopyPalette(other.get(), dib.get());
  EXPECT_EQ(std::memcmp(other.get() + 1, dib.get() + 1, 1024), 0);
  // In a 24-bit DIB the pixels follow the header directly, so a table copied there would overwrite
  // them.
  Dib triples(dibCreateWithColors(2, 2, 24));
  dibCopyPalette(triples.get(), dib.get());
  EXPECT_EQ(pixelAt(triples.get(), 0, 0), 0u) << "no table to copy into";
  // A 4-bit DIB's block has 64 table bytes: neither side of a copy.
  Dib nibbles(dibCreateWithColors(1, 1, 4));
  dibCopyPalette(nibbles.get(), dib.get());
  dibCopyPalette(other.get(), nibbles.get());
  EXPECT_EQ(std::memcmp(other.get() + 1, dib.get() + 1, 1024), 0);

  // The indices replace the colours: entry 200 lies at byte 400 of the table and must hold 200
  // again.
  dibColorsToIndices(dib.get());
  std::uint16_t word;
  std::memcpy(&word, bytesOf(dib.get()) + 40 + 2 * 200, 2);
  EXPECT_EQ(word, 200);
  dibColorsToIndices(triples.get());
  EXPECT_EQ(pixelAt(triples.get(), 0, 0), 0u);
  dibColorsToIndices(nullptr);
}

TEST(DibByteOrder, FileTriplesBecomeRedGreenBlue) {
  Dib dib(dibCreateWithColors(2, 3, 24));
  std::uint8_t* base = dibPixelBase(dib.get());
  for (int row = 0; row < 3; ++row) {
    std::uint8_t* bytes = base + row * 8;
    // Two pixels take 6 of the 8 bytes in a row. The last two are padding with values of their
    // own, so a swap that ran past the pixels would show.
    const std::uint8_t fileRow[8] = {1, 2, 3, 4, 5, 6, 0xEE, 0xEF};
    std::memcpy(bytes, fileRow, 8);
  }
  dib->biHeight = -3;  // the absolute height counts
  SwapBitmapBigHeaderLittleData(dib.get());
  EXPECT_EQ(dib->biHeight, -3);
  for (int row = 0; row < 3; ++row) {
    const std::uint8_t* bytes = base + row * 8;
    EXPECT_EQ(std::vector<int>(bytes, bytes + 8), (std::vector<int>{3, 2, 1, 6, 5, 4, 0xEE, 0xEF}));
  }
}

TEST(DibByteOrder, WordsAndIndicesStayAsTheyAre) {
  for (int bits : {8, 16, 32}) {
    Dib dib(dibCreateWithColors(3, 2, bits));
    // The bytes rise one by one, so neighbours differ and any exchange is noticed. The comparison
    // covers the header, the table and all pixel bytes.
    for (std::uint32_t i = 0; i < dib->biSizeImage; ++i) dibPixelBase(dib.get())[i] = static_cast<std::uint8_t>(i);
    Dib before(dibDuplicate(dib.get()));
    SwapBitmapBigHeaderLittleData(dib.get());
    EXPECT_EQ(std::memcmp(dib.get(), before.get(), dibHeaderAndTableSize(bits) + dib->biSizeImage), 0) << bits;
  }
  SwapBitmapBigHeaderLittleData(nullptr);
}

// Shifting a 32-bit value by 32 or more is undefined in C++, so such depths must be caught first
// and give 0. At 31 the result takes the top bit and needs an unsigned type.
TEST(DibColorCount, ShiftsAreSafeFromThirtyTwoBitsOn) {
  EXPECT_EQ(dibColorCount(8), 256u);
  EXPECT_EQ(dibColorCount(24), 16777216u);
  EXPECT_EQ(dibColorCount(31), 0x80000000u);
  EXPECT_EQ(dibColorCount(32), 0u);
  EXPECT_EQ(dibColorCount(64), 0u);
}

}  // namespace
