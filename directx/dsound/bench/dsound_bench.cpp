// One second of audio from 32 sounds, 16 looping and 16 streamed, played
// through DirectSound buffers and, for comparison, queued on the mixer
// directly. The output is rendered on the benchmark's thread, which then
// runs the completion callbacks as the sound thread would; the
// "allocations" counter is what that thread allocated while rendering.
// Both sides play the same samples for the whole second (the streams are
// refilled after every 10 ms chunk on both), so their "level" counters,
// the mean magnitude of the output, are equal.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

#include "SoundOutput.h"
#include "VxnDirectSound.h"

namespace {

using namespace Vexilon;

constexpr uint32_t kRate = 44100;
constexpr size_t kChunkFrames = kRate / 100;  // 10 ms
constexpr DWORD kChunkBytes = kChunkFrames * 2;  // of the mono 16-bit sounds
constexpr int kSounds = 16;                   // of each kind

thread_local bool tRendering = false;
std::atomic<long> gRenderAllocations{0};

// Renders 10 ms; returns the sum of its samples' magnitudes.
long RenderChunk() {
  static int16_t frames[2 * kChunkFrames];
  tRendering = true;
  SndHostRender(frames, kChunkFrames);
  tRendering = false;
  long sounding = 0;
  for (const int16_t sample : frames) sounding += std::abs(sample);
  return sounding;
}

std::vector<int16_t> Noise(size_t frames) {
  std::vector<int16_t> samples(frames);
  for (size_t i = 0; i < frames; ++i) samples[i] = static_cast<int16_t>((i * 7919) % 2000 - 1000);
  return samples;
}

IDirectSoundBuffer* MakeBuffer(ImpDirectSound& sound, DWORD bytes) {
  WAVEFORMATEX format{WAVE_FORMAT_PCM, 1, kRate, kRate * 2, 2, 16, 0};
  _DSBUFFERDESC description{sizeof description, 0, bytes, 0, &format, GUID_NULL};
  IDirectSoundBuffer* buffer = nullptr;
  sound.CreateSoundBuffer(&description, &buffer, nullptr);
  return buffer;
}

void WriteAt(IDirectSoundBuffer* buffer, DWORD offset, DWORD bytes, const int16_t* samples, DWORD flags = 0) {
  void* first = nullptr;
  void* second = nullptr;
  DWORD firstSize = 0;
  DWORD secondSize = 0;
  if (buffer->Lock(offset, bytes, &first, &firstSize, &second, &secondSize, flags) != DS_OK) return;
  std::memcpy(first, samples, firstSize);
  if (secondSize != 0) std::memcpy(second, reinterpret_cast<const uint8_t*>(samples) + firstSize, secondSize);
  buffer->Unlock(first, firstSize, second, secondSize);
}

void BM_DirectSoundBuffers(benchmark::State& state) {
  SndHostUseRenderedOutput(kRate);
  const std::vector<int16_t> noise = Noise(kRate / 5);  // 0.2 s
  const auto bytes = static_cast<DWORD>(noise.size() * 2);
  gRenderAllocations = 0;
  long sounding = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto* sound = new ImpDirectSound;
    sound->AddRef();
    std::vector<IDirectSoundBuffer*> looping;
    std::vector<IDirectSoundBuffer*> streamed;
    for (int i = 0; i < kSounds; ++i) {
      looping.push_back(MakeBuffer(*sound, bytes));
      WriteAt(looping.back(), 0, bytes, noise.data());
      streamed.push_back(MakeBuffer(*sound, bytes));
      WriteAt(streamed.back(), 0, bytes / 2, noise.data());  // half ahead; the rest comes as it plays
    }
    // Where the streams are in the noise: they play it on, as the mixer's
    // own streams below do.
    DWORD streamedTo = bytes / 2;
    state.ResumeTiming();
    for (IDirectSoundBuffer* buffer : looping) buffer->Play(0, 0, DSBPLAY_LOOPING);
    for (IDirectSoundBuffer* buffer : streamed) buffer->Play(0, 0, 0);
    for (int chunk = 0; chunk < 100; ++chunk) {
      sounding += RenderChunk();
      const int16_t* next = noise.data() + streamedTo / 2;
      for (IDirectSoundBuffer* buffer : streamed) WriteAt(buffer, 0, kChunkBytes, next, DSBLOCK_FROMWRITECURSOR);
      streamedTo = (streamedTo + kChunkBytes) % bytes;
    }
    state.PauseTiming();
    for (IDirectSoundBuffer* buffer : looping) buffer->Release();
    for (IDirectSoundBuffer* buffer : streamed) buffer->Release();
    sound->Release();
    state.ResumeTiming();
  }
  state.counters["allocations"] = static_cast<double>(gRenderAllocations.load());
  // The mean magnitude of the output samples: nonzero when the sounds play.
  state.counters["level"] = static_cast<double>(sounding) / static_cast<double>(state.iterations() * 200 * kChunkFrames);
}
BENCHMARK(BM_DirectSoundBuffers)->Unit(benchmark::kMillisecond);

// A stream of the noise, block after block, from its start and round.
struct Stream {
  const std::vector<int16_t>* noise;
  size_t offset;  // in bytes
};

bool FillBlock(void* block, unsigned long size, void* user) {
  auto& stream = *static_cast<Stream*>(user);
  std::memcpy(block, reinterpret_cast<const uint8_t*>(stream.noise->data()) + stream.offset, size);
  stream.offset = (stream.offset + size) % (stream.noise->size() * 2);
  return true;
}

void BM_MixerDirectly(benchmark::State& state) {
  SndHostUseRenderedOutput(kRate);
  const std::vector<int16_t> noise = Noise(kRate / 5);
  gRenderAllocations = 0;
  long sounding = 0;
  for (auto _ : state) {
    state.PauseTiming();
    CSoundMixer mixer(2000, 22050, false, 0, true);
    mixer.InitialiseChannels();
    std::vector<QueuedSound> records(2 * kSounds);
    // Each sound has memory of its own, as each DirectSound buffer has.
    std::vector<std::vector<int16_t>> sounds(kSounds, noise);
    std::vector<std::vector<int16_t>> rings(kSounds, std::vector<int16_t>(16 * kChunkFrames));
    std::vector<Stream> streams(kSounds, Stream{&noise, 0});
    state.ResumeTiming();
    // The channel settings a DirectSound buffer without 3D control has.
    for (unsigned long channel = 0; channel < 2 * kSounds; ++channel) {
      mixer.SetChannelOptions(channel, 0, true);
      mixer.SetChannelFrequency(channel, 0, true);
    }
    for (int i = 0; i < kSounds; ++i) {
      mixer.AddWaveToChannel(i, sounds[i].data(), noise.size() * 2, 1, 16, kRate, nullptr,
                             SoundLoop{1, -1, 0, 0, 0, 0}, nullptr, &records[i], kSMNotificationNone, nullptr, 0);
      auto* streaming = new StreamingData{FillBlock, &streams[i], 0, 0, 1};
      mixer.AddWaveToChannel(kSounds + i, rings[i].data(), kChunkBytes, 1, 16, kRate, nullptr,
                             SoundLoop{1, 0, 0, 0, 0, 0}, streaming, &records[kSounds + i], kSMNotificationNone,
                             nullptr, 0);
    }
    for (int chunk = 0; chunk < 100; ++chunk) {
      sounding += RenderChunk();
      // The main thread's housekeeping refills the streams' rings after each
      // chunk, as the DirectSound side refills its streamed buffers; without
      // it a stream falls silent once its ring of 16 blocks has played.
      for (int i = 0; i < kSounds; ++i) mixer.UpdateChannelQueue(kSounds + i);
    }
    state.PauseTiming();
    mixer.TerminateChannels();
    state.ResumeTiming();
  }
  state.counters["allocations"] = static_cast<double>(gRenderAllocations.load());
  // The mean magnitude of the output samples: nonzero when the sounds play.
  state.counters["level"] = static_cast<double>(sounding) / static_cast<double>(state.iterations() * 200 * kChunkFrames);
}
BENCHMARK(BM_MixerDirectly)->Unit(benchmark::kMillisecond);

}  // namespace

// Counts what the rendering thread allocates. (GCC takes the free of the
// replaced operator delete for a mismatch with the operator new it pairs.)
void* operator new(std::size_t size) {
  if (tRendering) ++gRenderAllocations;
  if (void* block = std::malloc(size == 0 ? 1 : size)) return block;
  throw std::bad_alloc();
}
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void operator delete(void* block) noexcept { std::free(block); }
void operator delete(void* block, std::size_t) noexcept { std::free(block); }
#pragma GCC diagnostic pop

BENCHMARK_MAIN();
