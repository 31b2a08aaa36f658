/*
 * Checks PNG export of image buffers, first through ExportScreenshotPng with an explicit path and
 * then through SaveScreenshot, which picks a numbered name on the desktop. Results are read back
 * from disk with ReadPngFile, so pixels, text and colour type are compared as stored. Each test
 * works in its own temporary folder, and the desktop tests point HOME at that folder so that the
 * user's real desktop is not touched.
 */
#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <optional>

#include "CString.h"
#include "QuickTimeComponents.h"
#include "png_reader.h"
#include "ScreenshotExport.h"

namespace {

namespace fs = std::filesystem;

class Screenshot : public ::testing::Test {
 protected:
  void SetUp() override {
    folder = fs::temp_directory_path() /
             (std::string("quorvin-shot-") + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Clears what an interrupted run may have left, since some tests count files or expect an
    // empty folder.
    fs::remove_all(folder);
    fs::create_directories(folder);
  }
  void TearDown() override { fs::remove_all(folder); }
  fs::path folder;
};

TEST_F(Screenshot, IndexedBufferIsWrittenAsRgbThroughItsPalette) {
  const uint32_t palette[3] = {0xFF0000FF, 0x80FF8000, 0xFF123456};
  // Index 9 is outside the three-entry palette and sits only in the padding, so reading a row by
  // its width never looks it up.
  uint8_t indices[2 * 4] = {0, 1, 2, 9, 2, 1, 0, 9};  // rows of 3 pixels and a padding byte
  CImageBuffer buffer(3, 2, kIBFormatIndexed8, 4, indices, 3, const_cast<uint32_t*>(palette));
  std::string path = (folder / "shot.png").string();
  ASSERT_EQ(ExportScreenshotPng(buffer, path, "Application: Test\nBuild: 1"), 0);
  ReadPng png = ReadPngFile(path);
  ASSERT_TRUE(png.ok);
  EXPECT_EQ(png.colourType, PNG_COLOR_TYPE_RGB);  // depth 24: no alpha channel
  EXPECT_EQ(png.width, 3u);
  EXPECT_EQ(png.height, 2u);
  // Alpha is dropped without scaling the colour: 0x80FF8000 becomes 255, 128, 0 although its alpha
  // is only half.
  EXPECT_EQ(png.bytes, (std::vector<uint8_t>{0, 0, 255, 255, 128, 0, 0x12, 0x34, 0x56,  //
                                             0x12, 0x34, 0x56, 255, 128, 0, 0, 0, 255}));
  ASSERT_EQ(png.texts.size(), 1u);
  EXPECT_EQ(png.texts[0].second, "Application: Test\nBuild: 1");
}

TEST_F(Screenshot, NoCommentNoText) {
  uint32_t pixel = 0xFFFFFFFF;
  CImageBuffer buffer(1, 1, kIBFormatARGB8888, 4, &pixel);
  std::string path = (folder / "plain.png").string();
  ASSERT_EQ(ExportScreenshotPng(buffer, path, ""), 0);
  ReadPng png = ReadPngFile(path);
  ASSERT_TRUE(png.ok);
  EXPECT_TRUE(png.texts.empty());
  EXPECT_EQ(png.bytes, (std::vector<uint8_t>{255, 255, 255}));
}

TEST_F(Screenshot, EmptyOrBadBuffersWriteNothing) {
  uint32_t pixels[4] = {};
  std::string path = (folder / "bad.png").string();
  // An empty buffer counts as success, yet no file is made.
  EXPECT_EQ(ExportScreenshotPng(CImageBuffer(), path, "x"), 0);
  // Four ARGB pixels need 16 bytes a row, so a row length of 8 is refused.
  EXPECT_EQ(ExportScreenshotPng(CImageBuffer(4, 1, kIBFormatARGB8888, 8, pixels), path, "x"), paramErr);
  // Only 16 bytes back this buffer, so the refusal has to come before a row is read.
  EXPECT_EQ(ExportScreenshotPng(CImageBuffer(40000, 1, kIBFormatAlpha8, 40000, pixels), path, "x"), paramErr);
  EXPECT_EQ(ExportScreenshotPng(CImageBuffer(1, 1, kIBFormatARGB8888, 4, pixels), (folder / "no" / "x.png").string(), ""),
            fnfErr);
  EXPECT_TRUE(fs::is_empty(folder));
}

// SaveScreenshot with a home folder of the test's own.
class DesktopScreenshot : public Screenshot {
 protected:
  void SetUp() override {
    Screenshot::SetUp();
    // The value is copied because setenv may invalidate the pointer from getenv. An empty optional
    // means HOME was unset, which differs from an empty HOME.
    if (const char* home = std::getenv("HOME")) savedHome = home;
    setenv("HOME", folder.c_str(), 1);
  }
  void TearDown() override {
    if (savedHome) {
      setenv("HOME", savedHome->c_str(), 1);
    } else {
      unsetenv("HOME");
    }
    Screenshot::TearDown();
  }
  std::optional<std::string> savedHome;
};

TEST_F(DesktopScreenshot, NumbersFromOneOnTheDesktop) {
  uint32_t pixels[2] = {0xFF0000FF, 0xFFFFFF00};
  CImageBuffer buffer(2, 1, kIBFormatARGB8888, 8, pixels);
  buffer.SaveScreenshot(CString(), CString());
  // Picture 1 is taken by now, so this call moves on to Picture 2.
  buffer.SaveScreenshot(CString(), CString("Application: Quorvin"));
  // Each base name has its own numbering, so this one starts again at 1.
  buffer.SaveScreenshot(CString("Quorvin Picture"), CString());
  fs::path desktop = folder / "Desktop";
  EXPECT_TRUE(fs::exists(desktop / "Picture 1.png"));
  EXPECT_TRUE(fs::exists(desktop / "Quorvin Picture 1.png"));
  ReadPng second = ReadPngFile((desktop / "Picture 2.png").string());
  ASSERT_TRUE(second.ok);
  EXPECT_EQ(second.bytes, (std::vector<uint8_t>{0, 0, 255, 255, 255, 0}));
  ASSERT_EQ(second.texts.size(), 1u);
  EXPECT_EQ(second.texts[0].second, "Application: Quorvin");
  EXPECT_EQ(std::distance(fs::directory_iterator(desktop), fs::directory_iterator()), 3);
}

TEST_F(DesktopScreenshot, EmptyBufferSavesNothing) {
  CImageBuffer().SaveScreenshot(CString(), CString());
  EXPECT_FALSE(fs::exists(folder / "Desktop" / "Picture 1.png"));
}

}  // namespace
