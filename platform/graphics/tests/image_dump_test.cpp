/*
 * Tests the raw file that DumpImage writes into the current directory when its second flag is set;
 * the third flag turns the rows upside down. The fixture gives each test its own empty folder, so
 * a listing shows exactly what the dump left there. Files hold the pixels as 32-bit ARGB words
 * whatever the buffer's format.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <vector>

#include "CImageBuffer.h"

namespace {

namespace fs = std::filesystem;

// Runs each case in an empty scratch folder as the current directory.
class DumpImage : public ::testing::Test {
 protected:
  void SetUp() override {
    previous = fs::current_path();
    folder = fs::temp_directory_path() / ("quorvin-dump-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
                                          ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Leftovers of an interrupted run would otherwise count as dumps.
    fs::remove_all(folder);
    fs::create_directories(folder);
    fs::current_path(folder);
  }
  void TearDown() override {
    // Leave the folder before deleting it, since some systems refuse to remove the current
    // directory.
    fs::current_path(previous);
    fs::remove_all(folder);
  }
  std::vector<fs::path> Dumps() const {
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(folder)) files.push_back(entry.path().filename());
    return files;
  }
  // The bare file name resolves because the scratch folder is the current directory.
  static std::vector<uint32_t> Words(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::vector<uint32_t> words(fs::file_size(file) / 4);
    in.read(reinterpret_cast<char*>(words.data()), static_cast<std::streamsize>(words.size() * 4));
    return words;
  }
  fs::path previous;
  fs::path folder;
};

TEST_F(DumpImage, SavesRowsAsWordsUnderTheBuffersAddress) {
  std::vector<uint16_t> pixels(128 * 2, 0);
  pixels[0] = 0xFC00;          // opaque red
  pixels[128 + 1] = 0x001F;    // transparent blue
  CImageBuffer buffer(128, 2, kIBFormatARGB1555, 256, pixels.data());
  buffer.DumpImage(false, true, false);
  char name[64];
  // The name carries the address of the CImageBuffer object, not that of its pixels.
  std::snprintf(name, sizeof name, "%p_128x2.raw", static_cast<const void*>(&buffer));
  ASSERT_EQ(Dumps(), std::vector<fs::path>{name});
  std::vector<uint32_t> words = Words(name);
  ASSERT_EQ(words.size(), 256u);
  EXPECT_EQ(words[0], 0xFFFF0000u);
  EXPECT_EQ(words[128 + 1], 0x000000FFu);

  // Without this, the second check could read the first dump's file.
  fs::remove(name);
  buffer.DumpImage(false, true, true);
  words = Words(name);
  EXPECT_EQ(words[1], 0x000000FFu);
  EXPECT_EQ(words[128], 0xFFFF0000u);
}

TEST_F(DumpImage, SmallBuffersAreEnlargedFirst) {
  const struct {
    uint32_t width, height;
    // The sizes fit doubling both sides until one reaches 128: 3 goes through 6, 12, 24, 48 and 96
    // to 192, while 128 x 10 stays as it is.
    const char* suffix;
  } cases[] = {{10, 100, "_20x200.raw"}, {100, 100, "_200x200.raw"}, {128, 10, "_128x10.raw"}, {3, 3, "_192x192.raw"}};
  for (const auto& c : cases) {
    std::vector<uint32_t> pixels(size_t{c.width} * c.height, 0xFF00FF00);
    CImageBuffer buffer(c.width, c.height, kIBFormatARGB8888, c.width * 4, pixels.data());
    buffer.DumpImage(false, true, false);
    std::vector<fs::path> files = Dumps();
    ASSERT_EQ(files.size(), 1u) << c.suffix;
    EXPECT_TRUE(files[0].string().ends_with(c.suffix)) << files[0];
    for (uint32_t word : Words(files[0])) ASSERT_EQ(word, 0xFF00FF00u);
    fs::remove(files[0]);
  }
}

TEST_F(DumpImage, NothingForEmptyBuffersOrWithoutSave) {
  std::vector<uint32_t> pixels(200 * 200);
  CImageBuffer buffer(200, 200, kIBFormatARGB8888, 800, pixels.data());
  buffer.DumpImage(false, false, false);
  CImageBuffer().DumpImage(false, true, false);
  CImageBuffer(200, 0, kIBFormatARGB8888, 800, pixels.data()).DumpImage(false, true, false);
  // A row of 200 pixels needs 800 bytes, so 100 counts as unusable.
  CImageBuffer(200, 200, kIBFormatARGB8888, 100, pixels.data()).DumpImage(false, true, false);
  EXPECT_TRUE(Dumps().empty());
}

}  // namespace
