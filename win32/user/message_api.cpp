// The message API: taking messages from the calling thread's queue,
// posting to the queue of a window's thread, sending, dispatching and
// translating key-downs into characters.
#include <vector>

#include "CEventManager.h"
#include "CHThread.h"
#include "CHWindow.h"
#include "CProcessUtilities.h"
#include "CWindowProcedure.h"
#include "CWindowUtilities.h"
#include "MainThreadIdle.h"
#include "WinClasses.h"
#include "WinInput.h"
#include "WinMessages.h"

namespace {

const HWND kThreadMessagesOnly = reinterpret_cast<HWND>(-1);

// TranslateMessage's view of the left Shift and Caps Lock keys.
bool gShiftKeyDown = false;
bool gCapsLockOn = false;

bool Matches(const MSG& msg, HWND window, UINT first, UINT last) {
  if (msg.message == WM_QUIT) return true;
  if (window == kThreadMessagesOnly) {
    if (msg.hwnd != nullptr) return false;
  } else if (window != nullptr && msg.hwnd != window) {
    return false;
  }
  return (first == 0 && last == 0) || (first <= msg.message && msg.message <= last);
}

CMessageQueue* CallingThreadQueue() {
  CMessageQueue* queue = nullptr;
  return CEventManager::GetQueue(queue, 0) ? queue : nullptr;
}

// A live window that takes messages: not dying.
CHWindow* ReceivingWindow(HWND window, bool allowDying) {
  CHWindow* object = CHWindow::FromHandle(window);
  if (object == nullptr || (object->IsBeingDestroyed() && !allowDying)) return nullptr;
  return object;
}

// The windows of the window system from front to back, each with its
// root's HWND (null for a window that carries none).
std::vector<HWND> RootHandlesFrontToBack() {
  std::vector<HWND> handles;
  const std::list<CHWindow*> roots = CHWindow::GetWindowList(true);
  for (WindowRef window : CWindowUtilities::GetWindowsOfClass(kAllWindowClasses, false)) {
    HWND handle = nullptr;
    for (CHWindow* root : roots) {
      if (root->GetWindowRef() == window) handle = root->GetHWND();
    }
    handles.push_back(handle);
  }
  return handles;
}

// The hooks' verdict: true when a hook takes the message away.
bool HookDropsMessage(CHWindow* window, UINT message, WPARAM wParam, LPARAM lParam, EventRef event) {
  if (message == WM_KEYDOWN || message == WM_KEYUP) {
    return CEventManager::IsHookActive(WH_KEYBOARD) &&
           CEventManager::InvokeHook(WH_KEYBOARD, HC_ACTION, wParam, lParam) != 0;
  }
  if (message < WM_MOUSEFIRST || message > WM_MOUSELAST || !CEventManager::IsHookActive(WH_MOUSE)) return false;
  CGPoint point{static_cast<CGFloat>(static_cast<std::int16_t>(lParam & 0xFFFF)),
                static_cast<CGFloat>(static_cast<std::int16_t>((lParam >> 16) & 0xFFFF))};
  CGPoint clientOffset{};
  window->GetClientOffset(clientOffset);
  point.x += clientOffset.x;
  point.y += clientOffset.y;
  CHWindow::ConvertPoint(point, window, nullptr);
  MOUSEHOOKSTRUCTEX record{POINT{static_cast<LONG>(point.x), static_cast<LONG>(point.y)},
                           window->GetHWND(),
                           HTCLIENT,
                           reinterpret_cast<ULONG_PTR>(event),
                           static_cast<DWORD>(wParam)};
  return CEventManager::InvokeHook(WH_MOUSE, HC_ACTION, message, reinterpret_cast<LPARAM>(&record)) != 0;
}

void ResumeWaitingThread(DWORD threadId) {
  if (threadId == 0) return;
  if (CHThread* thread = CHThread::GetThreadForThreadID(threadId)) ResumeThread(thread->GetHandle());
}

// The character a key types by the key state TranslateMessage keeps; 0
// when the key types none.
WPARAM FallbackCharacter(WPARAM key) {
  BYTE keyState[256] = {};
  keyState[VK_LSHIFT] = gShiftKeyDown ? 1 : 0;
  keyState[VK_CAPITAL] = gCapsLockOn ? 1 : 0;
  WORD character = 0;
  return ToAscii(static_cast<UINT>(key), 0, keyState, &character, 0) == 1 ? character : 0;
}

constexpr std::uint32_t kCommandModifier = 0x100;

// The character WM_CHAR carries for a key-down: its byte in the program's
// 8-bit encoding (0 when that has none); with the Command key held, the
// control character of the letter (Ctrl+C gives 3), as Windows gives it
// for Ctrl and edit fields take it as their shortcuts.
WPARAM CharacterOf(const MSG& msg) {
  const WCHAR typed = msg.mac.character;
  if ((msg.mac.modifiers & kCommandModifier) != 0) {
    const WCHAR lower = typed | 0x20;
    if (lower >= 'a' && lower <= 'z') return lower & 0x1F;
    return msg.wParam >= 'A' && msg.wParam <= 'Z' ? (msg.wParam & 0x1F) : 0;
  }
  if (typed == 0) return msg.mac.inputMethodOpen == 0 ? FallbackCharacter(msg.wParam) : 0;
  const int byte = Wyndle::AnsiCharacterOf(typed);
  return byte >= 0 ? static_cast<WPARAM>(byte) : 0;
}

bool TypesNoCharacter(WPARAM key) {
  return (key >= VK_PRIOR && key <= VK_DOWN) || key == VK_DELETE || (key >= VK_F1 && key <= VK_F24) ||
         key == VK_NUMLOCK || (key >= VK_LSHIFT && key <= VK_RCONTROL);
}

LRESULT CallProcedure(WNDPROC procedure, HWND window, UINT message, WPARAM wParam, LPARAM lParam, bool unicode) {
  return unicode ? CallWindowProcW(procedure, window, message, wParam, lParam)
                 : CallWindowProcA(procedure, window, message, wParam, lParam);
}

WNDPROC ProcedureOf(const CHWindow* window) { return reinterpret_cast<WNDPROC>(window->GetValue(GWL_WNDPROC)); }

// The window's procedure with the message: straight through its record when
// the record is of the caller's width (no text to convert).
LRESULT CallWindowOf(const CHWindow* window, UINT message, WPARAM wParam, LPARAM lParam, bool unicode) {
  const CWindowProcedure* record = window->GetWindowProcedure();
  if (record != nullptr && record->IsUnicode() == unicode) {
    return record->Execute(window->GetHWND(), message, wParam, lParam);
  }
  return CallProcedure(ProcedureOf(window), window->GetHWND(), message, wParam, lParam, unicode);
}

}  // namespace

// Until something may have brought a message: the main thread sleeps in
// the run loop until an event, a timer or a wake-up; another thread waits
// for a post to its queue.
void Wyndle::WaitForMessage() {
  const CHThread* thread = CHThread::GetCurrentThread();
  if (thread == nullptr || thread->IsMainThread()) {
    Wyndle::IdleMainThread(Wyndle::kIdleUntilWoken);
  } else {
    MsgWaitForMultipleObjects(0, nullptr, FALSE, INFINITE, QS_ALLINPUT);
  }
}

BOOL PeekMessageA(LPMSG msg, HWND window, UINT first, UINT last, UINT flags) {
  Wyndle::YieldWaitPass();
  CMessageQueue* queue = CallingThreadQueue();
  if (msg == nullptr || queue == nullptr) return FALSE;
  queue->LockQueue();
  bool found = false;
  MSG candidate{};
  for (DWORD index = 0; queue->GetMessageA(index, candidate); ++index) {
    if (!Matches(candidate, window, first, last)) continue;
    *msg = candidate;
    queue->SetCurrentMessage(candidate);
    if ((flags & PM_REMOVE) != 0) queue->RemoveMessage(index);
    found = true;
    break;
  }
  queue->UnlockQueue();
  return found ? TRUE : FALSE;
}

BOOL GetMessageA(LPMSG msg, HWND window, UINT first, UINT last) {
  if (msg == nullptr) return -1;
  while (PeekMessageA(msg, window, first, last, PM_REMOVE) == FALSE) Wyndle::WaitForMessage();
  return msg->message == WM_QUIT ? FALSE : TRUE;
}

DWORD GetMessagePos() {
  CMessageQueue* queue = CallingThreadQueue();
  if (queue == nullptr) return 0;
  const POINT point = queue->GetCurrentMessage().pt;
  return (static_cast<DWORD>(point.x) & 0xFFFF) | ((static_cast<DWORD>(point.y) & 0xFFFF) << 16);
}

DWORD WaitForInputIdle(HANDLE, DWORD milliseconds) {
  const double wait = milliseconds == INFINITE ? 0 : milliseconds / 1000.0;
  CProcessUtilities::Yield(CProcessUtilities::kYieldThreads | CProcessUtilities::kYieldEvents |
                               CProcessUtilities::kYieldMovies | CProcessUtilities::kYieldActivity,
                           0, wait);
  return WAIT_FAILED;
}

BOOL Wyndle::PostMessageMac(HWND window, UINT message, WPARAM wParam, LPARAM lParam, EventRef event,
                            const MacMSG* mac) {
  if (window == nullptr) return PostThreadMessageA(GetCurrentThreadId(), message, wParam, lParam);
  if (window == HWND_BROADCAST) {
    for (HWND root : RootHandlesFrontToBack()) {
      if (!PostMessageMac(root, message, wParam, lParam, nullptr, nullptr)) return FALSE;
    }
    return TRUE;
  }
  CHWindow* target = ReceivingWindow(window, false);
  if (target == nullptr || target->GetWindowThreadID() == 0) return FALSE;
  if (HookDropsMessage(target, message, wParam, lParam, event)) return FALSE;
  // A hook may have destroyed the window.
  target = ReceivingWindow(window, false);
  CMessageQueue* queue = nullptr;
  if (target == nullptr || !CEventManager::GetQueue(queue, target->GetWindowThreadID())) return FALSE;
  queue->AddMessage(false, window, message, wParam, lParam, event, mac);
  const DWORD receiver = target->GetWindowThreadID();
  if (receiver != GetCurrentThreadId()) {
    ResumeWaitingThread(receiver);
    CProcessUtilities::Yield(CProcessUtilities::kYieldThreads, 0, 0, receiver);
  }
  return TRUE;
}

BOOL PostMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return Wyndle::PostMessageMac(window, message, wParam, lParam, nullptr, nullptr);
}

void PostQuitMessage(int exitCode) {
  PostThreadMessageA(GetCurrentThreadId(), WM_QUIT, static_cast<WPARAM>(exitCode), 0);
}

BOOL TranslateMessage(const MSG* msg) {
  if (msg == nullptr) return FALSE;
  if (msg->message == WM_KEYUP) {
    if (msg->wParam == VK_LSHIFT) gShiftKeyDown = false;
    if (msg->wParam == VK_CAPITAL) gCapsLockOn = false;
    return TRUE;
  }
  if (msg->message != WM_KEYDOWN && msg->message != WM_SYSKEYDOWN) return FALSE;
  if (msg->wParam == VK_LSHIFT) gShiftKeyDown = true;
  if (msg->wParam == VK_CAPITAL) gCapsLockOn = true;
  if (TypesNoCharacter(msg->wParam)) return TRUE;
  MSG character = *msg;
  character.message = WM_CHAR;
  character.wParam = CharacterOf(*msg);
  if (CMessageQueue* queue = CallingThreadQueue()) queue->AddMessage(true, character);
  return TRUE;
}

int TranslateAcceleratorA(HWND, HACCEL, LPMSG) { return 0; }

LRESULT Wyndle::SendMessageAW(HWND window, UINT message, WPARAM wParam, LPARAM lParam, bool unicode,
                              bool allowDying) {
  if (window == HWND_BROADCAST) {
    for (HWND root : RootHandlesFrontToBack()) {
      const CHWindow* target = ReceivingWindow(root, allowDying);
      if (target == nullptr || target->GetWindowProcedure() == nullptr) continue;
      if (target->GetWindowThreadID() == GetCurrentThreadId()) {
        CallWindowOf(target, message, wParam, lParam, unicode);
      } else {
        PostMessageMac(root, message, wParam, lParam, nullptr, nullptr);
      }
    }
    return 0;
  }
  const CHWindow* target = ReceivingWindow(window, allowDying);
  if (target == nullptr || target->GetWindowProcedure() == nullptr) return 0;
  return CallWindowOf(target, message, wParam, lParam, unicode);
}

LRESULT SendMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return Wyndle::SendMessageAW(window, message, wParam, lParam, false, false);
}

LRESULT SendMessageW(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return Wyndle::SendMessageAW(window, message, wParam, lParam, true, false);
}

// A timer procedure is called as what it is, with the time the message
// was posted: the Win32 timer procedure's fourth argument.
LRESULT Wyndle::DispatchMessageAW(const MSG* msg, bool unicode) {
  if (msg == nullptr) return 0;
  if (msg->message == WM_TIMER && msg->lParam != 0) {
    const auto procedure = reinterpret_cast<TIMERPROC>(msg->lParam);
    procedure(msg->hwnd, WM_TIMER, msg->wParam, msg->time);
    return 0;
  }
  const CHWindow* target = ReceivingWindow(msg->hwnd, false);
  if (target == nullptr || target->GetWindowProcedure() == nullptr) return 0;
  return CallWindowOf(target, msg->message, msg->wParam, msg->lParam, unicode);
}

LRESULT DispatchMessageA(const MSG* msg) { return Wyndle::DispatchMessageAW(msg, false); }

void Wyndle::FlushMessages(HWND window) {
  const CHWindow* target = CHWindow::FromHandle(window);
  CMessageQueue* queue = nullptr;
  if (target == nullptr || !CEventManager::GetQueue(queue, target->GetWindowThreadID())) return;
  queue->LockQueue();
  MSG candidate{};
  for (DWORD index = 0; queue->GetMessageA(index, candidate);) {
    if (candidate.hwnd == window) {
      queue->RemoveMessage(index);
    } else {
      ++index;
    }
  }
  queue->UnlockQueue();
}
