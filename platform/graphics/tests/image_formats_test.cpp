// Each format read as viewers show it: straight alpha from TIFF files of
// either kind of alpha, tiled TIFF files, pictures of every width, PNG
// gamma and JPEG orientation; files made and checked by ImageMagick.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "CImage.h"
#include "ImageCompression.h"
#include "image_test_support.h"

namespace {

using imagetest::FileAt;
using imagetest::FillImage;
using imagetest::FourCC;
using imagetest::Identify;
using imagetest::ImageImportTest;
using imagetest::kBlue;
using imagetest::kRed;
using imagetest::Near;
using imagetest::PixelOf;
using imagetest::PutBig32;
using imagetest::ReadBytes;
using imagetest::WriteBytes;

constexpr uint32_t kHalfRed = 0x80FF0000u;

OSStatus Load(CImage& image, const std::string& path) {
  return image.CreateFromFile(FileAt(path), true, 0, 0, false, 0, nullptr, 0);
}

// Written by our exporter (straight alpha) and by ImageMagick with
// premultiplied ("associated") alpha, a half-transparent red reads back as
// straight red at half alpha.
TEST_F(ImageImportTest, HalfTransparentTiffPixelsComeBackStraight) {
  CImage source(0, 0, 32, 1);
  FillImage(source, {{kHalfRed, kBlue}});
  const std::string ours = folder_.File("ours.tif");
  ASSERT_EQ(source.WriteToFile(FileAt(ours), FourCC("TIFF"), FourCC("Qrvn"), 0), noErr);
  EXPECT_EQ(Identify("%[pixel:p{0,0}]", ours), "srgba(255,0,0,0.501961)\n");
  const std::string associated =
      Make("associated.tif", "-size 2x1 xc:'rgba(255,0,0,0.502)' -define tiff:alpha=associated -compress none");
  for (const std::string& path : {ours, associated}) {
    SCOPED_TRACE(path);
    CImage image(0, 0, 32, 1);
    ASSERT_EQ(Load(image, path), noErr);
    EXPECT_TRUE(Near(PixelOf(image, 0, 0), kHalfRed, 1)) << std::hex << PixelOf(image, 0, 0);
  }
}

TEST_F(ImageImportTest, TiledTiffsLoad) {
  for (const char* compression : {"none", "lzw"}) {
    SCOPED_TRACE(compression);
    const std::string path = Make(std::string("tiled-") + compression + ".tif",
                                  std::string("-size 40x20 xc:red -size 40x20 xc:blue -append "
                                              "-define tiff:tile-geometry=16x16 -compress ") +
                                      compression);
    CImage image(0, 0, 32, 1);
    ASSERT_EQ(Load(image, path), noErr);
    EXPECT_EQ(image.GetNaturalHeight(), 40);
    EXPECT_EQ(PixelOf(image, 39, 19), kRed);
    EXPECT_EQ(PixelOf(image, 0, 39), kBlue);
  }
}

// ImageMagick counts the packed rows of 32-bit pictures 63 to 83 pixels
// wide in one byte where their row bytes ask for two: they load all the
// same, as do the widths around them.
TEST_F(ImageImportTest, PicturesFromImageMagickLoadAtEveryWidth) {
  for (int width : {62, 63, 64, 66, 70, 83, 84, 100}) {
    SCOPED_TRACE(width);
    const int half = width / 2;
    const std::string path = Make("halves.pict", "-size " + std::to_string(half) + "x3 xc:red -size " +
                                                     std::to_string(width - half) + "x3 xc:blue +append PICT:");
    CImage image(0, 0, 32, 1);
    ASSERT_EQ(Load(image, path), noErr);
    EXPECT_EQ(PixelOf(image, 0, 2), kRed);
    EXPECT_EQ(PixelOf(image, uint32_t(width - 1), 0), kBlue);
  }
}

// A picture whose pixels cannot be decoded is reported, not shown blank.
TEST_F(ImageImportTest, APictureWithPixelsCutShortIsReported) {
  std::vector<uint8_t> picture = ReadBytes(Make("rows.pict", "-size 64x8 gradient:red-blue PICT:"));
  picture.resize(picture.size() - 24);
  const std::string path = folder_.File("cut.pict");
  WriteBytes(path, picture);
  CImage image(0, 0, 32, 1);
  EXPECT_EQ(Load(image, path), codecBadDataErr);
  EXPECT_EQ(image.GetGWorld(), nullptr);
}

// The chunks of a PNG file: type and whole chunk (length to CRC).
std::vector<std::pair<std::string, std::vector<uint8_t>>> ChunksOf(const std::vector<uint8_t>& png) {
  std::vector<std::pair<std::string, std::vector<uint8_t>>> chunks;
  for (size_t at = 8; at + 12 <= png.size();) {
    const size_t length = size_t{png[at]} << 24 | size_t{png[at + 1]} << 16 | size_t{png[at + 2]} << 8 | png[at + 3];
    const size_t end = std::min(png.size(), at + 12 + length);
    chunks.emplace_back(std::string(png.begin() + long(at) + 4, png.begin() + long(at) + 8),
                        std::vector<uint8_t>(png.begin() + long(at), png.begin() + long(end)));
    at = end;
  }
  return chunks;
}

// The PNG without its colour-space chunks, and with a gAMA chunk of the
// gamma (in 100,000ths) after its header when one is given.
std::vector<uint8_t> WithGamma(const std::vector<uint8_t>& png, uint32_t gamma) {
  std::vector<uint8_t> out(png.begin(), png.begin() + 8);
  for (const auto& [type, chunk] : ChunksOf(png)) {
    if (type == "gAMA" || type == "sRGB" || type == "cHRM" || type == "iCCP") continue;
    out.insert(out.end(), chunk.begin(), chunk.end());
    if (type != "IHDR" || gamma == 0) continue;
    std::vector<uint8_t> body{'g', 'A', 'M', 'A'};
    PutBig32(body, gamma);
    PutBig32(out, 4);
    out.insert(out.end(), body.begin(), body.end());
    PutBig32(out, imagetest::Crc32(body.data(), body.size()));
  }
  return out;
}

// The file's gamma is turned into the display's (sRGB): linear (1.0) dark
// grey shows lighter, grey of the display's own gamma stays as it is.
TEST_F(ImageImportTest, PngGammaIsHonoured) {
  const std::vector<uint8_t> grey = ReadBytes(Make("grey.png", "-size 2x2 xc:'rgb(64,64,64)' PNG24:"));
  struct Case {
    uint32_t gamma;
    int expected;
  };
  for (const Case& c : {Case{0, 64}, Case{45455, 64}, Case{100000, 136}}) {
    SCOPED_TRACE(c.gamma);
    const std::string path = folder_.File("gamma.png");
    WriteBytes(path, WithGamma(grey, c.gamma));
    CImage image(0, 0, 32, 1);
    ASSERT_EQ(Load(image, path), noErr);
    EXPECT_NEAR(int(PixelOf(image, 1, 1) & 0xFF), c.expected, 2);
    EXPECT_EQ(PixelOf(image, 1, 1) >> 24, 0xFFu);
  }
}

// The JPEG with an Exif block holding the orientation, after its JFIF
// block.
std::vector<uint8_t> WithOrientation(const std::vector<uint8_t>& jpeg, uint8_t orientation) {
  const std::vector<uint8_t> exif = {0xFF, 0xE1, 0x00, 0x22, 'E', 'x', 'i', 'f', 0, 0,
                                     'I',  'I',  0x2A, 0x00, 8,   0,   0,   0,   1, 0,
                                     0x12, 0x01, 3,    0,    1,   0,   0,   0,   orientation, 0, 0, 0,
                                     0,    0,    0,    0};
  const size_t afterJfif = 4 + (size_t{jpeg[4]} << 8 | jpeg[5]);
  std::vector<uint8_t> out(jpeg.begin(), jpeg.begin() + long(afterJfif));
  out.insert(out.end(), exif.begin(), exif.end());
  out.insert(out.end(), jpeg.begin() + long(afterJfif), jpeg.end());
  return out;
}

// A JPEG's Exif orientation turns the image as ImageMagick's -auto-orient
// does: red left half and blue right half, turned.
TEST_F(ImageImportTest, JpegExifOrientationIsHonoured) {
  const std::vector<uint8_t> halves = ReadBytes(Make("halves.jpg", "-size 16x16 xc:red -size 16x16 xc:blue +append -quality 95"));
  ASSERT_GT(halves.size(), 6u);
  ASSERT_EQ(halves[3], 0xE0) << "a JFIF block first";
  struct Case {
    uint8_t orientation;
    const char* size;
    uint32_t redX, redY, blueX, blueY;
  };
  const Case cases[] = {{1, "32 16", 4, 8, 28, 8},  {2, "32 16", 28, 8, 4, 8},  {3, "32 16", 28, 8, 4, 8},
                        {4, "32 16", 4, 8, 28, 8},  {5, "16 32", 8, 4, 8, 28},  {6, "16 32", 8, 4, 8, 28},
                        {7, "16 32", 8, 28, 8, 4},  {8, "16 32", 8, 28, 8, 4}};
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.orientation));
    const std::string path = folder_.File("turned.jpg");
    WriteBytes(path, WithOrientation(halves, c.orientation));
    if (c.orientation == 6 || c.orientation == 7) {  // a turn and a turn with a mirror, checked by ImageMagick
      EXPECT_EQ(Identify("%[EXIF:Orientation]", path), std::to_string(c.orientation) + "\n");
      const std::string upright = folder_.File("upright.png");
      ASSERT_TRUE(imagetest::Convert("'" + path + "' -auto-orient '" + upright + "'"));
      EXPECT_EQ(Identify("%w %h", upright), std::string(c.size) + "\n");
      EXPECT_EQ(Identify("%[pixel:p{" + std::to_string(c.redX) + "," + std::to_string(c.redY) + "}]", upright),
                "srgb(254,0,0)\n");
    }
    CImage image(0, 0, 32, 1);
    ASSERT_EQ(Load(image, path), noErr);
    EXPECT_EQ(std::to_string(image.GetNaturalWidth()) + " " + std::to_string(image.GetNaturalHeight()), c.size);
    EXPECT_TRUE(Near(PixelOf(image, c.redX, c.redY), kRed, 8)) << std::hex << PixelOf(image, c.redX, c.redY);
    EXPECT_TRUE(Near(PixelOf(image, c.blueX, c.blueY), kBlue, 8)) << std::hex << PixelOf(image, c.blueX, c.blueY);
  }
}

}  // namespace
