// The movie player of a Miles sample or stream. Its own end message
// becomes the sample's or stream's end callback.
//
// A movie is never destroyed where it is let go: Delete moves it to a list
// that a clean-up timer empties every five seconds, so that a callback
// running inside the movie's end handling may release its own sound.
#pragma once

#include <map>
#include <set>

#include "CMoviePlayer.h"
#include "CMsgListener.h"
#include "WinSound.h"

namespace Wyndle {

class CMilesMovie : public CMoviePlayer, public CMsgListener {
 public:
  explicit CMilesMovie(HSAMPLE sample);
  explicit CMilesMovie(HSTREAM stream);
  ~CMilesMovie() override;

  void InitialiseSelf(HSTREAM stream, HSAMPLE sample);
  void DoMessage(unsigned long message, void* parameter) override;
  // Stops, forgets the sound (no more callbacks), and waits for the
  // clean-up timer.
  void Delete();

  // Destroys the movies waiting for it.
  static void CALLBACK TimerCallback(UINT timerId, UINT message, DWORD_PTR user, DWORD_PTR, DWORD_PTR);
  // Destroys the movies waiting for the timer.
  static void DeleteDead();
  // Stops every movie and destroys those waiting for the timer.
  static void StopAll();

  static std::map<CMilesMovie*, CMilesMovie*> mAlive;
  static std::set<CMilesMovie*> mDead;
  static UINT mTimer;

 private:
  HSTREAM mStream = nullptr;
  HSAMPLE mSample = nullptr;
};

}  // namespace Wyndle
