#include "CMoviePlayer.h"

#include <algorithm>

#include "CProcessUtilities.h"
#include "CSystemUtilities.h"

namespace {

constexpr OSStatus kNoMovieLoaded = -2010;

}  // namespace

bool CMoviePlayer::mMovieDrawDone = false;

CMoviePlayer::CMoviePlayer() : mTimerInterval(CSystemUtilities::IsRunningOnX() ? 0.5 : 0.1) { RegisterPlayer(this); }

CMoviePlayer::~CMoviePlayer() {
  if (mDestroyedDuringNotification != nullptr) *mDestroyedDuringNotification = true;
  GetPlayerList().remove(this);
  Unload();
}

std::list<CMoviePlayer*>& CMoviePlayer::GetPlayerList() {
  static std::list<CMoviePlayer*> players;
  return players;
}

void CMoviePlayer::RegisterPlayer(CMoviePlayer* player) { GetPlayerList().push_back(player); }

OSStatus CMoviePlayer::SetSource(const CFile& file) {
  Unload();
  if (!file.FileExists()) return fnfErr;
  if (const OSStatus error = mMovie.Load(file)) return error;
  return PrepareMovie();
}

OSStatus CMoviePlayer::SetSource(const void* data, unsigned long size, const CString& name) {
  Unload();
  if (mSourceBuffer.AddToBuffer(size, data) == nullptr && size != 0) return memFullErr;
  if (const OSStatus error = mMovie.Load(mSourceBuffer.GetBufferData(), mSourceBuffer.GetBufferSize(), name, false)) {
    return error;
  }
  return PrepareMovie();
}

OSStatus CMoviePlayer::PrepareMovie() {
  Movie movie = mMovie.GetMovie();
  GoToBeginningOfMovie(movie);
  mEndCallback = NewCallBack(GetMovieTimeBase(movie), callBackAtExtremes);
  const OSStatus result =
      CallMeWhen(mEndCallback, QuickTimeEvent, reinterpret_cast<long>(this), triggerAtStop, 0, 0);
  mPlaying = false;
  mPosition = 0;
  mFrameCount = mMovie.GetMovieNumberOfFrames();
  return result;
}

OSStatus CMoviePlayer::Play(unsigned long ms) {
  if (!mMovie.IsValid()) return kNoMovieLoaded;
  SetPosition(ms);
  StartMovie(mMovie.GetMovie());
  if ((mOptions & kOptionRunsNoTimer) == 0) {
    DoTask();
    InstallTimer(0, mTimerInterval, GetCurrentEventLoop());
  }
  mPosition = 0;
  mPlaying = true;
  return 0;
}

void CMoviePlayer::Halt() {
  StopMovie(mMovie.GetMovie());
  if ((mOptions & kOptionRunsNoTimer) == 0) RemoveTimer();
  mPosition = 0;
  mPlaying = false;
  mMovieDrawDone = false;
}

OSStatus CMoviePlayer::Stop() {
  if (!mPlaying) return 0;
  if (!mMovie.IsValid()) return kNoMovieLoaded;
  Halt();
  return 0;
}

OSStatus CMoviePlayer::Pause() {
  if (!mMovie.IsValid()) return kNoMovieLoaded;
  const auto position = static_cast<std::uint32_t>(GetPosition());
  if (mPlaying) Halt();
  mPosition = position;
  return 0;
}

OSStatus CMoviePlayer::Resume() { return Play(mPosition); }

OSStatus CMoviePlayer::SetPosition(unsigned long ms) {
  if (!mMovie.IsValid()) return kNoMovieLoaded;
  Movie movie = mMovie.GetMovie();
  // In 64 bits, then cut to the 32-bit time: the product passes 2^32 after
  // two hours at the usual 600 units a second.
  const std::uint64_t time = static_cast<std::uint64_t>(GetMovieTimeScale(movie)) * ms / 1000;
  SetMovieTimeValue(movie, static_cast<TimeValue>(static_cast<std::uint32_t>(time)));
  return 0;
}

std::int32_t CMoviePlayer::GetPosition() const {
  if (!mMovie.IsValid()) return 0;
  Movie movie = mMovie.GetMovie();
  return static_cast<std::int32_t>(static_cast<std::int64_t>(GetMovieTime(movie, nullptr)) * 1000 /
                                   GetMovieTimeScale(movie));
}

std::int32_t CMoviePlayer::GetDuration() const { return mMovie.GetMovieDurationMS(); }

OSStatus CMoviePlayer::Unload() {
  DisposeCallBack(mEndCallback);
  mEndCallback = nullptr;
  mMovie.Unload();
  mSourceBuffer.SetBufferSize(0, false);
  mPosition = 0;
  mPlaying = false;
  return 0;
}

void CMoviePlayer::DoTask() { CProcessUtilities::Yield(CProcessUtilities::kYieldMovies, 0, 0, 0, 0); }

void CMoviePlayer::QuickTimeEvent(QTCallBack, long player) {
  auto* self = reinterpret_cast<CMoviePlayer*>(player);
  bool destroyed = false;
  self->mDestroyedDuringNotification = &destroyed;
  self->mInEndNotification = true;
  self->BroadcastMessage(kMoviePlayerEndMessage, self);
  if (destroyed) return;
  self->mInEndNotification = false;
  self->mDestroyedDuringNotification = nullptr;
}

OSStatus CMoviePlayer::PauseAllPlayers() {
  for (CMoviePlayer* player : GetPlayerList()) {
    player->mPausedByPauseAll = player->mPlaying =
        player->mMovie.IsValid() && player->mPlaying && !IsMovieDone(player->mMovie.GetMovie());
  }
  for (CMoviePlayer* player : GetPlayerList()) {
    if (!player->mPausedByPauseAll) continue;
    if (!player->mMovie.IsValid()) return kNoMovieLoaded;
    const auto position = static_cast<std::uint32_t>(player->GetPosition());
    player->Halt();
    player->mPosition = position;
  }
  return 0;
}

OSStatus CMoviePlayer::ResumeAllPlayers() {
  for (CMoviePlayer* player : GetPlayerList()) {
    if (!player->mPausedByPauseAll) continue;
    if (!player->mMovie.IsValid()) return kNoMovieLoaded;
    player->mPausedByPauseAll = false;
    if (const OSStatus error = player->Play(player->mPosition)) return error;
  }
  return 0;
}
