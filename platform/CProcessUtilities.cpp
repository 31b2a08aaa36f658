#include "CProcessUtilities.h"

#include <string>
#include <vector>

#include "CFile.h"
#include "CMoviePlayer.h"
#include "CSoundMixer.h"
#include "CSoundPlayer.h"
#include "CSystemUtilities.h"
#include "CoreServices.h"
#include "Movies.h"
#include "ProgramRunner.h"
#include "Threads.h"

unsigned long CProcessUtilities::sYieldMask = 0xF;
double CProcessUtilities::sLastYieldTime = 0.0;
bool CProcessUtilities::sCheckedUpdateSystemActivity = false;
bool CProcessUtilities::sHasUpdateSystemActivity = false;
bool CProcessUtilities::sIsPaused = false;
bool CProcessUtilities::sSoundsAndMoviesPaused = false;
bool CProcessUtilities::sPauseTimers = true;
bool CProcessUtilities::sPauseSound = true;
bool CProcessUtilities::sPauseMovies = true;

namespace {

// Sends the waiting events to the dispatcher target, the first waited for
// up to `timeout`; stops at the first that no handler took.
void DispatchWaitingEvents(double timeout) {
  EventTargetRef dispatcher = GetEventDispatcherTarget();
  for (;;) {
    EventRef event = nullptr;
    if (ReceiveNextEvent(0, nullptr, timeout, true, &event) != 0) return;
    if (event == nullptr) continue;
    const OSStatus status = SendEventToEventTarget(event, dispatcher);
    ReleaseEvent(event);
    if (status != 0) return;
  }
}

void SendPauseEvent(std::uint32_t kind, EventTargetRef target) {
  EventRef event = nullptr;
  if (CreateEvent(nullptr, kEventClassPause, kind, 0, kEventAttributeNone, &event) != 0) return;
  SendEventToEventTarget(event, target);
  ReleaseEvent(event);
}

}  // namespace

OSStatus CProcessUtilities::Yield(unsigned long mask, double minimumInterval, double eventTimeout,
                                  unsigned long thread, double duration) {
  if (minimumInterval != 0 && GetCurrentEventTime() - sLastYieldTime < minimumInterval) return 0;
  const EventTime end = GetCurrentEventTime() + duration;
  do {
    mask &= sYieldMask;
    if ((mask & kYieldEvents) != 0) DispatchWaitingEvents(eventTimeout);
    if ((mask & kYieldThreads) != 0 && !sIsPaused) {
      const OSErr status = thread == 0 ? YieldToAnyThread() : YieldToThread(thread);
      if (status != 0) return status;
    }
    // Movies here draw into targets of their own, not into the current
    // QuickDraw port, so they need no valid port to be given time.
    if ((mask & kYieldMovies) != 0) MoviesTask(nullptr, 0);
    if ((mask & kYieldActivity) != 0) {
      if (!sCheckedUpdateSystemActivity) {
        sHasUpdateSystemActivity = CheckForUpdateSystemActivityAvailable();
        sCheckedUpdateSystemActivity = true;
      }
      if (sHasUpdateSystemActivity) {
        const OSErr status = UpdateSystemActivity(UsrActivity);
        if (status != 0) return status;
      }
    }
  } while (GetCurrentEventTime() < end);
  sLastYieldTime = GetCurrentEventTime();
  return 0;
}

unsigned long CProcessUtilities::YieldMask(unsigned long setBits, unsigned long clearBits) {
  const unsigned long old = sYieldMask;
  sYieldMask = (old | setBits) & ~clearBits;
  return old;
}

void CProcessUtilities::PauseSoundsAndMovies() {
  if (sSoundsAndMoviesPaused) return;
  if (sPauseSound) {
    CSoundMixer::PauseAllMixers();
    CSoundPlayer::PauseAllPlayers();
  }
  if (sPauseMovies) CMoviePlayer::PauseAllPlayers();
  sSoundsAndMoviesPaused = true;
}

void CProcessUtilities::PauseApplication(double* timeout) {
  if (sIsPaused) return;
  sIsPaused = true;
  PauseSoundsAndMovies();
  SendPauseEvent(kEventPauseApplication, GetEventDispatcherTarget());
  static const EventTypeSpec kWakingEvents[] = {
      {kEventClassPause, kEventResumeApplication},
      {kEventClassApplication, kEventAppActivated},
      {kEventClassApplication, kEventAppQuit},
      {kEventClassMouse, kEventMouseDown},
  };
  const EventTimeout wait = timeout != nullptr ? *timeout : kEventDurationForever;
  while (sIsPaused) {
    EventRef event = nullptr;
    if (ReceiveNextEvent(4, kWakingEvents, wait, true, &event) != 0) return;
    SendEventToEventTarget(event, GetEventDispatcherTarget());
    ReleaseEvent(event);
  }
}

void CProcessUtilities::UnpauseApplication() {
  if (!sIsPaused) return;
  sIsPaused = false;
  if (sSoundsAndMoviesPaused) {
    if (sPauseSound) {
      CSoundMixer::ResumeAllMixers();
      CSoundPlayer::ResumeAllPlayers();
    }
    if (sPauseMovies) CMoviePlayer::ResumeAllPlayers();
    sSoundsAndMoviesPaused = false;
  }
  SendPauseEvent(kEventResumeApplication, GetApplicationEventTarget());
}

bool CProcessUtilities::CheckForUpdateSystemActivityAvailable() {
  return CSystemUtilities::IsRunningOnX() && !CSystemUtilities::IsRunningInClassic() &&
         CSystemUtilities::GetLibraryFunction(CString("CoreServices.framework"), CString("UpdateSystemActivity")) !=
             nullptr;
}

CString CProcessUtilities::GetRelaunchScript(unsigned long delaySeconds) {
  CString script;
  script.Format("#!/bin/sh\nsleep %lu\n\"$1\" &\nrm -f -- \"$0\"", delaySeconds);
  return script;
}

void CProcessUtilities::RelaunchSelf(unsigned long delaySeconds) {
  processhost::StartPrivateScript("pl_relauncher", GetRelaunchScript(delaySeconds).GetUTF8(),
                                  {processhost::CurrentProgramPath()});
}

OSErr CProcessUtilities::FinderOpen(long count, const FSSpec* specs) {
  if (count <= 0 || specs == nullptr) return paramErr;
  std::vector<std::string> paths;
  for (long index = 0; index < count; ++index) {
    const CFile file(specs[index]);
    if (!file.Exists()) return fnfErr;
    paths.emplace_back(file.GetFullPath(kCFURLPOSIXPathStyle).GetUTF8());
  }
  for (const std::string& path : paths) {
    if (!processhost::OpenWithPreferredApplication(path)) return procNotFound;
  }
  return noErr;
}

OSErr CProcessUtilities::GetProcessInfo(ProcessInfoRec& info) {
  static Str255 name;
  static FSSpec application;
  info.processInfoLength = sizeof info;
  info.processName = name;
  info.processAppSpec = &application;
  ProcessSerialNumber process;
  const OSErr error = GetCurrentProcess(&process);
  if (error != noErr) return error;
  return GetProcessInformation(&process, &info);
}

OSType CProcessUtilities::GetProcessCreatorCode() {
  constexpr OSType kUnknownCreator = 0x3F3F3F3F;  // '????'
  ProcessInfoRec info;
  return GetProcessInfo(info) == noErr ? info.processSignature : kUnknownCreator;
}
