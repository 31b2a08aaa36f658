// Voice streams: wave files the module's writer makes from tones, played
// through the sound API on a clock the test moves with the mix rendered on
// demand, so that what played can be measured; one stream recorded through
// SDL's disk driver and measured by sox. Also the status codes, the paths,
// the clean-up of the stream files, the wave image of raw samples, MP3
// portions, and every call without sound.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "CMilesMovie.h"
#include "CarbonEvents.h"
#include "SoundOutput.h"
#include "cf_time.h"
#include "frame_test_support.h"
#include "sound.h"
#include "sox_statistics.h"
#include "stored_numbers.h"
#include "wave_files.h"

namespace {

constexpr std::uint32_t kRate = 22050;

cfhost::Clock::time_point gNow;
cfhost::Clock::time_point FakeNow() { return gNow; }

// `seconds` of a tone as 16-bit mono samples at 22,050 Hz.
std::vector<std::int16_t> Tone(double hertz, double seconds) {
  std::vector<std::int16_t> samples(static_cast<std::size_t>(seconds * kRate));
  for (std::size_t i = 0; i < samples.size(); ++i) {
    samples[i] = static_cast<std::int16_t>(12000 * std::sin(2 * M_PI * hertz * static_cast<double>(i) / kRate));
  }
  return samples;
}

// The tone's frequency from the rising zero crossings of the samples louder
// than a whisper; 0 for silence.
double ToneFrequency(const std::vector<std::int16_t>& samples) {
  std::size_t first = 0;
  std::size_t last = 0;
  int crossings = 0;
  for (std::size_t i = 1; i < samples.size(); ++i) {
    if (samples[i - 1] < 0 && samples[i] >= 0 && std::abs(samples[i] - samples[i - 1]) > 200) {
      if (crossings == 0) first = i;
      last = i;
      ++crossings;
    }
  }
  return crossings < 10 ? 0.0 : (crossings - 1) * static_cast<double>(kRate) / static_cast<double>(last - first);
}

class SoundStreamTest : public testing::Test {
 protected:
  void SetUp() override {
    // The clock only moves on, from test to test: the movies' clean-up
    // timer keeps its schedule for the whole program.
    if (gNow == cfhost::Clock::time_point{}) gNow += std::chrono::hours(1);
    cfhost::SetTimeSource(FakeNow);
    ASSERT_EQ(SndHostUseRenderedOutput(kRate), noErr);
    ASSERT_EQ(soundInit(1), 1);
    WriteTone("stream_a.wav", 1000, 1.0);
    WriteTone("stream_b.wav", 500, 1.0);
  }
  void TearDown() override {
    soundShutdown();
    Advance(5.1);  // the clean-up tick destroys what was let go
    SndHostUseDeviceOutput();
    cfhost::SetTimeSource(nullptr);
  }
  // A voice file as the game makes one: raw samples given to the writer.
  void WriteTone(const char* name, double hertz, double seconds) {
    const std::vector<std::int16_t> tone = Tone(hertz, seconds);
    ASSERT_NE(soundAppendRawToWaveFile(tone.data(), static_cast<std::uint32_t>(tone.size() * 2), name, 1), 0u);
  }
  // Moves the clock in steps, running the event loop and rendering the mix
  // of each step; the left channel of what was rendered.
  static std::vector<std::int16_t> Advance(double seconds, double step = 0.05) {
    std::vector<std::int16_t> left;
    for (double done = 0; done < seconds - 1e-9; done += step) {
      gNow += std::chrono::duration_cast<cfhost::Clock::duration>(std::chrono::duration<double>(step));
      RunCurrentEventLoop(kEventDurationNoWait);
      std::vector<std::int16_t> frames(static_cast<std::size_t>(step * kRate) * 2);
      SndHostRender(frames.data(), frames.size() / 2);
      for (std::size_t i = 0; i < frames.size(); i += 2) left.push_back(frames[i]);
    }
    return left;
  }
  // A path the caller's buffer holds, as the game passes them.
  static std::vector<char> Path(const std::string& text) { return std::vector<char>(text.begin(), text.end() + 1); }

  frametest::AppFolder folder_;
};

TEST_F(SoundStreamTest, AStreamPlaysItsLengthOnceAndAFinishedOneDoesNotRestart) {
  std::vector<char> path = Path("STREAM_A.WAV");
  _SOUND* sound = soundPlayStream(path.data());
  ASSERT_NE(sound, nullptr);
  EXPECT_STREQ(path.data(), "stream_a.wav") << "the caller's path is lowered";
  EXPECT_EQ(soundStatus(sound), soundstatus::kPlaying);
  EXPECT_NEAR(ToneFrequency(Advance(0.5)), 1000.0, 50.0);
  EXPECT_NEAR(soundGetPos(sound), 500, 60);
  Advance(0.7);
  EXPECT_EQ(soundStatus(sound), soundstatus::kDone);
  EXPECT_EQ(soundResume(sound), 1);
  EXPECT_EQ(soundStatus(sound), soundstatus::kDone) << "played once, it stays finished";
  EXPECT_EQ(ToneFrequency(Advance(0.5)), 0.0) << "nothing plays again";
  EXPECT_EQ(soundFree(sound), 1);
  EXPECT_EQ(soundFree(nullptr), 0);
}

TEST_F(SoundStreamTest, ASecondStreamPausesTheFirstWhichResumesWhereItStopped) {
  std::vector<char> first = Path("stream_a.wav");
  std::vector<char> second = Path("stream_b.wav");
  _SOUND* a = soundPlayStream(first.data());
  ASSERT_NE(a, nullptr);
  Advance(0.4);
  _SOUND* b = soundPlayStream(second.data());
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(soundStatus(a), soundstatus::kStopped);
  const std::int32_t stoppedAt = soundGetPos(a);
  EXPECT_NEAR(stoppedAt, 400, 60);
  EXPECT_NEAR(ToneFrequency(Advance(0.3)), 500.0, 30.0) << "only the second plays";
  EXPECT_EQ(soundGetPos(a), stoppedAt);
  EXPECT_EQ(soundPause(b), 1);
  EXPECT_EQ(soundStatus(b), soundstatus::kStopped);
  EXPECT_EQ(soundResume(a), 1);
  EXPECT_EQ(soundStatus(a), soundstatus::kPlaying);
  EXPECT_NEAR(ToneFrequency(Advance(0.3)), 1000.0, 50.0);
  EXPECT_NEAR(soundGetPos(a), stoppedAt + 300, 60) << "it went on where it stopped";
  EXPECT_EQ(soundFree(b), 1);
  EXPECT_EQ(soundFree(a), 1);
}

TEST_F(SoundStreamTest, OnlyWaveFilesPlayAndAMissingOneNeverDoes) {
  std::vector<char> mp3 = Path("Voice.MP3");
  EXPECT_EQ(soundPlayStream(mp3.data()), nullptr);
  EXPECT_STREQ(mp3.data(), "voice.mp3");
  EXPECT_EQ(soundPlayStream(nullptr), nullptr);
  std::vector<char> missing = Path("stream_none.wav");
  _SOUND* sound = soundPlayStream(missing.data());
  ASSERT_NE(sound, nullptr) << "a sound without a stream";
  EXPECT_EQ(soundStatus(sound), soundstatus::kNone);
  EXPECT_EQ(soundGetPos(sound), 0);
  EXPECT_EQ(soundFree(sound), 1);
  EXPECT_EQ(soundStatus(nullptr), soundstatus::kNone);
  EXPECT_EQ(soundGetPos(nullptr), 0);
}

TEST_F(SoundStreamTest, WithoutSoundEveryCallIsANoOpButTheWritersWrite) {
  soundShutdown();
  std::vector<char> path = Path("stream_a.wav");
  EXPECT_EQ(soundPlayStream(path.data()), nullptr);
  EXPECT_EQ(soundReleaseControl(), 1);
  EXPECT_EQ(soundReacquireControl(), 1);
  const std::uint8_t bytes[4] = {1, 2, 3, 4};
  std::int32_t word = 0;
  EXPECT_EQ(soundAppendMP3ToWaveFile(bytes, 4, "voice.mp3", &word), -1);
  EXPECT_EQ(makeWaveFileHeader(bytes, 4, bytes), nullptr);
  EXPECT_EQ(soundAppendRawToWaveFile(bytes, 4, "raw.wav", 1), 48u) << "raw samples are written without sound";
  // A driver that will not open, twice: no sound at all.
  soundSetDeviceCalls({[](Wyndle::HDIGDRIVER*, void**, Wyndle::S32, void*) { return Wyndle::S32{-1}; }});
  EXPECT_EQ(soundInit(1), 0);
  EXPECT_EQ(g_nSoundService, 0);
  EXPECT_EQ(soundPlayStream(path.data()), nullptr);
  soundSetDeviceCalls({});
}

TEST_F(SoundStreamTest, TheCleanUpTakesTheStreamFilesOnly) {
  for (const char* name : {"stream_1.wav", "stream_x.wav", "stream.wav", "other.wav", "stream_1.txt"}) {
    folder_.Write(std::string("Data/users/") + name, "x");
  }
  soundCleanupStreamFiles("users");
  std::vector<std::string> left;
  for (const auto& entry : std::filesystem::directory_iterator(folder_.Data() / "users")) {
    left.push_back(entry.path().filename().string());
  }
  std::sort(left.begin(), left.end());
  EXPECT_EQ(left, (std::vector<std::string>{"other.wav", "stream.wav", "stream_1.txt"}));
  soundCleanupStreamFiles(nullptr);
}

TEST_F(SoundStreamTest, TheWaveImageOfRawSamplesAndMp3Portions) {
  const std::vector<std::int16_t> tone = Tone(440, 0.1);
  const std::uint32_t size = static_cast<std::uint32_t>(tone.size() * 2);
  std::uint8_t format[16] = {};
  storeLittle16(format, 1);
  storeLittle16(format + 2, 1);
  storeLittle32(format + 4, kRate);
  storeLittle32(format + 8, kRate * 2);
  storeLittle16(format + 12, 2);
  storeLittle16(format + 14, 16);
  auto* image = static_cast<std::uint8_t*>(makeWaveFileHeader(tone.data(), size, format));
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(image), 4), "RIFF");
  EXPECT_EQ(loadLittle32(image + 4), size + 36);
  EXPECT_EQ(loadLittle32(image + 40), size);
  EXPECT_EQ(std::memcmp(image + 44, tone.data(), size), 0) << "every sample kept";
  EXPECT_EQ(soundAppendWaveToWaveFile(image, size + 44, "image.wav"), size + 44) << "the writer takes it";
  AIL_mem_free_lock(image);

  const std::filesystem::path mp3 = folder_.Root() / "tone.mp3";
  ASSERT_EQ(std::system(("ffmpeg -nostdin -v error -y -f lavfi -i sine=frequency=440:sample_rate=22050:duration=1 "
                         "-c:a libmp3lame '" + mp3.string() + "'").c_str()),
            0);
  const std::string bytes = frametest::ReadFile(mp3);
  std::int32_t word = 0;
  const std::int32_t duration =
      soundAppendMP3ToWaveFile(bytes.data(), static_cast<std::uint32_t>(bytes.size()), "voice.mp3", &word);
  EXPECT_NEAR(duration, 1000, 100);
  EXPECT_EQ(word, 500);
  soundAppendMP3ToWaveFile(bytes.data(), static_cast<std::uint32_t>(bytes.size()), "voice.mp3", &word);
  EXPECT_EQ(std::filesystem::file_size(folder_.Data() / "voice.mp3"), 2 * bytes.size()) << "appended";
}

// A stream played out through SDL's disk driver: the file sox reads holds
// the stream's whole second and its tone.
class RecordedSoundStreamTest : public testing::Test {
 protected:
  void SetUp() override {
    file_ = std::filesystem::temp_directory_path() / ("frame-stream-" + std::to_string(getpid()) + ".raw");
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", file_.c_str(), 1);
    // The disk driver sleeps a whole buffer's time after each buffer; a
    // short sleep keeps the file ahead of the clock on a loaded machine.
    setenv("SDL_DISKAUDIODELAY", "5", 1);
    ASSERT_TRUE(PlayOut()) << "the sounds of earlier tests end";
    ASSERT_EQ(soundInit(1), 1);
  }
  void TearDown() override {
    soundShutdown();
    unsetenv("SDL_AUDIODRIVER");
    unsetenv("SDL_DISKAUDIOFILE");
    unsetenv("SDL_DISKAUDIODELAY");
    std::filesystem::remove(file_);
  }
  // Runs the event loop until the last sound channel has gone, which closes
  // the output and its file; false after a generous deadline.
  static bool PlayOut() {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (std::chrono::steady_clock::now() < deadline) {
      RunCurrentEventLoop(0.05);
      if (SndHostUseDeviceOutput() == noErr) return true;
    }
    return false;
  }
  std::filesystem::path file_;
  frametest::AppFolder folder_;
};

TEST_F(RecordedSoundStreamTest, AStreamReachesTheDeviceWhole) {
  const std::vector<std::int16_t> tone = Tone(1000, 1.0);
  ASSERT_NE(soundAppendRawToWaveFile(tone.data(), static_cast<std::uint32_t>(tone.size() * 2), "stream_r.wav", 1), 0u);
  std::vector<char> path{'s', 't', 'r', 'e', 'a', 'm', '_', 'r', '.', 'w', 'a', 'v', '\0'};
  _SOUND* sound = soundPlayStream(path.data());
  ASSERT_NE(sound, nullptr);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (soundStatus(sound) == soundstatus::kPlaying && std::chrono::steady_clock::now() < deadline) {
    RunCurrentEventLoop(0.05);
  }
  EXPECT_EQ(soundStatus(sound), soundstatus::kDone);
  soundFree(sound);
  soundShutdown();
  ASSERT_TRUE(PlayOut());
  const std::string statistics =
      soxtest::SoxStatistics(file_, "remix 1 silence 1 0.001 0.5% reverse silence 1 0.001 0.5% reverse");
  ASSERT_FALSE(statistics.empty());
  EXPECT_NEAR(soxtest::StatisticValue(statistics, "Length (seconds)"), 1.0, 0.1) << statistics;
  EXPECT_NEAR(soxtest::StatisticValue(statistics, "Rough   frequency"), 1000, 100) << statistics;
}

}  // namespace
