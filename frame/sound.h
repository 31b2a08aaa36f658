// The sound module: the digital sound driver of the Miles-style sound API
// started and stopped, voice streams played from ".wav" files (one active
// at a time: starting a stream pauses the one that played), the sound
// device given up while the application is inactive or a movie plays and
// taken back afterwards, the clean-up of the users' "stream_*.wav" files,
// the wave image of raw samples and MP3 portions appended to a file, and
// the sound options dialog. Short event sounds are played elsewhere
// (event_sounds.h); the wave-file writers are in wave_files.h.
//
// Without the driver (NoAudio, or a driver that would not open) every call
// here does nothing: no stream is made, statuses and positions are 0, the
// device calls answer 1 and the MP3 writer answers -1.
#pragma once

#include <cstdint>

#include "WinSound.h"
#include "WinTypes.h"

// A sound the module plays, owned by whoever asked for it until soundFree.
struct _SOUND {
  std::uint32_t kind;       // kSoundStream, or 0 for none
  Wyndle::HSTREAM stream;   // null when the file could not be opened
  char* path;               // an owned copy of the file's path
  int started;              // set once the sound has been started
};
inline constexpr std::uint32_t kSoundStream = 8;

// soundStatus's answers.
namespace soundstatus {
inline constexpr int kNone = 0;
inline constexpr int kPlaying = 1;
inline constexpr int kDone = 2;
inline constexpr int kFree = 3;
inline constexpr int kPlayingReleased = 4;
inline constexpr int kStopped = 5;
}  // namespace soundstatus

// 1 while the driver is open, 0 while sound is unavailable.
extern int g_nSoundService;

// Starts the sound API and opens the driver in the format of raw samples
// (16-bit mono PCM at 22,050 Hz), trying a second time with the other
// output preference; 1, or 0 with the service off.
int soundInit(int service);
// Closes the driver and stops the sound API; the service it had.
int soundShutdown();
// Give the sound device up and take it back: the sound API's answer, or 1
// without sound.
int soundReleaseControl();
int soundReacquireControl();

// Plays a ".wav" file as a stream (the path is lowered in place, as the
// game's file names are); the sound, or null for any other file or without
// sound. A file that cannot be opened still gives a sound, which never
// plays.
_SOUND* soundPlayStream(char* path);
// Pauses the stream; 1.
int soundPause(_SOUND* sound);
// Continues a paused stream; a stream that finished after it played stays
// finished; 1.
int soundResume(_SOUND* sound);
// One of soundstatus.
int soundStatus(const _SOUND* sound);
// Where the stream plays, in milliseconds; 0 for no stream.
std::int32_t soundGetPos(const _SOUND* sound);
// Stops and frees the sound; 1 (0 for null).
int soundFree(_SOUND* sound);

// Deletes the folder's "stream_*.wav" files (a name beginning with a dot is
// left); the login calls it for the users' folder.
void soundCleanupStreamFiles(const char* folder);

// The wave image of size bytes of raw samples in the format: the 44-byte
// header, then the samples. A block of locked sound memory the caller frees
// with AIL_mem_free_lock; null for null data or without sound.
void* makeWaveFileHeader(const void* data, std::uint32_t size, const void* format);

// Appends MP3 data to a file (made with type "MP3 " when missing); the
// portion's duration in milliseconds, 500 stored in *word; -1 without
// sound, 0 when the file cannot be written or the data holds no sound.
std::int32_t soundAppendMP3ToWaveFile(const void* data, std::uint32_t size, const char* path, std::int32_t* word);

// The sound options dialog over the settings (piece sounds, voices, the
// online sounds); 0.
INT_PTR soundDlg(HWND owner);
INT_PTR CALLBACK soundDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK soundSubDlgProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam);
// The dialog while it runs and its pages (0 to 2), for tests; null else.
HWND soundDialogWindow();
HWND soundDialogPage(int index);

// The device calls the module makes of the sound API. This platform's
// driver always opens and never refuses the device; tests put other calls
// in place to see a refusal handled (null members keep the API's).
struct SoundDeviceCalls {
  Wyndle::S32 (*open)(Wyndle::HDIGDRIVER* driver, void** waveOut, Wyndle::S32 device, void* format) = nullptr;
  Wyndle::S32 (*release)(Wyndle::HDIGDRIVER driver) = nullptr;
  Wyndle::S32 (*reacquire)(Wyndle::HDIGDRIVER driver) = nullptr;
};
void soundSetDeviceCalls(const SoundDeviceCalls& calls);
