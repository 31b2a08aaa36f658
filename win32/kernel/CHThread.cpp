#include "CHThread.h"

#include <algorithm>
#include <list>
#include <memory>
#include <span>
#include <vector>

#include "CEventManager.h"
#include "CTimerTask.h"
#include "MainThreadIdle.h"
#include "Threads.h"

namespace {

// The threads that run (from their start to their end), the newest first,
// and the main thread's object.
std::list<CHThread*>& RunningThreads() {
  static auto* threads = new std::list<CHThread*>;
  return *threads;
}

bool gSwitchToMainOnSuspend = false;
CHThread* gMTYieldThread = nullptr;

// A running thread holds a reference to its own object, so that closing
// its handle early cannot destroy the object under it. The reference is
// dropped when the thread ends; when it is the last one, the object goes
// at the next turn of the main event loop, once the ended thread has left
// its stack and its library object for good.
class EndedThreadReleaser : public CTimerTask {
 public:
  void Add(CHThread* thread) {
    mEnded.push_back(thread);
    if (!IsInstalled()) InstallTimer(0, 0, GetCurrentEventLoop());
  }
  void DoTask() override {
    RemoveTimer();
    std::vector<CHThread*> ended;
    ended.swap(mEnded);
    for (CHThread* thread : ended) thread->Release();
  }

 private:
  std::vector<CHThread*> mEnded;
};

EndedThreadReleaser& Releaser() {
  static auto* releaser = new EndedThreadReleaser;
  return *releaser;
}

// The time-out of a main-thread wait: a run-loop timer that sets the flag
// (and so also ends the wait's sleep in the run loop).
class WaitDeadline : public CTimerTask {
 public:
  WaitDeadline(DWORD milliseconds, bool* timedOut) : mTimedOut(timedOut) {
    if (milliseconds != INFINITE) InstallTimer(milliseconds / 1000.0, 0, GetCurrentEventLoop());
  }
  void DoTask() override { *mTimedOut = true; }

 private:
  bool* mTimedOut;
};

// Holds one reference to every object of a wait while it lasts.
class StWaitReferences {
 public:
  explicit StWaitReferences(std::span<CHSyncObject* const> objects) : mObjects(objects) {
    for (CHSyncObject* object : mObjects) object->Retain();
  }
  ~StWaitReferences() {
    for (CHSyncObject* object : mObjects) object->Release();
  }
  StWaitReferences(const StWaitReferences&) = delete;
  StWaitReferences& operator=(const StWaitReferences&) = delete;

 private:
  std::span<CHSyncObject* const> mObjects;
};

// What a successful wait does to the object that ended it.
void ConsumeSignal(CHSyncObject* object) {
  if ((object->GetFlags() & CHSyncObject::kKeepsSignalOnWait) == 0) object->ResetSignal();
}

// An event or semaphore that nobody but the waiting main thread holds any
// more can never be set: it counts as set.
void SignalIfAbandoned(CHSyncObject* object) {
  if (object->GetType() == kHandleSemaphore && object->GetRetainCount() == 1) {
    static_cast<CHSemaphore*>(object)->SetCount(1);
  }
}

// Waiting for any object: the first signalled one; for all: the first when
// all are; then input; else WAIT_TIMEOUT. Input ends only a wait for any.
DWORD Evaluate(const bool* signalled, DWORD count, bool waitAll, bool withInput) {
  const bool* end = signalled + count;
  if (waitAll) return std::all_of(signalled, end, [](bool set) { return set; }) ? WAIT_OBJECT_0 : WAIT_TIMEOUT;
  const bool* first = std::find(signalled, end, true);
  if (first != end) return WAIT_OBJECT_0 + static_cast<DWORD>(first - signalled);
  if (withInput && CEventManager::IsMessageWaiting()) return WAIT_OBJECT_0 + count;
  return WAIT_TIMEOUT;
}

}  // namespace

CHThread::CHThread(const CString& name) : CHSyncObject(kHandleThread, name) {}

CHThread::~CHThread() {
  if (gMTYieldThread == this) gMTYieldThread = nullptr;
  if (mOwnsThread) {
    mThread->Kill();
    delete mThread;
  }
}

long CHThread::Create(StartRoutine routine, bool returnsResult, void* parameter, unsigned long options,
                      unsigned long stackSize) {
  mRoutine = routine;
  mReturnsResult = returnsResult;
  mParameter = parameter;
  mThread = new CThread(kThreadTypeCooperative);
  mOwnsThread = true;
  mThread->SetEventCallback(&CHThread::CThreadEventCallback);
  const long status = mThread->Create(&CHThread::StaticRunThread, this, options, stackSize);
  if (status == 0) Retain();  // the running thread's own reference
  return status;
}

void* CHThread::StaticRunThread(void* thread) {
  auto* self = static_cast<CHThread*>(thread);
  const DWORD result = self->mRoutine(self->mParameter);
  return reinterpret_cast<void*>(static_cast<std::uintptr_t>(self->mReturnsResult ? result : 0));
}

void CHThread::CThreadEventCallback(CThread* thread, ThreadEventType event) {
  auto* self = static_cast<CHThread*>(thread->GetThreadParam());
  switch (event) {
    case kThreadEventStarted:
      RunningThreads().push_front(self);
      break;
    case kThreadEventTerminated:
      self->Ended();
      break;
    case kThreadEventWoken:
      if (self->mTimeoutFlag != nullptr) *self->mTimeoutFlag = true;
      break;
    default:
      break;
  }
}

void CHThread::Ended() {
  mEnded = true;
  ResetSignal();
  RunningThreads().remove(this);
  if (GetRetainCount() > 1) {
    Release();
  } else {
    Releaser().Add(this);
  }
}

void CHThread::ResetSignal() {
  if (HasEnded()) WakeUpThreads();
}

bool CHThread::HasEnded() const { return mThread == nullptr || mEnded || !mThread->IsRunning(); }

DWORD CHThread::GetThreadID() const { return mThread != nullptr ? static_cast<DWORD>(mThread->GetCoopThreadID()) : 0; }

bool CHThread::IsMainThread() const { return mThread != nullptr && mThread->IsMainThread(); }

void CHThread::WakeThreadAfterTime(DWORD milliseconds, bool* timedOut) {
  mTimeoutFlag = timedOut;
  mThread->WakeThreadAfterTime(milliseconds);
}

void CHThread::RemoveWakeTimer() {
  mThread->RemoveWakeTimer();
  mTimeoutFlag = nullptr;
}

bool CHThread::ThreadExists(const CHThread* thread) {
  const std::list<CHThread*>& threads = RunningThreads();
  return std::find(threads.begin(), threads.end(), thread) != threads.end();
}

CHThread* CHThread::GetThreadForThreadID(DWORD id) {
  GetMainThread();
  for (CHThread* thread : RunningThreads()) {
    if (thread->GetThreadID() == id) return thread;
  }
  return nullptr;
}

CHThread* CHThread::GetCurrentThread() {
  ThreadID id = kNoThreadID;
  if (::GetCurrentThread(&id) != 0) return nullptr;
  return GetThreadForThreadID(static_cast<DWORD>(id));
}

CHThread* CHThread::GetMainThread() {
  static CHThread* main = [] {
    auto* made = new CHThread(CString());
    made->mThread = CThread::GetMainThread();
    made->SetReleasable(false);  // closing "the current thread" must not end it
    RunningThreads().push_front(made);
    return made;
  }();
  return main;
}

void CHThread::SetSwitchToMainThreadOnSuspend(bool on, CHThread* yieldThread) {
  gSwitchToMainOnSuspend = on;
  gMTYieldThread = yieldThread;
}

bool CHThread::SwitchToMainThreadOnSuspend() { return gSwitchToMainOnSuspend; }

CHThread* CHThread::GetMTYieldThread() { return gMTYieldThread; }

void CHThread::ResetMTYieldThread() { gMTYieldThread = nullptr; }

DWORD CHThread::WaitForObject(CHSyncObject* object, DWORD milliseconds) {
  const StWaitReferences held(std::span<CHSyncObject* const>(&object, 1));
  DWORD result;
  if (milliseconds == 0) {
    result = object->IsSignalled() ? WAIT_OBJECT_0 : WAIT_TIMEOUT;
    if (IsMainThread()) Wyndle::YieldWaitPass();
  } else if (IsMainThread()) {
    result = MainWaitForObject(object, milliseconds);
  } else {
    result = WorkerWaitForObject(object, milliseconds);
  }
  if (result == WAIT_OBJECT_0) ConsumeSignal(object);
  return result;
}

DWORD CHThread::WorkerWaitForObject(CHSyncObject* object, DWORD milliseconds) {
  if (object->IsSignalled()) return WAIT_OBJECT_0;
  bool timedOut = false;
  if (milliseconds != INFINITE) WakeThreadAfterTime(milliseconds, &timedOut);
  DWORD result;
  for (;;) {
    object->WakeThreadWhenSignalled(mThread, nullptr);
    if (gSwitchToMainOnSuspend) {
      SetSwitchToMainThreadOnSuspend(false, this);
      mThread->Suspend(false, CThread::GetMainThread());
    } else {
      mThread->Suspend(false, nullptr);
    }
    if (object->IsSignalled()) {
      result = WAIT_OBJECT_0;
      break;
    }
    if (timedOut) {
      result = WAIT_TIMEOUT;
      break;
    }
  }
  object->ForgetAboutThread(mThread);
  RemoveWakeTimer();
  return result;
}

DWORD CHThread::MainWaitForObject(CHSyncObject* object, DWORD milliseconds) {
  bool timedOut = false;
  const WaitDeadline deadline(milliseconds, &timedOut);
  bool signalled = false;
  // The signal wins when it comes just as the time runs out.
  auto ended = [&] {
    SignalIfAbandoned(object);
    signalled = object->IsSignalled();
    return signalled || timedOut;
  };
  while (!ended()) {
    object->SetFlags(kMainThreadWaiting);
    CHThread* handedOver = gMTYieldThread;
    ResetMTYieldThread();
    if (handedOver != nullptr && ThreadExists(handedOver)) {
      Wyndle::YieldHandOverPass(handedOver->GetThreadID());
    } else {
      Wyndle::YieldWaitPass();
    }
    if (ended()) break;
    Wyndle::IdleMainThread(Wyndle::kIdleUntilWoken);
  }
  object->ClearFlags(kMainThreadWaiting);
  return signalled ? WAIT_OBJECT_0 : WAIT_TIMEOUT;
}

DWORD CHThread::WaitForObjects(DWORD count, const HANDLE* handles, bool waitAll, DWORD milliseconds,
                               bool withInput) {
  std::vector<CHSyncObject*> objects(count);
  for (DWORD index = 0; index < count; ++index) {
    objects[index] = CHSyncObject::FromHandle(handles[index]);
    if (objects[index] == nullptr) {
      SetLastError(ERROR_INVALID_HANDLE);
      return WAIT_FAILED;
    }
  }
  const StWaitReferences held(objects);
  // One flag per object, set when the object is found signalled or wakes
  // this thread.
  auto signalled = std::make_unique<bool[]>(count);
  {
    const StThreadCritical critical;
    for (DWORD index = 0; index < count; ++index) signalled[index] = objects[index]->IsSignalled();
  }
  bool timedOut = false;
  std::unique_ptr<WaitDeadline> mainDeadline;
  if (milliseconds != 0 && milliseconds != INFINITE) {
    if (IsMainThread()) {
      mainDeadline = std::make_unique<WaitDeadline>(milliseconds, &timedOut);
    } else {
      WakeThreadAfterTime(milliseconds, &timedOut);
    }
  }
  DWORD result = WAIT_TIMEOUT;
  for (;;) {
    {
      const StThreadCritical critical;
      for (DWORD index = 0; index < count; ++index) {
        if (!signalled[index]) objects[index]->WakeThreadWhenSignalled(mThread, &signalled[index]);
      }
    }
    if (IsMainThread() && milliseconds != 0) Wyndle::YieldWaitPass();
    result = Evaluate(signalled.get(), count, waitAll, withInput);
    if (result != WAIT_TIMEOUT || timedOut || milliseconds == 0) break;
    if (IsMainThread()) {
      Wyndle::IdleMainThread(Wyndle::kIdleUntilWoken);
    } else {
      mThread->Suspend(false, nullptr);
    }
  }
  {
    const StThreadCritical critical;
    for (CHSyncObject* object : objects) object->ForgetAboutThread(mThread);
  }
  if (!IsMainThread()) RemoveWakeTimer();
  if (result < count && signalled[result]) ConsumeSignal(objects[result]);
  return result;
}
