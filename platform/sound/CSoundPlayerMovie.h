// What a sound player needs of the movie that holds its sound: the QuickTime
// movie holder gives it, and tests give a scripted one.
#pragma once

#include <cstdint>

class CSoundPlayerMovie {
 public:
  virtual ~CSoundPlayerMovie() = default;

  // A movie is loaded.
  virtual bool IsValid() const = 0;
  // The current time, and the units of time per second.
  virtual int32_t GetTime() const = 0;
  virtual int32_t GetTimeScale() const = 0;
  virtual void SetTime(int64_t time) = 0;
  virtual void Start() = 0;
  virtual void Stop() = 0;
  // The movie has played to its end.
  virtual bool IsDone() const = 0;
  // Gives the movie time to play (decode and hand on its sound).
  virtual void Task() = 0;
};
