/*
 * Keeps about a second of a movie's decoded sound queued on its channel. Start opens the channel
 * and seeks, then Feed has to be called again and again to free heard blocks and queue new ones.
 * The channel's callback only raises an atomic count, which Feed compares with its own count of
 * freed blocks.
 */
#include "movie_sound.h"

#include "SoundOutput.h"

namespace qthost {

namespace {

// Two commands a block; the channel's queue holds 128.
constexpr std::size_t kMaxQueuedBlocks = 56;

}  // namespace

void MovieSound::Start(MovieMedia& media, double seconds) {
  Stop();
  if (!media.HasSound()) return;
  if (SndNewChannel(&mChannel, sampledSynth, initStereo, BlockPlayed) != noErr) {
    mChannel = nullptr;
    return;
  }
  mRate = SndHostOutputRate();
  media.SeekSound(seconds);
  Feed(media);
}

void MovieSound::Feed(MovieMedia& media) {
  if (mChannel == nullptr) return;
  const std::uint64_t played = mBlocksPlayed.load();
  // Both counts run from Start and blocks play in order, so with 5 played and 3 freed the two
  // oldest go.
  while (mBlocksFreed < played && !mBlocks.empty()) {
    mFramesQueued -= mBlocks.front()->header.numFrames;
    mBlocks.pop_front();
    ++mBlocksFreed;
  }
  // At 44100 Hz the lead is 44100 frames. It is tested before each block is added, so the last
  // block may overshoot it.
  const auto lead = static_cast<std::uint64_t>(kLeadSeconds * mRate);
  while (!mEnded && mFramesQueued < lead && mBlocks.size() < kMaxQueuedBlocks) {
    auto block = std::make_unique<Block>();
    if (!media.NextSound(mRate, &block->frames)) {
      mEnded = true;
      break;
    }
    // An empty piece is not the end of the sound; only a false result is.
    if (block->frames.empty()) continue;
    if (!QueueBlock(std::move(block))) break;
  }
}

bool MovieSound::QueueBlock(std::unique_ptr<Block> block) {
  ExtSoundHeader& header = block->header;
  // The queued command points at this header and these samples. Both stay put when the owning
  // pointer moves into the deque.
  header.samplePtr = block->frames.data();
  header.numChannels = 2;
  // The rate is 16.16 fixed point: 44100 becomes 0xAC440000.
  header.sampleRate = mRate << 16;
  header.encode = extSH;
  header.numFrames = static_cast<std::uint32_t>(block->frames.size() / 2);
  header.sampleSize = 16;
  const SndCommand play{bufferCmd, 0, reinterpret_cast<intptr_t>(&header)};
  if (SndDoCommand(mChannel, &play, true) != noErr) return false;
  mFramesQueued += header.numFrames;
  mBlocks.push_back(std::move(block));
  // The block is counted as heard when the queue gets past it.
  const SndCommand heard{callBackCmd, 0, reinterpret_cast<intptr_t>(this)};
  return SndDoCommand(mChannel, &heard, true) == noErr;
}

void MovieSound::BlockPlayed(SndChannelPtr, SndCommand* command) {
  if (command->cmd != callBackCmd) return;
  reinterpret_cast<MovieSound*>(command->param2)->mBlocksPlayed.fetch_add(1);
}

void MovieSound::Stop() {
  // Disposal waits for a procedure that runs; after it no block is read.
  if (mChannel != nullptr) SndDisposeChannel(mChannel);
  mChannel = nullptr;
  mBlocks.clear();
  // A count left from an old channel would make Feed free blocks of the next one too early or too
  // late.
  mBlocksFreed = 0;
  mFramesQueued = 0;
  mBlocksPlayed.store(0);
  mEnded = false;
}

}  // namespace qthost
