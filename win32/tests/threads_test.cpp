/*
 * Checks the emulated Windows threads, events, semaphores, mutexes and critical sections, both
 * through their handles and through the objects behind them. Threads take turns: a new one first
 * runs when the main thread yields or waits, so a test can look at a thread before its first turn
 * and between turns. Thread routines report through gLog or through a structure passed as their
 * parameter, and the test reads it after a yield or a wait. CHObject::FromHandle leads from a
 * handle to its object, whose reference count, owner or signal count can then be read.
 */
#include <string>
#include <vector>

#include "CHSyncObject.h"
#include "CHThread.h"
#include "WinKernel.h"
#include "win32_test_support.h"

namespace win32test {
namespace {

using Win32ThreadsTest = Win32Test;

// Shared by the thread routines and the tests without a lock, which works because threads change
// over only where they yield or wait. A test that reads it clears it first.
std::vector<std::string> gLog;

// The 7 differs from the exit code of 0 that the tests expect, so the two cannot be confused.
DWORD WINAPI LogAndReturn(LPVOID name) {
  gLog.push_back(static_cast<const char*>(name));
  return 7;
}

// Gives up its turn between the two entries, so a test can stop while the thread is half done,
// with only the first entry logged.
DWORD WINAPI LogYieldLog(LPVOID name) {
  gLog.push_back(std::string(static_cast<const char*>(name)) + " 1");
  Wyndle::Sleep(0);
  CProcessUtilities::Yield(CProcessUtilities::kYieldThreads);
  gLog.push_back(std::string(static_cast<const char*>(name)) + " 2");
  return 0;
}

DWORD ExitCodeOf(HANDLE thread) {
  // Neither 0 nor STILL_ACTIVE, so a call that left the code unwritten would fail the caller's
  // check.
  DWORD code = 12345;
  EXPECT_TRUE(GetExitCodeThread(thread, &code));
  return code;
}

TEST_F(Win32ThreadsTest, SuspendedThreadRunsOnlyAfterResumeAndReportsStillActiveUntilItEnds) {
  gLog.clear();
  DWORD id = 0;
  // The cast is needed because the parameter is a plain pointer; LogYieldLog only reads the
  // literal.
  const HANDLE thread = CreateThread(nullptr, 0, LogYieldLog, const_cast<char*>("t"), CREATE_SUSPENDED, &id);
  ASSERT_NE(thread, nullptr);
  EXPECT_NE(id, 0u);
  EXPECT_EQ(ExitCodeOf(thread), STILL_ACTIVE);
  // Gives the thread a chance to run that it must not take while suspended.
  CProcessUtilities::Yield(CProcessUtilities::kYieldThreads);
  EXPECT_TRUE(gLog.empty());
  // ResumeThread returns the suspend count from before the call, so 1 means this call released the
  // thread.
  EXPECT_EQ(ResumeThread(thread), 1u);
  EXPECT_EQ(CHThread::GetThreadForThreadID(id), nullptr);  // listed once it has started
  CProcessUtilities::Yield(CProcessUtilities::kYieldThreads);
  EXPECT_EQ(gLog, std::vector<std::string>{"t 1"});
  EXPECT_EQ(ExitCodeOf(thread), STILL_ACTIVE);
  EXPECT_EQ(CHThread::GetThreadForThreadID(id), CHObject::FromHandle(thread));
  // The second entry may take more than one turn, so this repeats until it is there. LogYieldLog
  // returns after it without yielding again, which is why the exit code can be read at once.
  RunThreadsUntil([] { return gLog.size() == 2; });
  EXPECT_EQ(ExitCodeOf(thread), 0u);
  EXPECT_EQ(WaitForSingleObject(thread, 0), WAIT_OBJECT_0);
  EXPECT_EQ(WaitForSingleObject(thread, INFINITE), WAIT_OBJECT_0);  // an ended thread stays signalled
  EXPECT_TRUE(CloseHandle(thread));
}

TEST_F(Win32ThreadsTest, NewThreadIsStillActiveBeforeItsFirstTurn) {
  const HANDLE thread = Wyndle::_beginthreadex(nullptr, 0, [](void*) -> unsigned { return 3; }, nullptr, 0, nullptr);
  EXPECT_EQ(ExitCodeOf(thread), STILL_ACTIVE);
  // A wait with no time only looks at the state and does not run the thread to its end; the
  // endless wait after it does.
  EXPECT_EQ(WaitForSingleObject(thread, 0), WAIT_TIMEOUT);
  EXPECT_EQ(WaitForSingleObject(thread, INFINITE), WAIT_OBJECT_0);
  // The routine returned 3, but the thread still reports 0.
  EXPECT_EQ(ExitCodeOf(thread), 0u);
  CloseHandle(thread);
}

TEST_F(Win32ThreadsTest, ClosingTheHandleOfARunningThreadLetsItRunToItsEnd) {
  gLog.clear();
  const HANDLE thread = CreateThread(nullptr, 0, LogYieldLog, const_cast<char*>("c"), 0, nullptr);
  CProcessUtilities::Yield(CProcessUtilities::kYieldThreads);
  EXPECT_TRUE(CloseHandle(thread));
  EXPECT_TRUE(CHObject::IsValid(thread));  // the running thread still holds it
  // The thread's own reference goes when it ends, and with it the object. The handle turning
  // invalid is therefore the sign that the thread is done.
  RunThreadsUntil([&] { return !CHObject::IsValid(thread); });
  EXPECT_EQ(gLog, (std::vector<std::string>{"c 1", "c 2"}));
}

TEST_F(Win32ThreadsTest, CurrentThreadHandlesAndIds) {
  const HANDLE main = Wyndle::GetCurrentThread();
  ASSERT_NE(main, nullptr);
  EXPECT_EQ(Wyndle::GetCurrentThread(), main);
  EXPECT_EQ(GetCurrentThreadId(), static_cast<DWORD>(kApplicationThreadID));
  EXPECT_TRUE(CloseHandle(main));  // not the caller's to close: nothing happens
  EXPECT_TRUE(CHObject::IsValid(main));
  EXPECT_EQ(ExitCodeOf(main), STILL_ACTIVE);
  EXPECT_EQ(WaitForSingleObject(main, 0), WAIT_TIMEOUT);

  // Filled in by the new thread. It lives on this stack, so the test has to wait for the thread
  // before reading it or returning.
  struct Seen {
    HANDLE handle = nullptr;
    DWORD id = 0;
  } seen;
  DWORD id = 0;
  const HANDLE thread = CreateThread(
      nullptr, 0,
      [](LPVOID out) -> DWORD {
        auto* seen = static_cast<Seen*>(out);
        seen->handle = Wyndle::GetCurrentThread();
        seen->id = GetCurrentThreadId();
        Wyndle::_endthreadex(0);
        return 0;
      },
      &seen, 0, &id);
  WaitForSingleObject(thread, INFINITE);
  // The thread sees the same handle that its creator got, and not a separate one for itself.
  EXPECT_EQ(seen.handle, thread);
  EXPECT_EQ(seen.id, id);
  CloseHandle(thread);
}

TEST_F(Win32ThreadsTest, UnnamedEventsAreDistinct) {
  const HANDLE a = CreateEventA(nullptr, FALSE, FALSE, nullptr);
  const HANDLE b = CreateEventA(nullptr, FALSE, FALSE, nullptr);
  EXPECT_NE(a, b);
  // Two unnamed events exist at this point, yet neither a null nor an empty name finds one.
  EXPECT_EQ(OpenEventA(0, FALSE, nullptr), nullptr);
  EXPECT_EQ(OpenEventA(0, FALSE, ""), nullptr);
  CloseHandle(a);
  CloseHandle(b);
}

// A second creation under a live name gives the first object with one more
// reference, last error 183, and leaves its state alone; a new name clears
// the last error, so a stale 183 cannot pass for "already running".
TEST_F(Win32ThreadsTest, NamedObjectsAreSharedByName) {
  struct Case {
    const char* name;
    // The flag is the initial signal for events and semaphores and the initial ownership for
    // mutexes. Lambdas without captures convert to this plain function pointer.
    HANDLE (*create)(bool signalledOrOwned);
    // Events are kept as semaphores, so both have the same type here.
    HandleType type;
  };
  const Case cases[] = {
      {"event", [](bool set) { return CreateEventA(nullptr, TRUE, set, "QV_EVENT"); }, kHandleSemaphore},
      {"wide event",
       [](bool set) { return CreateEventW(nullptr, FALSE, set, CString("QV_WIDE").GetWide()); }, kHandleSemaphore},
      {"semaphore", [](bool set) { return CreateSemaphoreA(nullptr, set ? 1 : 0, 1, "QV_SEMAPHORE"); },
       kHandleSemaphore},
      {"mutex", [](bool owned) { return CreateMutexA(nullptr, owned, "QV_MUTEX"); }, kHandleMutex},
      {"wide mutex", [](bool owned) { return CreateMutexW(nullptr, owned, CString("QV_WMUTEX").GetWide()); },
       kHandleMutex},
  };
  for (const Case& one : cases) {
    SCOPED_TRACE(one.name);
    SetLastError(ERROR_ALREADY_EXISTS);
    const HANDLE first = one.create(false);
    EXPECT_EQ(GetLastError(), ERROR_SUCCESS);
    // Asks for the opposite initial state, so the checks below show that the second request did
    // not change the existing object.
    const HANDLE second = one.create(true);
    EXPECT_EQ(second, first);
    EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
    CHObject* object = CHObject::FromHandle(first);
    EXPECT_EQ(object->GetType(), one.type);
    // One reference for each creation, so it takes both CloseHandle calls below to destroy the
    // object.
    EXPECT_EQ(object->GetRetainCount(), 2u);
    if (one.type == kHandleMutex) {
      EXPECT_EQ(static_cast<CHMutex*>(object)->GetOwner(), nullptr);  // still free
    } else {
      EXPECT_EQ(static_cast<CHSemaphore*>(object)->GetCount(), 0);  // still unset
    }
    CloseHandle(second);
    CloseHandle(first);
    EXPECT_FALSE(CHObject::IsValid(first));
  }
}

TEST_F(Win32ThreadsTest, EventsAndSemaphoresShareANameSpaceMutexesHaveTheirOwn) {
  const HANDLE event = CreateEventA(nullptr, FALSE, FALSE, "QV_SHARED");
  const HANDLE semaphore = CreateSemaphoreA(nullptr, 0, 1, "QV_SHARED");
  EXPECT_EQ(semaphore, event);
  // The semaphore call met an existing name and set an error, so it is cleared here to show that
  // opening an event sets none.
  SetLastError(0);
  const HANDLE opened = OpenEventA(0, FALSE, "QV_SHARED");
  EXPECT_EQ(opened, event);
  EXPECT_EQ(GetLastError(), 0u);
  const HANDLE mutex = CreateMutexA(nullptr, FALSE, "QV_SHARED");
  EXPECT_NE(mutex, event);
  EXPECT_EQ(GetLastError(), ERROR_SUCCESS);
  // The first three are one handle with three references, and each has to be closed before the
  // event and its name go.
  for (HANDLE handle : {event, semaphore, opened, mutex}) CloseHandle(handle);
  EXPECT_FALSE(CHObject::IsValid(event));
  EXPECT_EQ(OpenEventA(0, FALSE, "QV_SHARED"), nullptr);
}

TEST_F(Win32ThreadsTest, SetAndResetEventChangeOnlyEventsAndSemaphores) {
  const HANDLE event = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  EXPECT_TRUE(SetEvent(event));
  EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_OBJECT_0);
  EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_OBJECT_0);  // manual reset: stays set
  EXPECT_TRUE(ResetEvent(event));
  EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_TIMEOUT);
  const HANDLE mutex = CreateMutexA(nullptr, FALSE, nullptr);
  SetLastError(0);
  // A mutex is a valid handle of the wrong kind: the call fails and leaves the mutex without an
  // owner.
  EXPECT_FALSE(SetEvent(mutex));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
  EXPECT_EQ(static_cast<CHMutex*>(CHObject::FromHandle(mutex))->GetOwner(), nullptr);
  CloseHandle(mutex);
  CloseHandle(event);
}

TEST_F(Win32ThreadsTest, MutexCountsItsOwnersAcquisitionsAndRefusesOtherThreads) {
  // Created as owned, which counts as the first acquisition, so the two waits below bring the
  // count to 2 and 3.
  const HANDLE mutex = CreateMutexA(nullptr, TRUE, nullptr);
  auto* object = static_cast<CHMutex*>(CHObject::FromHandle(mutex));
  EXPECT_EQ(object->GetOwner(), CThread::GetMainThread());
  EXPECT_EQ(WaitForSingleObject(mutex, 0), WAIT_OBJECT_0);
  EXPECT_EQ(object->GetRecursionCount(), 2u);
  // An endless wait is fine here because the owner is never held up by its own mutex.
  EXPECT_EQ(WaitForSingleObject(mutex, INFINITE), WAIT_OBJECT_0);
  EXPECT_EQ(object->GetRecursionCount(), 3u);
  struct Attempt {
    HANDLE mutex;
    DWORD result = 0;
  } attempt{mutex};
  const HANDLE other = CreateThread(
      nullptr, 0,
      [](LPVOID param) -> DWORD {
        auto* attempt = static_cast<Attempt*>(param);
        // A timeout of 0 is needed: the main thread holds the mutex while it waits for this one,
        // so an endless wait would stop both.
        attempt->result = WaitForSingleObject(attempt->mutex, 0);
        return 0;
      },
      &attempt, 0, nullptr);
  WaitForSingleObject(other, INFINITE);
  EXPECT_EQ(attempt.result, WAIT_TIMEOUT);
  EXPECT_EQ(object->GetRecursionCount(), 3u);
  // Three releases answer the three acquisitions, and only the last one leaves the mutex without
  // an owner.
  object->ResetSignal();
  object->ResetSignal();
  object->ResetSignal();
  EXPECT_EQ(object->GetOwner(), nullptr);
  CloseHandle(other);
  CloseHandle(mutex);
}

TEST_F(Win32ThreadsTest, CriticalSectionIsReentrantAndNeverHoldsOffAnotherEmulatedThread) {
  CRITICAL_SECTION section;
  InitializeCriticalSection(&section);
  EXPECT_NE(section.LockSemaphore, nullptr);
  EXPECT_EQ(section.LockCount, 0);
  EnterCriticalSection(&section);
  EnterCriticalSection(&section);
  bool entered = false;
  struct Shared {
    CRITICAL_SECTION* section;
    bool* entered;
  } shared{&section, &entered};
  const HANDLE thread = CreateThread(
      nullptr, 0,
      [](LPVOID param) -> DWORD {
        auto* shared = static_cast<Shared*>(param);
        EnterCriticalSection(shared->section);
        *shared->entered = true;
        LeaveCriticalSection(shared->section);
        return 0;
      },
      &shared, 0, nullptr);
  // The main thread has entered the section twice at this point. If that held off the other
  // thread, this wait would not end.
  WaitForSingleObject(thread, INFINITE);
  EXPECT_TRUE(entered);
  // One leave for two enters, so the section is still held when it is deleted.
  LeaveCriticalSection(&section);
  DeleteCriticalSection(&section);  // still held once: goes all the same
  EXPECT_EQ(section.LockSemaphore, nullptr);
  EnterCriticalSection(&section);  // a deleted section does nothing
  LeaveCriticalSection(&section);
  CloseHandle(thread);
}

TEST_F(Win32ThreadsTest, UninitialisedCriticalSectionIsOnlyZeroed) {
  CRITICAL_SECTION section{};
  section.SpinCount = 0;
  DeleteCriticalSection(&section);
  EXPECT_EQ(section.LockSemaphore, nullptr);
  // The null calls have no result to check; the test passes when each of them returns.
  InitializeCriticalSection(nullptr);
  EnterCriticalSection(nullptr);
  LeaveCriticalSection(nullptr);
  DeleteCriticalSection(nullptr);
}

TEST_F(Win32ThreadsTest, ThreadCallsRefuseHandlesThatAreNoThread) {
  const HANDLE event = CreateEventA(nullptr, FALSE, FALSE, nullptr);
  const HANDLE stale = CreateEventA(nullptr, FALSE, FALSE, nullptr);
  // Closing the only reference destroys the event and leaves a handle that was once valid.
  CloseHandle(stale);
  // Null, an object of the wrong kind, a closed handle and a number that was never a handle have
  // to be refused alike.
  for (HANDLE bad : {static_cast<HANDLE>(nullptr), event, stale, reinterpret_cast<HANDLE>(0x4242)}) {
    SetLastError(0);
    EXPECT_EQ(ResumeThread(bad), 0xFFFFFFFFu);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    // Starts at 99 to show that the code is set to 0 even when the call fails.
    DWORD code = 99;
    SetLastError(0);
    EXPECT_FALSE(GetExitCodeThread(bad, &code));
    EXPECT_EQ(code, 0u);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    SetLastError(0);
    // The live event is a proper target for SetEvent and ResetEvent, so null takes its place in
    // that round.
    EXPECT_FALSE(SetEvent(bad == event ? nullptr : bad));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    EXPECT_FALSE(ResetEvent(bad == event ? nullptr : bad));
  }
  EXPECT_EQ(CreateThread(nullptr, 0, nullptr, nullptr, 0, nullptr), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
  CloseHandle(event);
}

TEST_F(Win32ThreadsTest, ThreadRoutineResultIsNotTheExitCode) {
  gLog.clear();
  const HANDLE thread = CreateThread(nullptr, 0, LogAndReturn, const_cast<char*>("r"), 0, nullptr);
  WaitForSingleObject(thread, INFINITE);
  // The log shows that the routine did run, so the exit code of 0 below is not that of a thread
  // that never started.
  EXPECT_EQ(gLog, std::vector<std::string>{"r"});
  EXPECT_EQ(ExitCodeOf(thread), 0u);
  CloseHandle(thread);
}

}  // namespace
}  // namespace win32test
