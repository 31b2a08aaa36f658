/*
 * Keeps four process-wide tables, for message queues, timers, hooks and registered message names,
 * and finds entries in them by linear search. A timer's tick arrives in TimerCallback, which posts
 * WM_TIMER with the procedure in lParam; InvokeTimer instead calls the procedure at once. Hooks
 * are stored by handle, and a chain is cleared of dead handles before it is read, so a hook must
 * be listed with AddHook before either InvokeHook can reach it.
 */
#include "CEventManager.h"

#include <algorithm>
#include <array>
#include <list>
#include <vector>

#include "CHThread.h"

namespace {

struct WindowTimer {
  HWND window;  // null for a thread timer
  UINT_PTR id;  // a thread timer's is its multimedia timer's
  TIMERPROC procedure;
  UINT multimediaId;
};

// Made on first use and never destroyed: queues and timers may be used
// until the process ends.
std::vector<CMessageQueue*>& Queues() {
  static auto* queues = new std::vector<CMessageQueue*>;
  return *queues;
}

std::list<WindowTimer>& Timers() {
  static auto* timers = new std::list<WindowTimer>;
  return *timers;
}

// The hooks of each type by their handles, oldest first.
std::array<std::vector<HHOOK>, CEventManager::kHookTypeCount>& Hooks() {
  static auto* hooks = new std::array<std::vector<HHOOK>, CEventManager::kHookTypeCount>;
  return *hooks;
}

// The list of the type, without the hooks whose handles were closed
// without unhooking them.
std::vector<HHOOK>& LiveHooks(int hookType) {
  std::vector<HHOOK>& hooks = Hooks()[hookType];
  // Handles are never reused, so one that fails here can be dropped for good.
  std::erase_if(hooks, [](HHOOK hook) { return !CHObject::IsValid(hook); });
  return hooks;
}

// A name's place in this list gives its number, so entries must not be removed or reordered.
std::vector<CString>& MessageNames() {
  static auto* names = new std::vector<CString>;
  return *names;
}

bool IsMultimediaTimerId(UINT id) { return id != TIMERR_NOCANDO && id != TIMERR_NOMEMORY && id != TIMERR_PULSE; }

std::list<WindowTimer>::iterator FindTimer(HWND window, UINT_PTR timerId) {
  std::list<WindowTimer>& timers = Timers();
  return std::find_if(timers.begin(), timers.end(), [&](const WindowTimer& timer) {
    // A thread timer matches by multimedia id and a window timer by window and id; where two
    // match, the one added first is found.
    return window != nullptr ? timer.window == window && timer.id == timerId
                             : timer.window == nullptr && timer.multimediaId == timerId;
  });
}

// The live hook of a handle, when it is of every thread or of the caller's.
CHHook* HookForCaller(HHOOK handle) {
  auto* hook = static_cast<CHHook*>(CHObject::FromHandle(handle, kHandleHook));
  if (hook == nullptr) return nullptr;
  return hook->GetThreadID() == 0 || hook->GetThreadID() == GetCurrentThreadId() ? hook : nullptr;
}

// The first hook for the caller in [from, end) of the list; null for none.
CHHook* FirstHookForCaller(std::vector<HHOOK>::const_iterator from, std::vector<HHOOK>::const_iterator end) {
  for (; from != end; ++from) {
    if (CHHook* hook = HookForCaller(*from)) return hook;
  }
  return nullptr;
}

}  // namespace

bool CEventManager::GetQueue(CMessageQueue*& queue, DWORD threadId) {
  // Replacing 0 before the search lets a thread reach the same queue by 0 and by its own id.
  if (threadId == 0) threadId = GetCurrentThreadId();
  std::vector<CMessageQueue*>& queues = Queues();
  const auto found = std::find_if(queues.begin(), queues.end(),
                                  [threadId](const CMessageQueue* listed) { return listed->GetThreadID() == threadId; });
  if (found != queues.end()) {
    queue = *found;
    return true;
  }
  queue = new CMessageQueue(threadId);
  queues.push_back(queue);
  return true;
}

bool CEventManager::IsMessageWaiting() {
  CMessageQueue* queue = nullptr;
  return GetQueue(queue, 0) && queue->GetMessageCount() > 0;
}

UINT_PTR CEventManager::AddTimer(HWND window, UINT_PTR timerId, UINT milliseconds, TIMERPROC procedure) {
  if (window != nullptr && CHObject::FromHandle(window, kHandleWindow) == nullptr) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  // The user value is 0, as TimerCallback finds the entry by the multimedia id; the timer repeats
  // until timeKillEvent.
  const UINT multimediaId = timeSetEvent(milliseconds, 0, &CEventManager::TimerCallback, 0, TIME_PERIODIC);
  if (!IsMultimediaTimerId(multimediaId)) return 0;
  const UINT_PTR id = window != nullptr ? timerId : multimediaId;
  Timers().push_back(WindowTimer{window, id, procedure, multimediaId});
  return id;
}

bool CEventManager::RemoveTimer(HWND window, UINT_PTR timerId) {
  const auto found = FindTimer(window, timerId);
  if (found == Timers().end()) return false;
  timeKillEvent(found->multimediaId);
  Timers().erase(found);
  return true;
}

bool CEventManager::InvokeTimer(HWND window, UINT_PTR timerId) {
  const auto found = FindTimer(window, timerId);
  if (found == Timers().end() || found->procedure == nullptr) return false;
  // The arguments are copied before the call and the entry is not touched after it, so the
  // procedure may remove its own timer.
  found->procedure(found->window, WM_TIMER, found->id, GetTickCount());
  return true;
}

void CALLBACK CEventManager::TimerCallback(UINT timerId, UINT, DWORD_PTR, DWORD_PTR, DWORD_PTR) {
  std::list<WindowTimer>& timers = Timers();
  const auto found = std::find_if(timers.begin(), timers.end(),
                                  [timerId](const WindowTimer& timer) { return timer.multimediaId == timerId; });
  // A tick that comes after RemoveTimer finds no entry and is dropped.
  if (found == timers.end()) return;
  const auto procedure = reinterpret_cast<LPARAM>(found->procedure);
  if (found->window != nullptr) {
    PostMessageA(found->window, WM_TIMER, found->id, procedure);
  } else {
    PostThreadMessageA(CHThread::GetMainThread()->GetThreadID(), WM_TIMER, found->id, procedure);
  }
}

void CEventManager::AddHook(CHHook* hook) {
  const int type = hook->GetHookType();
  // Types outside 0 to 14 are left unlisted without an error; appending keeps the chain oldest
  // first.
  if (type >= 0 && type < CEventManager::kHookTypeCount) Hooks()[type].push_back(static_cast<HHOOK>(hook->GetHandle()));
}

void CEventManager::RemoveHook(CHHook* hook) {
  const int type = hook->GetHookType();
  if (type >= 0 && type < CEventManager::kHookTypeCount) std::erase(Hooks()[type], static_cast<HHOOK>(hook->GetHandle()));
}

bool CEventManager::IsHookActive(int hookType) {
  // Counts hooks of other threads too, so InvokeHook may still find none for the caller.
  return hookType >= 0 && hookType < CEventManager::kHookTypeCount && !LiveHooks(hookType).empty();
}

LRESULT CEventManager::InvokeHook(int hookType, int code, WPARAM wParam, LPARAM lParam) {
  if (hookType < 0 || hookType >= CEventManager::kHookTypeCount) return 0;
  const std::vector<HHOOK>& hooks = LiveHooks(hookType);
  CHHook* hook = FirstHookForCaller(hooks.begin(), hooks.end());
  // The walk is over before the procedure runs, so the procedure may change the list.
  return hook != nullptr ? hook->Execute(code, wParam, lParam) : 0;
}

LRESULT CEventManager::InvokeHook(CHHook* hook, int code, WPARAM wParam, LPARAM lParam) {
  const int type = hook->GetHookType();
  if (type < 0 || type >= CEventManager::kHookTypeCount) return 0;
  const std::vector<HHOOK>& hooks = LiveHooks(type);
  const auto listed = std::find(hooks.begin(), hooks.end(), static_cast<HHOOK>(hook->GetHandle()));
  // Returning here also keeps listed + 1 below from stepping past the end.
  if (listed == hooks.end()) return 0;
  // With the chain A, B, C and B belonging to another thread, A passes on to C.
  CHHook* next = FirstHookForCaller(listed + 1, hooks.end());
  return next != nullptr ? next->Execute(code, wParam, lParam) : 0;
}

UINT CEventManager::RegisterMessage(const CString& name) {
  std::vector<CString>& names = MessageNames();
  const auto found = std::find(names.begin(), names.end(), name);
  // The third name is at index 2 and gets 3; when it is new, size() is 3 after the push.
  if (found != names.end()) return static_cast<UINT>(found - names.begin()) + 1;
  names.push_back(name);
  return static_cast<UINT>(names.size());
}
