/*
 * Checks the DXT block decoder and encoder against hand-computed blocks and against libsquish as
 * an independent second opinion. Decoder tests either feed single blocks to the block functions or
 * decode whole images with both libraries and compare them. Encoder tests compress an image and
 * mostly let libsquish decode it, so that an error shared by the project's own encoder and decoder
 * cannot cancel out. Images travel as 0xAARRGGBB words, and libsquish's RGBA bytes are reordered
 * before a comparison. The last checks of each group cover sizes that are not multiples of four
 * and calls that must be refused without touching the output.
 */
#include "DXTCodec.h"

#include <gtest/gtest.h>
#include <squish.h>

#include <cmath>
#include <cstdlib>
#include <random>
#include <vector>

#include "CImageBuffer.h"

namespace Vexilon {
namespace {

// An ARGB image with its own memory.
struct Image {
  uint32_t width, height;
  std::vector<uint32_t> pixels;
  // The product is taken in size_t, so large sides do not overflow 32 bits.
  Image(uint32_t w, uint32_t h, uint32_t fill = 0) : width(w), height(h), pixels(size_t{w} * h, fill) {}
  // The buffer is a view of this image's pixels with a pitch of width x 4 bytes. Decode relies on
  // writes through it arriving in the vector, so the image must outlive it.
  CImageBuffer Buffer() { return CImageBuffer(width, height, kIBFormatARGB8888, width * 4, pixels.data()); }
  uint32_t& At(uint32_t x, uint32_t y) { return pixels[size_t{y} * width + x]; }
};

int Channel(uint32_t argb, int shift) { return static_cast<int>((argb >> shift) & 0xFF); }

// libsquish works on RGBA bytes.
Image FromRGBA(const std::vector<uint8_t>& rgba, uint32_t width, uint32_t height) {
  Image image(width, height);
  // Moves bytes R, G, B, A into one word: 10, 20, 30, 40 in hex become 0x40102030.
  for (size_t i = 0; i < image.pixels.size(); ++i)
    image.pixels[i] = uint32_t{rgba[4 * i + 3]} << 24 | uint32_t{rgba[4 * i]} << 16 | uint32_t{rgba[4 * i + 1]} << 8 |
                      rgba[4 * i + 2];
  return image;
}

int SquishFlags(VxnSurfaceFormat format) {
  if (format == kVxnFormatDXT1) return squish::kDxt1;
  // Whatever is neither DXT1 nor DXT5 is treated as DXT3, so pass just the formats libsquish
  // knows.
  return format == kVxnFormatDXT5 ? squish::kDxt5 : squish::kDxt3;
}

Image SquishDecode(VxnSurfaceFormat format, const std::vector<uint8_t>& blocks, uint32_t width, uint32_t height) {
  std::vector<uint8_t> rgba(size_t{width} * height * 4);
  squish::DecompressImage(rgba.data(), static_cast<int>(width), static_cast<int>(height), blocks.data(),
                          SquishFlags(format));
  return FromRGBA(rgba, width, height);
}

Image Decode(VxnSurfaceFormat format, const std::vector<uint8_t>& blocks, uint32_t width, uint32_t height) {
  // A recognisable fill: a pixel the decoder fails to write keeps 0x12345678 and shows up in the
  // comparison, where a zero might pass for black.
  Image image(width, height, 0x12345678);
  CImageBuffer buffer = image.Buffer();
  EXPECT_TRUE(DecompressDXTImage(format, blocks.data(), blocks.size(), buffer));
  return image;
}

std::vector<uint8_t> Encode(VxnSurfaceFormat format, Image& image, bool alphaAware = true) {
  std::vector<uint8_t> blocks(DXTImageBytes(format, image.width, image.height));
  const CImageBuffer buffer = image.Buffer();
  EXPECT_TRUE(CompressDXTImage(format, buffer, alphaAware, blocks.data(), blocks.size()));
  return blocks;
}

// A smooth picture with edges and fine texture, standing in for a photo;
// alpha runs from transparent to opaque across it.
Image Photo(uint32_t width, uint32_t height) {
  Image image(width, height);
  // The fixed seed gives the same picture, and so the same error figures, on each run.
  std::mt19937 noise(7);
  for (uint32_t y = 0; y < height; ++y)
    for (uint32_t x = 0; x < width; ++x) {
      const double shade = std::sin(x / 7.0) * std::cos(y / 9.0);
      // The shade gives 28 to 228 and the noise adds -4 to 4, so red stays within 24 to 232 and
      // the clamp below is just a guard.
      const int r = static_cast<int>(128 + 100 * shade) + static_cast<int>(noise() % 9) - 4;
      const int g = (x * 255) / width;
      const int b = (x + y < width) ? 40 : 200;
      // Dividing by height - 1 lets the last row reach exactly 255; the picture therefore needs at
      // least two rows.
      const uint32_t a = (y * 255) / (height - 1);
      image.At(x, y) = a << 24 | uint32_t(std::clamp(r, 0, 255)) << 16 | uint32_t(g) << 8 | uint32_t(b);
    }
  return image;
}

// Colours on the R5G6B5 grid, as libsquish expands them (bits repeated).
constexpr uint32_t Grid(uint32_t r5, uint32_t g6, uint32_t b5) {
  // Repeating the top bits fills the low ones: Grid(16, 49, 12) gives red 128 + 4 = 132, green 196
  // + 3 = 199 and blue 96 + 3 = 99, that is 0xFF84C763.
  return 0xFF000000u | ((r5 << 3 | r5 >> 2) << 16) | ((g6 << 2 | g6 >> 4) << 8) | (b5 << 3 | b5 >> 2);
}
const uint32_t kGridColours[] = {Grid(31, 63, 31), Grid(0, 0, 0), Grid(16, 49, 12), Grid(31, 0, 0),
                                 Grid(0, 63, 0),   Grid(0, 0, 31), Grid(5, 18, 13)};

int WorstChannelError(const Image& a, const Image& b) {
  int worst = 0;
  for (size_t i = 0; i < a.pixels.size(); ++i)
    for (int shift : {16, 8, 0, 24})
      worst = std::max(worst, std::abs(Channel(a.pixels[i], shift) - Channel(b.pixels[i], shift)));
  return worst;
}

TEST(DXTDecoder, FourColourWeightsAreTruncated) {
  // colour 0 white, colour 1 black, pixels 0 to 3 take indices 0 to 3.
  const uint8_t block[8] = {0xFF, 0xFF, 0x00, 0x00, 0xE4, 0x00, 0x00, 0x00};
  // 0xE4 is 11 10 01 00 in binary; with two bits per pixel from the lowest up, pixels 0 to 3 read
  // 0, 1, 2, 3.
  PixelBlock pixels{};
  DecodeColourBlock(pixels, ReadColourBlock(block), true);
  EXPECT_EQ(pixels[0], 0xFFFFFFFFu);
  EXPECT_EQ(pixels[1], 0xFF000000u);
  EXPECT_EQ(pixels[2], 0xFFA8A8A8u);  // 168 = (int)(0.66 x 255)
  EXPECT_EQ(pixels[3], 0xFF545454u);  // 84 = (int)(0.33 x 255)
}

TEST(DXTDecoder, ThreeColourModeOnlyForDXT1) {
  ColourBlock block{0x07E0, 0x07E0, 0xFFFFFFFF};  // equal endpoints, every index 3
  PixelBlock pixels{};
  DecodeColourBlock(pixels, block, true);
  EXPECT_EQ(pixels[5], 0u) << "transparent black";
  DecodeColourBlock(pixels, block, false);
  // Green is 84.15 + 168.3 = 252.45, truncated to 252 or 0xFC, although both endpoints are 255.
  EXPECT_EQ(pixels[5], 0xFF00FC00u) << "the weights 0.33 and 0.66 sum to 0.99";

  block = {0x0000, 0xF800, 0xAAAAAAAA};  // colour 0 < colour 1, every index 2: the mean
  DecodeColourBlock(pixels, block, true);
  // The mean of 0 and 255 is 127.5, truncated to 127 or 0x7F.
  EXPECT_EQ(pixels[0], 0xFF7F0000u);
}

TEST(DXTDecoder, AlphaLadders) {
  // The order of the extremes picks the ladder: alpha0 above alpha1 gives six steps between them,
  // otherwise four steps plus fixed 0 and 255. Unlike the colours these are rounded: 6/7 of 255 is
  // 218.57 and is expected as 219.
  struct Case {
    const char* name;
    uint8_t alpha0, alpha1;
    std::array<uint8_t, 8> expected;
  } cases[] = {
      {"eight values", 255, 0, {255, 0, 219, 182, 146, 109, 73, 36}},
      {"six values with 0 and 255", 0, 255, {0, 255, 51, 102, 153, 204, 0, 255}},
      {"equal extremes", 90, 90, {90, 90, 90, 90, 90, 90, 0, 255}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Pixel k takes index k % 8.
    uint64_t block = c.alpha0 | uint64_t{c.alpha1} << 8;
    // The indices fill bits 16 to 63, three per pixel: pixel 5 sits at bit 31.
    for (uint32_t k = 0; k < 16; ++k) block |= uint64_t{k % 8} << (16 + 3 * k);
    PixelBlock pixels;
    // The low 24 bits must survive, because the alpha decoder may replace nothing but the top
    // byte.
    pixels.fill(0xFF123456);
    DecodeAlphaBlock(pixels, block, true);
    for (uint32_t k = 0; k < 16; ++k) {
      EXPECT_EQ(pixels[k] >> 24, c.expected[k % 8]) << "pixel " << k;
      EXPECT_EQ(pixels[k] & 0xFFFFFF, 0x123456u);
    }
  }
}

TEST(DXTDecoder, ExplicitAlphaExpandsFourBits) {
  uint64_t block = 0;
  for (uint32_t k = 0; k < 16; ++k) block |= uint64_t{k} << (4 * k);
  PixelBlock pixels{};
  DecodeAlphaBlock(pixels, block, false);
  // Multiplying by 17 repeats the four bits: 10 becomes 170, or 0xAA.
  for (uint32_t k = 0; k < 16; ++k) EXPECT_EQ(pixels[k] >> 24, k * 17);
}

// Random blocks of every kind, decoded by both decoders: the layout must
// agree exactly, the colours within the interpolation difference.
TEST(DXTDecoder, AgreesWithLibsquish) {
  for (VxnSurfaceFormat format : {kVxnFormatDXT1, kVxnFormatDXT3, kVxnFormatDXT5}) {
    SCOPED_TRACE(format);
    // Seeding with the format gives repeatable blocks that differ from format to format.
    std::mt19937 random(format);
    std::vector<uint8_t> blocks(DXTImageBytes(format, 64, 64));
    for (uint8_t& byte : blocks) byte = static_cast<uint8_t>(random());
    const Image ours = Decode(format, blocks, 64, 64);
    const Image theirs = SquishDecode(format, blocks, 64, 64);
    // DXT1 alpha is either 0 or 255, so it must match exactly. For the other formats the loop does
    // not run and alpha falls under the tolerance below.
    for (size_t i = 0; format == kVxnFormatDXT1 && i < ours.pixels.size(); ++i)
      ASSERT_EQ(ours.pixels[i] >> 24, theirs.pixels[i] >> 24) << "pixel " << i;
    // Weights summing to 0.99 can turn 255 into 252, hence a tolerance of 3.
    EXPECT_LE(WorstChannelError(ours, theirs), 3);
  }
}

TEST(DXTDecoder, PartialBlocksAndShortMemory) {
  // A 6x6 DXT1 image is 2x2 whole blocks: 32 bytes, not 18.
  std::vector<uint8_t> blocks(32, 0);
  // Byte 24 starts the fourth 8-byte block, which covers columns and rows 4 to 7; of these the
  // image holds 4 and 5. Its indices are zero and select colour 0.
  blocks[24] = 0x1F;  // last block: colour 0 = 0x001F, blue
  const Image image = Decode(kVxnFormatDXT1, blocks, 6, 6);
  EXPECT_EQ(image.pixels[5 * 6 + 5], 0xFF0000FFu);
  EXPECT_EQ(image.pixels[0], 0xFF000000u);

  Image untouched(6, 6, 0x11111111);
  CImageBuffer buffer = untouched.Buffer();
  // 18 bytes is 36 pixels at half a byte, ignoring that partial blocks are stored whole. Both
  // refusals must leave the image as it was.
  EXPECT_FALSE(DecompressDXTImage(kVxnFormatDXT1, blocks.data(), 18, buffer));
  EXPECT_FALSE(DecompressDXTImage(kVxnFormatA8R8G8B8, blocks.data(), 32, buffer));
  EXPECT_EQ(untouched.pixels[0], 0x11111111u);
}

TEST(DXTEncoder, FlatBlocksComeBackExactly) {
  for (VxnSurfaceFormat format : {kVxnFormatDXT1, kVxnFormatDXT3, kVxnFormatDXT5}) {
    for (uint32_t colour : kGridColours) {
      SCOPED_TRACE(testing::Message() << format << " " << std::hex << colour);
      Image image(8, 8, colour);
      const auto blocks = Encode(format, image);
      EXPECT_EQ(SquishDecode(format, blocks, 8, 8).pixels, image.pixels);
      EXPECT_LE(WorstChannelError(Decode(format, blocks, 8, 8), image), 3);
    }
  }
  // Alpha 0x5A is 90, which DXT5 can store exactly as an endpoint. DXT3 has just multiples of 17,
  // here 85 or 102, so it is left out.
  Image translucent(8, 8, (Grid(16, 49, 12) & 0xFFFFFF) | 0x5A000000);
  EXPECT_EQ(SquishDecode(kVxnFormatDXT5, Encode(kVxnFormatDXT5, translucent), 8, 8).pixels, translucent.pixels);
}

double MeanChannelError(const Image& a, const Image& b, bool withAlpha) {
  double total = 0;
  int channels = 0;
  for (size_t i = 0; i < a.pixels.size(); ++i)
    for (int shift : {16, 8, 0, 24}) {
      // Skipped channels are not counted either, so the mean is not diluted by alpha.
      if (shift == 24 && !withAlpha) continue;
      total += std::abs(Channel(a.pixels[i], shift) - Channel(b.pixels[i], shift));
      ++channels;
    }
  return total / channels;
}

TEST(DXTEncoder, PhotoDecodedByLibsquish) {
  for (VxnSurfaceFormat format : {kVxnFormatDXT3, kVxnFormatDXT5}) {
    SCOPED_TRACE(format);
    Image photo = Photo(64, 64);
    const Image decoded = SquishDecode(format, Encode(format, photo), 64, 64);
    EXPECT_LT(MeanChannelError(photo, decoded, true), 8.0);
  }
  // DXT1 of the opaque photo (alpha ignored), then with alpha: a pixel
  // below 128 is transparent, every other keeps its colour.
  Image photo = Photo(64, 64);
  Image opaque = photo;
  for (uint32_t& p : opaque.pixels) p |= 0xFF000000;
  EXPECT_LT(MeanChannelError(opaque, SquishDecode(kVxnFormatDXT1, Encode(kVxnFormatDXT1, opaque, false), 64, 64), false),
            8.0);
  const Image decoded = SquishDecode(kVxnFormatDXT1, Encode(kVxnFormatDXT1, photo), 64, 64);
  for (size_t i = 0; i < photo.pixels.size(); ++i)
    ASSERT_EQ(decoded.pixels[i] >> 24, (photo.pixels[i] >> 24) < 128 ? 0u : 255u) << "pixel " << i;
}

TEST(DXTEncoder, TranslucentDXT5BlockKeepsBothColours) {
  // Half the block transparent red, half opaque cyan: the colour indices
  // must select the right endpoint in the four-colour mode that every
  // decoder uses for DXT5.
  Image image(4, 4);
  for (uint32_t k = 0; k < 16; ++k) image.pixels[k] = k < 8 ? 0x00FF0000 : 0xFF00FFFF;
  const Image decoded = SquishDecode(kVxnFormatDXT5, Encode(kVxnFormatDXT5, image), 4, 4);
  EXPECT_EQ(decoded.pixels, image.pixels);
}

TEST(DXTEncoder, DXT1TransparencyUsesThreeColourMode) {
  Image image(4, 4, 0xFFFFFFFF);
  image.pixels[3] = 0x00000000;
  image.pixels[7] = 0x40FF0000;  // bright but transparent: still marked
  // Pixels 3 and 7 have alpha 0 and 64, both below 128, so the block has to use the mode with a
  // transparent index.
  const auto blocks = Encode(kVxnFormatDXT1, image);
  const ColourBlock block = ReadColourBlock(blocks.data());
  // In DXT1, colour 0 not above colour 1 selects the three-colour mode, where index 3 means
  // transparent black. Pixel k's index sits at bit 2k, hence the shifts by 6 and 14.
  EXPECT_LE(block.colour0, block.colour1);
  EXPECT_EQ((block.indices >> 6) & 3, 3u);
  EXPECT_EQ((block.indices >> 14) & 3, 3u);
  EXPECT_EQ(Decode(kVxnFormatDXT1, blocks, 4, 4).pixels[7], 0u);
}

TEST(DXTEncoder, PartialBlocksAndRefusals) {
  Image image(6, 6, Grid(16, 49, 12));
  // Four blocks of 16 bytes make 64. The 0xEE fill shows that the refused calls wrote nothing.
  std::vector<uint8_t> blocks(DXTImageBytes(kVxnFormatDXT5, 6, 6), 0xEE);
  const CImageBuffer buffer = image.Buffer();
  EXPECT_FALSE(CompressDXTImage(kVxnFormatDXT5, buffer, true, blocks.data(), blocks.size() - 1));
  EXPECT_FALSE(CompressDXTImage(kVxnFormatR5G6B5, buffer, true, blocks.data(), blocks.size()));
  EXPECT_EQ(blocks[0], 0xEE);
  ASSERT_TRUE(CompressDXTImage(kVxnFormatDXT5, buffer, true, blocks.data(), blocks.size()));
  EXPECT_EQ(SquishDecode(kVxnFormatDXT5, blocks, 6, 6).pixels, image.pixels);
}

TEST(DXTEncoder, SixteenBitSources) {
  // 1-5-5-5 with alpha: the alpha bit is honoured.
  std::vector<uint16_t> pixels(16, 0xFC00);  // opaque red
  pixels[0] = 0x7C00;                       // transparent red
  // The pitch is in bytes: four pixels of two bytes make 8. The alpha bit is bit 15, set in 0xFC00
  // and clear in 0x7C00.
  const CImageBuffer source(4, 4, kIBFormatARGB1555, 8, pixels.data());
  std::vector<uint8_t> blocks(8);
  ASSERT_TRUE(CompressDXTImage(kVxnFormatDXT1, source, true, blocks.data(), blocks.size()));
  const Image decoded = Decode(kVxnFormatDXT1, blocks, 4, 4);
  EXPECT_EQ(decoded.pixels[0], 0u);
  EXPECT_EQ(decoded.pixels[1], 0xFFFF0000u);
}

}  // namespace
}  // namespace Vexilon
