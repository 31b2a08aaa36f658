// Sound Manager channels: each channel plays sampled sound from its own
// command queue, and the mix of every channel goes to one output (the audio
// device, or a caller that renders it; see SoundOutput.h).
//
// A channel works through its queue in order. A buffer command plays one
// block of samples and holds the queue until the block has played; a
// callback command calls the channel's procedure, on the output's mixing
// thread, when the queue gets to it. Immediate commands (SndDoImmediate) act
// at once, past the queue: a buffer command sent this way replaces whatever
// the channel plays. So "play a block now, then tell me when it is done" is an
// immediate buffer command followed by a queued callback command.
//
// The procedure runs with no lock of this layer held, so it may send commands
// to any channel, its own included.
#pragma once

#include <cstdint>

#include "MacTypes.h"

// Besides noErr and paramErr:
enum : OSErr {
  notEnoughHardwareErr = -201,  // no output could be opened
  queueFull = -203,             // SndDoCommand with noWait, or from the mixing thread
  badChannel = -205,            // a null channel
  badFormat = -206,             // a sound header this layer cannot play
};

// Command words. The commands a channel understands:
//   nullCmd            does nothing
//   quietCmd           stops the block that plays (the queue goes on)
//   flushCmd           drops every queued command (what plays goes on)
//   pauseCmd           holds the queue (the block that plays goes on)
//   resumeCmd          lets the queue go on
//   callBackCmd        calls the channel's procedure with the command
//   volumeCmd          param2 = (right << 16) | left, 0x100 = unity gain
//   bufferCmd          param2 = the ExtSoundHeader of the block to play
//   rateMultiplierCmd  param2 = 16.16 factor on the playback rate (0x10000 = 1)
enum : uint16_t {
  nullCmd = 0,
  quietCmd = 3,
  flushCmd = 4,
  pauseCmd = 11,
  resumeCmd = 12,
  callBackCmd = 13,
  volumeCmd = 46,
  bufferCmd = 81,
  rateMultiplierCmd = 86,
};

// param2 is pointer-sized here: buffer and callback commands carry addresses.
struct SndCommand {
  uint16_t cmd;
  int16_t param1;
  intptr_t param2;
};

// The sampled-sound header of a buffer command (encode = extSH). Samples are
// interleaved frames of numChannels (1 or 2) samples; 8-bit samples are
// unsigned with 128 as silence, 16-bit samples signed in the host's byte
// order. The header is read when the command acts; the samples must stay
// valid until the block has played or a quietCmd has returned.
struct ExtSoundHeader {
  const void* samplePtr;
  uint32_t numChannels;
  uint32_t sampleRate;  // Hz, 16.16 fixed point
  uint32_t loopStart;   // not used: a block plays once
  uint32_t loopEnd;
  uint8_t encode;
  uint8_t baseFrequency;
  uint32_t numFrames;
  uint16_t sampleSize;  // bits per sample: 8 or 16
};

enum : uint8_t { extSH = 0xFF };
enum : int16_t { sampledSynth = 5 };
enum : int32_t {
  initStereo = 0xC0,   // every channel mixes to the stereo output in any case
  initNoInterp = 0x04  // nearest sample instead of linear interpolation when resampling
};

using SndChannelPtr = struct SndChannel*;
using SndCallBackProcPtr = void (*)(SndChannelPtr channel, SndCommand* command);
using SndCallBackUPP = SndCallBackProcPtr;

inline SndCallBackUPP NewSndCallBackUPP(SndCallBackProcPtr procedure) { return procedure; }
inline void DisposeSndCallBackUPP(SndCallBackUPP) {}

// Makes a channel of the sampled-sound synthesiser (synth must be
// sampledSynth) whose callback commands call `procedure`. Opens the output
// when this is the first channel. notEnoughHardwareErr when no output can be
// opened, paramErr for another synthesiser or a null result pointer.
OSErr SndNewChannel(SndChannelPtr* channel, int16_t synth, int32_t init, SndCallBackUPP procedure);

// Stops the channel at once, drops its queue and frees it. When its procedure
// is running on another thread, waits for it to return; called from inside
// that procedure, the channel is freed once the procedure returns. The
// output closes with its last channel.
OSErr SndDisposeChannel(SndChannelPtr channel);

// Appends a command to the channel's queue (128 commands). When the queue is
// full: queueFull with noWait, else waits for room (or queueFull at once on
// the mixing thread, which alone makes room).
OSErr SndDoCommand(SndChannelPtr channel, const SndCommand* command, bool noWait);

// Carries a command out at once. A flush also withdraws a callback command
// whose procedure has been called and has not returned yet: that command's
// word becomes nullCmd. A procedure that can race with a flush reads its
// command word after synchronising with the flushing thread (for example
// under a lock that the flusher holds while flushing) and ignores a nullCmd.
OSErr SndDoImmediate(SndChannelPtr channel, const SndCommand* command);

// The system beep: a short tone on a channel of its own, which goes away
// when the tone has played. The duration is in ticks (1/60 s), kept within
// 0.05 to 1 second. Nothing plays when no output can be opened.
void SysBeep(int16_t duration);
