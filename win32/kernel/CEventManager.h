// The owner of the message queues (one per thread, made on demand, kept
// until the process ends), the window timers, the hook chains and the
// registered message names. Nothing here yields while it walks its lists.
#pragma once

#include <cstdint>

#include "CHHook.h"
#include "CMessageQueue.h"
#include "WinMessages.h"

class CEventManager {
 public:
  // Hook types 0 to 14 have chains.
  static constexpr int kHookTypeCount = 15;

  // The queue of the thread (0: the calling thread), made when it has
  // none; false only when no queue can be had.
  static bool GetQueue(CMessageQueue*& queue, DWORD threadId);
  // Whether a message waits in the calling thread's queue.
  static bool IsMessageWaiting();

  // A periodic multimedia timer that posts WM_TIMER. Answers the id for a
  // window timer and the multimedia timer's id for a thread timer; 0 when
  // none could be made.
  static UINT_PTR AddTimer(HWND window, UINT_PTR timerId, UINT milliseconds, TIMERPROC procedure);
  // Kills the first timer of the window with that id (thread timers: of the
  // multimedia timer id); false when there is none.
  static bool RemoveTimer(HWND window, UINT_PTR timerId);
  // Calls the timer's procedure; false when the timer has none or there is
  // no such timer.
  static bool InvokeTimer(HWND window, UINT_PTR timerId);
  // The multimedia timer callback of the window timers.
  static void CALLBACK TimerCallback(UINT timerId, UINT message, DWORD_PTR user, DWORD_PTR, DWORD_PTR);

  static void AddHook(CHHook* hook);
  static void RemoveHook(CHHook* hook);
  static bool IsHookActive(int hookType);
  // Runs the first hook of the type that belongs to every thread or the
  // calling one; 0 when there is none.
  static LRESULT InvokeHook(int hookType, int code, WPARAM wParam, LPARAM lParam);
  // Runs the next such hook after the given one; 0 when there is none or
  // the hook is not listed.
  static LRESULT InvokeHook(CHHook* hook, int code, WPARAM wParam, LPARAM lParam);

  // The number of the name, from 1 on: the same for the same name.
  static UINT RegisterMessage(const CString& name);
};
