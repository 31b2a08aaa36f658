// The game's sound interfaces: the subset of the Miles Sound System it
// calls, and PlaySound and MessageBeep.
//
// Every sample or stream that plays has a movie player of its own that
// plays the sound file or the in-memory sound image; the end of the movie
// becomes the end-of-sample or end-of-stream callback. Volume, pan, rate,
// position and looping are not offered.
#pragma once

#include <cstdint>

#include "WinTypes.h"

namespace Wyndle {

class CMilesMovie;

using S32 = std::int32_t;
using U32 = std::uint32_t;
using SINTa = std::intptr_t;  // pointer-sized, so user data may hold an address

struct _SAMPLE;
struct _STREAM;
using HSAMPLE = _SAMPLE*;
using HSTREAM = _STREAM*;
struct _DIG_DRIVER;
using HDIGDRIVER = _DIG_DRIVER*;
using AILSAMPLECB = void (*)(HSAMPLE sample);
using AILSTREAMCB = void (*)(HSTREAM stream);

// Sample statuses.
constexpr S32 SMP_FREE = 1;  // no sound loaded
constexpr S32 SMP_DONE = 2;
constexpr S32 SMP_PLAYING = 4;
constexpr S32 SMP_STOPPED = 8;

// User-data slots of a sample and of a stream; other indices write nothing
// and read 0.
constexpr U32 kUserDataSlots = 8;

struct _SAMPLE {
  char tag[4];  // "HSAM"
  HDIGDRIVER driver;
  S32 status;
  S32 format;
  U32 flags;
  S32 playbackRate;
  AILSAMPLECB endOfSample;
  SINTa userData[kUserDataSlots];
  CMilesMovie* movie;
};

struct _STREAM {
  HSAMPLE sample;
  AILSTREAMCB endOfStream;
  SINTa userData[kUserDataSlots];
};

// Results of AIL_set_named_sample_file.
constexpr S32 kNamedFileLoaded = 0;
constexpr S32 kNamedFileNoPlayer = 2;
constexpr S32 kNamedFileUnreadable = 5;

}  // namespace Wyndle

// Start-up and shut-down.
Wyndle::S32 AIL_startup();
void AIL_shutdown();
Wyndle::S32 AIL_quick_startup(Wyndle::S32 useDigital, Wyndle::S32 useMidi, Wyndle::U32 outputRate,
                              Wyndle::S32 outputBits, Wyndle::S32 outputChannels);
void AIL_quick_shutdown();
Wyndle::S32 MSS_auto_cleanup();
Wyndle::S32 AIL_quick_status(void* audio);
Wyndle::S32 AIL_set_preference(Wyndle::U32 number, Wyndle::S32 value);
Wyndle::S32 AIL_waveOutOpen(Wyndle::HDIGDRIVER* driver, void** waveOut, Wyndle::S32 deviceId, void* format);
void AIL_waveOutClose(Wyndle::HDIGDRIVER driver);
Wyndle::S32 AIL_digital_handle_release(Wyndle::HDIGDRIVER driver);
Wyndle::S32 AIL_digital_handle_reacquire(Wyndle::HDIGDRIVER driver);
void* AIL_mem_alloc_lock(Wyndle::U32 size);
void AIL_mem_free_lock(void* block);

// Streams: a sound file played from disk.
Wyndle::HSTREAM AIL_open_stream(Wyndle::HDIGDRIVER driver, const char* fileName, Wyndle::S32 bufferSize);
void AIL_close_stream(Wyndle::HSTREAM stream);
void AIL_start_stream(Wyndle::HSTREAM stream);
void AIL_pause_stream(Wyndle::HSTREAM stream, Wyndle::S32 on);
Wyndle::S32 AIL_stream_status(Wyndle::HSTREAM stream);
void AIL_stream_ms_position(Wyndle::HSTREAM stream, Wyndle::S32* total, Wyndle::S32* current);
Wyndle::AILSTREAMCB AIL_register_stream_callback(Wyndle::HSTREAM stream, Wyndle::AILSTREAMCB callback);
void AIL_set_stream_user_data(Wyndle::HSTREAM stream, Wyndle::U32 index, Wyndle::SINTa value);
Wyndle::SINTa AIL_stream_user_data(Wyndle::HSTREAM stream, Wyndle::U32 index);

// Samples: a sound image in memory.
Wyndle::HSAMPLE AIL_allocate_sample_handle(Wyndle::HDIGDRIVER driver);
void AIL_init_sample(Wyndle::HSAMPLE sample);
// The suffix (".wav", ".mp3", ...) tells the importer what the image is.
Wyndle::S32 AIL_set_named_sample_file(Wyndle::HSAMPLE sample, const char* fileTypeSuffix, const void* image,
                                      Wyndle::U32 size, Wyndle::S32 block);
void AIL_release_sample_handle(Wyndle::HSAMPLE sample);
void AIL_start_sample(Wyndle::HSAMPLE sample);
void AIL_stop_sample(Wyndle::HSAMPLE sample);
// Stops the sample and calls its end-of-sample callback.
void AIL_end_sample(Wyndle::HSAMPLE sample);
void AIL_resume_sample(Wyndle::HSAMPLE sample);
void AIL_set_sample_ms_position(Wyndle::HSAMPLE sample, Wyndle::S32 milliseconds);
Wyndle::S32 AIL_sample_status(Wyndle::HSAMPLE sample);
void AIL_sample_ms_position(Wyndle::HSAMPLE sample, Wyndle::S32* total, Wyndle::S32* current);
Wyndle::AILSAMPLECB AIL_register_EOS_callback(Wyndle::HSAMPLE sample, Wyndle::AILSAMPLECB callback);
void AIL_set_sample_type(Wyndle::HSAMPLE sample, Wyndle::S32 format, Wyndle::U32 flags);
void AIL_set_sample_playback_rate(Wyndle::HSAMPLE sample, Wyndle::S32 rate);
void AIL_set_sample_user_data(Wyndle::HSAMPLE sample, Wyndle::U32 index, Wyndle::SINTa value);
Wyndle::SINTa AIL_sample_user_data(Wyndle::HSAMPLE sample, Wyndle::U32 index);

// PlaySound plays a sound file once, in the background; module and flags
// are not used, and a null name stops nothing.
constexpr DWORD SND_ASYNC = 0x0001;
constexpr DWORD SND_FILENAME = 0x00020000;
BOOL PlaySoundA(LPCSTR name, HMODULE module, DWORD flags);
BOOL PlaySoundW(LPCWSTR name, HMODULE module, DWORD flags);
// The system beep.
BOOL MessageBeep(UINT type);
