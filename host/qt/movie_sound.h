// The sound of a playing movie: decoded pieces queued on a Sound Manager
// channel of the movie's own, a little ahead of when they are heard.
#pragma once

#include <atomic>
#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

#include "Sound.h"
#include "movie_media.h"

namespace qthost {

class MovieSound {
 public:
  // Seconds of sound kept queued ahead of what is heard.
  static constexpr double kLeadSeconds = 1.0;

  MovieSound() = default;
  ~MovieSound() { Stop(); }
  MovieSound(const MovieSound&) = delete;
  MovieSound& operator=(const MovieSound&) = delete;

  // Opens the channel and queues the media's sound from `seconds` on.
  // Without an output the movie plays silently.
  void Start(MovieMedia& media, double seconds);
  // Frees what has been heard and queues more, up to the lead.
  void Feed(MovieMedia& media);
  // Silences the channel at once and closes it.
  void Stop();

 private:
  struct Block {
    std::vector<std::int16_t> frames;  // stereo, interleaved
    ExtSoundHeader header{};
  };

  static void BlockPlayed(SndChannelPtr channel, SndCommand* command);
  bool QueueBlock(std::unique_ptr<Block> block);

  SndChannelPtr mChannel = nullptr;
  std::uint32_t mRate = 0;
  bool mEnded = false;
  std::deque<std::unique_ptr<Block>> mBlocks;  // queued, oldest first
  std::uint64_t mBlocksFreed = 0;
  std::uint64_t mFramesQueued = 0;  // of the blocks in mBlocks
  std::atomic<std::uint64_t> mBlocksPlayed{0};
};

}  // namespace qthost
