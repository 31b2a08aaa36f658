#include "CSoundMixer.h"

// No mixer exists until the sound library makes them, so there is no
// channel to pause or resume.
std::int32_t CSoundMixer::PauseAllMixers() { return 0; }

void CSoundMixer::ResumeAllMixers() {}
