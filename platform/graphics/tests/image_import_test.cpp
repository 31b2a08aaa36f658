// Images loaded from files and resources through the graphics importers
// (depth rules, fitting, turning, one layer per image) and written through
// the exporters; files made and checked by ImageMagick.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "CFile.h"
#include "CImage.h"
#include "Resources.h"
#include "image_test_support.h"
#include "resource_file_builder.h"

namespace {

using imagetest::Convert;
using imagetest::FillImage;
using imagetest::Identify;
using imagetest::PixelOf;

constexpr uint32_t kRed = 0xFFFF0000u, kBlue = 0xFF0000FFu, kLime = 0xFF00FF00u, kWhite = 0xFFFFFFFFu;

constexpr OSType FourCC(const char (&text)[5]) {
  return OSType(uint8_t(text[0])) << 24 | OSType(uint8_t(text[1])) << 16 | OSType(uint8_t(text[2])) << 8 |
         OSType(uint8_t(text[3]));
}

CFile FileAt(const std::string& path) { return CFile(CString(path.c_str()), kCFURLPOSIXPathStyle); }

// Each colour channel within the tolerance (for lossy files).
bool Near(uint32_t actual, uint32_t expected, int tolerance) {
  for (int shift = 0; shift < 32; shift += 8) {
    const int a = int(actual >> shift & 0xFF), e = int(expected >> shift & 0xFF);
    if (std::abs(a - e) > tolerance) return false;
  }
  return true;
}

std::vector<uint8_t> ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), long(bytes.size()));
}

void PutBig32(std::vector<uint8_t>& out, uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(uint8_t(value >> shift));
}

uint32_t Crc32(const uint8_t* bytes, size_t size) {
  uint32_t crc = 0xFFFFFFFFu;
  for (size_t i = 0; i < size; ++i) {
    crc ^= bytes[i];
    for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1)));
  }
  return ~crc;
}

// A PNG file of the chunks (type, data); a length above the data's size
// stands in the length field when given.
struct PngChunk {
  const char* type;
  std::vector<uint8_t> data;
  uint32_t statedLength = 0;
};
std::vector<uint8_t> PngOf(const std::vector<PngChunk>& chunks) {
  std::vector<uint8_t> file{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  for (const PngChunk& chunk : chunks) {
    PutBig32(file, chunk.statedLength != 0 ? chunk.statedLength : uint32_t(chunk.data.size()));
    std::vector<uint8_t> body(chunk.type, chunk.type + 4);
    body.insert(body.end(), chunk.data.begin(), chunk.data.end());
    file.insert(file.end(), body.begin(), body.end());
    PutBig32(file, Crc32(body.data(), body.size()));
  }
  return file;
}

std::vector<uint8_t> Header(uint32_t width, uint32_t height) {
  std::vector<uint8_t> data;
  PutBig32(data, width);
  PutBig32(data, height);
  data.insert(data.end(), {8, 6, 0, 0, 0});  // 8-bit RGBA
  return data;
}

// A GIF whose screen and only frame claim the size, with no pixel data.
std::vector<uint8_t> GifClaiming(uint16_t width, uint16_t height) {
  std::vector<uint8_t> file{'G', 'I', 'F', '8', '9', 'a'};
  const auto put16 = [&](uint16_t value) {
    file.push_back(uint8_t(value));
    file.push_back(uint8_t(value >> 8));
  };
  put16(width);
  put16(height);
  file.insert(file.end(), {0, 0, 0, 0x2C});
  put16(0);
  put16(0);
  put16(width);
  put16(height);
  file.insert(file.end(), {0, 2, 0, 0x3B});
  return file;
}

class ImageImportTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!imagetest::HaveImageMagick()) GTEST_SKIP() << "ImageMagick is not installed";
  }
  // A file made by convert with the arguments; a last argument ending in
  // ':' names the output's format.
  std::string Make(const std::string& name, const std::string& arguments) {
    const std::string path = folder_.File(name);
    const size_t lastSpace = arguments.rfind(' ');
    const bool formatGiven = arguments.back() == ':';
    const std::string options = formatGiven ? arguments.substr(0, lastSpace) : arguments;
    const std::string format = formatGiven ? arguments.substr(lastSpace + 1) : std::string();
    EXPECT_TRUE(Convert(options + " '" + format + path + "'")) << arguments;
    return path;
  }
  imagetest::TempFolder folder_;
};

TEST_F(ImageImportTest, EachFormatLoadsWithItsTypeAndTheDepthRules) {
  struct Case {
    const char* name;
    const char* arguments;
    const char* typeText;
    OSType resType;
    short loadedDepth;
    int tolerance;
  };
  const Case cases[] = {
      {"red.png", "-size 3x2 xc:red PNG24:", "png ", FourCC("????"), 32, 0},
      {"red.jpg", "-size 8x8 xc:red -quality 95", "jpeg", FourCC("JPEG"), 32, 8},
      {"red.gif", "-size 3x2 xc:red", "gif ", FourCC("GIFf"), 32, 0},
      {"red.bmp", "-size 3x2 xc:red BMP3:", "WRLE", FourCC("BMPf"), 32, 0},
      {"red16.bmp", "-size 3x2 xc:red -define bmp:subtype=RGB555 BMP:", "WRLE", FourCC("BMPf"), 16, 8},
      {"red.tif", "-size 3x2 xc:red -compress none", "tiff", FourCC("????"), 32, 0},
      {"red.pict", "-size 3x2 xc:red PICT:", "qdrw", FourCC("PICT"), 32, 0},
      {"grey.png", "-size 3x2 xc:gray50 -colorspace gray -depth 8", "png ", FourCC("????"), 32, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = Make(c.name, c.arguments);
    CImage image(0, 0, 32, 1);
    ASSERT_EQ(image.CreateFromFile(FileAt(path), true, 0, 0, false, 0, nullptr, 0), noErr);
    EXPECT_EQ(image.GetTypeText(), CString(c.typeText));
    EXPECT_EQ(image.GetResType(), c.resType);
    EXPECT_EQ(image.GetDepth(), c.loadedDepth);
    EXPECT_EQ(image.GetNaturalWidth(), c.name == std::string("red.jpg") ? 8 : 3);
    EXPECT_EQ(image.GetLayerCount(), 1u);
    EXPECT_GT(image.GetDescriptionSize(), 0u);
    const uint32_t expected = c.name == std::string("grey.png") ? 0xFF7F7F7Fu : kRed;
    // The 16-bit layout's top bit is no alpha here: compare the colour.
    const uint32_t colourMask = c.loadedDepth == 16 ? 0x00FFFFFFu : 0xFFFFFFFFu;
    EXPECT_TRUE(Near(PixelOf(image, 0, 0) & colourMask, expected & colourMask, c.tolerance))
        << std::hex << PixelOf(image, 0, 0);
  }
}

TEST_F(ImageImportTest, ADescriptionOnlyLoadAllocatesNoPixels) {
  const std::string path = Make("wide.png", "-size 7x3 xc:blue -density 144 -units PixelsPerInch");
  CImage image(0, 0, 32, 1);
  ASSERT_EQ(image.CreateFromFile(FileAt(path), false, 0, 0, false, 0, nullptr, 0), noErr);
  EXPECT_EQ(image.GetGWorld(), nullptr);
  EXPECT_EQ(image.GetNaturalWidth(), 7);
  EXPECT_EQ(image.GetNaturalHeight(), 3);
  EXPECT_EQ(image.GetResolution().width, 144);
  EXPECT_EQ(image.GetDepth(), 32);
}

TEST_F(ImageImportTest, FittingChoosesTheSizeButTheImageStaysAtItsNaturalSize) {
  const std::string path = Make("halves.png", "-size 100x100 xc:red -size 100x100 xc:blue +append PNG24:");
  CImage image(0, 0, 32, 1);
  ASSERT_EQ(image.CreateFromFile(FileAt(path), true, 100, 100, true, 0, nullptr, 0), noErr);
  EXPECT_EQ(image.GetWorldBounds().right, 100);
  EXPECT_EQ(image.GetWorldBounds().bottom, 50);
  EXPECT_EQ(PixelOf(image, 99, 49), kRed);

  ASSERT_EQ(image.CreateFromFile(FileAt(path), true, 250, 0, false, 0, nullptr, 0), noErr);
  EXPECT_EQ(image.GetWorldBounds().right, 250);
  EXPECT_EQ(PixelOf(image, 199, 99), kBlue);
  EXPECT_EQ(PixelOf(image, 249, 0), kWhite);
}

TEST_F(ImageImportTest, TurningSwapsTheSidesAndMovesTheRows) {
  // Top row red, bottom row blue.
  const std::string path = Make("rows.png", "-size 4x1 xc:red -size 4x1 xc:blue -append PNG24:");
  struct Case {
    short angle;
    int16_t width, height;
    int redX, redY;
  };
  for (const Case& c : {Case{90, 2, 4, 1, 0}, Case{180, 4, 2, 0, 1}, Case{270, 2, 4, 0, 3}}) {
    SCOPED_TRACE(c.angle);
    CImage image(0, 0, 32, 1);
    ASSERT_EQ(image.CreateFromFile(FileAt(path), true, 0, 0, false, c.angle, nullptr, 0), noErr);
    EXPECT_EQ(image.GetWorldBounds().right, c.width);
    EXPECT_EQ(image.GetWorldBounds().bottom, c.height);
    EXPECT_EQ(PixelOf(image, uint32_t(c.redX), uint32_t(c.redY)), kRed);
  }
}

TEST_F(ImageImportTest, EveryImageOfAMultiImageFileBecomesALayer) {
  struct Case {
    const char* name;
    const char* arguments;
  };
  for (const Case& c : {Case{"pages.tif", "-size 2x2 xc:red xc:lime xc:blue -compress none"},
                        Case{"frames.gif", "-delay 10 -size 2x2 xc:red xc:lime xc:blue"}}) {
    SCOPED_TRACE(c.name);
    const std::string path = Make(c.name, c.arguments);
    CImage image(0, 0, 32, 1);
    ASSERT_EQ(image.CreateFromFile(FileAt(path), true, 0, 0, false, 0, nullptr, 0), noErr);
    ASSERT_EQ(image.GetLayerCount(), 3u);
    EXPECT_EQ(image.GetCurrentLayer(), 0u);
    const uint32_t colours[] = {kRed, kLime, kBlue};
    for (unsigned long layer = 0; layer < 3; ++layer) {
      ASSERT_TRUE(image.SetCurrentLayer(layer));
      EXPECT_EQ(PixelOf(image, 1, 1), colours[layer]) << layer;
    }
  }
}

TEST_F(ImageImportTest, WrittenFilesReadBackHereAndInImageMagick) {
  struct Case {
    const char* name;
    const char* type;
    const char* identified;
    int tolerance;
  };
  CImage source(0, 0, 32, 1);
  FillImage(source, {{kRed, kRed, kBlue}, {kRed, kRed, kBlue}});
  for (const Case& c : {Case{"out.png", "PNGf", "PNG 3 2", 0}, Case{"out.tif", "TIFF", "TIFF 3 2 None", 0},
                        Case{"out.jpg", "JPEG", "JPEG 3 2", 40}, Case{"out.bmp", "BMPf", "BMP3 3 2", 0}}) {
    SCOPED_TRACE(c.name);
    const std::string path = folder_.File(c.name);
    const OSType type = FourCC(reinterpret_cast<const char(&)[5]>(*c.type));
    ASSERT_EQ(source.WriteToFile(FileAt(path), type, FourCC("Qrvn"), 1023), noErr);
    const std::string format = std::string(c.type) == "TIFF" ? "%m %w %h %C" : "%m %w %h";
    EXPECT_EQ(Identify(format, path), std::string(c.identified) + "\n");
    CImage back(0, 0, 32, 1);
    ASSERT_EQ(back.CreateFromFile(FileAt(path), true, 0, 0, false, 0, nullptr, 0), noErr);
    EXPECT_TRUE(Near(PixelOf(back, 0, 1), kRed, c.tolerance)) << std::hex << PixelOf(back, 0, 1);
    EXPECT_TRUE(Near(PixelOf(back, 2, 0), kBlue, c.tolerance)) << std::hex << PixelOf(back, 2, 0);
    const CFile written = FileAt(path);
    if (written.GetFileType() != 0) {  // the file system keeps types
      EXPECT_EQ(written.GetFileType(), type);
      EXPECT_EQ(written.GetFileCreator(), FourCC("Qrvn"));
    }
  }
  CImage empty(0, 0, 32, 1);
  EXPECT_NE(empty.WriteToFile(FileAt(folder_.File("none.png")), FourCC("PNGf"), 0, 0), noErr);
  EXPECT_NE(source.WriteToFile(FileAt(folder_.File("out.xyz")), FourCC("XYZf"), 0, 0), noErr);
}

TEST_F(ImageImportTest, DamagedAndHostileFilesFailWithoutPixels) {
  const std::vector<uint8_t> png = ReadBytes(Make("good.png", "-size 16x16 gradient:red-blue PNG24:"));
  const std::vector<uint8_t> jpeg = ReadBytes(Make("good.jpg", "-size 16x16 gradient:red-blue"));
  // A bitmap header claiming 60000 x 60000 pixels.
  std::vector<uint8_t> hugeBitmap = ReadBytes(Make("good.bmp", "-size 2x2 xc:red BMP3:"));
  for (int i : {18, 22}) {
    hugeBitmap[size_t(i)] = 0x60;
    hugeBitmap[size_t(i) + 1] = 0xEA;
  }
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
  };
  const Case cases[] = {
      {"cut.png", std::vector<uint8_t>(png.begin(), png.begin() + 40)},
      {"cut.jpg", std::vector<uint8_t>(jpeg.begin(), jpeg.begin() + long(jpeg.size() / 3))},
      {"huge.bmp", hugeBitmap},
      {"unknown.bin", {'n', 'o', 't', ' ', 'a', 'n', ' ', 'i', 'm', 'a', 'g', 'e'}},
      {"absurd.png", PngOf({{"IHDR", Header(60000, 60000)}, {"IEND", {}}})},
      {"bomb.png", PngOf({{"IHDR", Header(8000, 8000)}, {"IDAT", {0x78, 0x9C, 0x03, 0x00}}, {"IEND", {}}})},
      {"long_chunk.png", PngOf({{"IHDR", Header(2, 2)}, {"IDAT", {0x78, 0x9C}, 0x7FFFFFF0u}, {"IEND", {}}})},
      {"huge.gif", GifClaiming(0xFFFF, 0xFFFF)},
      {"empty.png", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = folder_.File(c.name);
    WriteBytes(path, c.bytes);
    CImage image(4, 4, 32, 1);
    EXPECT_NE(image.CreateFromFile(FileAt(path), true, 0, 0, false, 0, nullptr, 0), noErr);
    EXPECT_EQ(image.GetGWorld(), nullptr);
  }
  CImage image(0, 0, 32, 1);
  EXPECT_EQ(image.CreateFromFile(FileAt(folder_.File("missing.png")), true, 0, 0, false, 0, nullptr, 0), fnfErr);
}

TEST_F(ImageImportTest, ResourcesLoadAsPicturesOrThroughTheImporterOfTheirType) {
  CImage source(0, 0, 32, 1);
  FillImage(source, {{kRed, kBlue}, {kBlue, kRed}});
  PicHandle picture = source.GetAsPicture();
  ASSERT_NE(picture, nullptr);
  const auto* pictureBytes = reinterpret_cast<const uint8_t*>(*picture);
  const std::vector<uint8_t> pictureData(pictureBytes, pictureBytes + GetHandleSize(reinterpret_cast<Handle>(picture)));
  KillPicture(picture);
  const std::vector<uint8_t> png = ReadBytes(Make("tall.png", "-size 1x2 xc:lime PNG24:"));
  const std::string path = folder_.File("images.rsrc");
  rmtest::WriteFile(path, rmtest::BuildResourceFile({{FourCC("PICT"), 128, "", pictureData},
                                                     {FourCC("PNGf"), 129, "", png}}));
  const ResFileRefNum file = HostOpenResourceFile(path.c_str());
  ASSERT_NE(file, -1);

  CImage image(0, 0, 32, 1);
  ASSERT_EQ(image.CreateFromResource(FourCC("PICT"), 128, true, 0, 0, false, 0, nullptr, 16), noErr);
  EXPECT_EQ(image.GetDepth(), 32);  // pictures ignore the other arguments
  EXPECT_EQ(PixelOf(image, 1, 0), kBlue);
  ASSERT_EQ(image.CreateFromResource(FourCC("PICT"), 128, true, 0, 0, false, 90, nullptr, 0), noErr);
  EXPECT_EQ(image.GetTypeText(), CString("qdrw"));
  EXPECT_EQ(PixelOf(image, 0, 0), kBlue);
  ASSERT_EQ(image.CreateFromResource(FourCC("PNGf"), 129, true, 0, 0, false, 0, nullptr, 0), noErr);
  EXPECT_EQ(image.GetNaturalHeight(), 2);
  EXPECT_EQ(PixelOf(image, 0, 1), kLime);
  EXPECT_EQ(image.CreateFromResource(FourCC("PNGf"), 999, true, 0, 0, false, 0, nullptr, 0), -192);
  CloseResFile(file);
}

}  // namespace
