/*
 * Runs named jobs on cooperative threads and tracks the live ones. threadAPI claims the name with
 * an event, lists a record and starts threadFunc, which repeats the work callback until it answers
 * 0 or the continue flag drops, runs a closing callback and then releases the record and both
 * handles itself. Callers keep a bare pointer to that record, so cancelling and checking look it
 * up in the live list before reading it. The list has no lock: it relies on threads switching only
 * where one yields or waits.
 */
#include "worker_threads.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "CProcessUtilities.h"
#include "WinDialogs.h"
#include "WinKernel.h"
#include "WinServices.h"
#include "game_memory.h"

namespace {

constexpr DWORD kCleanUpWait = 10000;
constexpr unsigned kThreadExitCode = 1;
constexpr DWORD kEventAllAccess = 0x1F0003;

// The records of the threads that run; a record leaves it before it is
// freed, so a stale record is never read.
std::vector<_THREADAPI_DATA*>& LiveThreads() {
  static std::vector<_THREADAPI_DATA*> live;
  return live;
}

bool IsLive(const _THREADAPI_DATA* thread) {
  const auto& live = LiveThreads();
  return thread != nullptr && std::find(live.begin(), live.end(), thread) != live.end();
}

void Forget(_THREADAPI_DATA* thread) {
  auto& live = LiveThreads();
  live.erase(std::remove(live.begin(), live.end(), thread), live.end());
}

// After a stop: the client's clean-up, waited for when it says it cleans up
// on its own.
void EndCancelled(_THREADAPI_DATA& thread) {
  // A zero answer means there is nothing to wait for. Otherwise the client must signal the event;
  // after 10000 ms a message is shown and the thread goes on to end anyway.
  if (thread.canceled == nullptr || thread.canceled(thread.context) == 0) return;
  if (WaitForSingleObject(thread.event, kCleanUpWait) == WAIT_TIMEOUT) {
    MessageBoxA(nullptr, "Too much time waiting for the client to clean up!!!", "ThreadAPI", MB_ICONEXCLAMATION);
  }
}

unsigned WINAPI threadFunc(void* parameter) {
  auto* thread = static_cast<_THREADAPI_DATA*>(parameter);
  ResetEvent(thread->event);
  while (thread->execute != nullptr && thread->execute(thread->context) != 0) {
    if (thread->continueFlag == 0) break;
    CProcessUtilities::Yield(CProcessUtilities::kYieldThreads);
  }
  // The flag decides, not the way the loop ended: when a stop arrives during the last call and
  // that call answers 0, canceled runs and finished does not.
  if (thread->continueFlag == 0) {
    EndCancelled(*thread);
  } else if (thread->finished != nullptr) {
    thread->finished(thread->context);
  }
  Forget(thread);
  // Closing the event gives the name up for a new thread, so it waits until the closing callback
  // is done. The record goes last because both handles are read from it.
  threadAPISynchronize(thread->event, kSyncClose);
  CloseHandle(thread->thread);
  memFree_rel(thread);
  return kThreadExitCode;
}

}  // namespace

_THREADAPI_DATA* threadAPI(const char* name, void* context, int (*execute)(void*), void (*finished)(void*),
                           int (*canceled)(void*)) {
  if (name == nullptr || std::strlen(name) > kThreadNameLimit) return nullptr;
  // The event is the claim on the name, so it comes first, and each later failure closes it or the
  // name would stay taken. When null is returned no callback has run and the context is still the
  // caller's.
  const HANDLE event = threadAPISynchronize(name, kSyncCreate);
  if (event == nullptr) return nullptr;
  auto* thread = static_cast<_THREADAPI_DATA*>(memAlloc_rel(sizeof(_THREADAPI_DATA), kGameMemoryFlags));
  if (thread == nullptr) {
    threadAPISynchronize(event, kSyncClose);
    return nullptr;
  }
  *thread = _THREADAPI_DATA{execute, finished, canceled, context, nullptr, event, 1, {}};
  std::strcpy(thread->name, name);
  LiveThreads().push_back(thread);
  // The new thread runs only once this one yields, so the handle is stored
  // before it is needed.
  thread->thread = Wyndle::_beginthreadex(nullptr, 0, &threadFunc, thread, 0, nullptr);
  if (thread->thread == nullptr) {
    Forget(thread);
    threadAPISynchronize(event, kSyncClose);
    memFree_rel(thread);
    return nullptr;
  }
  return thread;
}

bool threadAPIExists(const char* name) { return name != nullptr && threadAPISynchronize(name, kSyncProbe) != nullptr; }

bool threadAPICancel(_THREADAPI_DATA* thread, DWORD milliseconds) {
  if (!IsLive(thread)) return false;
  // The flag stays 0 after a time-out, so the thread still stops once its current callback
  // returns.
  thread->continueFlag = 0;
  // The thread closes its own handle as it ends: the wait holds one of its
  // own.
  HANDLE waited = nullptr;
  const HANDLE process = Wyndle::GetCurrentProcess();
  if (!DuplicateHandle(process, thread->thread, process, &waited, 0, FALSE, DUPLICATE_SAME_ACCESS)) {
    return false;
  }
  const bool ended = WaitForSingleObject(waited, milliseconds) == WAIT_OBJECT_0;
  CloseHandle(waited);
  return ended;
}

int threadAPICheckContinue(const _THREADAPI_DATA* thread) { return IsLive(thread) ? thread->continueFlag : 0; }

HANDLE threadAPISynchronize(const void* nameOrHandle, int mode) {
  switch (mode) {
    case kSyncCreate: {
      // For a name in use CreateEventA still returns a handle to the existing event. It has to be
      // closed, or it would keep the name taken after its owner ended.
      const HANDLE event = CreateEventA(nullptr, TRUE, FALSE, static_cast<const char*>(nameOrHandle));
      if (event != nullptr && GetLastError() == ERROR_ALREADY_EXISTS) {
        CloseHandle(event);
        return nullptr;
      }
      return event;
    }
    case kSyncProbe: {
      const HANDLE probe = OpenEventA(kEventAllAccess, FALSE, static_cast<const char*>(nameOrHandle));
      if (probe == nullptr) return nullptr;
      CloseHandle(probe);
      return reinterpret_cast<HANDLE>(1);
    }
    case kSyncClose: CloseHandle(const_cast<void*>(nameOrHandle)); return nullptr;
    default: return nullptr;
  }
}

namespace {

// A procedure that runs once on a named worker thread.
struct OneShotWork {
  void (*procedure)(void*);
  void* data;
};

int RunOnce(void* context) {
  const auto* work = static_cast<const OneShotWork*>(context);
  work->procedure(work->data);
  return 0;
}

void FreeWork(void* context) { memFree_rel(context); }

int FreeCancelledWork(void* context) {
  FreeWork(context);
  return 0;
}

}  // namespace

bool threadAPIRunOnce(const char* name, void (*procedure)(void*), void* data) {
  if (procedure == nullptr) return false;
  auto* work = static_cast<OneShotWork*>(memAlloc_rel(sizeof(OneShotWork), kGameMemoryFlags));
  if (work == nullptr) return false;
  *work = OneShotWork{procedure, data};
  // Once the thread starts, its closing callback frees the work, after a normal end or a stop
  // alike. If it does not start, neither callback runs and the work is freed here.
  if (threadAPI(name, work, &RunOnce, &FreeWork, &FreeCancelledWork) != nullptr) return true;
  memFree_rel(work);
  return false;
}

// Must not be called from a worker: its own record stays listed while it waits, so the loop would
// not end.
void workerThreadsRunAll() {
  while (!LiveThreads().empty()) CProcessUtilities::Yield(CProcessUtilities::kYieldThreads);
}

const char* TimeGetLocal() {
  static char text[32];
  char date[16];
  char time[16];
  Wyndle::_strdate(date);
  Wyndle::_strtime(time);
  std::snprintf(text, sizeof text, "%s %s", date, time);
  return text;
}
