// Wave files written and extended: raw samples get the 44-byte PCM header,
// wave images keep theirs, later portions add to the data size, skips cut
// the samples, and sox reads every file back.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "frame_test_support.h"
#include "stored_numbers.h"
#include "wave_files.h"

namespace {

std::uint32_t Field(const std::string& file, std::size_t offset) {
  return loadLittle32(reinterpret_cast<const std::uint8_t*>(file.data() + offset));
}

class WaveFileTest : public testing::Test {
 protected:
  std::string Path() const { return "wave.wav"; }
  std::string Written() const { return frametest::ReadFile(folder_.Data() / "wave.wav"); }
  frametest::AppFolder folder_;
};

TEST_F(WaveFileTest, RawSamplesThenAWaveImageMakeOneFileSoxReads) {
  const std::vector<std::uint8_t> samples(1000, 0x10);
  ASSERT_EQ(soundAppendRawToWaveFile(samples.data(), 1000, Path().c_str(), 1), 1044u);
  std::string file = Written();
  ASSERT_EQ(file.size(), 1044u);
  EXPECT_EQ(file.substr(0, 4), "RIFF");
  EXPECT_EQ(Field(file, 4), 1036u);
  EXPECT_EQ(file.substr(36, 4), "data");
  EXPECT_EQ(Field(file, 40), 1000u);
  EXPECT_EQ(Field(file, 24), 22050u);

  std::string image = file.substr(0, 44) + std::string(600, '\x20');
  storeLittle32(reinterpret_cast<std::uint8_t*>(image.data()) + 40, 600);
  ASSERT_EQ(soundAppendWaveToWaveFile(image.data(), static_cast<std::uint32_t>(image.size()), Path().c_str()), 1644u);
  file = Written();
  EXPECT_EQ(Field(file, 40), 1600u);
  EXPECT_EQ(Field(file, 4), 1636u);
  EXPECT_EQ(std::system(("soxi -s '" + (folder_.Data() / "wave.wav").string() + "' | grep -qx 800").c_str()), 0)
      << "sox reads 800 samples";
}

TEST_F(WaveFileTest, SkipsCutThePortionAndBadInputWritesNothing) {
  std::string samples;
  for (int i = 0; i < 100; ++i) samples += static_cast<char>(i);
  ASSERT_EQ(soundAppendWavePortionToWaveFile(samples.data(), 100, Path().c_str(), 10, 20, 1), 114u);
  const std::string file = Written();
  EXPECT_EQ(Field(file, 40), 70u);
  EXPECT_EQ(file[44], 10);
  EXPECT_EQ(file.back(), 79);
  EXPECT_EQ(soundAppendWavePortionToWaveFile(samples.data(), 100, "other.wav", 60, 60, 1), 0u) << "nothing left";
  EXPECT_EQ(soundAppendRawToWaveFile(nullptr, 10, "other.wav", 1), 0u);
  EXPECT_EQ(soundAppendRawToWaveFile(samples.data(), 0, "other.wav", 1), 0u);
  EXPECT_FALSE(std::filesystem::exists(folder_.Data() / "other.wav"));
}

}  // namespace
