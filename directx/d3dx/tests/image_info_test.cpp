// The size and kind of image files made by Pillow, named by Windows paths
// through the path mapping.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "CMacFilePath.h"
#include "D3DXImageInfo.h"
#include "image_test_support.h"
#include "pillow_test_support.h"

namespace {

using namespace Vexilon;

class ImageInfoTest : public ::testing::Test {
 protected:
  // The order counts: the tables are cleared first, path conversion is switched on next, and only
  // then is the temporary folder made current, under its HFS-style path. The tests can then name
  // files by bare names such as "tiny.png".
  void SetUp() override {
    CMacFilePath::ResetTables();
    CMacFilePath::SetLibraryConvertsPaths(true);
    const CString folder =
        CFile(CString(folder_.File("").c_str()), kCFURLPOSIXPathStyle).GetFullPath(kCFURLHFSPathStyle);
    ASSERT_TRUE(CMacFilePath::SetCurrentDir(folder, true));
  }
  // The path tables are shared static state, so they are reset here too, and the next test does
  // not inherit this folder.
  void TearDown() override { CMacFilePath::ResetTables(); }

  // Saves a 5 x 3 picture in the file with Pillow; true when it did.
  bool MakeImage(const std::string& name, const std::string& mode) {
    // The script stands inside double quotes on the shell's command line, so its Python strings
    // use single quotes. A name or mode holding either kind of quote would break it.
    const std::string script = "from PIL import Image; Image.new('" + mode + "', (5, 3), 'red').save('" +
                               folder_.File(name) + "')";
    return std::system((imagetest::DebianPython() + " -c \"" + script + "\" >/dev/null 2>&1").c_str()) == 0;
  }

  imagetest::TempFolder folder_;
};

TEST_F(ImageInfoTest, ReportsSizeDepthAndFileKind) {
  struct Case {
    const char* name;
    const char* mode;
    uint32_t fileFormat;
  };
  // Both PNG cases expect D3DXIFF_BMP: only the JPEG is told apart by its kind, and alpha changes
  // nothing in the record.
  const Case cases[] = {
      {"tiny.png", "RGB", D3DXIFF_BMP},
      {"alpha.png", "RGBA", D3DXIFF_BMP},
      {"tiny.jpg", "RGB", D3DXIFF_JPG},
      {"tiny.bmp", "RGB", D3DXIFF_BMP},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(MakeImage(c.name, c.mode)) << "Pillow could not write " << c.name;
    D3DXIMAGE_INFO info;
    // The record is filled with 0xEE so that a field the call leaves unwritten cannot pass for the
    // expected value.
    std::memset(&info, 0xEE, sizeof info);
    ASSERT_EQ(D3DXGetImageInfoFromFileA(c.name, &info), D3D_OK) << c.name;
    EXPECT_EQ(info.Width, 5u) << c.name;
    EXPECT_EQ(info.Height, 3u) << c.name;
    EXPECT_EQ(info.Depth, 32u) << c.name;
    EXPECT_EQ(info.MipLevels, 0u) << c.name;
    EXPECT_EQ(info.Format, 21u) << c.name;
    EXPECT_EQ(info.ResourceType, 3u) << c.name;
    EXPECT_EQ(info.ImageFileFormat, c.fileFormat) << c.name;
  }
}

TEST_F(ImageInfoTest, MissingFilesUndecodableFilesAndNoRecordAreInvalidCalls) {
  D3DXIMAGE_INFO info{};
  EXPECT_EQ(D3DXGetImageInfoFromFileA("missing.png", &info), D3DERR_INVALIDCALL);
  EXPECT_EQ(D3DXGetImageInfoFromFileA(nullptr, &info), D3DERR_INVALIDCALL);
  imagetest::WriteBytes(folder_.File("text.png"), {'n', 'o', 't', ' ', 'a', 'n', ' ', 'i', 'm', 'a', 'g', 'e'});
  EXPECT_EQ(D3DXGetImageInfoFromFileA("text.png", &info), D3DERR_INVALIDCALL);
  ASSERT_TRUE(MakeImage("tiny.png", "RGB"));
  EXPECT_EQ(D3DXGetImageInfoFromFileA("tiny.png", nullptr), D3DERR_INVALIDCALL);
}

}  // namespace
