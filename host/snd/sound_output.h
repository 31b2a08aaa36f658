// The one output of the sound channels: the table of live channels, the
// mixing of them all, and the device or the caller that takes the mix.
#pragma once

#include <array>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

#include "Sound.h"
#include "audio_device.h"
#include "sound_channel.h"

namespace sndhost {

class Output {
 public:
  static Output& Instance();

  OSErr NewChannel(SndChannelPtr* channel, bool interpolate, SndCallBackUPP procedure);
  OSErr DisposeChannel(SndChannelPtr channel);
  OSErr DoCommand(SndChannelPtr channel, const SndCommand& command, bool noWait);
  OSErr DoImmediate(SndChannelPtr channel, const SndCommand& command);

  OSErr UseRendered(uint32_t sampleRate);
  OSErr UseDevice();
  bool IsRendered();
  uint32_t Rate();

  // Mixes frameCount frames into `frames`; the device's thread calls it too.
  void Render(int16_t* frames, size_t frameCount);

 private:
  static constexpr size_t kChunkFrames = 256;
  static constexpr uint32_t kDeviceRate = 44100;

  Output() = default;
  bool OnMixingThread() const;
  void MixChunk(std::unique_lock<std::mutex>& lock, size_t frameCount);
  void MixChannel(std::unique_lock<std::mutex>& lock, SndChannel* channel, size_t frameCount);
  // Works through the queue until a block plays or nothing is left to do;
  // false when the channel was freed by its own procedure.
  bool RunQueue(std::unique_lock<std::mutex>& lock, SndChannel* channel);
  void CallProcedure(std::unique_lock<std::mutex>& lock, SndChannel* channel, const SndCommand& command);
  bool HasChannel(SndChannelPtr channel) const;
  void RemoveChannel(SndChannelPtr channel);
  void CloseDeviceWhenUnused();

  // Taken by the threads that open and close the device, never by the
  // mixing thread, always before `mutex_`.
  std::mutex deviceMutex_;
  AudioDevice device_;
  bool rendered_ = false;
  uint32_t rate_ = kDeviceRate;

  // Guards the channels and the mixing state.
  std::mutex mutex_;
  std::condition_variable changed_;  // queue room made, a procedure returned
  size_t waiters_ = 0;
  std::vector<SndChannel*> channels_;  // freed slots are null
  size_t liveChannels_ = 0;
  std::thread::id mixingThread_;
  std::array<float, 2 * kChunkFrames> mix_{};

  // One render at a time.
  std::mutex renderMutex_;
};

}  // namespace sndhost
