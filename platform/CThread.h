// The thread object of the library: a cooperative thread, which runs only
// when the running thread yields, stops, sleeps or ends (kind 0, on the
// Thread Manager), or a preemptive thread of its own (kind 1). Every running
// thread, and the main thread, is in one thread list.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <thread>

#include "CThreadSafeList.h"
#include "CTimerTask.h"
#include "Threads.h"

enum ThreadType : std::int32_t {
  kThreadTypeCooperative = 0,
  kThreadTypePreemptive = 1,
};

// What the event callback is told.
enum ThreadEventType : std::int32_t {
  kThreadEventStarted = 0,     // about to call the entry (cooperative only)
  kThreadEventTerminated = 1,  // ended (cooperative only)
  kThreadEventResumed = 2,     // made ready
  kThreadEventSuspended = 3,   // about to be stopped
  kThreadEventWoken = 4,       // the wake time has come (reported before 2)
};

class CThread;

// The timer task of the main event loop that makes a sleeping cooperative
// thread ready again.
class CThreadWakeTimer : public CTimerTask {
 public:
  explicit CThreadWakeTimer(CThread* owner) : mOwner(owner) {}
  ~CThreadWakeTimer() override { RemoveTimer(); }
  void DoTask() override;

 private:
  CThread* mOwner;
};

class CThread {
 public:
  using EventCallback = void (*)(CThread*, ThreadEventType);

  explicit CThread(ThreadType type);
  // Removes the wake timer; neither stops the thread nor takes it out of
  // the thread list.
  virtual ~CThread();
  CThread(const CThread&) = delete;
  CThread& operator=(const CThread&) = delete;

  // Starts entry(parameter) on a new thread. Cooperative: with the Thread
  // Manager options and stack size; the Thread Manager's status. Preemptive:
  // options and stack size are not used; 0 or the error of making the
  // thread. On the main-thread object: 1, nothing done.
  long Create(void* (*entry)(void*), void* parameter, unsigned long options, unsigned long stackSize);
  // The body of every thread; returns the entry's result.
  void* Run();
  // End-of-thread book-keeping.
  void Terminated();

  // Cooperative threads only (on others they do nothing):
  void Resume();
  // Stops the thread, giving the turn to `next` when it stops itself.
  void Suspend(bool removeWakeTimer, CThread* next);
  void WakeThreadAfterTime(unsigned long milliseconds);
  void RemoveWakeTimer();
  void SetEventCallback(EventCallback callback);
  // Main thread: yields (threads, events, activity) until the time has
  // passed. Other cooperative thread: stops until its wake timer fires.
  // Preemptive thread: returns at once.
  void Sleep(unsigned long milliseconds, unsigned long unused = 0);

  void* GetThreadParam() const { return mThreadParam; }
  ThreadID GetCoopThreadID() const { return mCoopThreadID; }
  bool IsRunning() const;
  bool IsEqualTo(CThread* other) const;
  bool IsMainThread() const;
  // Does nothing: a thread ends only by returning from its entry.
  void Kill() {}

  static CThread* GetMainThread();
  // The thread object of the calling thread, or null when the library did
  // not make it.
  static CThread* GetCurrentThread();
  static CThreadSafeList& GetThreadList();
  static void DefaultThreadEvent(CThread*, ThreadEventType) {}

  static void* Coop_Entry(void* thread);
  static void Coop_Terminate(ThreadID id, void* thread);
  static void* PThread_Entry(void* thread);

 private:
  friend class CThreadWakeTimer;
  void Report(ThreadEventType event) { mEventCallback(this, event); }
  long CreatePreemptive(void* (*entry)(void*), void* parameter);

  ThreadType mType;
  CThreadWakeTimer mWakeTimer;
  ThreadID mCoopThreadID = kNoThreadID;
  // The preemptive thread, none while it does not run; read by any thread.
  std::atomic<std::thread::id> mPThread{};
  // Held while a preemptive thread is being made, which keeps the new
  // thread from running before its id is stored.
  std::mutex mStarting;
  void* (*mEntry)(void*) = nullptr;
  EventCallback mEventCallback = &CThread::DefaultThreadEvent;
  void* mThreadParam = nullptr;
  void* mThreadResult = nullptr;
};
