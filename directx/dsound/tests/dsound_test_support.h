// DirectSound on the mixer's rendered output, with a timer clock that moves
// only when the test moves it: the mixer's play positions and the event
// loop's timers both follow it, and the mix is made only when the test
// renders it.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "CarbonEvents.h"
#include "SoundOutput.h"
#include "VxnDirectSound.h"
#include "VxnDirectSoundBuffer.h"
#include "fake_timer_clock.h"
#include "mixer_test_support.h"

namespace dsoundtest {

using namespace std::chrono_literals;
using namespace Vexilon;

constexpr uint32_t kRate = 44100;  // the rendered output's rate: one buffer sample per output frame
constexpr size_t kFramesPer10ms = kRate / 100;

// Each test program runs with a Preferences folder of its own, so that the
// registry the layer reads is the test's.
class PreferencesFolder : public ::testing::Environment {
 public:
  void SetUp() override {
    std::string pattern = (std::filesystem::temp_directory_path() / "dsound-prefs-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    mFolder = pattern;
    setenv("XDG_CONFIG_HOME", mFolder.c_str(), 1);
  }
  void TearDown() override {
    std::error_code ignored;
    std::filesystem::remove_all(mFolder, ignored);
  }

 private:
  std::string mFolder;
};

inline ::testing::Environment* const gPreferencesFolder = ::testing::AddGlobalTestEnvironment(new PreferencesFolder);

inline WAVEFORMATEX MonoFormat(uint32_t rate = kRate) {
  return WAVEFORMATEX{WAVE_FORMAT_PCM, 1, rate, rate * 2, 2, 16, 0};
}

// A 1 kHz sine at 44,100 Hz; 441 frames are ten whole periods, so a buffer
// of a multiple of them loops in phase.
inline std::vector<int16_t> Sine(size_t frames = 441) {
  std::vector<int16_t> samples(frames);
  for (size_t i = 0; i < frames; ++i) {
    samples[i] = static_cast<int16_t>(std::lround(12000 * std::sin(2 * M_PI * 1000.0 * i / kRate)));
  }
  return samples;
}

inline std::vector<int16_t> Ramp(size_t count, int16_t first = 1) {
  std::vector<int16_t> samples(count);
  for (size_t i = 0; i < count; ++i) samples[i] = static_cast<int16_t>(first + static_cast<int16_t>(i));
  return samples;
}

class DirectSoundTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(SndHostUseRenderedOutput(kRate), 0);
    mSound = new ImpDirectSound;
    mSound->AddRef();
  }
  void TearDown() override {
    for (IDirectSoundBuffer* buffer : mBuffers) buffer->Release();
    mSound->Release();
  }

  // A secondary buffer of 16-bit mono samples, kept until the test ends.
  IDirectSoundBuffer* MakeBuffer(DWORD bytes, DWORD flags = 0, WAVEFORMATEX format = MonoFormat()) {
    _DSBUFFERDESC description{sizeof description, flags, bytes, 0, &format, GUID_NULL};
    IDirectSoundBuffer* buffer = nullptr;
    EXPECT_EQ(mSound->CreateSoundBuffer(&description, &buffer, nullptr), DS_OK);
    if (buffer != nullptr) mBuffers.push_back(buffer);
    return buffer;
  }

  // Writes the samples at the offset through Lock and Unlock.
  static void Write(IDirectSoundBuffer* buffer, DWORD offset, const std::vector<int16_t>& samples) {
    void* first = nullptr;
    void* second = nullptr;
    DWORD firstSize = 0;
    DWORD secondSize = 0;
    const auto bytes = static_cast<DWORD>(samples.size() * sizeof(int16_t));
    ASSERT_EQ(buffer->Lock(offset, bytes, &first, &firstSize, &second, &secondSize, 0), DS_OK);
    std::memcpy(first, samples.data(), firstSize);
    if (secondSize != 0) std::memcpy(second, reinterpret_cast<const uint8_t*>(samples.data()) + firstSize, secondSize);
    ASSERT_EQ(buffer->Unlock(first, firstSize, second, secondSize), DS_OK);
  }

  static VxnDirectSoundBuffer& WorkerOf(IDirectSoundBuffer* buffer) {
    return dynamic_cast<BufferAdaptor&>(*buffer).Worker();
  }
  CSoundMixer& Mixer() { return *mSound->Worker().GetMixer(); }

  static DWORD Status(IDirectSoundBuffer* buffer) {
    DWORD status = 0xDEAD;
    buffer->GetStatus(&status);
    return status;
  }
  static DWORD PlayCursor(IDirectSoundBuffer* buffer) {
    DWORD play = 0xDEAD;
    buffer->GetCurrentPosition(&play, nullptr);
    return play;
  }

  // Renders 10 ms of output, then moves the clock by 10 ms and lets the
  // event loop's due timers fire.
  static std::vector<int16_t> Pass10ms() {
    std::vector<int16_t> left = soundtest::Render(kFramesPer10ms);
    cftest::FakeTimerClock::Advance(10ms);
    RunCurrentEventLoop(kEventDurationNoWait);
    return left;
  }

  cftest::FakeTimerClock mClock;
  ImpDirectSound* mSound = nullptr;
  std::vector<IDirectSoundBuffer*> mBuffers;
};

}  // namespace dsoundtest
