// A mixer on the rendered sound output, with a clock the test sets.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "CSoundMixer.h"
#include "SoundOutput.h"

namespace soundtest {

constexpr uint32_t kRate = 44100;

// Replaces the mixer's clock with a plain field, so time stands still until a test changes it and
// results do not hang on the machine's speed.
class TestMixer : public CSoundMixer {
 public:
  explicit TestMixer(unsigned long channels, bool swapYZ = false, bool lazy = true)
      : CSoundMixer(channels, 22050, swapYZ, 0, lazy) {}
  uint32_t now = 1000;

 protected:
  uint32_t CurrentTimeInMS() const override { return now; }
};

// Renders frames; returns one side (0 left, 1 right).
inline std::vector<int16_t> Render(size_t frames, int side = 0) {
  std::vector<int16_t> stereo(2 * frames);
  SndHostRender(stereo.data(), frames);
  std::vector<int16_t> one(frames);
  // Frames are interleaved left then right, so the right side of frame 3 is stereo[7].
  for (size_t i = 0; i < frames; ++i) one[i] = stereo[2 * i + side];
  return one;
}

// The second field is 0 here, where the looping tones of the tests pass -1.
inline SoundLoop Once() { return {1, 0, 0, 0, 0, 0}; }

class MixerTest : public ::testing::Test {
 protected:
  // A fatal failure in SetUp makes gtest skip the test body, so no test runs without the rendered
  // output.
  void SetUp() override { ASSERT_EQ(SndHostUseRenderedOutput(kRate), 0); }

  // Queues 16-bit samples on a channel.
  OSStatus Queue(CSoundMixer& mixer, unsigned long channel, std::vector<int16_t>& samples, unsigned long rate = kRate,
                 const SoundLoop& loop = Once(), SMNotification notification = kSMNotificationNone,
                 SoundCompletionProc callback = nullptr, void* userRef = nullptr, QueuedSound* record = nullptr,
                 unsigned long channels = 1) {
    // The length goes in bytes: 300 samples are passed as 600.
    return mixer.AddWaveToChannel(channel, samples.data(), samples.size() * sizeof(int16_t), channels, 16, rate,
                                  userRef, loop, nullptr, record, notification, callback, 0);
  }
};

}  // namespace soundtest
