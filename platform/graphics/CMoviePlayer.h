// Plays one movie under a main-loop timer task, tells its listeners when
// the movie gets to its end ('moae', with the player as data), and pauses
// and resumes with every other player as one class-wide list (the
// application's pause service does that).
#pragma once

#include <cstdint>
#include <list>

#include "CFile.h"
#include "CMemBuffer.h"
#include "CMsgBroadcaster.h"
#include "CQuickTimeMovie.h"
#include "CString.h"
#include "CTimerTask.h"

// Sent when the movie gets to its end; the data is the player.
constexpr unsigned long kMoviePlayerEndMessage = 0x6D6F6165;  // 'moae'

class CMoviePlayer : public CTimerTask, public CMsgBroadcaster {
 public:
  // Options.
  enum : std::uint32_t {
    kOptionRunsNoTimer = 0x8,  // the movie advances only where something else gives movies time
  };

  CMoviePlayer();
  ~CMoviePlayer() override;

  // Load a movie (unloading the one before): 0, -43 for a missing file,
  // -108 when the memory cannot be copied, else the movie's error.
  OSStatus SetSource(const CFile& file);
  OSStatus SetSource(const void* data, unsigned long size, const CString& name);

  // 0, or -2010 without a movie.
  OSStatus Play(unsigned long ms);
  OSStatus Stop();
  OSStatus Pause();
  OSStatus Resume();
  OSStatus SetPosition(unsigned long ms);
  // Milliseconds; 0 without a movie.
  std::int32_t GetPosition() const;
  std::int32_t GetDuration() const;
  OSStatus Unload();

  // Goes to the beginning and installs the end callback: its result.
  OSStatus PrepareMovie();
  void DoTask() override;

  bool IsPlaying() const { return mPlaying; }
  bool IsInEndNotification() const { return mInEndNotification; }
  std::uint32_t GetOptions() const { return mOptions; }
  void SetOptions(std::uint32_t options) { mOptions = options; }
  double GetTimerInterval() const { return mTimerInterval; }
  long GetFrameCount() const { return mFrameCount; }
  const CQuickTimeMovie& GetMovie() const { return mMovie; }

  // The end callback: broadcasts 'moae' for the player given as refCon.
  static void QuickTimeEvent(QTCallBack callBack, long player);

  static std::list<CMoviePlayer*>& GetPlayerList();
  static void RegisterPlayer(CMoviePlayer* player);
  // Stops every playing player, remembering where it was; 0 or -2010.
  static OSStatus PauseAllPlayers();
  // Plays again, from where it was, each player the last pause stopped;
  // 0, -2010 or the error of a Play.
  static OSStatus ResumeAllPlayers();

  static bool mMovieDrawDone;

 private:
  // Stop's work on a player that plays.
  void Halt();

  CQuickTimeMovie mMovie;
  double mTimerInterval;
  QTCallBack mEndCallback = nullptr;
  CMemBuffer mSourceBuffer;
  bool mPlaying = false;
  bool mInEndNotification = false;
  std::uint32_t mPosition = 0;
  bool mPausedByPauseAll = false;
  std::uint32_t mOptions = 0;
  long mFrameCount = 0;
  // Set by the destructor when an end broadcast is running, which then
  // leaves the destroyed player alone.
  bool* mDestroyedDuringNotification = nullptr;
};
