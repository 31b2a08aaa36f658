// Plays a sound file, held as a movie, under a main-loop timer task that
// keeps the movie going. Every player is in one class-wide list, which the
// application's pause service pauses and resumes as a whole.
#pragma once

#include <cstdint>
#include <list>
#include <memory>

#include "CSoundPlayerMovie.h"
#include "CTimerTask.h"
#include "MacTypes.h"

class CSoundPlayer : public CTimerTask {
 public:
  static constexpr double kDefaultUpdateInterval = 0.25;  // seconds

  // Joins the player list; the player owns the movie.
  explicit CSoundPlayer(std::unique_ptr<CSoundPlayerMovie> movie, double updateInterval = kDefaultUpdateInterval);
  // Leaves the list; the timer task goes with the task base.
  ~CSoundPlayer() override;
  CSoundPlayer(const CSoundPlayer&) = delete;
  CSoundPlayer& operator=(const CSoundPlayer&) = delete;

  // Milliseconds into the movie; 0 without a movie.
  int32_t GetPosition() const;
  // 0, or -2010 without a movie.
  OSStatus SetPosition(unsigned long ms);
  // Plays from ms on; 0, or -2010 without a movie.
  OSStatus Play(unsigned long ms);
  bool IsPlaying() const { return mPlaying; }

  static std::list<CSoundPlayer*>& GetPlayerList();
  // Stop every playing player, and start again those that were stopped;
  // 0 or -2010 (or the error of a Play).
  static OSStatus PauseAllPlayers();
  static OSStatus ResumeAllPlayers();

 protected:
  // Keeps the movie playing; stops the player at the movie's end.
  void DoTask() override;

 private:
  bool HasMovie() const { return mMovie && mMovie->IsValid(); }

  std::unique_ptr<CSoundPlayerMovie> mMovie;
  double mUpdateInterval;
  bool mPlaying = false;
  // Set by a pause-all for a player it stopped, until a resume-all has
  // restarted it; a second pause-all leaves such a player marked.
  bool mPausedByPauseAll = false;
  uint32_t mResumePosition = 0;
};
