/*
 * Keeps a channel's command queue as a ring and resamples its playing block into a shared float
 * mix. Execute changes the channel's state, and a buffer command goes on to StartBlock, which
 * copies the header's fields and sets the step. MixPlayingBlock then picks the MixSpan instance
 * for the block's format and advances position by that step. Callers hold the output's lock
 * throughout, and callback commands are handled outside Execute.
 */
#include "sound_channel.h"

namespace sndhost {

bool IsPlayableHeader(const ExtSoundHeader& header) {
  return header.samplePtr != nullptr && header.encode == extSH && (header.numChannels == 1 || header.numChannels == 2) &&
         (header.sampleSize == 8 || header.sampleSize == 16) && header.sampleRate != 0;
}

namespace {

constexpr float kToUnit16 = 1.0f / 32768.0f;
constexpr float kToUnit8 = 1.0f / 128.0f;
constexpr float kFractionScale = 1.0f / 4294967296.0f;

template <uint32_t Bits>
float SampleAt(const uint8_t* samples, size_t index) {
  if constexpr (Bits == 16) {
    return static_cast<float>(reinterpret_cast<const int16_t*>(samples)[index]) * kToUnit16;
  } else {
    return static_cast<float>(static_cast<int>(samples[index]) - 128) * kToUnit8;
  }
}

// The left and right samples of one frame; a mono frame feeds both sides.
template <uint32_t Bits, uint32_t Channels>
void FrameAt(const uint8_t* samples, size_t frame, float& left, float& right) {
  left = SampleAt<Bits>(samples, frame * Channels);
  right = Channels == 2 ? SampleAt<Bits>(samples, frame * Channels + 1) : left;
}

// Stops at the end of the block or of the request, whichever comes first, and leaves position
// where the next call goes on. It adds to the mix, so the buffer must already hold silence or
// other channels' sound.
template <uint32_t Bits, uint32_t Channels, bool Interpolate>
size_t MixSpan(const Block& block, uint64_t& position, uint64_t step, float leftGain, float rightGain, float* mix,
               size_t frameCount) {
  const uint64_t end = static_cast<uint64_t>(block.frames) << 32;
  // Wraps round for a block of no frames, but the loop below does not run then.
  const uint32_t lastFrame = block.frames - 1;
  size_t mixed = 0;
  for (; mixed < frameCount && position < end; ++mixed, position += step) {
    const uint32_t frame = static_cast<uint32_t>(position >> 32);
    float left, right;
    FrameAt<Bits, Channels>(block.samples, frame, left, right);
    if constexpr (Interpolate) {
      float nextLeft, nextRight;
      // The last frame has no successor and is blended with itself, which avoids reading past the
      // samples.
      FrameAt<Bits, Channels>(block.samples, frame < lastFrame ? frame + 1 : frame, nextLeft, nextRight);
      // The low 32 bits are the way to the next frame: position 0x180000000 is frame 1.5, so
      // samples 0.2 and 0.6 give 0.4.
      const float fraction = static_cast<float>(position & 0xFFFFFFFFu) * kFractionScale;
      left += (nextLeft - left) * fraction;
      right += (nextRight - right) * fraction;
    }
    mix[2 * mixed] += left * leftGain;
    mix[2 * mixed + 1] += right * rightGain;
  }
  return mixed;
}

template <bool Interpolate>
size_t MixSpanOfFormat(const Block& block, uint64_t& position, uint64_t step, float leftGain, float rightGain,
                       float* mix, size_t frameCount) {
  const bool stereo = block.channels == 2;
  if (block.bits == 16) {
    return stereo ? MixSpan<16, 2, Interpolate>(block, position, step, leftGain, rightGain, mix, frameCount)
                  : MixSpan<16, 1, Interpolate>(block, position, step, leftGain, rightGain, mix, frameCount);
  }
  return stereo ? MixSpan<8, 2, Interpolate>(block, position, step, leftGain, rightGain, mix, frameCount)
                : MixSpan<8, 1, Interpolate>(block, position, step, leftGain, rightGain, mix, frameCount);
}

}  // namespace
}  // namespace sndhost

SndChannel::SndChannel(SndCallBackUPP procedure, bool interpolate, uint32_t outputRate)
    : procedure(procedure), interpolate(interpolate), outputRate(outputRate) {}

// The queue must not be full, or the oldest command is overwritten. With queueHead 126 and 3
// commands queued, the new one goes to slot 129 % 128 = 1.
void SndChannel::Enqueue(const SndCommand& command) {
  queue[(queueHead + queuedCount) % kQueueLength] = command;
  ++queuedCount;
}

// The queue must not be empty: queuedCount is unsigned and would wrap.
SndCommand SndChannel::Dequeue() {
  const SndCommand command = queue[queueHead];
  queueHead = (queueHead + 1) % kQueueLength;
  --queuedCount;
  return command;
}

void SndChannel::Execute(const SndCommand& command) {
  switch (command.cmd) {
    case quietCmd:
      playing = false;
      // Also drops a carried fraction, so the next block starts at its first frame.
      position = 0;
      break;
    case flushCmd:
      // queueHead may stay where it is, since slots are counted from it.
      queuedCount = 0;
      // The running procedure holds a pointer to callbackInFlight, so it can see this change.
      if (callbackRunning) callbackInFlight.cmd = nullCmd;
      break;
    case pauseCmd:
      queuePaused = true;
      break;
    case resumeCmd:
      queuePaused = false;
      break;
    case volumeCmd: {
      // For example, 0x00800100 gives left 256 / 256 = 1.0 and right 128 / 256 = 0.5.
      const auto levels = static_cast<uint32_t>(command.param2);
      leftGain = static_cast<float>(levels & 0xFFFFu) / 256.0f;
      rightGain = static_cast<float>(levels >> 16) / 256.0f;
      break;
    }
    case rateMultiplierCmd:
      rateMultiplier = static_cast<uint32_t>(command.param2);
      // Changes the speed of the block that plays now; StartBlock applies the same multiplier to
      // later ones.
      UpdateStep();
      break;
    case bufferCmd: {
      const auto* header = reinterpret_cast<const ExtSoundHeader*>(command.param2);
      if (header != nullptr && sndhost::IsPlayableHeader(*header)) StartBlock(*header);
      break;
    }
    default:
      break;
  }
}

void SndChannel::StartBlock(const ExtSoundHeader& header) {
  // A block that replaces one still playing starts from its beginning; one
  // that follows a block just finished takes over the fraction carried.
  if (playing) position = 0;
  block.samples = static_cast<const uint8_t*>(header.samplePtr);
  block.frames = header.numFrames;
  block.channels = header.numChannels;
  block.bits = header.sampleSize;
  block.rate = header.sampleRate;
  UpdateStep();
  // An empty block counts as finished at once, so the queue does not wait for it.
  playing = block.frames != 0;
}

// For example, 22,050 Hz at multiplier 0x10000 on a 44,100 Hz output gives 2^31, half a block
// frame per output frame.
void SndChannel::UpdateStep() {
  // rate (16.16) times multiplier (16.16) is a frequency scaled by 2^32.
  step = static_cast<uint64_t>(static_cast<double>(block.rate) * rateMultiplier / outputRate);
}

size_t SndChannel::MixPlayingBlock(float* mix, size_t frameCount) {
  const size_t mixed = interpolate ? sndhost::MixSpanOfFormat<true>(block, position, step, leftGain, rightGain, mix,
                                                                    frameCount)
                                   : sndhost::MixSpanOfFormat<false>(block, position, step, leftGain, rightGain, mix,
                                                                     frameCount);
  const uint64_t end = static_cast<uint64_t>(block.frames) << 32;
  // With 100 frames and a step of 1.5 from position 0, the last frame mixed is at 99 and position
  // ends at 100.5; 0.5 is carried into the next block.
  if (position >= end) {
    playing = false;
    position -= end;
  }
  return mixed;
}

void SndChannel::SettleWhenIdle() {
  if (!playing && QueueIsEmpty()) position = 0;
}
