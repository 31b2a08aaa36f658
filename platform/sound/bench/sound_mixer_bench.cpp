// Mixing 32 channels into one second of 44.1 kHz stereo: the time per
// iteration is the share of one core that the sound output needs.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "CSoundMixer.h"
#include "SoundOutput.h"

namespace {

constexpr uint32_t kOutputRate = 44100;
constexpr unsigned long kChannels = 32;

void MixThirtyTwoChannels(benchmark::State& state) {
  SndHostUseRenderedOutput(kOutputRate);
  CSoundMixer mixer(kChannels, 22050, false, 0, true);
  mixer.InitialiseChannels();
  // Half the channels mono at 22,050 Hz, half stereo at 44,100 Hz, all looping
  // from different places around the listener.
  std::vector<int16_t> mono(22050), stereo(2 * 44100);
  for (size_t i = 0; i < mono.size(); ++i) mono[i] = static_cast<int16_t>(8000 * std::sin(i * 0.05));
  for (size_t i = 0; i < stereo.size(); ++i) stereo[i] = static_cast<int16_t>(6000 * std::sin(i * 0.031));
  const SoundLoop forever{1, -1, 0, 0, 0, 0};
  for (unsigned long channel = 0; channel < kChannels; ++channel) {
    const bool isStereo = channel % 2 == 1;
    std::vector<int16_t>& data = isStereo ? stereo : mono;
    mixer.AddWaveToChannel(channel, data.data(), data.size() * sizeof(int16_t), isStereo ? 2 : 1, 16,
                           isStereo ? 44100 : 22050, nullptr, forever, nullptr, nullptr, kSMNotificationNone, nullptr,
                           0);
    mixer.SetChannelDistanceMin(channel, 1, true);
    mixer.SetChannelDistanceMax(channel, 100, true);
    const float angle = static_cast<float>(channel) * 0.4f;
    mixer.SetChannelPositionCartesian(channel, {5 * std::cos(angle), 0, 5 * std::sin(angle)}, true);
    mixer.SetChannelFrequency(channel, isStereo ? 44100 : 24000, true);
  }
  std::vector<int16_t> second(2 * kOutputRate);
  for (auto _ : state) {
    SndHostRender(second.data(), kOutputRate);
    benchmark::DoNotOptimize(second.data());
  }
  mixer.TerminateChannels();
}
BENCHMARK(MixThirtyTwoChannels)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
