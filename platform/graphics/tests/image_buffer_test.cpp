/*
 * Tests CImageBuffer from its format traits and channel tables up to whole buffers. The static
 * GetPixels and SetPixels convert runs between a stored format and 32-bit ARGB working words, and
 * take the palette size and palette last. GetPixel, SetPixel and ClearImage do the same on a
 * buffer, but first check position and row size. The tables come early because their rounding down
 * explains the values expected from the 4-, 5- and 6-bit channels later on.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "CImageBuffer.h"

namespace {

struct TraitsCase {
  IBPixelFormat format;
  // alphaBits is compared only as zero or not, through HasAlpha(0).
  uint32_t pixelBytes, alphaBits, channelBits;
};

TEST(ImageBufferFormats, EachFormatRecordsItsTraits) {
  // RGB565 has no single channel width and records 0. Grey8 records no pixel bytes, like an
  // unknown format, although GetPixels can read it. XRGB4444 counts 4 alpha bits even though its
  // alpha reads back as 0.
  const TraitsCase cases[] = {
      {kIBFormatNone, 0, 0, 0},     {kIBFormatMono1, 1, 0, 1},     {kIBFormatAlpha8, 1, 8, 8},
      {kIBFormatGrey8, 0, 0, 0},    {kIBFormatIndexed8, 1, 0, 8},  {kIBFormatARGB4444, 2, 4, 4},
      {kIBFormatXRGB4444, 2, 4, 4}, {kIBFormatARGB1555, 2, 1, 5},  {kIBFormatXRGB1555, 2, 0, 5},
      {kIBFormatRGB565, 2, 0, 0},   {kIBFormatRGB888, 3, 0, 8},    {kIBFormatARGB8888, 4, 8, 8},
      {kIBFormatXRGB8888, 4, 0, 8}, {kIBFormatRGBA8888, 4, 8, 8},  {kIBFormatRGBX8888, 4, 0, 8},
      {static_cast<IBPixelFormat>(15), 0, 0, 0},
  };
  uint8_t memory[16] = {};
  for (const TraitsCase& c : cases) {
    CImageBuffer buffer(2, 2, c.format, 8, memory);
    EXPECT_EQ(buffer.GetPixelBytes(), c.pixelBytes) << c.format;
    EXPECT_EQ(buffer.GetChannelBits(), c.channelBits) << c.format;
    EXPECT_EQ(buffer.HasAlpha(0), c.alphaBits > 0) << c.format;
  }
  // The argument is a bar that the alpha bits must exceed: 4 bits pass a bar of 2, a single bit
  // does not, and no bits fail even a bar of 0.
  EXPECT_TRUE(CImageBuffer(1, 1, kIBFormatARGB4444, 2, memory).HasAlpha(2));
  EXPECT_TRUE(CImageBuffer(1, 1, kIBFormatXRGB4444, 2, memory).HasAlpha(2));
  EXPECT_FALSE(CImageBuffer(1, 1, kIBFormatARGB1555, 2, memory).HasAlpha(2));
  EXPECT_EQ(CImageBuffer(1, 1, kIBFormatMono1, 1, memory).GetPixelBits(), 1u);
  EXPECT_EQ(CImageBuffer(1, 1, kIBFormatRGB888, 3, memory).GetPixelBits(), 24u);
}

// Both directions divide and drop the remainder. For 5 bits, 8 * 31 / 255 gives 0 and 9 * 31 / 255
// gives 1, while 1 widens to 255 / 31 = 8. Rounding to nearest in either table would change the
// golden values below.
TEST(ImageBufferFormats, TablesFollowTheFloorRules) {
  CImageBuffer::InitialiseTables();  // as graphics start-up code does; the tables are ready anyway
  for (uint32_t i = 0; i < 256; ++i) {
    EXPECT_EQ(CImageBuffer::mTable8To4[i], i * 15 / 255) << i;
    EXPECT_EQ(CImageBuffer::mTable8To5[i], i * 31 / 255) << i;
    EXPECT_EQ(CImageBuffer::mTable8To6[i], i * 63 / 255) << i;
  }
  for (uint32_t v = 0; v < 16; ++v) EXPECT_EQ(CImageBuffer::mTable4To8[v], v * 255 / 15);
  for (uint32_t v = 0; v < 32; ++v) EXPECT_EQ(CImageBuffer::mTable5To8[v], v * 255 / 31);
  for (uint32_t v = 0; v < 64; ++v) EXPECT_EQ(CImageBuffer::mTable6To8[v], v * 255 / 63);
}

// One colour written in each format: the stored word (or bytes) and what
// reading it back gives.
struct ConversionCase {
  const char* name;
  IBPixelFormat format;
  uint32_t written;
  uint32_t stored;  // the 16- or 32-bit word, or the bytes from the first
  uint32_t readBack;
};

// Two- and four-byte pixels are read as words in the machine's own byte order, with memcpy because
// the byte array promises no alignment. Three-byte pixels have no word, so they are put together
// with the first byte highest.
uint32_t StoredValue(const uint8_t* p, IBPixelFormat format) {
  switch (CImageBuffer::RunBytes(format, 1)) {
    case 1: return p[0];
    case 2: {
      uint16_t w;
      std::memcpy(&w, p, 2);
      return w;
    }
    case 3: return uint32_t{p[0]} << 16 | uint32_t{p[1]} << 8 | p[2];
    default: {
      uint32_t w;
      std::memcpy(&w, p, 4);
      return w;
    }
  }
}

TEST(ImageBufferFormats, GoldenConversions) {
  // For argb4444, alpha 0x80 gives 128 * 15 / 255 = 7, red 0xFF gives 15, green 0x7F gives 7 and
  // blue 0x10 gives 0, hence 0x7F70; reading multiplies each by 17, so 7 returns as 0x77. In
  // argb1555 an alpha of 1 is already enough to set the bit. In rgb565, green 0x80 becomes 31 of
  // 63 and returns as 125 (0x7D).
  const ConversionCase cases[] = {
      {"alpha8", kIBFormatAlpha8, 0x80123456, 0x80, 0x80000000},
      {"argb4444", kIBFormatARGB4444, 0x80FF7F10, 0x7F70, 0x77FF7700},
      {"xrgb4444", kIBFormatXRGB4444, 0x80FF7F10, 0x0F70, 0x00FF7700},
      {"argb1555 opaque", kIBFormatARGB1555, 0x01FF0809, 0xFC01, 0xFFFF0008},
      {"argb1555 clear", kIBFormatARGB1555, 0x00FF0809, 0x7C01, 0x00FF0008},
      {"xrgb1555", kIBFormatXRGB1555, 0x00FF0809, 0x7C01, 0xFFFF0008},
      {"rgb565", kIBFormatRGB565, 0xFFFF8009, 0xFBE1, 0x00FF7D08},
      {"rgb888", kIBFormatRGB888, 0x40123456, 0x123456, 0xFF123456},
      {"argb8888", kIBFormatARGB8888, 0x40123456, 0x40123456, 0x40123456},
      {"xrgb8888", kIBFormatXRGB8888, 0x40123456, 0x00123456, 0xFF123456},
      {"rgba8888", kIBFormatRGBA8888, 0x40123456, 0x12345640, 0x40123456},
      {"rgbx8888", kIBFormatRGBX8888, 0x40123456, 0x12345600, 0xFF123456},
  };
  for (const ConversionCase& c : cases) {
    uint8_t memory[4] = {};
    CImageBuffer::SetPixels(memory, c.format, 1, &c.written, 0, nullptr);
    EXPECT_EQ(StoredValue(memory, c.format), c.stored) << c.name;
    uint32_t argb = 0;
    CImageBuffer::GetPixels(memory, c.format, 1, &argb, 0, nullptr);
    EXPECT_EQ(argb, c.readBack) << c.name;
  }
}

TEST(ImageBufferFormats, FiveBitChannelTruncatesBothWays) {
  const struct {
    // The pairs 8 and 9, and 246 and 247, straddle a step: 246 * 31 / 255 is 29 and 247 * 31 / 255
    // is 30. Reading back gives 29 * 255 / 31 = 238 and 30 * 255 / 31 = 246.
    uint32_t red, stored, readBack;
  } cases[] = {{255, 31, 255}, {8, 0, 0}, {9, 1, 8}, {246, 29, 238}, {247, 30, 246}};
  for (const auto& c : cases) {
    uint16_t word = 0;
    uint32_t argb = 0xFF000000u | c.red << 16;
    CImageBuffer::SetPixels(&word, kIBFormatXRGB1555, 1, &argb, 0, nullptr);
    // The unused top bit is written as 0, so the shift leaves red alone.
    EXPECT_EQ(word >> 10, c.stored) << c.red;
    CImageBuffer::GetPixels(&word, kIBFormatXRGB1555, 1, &argb, 0, nullptr);
    EXPECT_EQ((argb >> 16) & 0xFF, c.readBack) << c.red;
  }
}

TEST(ImageBufferFormats, GreyReadsOpaqueAndWritesNothing) {
  uint8_t grey[2] = {0x40, 0xFE};
  uint32_t argb[2];
  // Grey takes one byte per pixel and copies it into red, green and blue.
  CImageBuffer::GetPixels(grey, kIBFormatGrey8, 2, argb, 0, nullptr);
  EXPECT_EQ(argb[0], 0xFF404040u);
  EXPECT_EQ(argb[1], 0xFFFEFEFEu);
  CImageBuffer::SetPixels(grey, kIBFormatGrey8, 2, argb + 1, 0, nullptr);
  EXPECT_EQ(grey[0], 0x40);
}

// Stored -> working -> stored. The 4-bit and 8-bit channels are lossless;
// 5- and 6-bit channels truncate both ways and so lose at most one step.
std::vector<uint16_t> RoundTrip(const std::vector<uint16_t>& words, IBPixelFormat format) {
  auto count = static_cast<uint32_t>(words.size());
  std::vector<uint32_t> argb(count);
  std::vector<uint16_t> again(count);
  CImageBuffer::GetPixels(words.data(), format, count, argb.data(), 0, nullptr);
  CImageBuffer::SetPixels(again.data(), format, count, argb.data(), 0, nullptr);
  return again;
}

// Lists the 16-bit words whose unused bits are clear. Writing stores zeros in those bits, so other
// words could not come back unchanged. Without 0xF000, 4096 words remain.
std::vector<uint16_t> WordsWithout(uint32_t unusedBits) {
  std::vector<uint16_t> words;
  // The counter is wider than 16 bits because a 16-bit one would wrap to 0 and the loop would not
  // end.
  for (uint32_t w = 0; w < 0x10000; ++w) {
    if ((w & unusedBits) == 0) words.push_back(static_cast<uint16_t>(w));
  }
  return words;
}

TEST(ImageBufferFormats, StoredValuesRoundTrip) {
  // Four bits are lossless because 255 / 15 is exactly 17: v * 17 * 15 / 255 is v again.
  for (auto [format, unused] : {std::pair{kIBFormatARGB4444, 0u}, std::pair{kIBFormatXRGB4444, 0xF000u}}) {
    std::vector<uint16_t> words = WordsWithout(unused);
    EXPECT_EQ(RoundTrip(words, format), words) << format;
  }
  for (auto [format, unused] : {std::pair{kIBFormatARGB1555, 0u}, std::pair{kIBFormatXRGB1555, 0x8000u},
                                std::pair{kIBFormatRGB565, 0u}}) {
    std::vector<uint16_t> words = WordsWithout(unused);
    std::vector<uint16_t> again = RoundTrip(words, format);
    struct Field {
      int shift, maximum;
    };
    // The alpha bit of ARGB1555 is not among the compared fields.
    const std::vector<Field> fields = format == kIBFormatRGB565 ? std::vector<Field>{{11, 31}, {5, 63}, {0, 31}}
                                                                : std::vector<Field>{{10, 31}, {5, 31}, {0, 31}};
    for (size_t i = 0; i < words.size(); ++i) {
      for (Field f : fields) {
        int before = (words[i] >> f.shift) & f.maximum;
        int after = (again[i] >> f.shift) & f.maximum;
        // Zero and the maximum convert exactly both ways. Between them a value comes back
        // unchanged only when widening leaves no remainder: 6-bit 21 becomes 85 and returns as 21,
        // while 5-bit 1 drops to 0. A loss of more than one step fails.
        bool extreme = before == 0 || before == f.maximum;
        ASSERT_TRUE(after == before || (!extreme && after == before - 1)) << format << " word " << words[i];
      }
    }
    EXPECT_EQ(again[1], 0) << format;  // blue 1 widens to 8 and narrows to 0
  }
  // 32-bit and 24-bit formats over a spread of words.
  const IBPixelFormat wide[] = {kIBFormatARGB8888, kIBFormatRGBA8888, kIBFormatXRGB8888, kIBFormatRGBX8888};
  for (IBPixelFormat format : wide) {
    for (uint32_t seed = 1; seed < 5000; ++seed) {
      // The product wraps modulo 2 to the 32nd, and since the multiplier is odd, no two seeds give
      // the same word. The masks then clear the unused byte, which writing sets to zero.
      uint32_t word = seed * 2654435761u;
      if (format == kIBFormatXRGB8888) word &= 0x00FFFFFF;
      if (format == kIBFormatRGBX8888) word &= 0xFFFFFF00;
      uint32_t argb = 0;
      uint32_t again = 0;
      CImageBuffer::GetPixels(&word, format, 1, &argb, 0, nullptr);
      CImageBuffer::SetPixels(&again, format, 1, &argb, 0, nullptr);
      ASSERT_EQ(again, word) << format;
    }
  }
  uint8_t rgb[3 * 256];
  // 7 is odd, so the 768 bytes run through all 256 values three times.
  for (int i = 0; i < 3 * 256; ++i) rgb[i] = static_cast<uint8_t>(i * 7);
  uint32_t argb[256];
  uint8_t again[3 * 256];
  CImageBuffer::GetPixels(rgb, kIBFormatRGB888, 256, argb, 0, nullptr);
  CImageBuffer::SetPixels(again, kIBFormatRGB888, 256, argb, 0, nullptr);
  EXPECT_EQ(std::memcmp(rgb, again, sizeof rgb), 0);
}

TEST(ImageBufferFormats, AlphaOfFormatsWithoutAlpha) {
  const struct {
    IBPixelFormat format;
    uint32_t alpha;
  } cases[] = {{kIBFormatRGB565, 0},          {kIBFormatXRGB4444, 0},        {kIBFormatXRGB1555, 0xFF},
               {kIBFormatRGB888, 0xFF},       {kIBFormatXRGB8888, 0xFF},     {kIBFormatRGBX8888, 0xFF},
               {kIBFormatGrey8, 0xFF}};
  for (const auto& c : cases) {
    // The bytes are nonzero so that an alpha of 0 cannot simply come from empty memory; XRGB4444
    // has unused bits set here and still has to report 0.
    uint8_t memory[4] = {0x12, 0x34, 0x56, 0x78};
    uint32_t argb = 0;
    CImageBuffer::GetPixels(memory, c.format, 1, &argb, 0, nullptr);
    EXPECT_EQ(argb >> 24, c.alpha) << c.format;
  }
}

TEST(ImageBufferIndexed, PaletteLookups) {
  // Entries 0 and 2 share a colour so that writing it shows which index is chosen.
  const uint32_t palette[3] = {0xFF0000FF, 0xFF00FF00, 0xFF0000FF};
  uint8_t indices[4] = {0, 1, 2, 7};
  uint32_t argb[4];
  CImageBuffer::GetPixels(indices, kIBFormatIndexed8, 4, argb, 3, palette);
  EXPECT_EQ(argb[0], palette[0]);
  EXPECT_EQ(argb[1], palette[1]);
  EXPECT_EQ(argb[3], 0u);  // an index past the palette
  // With no palette at all, an index reads as 0, just like one past the end.
  CImageBuffer::GetPixels(indices, kIBFormatIndexed8, 1, argb, 0, nullptr);
  EXPECT_EQ(argb[0], 0u);

  // The highest index of a colour wins; an unknown colour keeps the byte.
  const uint32_t colours[3] = {0xFF0000FF, 0xFF00FF00, 0xFFFFFFFF};
  // Filling with 9, which is no index of this palette, tells a byte left alone from one written as
  // 0.
  uint8_t stored[3] = {9, 9, 9};
  CImageBuffer::SetPixels(stored, kIBFormatIndexed8, 3, colours, 3, palette);
  EXPECT_EQ(stored[0], 2);
  EXPECT_EQ(stored[1], 1);
  EXPECT_EQ(stored[2], 9);
}

TEST(ImageBufferMono, BitsAndPalettes) {
  // The highest bit is the leftmost pixel, so 0xA0 reads as set, clear, set. Without a palette,
  // set is white and clear is black.
  uint8_t bits[1] = {0xA0};  // pixels 0 and 2 set
  uint32_t argb[3];
  CImageBuffer::GetPixels(bits, kIBFormatMono1, 3, argb, 0, nullptr);
  EXPECT_EQ(argb[0], 0xFFFFFFFFu);
  EXPECT_EQ(argb[1], 0xFF000000u);
  const uint32_t two[2] = {0xFF112233, 0xFF445566};
  CImageBuffer::GetPixels(bits, kIBFormatMono1, 2, argb, 2, two);
  EXPECT_EQ(argb[0], two[0]);  // a set bit is entry 0
  EXPECT_EQ(argb[1], two[1]);
  // Three entries do not make a two-colour palette, so the set bit reads as white and not as entry
  // 0.
  const uint32_t three[3] = {1, 2, 3};
  CImageBuffer::GetPixels(bits, kIBFormatMono1, 1, argb, 3, three);
  EXPECT_EQ(argb[0], 0xFFFFFFFFu);

  // A run that ends inside a byte has to merge with it, since the remaining bits belong to later
  // pixels.
  uint8_t partial[1] = {0x1F};
  const uint32_t run[3] = {0xFF000000, 0xFFFFFFFF, 0xFF000000};
  CImageBuffer::SetPixels(partial, kIBFormatMono1, 3, run, 0, nullptr);
  EXPECT_EQ(partial[0], 0x5F);  // bit 6 set, bits 7 and 5 clear, the low five kept
}

TEST(ImageBufferMono, SinglePixelsAddressOneBytePerPixel) {
  uint8_t row[8] = {};
  CImageBuffer buffer(8, 1, kIBFormatMono1, 8, row);
  // Single-pixel access steps by GetPixelBytes, which is 1 here, so x = 3 means byte 3 and its top
  // bit. Runs pack eight pixels into a byte, so the run read below looks at byte 0 only and does
  // not see this pixel.
  buffer.SetPixel(3, 0, 0xFFFFFFFF);
  EXPECT_EQ(row[3], 0x80);
  EXPECT_EQ(buffer.GetPixel(3, 0), 0xFFFFFFFFu);
  uint32_t argb[8];
  CImageBuffer::GetPixels(row, kIBFormatMono1, 8, argb, 0, nullptr);
  for (uint32_t v : argb) EXPECT_EQ(v, 0xFF000000u);  // byte 0 is untouched
}

TEST(ImageBufferAccess, PixelsOutsideTheBufferOrItsRows) {
  uint32_t memory[2 * 3] = {};
  CImageBuffer buffer(2, 3, kIBFormatARGB8888, 8, memory);
  buffer.SetPixel(1, 2, 0x11223344);
  EXPECT_EQ(memory[5], 0x11223344u);
  EXPECT_EQ(buffer.GetPixel(1, 2), 0x11223344u);
  EXPECT_EQ(buffer.GetPixel(2, 0), 0u);
  EXPECT_EQ(buffer.GetPixel(0, 3), 0u);
  // A bounds check that adds to x first would be fooled here: 0xFFFFFFFF + 1 wraps to 0 in 32
  // bits.
  EXPECT_EQ(buffer.GetPixel(0xFFFFFFFF, 0), 0u);
  // Unchecked, x = 2 would land in the first pixel of the next row, memory[2].
  buffer.SetPixel(2, 0, 1);
  buffer.SetPixel(0, 3, 1);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(memory[i], 0u);

  // Row bytes too small for the width: only pixels whose bytes fit a row.
  CImageBuffer narrow(2, 3, kIBFormatARGB8888, 4, memory);
  EXPECT_EQ(narrow.GetPixel(1, 0), 0u);
  narrow.SetPixel(1, 2, 7);
  EXPECT_EQ(memory[3], 0u);
  narrow.ClearImage(5);
  EXPECT_EQ(memory[0], 0u);

  CImageBuffer empty;
  EXPECT_EQ(empty.GetPixel(0, 0), 0u);
  empty.SetPixel(0, 0, 1);
  empty.ClearImage(1);
  CImageBuffer unknown(2, 3, static_cast<IBPixelFormat>(99), 8, memory);
  EXPECT_EQ(unknown.GetPixelBytes(), 0u);
  unknown.SetPixel(0, 0, 1);
  // This position still holds 0x11223344 from the first write, so the 0 comes from the unknown
  // format and not from the memory.
  EXPECT_EQ(unknown.GetPixel(1, 2), 0u);
}

TEST(ImageBufferAccess, ClearLeavesRowPadding) {
  std::vector<uint16_t> memory(4 * 3, 0xABCD);  // rows of 3 pixels and one word of padding
  CImageBuffer buffer(3, 3, kIBFormatRGB565, 8, memory.data());
  // Each row uses 3 * 2 = 6 of its 8 bytes. The last two may belong to someone else, so a clear
  // must go row by row and not fill the block.
  buffer.ClearImage(0xFFFFFFFF);
  for (int y = 0; y < 3; ++y) {
    for (int x = 0; x < 3; ++x) EXPECT_EQ(memory[y * 4 + x], 0xFFFF);
    EXPECT_EQ(memory[y * 4 + 3], 0xABCD);
  }
  EXPECT_EQ(buffer.GetPixel(2, 2), 0x00FFFFFFu);
}

TEST(ImageBufferAccess, PixelPointerAndPalette) {
  uint8_t memory[64] = {};
  const uint32_t palette[1] = {7};
  CImageBuffer buffer(4, 4, kIBFormatRGB888, 16, static_cast<const void*>(memory), 1, palette);
  // Three rows of 16 bytes, then two pixels of 3 bytes.
  EXPECT_EQ(buffer.GetPixelPtr(2, 3), memory + 3 * 16 + 6);
  // The buffer returns the very pointer it was given, so the palette array has to outlive its use.
  // A count of 0 drops the palette even when the pointer is set.
  EXPECT_EQ(buffer.GetPalette(), palette);
  buffer.SetImage(4, 4, kIBFormatRGB888, 16, static_cast<const void*>(memory), 0, palette);
  EXPECT_EQ(buffer.GetPalette(), nullptr);
}

}  // namespace
