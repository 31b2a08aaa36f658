// The message queue of one emulated thread: messages in delivery order and
// the message last handed out. Any thread may add; the owner takes.
#pragma once

#include <cstdint>
#include <deque>

#include "CarbonEvents.h"
#include "WinKernel.h"
#include "WinMessages.h"

class CMessageQueue {
 public:
  explicit CMessageQueue(DWORD threadId);
  virtual ~CMessageQueue();
  CMessageQueue(const CMessageQueue&) = delete;
  CMessageQueue& operator=(const CMessageQueue&) = delete;

  // Readers hold the lock while they scan. It is re-entrant for the
  // operating-system thread, so what keeps a scan whole is that nothing
  // yields while the lock is held.
  void LockQueue();
  void UnlockQueue();
  bool IsLocked() const { return mLocked; }

  DWORD GetThreadID() const { return mThreadId; }
  DWORD GetMessageCount() const { return static_cast<DWORD>(mMessages.size()); }
  // Copies the message at the index; false (msg untouched) past the end.
  bool GetMessageA(DWORD index, Wyndle::tagMSG& msg) const;
  void RemoveMessage(DWORD index);
  const Wyndle::tagMSG& GetCurrentMessage() const { return mCurrent; }
  void SetCurrentMessage(const Wyndle::tagMSG& msg) { mCurrent = msg; }

  // At the front (delivered next) or at the back.
  void AddMessage(bool atFront, const Wyndle::tagMSG& msg);
  // Stamps the message with the event's time and mouse location (without an
  // event: now and where the mouse is) and the Mac extension (zero without).
  void AddMessage(bool atFront, HWND window, UINT message, WPARAM wParam, LPARAM lParam, EventRef event,
                  const Wyndle::MacMSG* mac);

 private:
  DWORD mThreadId;
  bool mLocked = false;
  CRITICAL_SECTION mLock{};
  std::deque<Wyndle::tagMSG> mMessages;
  Wyndle::tagMSG mCurrent{};
};
