// The Miles calls, PlaySound and MessageBeep: sounds made by ffmpeg, movies
// and timers on a clock the test moves, and the mix rendered on demand so
// that what played can be measured.
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <cmath>
#include <string>
#include <vector>

#include "CMilesMovie.h"
#include "CMacFilePath.h"
#include "CarbonEvents.h"
#include "SoundOutput.h"
#include "WinSound.h"
#include "cf_time.h"
#include "movie_fixtures.h"
#include "sox_statistics.h"
#include "win32_files_test_support.h"

namespace {

using namespace Wyndle;

cfhost::Clock::time_point gNow;
cfhost::Clock::time_point FakeNow() { return gNow; }

int gSampleEnds = 0;
int gStreamEnds = 0;
HSTREAM gEndedStream = nullptr;

// The tone's frequency, from the rising zero crossings of the samples
// louder than a whisper; 0 for silence.
double ToneFrequency(const std::vector<int16_t>& samples, uint32_t rate) {
  size_t first = 0;
  size_t last = 0;
  int crossings = 0;
  for (size_t i = 1; i < samples.size(); ++i) {
    if (samples[i - 1] < 0 && samples[i] >= 0 && std::abs(samples[i] - samples[i - 1]) > 200) {
      if (crossings == 0) first = i;
      last = i;
      ++crossings;
    }
  }
  return crossings < 10 ? 0.0 : (crossings - 1) * static_cast<double>(rate) / static_cast<double>(last - first);
}

class SoundTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The clock only moves on, from test to test: the clean-up timer keeps
    // its schedule for the whole program.
    if (gNow == cfhost::Clock::time_point{}) gNow += std::chrono::hours(1);
    cfhost::SetTimeSource(FakeNow);
    ASSERT_EQ(SndHostUseRenderedOutput(kRate), noErr);
    gSampleEnds = gStreamEnds = 0;
    gEndedStream = nullptr;
    AIL_waveOutOpen(&mDriver, nullptr, 0, nullptr);
  }
  void TearDown() override {
    CMilesMovie::StopAll();
    Advance(5.1);  // the clean-up tick destroys what was let go
    SndHostUseDeviceOutput();
    cfhost::SetTimeSource(nullptr);
  }

  // Moves the clock in steps, running the event loop and rendering the mix
  // of each step; returns the left channel of what was rendered.
  static std::vector<int16_t> Advance(double seconds, double step = 0.05) {
    std::vector<int16_t> left;
    for (double done = 0; done < seconds - 1e-9; done += step) {
      gNow += std::chrono::duration_cast<cfhost::Clock::duration>(std::chrono::duration<double>(step));
      RunCurrentEventLoop(kEventDurationNoWait);
      std::vector<int16_t> frames(static_cast<size_t>(step * kRate) * 2);
      SndHostRender(frames.data(), frames.size() / 2);
      for (size_t i = 0; i < frames.size(); i += 2) left.push_back(frames[i]);
    }
    return left;
  }

  static double FrequencyOf(const std::vector<int16_t>& samples) { return ToneFrequency(samples, kRate); }

  static std::string FixturePath(const char* name) {
    return win32test::HfsPathOf(moviefixtures::PathOf(name)).GetUTF8();
  }

  HSAMPLE LoadedSample(const char* fixture, const char* suffix) {
    HSAMPLE sample = AIL_allocate_sample_handle(mDriver);
    mImage = moviefixtures::BytesOf(fixture);
    EXPECT_EQ(AIL_set_named_sample_file(sample, suffix, mImage.data(), static_cast<U32>(mImage.size()), 0),
              kNamedFileLoaded);
    return sample;
  }

  static constexpr uint32_t kRate = 22050;
  HDIGDRIVER mDriver = nullptr;
  std::vector<std::uint8_t> mImage;
};

TEST_F(SoundTest, AStreamReportsItsEndOnceThenReadsDone) {
  HSTREAM stream = AIL_open_stream(mDriver, FixturePath("tone.wav").c_str(), 0);
  ASSERT_NE(stream, nullptr);
  EXPECT_EQ(AIL_register_stream_callback(stream, [](HSTREAM ended) {
              ++gStreamEnds;
              gEndedStream = ended;
            }),
            nullptr);
  AIL_set_stream_user_data(stream, 0, 1234);
  EXPECT_EQ(AIL_stream_user_data(stream, 0), 1234);
  EXPECT_EQ(AIL_stream_user_data(stream, 99), 0);
  AIL_start_stream(stream);
  EXPECT_EQ(AIL_stream_status(stream), SMP_PLAYING);
  S32 total = 0;
  S32 current = -1;
  AIL_stream_ms_position(stream, &total, &current);
  EXPECT_NEAR(total, 2000, 50);
  EXPECT_EQ(current, 0);
  const std::vector<int16_t> played = Advance(1.0);
  EXPECT_NEAR(FrequencyOf(played), 1000.0, 50.0);
  EXPECT_EQ(gStreamEnds, 0);
  Advance(1.5);
  EXPECT_EQ(gStreamEnds, 1);
  EXPECT_EQ(gEndedStream, stream);
  EXPECT_EQ(AIL_stream_status(stream), SMP_DONE);
  Advance(1.0);
  EXPECT_EQ(gStreamEnds, 1);
  AIL_close_stream(stream);
}

TEST_F(SoundTest, MissingStreamFilesGiveNoStream) {
  EXPECT_EQ(AIL_open_stream(mDriver, "no\\such\\sound.wav", 0), nullptr);
  EXPECT_EQ(AIL_open_stream(mDriver, nullptr, 0), nullptr);
  EXPECT_EQ(AIL_stream_status(nullptr), SMP_DONE);
}

TEST_F(SoundTest, PausingAStreamHoldsIt) {
  HSTREAM stream = AIL_open_stream(mDriver, FixturePath("tone.wav").c_str(), 0);
  ASSERT_NE(stream, nullptr);
  AIL_start_stream(stream);
  Advance(0.5);
  AIL_pause_stream(stream, 1);
  EXPECT_EQ(AIL_stream_status(stream), SMP_STOPPED);
  Advance(3.0);
  EXPECT_EQ(gStreamEnds, 0);
  AIL_pause_stream(stream, 0);
  EXPECT_EQ(AIL_stream_status(stream), SMP_PLAYING);
  AIL_close_stream(stream);
}

TEST_F(SoundTest, EndingASampleStopsItAndCallsBackOnce) {
  for (const auto& [fixture, suffix] : {std::pair{"tone.wav", ".wav"}, std::pair{"tone.mp3", ".mp3"}}) {
    SCOPED_TRACE(fixture);
    gSampleEnds = 0;
    HSAMPLE sample = LoadedSample(fixture, suffix);
    AIL_register_EOS_callback(sample, [](HSAMPLE) { ++gSampleEnds; });
    AIL_start_sample(sample);
    EXPECT_EQ(AIL_sample_status(sample), SMP_PLAYING);
    EXPECT_NEAR(FrequencyOf(Advance(0.5)), 1000.0, 50.0);
    AIL_end_sample(sample);
    EXPECT_EQ(AIL_sample_status(sample), SMP_STOPPED);
    EXPECT_EQ(gSampleEnds, 1);
    Advance(2.5);
    EXPECT_EQ(gSampleEnds, 1);
    AIL_release_sample_handle(sample);
  }
}

TEST_F(SoundTest, ACallbackMayReleaseItsOwnSample) {
  HSAMPLE sample = LoadedSample("tone.wav", ".wav");
  AIL_register_EOS_callback(sample, [](HSAMPLE ended) {
    ++gSampleEnds;
    AIL_release_sample_handle(ended);
  });
  // Line up with the clean-up tick: a sound let go goes at the next tick,
  // and the one after it comes 5 seconds later.
  AIL_release_sample_handle(LoadedSample("tone.wav", ".wav"));
  for (int step = 0; step < 120 && !CMilesMovie::mDead.empty(); ++step) Advance(0.05);
  ASSERT_TRUE(CMilesMovie::mDead.empty());
  CMilesMovie* movie = sample->movie;
  AIL_start_sample(sample);
  Advance(2.5);
  EXPECT_EQ(gSampleEnds, 1);
  EXPECT_EQ(CMilesMovie::mDead.count(movie), 1u);
  EXPECT_EQ(CMilesMovie::mAlive.count(movie), 0u);
  Advance(3.0);
  EXPECT_TRUE(CMilesMovie::mDead.empty());
}

TEST_F(SoundTest, UnreadableImagesLeaveTheSampleWithoutSound) {
  HSAMPLE sample = AIL_allocate_sample_handle(mDriver);
  const std::string noise(4000, 'q');
  for (const char* suffix : {".wav", ".mp3", ".aif", ""}) {
    SCOPED_TRACE(suffix);
    EXPECT_EQ(AIL_set_named_sample_file(sample, suffix, noise.data(), static_cast<U32>(noise.size()), 0),
              kNamedFileUnreadable);
    EXPECT_EQ(AIL_sample_status(sample), SMP_FREE);
  }
  AIL_start_sample(sample);
  EXPECT_EQ(AIL_sample_status(sample), SMP_FREE);
  EXPECT_EQ(AIL_sample_status(nullptr), SMP_DONE);
  AIL_set_sample_user_data(sample, 0, -7);
  EXPECT_EQ(AIL_sample_user_data(sample, 0), -7);
  AIL_release_sample_handle(sample);
}

TEST_F(SoundTest, PlaySoundAnswersAtOnceAndPlaysTheFile) {
  EXPECT_FALSE(PlaySoundA("no\\such\\sound.wav", nullptr, SND_ASYNC | SND_FILENAME));
  EXPECT_FALSE(PlaySoundA(nullptr, nullptr, 0));
  ASSERT_TRUE(PlaySoundA(FixturePath("tone.wav").c_str(), nullptr, SND_ASYNC | SND_FILENAME));
  EXPECT_NEAR(FrequencyOf(Advance(1.0)), 1000.0, 50.0);
  Advance(1.5);
  // Done: nothing plays any more.
  EXPECT_EQ(FrequencyOf(Advance(0.5)), 0.0);
}

TEST_F(SoundTest, MessageBeepPlaysAShortTone) {
  EXPECT_TRUE(MessageBeep(0));
  EXPECT_NEAR(FrequencyOf(Advance(0.45)), 880.0, 40.0);
  Advance(0.1);
  EXPECT_EQ(FrequencyOf(Advance(0.5)), 0.0);
}

// The device output through SDL's disk driver, on the real clock: what
// PlaySound and MessageBeep play lands in a raw file that sox measures.
class RecordedSoundTest : public ::testing::Test {
 protected:
  void SetUp() override {
    mFile = std::filesystem::temp_directory_path() / ("win32-sound-" + std::to_string(getpid()) + ".raw");
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", mFile.c_str(), 1);
    ASSERT_EQ(SndHostUseDeviceOutput(), noErr);
  }
  void TearDown() override {
    unsetenv("SDL_AUDIODRIVER");
    unsetenv("SDL_DISKAUDIOFILE");
    std::filesystem::remove(mFile);
  }

  // Runs the event loop for at least `seconds`, then until the last sound
  // channel has gone, which closes the output and its file; false when
  // that takes more than a generous deadline.
  static bool PlayOut(double seconds) {
    const auto start = std::chrono::steady_clock::now();
    const auto deadline = start + std::chrono::seconds(60);
    while (std::chrono::steady_clock::now() < deadline) {
      RunCurrentEventLoop(0.05);
      const bool minimumPassed = std::chrono::steady_clock::now() - start > std::chrono::duration<double>(seconds);
      // Choosing the output succeeds only while no channel exists.
      if (minimumPassed && SndHostUseDeviceOutput() == noErr) return true;
    }
    return false;
  }

  // The left channel of the recording.
  std::vector<int16_t> RecordedLeft() const {
    std::ifstream in(mFile, std::ios::binary);
    std::vector<int16_t> frames(std::filesystem::file_size(mFile) / sizeof(int16_t));
    in.read(reinterpret_cast<char*>(frames.data()), static_cast<std::streamsize>(frames.size() * sizeof(int16_t)));
    std::vector<int16_t> left;
    for (size_t i = 0; i < frames.size(); i += 2) left.push_back(frames[i]);
    return left;
  }

  // sox's statistics of the recording, the silence before and after the
  // sound cut off.
  std::string Statistics() const {
    return soxtest::SoxStatistics(mFile, "silence 1 0.001 0.2% reverse silence 1 0.001 0.2% reverse");
  }

  std::filesystem::path mFile;
};

TEST_F(RecordedSoundTest, PlaySoundRecordsTheFilesTone) {
  const std::string path = win32test::HfsPathOf(moviefixtures::PathOf("tone.wav")).GetUTF8();
  ASSERT_TRUE(PlaySoundA(path.c_str(), nullptr, SND_ASYNC | SND_FILENAME));
  ASSERT_TRUE(PlayOut(2.0));
  const std::string statistics = Statistics();
  ASSERT_FALSE(statistics.empty()) << "sox could not read " << mFile;
  // sox measures the loudness, the crossings the pitch.
  EXPECT_NEAR(soxtest::StatisticValue(statistics, "Maximum amplitude"), 0.09, 0.02) << statistics;
  EXPECT_NEAR(soxtest::StatisticValue(statistics, "RMS     amplitude"), 0.09 / std::sqrt(2.0), 0.01) << statistics;
  EXPECT_NEAR(ToneFrequency(RecordedLeft(), 44100), moviefixtures::kToneHz, 20);
}

TEST_F(RecordedSoundTest, MessageBeepRecordsAShortTone) {
  ASSERT_TRUE(MessageBeep(0));
  ASSERT_TRUE(PlayOut(0.0));
  const std::string statistics = Statistics();
  ASSERT_FALSE(statistics.empty()) << "sox could not read " << mFile;
  EXPECT_NEAR(soxtest::StatisticValue(statistics, "Maximum amplitude"), 0.4, 0.02) << statistics;
  EXPECT_NEAR(soxtest::StatisticValue(statistics, "RMS     amplitude"), 0.4 / std::sqrt(2.0), 0.02) << statistics;
  EXPECT_NEAR(ToneFrequency(RecordedLeft(), 44100), 880.0, 20);
}

}  // namespace
