#include "sound.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>

#include "CFile.h"
#include "CMacFilePath.h"
#include "CQuickTimeMovie.h"
#include "WinControls.h"
#include "WinDialogs.h"
#include "WinFiles.h"
#include "WinMessages.h"
#include "WinWindowCalls.h"
#include "WinWindows.h"
#include "dialog_utilities.h"
#include "environment.h"
#include "game_memory.h"
#include "stored_numbers.h"
#include "tab_messages.h"
#include "wave_files.h"
#include "win32_helpers.h"
#include "win_main.h"

using Wyndle::HDIGDRIVER;
using Wyndle::HSTREAM;
using Wyndle::S32;

int g_nSoundService = 0;

namespace {

HDIGDRIVER g_hDigDriver = nullptr;
_SOUND* g_pActiveSound = nullptr;

// The format of raw samples and of new wave files, in file order
// (little-endian): PCM, mono, 22,050 samples a second, 16 bits.
std::uint8_t g_PCMWave[16] = {};

// The Mac file types of the MP3 file: unknown creator, type "MP3 ".
constexpr OSType kUnknownCreator = 0x3F3F3F3F;  // '????'
constexpr OSType kMp3FileType = 0x4D503320;     // 'MP3 '

constexpr S32 kOutputPreference = 15;
constexpr S32 kBufferPreference = 1;
constexpr S32 kBufferCount = 6;

SoundDeviceCalls gDevice{};

S32 OpenDriver(HDIGDRIVER* driver, void* format) {
  return gDevice.open != nullptr ? gDevice.open(driver, nullptr, 0, format) : AIL_waveOutOpen(driver, nullptr, 0, format);
}

S32 ReleaseDevice() {
  return gDevice.release != nullptr ? gDevice.release(g_hDigDriver) : AIL_digital_handle_release(g_hDigDriver);
}

S32 ReacquireDevice() {
  return gDevice.reacquire != nullptr ? gDevice.reacquire(g_hDigDriver) : AIL_digital_handle_reacquire(g_hDigDriver);
}

void FillPcmFormat() {
  storeLittle16(&g_PCMWave[0], 1);
  storeLittle16(&g_PCMWave[2], 1);
  storeLittle32(&g_PCMWave[4], 22050);
  storeLittle32(&g_PCMWave[8], 44100);
  storeLittle16(&g_PCMWave[12], 2);
  storeLittle16(&g_PCMWave[14], 16);
}

bool SoundOn() { return g_nSoundService == 1; }

// The stream's own callback: it only finds its sound again.
void StreamEnded(HSTREAM stream) { (void)AIL_stream_user_data(stream, 0); }

void sound_FreeSound(_SOUND* sound) {
  if (g_pActiveSound == sound) g_pActiveSound = nullptr;
  memFree_rel(sound->path);
  memFree_rel(sound);
}

// Makes the sound the active one and starts it, pausing the one that
// played; 0 without a stream or when the device cannot be taken back.
int soundAIL_Play(_SOUND* sound) {
  if (sound->stream == nullptr || ReacquireDevice() == 0) return 0;
  if (g_pActiveSound != nullptr) soundPause(g_pActiveSound);
  g_pActiveSound = sound;
  AIL_start_stream(sound->stream);
  sound->started = 1;
  return 1;
}

_SOUND* soundAIL_CreateStream(const char* path) {
  const HSTREAM stream = AIL_open_stream(g_hDigDriver, path, 0);
  auto* sound = static_cast<_SOUND*>(memAlloc_rel(sizeof(_SOUND), kGameMemoryFlags));
  if (sound == nullptr) {
    AIL_close_stream(stream);
    return nullptr;
  }
  sound->kind = kSoundStream;
  sound->stream = stream;
  sound->path = memStrdup_rel(path, kGameMemoryFlags);
  if (stream != nullptr) {
    AIL_set_stream_user_data(stream, 0, reinterpret_cast<Wyndle::SINTa>(sound));
    AIL_register_stream_callback(stream, &StreamEnded);
  }
  soundAIL_Play(sound);
  return sound;
}

void Lower(char* text) {
  for (; *text != '\0'; ++text) *text = static_cast<char>(std::tolower(static_cast<unsigned char>(*text)));
}

}  // namespace

void soundSetDeviceCalls(const SoundDeviceCalls& calls) { gDevice = calls; }

int soundInit(int service) {
  g_nSoundService = service;
  MSS_auto_cleanup();
  if (AIL_startup() == 0) {
    g_nSoundService = 0;
    return 0;
  }
  FillPcmFormat();
  AIL_set_preference(kOutputPreference, 0);
  AIL_set_preference(kBufferPreference, kBufferCount);
  if (OpenDriver(&g_hDigDriver, g_PCMWave) != 0) {
    AIL_set_preference(kOutputPreference, 1);
    if (OpenDriver(&g_hDigDriver, g_PCMWave) != 0) {
      AIL_shutdown();
      g_hDigDriver = nullptr;
      g_nSoundService = 0;
      return 0;
    }
  }
  return 1;
}

int soundShutdown() {
  const int service = g_nSoundService;
  if (SoundOn()) {
    AIL_waveOutClose(g_hDigDriver);
    AIL_shutdown();
  }
  g_hDigDriver = nullptr;
  g_pActiveSound = nullptr;
  g_nSoundService = 0;
  return service;
}

int soundReleaseControl() { return SoundOn() ? ReleaseDevice() : 1; }

int soundReacquireControl() { return SoundOn() ? ReacquireDevice() : 1; }

_SOUND* soundPlayStream(char* path) {
  if (path == nullptr) return nullptr;
  Lower(path);
  if (std::strstr(path, ".wav") == nullptr || !SoundOn()) return nullptr;
  return soundAIL_CreateStream(path);
}

int soundPause(_SOUND* sound) {
  if (SoundOn() && sound != nullptr && sound->stream != nullptr) AIL_pause_stream(sound->stream, 1);
  return 1;
}

int soundResume(_SOUND* sound) {
  if (!SoundOn() || sound == nullptr || sound->stream == nullptr) return 1;
  if (AIL_stream_status(sound->stream) != Wyndle::SMP_DONE) {
    AIL_pause_stream(sound->stream, 0);
  } else if (sound->started == 0) {
    AIL_start_stream(sound->stream);
    sound->started = 1;
  }
  return 1;
}

int soundStatus(const _SOUND* sound) {
  if (!SoundOn() || sound == nullptr || sound->stream == nullptr) return soundstatus::kNone;
  switch (AIL_stream_status(sound->stream)) {
    case Wyndle::SMP_PLAYING: return soundstatus::kPlaying;
    case Wyndle::SMP_DONE: return soundstatus::kDone;
    case Wyndle::SMP_FREE: return soundstatus::kFree;
    case 16: return soundstatus::kPlayingReleased;
    case Wyndle::SMP_STOPPED: return soundstatus::kStopped;
    default: return soundstatus::kNone;
  }
}

std::int32_t soundGetPos(const _SOUND* sound) {
  if (!SoundOn() || sound == nullptr || sound->kind != kSoundStream || sound->stream == nullptr) return 0;
  S32 total = 0;
  S32 current = 0;
  AIL_stream_ms_position(sound->stream, &total, &current);
  return current;
}

int soundFree(_SOUND* sound) {
  if (sound == nullptr) return 0;
  if (sound->stream != nullptr) {
    if (AIL_stream_status(sound->stream) == Wyndle::SMP_PLAYING) AIL_pause_stream(sound->stream, 1);
    AIL_close_stream(sound->stream);
  }
  sound_FreeSound(sound);
  return 1;
}

void soundCleanupStreamFiles(const char* folder) {
  if (folder == nullptr) return;
  const std::string base(folder);
  WIN32_FIND_DATAA found{};
  const HANDLE search = FindFirstFileA((base + "\\stream_*.wav").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE || search == nullptr) return;
  do {
    if (found.cFileName[0] != '.') DeleteFileA((base + "\\" + found.cFileName).c_str());
  } while (FindNextFileA(search, &found));
  FindClose(search);
}

void* makeWaveFileHeader(const void* data, std::uint32_t size, const void* format) {
  if (data == nullptr || format == nullptr || !SoundOn()) return nullptr;
  auto* image = static_cast<std::uint8_t*>(AIL_mem_alloc_lock(size + kWaveHeaderSize));
  if (image == nullptr) return nullptr;
  const auto* fields = static_cast<const std::uint8_t*>(format);
  const bool pcm = loadLittle16(fields) == 1;
  std::memcpy(image, "RIFF", 4);
  storeLittle32(image + 4, size + kWaveHeaderSize - 8);
  std::memcpy(image + 8, "WAVEfmt ", 8);
  storeLittle32(image + 16, pcm ? 16 : 32);
  std::memcpy(image + 20, fields, 16);
  std::memcpy(image + 36, "data", 4);
  storeLittle32(image + 40, size);
  std::memcpy(image + kWaveHeaderSize, data, size);
  return image;
}

std::int32_t soundAppendMP3ToWaveFile(const void* data, std::uint32_t size, const char* path, std::int32_t* word) {
  if (!SoundOn()) return -1;
  if (data == nullptr || size == 0 || path == nullptr) return 0;
  CFile file = CMacFilePath(CString(path), CMacFilePath::kConvertPath).GetFile();
  if (!file.FileExists() && file.CreateNewFile(kUnknownCreator, kMp3FileType, kDataFork, -1) != noErr) return 0;
  if (file.OpenFork(kDataFork, fsRdWrPerm, false) < 0) return 0;
  long long count = size;
  const OSStatus written = file.AppendData(data, &count);
  file.CloseFork(kDataFork);
  if (written != noErr || count != size) return 0;
  CQuickTimeMovie movie;
  if (movie.ImportTrackFromData(data, size, kMp3FileType) != noErr) return 0;
  if (word != nullptr) *word = 500;
  return movie.GetMovieDurationMS();
}

// ---- The sound options dialog ----------------------------------------------

namespace {

constexpr WORD kDialogTemplate = 7139;
constexpr int kTab = 7100;
constexpr int kPageCount = 3;
constexpr WORD kPageTemplates[kPageCount] = {7141, 7142, 7140};
constexpr UINT kTabCaptions[kPageCount] = {1058, 1060, 1061};
constexpr INT_PTR kMovableModal = 4;

// The piece-sound radio buttons of page 0 and the type each chooses.
struct PieceSoundButton {
  int id;
  std::int32_t type;
};
constexpr PieceSoundButton kPieceSoundButtons[] = {{7110, 2}, {7111, 3}, {7113, 1}, {7114, 0}};

// A check box of pages 1 and 2 and its setting; some show checked for a
// value above 0, the others for any value but 0.
struct CheckBox {
  int page;
  int id;
  std::int32_t _GLOBAL_SETTINGS::*setting;
  bool positiveOnly;
};
constexpr CheckBox kCheckBoxes[] = {
    {1, 7132, &_GLOBAL_SETTINGS::speakAdvice, true},       {1, 7131, &_GLOBAL_SETTINGS::speakInstructions, false},
    {1, 7134, &_GLOBAL_SETTINGS::speakTutorials, false},   {1, 7133, &_GLOBAL_SETTINGS::speakIllegalMoves, false},
    {2, 7135, &_GLOBAL_SETTINGS::windowCloseSound, true},  {2, 7136, &_GLOBAL_SETTINGS::buddySound, true},
    {2, 7137, &_GLOBAL_SETTINGS::chatSound, true},         {2, 7138, &_GLOBAL_SETTINGS::challengeSound, false},
};

struct SoundDialog {
  HWND dialog = nullptr;
  HWND pages[kPageCount] = {};
  _GLOBAL_SETTINGS* settings = nullptr;
};
SoundDialog gSoundDialog;

void ShowControls(const _GLOBAL_SETTINGS& settings) {
  for (const PieceSoundButton& button : kPieceSoundButtons) {
    CheckDlgButton(gSoundDialog.pages[0], button.id, settings.pieceSounds == button.type ? BST_CHECKED : BST_UNCHECKED);
  }
  for (const CheckBox& box : kCheckBoxes) {
    const std::int32_t value = settings.*box.setting;
    const bool checked = box.positiveOnly ? value > 0 : value != 0;
    CheckDlgButton(gSoundDialog.pages[box.page], box.id, checked ? BST_CHECKED : BST_UNCHECKED);
  }
}

void StoreControls(_GLOBAL_SETTINGS& settings) {
  for (const PieceSoundButton& button : kPieceSoundButtons) {
    if (IsDlgButtonChecked(gSoundDialog.pages[0], button.id) == BST_CHECKED) settings.pieceSounds = button.type;
  }
  for (const CheckBox& box : kCheckBoxes) {
    settings.*box.setting = IsDlgButtonChecked(gSoundDialog.pages[box.page], box.id) == BST_CHECKED ? 1 : 0;
  }
}

void ShowPage(int index) {
  for (int page = 0; page < kPageCount; ++page) {
    if (gSoundDialog.pages[page] != nullptr) Wyndle::ShowWindow(gSoundDialog.pages[page], page == index ? SW_SHOW : SW_HIDE);
  }
}

void CreatePages(HWND dialog) {
  const HWND tab = GetDlgItem(dialog, kTab);
  for (int page = 0; page < kPageCount; ++page) {
    gSoundDialog.pages[page] =
        CreateDialogParamA(hInstApp, MAKEINTRESOURCEA(kPageTemplates[page]), tab, &soundSubDlgProc, 0);
    char caption[kStringResourceBufferSize];
    std::snprintf(caption, sizeof caption, "%s", getStringResource(kTabCaptions[page]));
    TCITEMA item{};
    item.mask = TCIF_TEXT;
    item.pszText = caption;
    SendMessageA(tab, TCM_INSERTITEMA, page, reinterpret_cast<LPARAM>(&item));
  }
  RECT display{};
  GetClientRect(tab, &display);
  SendMessageA(tab, TCM_ADJUSTRECT, FALSE, reinterpret_cast<LPARAM>(&display));
  for (HWND page : gSoundDialog.pages) {
    if (page != nullptr) {
      SetWindowPos(page, nullptr, display.left, display.top, display.right - display.left,
                   display.bottom - display.top, SWP_NOZORDER);
    }
  }
  SendMessageA(tab, TCM_SETCURSEL, 0, 0);
  ShowPage(0);
}

void EndSoundDialog(HWND dialog) {
  for (HWND& page : gSoundDialog.pages) {
    if (page != nullptr) DestroyWindow(page);
    page = nullptr;
  }
  EndDialog(dialog, 1);
}

}  // namespace

INT_PTR soundDlg(HWND owner) {
  _APP_ENVIRONMENT* environment = envGetEnvironment();
  if (environment == nullptr || environment->settings == nullptr) return 0;
  qvDialogBoxParam(hInstApp, MAKEINTRESOURCEA(kDialogTemplate), owner, &soundDlgProc,
                   reinterpret_cast<LPARAM>(environment->settings), 0);
  gSoundDialog = SoundDialog{};
  return 0;
}

INT_PTR CALLBACK soundDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG:
      gSoundDialog.dialog = dialog;
      gSoundDialog.settings = reinterpret_cast<_GLOBAL_SETTINGS*>(lParam);
      centerWindowInParent(dialog, GetParent(dialog));
      CreatePages(dialog);
      ShowControls(*gSoundDialog.settings);
      return TRUE;
    case WM_COMMAND:
      if (LOWORD(wParam) == IDOK) StoreControls(*gSoundDialog.settings);
      if (LOWORD(wParam) != IDOK && LOWORD(wParam) != IDCANCEL) return FALSE;
      EndSoundDialog(dialog);
      return TRUE;
    case WM_NOTIFY: {
      const auto* header = reinterpret_cast<const NMHDR*>(lParam);
      if (header == nullptr || header->idFrom != kTab || header->code != TCN_SELCHANGE) return FALSE;
      ShowPage(static_cast<int>(SendDlgItemMessageA(dialog, kTab, TCM_GETCURSEL, 0, 0)));
      return TRUE;
    }
    case kWindowClassQuery: return kMovableModal;
    default: return FALSE;
  }
}

INT_PTR CALLBACK soundSubDlgProc(HWND, UINT message, WPARAM, LPARAM) { return message == WM_INITDIALOG ? TRUE : FALSE; }

HWND soundDialogWindow() { return gSoundDialog.dialog; }

HWND soundDialogPage(int index) { return index >= 0 && index < kPageCount ? gSoundDialog.pages[index] : nullptr; }
