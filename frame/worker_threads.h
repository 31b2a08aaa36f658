// Named worker threads ("QVANAL_THREAD", "QVADVICE_THREAD", "OBK_PGN_IMPORT"
// ...): a work callback called again and again on a cooperative thread of
// its own, which runs only while the main thread yields, sleeps or waits.
// A named event marks a running thread, so at most one thread of a name
// runs at a time. The thread frees its record when it ends; the record may
// be handed to threadAPICancel and threadAPICheckContinue at any time, as
// they look it up among the live threads first.
#pragma once

#include <cstdint>

#include "WinTypes.h"

// The longest thread name, without its NUL.
inline constexpr std::size_t kThreadNameLimit = 259;

// The record of one worker thread.
struct _THREADAPI_DATA {
  // Non-zero while there is more work.
  int (*execute)(void* context);
  void (*finished)(void* context);
  // Non-zero when the client cleans up on its own and will signal the
  // thread's event when it is done.
  int (*canceled)(void* context);
  void* context;
  HANDLE thread;
  HANDLE event;
  std::int32_t continueFlag;  // 1 while the thread may go on
  char name[kThreadNameLimit + 1];
};

// What threadAPISynchronize does with its first argument.
enum SYNC_MODE : int {
  kSyncCreate = 0,  // create the named event
  kSyncProbe = 1,   // whether the named event exists
  kSyncClose = 2,   // close the handle
};

// Starts the named worker: execute(context) is called until it answers 0
// or the thread is asked to stop; then finished(context), or
// canceled(context) after a stop. Null when a thread of that name runs,
// the name is null or longer than 259 characters, or the thread cannot be
// started.
_THREADAPI_DATA* threadAPI(const char* name, void* context, int (*execute)(void*), void (*finished)(void*),
                           int (*canceled)(void*));
// True while a thread of that name runs.
bool threadAPIExists(const char* name);
// Asks the thread to stop and waits up to the milliseconds for it to end:
// true when it ended in that time; false for a null record or one that is
// no live thread's, or a time-out.
bool threadAPICancel(_THREADAPI_DATA* thread, DWORD milliseconds);
// The thread's continue flag; 0 for a null record or one that is no live
// thread's.
int threadAPICheckContinue(const _THREADAPI_DATA* thread);
// The named event: created (kSyncCreate: the event, or 0 when one of that
// name exists), probed (kSyncProbe: non-zero when it exists) or, for a
// handle, closed (kSyncClose: 0).
HANDLE threadAPISynchronize(const void* nameOrHandle, int mode);

// Starts the named worker to call procedure(data) once (the game model's
// workers); false when it cannot start.
bool threadAPIRunOnce(const char* name, void (*procedure)(void*), void* data);
// The calling thread yields until every named worker has ended (tools and
// tests that wait for their workers).
void workerThreadsRunAll();

// The local date and time as "MM/DD/YY HH:MM:SS", in a buffer that the
// next call overwrites.
const char* TimeGetLocal();
