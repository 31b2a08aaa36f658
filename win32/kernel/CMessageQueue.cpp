/*
 * Holds a thread's pending messages and stamps new ones with a time and a mouse position. Both
 * ways of adding end in the same locked insertion. Reading and removing by index take no lock
 * themselves, so a caller holds the queue lock from its first read to its last removal.
 */
#include "CMessageQueue.h"

#include "CGraphicsUtilities.h"
#include "Events.h"

namespace {

// Where the event says the mouse was; false when it has no location.
bool EventMouseLocation(EventRef event, Point& location) {
  CGPoint global{};
  if (GetEventParameter(event, kEventParamMouseLocation, typeHIPoint, nullptr, sizeof global, nullptr, &global) !=
      0) {
    return false;
  }
  CGraphicsUtilities::ConvertPoint(global, location);
  return true;
}

}  // namespace

CMessageQueue::CMessageQueue(DWORD threadId) : mThreadId(threadId) { InitializeCriticalSection(&mLock); }

CMessageQueue::~CMessageQueue() { DeleteCriticalSection(&mLock); }

void CMessageQueue::LockQueue() {
  EnterCriticalSection(&mLock);
  mLocked = true;
}

void CMessageQueue::UnlockQueue() {
  // Cleared before leaving, so the flag changes only while the critical section is held.
  mLocked = false;
  LeaveCriticalSection(&mLock);
}

bool CMessageQueue::GetMessageA(DWORD index, Wyndle::tagMSG& msg) const {
  if (index >= mMessages.size()) return false;
  msg = mMessages[index];
  return true;
}

void CMessageQueue::RemoveMessage(DWORD index) {
  // Later messages move down one index: after removing 2, the old 3 is at 2.
  if (index < mMessages.size()) mMessages.erase(mMessages.begin() + index);
}

void CMessageQueue::AddMessage(bool atFront, const Wyndle::tagMSG& msg) {
  LockQueue();
  mMessages.insert(atFront ? mMessages.begin() : mMessages.end(), msg);
  UnlockQueue();
}

void CMessageQueue::AddMessage(bool atFront, HWND window, UINT message, WPARAM wParam, LPARAM lParam,
                               EventRef event, const Wyndle::MacMSG* mac) {
  Wyndle::tagMSG msg{};
  msg.hwnd = window;
  msg.message = message;
  msg.wParam = wParam;
  msg.lParam = lParam;
  Point where{};
  if (event != nullptr) {
    // Seconds become milliseconds, 2.5 giving 2500; the 64-bit step makes times beyond 32 bits
    // wrap, 4294968 seconds giving 704.
    msg.time = static_cast<DWORD>(static_cast<std::uint64_t>(GetEventTime(event) * 1000.0));
    if (!EventMouseLocation(event, where)) GetGlobalMouse(&where);
  } else {
    msg.time = GetTickCount();
    GetGlobalMouse(&where);
  }
  msg.pt = POINT{where.h, where.v};
  if (mac != nullptr) msg.mac = *mac;
  AddMessage(atFront, msg);
}
