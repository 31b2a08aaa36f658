/*
 * Turns whole images into DXT blocks and back, one 4x4 block at a time in raster order. Both image
 * loops first check the format and the buffer length, then pass sixteen ARGB words at a time
 * between the image buffer and the per-block routines. Encoding and decoding build their colours
 * and alphas with the same two palette functions, so an index chosen by the encoder selects the
 * same value in the decoder; a change to either function has to suit both directions. There is no
 * shared state: everything lives in the arguments and in one block's local arrays.
 */
#include "DXTCodec.h"

#include <algorithm>
#include <cstdlib>
#include <limits>

#include "CImageBuffer.h"

namespace Vexilon {
namespace {

constexpr uint32_t kOpaque = 0xFF000000u;

uint32_t Red(uint32_t argb) { return (argb >> 16) & 0xFF; }
uint32_t Green(uint32_t argb) { return (argb >> 8) & 0xFF; }
uint32_t Blue(uint32_t argb) { return argb & 0xFF; }
uint32_t Alpha(uint32_t argb) { return argb >> 24; }
uint32_t MakeARGB(uint32_t a, uint32_t r, uint32_t g, uint32_t b) { return (a << 24) | (r << 16) | (g << 8) | b; }

// An R5G6B5 word holds red in bits 11 to 15, green in 5 to 10 and blue in 0 to 4. The shift alone
// isolates red because the word has only 16 bits.
uint32_t Red5(uint16_t c) { return c >> 11; }
uint32_t Green6(uint16_t c) { return (c >> 5) & 0x3F; }
uint32_t Blue5(uint16_t c) { return c & 0x1F; }

// Endpoint expansion to 8 bits, truncated (the factors are 255/31 and
// 255/63 as single floats).
uint32_t Expand5(uint32_t c) { return static_cast<uint32_t>(static_cast<float>(c) * 8.225806f); }
// Truncation still reaches the full range: 63 gives 255. In between it rounds down, so 32 gives
// 129.52 and becomes 129.
uint32_t Expand6(uint32_t c) { return static_cast<uint32_t>(static_cast<float>(c) * 4.0476193f); }

// (a x w0 / m + b x w1 / m) x 255, truncated.
uint32_t Blend(uint32_t a, uint32_t b, float w0, float w1, float m) {
  // Callers pass weights 0.66 and 0.33, which add up to 0.99, so two full-scale inputs give 252.45
  // and become 252, not 255.
  return static_cast<uint32_t>((static_cast<float>(a) * w0 / m + static_cast<float>(b) * w1 / m) * 255.0f);
}

uint32_t BlendColour(uint16_t c0, uint16_t c1, float w0, float w1) {
  return MakeARGB(0xFF, Blend(Red5(c0), Red5(c1), w0, w1, 31.0f), Blend(Green6(c0), Green6(c1), w0, w1, 63.0f),
                  Blend(Blue5(c0), Blue5(c1), w0, w1, 31.0f));
}

uint32_t MeanColour(uint16_t c0, uint16_t c1) {
  auto mean = [](uint32_t a, uint32_t b, float m) {
    // Halving both terms keeps full scale, unlike the weighted blend: 31 and 31 give 255, while 31
    // and 0 give 127.5, truncated to 127.
    return static_cast<uint32_t>((static_cast<float>(a) / (2 * m) + static_cast<float>(b) / (2 * m)) * 255.0f);
  };
  return MakeARGB(0xFF, mean(Red5(c0), Red5(c1), 31.0f), mean(Green6(c0), Green6(c1), 63.0f),
                  mean(Blue5(c0), Blue5(c1), 31.0f));
}

uint32_t ExpandEndpoint(uint16_t c) { return MakeARGB(0xFF, Expand5(Red5(c)), Expand6(Green6(c)), Expand5(Blue5(c))); }

uint16_t QuantiseTo565(uint32_t argb) {
  // Keeps the top 5, 6 and 5 bits and drops the rest without rounding: a red of 200 becomes 25,
  // which expands again to 205.
  return static_cast<uint16_t>(((Red(argb) >> 3) << 11) | ((Green(argb) >> 2) << 5) | (Blue(argb) >> 3));
}

uint32_t ColourDistance(uint32_t a, uint32_t b) {
  // The sum of absolute channel differences, from 0 to 765. The channels are cast to int first
  // because an unsigned difference would wrap below zero. Alpha takes no part.
  return static_cast<uint32_t>(std::abs(static_cast<int>(Red(a)) - static_cast<int>(Red(b))) +
                               std::abs(static_cast<int>(Green(a)) - static_cast<int>(Green(b))) +
                               std::abs(static_cast<int>(Blue(a)) - static_cast<int>(Blue(b))));
}

uint32_t NearestEntry(uint32_t pixel, const std::array<uint32_t, 4>& palette, uint32_t entries) {
  uint32_t best = 0;
  uint32_t bestDistance = std::numeric_limits<uint32_t>::max();
  for (uint32_t i = 0; i < entries; ++i) {
    const uint32_t distance = ColourDistance(pixel, palette[i]);
    // The strict comparison keeps the lowest index on a tie, so a block whose endpoints are equal
    // gets index 0 throughout its opaque pixels.
    if (distance < bestDistance) {
      best = i;
      bestDistance = distance;
    }
  }
  return best;
}

// k counts in raster order, so k % 4 is the column and k / 4 the row. With 2 columns, pixel 5
// (column 1) is inside and pixel 6 (column 2) is not.
bool InsideBlock(uint32_t k, uint32_t columns, uint32_t rows) { return k % 4 < columns && k / 4 < rows; }

// The block's darkest and brightest pixels by R + G + B; the first pixel in
// raster order wins ties.
void FindMinMaxPixelsForBlock(const PixelBlock& pixels, uint32_t columns, uint32_t rows, uint32_t& minimum,
                      uint32_t& maximum) {
  // Needed for an all-black block: its sums are 0 and never exceed the starting maxSum, so maximum
  // would otherwise stay unset. Pixel 0 is inside the image for any block the loops visit.
  minimum = maximum = pixels[0];
  uint32_t minSum = std::numeric_limits<uint32_t>::max();
  uint32_t maxSum = 0;
  for (uint32_t k = 0; k < 16; ++k) {
    if (!InsideBlock(k, columns, rows)) continue;
    const uint32_t sum = Red(pixels[k]) + Green(pixels[k]) + Blue(pixels[k]);
    if (sum < minSum) {
      minSum = sum;
      minimum = pixels[k];
    }
    if (sum > maxSum) {
      maxSum = sum;
      maximum = pixels[k];
    }
  }
}

void FindMinMaxAlphasForBlock(const PixelBlock& pixels, uint32_t columns, uint32_t rows, uint8_t& minimum,
                              uint8_t& maximum) {
  // Starting from the reversed range lets the first inside pixel set both bounds.
  minimum = 255;
  maximum = 0;
  for (uint32_t k = 0; k < 16; ++k) {
    if (!InsideBlock(k, columns, rows)) continue;
    minimum = std::min(minimum, static_cast<uint8_t>(Alpha(pixels[k])));
    maximum = std::max(maximum, static_cast<uint8_t>(Alpha(pixels[k])));
  }
}

// The 16 pixels of the block at (x, y); pixels outside the image repeat the
// block's first pixel so that they neither widen its range nor read beyond
// the image.
PixelBlock ReadSourceBlock(const CImageBuffer& source, uint32_t x, uint32_t y, uint32_t columns, uint32_t rows) {
  PixelBlock pixels{};
  for (uint32_t row = 0; row < rows; ++row)
    CImageBuffer::GetPixels(source.GetPixelPtr(x, y + row), source.GetFormat(), columns, &pixels[4 * row],
                            source.GetPaletteSize(), source.GetPalette());
  for (uint32_t k = 0; k < 16; ++k)
    if (!InsideBlock(k, columns, rows)) pixels[k] = pixels[0];
  // Pixel 0 is the block's own corner and has been read by now, so it can stand in for the pixels
  // beyond the right or bottom edge.
  return pixels;
}

bool BlocksFit(VxnSurfaceFormat format, uint32_t width, uint32_t height, size_t byteCount) {
  // The format is tested first, so the byte count is worked out only for a DXT format. A buffer
  // longer than needed is accepted.
  return VxnFormatIsDXT(format) && DXTImageBytes(format, width, height) <= byteCount;
}

void DecodeBlock(VxnSurfaceFormat format, const uint8_t* block, PixelBlock& pixels) {
  pixels.fill(0);
  if (format == kVxnFormatDXT1) {
    DecodeColourBlock(pixels, ReadColourBlock(block), true);
    return;
  }
  // Colour goes first because it overwrites whole pixel words, alpha included; the alpha pass then
  // replaces just the top byte. The colour half lies in the second 8 bytes and takes no
  // three-colour mode.
  DecodeColourBlock(pixels, ReadColourBlock(block + 8), false);
  DecodeAlphaBlock(pixels, ReadAlphaBlock(block), format == kVxnFormatDXT4 || format == kVxnFormatDXT5);
}

void EncodeBlock(VxnSurfaceFormat format, const PixelBlock& pixels, uint32_t columns, uint32_t rows, bool alphaAware,
                 uint8_t* block) {
  if (format == kVxnFormatDXT1) {
    WriteColourBlock(block, CompressColourBlock(pixels, columns, rows, true, alphaAware));
    return;
  }
  const bool interpolated = format == kVxnFormatDXT4 || format == kVxnFormatDXT5;
  // The explicit form needs no block size: it has no range to fit, and pixels outside the image
  // already repeat the first one.
  WriteAlphaBlock(block, interpolated ? CompressAlphaBlockDXT45(pixels, columns, rows) : CompressAlphaBlockDXT23(pixels));
  WriteColourBlock(block + 8, CompressColourBlock(pixels, columns, rows, false, alphaAware));
}

}  // namespace

ColourBlock ReadColourBlock(const uint8_t* bytes) {
  ColourBlock block;
  block.colour0 = static_cast<uint16_t>(bytes[0] | bytes[1] << 8);
  block.colour1 = static_cast<uint16_t>(bytes[2] | bytes[3] << 8);
  // Each byte is widened to unsigned 32 bits before the shift; as a promoted int, a top byte of
  // 0x80 or more would shift into the sign bit.
  block.indices = uint32_t{bytes[4]} | uint32_t{bytes[5]} << 8 | uint32_t{bytes[6]} << 16 | uint32_t{bytes[7]} << 24;
  return block;
}

void WriteColourBlock(uint8_t* bytes, const ColourBlock& block) {
  bytes[0] = static_cast<uint8_t>(block.colour0);
  bytes[1] = static_cast<uint8_t>(block.colour0 >> 8);
  bytes[2] = static_cast<uint8_t>(block.colour1);
  bytes[3] = static_cast<uint8_t>(block.colour1 >> 8);
  for (int i = 0; i < 4; ++i) bytes[4 + i] = static_cast<uint8_t>(block.indices >> (8 * i));
}

uint64_t ReadAlphaBlock(const uint8_t* bytes) {
  uint64_t block = 0;
  // Runs from the last byte down so that byte 0 ends in the lowest bits, whatever the host's byte
  // order.
  for (int i = 7; i >= 0; --i) block = block << 8 | bytes[i];
  return block;
}

void WriteAlphaBlock(uint8_t* bytes, uint64_t block) {
  for (int i = 0; i < 8; ++i) bytes[i] = static_cast<uint8_t>(block >> (8 * i));
}

std::array<uint32_t, 4> ColourBlockPalette(uint16_t colour0, uint16_t colour1, bool threeColourModeAllowed) {
  const uint32_t first = ExpandEndpoint(colour0);
  const uint32_t second = ExpandEndpoint(colour1);
  // The mode is not stored anywhere: it follows from comparing the raw 16-bit words, so equal
  // endpoints also select three colours. Entry 3 is then 0, black with zero alpha.
  if (threeColourModeAllowed && colour0 <= colour1) return {first, second, MeanColour(colour0, colour1), 0};
  return {first, second, BlendColour(colour0, colour1, 0.66f, 0.33f), BlendColour(colour0, colour1, 0.33f, 0.66f)};
}

std::array<uint8_t, 8> InterpolatedAlphaPalette(uint8_t alpha0, uint8_t alpha1) {
  const uint32_t a0 = alpha0;
  const uint32_t a1 = alpha1;
  std::array<uint8_t, 8> palette{alpha0, alpha1};
  if (a0 > a1) {
    // Adding 3 before dividing by 7 rounds to nearest. With 255 and 0, entry 2 is (6 x 255 + 3) /
    // 7 = 219.
    for (uint32_t i = 1; i <= 6; ++i) palette[i + 1] = static_cast<uint8_t>(((7 - i) * a0 + i * a1 + 3) / 7);
  } else {
    // Four steps between the endpoints, rounded by the added 2, leave two entries free for exact 0
    // and 255. With 0 and 255, entry 2 is 257 / 5 = 51.
    for (uint32_t i = 1; i <= 4; ++i) palette[i + 1] = static_cast<uint8_t>(((5 - i) * a0 + i * a1 + 2) / 5);
    palette[6] = 0;
    palette[7] = 255;
  }
  return palette;
}

void DecodeColourBlock(PixelBlock& pixels, const ColourBlock& block, bool threeColourModeAllowed) {
  const auto palette = ColourBlockPalette(block.colour0, block.colour1, threeColourModeAllowed);
  for (uint32_t k = 0; k < 16; ++k) pixels[k] = palette[(block.indices >> (2 * k)) & 3];
}

void DecodeAlphaBlock(PixelBlock& pixels, uint64_t block, bool interpolated) {
  if (interpolated) {
    const auto palette = InterpolatedAlphaPalette(static_cast<uint8_t>(block), static_cast<uint8_t>(block >> 8));
    // The two endpoint bytes are shifted out, leaving sixteen 3-bit indices; pixel 15 uses bits 45
    // to 47.
    const uint64_t indices = block >> 16;
    for (uint32_t k = 0; k < 16; ++k)
      pixels[k] = (pixels[k] & 0x00FFFFFFu) | uint32_t{palette[(indices >> (3 * k)) & 7]} << 24;
    return;
  }
  // Multiplying by 17 spreads a nibble over the full byte: 0 stays 0, 8 becomes 136 and 15 becomes
  // 255.
  for (uint32_t k = 0; k < 16; ++k)
    pixels[k] = (pixels[k] & 0x00FFFFFFu) | static_cast<uint32_t>((block >> (4 * k)) & 0xF) * 17 << 24;
}

bool DecompressDXTImage(VxnSurfaceFormat format, const uint8_t* blocks, size_t byteCount, CImageBuffer& destination) {
  const uint32_t width = destination.GetWidth();
  const uint32_t height = destination.GetHeight();
  if (!BlocksFit(format, width, height, byteCount)) return false;
  const uint32_t blockBytes = DXTBlockBytes(format);
  const uint8_t* block = blocks;
  PixelBlock pixels;
  for (uint32_t y = 0; y < height; y += 4) {
    // The block pointer moves with x, so blocks follow one another without padding between block
    // rows, and a partly covered edge block still takes its full size.
    for (uint32_t x = 0; x < width; x += 4, block += blockBytes) {
      DecodeBlock(format, block, pixels);
      // At the right edge only the covered columns are written: a width of 10 leaves 2 at x = 8.
      // The row loop below clips the bottom edge likewise.
      const uint32_t columns = std::min(4u, width - x);
      for (uint32_t row = 0; row < 4 && y + row < height; ++row)
        CImageBuffer::SetPixels(destination.GetPixelPtr(x, y + row), destination.GetFormat(), columns,
                                &pixels[4 * row], destination.GetPaletteSize(), destination.GetPalette());
    }
  }
  return true;
}

bool CompressDXTImage(VxnSurfaceFormat format, const CImageBuffer& source, bool alphaAware, uint8_t* blocks,
                      size_t byteCount) {
  const uint32_t width = source.GetWidth();
  const uint32_t height = source.GetHeight();
  if (!BlocksFit(format, width, height, byteCount)) return false;
  const uint32_t blockBytes = DXTBlockBytes(format);
  uint8_t* block = blocks;
  for (uint32_t y = 0; y < height; y += 4) {
    for (uint32_t x = 0; x < width; x += 4, block += blockBytes) {
      const uint32_t columns = std::min(4u, width - x);
      const uint32_t rows = std::min(4u, height - y);
      EncodeBlock(format, ReadSourceBlock(source, x, y, columns, rows), columns, rows, alphaAware, block);
    }
  }
  return true;
}

ColourBlock CompressColourBlock(const PixelBlock& pixels, uint32_t columns, uint32_t rows, bool threeColourModeAllowed,
                                bool alphaAware) {
  uint32_t darkest = 0;
  uint32_t brightest = 0;
  FindMinMaxPixelsForBlock(pixels, columns, rows, darkest, brightest);
  const uint16_t low = QuantiseTo565(darkest);
  const uint16_t high = QuantiseTo565(brightest);
  // A DXT1 block that keeps transparency orders its endpoints for the
  // three-colour mode (smaller first); every other block asks for the
  // four-colour mode (larger first). The indices are chosen against the
  // palette the stored endpoints give a decoder.
  const bool markTransparent = threeColourModeAllowed && alphaAware;
  ColourBlock block;
  // Darkest and brightest were ranked by channel sum, which need not match the order of the 16-bit
  // words: pure red (sum 255) is 0xF800, while the brighter green-blue 0, 200, 200 is 0x0659.
  // Hence the explicit min and max.
  block.colour0 = markTransparent ? std::min(low, high) : std::max(low, high);
  block.colour1 = markTransparent ? std::max(low, high) : std::min(low, high);
  const auto palette = ColourBlockPalette(block.colour0, block.colour1, threeColourModeAllowed);
  // Tested again because equal endpoints fall into three-colour mode even when four colours were
  // asked for, as in a DXT1 block of one colour.
  const bool threeColourMode = threeColourModeAllowed && block.colour0 <= block.colour1;
  // Entry 3 is transparent black in three-colour mode, so the search leaves it out; otherwise a
  // dark opaque pixel could become transparent.
  const uint32_t entries = threeColourMode ? 3 : 4;
  for (uint32_t k = 0; k < 16; ++k) {
    const bool transparent = markTransparent && Alpha(pixels[k]) < 128;
    const uint32_t index = transparent ? 3 : NearestEntry(pixels[k] | kOpaque, palette, entries);
    block.indices |= index << (2 * k);
  }
  return block;
}

uint64_t CompressAlphaBlockDXT23(const PixelBlock& pixels) {
  uint64_t block = 0;
  // The division undoes the decoder's factor of 17 exactly for values that came from a nibble;
  // others round down, so 254 becomes 14 and decodes to 238.
  for (uint32_t k = 0; k < 16; ++k) block |= uint64_t{Alpha(pixels[k]) / 17} << (4 * k);
  return block;
}

uint64_t CompressAlphaBlockDXT45(const PixelBlock& pixels, uint32_t columns, uint32_t rows) {
  uint8_t minimum = 0;
  uint8_t maximum = 0;
  FindMinMaxAlphasForBlock(pixels, columns, rows, minimum, maximum);
  // With the maximum first, a block of differing alphas gets the palette of six in-between steps.
  // If all are equal, the other palette applies, and entry 0 already matches exactly.
  const auto palette = InterpolatedAlphaPalette(maximum, minimum);
  uint64_t block = uint64_t{maximum} | uint64_t{minimum} << 8;
  for (uint32_t k = 0; k < 16; ++k) {
    const int alpha = static_cast<int>(Alpha(pixels[k]));
    uint32_t best = 0;
    for (uint32_t i = 1; i < 8; ++i)
      if (std::abs(palette[i] - alpha) < std::abs(palette[best] - alpha)) best = i;
    // Index bits begin after the two endpoint bytes, so pixel 0 uses bits 16 to 18 and pixel 15
    // bits 61 to 63, filling the 64-bit word.
    block |= uint64_t{best} << (16 + 3 * k);
  }
  return block;
}

}  // namespace Vexilon
