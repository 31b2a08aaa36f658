// The sound mixer. So far only the class-wide pause and resume that the
// application pause calls; the sound library makes the mixers.
#pragma once

#include <cstdint>

class CSoundMixer {
 public:
  // Pauses every channel of every mixer that is not paused yet; the first
  // Sound Manager error, else 0.
  static std::int32_t PauseAllMixers();
  // Resumes the channels that the last PauseAllMixers paused.
  static void ResumeAllMixers();
};
