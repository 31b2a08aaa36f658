// One Sound Manager channel: its command queue, the block it plays and how
// that block is resampled and mixed. The output (sound_output.cpp) owns the
// channels and guards them with its lock; nothing here locks.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <thread>

#include "Sound.h"

namespace sndhost {

// The samples of one buffer command, read from its header when it acts.
struct Block {
  const uint8_t* samples = nullptr;
  uint32_t frames = 0;
  uint32_t channels = 1;
  uint32_t bits = 16;
  uint32_t rate = 0;  // Hz, 16.16
};

// Whether a header describes a block this layer can play.
bool IsPlayableHeader(const ExtSoundHeader& header);

}  // namespace sndhost

struct SndChannel {
  static constexpr size_t kQueueLength = 128;

  SndChannel(SndCallBackUPP procedure, bool interpolate, uint32_t outputRate);

  // The queue.
  bool QueueIsFull() const { return queuedCount == kQueueLength; }
  bool QueueIsEmpty() const { return queuedCount == 0; }
  void Enqueue(const SndCommand& command);
  SndCommand Dequeue();

  // Carries out a command other than a callback: at once for an immediate
  // command, when the queue gets to it for a queued one.
  void Execute(const SndCommand& command);

  // Adds up to frameCount frames of the playing block into `mix` (stereo
  // floats); returns how many were added. When the block runs out the
  // channel stops playing and keeps the fraction of a frame it had run past
  // the end, so that a block that follows at once continues without a seam.
  size_t MixPlayingBlock(float* mix, size_t frameCount);

  // Forgets a carried fraction once the channel has nothing left to do.
  void SettleWhenIdle();

  SndCallBackUPP procedure;
  bool interpolate;
  uint32_t outputRate;

  std::array<SndCommand, kQueueLength> queue{};
  size_t queueHead = 0;
  size_t queuedCount = 0;
  bool queuePaused = false;

  sndhost::Block block;
  bool playing = false;
  uint64_t position = 0;  // frames into the block, 32.32
  uint64_t step = 0;      // block frames per output frame, 32.32
  uint32_t rateMultiplier = 0x10000;
  float leftGain = 1.0f;
  float rightGain = 1.0f;

  // The callback command whose procedure runs now (with the output unlocked).
  SndCommand callbackInFlight{};
  bool callbackRunning = false;
  std::thread::id callbackThread;
  bool disposeWhenCallbackReturns = false;

 private:
  void StartBlock(const ExtSoundHeader& header);
  void UpdateStep();
};
