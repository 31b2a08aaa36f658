// PlaySound: a sound file played once in the background as a movie; and
// MessageBeep.
#include <memory>
#include <vector>

#include "CMacFilePath.h"
#include "CQuickTimeMovie.h"
#include "CQuickTimeUtilities.h"
#include "CTimerTask.h"
#include "Sound.h"
#include "WinSound.h"

namespace Wyndle {

void PlaySoundMovieDone(QTCallBack callBack, long movie);

namespace {

constexpr unsigned long kWaveFileType = 0x57415645;  // 'WAVE'
constexpr double kTaskSeconds = 0.1;

// The sounds PlaySound started: each gets time from one main-loop timer
// until its end callback marks it done; it is destroyed on the next tick,
// outside the movie's own handling.
class PlayingSounds : public CTimerTask {
 public:
  struct Sound {
    CQuickTimeMovie movie;
    bool done = false;
  };

  Sound& Add(std::unique_ptr<Sound> sound) {
    mSounds.push_back(std::move(sound));
    if (!IsInstalled()) InstallTimer(kTaskSeconds, kTaskSeconds, GetCurrentEventLoop());
    return *mSounds.back();
  }

  void DoTask() override {
    for (size_t i = 0; i < mSounds.size(); ++i) {
      if (!mSounds[i]->done) MoviesTask(mSounds[i]->movie.GetMovie(), 0);
    }
    std::erase_if(mSounds, [](const std::unique_ptr<Sound>& sound) { return sound->done; });
    if (mSounds.empty()) RemoveTimer();
  }

 private:
  std::vector<std::unique_ptr<Sound>> mSounds;
};

// Never destroyed: a sound still playing when the program ends is left to
// the end of the process, not to the order of static destructors.
PlayingSounds& Playing() {
  static PlayingSounds& sounds = *new PlayingSounds;
  return sounds;
}

}  // namespace

void PlaySoundMovieDone(QTCallBack callBack, long sound) {
  DisposeCallBack(callBack);
  reinterpret_cast<PlayingSounds::Sound*>(sound)->done = true;
}

}  // namespace Wyndle

BOOL PlaySoundW(LPCWSTR name, HMODULE, DWORD) {
  if (name == nullptr) return FALSE;
  CFile file = CMacFilePath(CString(name), CMacFilePath::kConvertPath).GetFile();
  if (!file.FileExists()) return FALSE;
  auto sound = std::make_unique<Wyndle::PlayingSounds::Sound>();
  if (sound->movie.ImportTrackFromFile(file, Wyndle::kWaveFileType) != noErr) return FALSE;
  Wyndle::PlayingSounds::Sound& playing = Wyndle::Playing().Add(std::move(sound));
  CQuickTimeUtilities::PlayMovie(playing.movie, Wyndle::PlaySoundMovieDone, reinterpret_cast<long>(&playing));
  return TRUE;
}

BOOL PlaySoundA(LPCSTR name, HMODULE module, DWORD flags) {
  if (name == nullptr) return FALSE;
  return PlaySoundW(CString(name).GetWide(), module, flags);
}

BOOL MessageBeep(UINT) {
  SysBeep(30);
  return TRUE;
}
