// Plays one movie under a main-loop timer task, tells its listeners when
// the movie gets to its end ('moae', with the player as data), and pauses
// and resumes with every other player as one class-wide list (the
// application's pause service does that).
#pragma once

#include <cstdint>
#include <list>
#include <memory>

#include "CFile.h"
#include "CMemBuffer.h"
#include "CMsgBroadcaster.h"
#include "COpenGLContext.h"
#include "CQuickTimeMovie.h"
#include "CRect.h"
#include "CString.h"
#include "CTimerTask.h"

// Sent when the movie gets to its end; the data is the player.
constexpr unsigned long kMoviePlayerEndMessage = 0x6D6F6165;  // 'moae'

class CMoviePlayer : public CTimerTask, public CMsgBroadcaster {
 public:
  // Options.
  enum : std::uint32_t {
    kOptionClearContextOnUnload = 0x2,  // unloading clears the context to black and swaps
    kOptionPresentToContext = 0x4,      // the timer task presents each new picture in the context
    kOptionRunsNoTimer = 0x8,           // the movie advances only where something else gives movies time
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

  // Makes the loaded movie's pictures go to the context, whose drawable is
  // drawableWidth x drawableHeight pixels: the movie draws at its natural
  // size into an offscreen of the player's, each new picture is uploaded
  // into a rectangle texture, and option 0x4 is set. Unloading undoes it.
  // -2010 without a movie, -50 for a movie without pictures or no
  // context, -108 when the memory cannot be had.
  OSStatus PresentToContext(COpenGLContext* context, float drawableWidth, float drawableHeight);
  // Draws the current picture over the drawable (or the destination
  // rectangle), uploading it first when a new one waits; only with
  // option 0x4. Nothing when the context cannot be made current.
  void PresentCurrentFrameToContext(bool swap, bool clear, const CRect* destination);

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
  static OSErr MovieDrawn(Movie movie, long player);
  void UnloadPresentation();

  CQuickTimeMovie mMovie;
  double mTimerInterval;
  QTCallBack mEndCallback = nullptr;
  CMemBuffer mSourceBuffer;
  bool mPlaying = false;
  bool mInEndNotification = false;
  std::uint32_t mPosition = 0;
  bool mPausedByPauseAll = false;
  std::uint32_t mOptions = 0;
  COpenGLContext* mContext = nullptr;
  std::int32_t mFrameWidth = 0;
  std::int32_t mFrameHeight = 0;
  float mDrawableWidth = 0;
  float mDrawableHeight = 0;
  GLuint mTexture = 0;
  GWorldPtr mOffscreen = nullptr;
  std::unique_ptr<std::uint8_t[]> mPixelBuffer;
  std::int32_t mRowBytes = 0;
  float mQuad[4][5] = {{-1, -1, 0, 0, 1}, {1, -1, 0, 1, 1}, {1, 1, 0, 1, 0}, {-1, 1, 0, 0, 0}};
  static constexpr std::uint16_t kQuadIndices[4] = {0, 1, 2, 3};
  long mFrameCount = 0;
  // Set by the destructor when an end broadcast is running, which then
  // leaves the destroyed player alone.
  bool* mDestroyedDuringNotification = nullptr;
};
