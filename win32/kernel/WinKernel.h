// The Win32 kernel calls of handles, threads, synchronisation objects,
// waits, multimedia timers and clocks, with their constants.
//
// Every emulated thread is a cooperative thread on the application's one
// operating-system thread: a thread loses the processor only where it
// yields, sleeps, waits or calls a message function. The calls here are
// made on that operating-system thread.
#pragma once

#include "WinTypes.h"

// Error codes of the last-error word.
constexpr DWORD ERROR_SUCCESS = 0;
constexpr DWORD ERROR_INVALID_HANDLE = 6;
constexpr DWORD ERROR_NOT_ENOUGH_MEMORY = 8;
constexpr DWORD ERROR_NOT_SUPPORTED = 50;
constexpr DWORD ERROR_INVALID_PARAMETER = 87;
constexpr DWORD ERROR_INSUFFICIENT_BUFFER = 122;
constexpr DWORD ERROR_NOT_LOCKED = 158;
constexpr DWORD ERROR_ALREADY_EXISTS = 183;
constexpr DWORD ERROR_NO_ASSOCIATION = 1155;
constexpr DWORD ERROR_INVALID_WINDOW_HANDLE = 1400;

// Handles and the last error.
BOOL CloseHandle(HANDLE object);
constexpr DWORD DUPLICATE_CLOSE_SOURCE = 0x1;
constexpr DWORD DUPLICATE_SAME_ACCESS = 0x2;
// Process handles, access, inheritance and options are not used: the
// duplicate is the same handle with one more reference.
BOOL DuplicateHandle(HANDLE sourceProcess, HANDLE source, HANDLE targetProcess, LPHANDLE target, DWORD access,
                     BOOL inherit, DWORD options);
DWORD GetLastError();
void SetLastError(DWORD error);

// Threads.
using LPTHREAD_START_ROUTINE = DWORD(WINAPI*)(LPVOID parameter);
struct SECURITY_ATTRIBUTES;
using LPSECURITY_ATTRIBUTES = SECURITY_ATTRIBUTES*;
constexpr DWORD CREATE_SUSPENDED = 0x4;
constexpr DWORD STILL_ACTIVE = 259;

HANDLE CreateThread(LPSECURITY_ATTRIBUTES security, SIZE_T stackSize, LPTHREAD_START_ROUTINE routine,
                    LPVOID parameter, DWORD flags, LPDWORD threadId);
// Makes a thread made with CREATE_SUSPENDED (or stopped) ready; 1, or
// 0xFFFFFFFF for a handle that is no thread.
DWORD ResumeThread(HANDLE thread);
// The thread ends when its routine returns; these return to the caller.
void ExitThread(DWORD exitCode);
DWORD GetCurrentThreadId();
// STILL_ACTIVE from creation until the routine has returned, then 0.
BOOL GetExitCodeThread(HANDLE thread, LPDWORD exitCode);

// Events, semaphores and mutexes. Events and semaphores share one name
// space, mutexes have their own; a second creation under a live name gives
// the first object, with last error ERROR_ALREADY_EXISTS.
HANDLE CreateEventA(LPSECURITY_ATTRIBUTES security, BOOL manualReset, BOOL initialState, LPCSTR name);
HANDLE CreateEventW(LPSECURITY_ATTRIBUTES security, BOOL manualReset, BOOL initialState, LPCWSTR name);
HANDLE OpenEventA(DWORD access, BOOL inherit, LPCSTR name);
BOOL SetEvent(HANDLE event);
BOOL ResetEvent(HANDLE event);
HANDLE CreateSemaphoreA(LPSECURITY_ATTRIBUTES security, LONG initialCount, LONG maximumCount, LPCSTR name);
HANDLE CreateSemaphoreW(LPSECURITY_ATTRIBUTES security, LONG initialCount, LONG maximumCount, LPCWSTR name);
HANDLE CreateMutexA(LPSECURITY_ATTRIBUTES security, BOOL initialOwner, LPCSTR name);
HANDLE CreateMutexW(LPSECURITY_ATTRIBUTES security, BOOL initialOwner, LPCWSTR name);

// Critical sections: re-entrant locks of the operating-system thread, so
// they never hold off an emulated thread. LockSemaphore holds the lock.
struct CRITICAL_SECTION {
  void* DebugInfo;
  LONG LockCount;
  LONG RecursionCount;
  HANDLE OwningThread;
  HANDLE LockSemaphore;
  ULONG_PTR SpinCount;
};
using LPCRITICAL_SECTION = CRITICAL_SECTION*;
void InitializeCriticalSection(LPCRITICAL_SECTION section);
void EnterCriticalSection(LPCRITICAL_SECTION section);
void LeaveCriticalSection(LPCRITICAL_SECTION section);
void DeleteCriticalSection(LPCRITICAL_SECTION section);

// Waits.
constexpr DWORD INFINITE = 0xFFFFFFFF;
constexpr DWORD WAIT_OBJECT_0 = 0;
constexpr DWORD WAIT_TIMEOUT = 258;
constexpr DWORD WAIT_FAILED = 0xFFFFFFFF;
constexpr DWORD MAXIMUM_WAIT_OBJECTS = 64;
constexpr DWORD QS_KEY = 0x01;
constexpr DWORD QS_MOUSEMOVE = 0x02;
constexpr DWORD QS_MOUSEBUTTON = 0x04;
constexpr DWORD QS_ALLINPUT = 0xBF;

DWORD WaitForSingleObject(HANDLE object, DWORD milliseconds);
DWORD WaitForMultipleObjects(DWORD count, const HANDLE* objects, BOOL waitAll, DWORD milliseconds);
// WAIT_OBJECT_0 + count when a message in the calling thread's queue ends
// the wait.
DWORD MsgWaitForMultipleObjects(DWORD count, const HANDLE* objects, BOOL waitAll, DWORD milliseconds,
                                DWORD wakeMask);

// Multimedia timers: event-loop timers of the main thread.
using MMRESULT = UINT;
using LPTIMECALLBACK = void(CALLBACK*)(UINT timerId, UINT message, DWORD_PTR user, DWORD_PTR, DWORD_PTR);
constexpr UINT TIME_ONESHOT = 0x0;
constexpr UINT TIME_PERIODIC = 0x1;
constexpr UINT TIME_CALLBACK_FUNCTION = 0x0;
constexpr UINT TIME_CALLBACK_EVENT_SET = 0x10;
constexpr UINT TIME_CALLBACK_EVENT_PULSE = 0x20;
// What timeSetEvent answers when it starts no timer; never a timer id.
constexpr MMRESULT TIMERR_NOCANDO = 1;  // the event-loop timer could not be installed
constexpr MMRESULT TIMERR_NOMEMORY = 7;
constexpr MMRESULT TIMERR_PULSE = 8;  // TIME_CALLBACK_EVENT_PULSE is not offered
constexpr MMRESULT MMSYSERR_NOERROR = 0;
constexpr MMRESULT MMSYSERR_INVALPARAM = 11;

// The callback (or, with TIME_CALLBACK_EVENT_SET, the event handle given in
// its place) runs on the main event loop after `delay` milliseconds, and
// every `delay` milliseconds with TIME_PERIODIC. The resolution is not
// used. Ids are never reused.
MMRESULT timeSetEvent(UINT delay, UINT resolution, LPTIMECALLBACK callback, DWORD_PTR user, UINT flags);
// MMSYSERR_INVALPARAM for an id that names no timer.
MMRESULT timeKillEvent(UINT timerId);

// Clocks: milliseconds and microseconds since start-up.
DWORD GetTickCount();
DWORD timeGetTime();
BOOL QueryPerformanceFrequency(LARGE_INTEGER* frequency);
BOOL QueryPerformanceCounter(LARGE_INTEGER* count);
UINT GetCaretBlinkTime();

// Calendar time.
struct SYSTEMTIME {
  WORD wYear;
  WORD wMonth;
  WORD wDayOfWeek;  // 0 Sunday to 6 Saturday
  WORD wDay;
  WORD wHour;
  WORD wMinute;
  WORD wSecond;
  WORD wMilliseconds;
};
using LPSYSTEMTIME = SYSTEMTIME*;
// 100-nanosecond units since 1 January 1601 (UTC), low word first.
struct FILETIME {
  DWORD dwLowDateTime;
  DWORD dwHighDateTime;
};
using LPFILETIME = FILETIME*;
// The current date and time in UTC.
void GetSystemTime(LPSYSTEMTIME time);
BOOL SystemTimeToFileTime(const SYSTEMTIME* time, LPFILETIME fileTime);

namespace Wyndle {

// The last-error word, one for every emulated thread.
extern DWORD gLastError;

using BeginThreadRoutine = unsigned(WINAPI*)(void* parameter);
// The C runtime's thread calls: CreateThread and ExitThread by other names.
HANDLE _beginthreadex(void* security, unsigned stackSize, BeginThreadRoutine routine, void* parameter,
                      unsigned flags, unsigned* threadId);
void _endthreadex(unsigned exitCode);
// The calling thread's own handle (the main thread's object is made on
// first use). No reference is added: the handle is not the caller's to
// close.
HANDLE GetCurrentThread();

// 0: lets Carbon events and the other threads have one turn, at most once
// in 30 ms. Otherwise: the calling thread sleeps that long; the main thread
// meanwhile handles events and timers and gives the other threads their
// turns.
void Sleep(DWORD milliseconds);

// Seconds since 1 January 1904 (UTC) as a FILETIME.
void MacSecondsToFileTime(std::int64_t seconds, FILETIME& fileTime);
// The local time as "HH:MM:SS" and the local date as "MM/DD/YY" in a
// buffer of at least 9 bytes.
char* _strtime(char* buffer);
char* _strdate(char* buffer);

}  // namespace Wyndle
