/*
 * Plays a movie's sound from a position in milliseconds while a timer keeps it going. Play seeks,
 * starts the movie and installs the timer; DoTask then gives the movie time at each tick and, once
 * the movie is done, stops it and removes the timer. Constructor and destructor keep the shared
 * list that the pause-all and resume-all calls walk.
 */
#include "CSoundPlayer.h"

namespace {

constexpr OSStatus kNoMovieLoaded = -2010;

}  // namespace

CSoundPlayer::CSoundPlayer(std::unique_ptr<CSoundPlayerMovie> movie, double updateInterval)
    : mMovie(std::move(movie)), mUpdateInterval(updateInterval) {
  GetPlayerList().push_back(this);
}

CSoundPlayer::~CSoundPlayer() { GetPlayerList().remove(this); }

std::list<CSoundPlayer*>& CSoundPlayer::GetPlayerList() {
  static std::list<CSoundPlayer*> players;
  return players;
}

int32_t CSoundPlayer::GetPosition() const {
  if (!HasMovie()) return 0;
  // The product needs 64 bits: at 44,100 units a second, time × 1000 passes 2^31 after about 48
  // seconds. A time of 66,150 gives 1500 ms.
  return static_cast<int32_t>(static_cast<int64_t>(mMovie->GetTime()) * 1000 / mMovie->GetTimeScale());
}

OSStatus CSoundPlayer::SetPosition(unsigned long ms) {
  if (!HasMovie()) return kNoMovieLoaded;
  // In 64 bits: a sound whose time scale is its sample rate passes 2^32
  // units after about 97 seconds at 44,100 Hz.
  mMovie->SetTime(static_cast<int64_t>(static_cast<uint64_t>(mMovie->GetTimeScale()) * ms / 1000));
  return 0;
}

OSStatus CSoundPlayer::Play(unsigned long ms) {
  if (!HasMovie()) return kNoMovieLoaded;
  SetPosition(ms);
  mMovie->Start();
  InstallTimer(0, mUpdateInterval, GetCurrentEventLoop());
  // ResumeAllPlayers passes this field by value, so clearing it here cannot disturb the seek
  // above.
  mResumePosition = 0;
  mPlaying = true;
  return 0;
}

void CSoundPlayer::DoTask() {
  if (!HasMovie()) return;
  mMovie->Task();
  if (!mMovie->IsDone()) return;
  mMovie->Stop();
  RemoveTimer();
  mPlaying = false;
}

OSStatus CSoundPlayer::PauseAllPlayers() {
  for (CSoundPlayer* player : GetPlayerList()) {
    if (player->mPausedByPauseAll) continue;  // stopped by an earlier pause-all
    if (!player->HasMovie() || !player->mPlaying) {
      player->mPlaying = false;
      continue;
    }
    // A movie already at its end is not marked, so resume-all will not replay it. Its timer stays
    // installed, and the next DoTask stops the movie.
    player->mPausedByPauseAll = player->mPlaying = !player->mMovie->IsDone();
    if (!player->mPausedByPauseAll) continue;
    player->mResumePosition = static_cast<uint32_t>(player->GetPosition());
    player->mMovie->Stop();
    player->RemoveTimer();
    player->mPlaying = false;
  }
  return 0;
}

OSStatus CSoundPlayer::ResumeAllPlayers() {
  for (CSoundPlayer* player : GetPlayerList()) {
    if (!player->mPausedByPauseAll) continue;
    if (!player->HasMovie()) return kNoMovieLoaded;
    if (const OSStatus error = player->Play(player->mResumePosition)) return error;
    player->mPausedByPauseAll = false;
  }
  return 0;
}
