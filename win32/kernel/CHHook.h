// An installed hook: its kind, procedure and thread (0 for every thread).
#pragma once

#include "CHObject.h"
#include "WinMessages.h"

// Enters itself in the object map through its base and runs its procedure in Execute, which does
// no thread test: CEventManager matches the thread id to the caller first.
class CHHook : public CHObject {
 public:
  CHHook(int hookType, HOOKPROC procedure, DWORD threadId)
      : CHObject(kHandleHook, CString()), mHookType(hookType), mProcedure(procedure), mThreadId(threadId) {}

  int GetHookType() const { return mHookType; }
  DWORD GetThreadID() const { return mThreadId; }
  LRESULT Execute(int code, WPARAM wParam, LPARAM lParam) const { return mProcedure(code, wParam, lParam); }

 private:
  int mHookType;
  HOOKPROC mProcedure;
  DWORD mThreadId;
};
