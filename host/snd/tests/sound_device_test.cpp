// The device output, through SDL's disk driver: the mix lands in a file.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <future>
#include <string>
#include <vector>

#include "Sound.h"
#include "SoundOutput.h"
#include "sox_statistics.h"

namespace {

constexpr uint32_t kBlockRate = 22050;
constexpr double kToneHz = 441.0;
constexpr int16_t kAmplitude = 16384;

std::vector<int16_t> Tone(size_t frames) {
  std::vector<int16_t> samples(frames);
  for (size_t i = 0; i < frames; ++i) {
    samples[i] = static_cast<int16_t>(std::lround(kAmplitude * std::cos(2 * M_PI * kToneHz * i / kBlockRate)));
  }
  return samples;
}

std::vector<int16_t> ReadSamples(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::vector<int16_t> samples(std::filesystem::file_size(file) / sizeof(int16_t));
  in.read(reinterpret_cast<char*>(samples.data()), static_cast<std::streamsize>(samples.size() * sizeof(int16_t)));
  return samples;
}

std::promise<void>* gDone = nullptr;
void SignalDone(SndChannelPtr, SndCommand*) { gDone->set_value(); }

TEST(SoundDeviceTest, DiskDriverRecordsTheMix) {
  const std::filesystem::path file =
      std::filesystem::temp_directory_path() / ("quorvin-sound-" + std::to_string(getpid()) + ".raw");
  setenv("SDL_AUDIODRIVER", "disk", 1);
  setenv("SDL_DISKAUDIOFILE", file.c_str(), 1);
  ASSERT_EQ(SndHostUseDeviceOutput(), noErr);
  EXPECT_EQ(SndHostOutputRate(), 44100u);

  SndChannelPtr channel = nullptr;
  ASSERT_EQ(SndNewChannel(&channel, sampledSynth, initStereo | initNoInterp, SignalDone), noErr);
  const std::vector<int16_t> tone = Tone(kBlockRate / 5);  // 0.2 s
  ExtSoundHeader header{};
  header.samplePtr = tone.data();
  header.numChannels = 1;
  header.sampleRate = kBlockRate << 16;
  header.encode = extSH;
  header.numFrames = static_cast<uint32_t>(tone.size());
  header.sampleSize = 16;
  std::promise<void> done;
  gDone = &done;
  const SndCommand play{bufferCmd, 0, reinterpret_cast<intptr_t>(&header)};
  const SndCommand tell{callBackCmd, 0, 0};
  ASSERT_EQ(SndDoImmediate(channel, &play), noErr);
  ASSERT_EQ(SndDoCommand(channel, &tell, false), noErr);
  ASSERT_EQ(done.get_future().wait_for(std::chrono::seconds(60)), std::future_status::ready);
  ASSERT_EQ(SndDisposeChannel(channel), noErr);  // closes the device and its file

  const std::vector<int16_t> recorded = ReadSamples(file);
  // Every tone sample appears twice (22,050 Hz nearest-sample to 44,100 Hz)
  // on both sides, in one run.
  const auto first = std::find_if(recorded.begin(), recorded.end(), [](int16_t s) { return s != 0; });
  ASSERT_NE(first, recorded.end());
  const size_t start = static_cast<size_t>(first - recorded.begin()) & ~size_t{1};
  ASSERT_GE(recorded.size(), start + 4 * tone.size());
  size_t mismatches = 0;
  for (size_t i = 0; i < tone.size(); ++i) {
    for (size_t copy = 0; copy < 4; ++copy) mismatches += recorded[start + 4 * i + copy] != tone[i];
  }
  EXPECT_EQ(mismatches, 0u);

  // sox, an independent reader of raw audio, hears the same tone.
  const std::string statistics = soxtest::SoxStatistics(file);
  ASSERT_FALSE(statistics.empty()) << "sox could not read " << file;
  EXPECT_NEAR(soxtest::StatisticValue(statistics, "Maximum amplitude"), 0.5, 0.001) << statistics;
  EXPECT_NEAR(soxtest::StatisticValue(statistics, "Rough   frequency"), kToneHz, 10) << statistics;
  std::filesystem::remove(file);
}

// A beep lasts a second at most and the program may end before it does: the
// channel, its samples and the mixing thread must not outlive what they use,
// and the leak checker of a sanitized build finds nothing at exit.
TEST(SoundDeviceTest, ABeepStillSoundingWhenTheProcessEndsLeavesNothingBehind) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        SysBeep(60);
        SysBeep(30);
        std::exit(0);
      },
      ::testing::ExitedWithCode(0), "");
}

}  // namespace
