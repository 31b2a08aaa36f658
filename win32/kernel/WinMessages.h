// Window messages as they wait in the message queues, and the calls of
// the message API that work on queues, timers, hooks and registered
// messages.
#pragma once

#include "CarbonEvents.h"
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
constexpr UINT WM_CREATE = 0x0001;
constexpr UINT WM_DESTROY = 0x0002;
constexpr UINT WM_SIZE = 0x0005;
constexpr UINT WM_SETFOCUS = 0x0007;
constexpr UINT WM_KILLFOCUS = 0x0008;
constexpr UINT WM_SETREDRAW = 0x000B;
constexpr UINT WM_SETTEXT = 0x000C;
constexpr UINT WM_GETTEXT = 0x000D;
constexpr UINT WM_PAINT = 0x000F;
constexpr UINT WM_QUIT = 0x0012;
constexpr UINT WM_ERASEBKGND = 0x0014;
constexpr UINT WM_SHOWWINDOW = 0x0018;
constexpr UINT WM_GETMINMAXINFO = 0x0024;
constexpr UINT WM_WINDOWPOSCHANGING = 0x0046;
constexpr UINT WM_WINDOWPOSCHANGED = 0x0047;
constexpr UINT WM_NCCREATE = 0x0081;
constexpr UINT WM_NCDESTROY = 0x0082;
constexpr UINT WM_NCCALCSIZE = 0x0083;
constexpr UINT WM_NCPAINT = 0x0085;
constexpr UINT WM_KEYDOWN = 0x0100;
constexpr UINT WM_KEYUP = 0x0101;
constexpr UINT WM_CHAR = 0x0102;
constexpr UINT WM_INITDIALOG = 0x0110;
constexpr UINT WM_TIMER = 0x0113;
constexpr UINT WM_MOUSEMOVE = 0x0200;
constexpr UINT WM_LBUTTONDOWN = 0x0201;
constexpr UINT WM_MOUSEWHEEL = 0x020A;
constexpr UINT WM_SYSKEYDOWN = 0x0104;
constexpr UINT WM_CAPTURECHANGED = 0x0215;
constexpr UINT WM_USER = 0x0400;
// Private messages the window system sends the procedures of a new root
// window before making it: the window-system class it wants (4 a movable
// modal, 5 a floating window) and the attributes it replaces the class's
// with; 0 keeps the default.
constexpr UINT kWindowClassQuery = 0x0380;
constexpr UINT kWindowAttributesQuery = 0x0381;
constexpr UINT WM_MOUSEFIRST = 0x0200;
// The last mouse message as the game was built (before the horizontal
// wheel messages of later systems).
constexpr UINT WM_MOUSELAST = 0x020A;

// The window messages of the window calls, the default procedures and the
// bridge from the window system's events.
constexpr UINT WM_MOVE = 0x0003;
constexpr UINT WM_ACTIVATE = 0x0006;
constexpr UINT WM_CLOSE = 0x0010;
constexpr UINT WM_GETTEXTLENGTH = 0x000E;
constexpr UINT WM_CANCELMODE = 0x001F;
constexpr UINT WM_NEXTDLGCTL = 0x0028;
constexpr UINT WM_SETFONT = 0x0030;
constexpr UINT WM_GETFONT = 0x0031;
constexpr UINT WM_NOTIFY = 0x004E;
constexpr UINT WM_CONTEXTMENU = 0x007B;
constexpr UINT WM_NCHITTEST = 0x0084;
constexpr UINT WM_GETDLGCODE = 0x0087;
constexpr UINT WM_NCMOUSEMOVE = 0x00A0;
constexpr UINT WM_NCLBUTTONDOWN = 0x00A1;
constexpr UINT WM_NCLBUTTONUP = 0x00A2;
constexpr UINT WM_ENABLE = 0x000A;
constexpr UINT WM_PARENTNOTIFY = 0x0210;
constexpr UINT WM_CHANGEUISTATE = 0x0127;
constexpr UINT WM_UPDATEUISTATE = 0x0128;
constexpr UINT WM_QUERYUISTATE = 0x0129;
constexpr UINT WM_KEYFIRST = 0x0100;
constexpr UINT WM_COMMAND = 0x0111;
constexpr UINT WM_SYSCOMMAND = 0x0112;
constexpr UINT WM_CTLCOLORMSGBOX = 0x0132;
constexpr UINT WM_CTLCOLORBTN = 0x0135;
constexpr UINT WM_CTLCOLORSTATIC = 0x0138;
constexpr UINT WM_LBUTTONUP = 0x0202;
constexpr UINT WM_LBUTTONDBLCLK = 0x0203;
constexpr UINT WM_RBUTTONDOWN = 0x0204;
constexpr UINT WM_RBUTTONUP = 0x0205;
constexpr UINT WM_RBUTTONDBLCLK = 0x0206;
constexpr UINT WM_MBUTTONDOWN = 0x0207;
constexpr UINT WM_MBUTTONUP = 0x0208;
constexpr UINT WM_ACTIVATEAPP = 0x001C;
constexpr UINT WM_MOUSEACTIVATE = 0x0021;
constexpr UINT WM_MEASUREITEM = 0x002C;
constexpr UINT WM_NCACTIVATE = 0x0086;
constexpr UINT WM_NCRBUTTONDOWN = 0x00A4;
constexpr UINT WM_NCRBUTTONUP = 0x00A5;
constexpr UINT WM_INITMENUPOPUP = 0x0117;
constexpr UINT WM_CTLCOLORDLG = 0x0136;
constexpr UINT WM_ENTERMENULOOP = 0x0211;
constexpr UINT WM_EXITMENULOOP = 0x0212;
constexpr UINT WM_QUERYNEWPALETTE = 0x030F;
constexpr UINT WM_PALETTECHANGED = 0x0311;
constexpr UINT EM_SETSEL = 0x00B1;
constexpr UINT DM_GETDEFID = 0x0400;
constexpr UINT DM_SETDEFID = 0x0401;
constexpr WORD DC_HASDEFID = 0x534B;
// WM_ACTIVATE's states, WM_SYSCOMMAND's close, the key bits of mouse
// messages (0x20 for the Command key), and the hit-test answers.
constexpr WPARAM WA_INACTIVE = 0;
constexpr WPARAM WA_ACTIVE = 1;
constexpr WPARAM SC_CLOSE = 0xF060;
constexpr WPARAM MK_LBUTTON = 0x0001;
constexpr WPARAM MK_RBUTTON = 0x0002;
constexpr WPARAM MK_SHIFT = 0x0004;
constexpr WPARAM MK_CONTROL = 0x0008;
constexpr WPARAM MK_MBUTTON = 0x0010;
constexpr WPARAM MK_COMMAND = 0x0020;
constexpr LRESULT HTNOWHERE = 0;
constexpr LRESULT HTCLIENT = 1;
constexpr LRESULT HTCAPTION = 2;
// WM_GETDLGCODE answers.
constexpr LRESULT DLGC_WANTARROWS = 0x0001;
constexpr LRESULT DLGC_WANTTAB = 0x0002;
constexpr LRESULT DLGC_WANTALLKEYS = 0x0004;
constexpr LRESULT DLGC_HASSETSEL = 0x0008;
constexpr LRESULT DLGC_WANTCHARS = 0x0080;
constexpr LRESULT DLGC_STATIC = 0x0100;
constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;

// Taking messages. PeekMessageA first lets the Carbon events and the
// cooperative threads run once, then takes the oldest message of the
// calling thread's queue that passes the filters: a NULL window passes
// every message, (HWND)-1 only thread messages, another window only its
// own; first = last = 0 passes every number, else first..last. WM_QUIT
// passes whatever the filters say. With PM_REMOVE the message leaves the
// queue.
constexpr UINT PM_NOREMOVE = 0x0000;
constexpr UINT PM_REMOVE = 0x0001;
BOOL PeekMessageA(LPMSG msg, HWND window, UINT first, UINT last, UINT flags);
// Takes a message as PeekMessageA with PM_REMOVE does, waiting (asleep
// while nothing can happen) until one comes. FALSE exactly for WM_QUIT; -1
// without a message record.
BOOL GetMessageA(LPMSG msg, HWND window, UINT first, UINT last);
namespace Wyndle {
// Sleeps until something may have brought a message: the main thread in
// the run loop until an event, a timer or a wake-up, another thread until
// a post to its queue.
void WaitForMessage();
}  // namespace Wyndle
// The screen position of the message last taken: x low, y high 16 bits.
DWORD GetMessagePos();
// Lets the Carbon events, threads and movies run once, waiting at most the
// time (INFINITE: not at all) for an event; always WAIT_FAILED.
DWORD WaitForInputIdle(HANDLE process, DWORD milliseconds);

// Posting: to the queue of the thread that made the window (NULL: a thread
// message of the calling thread; HWND_BROADCAST: every root window). Key
// and mouse messages are first offered to the keyboard and mouse hooks;
// a hook that answers non-zero drops the message (FALSE). A dead or dying
// window gets nothing (FALSE).
inline const HWND HWND_BROADCAST = reinterpret_cast<HWND>(0xFFFF);
BOOL PostMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
void PostQuitMessage(int exitCode);
// A key-down that types a character queues its WM_CHAR in front of every
// other message; keys without a character answer TRUE and queue nothing.
BOOL TranslateMessage(const MSG* msg);
// No accelerator table ever takes a message: always 0, so the caller goes
// on to translate and dispatch it.
int TranslateAcceleratorA(HWND window, HACCEL table, LPMSG msg);

// Sending calls the window procedure at once on the caller's stack, for a
// window of any thread; 0 for a dead or dying window or one without a
// procedure. HWND_BROADCAST calls every root window of this thread and
// posts to the others; 0.
LRESULT SendMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT SendMessageW(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// Calls the message's window procedure (a WM_TIMER with a timer procedure:
// that procedure) with the message; its answer, 0 for a dead window.
LRESULT DispatchMessageA(const MSG* msg);

// The mouse hooks' record of a mouse message.
struct MOUSEHOOKSTRUCTEX {
  POINT pt;  // screen coordinates
  HWND hwnd;
  UINT wHitTestCode;
  ULONG_PTR dwExtraInfo;  // the Carbon event, or NULL
  DWORD mouseData;        // the message's wParam
};

namespace Wyndle {

// The cores of the posting, sending and dispatching calls, with the Carbon
// event a message comes from and its Mac extension (both may be null).
BOOL PostMessageMac(HWND window, UINT message, WPARAM wParam, LPARAM lParam, EventRef event, const MacMSG* mac);
LRESULT SendMessageAW(HWND window, UINT message, WPARAM wParam, LPARAM lParam, bool unicode, bool allowDying);
LRESULT DispatchMessageAW(const MSG* msg, bool unicode);
// Removes every queued message for the window.
void FlushMessages(HWND window);

}  // namespace Wyndle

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
