// The system beep: an 880 Hz tone on a channel that disposes of itself.
#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "Sound.h"

namespace {

constexpr uint32_t kBeepRate = 22050;
constexpr double kBeepHz = 880.0;
constexpr double kLoudness = 0.4;
constexpr size_t kRampFrames = 220;  // 10 ms in and out, so the tone starts and ends without a click

// A second of the tone; a beep plays the first part of it.
const std::vector<int16_t>& Tone() {
  static const std::vector<int16_t> tone = [] {
    std::vector<int16_t> samples(kBeepRate);
    for (size_t i = 0; i < samples.size(); ++i) {
      samples[i] = static_cast<int16_t>(32767 * kLoudness * std::sin(2 * std::numbers::pi * kBeepHz * i / kBeepRate));
    }
    return samples;
  }();
  return tone;
}

// Each beep's header and ramped samples, freed with its channel.
struct Beep {
  std::vector<int16_t> samples;
  ExtSoundHeader header{};
};

void BeepDone(SndChannelPtr channel, SndCommand* command) {
  if (command->cmd != callBackCmd) return;
  delete reinterpret_cast<Beep*>(command->param2);
  SndDisposeChannel(channel);
}

}  // namespace

void SysBeep(int16_t duration) {
  const size_t frames = std::clamp<size_t>(static_cast<size_t>(std::max<int16_t>(duration, 0)) * kBeepRate / 60,
                                           kBeepRate / 20, kBeepRate);
  auto* beep = new Beep;
  beep->samples.assign(Tone().begin(), Tone().begin() + static_cast<std::ptrdiff_t>(frames));
  for (size_t i = 0; i < kRampFrames; ++i) {
    const double gain = static_cast<double>(i) / kRampFrames;
    beep->samples[i] = static_cast<int16_t>(beep->samples[i] * gain);
    beep->samples[frames - 1 - i] = static_cast<int16_t>(beep->samples[frames - 1 - i] * gain);
  }
  beep->header.samplePtr = beep->samples.data();
  beep->header.numChannels = 1;
  beep->header.sampleRate = kBeepRate << 16;
  beep->header.encode = extSH;
  beep->header.numFrames = static_cast<uint32_t>(frames);
  beep->header.sampleSize = 16;
  SndChannelPtr channel = nullptr;
  if (SndNewChannel(&channel, sampledSynth, initStereo, BeepDone) != noErr) {
    delete beep;
    return;
  }
  const SndCommand play{bufferCmd, 0, reinterpret_cast<intptr_t>(&beep->header)};
  const SndCommand done{callBackCmd, 0, reinterpret_cast<intptr_t>(beep)};
  if (SndDoImmediate(channel, &play) != noErr || SndDoCommand(channel, &done, true) != noErr) {
    SndDisposeChannel(channel);
    delete beep;
  }
}
