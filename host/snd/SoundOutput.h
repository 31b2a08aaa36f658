// Where the mix of the sound channels goes.
//
// By default the output is the audio device, through SDL: the first channel
// opens it at 44,100 Hz stereo and the last channel's disposal closes it;
// SDL's own thread mixes and calls the channels' procedures. When no device
// can be opened (no sound hardware, no sound server) the output falls back
// to SDL's silent "dummy" device, so that sounds still run their course.
// SDL_AUDIODRIVER picks the driver as usual ("disk" writes the raw mix to
// the file named by SDL_DISKAUDIOFILE).
//
// A rendered output has no device: the mix is made only when the caller asks
// for it with SndHostRender, on the caller's thread. Tests use it to check
// samples and to decide when blocks end.
#pragma once

#include <cstddef>
#include <cstdint>

#include "Sound.h"

// Chooses the output for the channels made from now on: paramErr while a
// channel exists (the output in use stays), else noErr.
OSErr SndHostUseRenderedOutput(uint32_t sampleRate);
OSErr SndHostUseDeviceOutput();

// Mixes frameCount stereo frames (left, right interleaved) into `frames` and
// advances every channel by that much; the procedures of callback commands
// reached on the way run on the calling thread. Only for a rendered output:
// on the device output it writes nothing and returns 0. Returns frameCount.
size_t SndHostRender(int16_t* frames, size_t frameCount);

// The output's sample rate in Hz: the rendered output's, or 44,100.
uint32_t SndHostOutputRate();
