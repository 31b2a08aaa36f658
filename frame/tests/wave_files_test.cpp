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

// A file that is not a canonical PCM wave whose sizes are its own is not
// extended, and a wave image without the canonical header is not taken:
// the writer refuses and the file stays as it was.
TEST_F(WaveFileTest, BadFilesAndImagesAreRefusedAndLeftAlone) {
  const std::vector<std::uint8_t> samples(200, 0x11);
  ASSERT_EQ(soundAppendRawToWaveFile(samples.data(), 200, "good.wav", 1), 244u);
  const std::string good = frametest::ReadFile(folder_.Data() / "good.wav");
  std::string stereo = good;
  stereo[22] = 2;  // two channels: another format than raw samples have
  std::string sizes = good;
  storeLittle32(reinterpret_cast<std::uint8_t*>(sizes.data()) + 40, 100);
  std::string longFormat = good;
  storeLittle32(reinterpret_cast<std::uint8_t*>(longFormat.data()) + 16, 18);
  const struct {
    const char* name;
    std::string file;
  } files[] = {{"shorter than a header", good.substr(0, 30)},
               {"another format", stereo},
               {"a data size that is not the file's", sizes},
               {"a format chunk of 18 bytes", longFormat},
               {"no wave at all", std::string(300, 'x')}};
  for (const auto& f : files) {
    SCOPED_TRACE(f.name);
    folder_.Write("Data/bad.wav", f.file);
    EXPECT_EQ(soundAppendRawToWaveFile(samples.data(), 200, "bad.wav", 0), 0u);
    EXPECT_EQ(frametest::ReadFile(folder_.Data() / "bad.wav"), f.file);
  }
  for (const std::string& image : {longFormat, good.substr(0, 40)}) {
    EXPECT_EQ(soundAppendWaveToWaveFile(image.data(), static_cast<std::uint32_t>(image.size()), "good.wav"), 0u);
    EXPECT_EQ(soundAppendWavePortionToWaveFile(image.data(), static_cast<std::uint32_t>(image.size()), "new.wav", 0,
                                               0, 1),
              0u);
  }
  EXPECT_EQ(frametest::ReadFile(folder_.Data() / "good.wav"), good);
  EXPECT_FALSE(std::filesystem::exists(folder_.Data() / "new.wav"));
}

// Raw samples are written whole, the first 44 bytes included; skips that
// leave exactly nothing are refused.
TEST_F(WaveFileTest, RawSamplesKeepEveryByteAndAnEmptyPortionIsRefused) {
  std::string samples;
  for (int i = 0; i < 60; ++i) samples += static_cast<char>(i + 1);
  ASSERT_EQ(soundAppendRawToWaveFile(samples.data(), 60, Path().c_str(), 1), 104u);
  EXPECT_EQ(Written().substr(44), samples);
  ASSERT_EQ(soundAppendRawToWaveFile(samples.data(), 44, Path().c_str(), 0), 148u);
  EXPECT_EQ(Written().substr(104), samples.substr(0, 44)) << "a portion of 44 bytes is appended whole";
  EXPECT_EQ(soundAppendWavePortionToWaveFile(samples.data(), 60, Path().c_str(), 30, 30, 0), 0u);
  EXPECT_EQ(soundAppendWavePortionToWaveFile(samples.data(), 10, Path().c_str(), 20, 0, 0), 0u);
  EXPECT_EQ(Written().size(), 148u);
}

// The frame tool runs the writer on files named as a shell user names
// them, relative ones from the current folder.
TEST_F(WaveFileTest, TheToolAppendsWithItsOptions) {
  std::string samples(100, '\x05');
  folder_.Write("portion.raw", samples);
  const std::string tool = std::string(QUORVIN_FRAME_TOOL) + " wave append ";
  const std::string in = "cd '" + folder_.Root().string() + "' && ";
  EXPECT_EQ(std::system((in + tool + "out.wav portion.raw --create > made.txt").c_str()), 0);
  EXPECT_EQ(frametest::ReadFile(folder_.Root() / "made.txt"), "size 144\n");
  EXPECT_EQ(std::system((in + tool + "out.wav portion.raw --skip-front 10 --skip-end 20 > made.txt").c_str()), 0);
  EXPECT_EQ(frametest::ReadFile(folder_.Root() / "made.txt"), "size 214\n");
  EXPECT_EQ(std::system(("soxi -s '" + (folder_.Root() / "out.wav").string() + "' | grep -qx 85").c_str()), 0);
  EXPECT_NE(std::system((in + tool + "out.wav portion.raw --skip-front 100 2> /dev/null").c_str()), 0) << "nothing left";
  EXPECT_NE(std::system((in + tool + "out.wav 2> /dev/null").c_str()), 0) << "no input named";
  EXPECT_NE(std::system((in + tool + "out.wav portion.raw --skip-end x 2> /dev/null").c_str()), 0);
}

}  // namespace
