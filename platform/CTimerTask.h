// The base of objects that do periodic or delayed work on the main event
// loop. While the application is paused with timers pausing, a repeating
// task's ticks are dropped and a one-shot task is put off by a second at a
// time.
#pragma once

#include <cstdint>

#include "CarbonEvents.h"

class CTimerTask {
 public:
  CTimerTask() = default;
  virtual ~CTimerTask();  // removes the timer
  CTimerTask(const CTimerTask&) = delete;
  CTimerTask& operator=(const CTimerTask&) = delete;

  virtual void DoTask() = 0;

  // Replaces an installed timer with one that fires after `delay` seconds
  // and then every `interval` seconds (once when it is 0). Returns the
  // Event Manager's status.
  OSStatus InstallTimer(double delay, double interval, OpaqueEventLoopRef* loop);
  OSStatus RemoveTimer();
  // A one-shot timer that has fired still counts until removed or replaced.
  bool IsInstalled() const { return mTimer != nullptr; }
  bool IsRepeating() const { return !mOneShot; }

  static void TimerCallback(__EventLoopTimer* timer, void* task);

 private:
  EventLoopTimerRef mTimer = nullptr;
  bool mOneShot = false;

  static EventLoopTimerUPP mTimerCallbackUPP;
};
