/*
 * Connects an event loop timer to the virtual DoTask: the object's address travels as the timer's
 * user data, and the static callback casts it back.
 */
#include "CTimerTask.h"

#include "CProcessUtilities.h"

EventLoopTimerUPP CTimerTask::mTimerCallbackUPP = NewEventLoopTimerUPP(&CTimerTask::TimerCallback);

CTimerTask::~CTimerTask() { RemoveTimer(); }

OSStatus CTimerTask::InstallTimer(double delay, double interval, OpaqueEventLoopRef* loop) {
  RemoveTimer();
  const OSStatus status = InstallEventLoopTimer(loop, delay, interval, mTimerCallbackUPP, this, &mTimer);
  if (status != 0) mTimer = nullptr;
  mOneShot = interval == 0.0;
  return status;
}

OSStatus CTimerTask::RemoveTimer() {
  if (mTimer == nullptr) return 0;
  const OSStatus status = RemoveEventLoopTimer(mTimer);
  mTimer = nullptr;
  return status;
}

void CTimerTask::TimerCallback(__EventLoopTimer* timer, void* task) {
  auto* self = static_cast<CTimerTask*>(task);
  if (CProcessUtilities::IsApplicationPaused() && CProcessUtilities::ShouldPauseTimers()) {
    // A one-shot timer has no later tick to wait for, so it must be re-armed here.
    if (self->mOneShot) SetEventLoopTimerNextFireTime(timer, 1.0);
    return;
  }
  // DoTask may delete the object, as a one-shot CViewInvalidator does, so self must not be used
  // after it.
  self->DoTask();
}
