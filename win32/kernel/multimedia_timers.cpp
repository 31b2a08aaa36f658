// Multimedia timers: event-loop timers of the main thread, named by ids
// from a table. Ids count up from 16 and are not reused (they would come
// back only after 2^32 timers), so a second timeKillEvent of an id cannot
// hit a newer timer; 1, 7 and 8, the failure answers, are never ids.
#include <map>

#include "CHSyncObject.h"
#include "CProcessUtilities.h"
#include "CarbonEvents.h"
#include "WinKernel.h"

namespace {

constexpr UINT kFirstTimerId = 16;

struct MultimediaTimer {
  LPTIMECALLBACK callback;  // or, with TIME_CALLBACK_EVENT_SET, the event's handle
  DWORD_PTR user;
  UINT callbackKind;
  bool oneShot;
  EventLoopTimerRef timer;
};

struct TimerTable {
  std::map<UINT, MultimediaTimer> timers;
  UINT next = kFirstTimerId;

  UINT NewId() {
    while (next < kFirstTimerId || timers.contains(next)) ++next;
    return next++;
  }
};

TimerTable& Table() {
  static auto* table = new TimerTable;
  return *table;
}

void SetEventOf(LPTIMECALLBACK callback) {
  const auto handle = reinterpret_cast<HANDLE>(callback);
  if (auto* event = static_cast<CHSemaphore*>(CHObject::FromHandle(handle, kHandleSemaphore))) event->SetCount(1);
}

// While the application is paused with timers pausing, a one-shot timer is
// put off by a second and a periodic one skips its tick.
void EventTimerCallback(EventLoopTimerRef timer, void* userData) {
  const auto id = static_cast<UINT>(reinterpret_cast<std::uintptr_t>(userData));
  const auto found = Table().timers.find(id);
  if (found == Table().timers.end()) return;
  const MultimediaTimer fired = found->second;
  if (CProcessUtilities::IsApplicationPaused() && CProcessUtilities::ShouldPauseTimers()) {
    if (fired.oneShot) SetEventLoopTimerNextFireTime(timer, 1.0);
    return;
  }
  // The callback may kill this timer (or any other): nothing of the table
  // is used after it.
  if (fired.callbackKind == TIME_CALLBACK_EVENT_SET) {
    SetEventOf(fired.callback);
  } else if (fired.callback != nullptr) {
    fired.callback(id, 0, fired.user, 0, 0);
  }
}

}  // namespace

MMRESULT timeSetEvent(UINT delay, UINT, LPTIMECALLBACK callback, DWORD_PTR user, UINT flags) {
  if ((flags & TIME_CALLBACK_EVENT_PULSE) != 0) return TIMERR_PULSE;
  TimerTable& table = Table();
  const UINT id = table.NewId();
  const bool oneShot = (flags & TIME_PERIODIC) == 0;
  // A period of 0 would fire without end: the shortest period is 1 ms.
  const double period = oneShot ? 0.0 : (delay > 0 ? delay : 1) / 1000.0;
  EventLoopTimerRef timer = nullptr;
  if (InstallEventLoopTimer(GetCurrentEventLoop(), delay / 1000.0, period, &EventTimerCallback,
                            reinterpret_cast<void*>(static_cast<std::uintptr_t>(id)), &timer) != 0) {
    return TIMERR_NOCANDO;
  }
  table.timers.emplace(id, MultimediaTimer{callback, user, flags & TIME_CALLBACK_EVENT_SET, oneShot, timer});
  return id;
}

MMRESULT timeKillEvent(UINT timerId) {
  TimerTable& table = Table();
  const auto found = table.timers.find(timerId);
  if (found == table.timers.end()) return MMSYSERR_INVALPARAM;
  RemoveEventLoopTimer(found->second.timer);
  table.timers.erase(found);
  return MMSYSERR_NOERROR;
}
