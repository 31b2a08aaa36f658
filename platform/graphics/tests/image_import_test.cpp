// Images loaded from files and resources through the graphics importers
// (depth rules, fitting, turning, one layer per image) and written through
// the exporters; files made and checked by ImageMagick; damaged and hostile
// files, which must fail soon and cheaply.
#include <gtest/gtest.h>

#include "CFile.h"
#include "CImage.h"
#include "ImageCompression.h"
#include "Resources.h"
#include "fifo_test_support.h"
#include "image_test_support.h"
#include "resource_file_builder.h"

namespace {

using imagetest::Convert;
using imagetest::FileAt;
using imagetest::FillImage;
using imagetest::FourCC;
using imagetest::Identify;
using imagetest::ImageImportTest;
using imagetest::kBlue;
using imagetest::kLime;
using imagetest::kRed;
using imagetest::kWhite;
using imagetest::Near;
using imagetest::PixelOf;
using imagetest::PngChunk;
using imagetest::PngOf;
using imagetest::PutBig32;
using imagetest::ReadBytes;
using imagetest::WriteBytes;

// The 13-byte body of a PNG IHDR chunk. The size is only what the file claims, so tests can state
// a huge one without supplying its pixels.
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
  // GIF stores its 16-bit numbers low byte first, unlike the big-endian fields of PNG.
  const auto put16 = [&](uint16_t value) {
    file.push_back(uint8_t(value));
    file.push_back(uint8_t(value >> 8));
  };
  put16(width);
  put16(height);
  // No global colour table, background 0 and no aspect ratio, then the byte that opens an image
  // descriptor. The two zeros that follow put the frame at the screen's top left corner.
  file.insert(file.end(), {0, 0, 0, 0x2C});
  put16(0);
  put16(0);
  put16(width);
  put16(height);
  // No local colour table, a minimum code size of 2, an empty list of data blocks, and the
  // trailer. The file is well formed up to the missing pixels.
  file.insert(file.end(), {0, 2, 0, 0x3B});
  return file;
}

TEST_F(ImageImportTest, EachFormatLoadsWithItsTypeAndTheDepthRules) {
  // The tolerance covers what the format itself loses: JPEG compression, or the step of about 8
  // between 5-bit levels. Formats that keep the colour exactly use 0.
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
    // The std::string on one side makes this compare text, not pointers. The JPEG is 8 x 8, the
    // other files are 3 x 2.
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
  // The second argument, false, asks for the description alone: size, depth and resolution are
  // filled in while the image keeps no world.
  ASSERT_EQ(image.CreateFromFile(FileAt(path), false, 0, 0, false, 0, nullptr, 0), noErr);
  EXPECT_EQ(image.GetGWorld(), nullptr);
  EXPECT_EQ(image.GetNaturalWidth(), 7);
  EXPECT_EQ(image.GetNaturalHeight(), 3);
  // PNG stores pixels per metre, so 144 per inch becomes 5669, which reads back as 143.99. The
  // result has to be rounded, since truncation would give 143.
  EXPECT_EQ(image.GetResolution().width, 144);
  EXPECT_EQ(image.GetDepth(), 32);
}

TEST_F(ImageImportTest, FittingChoosesTheSizeButTheImageStaysAtItsNaturalSize) {
  const std::string path = Make("halves.png", "-size 100x100 xc:red -size 100x100 xc:blue +append PNG24:");
  CImage image(0, 0, 32, 1);
  // The file is 200 x 100. Fitted into 100 x 100 with its proportions kept, the world becomes 100
  // x 50.
  ASSERT_EQ(image.CreateFromFile(FileAt(path), true, 100, 100, true, 0, nullptr, 0), noErr);
  EXPECT_EQ(image.GetWorldBounds().right, 100);
  EXPECT_EQ(image.GetWorldBounds().bottom, 50);
  // Shows that the picture is cropped and not shrunk: scaled to 100 x 50, this corner would be
  // blue.
  EXPECT_EQ(PixelOf(image, 99, 49), kRed);

  // Without fitting, the width is taken as given and a height of 0 leaves the file's own. The
  // picture covers 200 columns, and the 50 beyond them are white.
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
  // Turns are clockwise. At 90 degrees the top row becomes the right column, so red is at x = 1 of
  // a 2 x 4 image. At 270 it becomes the left column, and red is at x = 0 down to the last row.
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
    // Loading several images must end with the first layer current, not the last one filled.
    EXPECT_EQ(image.GetCurrentLayer(), 0u);
    const uint32_t colours[] = {kRed, kLime, kBlue};
    for (unsigned long layer = 0; layer < 3; ++layer) {
      // Pixels are read from the current layer, so it has to be selected before each check.
      ASSERT_TRUE(image.SetCurrentLayer(layer));
      EXPECT_EQ(PixelOf(image, 1, 1), colours[layer]) << layer;
    }
  }
}

TEST_F(ImageImportTest, WrittenFilesReadBackHereAndInImageMagick) {
  // Each file is judged twice, by ImageMagick and by loading it again, so an exporter and importer
  // that share a mistake cannot agree unnoticed. JPEG gets a tolerance of 40 because the red and
  // blue edge lies inside a single 8 x 8 block and bleeds.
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
    // FourCC takes a reference to a five-character array, and the table holds plain pointers. The
    // cast is valid only while each type is a literal of exactly four letters and its terminator.
    const OSType type = FourCC(reinterpret_cast<const char(&)[5]>(*c.type));
    ASSERT_EQ(source.WriteToFile(FileAt(path), type, FourCC("Qrvn"), 1023), noErr);
    // For TIFF the compression is checked too: %C must print None.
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
  // Two writes that must fail: an image with no pixels, and a type that has no exporter.
  CImage empty(0, 0, 32, 1);
  EXPECT_NE(empty.WriteToFile(FileAt(folder_.File("none.png")), FourCC("PNGf"), 0, 0), noErr);
  EXPECT_NE(source.WriteToFile(FileAt(folder_.File("out.xyz")), FourCC("XYZf"), 0, 0), noErr);
}

TEST_F(ImageImportTest, DamagedAndHostileFilesFailWithoutPixels) {
  const std::vector<uint8_t> png = ReadBytes(Make("good.png", "-size 16x16 gradient:red-blue PNG24:"));
  const std::vector<uint8_t> jpeg = ReadBytes(Make("good.jpg", "-size 16x16 gradient:red-blue"));
  // A bitmap header claiming 60000 x 60000 pixels.
  std::vector<uint8_t> hugeBitmap = ReadBytes(Make("good.bmp", "-size 2x2 xc:red BMP3:"));
  // Offsets 18 and 22 are the width and height of a BMP file, stored low byte first: 0x60, 0xEA is
  // 0xEA60 = 60000. The upper two bytes are already zero, because the file was made 2 x 2.
  for (int i : {18, 22}) {
    hugeBitmap[size_t(i)] = 0x60;
    hugeBitmap[size_t(i) + 1] = 0xEA;
  }
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
  };
  // The cases break at different stages. The 40 bytes of cut.png end 7 bytes into the chunk after
  // the header. In bomb.png a claim of 8000 x 8000 x 4 = 256,000,000 bytes is backed by a
  // four-byte stream with an empty block. In long_chunk.png two data bytes are stated as
  // 0x7FFFFFF0.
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
    // Starts at 4 x 4, not empty, so the check below also shows that a failed load leaves no world
    // from before.
    CImage image(4, 4, 32, 1);
    EXPECT_NE(image.CreateFromFile(FileAt(path), true, 0, 0, false, 0, nullptr, 0), noErr);
    EXPECT_EQ(image.GetGWorld(), nullptr);
  }
  CImage image(0, 0, 32, 1);
  // A missing file has its own error, fnfErr, which callers can tell from a damaged one.
  EXPECT_EQ(image.CreateFromFile(FileAt(folder_.File("missing.png")), true, 0, 0, false, 0, nullptr, 0), fnfErr);
}

// A chunk before the image data that states a length far past the file's
// end (some sixty bytes stating two gigabytes) is refused at once, without
// the memory it states.
TEST_F(ImageImportTest, ChunksStatingLengthsPastTheEndAreRefusedWithoutTheirCost) {
  // These are optional chunk types that a reader might skip or store. Three bytes of data are
  // present in each, and the stated length alone must cause the refusal.
  for (const char* type : {"tEXt", "zTXt", "iTXt", "sPLT", "pCAL", "sCAL"}) {
    SCOPED_TRACE(type);
    const std::string path = folder_.File(std::string(type) + ".png");
    WriteBytes(path, PngOf({{"IHDR", Header(2, 2)}, {type, {'k', 0, 'v'}, 0x7FFFFFF0u}, {"IEND", {}}}));
    CImage image(0, 0, 32, 1);
    // The load runs inside the measured function, so the growth in peak memory covers it. The
    // limit of 64 leaves room for ordinary working memory but lies far below the 2047 megabytes
    // stated.
    const long grown = imagetest::PeakMegabytesGrowth([&] {
      EXPECT_EQ(image.CreateFromFile(FileAt(path), true, 0, 0, false, 0, nullptr, 0), codecBadDataErr);
    });
    EXPECT_LT(grown, 64) << "megabytes";
  }
}

// A GIF whose screen is far larger than its frames: the image covers the
// frames drawn, so memory and time go to pixels that a frame paints.
TEST_F(ImageImportTest, AGifScreenFarLargerThanItsFramesCostsOnlyTheFrames) {
  std::vector<uint8_t> gif = ReadBytes(Make("small.gif", "-size 3x2 xc:red"));
  // Bytes 6 to 9 hold the screen's width and height, low byte first: 0x16A0 = 5792. At four bytes
  // a pixel that screen would take about 128 megabytes, twice the limit checked below.
  gif[6] = gif[8] = 0xA0;  // a screen of 5792 x 5792
  gif[7] = gif[9] = 0x16;
  const std::string path = folder_.File("screen.gif");
  WriteBytes(path, gif);
  CImage image(0, 0, 32, 1);
  const long grown = imagetest::PeakMegabytesGrowth(
      [&] { ASSERT_EQ(image.CreateFromFile(FileAt(path), true, 0, 0, false, 0, nullptr, 0), noErr); });
  EXPECT_LT(grown, 64) << "megabytes";
  // The size reported is that of the frame, not of the screen in the header.
  EXPECT_EQ(image.GetNaturalWidth(), 3);
  EXPECT_EQ(image.GetNaturalHeight(), 2);
  EXPECT_EQ(PixelOf(image, 2, 1), kRed);
}

// Resolutions beyond what a 16-bit field holds come out as its largest.
TEST_F(ImageImportTest, HugeResolutionsAreHeldToTheLargestField) {
  struct Case {
    const char* name;
    const char* arguments;
  };
  // Two ways past 32767: 20000 per centimetre is 50800 per inch, over the limit only after
  // conversion, while 40000 per inch fits an unsigned 16-bit field but not a signed one.
  for (const Case& c : {Case{"dense.png", "-size 2x2 xc:red -units PixelsPerCentimeter -density 20000 PNG24:"},
                        Case{"dense.jpg", "-size 8x8 xc:red -units PixelsPerInch -density 40000"},
                        Case{"dense.bmp", "-size 2x2 xc:red -units PixelsPerCentimeter -density 20000 BMP3:"}}) {
    SCOPED_TRACE(c.name);
    CImage image(0, 0, 32, 1);
    ASSERT_EQ(image.CreateFromFile(FileAt(Make(c.name, c.arguments)), false, 0, 0, false, 0, nullptr, 0), noErr);
    // A value that merely wrapped would come out negative, 40000 as -25536, so the exact maximum
    // is expected.
    EXPECT_EQ(image.GetResolution().width, 32767);
    EXPECT_EQ(image.GetResolution().height, 32767);
  }
}

// Sets a SHORT tag of one page (from 0) of a little-endian TIFF file.
void SetTiffShortTag(std::vector<uint8_t>& tiff, int page, uint16_t tag, uint16_t value) {
  const auto load16 = [&](size_t at) { return uint16_t(tiff[at] | tiff[at + 1] << 8); };
  const auto load32 = [&](size_t at) { return uint32_t{load16(at)} | uint32_t{load16(at + 2)} << 16; };
  // 'I' marks the low-byte-first order that both loaders assume. A failed ASSERT leaves only this
  // function, and the calling test goes on.
  ASSERT_EQ(tiff[0], 'I');
  size_t directory = load32(4);
  // A directory is a 16-bit count, that many 12-byte entries, and then the offset of the next
  // directory. Each step follows that offset once, so page 2 takes two steps. The page asked for
  // must exist.
  for (int i = 0; i < page; ++i) directory = load32(directory + 2 + 12 * size_t{load16(directory)});
  for (uint16_t entry = 0; entry < load16(directory); ++entry) {
    const size_t at = directory + 2 + 12 * size_t{entry};
    if (load16(at) != tag) continue;
    // An entry is tag (2 bytes), type (2), count (4) and value (4). A single SHORT sits in the
    // first two bytes of the value field, so it can be changed in place without moving anything.
    tiff[at + 8] = uint8_t(value);
    tiff[at + 9] = uint8_t(value >> 8);
    return;
  }
  FAIL() << "no tag " << tag << " on page " << page;
}

// A file of several images with one that cannot be loaded is refused whole,
// whichever image it is: an error, and no layer keeps pixels.
TEST_F(ImageImportTest, AMultiImageFileWithABadImageIsRefusedWhole) {
  const std::vector<uint8_t> pages = ReadBytes(Make("pages.tif", "-size 2x2 xc:red xc:lime xc:blue -compress none"));
  constexpr uint16_t kPhotometricTag = 262;
  // The first and the last page. With page 2 bad, two good pages come before it, and their pixels
  // have to be given up as well.
  for (int bad : {0, 2}) {
    SCOPED_TRACE(bad);
    std::vector<uint8_t> damaged = pages;
    SetTiffShortTag(damaged, bad, kPhotometricTag, 99);  // a colour model no reader knows
    const std::string path = folder_.File("damaged.tif");
    WriteBytes(path, damaged);
    CImage image(0, 0, 32, 1);
    EXPECT_EQ(image.CreateFromFile(FileAt(path), true, 0, 0, false, 0, nullptr, 0), codecBadDataErr);
    EXPECT_EQ(image.GetCurrentLayer(), 0u);
    // Goes by the layer count the failed load left, whatever it is, and looks at each layer
    // because GetGWorld answers for the current one.
    for (unsigned long layer = 0; layer < image.GetLayerCount(); ++layer) {
      ASSERT_TRUE(image.SetCurrentLayer(layer));
      EXPECT_EQ(image.GetGWorld(), nullptr) << layer;
    }
  }
}

// A named pipe given as the image file is refused at once instead of
// waiting for a writer for ever.
TEST_F(ImageImportTest, APipeIsRefusedWithoutWaiting) {
  const std::string path = folder_.File("pipe.png");
  ASSERT_TRUE(fifotest::MakeFifo(path));
  // Has to exist before the load: if opening the pipe blocked, no later line of this test would
  // run.
  fifotest::StuckReaderGuard guard(path);
  CImage image(0, 0, 32, 1);
  EXPECT_EQ(image.CreateFromFile(FileAt(path), true, 0, 0, false, 0, nullptr, 0), notAFileErr);
  EXPECT_EQ(image.GetGWorld(), nullptr);
  // The right error is not enough: this also requires that the load never had to be freed from a
  // wait.
  EXPECT_FALSE(guard.WasStuck());
}

TEST_F(ImageImportTest, ResourcesLoadAsPicturesOrThroughTheImporterOfTheirType) {
  CImage source(0, 0, 32, 1);
  FillImage(source, {{kRed, kBlue}, {kBlue, kRed}});
  PicHandle picture = source.GetAsPicture();
  ASSERT_NE(picture, nullptr);
  // The picture's bytes are copied out while the handle is still valid, since KillPicture releases
  // it. The copy then becomes the PICT resource.
  const auto* pictureBytes = reinterpret_cast<const uint8_t*>(*picture);
  const std::vector<uint8_t> pictureData(pictureBytes, pictureBytes + GetHandleSize(reinterpret_cast<Handle>(picture)));
  KillPicture(picture);
  const std::vector<uint8_t> png = ReadBytes(Make("tall.png", "-size 1x2 xc:lime PNG24:"));
  const std::string path = folder_.File("images.rsrc");
  rmtest::WriteFile(path, rmtest::BuildResourceFile({{FourCC("PICT"), 128, "", pictureData},
                                                     {FourCC("PNGf"), 129, "", png}}));
  // CreateFromResource is given only a type and an ID, so the file has to stay open until the last
  // lookup below.
  const ResFileRefNum file = HostOpenResourceFile(path.c_str());
  ASSERT_NE(file, -1);

  CImage image(0, 0, 32, 1);
  // The last argument asks for a depth of 16, yet the picture comes in at 32. Only the plain load,
  // with no turn, is shown to ignore it.
  ASSERT_EQ(image.CreateFromResource(FourCC("PICT"), 128, true, 0, 0, false, 0, nullptr, 16), noErr);
  EXPECT_EQ(image.GetDepth(), 32);  // pictures ignore the other arguments
  EXPECT_EQ(PixelOf(image, 1, 0), kBlue);
  // A turn does count for a picture. Unturned, (0, 0) is red; after 90 degrees the blue pixel from
  // below it is there, and the type text shows that the importer did the work.
  ASSERT_EQ(image.CreateFromResource(FourCC("PICT"), 128, true, 0, 0, false, 90, nullptr, 0), noErr);
  EXPECT_EQ(image.GetTypeText(), CString("qdrw"));
  EXPECT_EQ(PixelOf(image, 0, 0), kBlue);
  ASSERT_EQ(image.CreateFromResource(FourCC("PNGf"), 129, true, 0, 0, false, 0, nullptr, 0), noErr);
  EXPECT_EQ(image.GetNaturalHeight(), 2);
  EXPECT_EQ(PixelOf(image, 0, 1), kLime);
  // An ID that no open file holds gives the Resource Manager's own error, resNotFound (-192), not
  // a codec error.
  EXPECT_EQ(image.CreateFromResource(FourCC("PNGf"), 999, true, 0, 0, false, 0, nullptr, 0), -192);
  CloseResFile(file);
}

}  // namespace
