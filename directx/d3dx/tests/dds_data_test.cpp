// DDS data made by ImageMagick: where each level lies, the pixels of
// uncompressed data beside Pillow's reading, and the headers and sizes
// that are refused.
#include <gtest/gtest.h>

#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "DDSData.h"
#include "image_test_support.h"
#include "pillow_test_support.h"

namespace {

using namespace Vexilon;

// Feeds ReadDDSLayout with files that ImageMagick has just made, or with copies that were cut
// short or had a header field overwritten, and checks the format and the place of each level.
// CopyDDSLevel takes its level from that layout together with the same bytes, so the layout has to
// be read first. Its output is compared with the raw blocks or with the pixels Pillow finds in the
// same file. Refused data must leave the caller's layout untouched.
class DDSDataTest : public ::testing::Test {
 protected:
  // A DDS file of ImageMagick's making from the arguments.
  std::vector<uint8_t> Make(const std::string& arguments) {
    // The name is the same on each call, so a second picture replaces the first on disk while the
    // bytes already returned stay valid. A test that needs the file itself must use it before
    // calling again.
    const std::string path = folder_.File("made.dds");
    EXPECT_TRUE(imagetest::Convert(arguments + " '" + path + "'")) << arguments;
    return imagetest::ReadBytes(path);
  }

  imagetest::TempFolder folder_;
};

// Works on its own copy, so one original can serve many cases. The value is stored low byte first,
// as DDS headers are: 16385 becomes 01 40 00 00. The four bytes from offset must exist.
std::vector<uint8_t> WithField(std::vector<uint8_t> data, size_t offset, uint32_t value) {
  for (int i = 0; i < 4; ++i) data[offset + i] = uint8_t(value >> (8 * i));
  return data;
}

constexpr D3DFORMAT kDXT1 = 0x44585431;  // "DXT1" as a big-endian word
// Read as a little-endian word, the same letters in a file would give 0x35545844, so the reported
// format has its bytes reversed.
constexpr D3DFORMAT kDXT5 = 0x44585435;

TEST_F(DDSDataTest, DXT1LevelsOfA256SquareChain) {
  const auto data = Make("-size 256x256 gradient:red-blue -define dds:compression=dxt1 -define dds:mipmaps=8");
  DDSLayout layout;
  ASSERT_EQ(ReadDDSLayout(data.data(), data.size(), &layout), D3D_OK);
  EXPECT_EQ(layout.format, kDXT1);
  EXPECT_EQ(layout.width, 256u);
  EXPECT_EQ(layout.height, 256u);
  // The eight mipmaps come on top of the full picture: sides 256, 128 and so on down to 1 make
  // nine levels.
  ASSERT_EQ(layout.levels.size(), 9u);
  EXPECT_EQ(layout.levels[0].offset, 128u);
  // A DXT1 block covers 4 x 4 pixels in 8 bytes, so 64 * 64 * 8 = 32768. The first level starts
  // after the 4-byte magic and the 124-byte header.
  EXPECT_EQ(layout.levels[0].size, 32768u);
  // Sides of 4, 2 and 1 still take one whole block each.
  for (int level = 6; level <= 8; ++level) EXPECT_EQ(layout.levels[level].size, 8u) << level;
  EXPECT_EQ(layout.levels[8].width, 1u);
  EXPECT_EQ(layout.levels.back().offset + layout.levels.back().size, data.size());
  std::vector<uint8_t> level0(layout.levels[0].size);
  CopyDDSLevel(data.data(), layout, layout.levels[0], level0.data());
  EXPECT_EQ(std::memcmp(level0.data(), data.data() + 128, level0.size()), 0);  // blocks as published
}

TEST_F(DDSDataTest, DXT5LevelsTakeSixteenBytesABlock) {
  const auto data = Make("-size 64x32 gradient:red-blue -alpha set -define dds:compression=dxt5 -define dds:mipmaps=6");
  DDSLayout layout;
  ASSERT_EQ(ReadDDSLayout(data.data(), data.size(), &layout), D3D_OK);
  EXPECT_EQ(layout.format, kDXT5);
  ASSERT_EQ(layout.levels.size(), 7u);
  // Counts of blocks across and down, times 16 bytes. From the 4 x 2 level on, the sides round up
  // to a single block.
  const size_t sizes[] = {16 * 8 * 16, 8 * 4 * 16, 4 * 2 * 16, 2 * 1 * 16, 16, 16, 16};
  for (size_t level = 0; level < 7; ++level) EXPECT_EQ(layout.levels[level].size, sizes[level]) << level;
}

TEST_F(DDSDataTest, UncompressedPixelsBecomeARGBWordsAsPillowReadsThem) {
  // Has to be the name that Make writes to, since Pillow opens this file further down.
  const std::string path = folder_.File("made.dds");
  const auto data = Make("-size 16x8 gradient:red-blue -alpha set -channel A -fx 'i/16' +channel "
                         "-define dds:compression=none");
  DDSLayout layout;
  ASSERT_EQ(ReadDDSLayout(data.data(), data.size(), &layout), D3D_OK);
  EXPECT_EQ(layout.format, 21u);
  ASSERT_EQ(layout.levels.size(), 5u);
  // Level 1 is 8 x 4 pixels of 4 bytes each.
  EXPECT_EQ(layout.levels[1].size, 8u * 4 * 4);
  std::vector<uint32_t> pixels(16 * 8);
  CopyDDSLevel(data.data(), layout, layout.levels[0], pixels.data());
  // Alpha is printed first so that the numbers arrive in the order in which they are packed into
  // the word. Both sides run row by row from the top left.
  std::istringstream pillow(imagetest::PythonOutput(
      "from PIL import Image\nfor r, g, b, a in Image.open('" + path + "').convert('RGBA').getdata(): print(a, r, g, b)"));
  for (size_t i = 0; i < pixels.size(); ++i) {
    uint32_t a = 0, r = 0, g = 0, b = 0;
    ASSERT_TRUE(pillow >> a >> r >> g >> b) << "Pillow gave too few pixels";
    EXPECT_EQ(pixels[i], a << 24 | r << 16 | g << 8 | b) << "pixel " << i;
  }
}

TEST_F(DDSDataTest, NoMipLevelsMeansNoData) {
  // Offset 28 holds the count of mip levels. Zero is accepted and gives an empty list, yet
  // hasLevelData stays true, which sets this case apart from a format whose data is not read.
  const auto data = WithField(Make("-size 8x8 xc:red -define dds:compression=dxt1"), 28, 0);
  DDSLayout layout;
  ASSERT_EQ(ReadDDSLayout(data.data(), data.size(), &layout), D3D_OK);
  EXPECT_TRUE(layout.hasLevelData);
  EXPECT_TRUE(layout.levels.empty());
}

TEST_F(DDSDataTest, OtherFormatsAreReadWithoutData) {
  auto header = Make("-size 8x8 xc:red -define dds:compression=dxt1");
  // Only the magic and header remain, so success here shows that no pixel data is required for
  // such a format.
  header.resize(128);
  const auto data = WithField(header, 84, 0x32495441);  // "ATI2"
  DDSLayout layout;
  ASSERT_EQ(ReadDDSLayout(data.data(), data.size(), &layout), D3D_OK);
  EXPECT_EQ(layout.format, 0x41544932u);
  EXPECT_FALSE(layout.hasLevelData);
  EXPECT_TRUE(layout.levels.empty());
}

TEST_F(DDSDataTest, RefusedHeadersAndSizes) {
  const auto dxt1 = Make("-size 256x256 gradient:red-blue -define dds:compression=dxt1 -define dds:mipmaps=8");
  const auto rgb24 = Make("-size 16x8 gradient:red-blue -define dds:compression=none");
  auto noMagic = dxt1;
  noMagic[3] = 'X';
  const std::vector<uint8_t> justMagic(dxt1.begin(), dxt1.begin() + 4);
  const std::vector<uint8_t> shortHeader(dxt1.begin(), dxt1.begin() + 127);
  const std::vector<uint8_t> lastByteMissing(dxt1.begin(), dxt1.end() - 1);
  struct Case {
    const char* name;
    std::vector<uint8_t> data;
    HRESULT result;
  };
  // Data too short for the magic, or with a wrong one, is an invalid call; past that point the
  // fault is invalid data. A 256 square halves to nine levels, so ten are refused, and a width of
  // 512 doubles level 0 to 65536 bytes, more than the file holds. The 24-bit picture has 16 * 8 *
  // 3 = 384 bytes at level 0 where 512 would be read.
  const Case cases[] = {
      {"wrong magic", noMagic, D3DERR_INVALIDCALL},
      {"three bytes", std::vector<uint8_t>(dxt1.begin(), dxt1.begin() + 3), D3DERR_INVALIDCALL},
      {"magic alone", justMagic, D3DXERR_INVALIDDATA},
      {"header cut short", shortHeader, D3DXERR_INVALIDDATA},
      {"last level cut short", lastByteMissing, D3DXERR_INVALIDDATA},
      {"zero width", WithField(dxt1, 16, 0), D3DXERR_INVALIDDATA},
      {"zero height", WithField(dxt1, 12, 0), D3DXERR_INVALIDDATA},
      {"width above the limit", WithField(dxt1, 16, 16385), D3DXERR_INVALIDDATA},
      {"huge height", WithField(dxt1, 12, 0xFFFFFFFF), D3DXERR_INVALIDDATA},
      {"more levels than the sides halve to", WithField(dxt1, 28, 10), D3DXERR_INVALIDDATA},
      {"wider than the data", WithField(dxt1, 16, 512), D3DXERR_INVALIDDATA},
      {"24-bit pixels read as 32-bit", rgb24, D3DXERR_INVALIDDATA},
  };
  for (const Case& c : cases) {
    DDSLayout layout;
    // A marker that no case would produce, to show whether a refusal wrote to the layout.
    layout.width = 77;
    EXPECT_EQ(ReadDDSLayout(c.data.data(), c.data.size(), &layout), c.result) << c.name;
    EXPECT_EQ(layout.width, 77u) << c.name << ": the layout is left alone";
  }
  DDSLayout layout;
  EXPECT_EQ(ReadDDSLayout(nullptr, 0, &layout), D3DERR_INVALIDCALL);
  EXPECT_EQ(ReadDDSLayout(dxt1.data(), dxt1.size(), nullptr), D3DERR_INVALIDCALL);
}

}  // namespace
