// Bitmaps: their layout by depth, alignment and row order, colour tables,
// the locks drawing goes through, and headers that must be refused.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "CHBitmap.h"
#include "CHGdiObjects.h"
#include "gdi_test_support.h"

namespace {

using gditest::BitmapInfo;
using gditest::BitmapPointer;

// Bitmaps are built from small headers and then checked through what they report: GetInfo for the
// layout and the pixel pointer, GetImageBuffer for format and palette, and ReadRowColours for
// converted pixels. Drawing follows a fixed order: LockBitmap gives a port, the test paints or
// reads through it, and UnlockBitmap ends the access, after which the stored bytes are examined.
// The closing tests cover the two ways to build a bitmap, where Create answers null for bad input
// and the constructor leaves an empty object.
struct LayoutCase {
  WORD bitCount;
  uint32_t rowBytes[3];  // alignments 0, 2 and 4, for a width of 10
  IBPixelFormat format;
  // Expected in dsBitfields in the order red, green, blue.
  DWORD masks[3];
  uint32_t colourCount;
};

TEST(Bitmaps, LayoutByDepthAlignmentAndHeightSign) {
  // The row sizes come from width times depth, rounded up to whole bytes and then to the
  // alignment. Ten pixels of 4 bits take 5 bytes, which become 6 at alignment 2 and 8 at alignment
  // 4; ten of 24 bits take 30, which become 32 at alignment 4. Alignment 0 adds no padding.
  const LayoutCase cases[] = {
      {1, {2, 2, 4}, kIBFormatMono1, {0, 0, 0}, 2},
      {4, {5, 6, 8}, kIBFormatNone, {0, 0, 0}, 16},
      {8, {10, 10, 12}, kIBFormatIndexed8, {0xFF, 0xFF, 0xFF}, 256},
      {16, {20, 20, 20}, kIBFormatXRGB1555, {0x7C00, 0x3E0, 0x1F}, 0},
      {24, {30, 30, 32}, kIBFormatRGB888, {0xFF, 0xFF, 0xFF}, 0},
      {32, {40, 40, 40}, kIBFormatXRGB8888, {0xFF0000, 0xFF00, 0xFF}, 0},
  };
  const unsigned long alignments[] = {0, 2, 4};
  for (const LayoutCase& test : cases) {
    for (size_t a = 0; a < 3; ++a) {
      // A negative height marks a top-down bitmap and must not change the row size or the reported
      // bmHeight.
      for (LONG height : {3, -3}) {
        SCOPED_TRACE(testing::Message() << test.bitCount << " bits, alignment " << alignments[a] << ", height " << height);
        BitmapInfo info(10, height, test.bitCount);
        BitmapPointer bitmap(new CHBitmap(info.Get(), nullptr, true, nullptr, nullptr, 0, alignments[a]));
        DIBSECTION section;
        bitmap->GetInfo(section);
        EXPECT_EQ(section.dsBm.bmWidthBytes, static_cast<LONG>(test.rowBytes[a]));
        EXPECT_EQ(section.dsBm.bmHeight, 3);
        // biHeight keeps its sign while bmHeight is the absolute value, so the row order can be
        // told from the header part alone.
        EXPECT_EQ(section.dsBmih.biHeight, height);
        EXPECT_EQ(bitmap->IsBottomUp(), height > 0);
        EXPECT_EQ(bitmap->GetImageBuffer().GetFormat(), test.format);
        EXPECT_EQ(std::vector<DWORD>(section.dsBitfields, section.dsBitfields + 3),
                  std::vector<DWORD>(test.masks, test.masks + 3));
        EXPECT_EQ(bitmap->GetColourCount(), test.colourCount);
        ASSERT_NE(section.dsBm.bmBits, nullptr);
        // This is the last byte of the last row, for example index 95 for 24 bits at alignment 4,
        // so it also shows that the padding is part of the buffer.
        EXPECT_EQ(static_cast<const uint8_t*>(section.dsBm.bmBits)[test.rowBytes[a] * 3 - 1], 0) << "zero-filled";
      }
    }
  }
}

// A used count of 0 means the full table for the depth, 16 entries at 4 bits and 256 at 8. One bit
// gives 2 even when the header says 5, and 24 bits gives 0 even when it says 9. With BI_BITFIELDS
// the three entries are the colour masks that follow the header.
TEST(Bitmaps, ColourTableEntriesCount) {
  const struct {
    WORD bitCount;
    DWORD used;
    DWORD compression;
    uint32_t expected;
  } cases[] = {
      {1, 5, BI_RGB, 2}, {4, 0, BI_RGB, 16}, {4, 7, BI_RGB, 7}, {8, 0, BI_RGB, 256},
      {16, 0, BI_BITFIELDS, 3}, {32, 0, BI_BITFIELDS, 3}, {32, 0, BI_RGB, 0}, {24, 9, BI_RGB, 0},
  };
  for (const auto& test : cases) {
    BITMAPINFOHEADER header{};
    header.biBitCount = test.bitCount;
    header.biClrUsed = test.used;
    header.biCompression = test.compression;
    EXPECT_EQ(CHBitmap::CountColourTableEntries(header), test.expected) << test.bitCount << " bits";
  }
  BitmapInfo fields(4, 4, 32);
  fields.Get()->bmiHeader.biCompression = BI_BITFIELDS;
  BitmapPointer bitmap(new CHBitmap(fields.Get(), nullptr, true, nullptr, nullptr, 0, 4));
  // The three entries counted for BI_BITFIELDS are masks, so they take up room after the header
  // without becoming colours.
  EXPECT_EQ(bitmap->GetColourCount(), 0u) << "a 32-bit bitmap has no colour table";
}

TEST(Bitmaps, ColourTableFromQuadsAndFromPaletteIndices) {
  BitmapInfo quads(2, 2, 8, 3);
  quads.SetColour(0, 0x10, 0x20, 0x30);
  quads.SetColour(2, 0xFF, 0x80, 0x00);
  BitmapPointer fromQuads(new CHBitmap(quads.Get(), nullptr, true, nullptr, nullptr, 0, 4));
  ASSERT_EQ(fromQuads->GetColourCount(), 3u);
  const uint32_t* table = fromQuads->GetImageBuffer().GetPalette();
  // Quads become words with 0xFF in the top byte, then red, green and blue: 0x10, 0x20, 0x30 gives
  // 0xFF102030.
  EXPECT_EQ(table[0], 0xFF102030u);
  EXPECT_EQ(table[2], 0xFFFF8000u);

  // LOGPALETTE already declares one entry, so this holds five, of which two are used.
  std::vector<uint8_t> logical(sizeof(LOGPALETTE) + 4 * sizeof(PALETTEENTRY));
  auto* palette = reinterpret_cast<LOGPALETTE*>(logical.data());
  palette->palNumEntries = 2;
  palette->palPalEntry[0] = PALETTEENTRY{0xAA, 0xBB, 0xCC, 0};
  palette->palPalEntry[1] = PALETTEENTRY{1, 2, 3, 0};
  auto* gdiPalette = new CHPalette(palette);
  BitmapInfo indices(2, 2, 8, 3);
  // With a palette given, the colour area holds 16-bit indices instead of quads. Entry 0 names
  // palette entry 1, which is (1, 2, 3), and the 7 lies beyond the two entries that exist.
  const uint16_t paletteIndices[3] = {1, 0, 7};
  std::memcpy(indices.Get()->bmiColors, paletteIndices, sizeof paletteIndices);
  BitmapPointer fromPalette(new CHBitmap(indices.Get(), nullptr, true, gdiPalette, nullptr, 0, 4));
  table = fromPalette->GetImageBuffer().GetPalette();
  // Colours taken from the palette have a top byte of 0, unlike those from quads, so the two kinds
  // of table cannot be compared as whole words.
  EXPECT_EQ(table[0], 0x00010203u);
  EXPECT_EQ(table[1], 0x00AABBCCu);
  EXPECT_EQ(table[2], 0xFF000000u) << "an index outside the palette";
  gdiPalette->Release();
}

// Rows of a 32-bit 1 x 3 bottom-up bitmap hold 1, 2, 3 in memory order.
TEST(Bitmaps, FlippedLockShowsTheTopRowFirstAndUnlockRestoresTheOrder) {
  BitmapInfo info(1, 3, 32);
  const uint32_t pixels[3] = {1, 2, 3};
  BitmapPointer bitmap(new CHBitmap(info.Get(), pixels, true, nullptr, nullptr, 0, 4));
  // The first argument asks for a read-only lock, the second for the rows flipped to top-down
  // order.
  GWorldPtr port = bitmap->LockBitmap(true, true);
  ASSERT_NE(port, nullptr);
  // Row 0 of the port is the top of the picture, which a bottom-up bitmap stores last, hence 3.
  EXPECT_EQ(gditest::PortPixel(port, 0, 0), 3u);
  EXPECT_EQ(gditest::PortPixel(port, 0, 2), 1u);
  bitmap->UnlockBitmap();
  DIBSECTION section;
  bitmap->GetInfo(section);
  EXPECT_EQ(std::memcmp(section.dsBm.bmBits, pixels, sizeof pixels), 0);

  BitmapInfo topDown(1, -3, 32);
  BitmapPointer unflipped(new CHBitmap(topDown.Get(), pixels, true, nullptr, nullptr, 0, 4));
  port = unflipped->LockBitmap(true, true);
  EXPECT_EQ(gditest::PortPixel(port, 0, 0), 1u) << "a top-down bitmap is never flipped";
  unflipped->UnlockBitmap();
}

// An 8-bit bitmap of two colours, black (0) and white (1), whose pixels
// are 1, 0.
class IndexedBitmap : public testing::Test {
 protected:
  void SetUp() override {
    BitmapInfo info(2, 1, 8, 2);
    info.SetColour(0, 0, 0, 0);
    info.SetColour(1, 0xFF, 0xFF, 0xFF);
    // The row has two pixels; the other two bytes pad it to the alignment of 4.
    const uint8_t pixels[4] = {1, 0, 0, 0};
    bitmap_.reset(new CHBitmap(info.Get(), pixels, true, nullptr, nullptr, 0, 4));
  }
  // The pointer leads into the bitmap's own storage, so it is valid only while bitmap_ lives. The
  // tests call this after the unlock, when painted pixels have been turned back into indices.
  const uint8_t* Pixels() {
    DIBSECTION section;
    bitmap_->GetInfo(section);
    return static_cast<const uint8_t*>(section.dsBm.bmBits);
  }
  BitmapPointer bitmap_;
};

TEST_F(IndexedBitmap, ReadOnlyLockLeavesThePixels) {
  GWorldPtr port = bitmap_->LockBitmap(true, false);
  ASSERT_NE(port, nullptr);
  EXPECT_EQ(gditest::PortPixel(port, 0, 0), 0xFFFFFFFFu);
  // Rect lists top, left, bottom, right, so this covers both pixels. The first was white already,
  // which is why the check below looks at the second.
  gditest::Paint(port, Rect{0, 0, 1, 2}, 0xFFFFFF);
  bitmap_->UnlockBitmap();
  EXPECT_EQ(Pixels()[1], 0);
}

TEST_F(IndexedBitmap, WritableLockKeepsTheIndexOfAColourMissingFromTheTable) {
  GWorldPtr port = bitmap_->LockBitmap(false, false);
  gditest::Paint(port, Rect{0, 0, 1, 1}, 0xFF0000);  // red: not in the table
  gditest::Paint(port, Rect{0, 1, 1, 2}, 0xFFFFFF);  // white: index 1
  bitmap_->UnlockBitmap();
  // Red matches neither table entry, so pixel 0 keeps its old index 1, while pixel 1 goes from 0
  // to 1.
  EXPECT_EQ(Pixels()[0], 1);
  EXPECT_EQ(Pixels()[1], 1);
}

TEST(Bitmaps, TwentyFourBitRowsHoldBlueGreenRed) {
  BitmapInfo info(1, 1, 24);
  const uint8_t pixels[4] = {0x30, 0x20, 0x10, 0};  // blue, green, red
  BitmapPointer bitmap(new CHBitmap(info.Get(), pixels, true, nullptr, nullptr, 0, 4));
  uint32_t colour = 0;
  bitmap->ReadRowColours(0, &colour);
  EXPECT_EQ(colour, 0xFF102030u);
  GWorldPtr port = bitmap->LockBitmap(false, false);
  EXPECT_EQ(gditest::PortPixel(port, 0, 0), 0xFF102030u);
  gditest::Paint(port, Rect{0, 0, 1, 1}, 0x112233);
  bitmap->UnlockBitmap();
  DIBSECTION section;
  bitmap->GetInfo(section);
  const auto* bytes = static_cast<const uint8_t*>(section.dsBm.bmBits);
  // The painted 0x112233 is stored with blue first, and the bytes are read after the unlock
  // because the port shows 32-bit colours, not the stored triples.
  EXPECT_EQ(std::vector<uint8_t>(bytes, bytes + 3), (std::vector<uint8_t>{0x33, 0x22, 0x11}));
}

TEST(Bitmaps, OneBitLockDrawsIntoTheBits) {
  BitmapInfo info(8, -2, 1);
  BitmapPointer bitmap(new CHBitmap(info.Get(), nullptr, true, nullptr, nullptr, 0, 4));
  GWorldPtr port = bitmap->LockBitmap(false, true);
  ASSERT_NE(port, nullptr);
  EXPECT_EQ(GetPixDepth(GetGWorldPixMap(port)), 1);
  gditest::Paint(port, Rect{1, 2, 2, 5}, 0x000000);  // row 1, columns 2-4, in the foreground
  bitmap->UnlockBitmap();
  DIBSECTION section;
  bitmap->GetInfo(section);
  // Eight pixels fill one byte, padded to 4, so row 1 starts at byte 4. The leftmost pixel is the
  // highest bit: columns 2 to 4 are 0x20, 0x10 and 0x08, together 0x38, and a set bit stands for
  // black.
  const auto* rows = static_cast<const uint8_t*>(section.dsBm.bmBits);
  EXPECT_EQ(rows[0], 0x00);
  EXPECT_EQ(rows[4], 0x38);
}

TEST(Bitmaps, HeadersThatAreRefused) {
  // The height INT32_MIN has no positive counterpart in 32 bits, so it has to be caught before the
  // sign is dropped.
  const struct {
    const char* name;
    LONG width;
    LONG height;
    WORD bitCount;
  } cases[] = {
      {"zero width", 0, 4, 8},         {"zero height", 4, 0, 8},           {"negative width", -4, 4, 8},
      {"side too long", 32768, 1, 8},  {"height too long", 1, -32768, 8},  {"too many pixels", 8192, 4097, 1},
      {"most negative height", 1, INT32_MIN, 8}, {"unknown bit count", 4, 4, 7}, {"bit count 64", 4, 4, 64},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.name);
    BitmapInfo info(test.width, test.height, test.bitCount);
    EXPECT_FALSE(CHBitmap::IsAcceptable(info.Get()->bmiHeader));
    EXPECT_EQ(CHBitmap::Create(info.Get(), info.Size(), nullptr, 0, true, nullptr, nullptr, 0, 4), nullptr);
    // A constructor cannot answer null, so a refused header leaves a bitmap of width 0 whose lock
    // fails. The unlock after that failed lock must still be harmless.
    BitmapPointer empty(new CHBitmap(info.Get(), nullptr, true, nullptr, nullptr, 0, 4));
    EXPECT_EQ(empty->GetWidth(), 0u);
    EXPECT_EQ(empty->LockBitmap(false, true), nullptr);
    empty->UnlockBitmap();
  }
  // This has 33,553,408 pixels and passes, while 8192 x 4097 above has 33,562,624 and is refused,
  // so the limit on pixels lies between the two.
  BitmapInfo largest(32767, 1024, 32);
  EXPECT_TRUE(CHBitmap::IsAcceptable(largest.Get()->bmiHeader));
}

TEST(Bitmaps, CreateChecksTheTableAndPixelsLieInTheirBuffers) {
  BitmapInfo info(4, 4, 8, 1000);
  // The table is cut to 256 entries, which the buffer holds.
  BitmapPointer capped(CHBitmap::Create(info.Get(), info.Size(), nullptr, 0, true, nullptr, nullptr, 0, 4));
  ASSERT_NE(capped, nullptr);
  EXPECT_EQ(capped->GetColourCount(), 256u);
  // Sixteen bytes hold four quads, far fewer than the 256 entries the header calls for, so Create
  // must refuse before reading past the end.
  EXPECT_EQ(CHBitmap::Create(info.Get(), sizeof(BITMAPINFOHEADER) + 16, nullptr, 0, true, nullptr, nullptr, 0, 4),
            nullptr);
  // Four rows of four 8-bit pixels need 16 bytes, so this is one short.
  const std::vector<uint8_t> pixels(15);
  EXPECT_EQ(CHBitmap::Create(info.Get(), info.Size(), pixels.data(), pixels.size(), true, nullptr, nullptr, 0, 4),
            nullptr)
      << "16 bytes of pixels are needed";
  EXPECT_EQ(CHBitmap::Create(info.Get(), info.Size(), nullptr, 0, false, nullptr, nullptr, 0, 4), nullptr)
      << "a bitmap over the caller's pixels needs them";
  EXPECT_EQ(CHBitmap::Create(nullptr, 0, nullptr, 0, true, nullptr, nullptr, 0, 4), nullptr);
}

}  // namespace
