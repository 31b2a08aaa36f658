// Image files made by Pillow, named by Windows paths through the path
// mapping: their size and kind, and their pixels as one block.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "CMacFilePath.h"
#include "D3DXFilter.h"
#include "D3DXImageFile.h"
#include "D3DXImageInfo.h"
#include "image_test_support.h"
#include "pillow_test_support.h"

namespace {

using namespace Vexilon;

// Has Pillow write 5 x 3 pictures into a temporary folder and reads them back by bare file name,
// once for size and kind and once for the pixels. The names resolve through CMacFilePath, whose
// current directory SetUp points at that folder, so no read works before it. That class keeps its
// settings in static state, which is why they are reset on both sides of each test. The two
// readers report failure differently: D3DERR_INVALIDCALL for the information, D3DXERR_INVALIDDATA
// for the pixels.
class ImageFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Comes before the settings below, which it would otherwise wipe out.
    CMacFilePath::ResetTables();
    CMacFilePath::SetLibraryConvertsPaths(true);
    // The folder's POSIX path is rewritten in HFS style, the form in which it is handed over as
    // the current directory.
    const CString folder =
        CFile(CString(folder_.File("").c_str()), kCFURLPOSIXPathStyle).GetFullPath(kCFURLHFSPathStyle);
    ASSERT_TRUE(CMacFilePath::SetCurrentDir(folder, true));
  }
  void TearDown() override { CMacFilePath::ResetTables(); }

  // Saves a 5 x 3 picture of the colour (a Python expression) in the file
  // with Pillow; true when it did.
  bool MakeImage(const std::string& name, const std::string& mode, const std::string& colour = "'red'") {
    return imagetest::SavePillowImage(folder_.File(name), mode, 5, 3, colour);
  }

  imagetest::TempFolder folder_;
};

TEST_F(ImageFileTest, ReportsSizeDepthAndFileKind) {
  struct Case {
    const char* name;
    const char* mode;
    uint32_t fileFormat;
  };
  // PNG files are reported as BMP, with or without alpha; JPEG keeps a kind of its own.
  const Case cases[] = {
      {"tiny.png", "RGB", D3DXIFF_BMP},
      {"alpha.png", "RGBA", D3DXIFF_BMP},
      {"tiny.jpg", "RGB", D3DXIFF_JPG},
      {"tiny.bmp", "RGB", D3DXIFF_BMP},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(MakeImage(c.name, c.mode)) << "Pillow could not write " << c.name;
    D3DXIMAGE_INFO info;
    // Fills the record with a non-zero pattern, so a field that was never written cannot pass for
    // the expected 0 in MipLevels.
    std::memset(&info, 0xEE, sizeof info);
    ASSERT_EQ(D3DXGetImageInfoFromFileA(c.name, &info), D3D_OK) << c.name;
    EXPECT_EQ(info.Width, 5u) << c.name;
    EXPECT_EQ(info.Height, 3u) << c.name;
    // Describes the 32-bit pixels that the picture is decoded to, not the file: it is 32 for the
    // RGB files too.
    EXPECT_EQ(info.Depth, 32u) << c.name;
    EXPECT_EQ(info.MipLevels, 0u) << c.name;
    EXPECT_EQ(info.Format, 21u) << c.name;
    EXPECT_EQ(info.ResourceType, 3u) << c.name;
    EXPECT_EQ(info.ImageFileFormat, c.fileFormat) << c.name;
  }
}

TEST_F(ImageFileTest, MissingFilesUndecodableFilesAndNoRecordAreInvalidCalls) {
  D3DXIMAGE_INFO info{};
  EXPECT_EQ(D3DXGetImageInfoFromFileA("missing.png", &info), D3DERR_INVALIDCALL);
  EXPECT_EQ(D3DXGetImageInfoFromFileA(nullptr, &info), D3DERR_INVALIDCALL);
  // The extension promises a PNG but the bytes are plain text, so the failure has to come from the
  // content.
  imagetest::WriteBytes(folder_.File("text.png"), {'n', 'o', 't', ' ', 'a', 'n', ' ', 'i', 'm', 'a', 'g', 'e'});
  EXPECT_EQ(D3DXGetImageInfoFromFileA("text.png", &info), D3DERR_INVALIDCALL);
  ASSERT_TRUE(MakeImage("tiny.png", "RGB"));
  EXPECT_EQ(D3DXGetImageInfoFromFileA("tiny.png", nullptr), D3DERR_INVALIDCALL);
}

}  // namespace

namespace {

using namespace Vexilon;

TEST_F(ImageFileTest, PixelsOfTrueColourFilesComeAsOneA8R8G8B8Block) {
  struct Case {
    const char* name;
    const char* mode;
    const char* colour;
    uint32_t pixel;
  };
  // The words read alpha, red, green, blue from the top: (255, 0, 64, 128) is 0x80FF0040. Red
  // stays at FF beside an alpha of 80, so colours are not multiplied by alpha, and files without
  // alpha come out opaque.
  const Case cases[] = {
      {"rgb.png", "RGB", "(255, 128, 0)", 0xFFFF8000u},
      {"rgba.png", "RGBA", "(255, 0, 64, 128)", 0x80FF0040u},
      {"rgb.bmp", "RGB", "(1, 2, 3)", 0xFF010203u},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(MakeImage(c.name, c.mode, c.colour)) << c.name;
    D3DXImagePixels pixels;
    ASSERT_EQ(ReadImageFilePixels(c.name, D3DX_DEFAULT, D3DX_DEFAULT, &pixels), D3D_OK) << c.name;
    EXPECT_EQ(pixels.format, 21u) << c.name;
    EXPECT_EQ(pixels.width, 5u) << c.name;
    EXPECT_EQ(pixels.height, 3u) << c.name;
    // Five pixels of 4 bytes with no padding after the row; three such rows make the 60 bytes of
    // the block.
    EXPECT_EQ(pixels.rowLength, 20u) << c.name;
    ASSERT_EQ(pixels.block.size(), 60u) << c.name;
    uint32_t last = 0;
    // The last pixel starts at 2 * 20 + 4 * 4 = 56. Looking there shows that the block is filled
    // to its end.
    std::memcpy(&last, pixels.block.data() + 56, 4);
    EXPECT_EQ(last, c.pixel) << c.name;
  }
}

TEST_F(ImageFileTest, PixelsAtARequestedSizeAndRefusals) {
  ASSERT_TRUE(MakeImage("rgb.png", "RGB"));
  D3DXImagePixels pixels;
  // Explicit sides replace the file's own 5 x 3, and the block follows them: 10 * 6 * 4 = 240
  // bytes.
  ASSERT_EQ(ReadImageFilePixels("rgb.png", 10, 6, &pixels), D3D_OK);
  EXPECT_EQ(pixels.width, 10u);
  EXPECT_EQ(pixels.height, 6u);
  EXPECT_EQ(pixels.block.size(), 240u);
  // The refusals reuse the pixels of the successful read, so that the last check can tell whether
  // one of them wrote to the record.
  EXPECT_EQ(ReadImageFilePixels("missing.png", D3DX_DEFAULT, D3DX_DEFAULT, &pixels), D3DXERR_INVALIDDATA);
  imagetest::WriteBytes(folder_.File("text.png"), {'n', 'o', 't', ' ', 'a', 'n', ' ', 'i', 'm', 'a', 'g', 'e'});
  EXPECT_EQ(ReadImageFilePixels("text.png", D3DX_DEFAULT, D3DX_DEFAULT, &pixels), D3DXERR_INVALIDDATA);
  EXPECT_EQ(ReadImageFilePixels("rgb.png", 40000, 6, &pixels), D3DXERR_INVALIDDATA);
  EXPECT_EQ(ReadImageFilePixels("rgb.png", D3DX_DEFAULT, D3DX_DEFAULT, nullptr), D3DXERR_INVALIDDATA);
  EXPECT_EQ(pixels.width, 10u);  // left alone by the refusals
}

}  // namespace
