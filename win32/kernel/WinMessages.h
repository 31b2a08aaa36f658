// Window messages as they wait in the message queues, and the calls of
// the message API that work on queues, timers, hooks and registered
// messages.
#pragma once

#include "WinTypes.h"

namespace Wyndle {

// What a queued message keeps of the key event it was made from; all zero
// for other messages.
struct MacMSG {
  std::uint16_t character;        // the character the key typed
  std::uint32_t modifiers;        // the Carbon key modifiers of the event
  std::uint32_t inputMethodOpen;  // non-zero when the window's inline input method was open
};

// A queued message: the game's MSG, followed by the Mac extension.
struct tagMSG {
  HWND hwnd;  // NULL for a thread message
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
  DWORD time;  // milliseconds since start-up
  POINT pt;    // the global mouse position when it was posted
  MacMSG mac;
};

}  // namespace Wyndle

using MSG = Wyndle::tagMSG;
using LPMSG = MSG*;

constexpr UINT WM_NULL = 0x0000;
constexpr UINT WM_DESTROY = 0x0002;
constexpr UINT WM_SETREDRAW = 0x000B;
constexpr UINT WM_SETTEXT = 0x000C;
constexpr UINT WM_GETTEXT = 0x000D;
constexpr UINT WM_PAINT = 0x000F;
constexpr UINT WM_QUIT = 0x0012;
constexpr UINT WM_SHOWWINDOW = 0x0018;
constexpr UINT WM_WINDOWPOSCHANGING = 0x0046;
constexpr UINT WM_WINDOWPOSCHANGED = 0x0047;
constexpr UINT WM_NCDESTROY = 0x0082;
constexpr UINT WM_NCCALCSIZE = 0x0083;
constexpr UINT WM_NCPAINT = 0x0085;
constexpr UINT WM_KEYDOWN = 0x0100;
constexpr UINT WM_KEYUP = 0x0101;
constexpr UINT WM_CHAR = 0x0102;
constexpr UINT WM_TIMER = 0x0113;
constexpr UINT WM_MOUSEMOVE = 0x0200;
constexpr UINT WM_LBUTTONDOWN = 0x0201;
constexpr UINT WM_MOUSEWHEEL = 0x020A;
constexpr UINT WM_USER = 0x0400;

// Thread messages: appended to the queue of the thread with that id (0:
// the calling thread), which is made when needed; the thread is then
// resumed, so that a waiting thread looks at its queue.
BOOL PostThreadMessageA(DWORD threadId, UINT message, WPARAM wParam, LPARAM lParam);

// Timers: periodic, posting WM_TIMER (wParam the timer id, lParam the
// procedure). A timer without a window posts to the main thread and its id
// is the one SetTimer answers.
using TIMERPROC = void(CALLBACK*)(HWND window, UINT message, UINT_PTR timerId, DWORD time);
UINT_PTR SetTimer(HWND window, UINT_PTR timerId, UINT milliseconds, TIMERPROC procedure);
BOOL KillTimer(HWND window, UINT_PTR timerId);

// Hooks: the keyboard hooks see key messages and the mouse hooks mouse
// messages before they are queued; a hook passes a message on to the next
// one with CallNextHookEx.
constexpr int WH_KEYBOARD = 2;
constexpr int WH_MOUSE = 7;
constexpr int HC_ACTION = 0;
using HOOKPROC = LRESULT(CALLBACK*)(int code, WPARAM wParam, LPARAM lParam);
// The module is not used; thread 0 makes a hook of every thread.
HHOOK SetWindowsHookExA(int hookType, HOOKPROC procedure, HINSTANCE module, DWORD threadId);
BOOL UnhookWindowsHookEx(HHOOK hook);
LRESULT CallNextHookEx(HHOOK hook, int code, WPARAM wParam, LPARAM lParam);

// One message number per name, from 0xC000 on; the mouse-wheel names of
// older systems answer their fixed numbers.
UINT RegisterWindowMessageA(LPCSTR name);
UINT RegisterWindowMessageW(LPCWSTR name);
