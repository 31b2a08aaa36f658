// The message calls that work on queues, timers, hooks and registered
// message names.
#include "CEventManager.h"
#include "CHThread.h"
#include "CTextUtilities.h"

namespace {

// Names whose numbers older mouse-wheel drivers fixed.
struct FixedMessageName {
  // Each entry pairs a message name with the number RegisterWindowMessageW must answer for it,
  // without going through the event manager.
  const char* name;
  UINT number;
};
constexpr FixedMessageName kFixedMessageNames[] = {
    {"MSWHEEL_ROLLMSG", WM_MOUSEWHEEL},
    {"MSH_WHEELSUPPORT_MSG", 1},
    {"MSH_SCROLL_LINES_MSG", 105},
};
// Registered names are numbered from here upwards; RegisterWindowMessageW adds the event manager's
// number to one less than this, so 1 becomes 0xC000.
constexpr UINT kFirstRegisteredMessage = 0xC000;

}  // namespace

BOOL PostThreadMessageA(DWORD threadId, UINT message, WPARAM wParam, LPARAM lParam) {
  CMessageQueue* queue = nullptr;
  if (!CEventManager::GetQueue(queue, threadId)) return FALSE;
  queue->AddMessage(false, nullptr, message, wParam, lParam, nullptr, nullptr);
  // Id 0 is accepted by the queue lookup alone and names no thread object to wake. For other ids
  // the message is queued first, so that a resumed thread already finds it.
  if (threadId == 0) return TRUE;
  if (CHThread* thread = CHThread::GetThreadForThreadID(threadId)) ResumeThread(thread->GetHandle());
  return TRUE;
}

UINT_PTR SetTimer(HWND window, UINT_PTR timerId, UINT milliseconds, TIMERPROC procedure) {
  // A window's timer with the same id is replaced, not doubled. Without a window there is nothing
  // to match the id against, so no timer is removed.
  if (window != nullptr) CEventManager::RemoveTimer(window, timerId);
  return CEventManager::AddTimer(window, timerId, milliseconds, procedure);
}

BOOL KillTimer(HWND window, UINT_PTR timerId) { return CEventManager::RemoveTimer(window, timerId) ? TRUE : FALSE; }

HHOOK SetWindowsHookExA(int hookType, HOOKPROC procedure, HINSTANCE, DWORD threadId) {
  // Valid types run from 0 to kHookTypeCount - 1. The check comes before the object is made, so a
  // refused call registers nothing.
  if (procedure == nullptr || hookType < 0 || hookType >= CEventManager::kHookTypeCount) return nullptr;
  auto* hook = new CHHook(hookType, procedure, threadId);
  CEventManager::AddHook(hook);
  return static_cast<HHOOK>(hook->GetHandle());
}

BOOL UnhookWindowsHookEx(HHOOK handle) {
  if (handle == nullptr) return FALSE;
  auto* hook = static_cast<CHHook*>(CHObject::FromHandle(handle, kHandleHook));
  if (hook == nullptr) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  // The hook leaves the event manager while its object is still held by the handle; only then is
  // the handle closed.
  CEventManager::RemoveHook(hook);
  CloseHandle(handle);
  return TRUE;
}

LRESULT CallNextHookEx(HHOOK handle, int code, WPARAM wParam, LPARAM lParam) {
  auto* hook = static_cast<CHHook*>(CHObject::FromHandle(handle, kHandleHook));
  return hook != nullptr ? CEventManager::InvokeHook(hook, code, wParam, lParam) : 0;
}

UINT RegisterWindowMessageW(LPCWSTR name) {
  const CString text(name);
  if (text.IsEmpty()) return 0;
  for (const FixedMessageName& fixed : kFixedMessageNames) {
    // The fixed names are tried first: "MSH_SCROLL_LINES_MSG" answers 105 and never takes a
    // registered number.
    if (text == CString(fixed.name)) return fixed.number;
  }
  return kFirstRegisteredMessage - 1 + CEventManager::RegisterMessage(text);
}

UINT RegisterWindowMessageA(LPCSTR name) {
  if (name == nullptr) return 0;
  return RegisterWindowMessageW(CString(name).GetWide());
}
