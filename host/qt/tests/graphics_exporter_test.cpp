/*
 * Exercises the PNG exporter through its component calls and reads the written files back to
 * compare them. The fixture gives each exporter test a small world of known pixels, an open
 * exporter and an empty folder. The tests cover colour and alpha output, comment texts, and
 * failures that must leave nothing on disk. The last test needs no exporter and checks user data
 * lists alone.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

#include "QuickTimeComponents.h"
#include "png_reader.h"

namespace {

namespace fs = std::filesystem;

class PngExporter : public ::testing::Test {
 protected:
  void SetUp() override {
    // The test's name is part of the folder's, so different tests do not share files. Removing it
    // first clears what an interrupted run left.
    folder = fs::temp_directory_path() /
             (std::string("quorvin-png-") + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(folder);
    fs::create_directories(folder);
    // Rect lists top, left, bottom, right, so this world is 3 pixels wide and 2 high.
    Rect bounds{0, 0, 2, 3};
    ASSERT_EQ(NewGWorld(&world, 32, &bounds, nullptr, nullptr, 0), 0);
    auto* pixels = static_cast<uint8_t*>(GetPixBaseAddr(GetGWorldPixMap(world)));
    uint32_t rowBytes = GetPixRowBytes(GetGWorldPixMap(world));
    // The alphas differ on purpose: opaque, half and fully transparent pixels show whether alpha
    // is kept or dropped.
    const uint32_t argb[2][3] = {{0xFFFF0000, 0x8000FF00, 0x000000FF}, {0xFF102030, 0xFFFFFFFF, 0xFF000000}};
    // Copied row by row, since a row of the world may be longer than the 12 bytes of three pixels.
    for (int y = 0; y < 2; ++y) std::memcpy(pixels + y * rowBytes, argb[y], sizeof argb[y]);
    ASSERT_EQ(OpenADefaultComponent(GraphicsExporterComponentType, kQTFileTypePNG, &exporter), 0);
  }
  void TearDown() override {
    CloseComponent(exporter);
    DisposeGWorld(world);
    fs::remove_all(folder);
  }
  GWorldPtr world = nullptr;
  GraphicsExportComponent exporter = nullptr;
  fs::path folder;
};

TEST_F(PngExporter, WritesRgbWithoutAlphaAtDepth24) {
  std::string path = (folder / "picture.png").string();
  ASSERT_EQ(GraphicsExportSetInputGWorld(exporter, world), 0);
  ASSERT_EQ(GraphicsExportSetOutputFile(exporter, path), 0);
  ASSERT_EQ(GraphicsExportSetDepth(exporter, 24), 0);
  unsigned long size = 0;
  ASSERT_EQ(GraphicsExportDoExport(exporter, &size), 0);
  EXPECT_EQ(size, fs::file_size(path));
  ReadPng png = ReadPngFile(path);
  ASSERT_TRUE(png.ok);
  EXPECT_EQ(png.width, 3u);
  EXPECT_EQ(png.height, 2u);
  EXPECT_EQ(png.colourType, PNG_COLOR_TYPE_RGB);
  // Alpha is dropped, not blended: 0x8000FF00 comes out as 0, 255, 0 and the fully transparent
  // 0x000000FF as 0, 0, 255.
  EXPECT_EQ(png.bytes, (std::vector<uint8_t>{255, 0, 0, 0, 255, 0, 0, 0, 255, 0x10, 0x20, 0x30, 255, 255, 255, 0, 0, 0}));
  EXPECT_TRUE(png.texts.empty());
}

// No depth is set here, so the instance's default of 32 applies and the file gets an alpha
// channel.
TEST_F(PngExporter, WritesAlphaAndInformationTexts) {
  std::string path = (folder / "alpha.png").string();
  GraphicsExportSetInputGWorld(exporter, world);
  GraphicsExportSetOutputFile(exporter, path);
  UserData metadata = nullptr;
  ASSERT_EQ(NewUserData(&metadata), 0);
  ASSERT_EQ(GraphicsExportGetMetaData(exporter, metadata), 0);
  EXPECT_EQ(CountUserDataType(metadata, kUserDataTextInformation), 0);
  AddUserDataText(metadata, "Build: 1.0\nÉté", kUserDataTextInformation);
  AddUserDataText(metadata, "ignored", 0x6E616D65);  // another type
  ASSERT_EQ(GraphicsExportSetMetaData(exporter, metadata), 0);
  // The list is gone before the export runs, so the texts can reach the file only if the exporter
  // holds its own copy.
  DisposeUserData(metadata);
  ASSERT_EQ(GraphicsExportDoExport(exporter, nullptr), 0);
  ReadPng png = ReadPngFile(path);
  ASSERT_TRUE(png.ok);
  EXPECT_EQ(png.colourType, PNG_COLOR_TYPE_RGBA);
  EXPECT_EQ(png.bytes[4 + 3], 0x80);  // the second pixel's alpha
  ASSERT_EQ(png.texts.size(), 1u);
  EXPECT_EQ(png.texts[0].first, "Comment");
  // The line break and the accented letters must come through unchanged, and the item of the other
  // type must not appear.
  EXPECT_EQ(png.texts[0].second, "Build: 1.0\nÉté");
}

TEST_F(PngExporter, FailuresLeaveNoFile) {
  ComponentInstance other = nullptr;
  EXPECT_EQ(OpenADefaultComponent(GraphicsExporterComponentType, 0x4A504547, &other), static_cast<int16_t>(badComponentType));
  EXPECT_EQ(other, nullptr);
  EXPECT_EQ(GraphicsExportDoExport(exporter, nullptr), paramErr);  // no input, no output
  GraphicsExportSetInputGWorld(exporter, world);
  GraphicsExportSetOutputFile(exporter, (folder / "missing" / "x.png").string());
  // The parent folder does not exist, and the exporter must report that, not create it.
  EXPECT_EQ(GraphicsExportDoExport(exporter, nullptr), fnfErr);
  EXPECT_EQ(GraphicsExportSetDepth(exporter, 16), paramErr);

  GWorldPtr grey = nullptr;
  Rect bounds{0, 0, 2, 2};
  ASSERT_EQ(NewGWorld(&grey, 8, &bounds, nullptr, nullptr, 0), 0);
  GraphicsExportSetInputGWorld(exporter, grey);
  GraphicsExportSetOutputFile(exporter, (folder / "grey.png").string());
  // An 8-bit world is accepted as input and refused only when the export runs.
  EXPECT_EQ(GraphicsExportDoExport(exporter, nullptr), paramErr);
  DisposeGWorld(grey);
  // The exporter was last given this world, so it has to notice the disposal and not read freed
  // pixels.
  EXPECT_EQ(GraphicsExportDoExport(exporter, nullptr), paramErr);  // the input is gone
  EXPECT_TRUE(fs::is_empty(folder));
}

// Indexes start at 1 and count only items of the asked type: "b" is the third item added but
// number 2 of its type. Index 3 therefore fails although the list holds three items, and so does
// 0.
TEST(UserDataLists, ItemsCountAndIndexWithinTheirType) {
  UserData list = nullptr;
  ASSERT_EQ(NewUserData(&list), 0);
  AddUserDataText(list, "a", kUserDataTextInformation);
  AddUserDataText(list, "x", 1);
  AddUserDataText(list, "b", kUserDataTextInformation);
  EXPECT_EQ(CountUserDataType(list, kUserDataTextInformation), 2);
  std::string text;
  ASSERT_EQ(GetUserDataText(list, &text, kUserDataTextInformation, 2), 0);
  EXPECT_EQ(text, "b");
  EXPECT_EQ(GetUserDataText(list, &text, kUserDataTextInformation, 3), userDataItemNotFound);
  EXPECT_EQ(GetUserDataText(list, &text, kUserDataTextInformation, 0), userDataItemNotFound);
  DisposeUserData(list);
}

}  // namespace
