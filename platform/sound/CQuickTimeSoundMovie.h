// The sound player's movie: a sound file held by a QuickTime movie holder.
#pragma once

#include "CFile.h"
#include "CQuickTimeMovie.h"
#include "CSoundPlayerMovie.h"

class CQuickTimeSoundMovie : public CSoundPlayerMovie {
 public:
  // The file's error, 0 when it is loaded.
  OSErr Load(const CFile& file) { return mMovie.Load(file); }

  bool IsValid() const override { return mMovie.IsValid(); }
  int32_t GetTime() const override { return GetMovieTime(mMovie.GetMovie(), nullptr); }
  int32_t GetTimeScale() const override { return GetMovieTimeScale(mMovie.GetMovie()); }
  void SetTime(int64_t time) override { SetMovieTimeValue(mMovie.GetMovie(), static_cast<TimeValue>(time)); }
  void Start() override { StartMovie(mMovie.GetMovie()); }
  void Stop() override { StopMovie(mMovie.GetMovie()); }
  bool IsDone() const override { return IsMovieDone(mMovie.GetMovie()); }
  void Task() override { MoviesTask(mMovie.GetMovie(), 0); }

 private:
  CQuickTimeMovie mMovie;
};
