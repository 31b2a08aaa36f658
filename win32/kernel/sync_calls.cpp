// Events, semaphores, mutexes and critical sections.
#include "CHSyncObject.h"
#include "CMutex.h"
#include "WinKernel.h"

namespace {

// A live object of that type and name, with one more reference for the
// caller; null when there is none.
HANDLE OpenByName(HandleType type, const CString& name) {
  // Events and semaphores are both looked up as kHandleSemaphore, so they share one set of names.
  CHObject* found = CHObject::FindByName(type, name);
  if (found == nullptr) return nullptr;
  // The added reference is the caller's own, so an object opened twice has to be released twice.
  found->Retain();
  return found->GetHandle();
}

// The object of the name when one lives (last error ERROR_ALREADY_EXISTS),
// else a new one made by `make` (last error cleared).
template <typename Make>
HANDLE CreateNamed(HandleType type, const CString& name, Make make) {
  // When the name is taken, `make` is not run, so the initial state or count the caller passed has
  // no effect on the existing object.
  if (HANDLE existing = OpenByName(type, name)) {
    SetLastError(ERROR_ALREADY_EXISTS);
    return existing;
  }
  CHObject* made = make();
  // The last error is cleared after construction, so nothing set while making the object can be
  // mistaken for ERROR_ALREADY_EXISTS, by which callers tell the two cases apart.
  SetLastError(ERROR_SUCCESS);
  return made->GetHandle();
}

CString NameOf(LPCSTR name) { return CString(name); }
CString NameOf(LPCWSTR name) { return CString(name); }

// An event is a semaphore object whose count is its state: 1 when signalled, 0 when not.
CHSemaphore* EventOf(HANDLE handle) {
  return static_cast<CHSemaphore*>(CHObject::FromHandle(handle, kHandleSemaphore));
}

BOOL SetEventCount(HANDLE handle, std::int32_t count) {
  CHSemaphore* event = EventOf(handle);
  if (event == nullptr) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  event->SetCount(count);
  return TRUE;
}

// Null means there is no lock, either because the section is null or because its LockSemaphore is;
// Enter and Leave then do nothing.
CMutex* LockOf(LPCRITICAL_SECTION section) {
  return section != nullptr ? static_cast<CMutex*>(section->LockSemaphore) : nullptr;
}

}  // namespace

HANDLE CreateEventW(LPSECURITY_ATTRIBUTES, BOOL manualReset, BOOL initialState, LPCWSTR name) {
  const CString eventName = NameOf(name);
  return CreateNamed(kHandleSemaphore, eventName,
                     [&] { return new CHSemaphore(eventName, manualReset != FALSE, initialState != FALSE ? 1 : 0); });
}

HANDLE CreateEventA(LPSECURITY_ATTRIBUTES security, BOOL manualReset, BOOL initialState, LPCSTR name) {
  // A null name is passed on as null instead of being converted. The temporary string made from
  // any other name lives until the end of this statement, and so through the whole call.
  return CreateEventW(security, manualReset, initialState, name != nullptr ? NameOf(name).GetWide() : nullptr);
}

HANDLE OpenEventA(DWORD, BOOL, LPCSTR name) { return OpenByName(kHandleSemaphore, NameOf(name)); }

// The count is set, not incremented, so signalling an event twice leaves it at 1 and one
// ResetEvent undoes both.
BOOL SetEvent(HANDLE event) { return SetEventCount(event, 1); }

BOOL ResetEvent(HANDLE event) { return SetEventCount(event, 0); }

HANDLE CreateSemaphoreW(LPSECURITY_ATTRIBUTES, LONG initialCount, LONG, LPCWSTR name) {
  // The lambda captures this string by reference, which works because CreateNamed runs it before
  // returning.
  const CString semaphoreName = NameOf(name);
  return CreateNamed(kHandleSemaphore, semaphoreName,
                     [&] { return new CHSemaphore(semaphoreName, false, initialCount); });
}

HANDLE CreateSemaphoreA(LPSECURITY_ATTRIBUTES security, LONG initialCount, LONG maximumCount, LPCSTR name) {
  return CreateSemaphoreW(security, initialCount, maximumCount, name != nullptr ? NameOf(name).GetWide() : nullptr);
}

HANDLE CreateMutexW(LPSECURITY_ATTRIBUTES, BOOL initialOwner, LPCWSTR name) {
  const CString mutexName = NameOf(name);
  return CreateNamed(kHandleMutex, mutexName, [&] { return new CHMutex(mutexName, initialOwner != FALSE); });
}

HANDLE CreateMutexA(LPSECURITY_ATTRIBUTES security, BOOL initialOwner, LPCSTR name) {
  return CreateMutexW(security, initialOwner, name != nullptr ? NameOf(name).GetWide() : nullptr);
}

// The section owns the mutex made here until DeleteCriticalSection. Initialising it again before
// then would overwrite the only pointer to that mutex.
void InitializeCriticalSection(LPCRITICAL_SECTION section) {
  if (section == nullptr) return;
  *section = CRITICAL_SECTION{};
  section->LockSemaphore = new CMutex(kMutexTypePOSIX, true);
}

void EnterCriticalSection(LPCRITICAL_SECTION section) {
  if (CMutex* lock = LockOf(section)) lock->Lock();
}

void LeaveCriticalSection(LPCRITICAL_SECTION section) {
  if (CMutex* lock = LockOf(section)) lock->Unlock();
}

// Clearing the section after the delete leaves a null lock, so a second delete does nothing. No
// thread may hold or be waiting for the lock at this point, since the mutex itself is destroyed.
void DeleteCriticalSection(LPCRITICAL_SECTION section) {
  if (section == nullptr) return;
  delete LockOf(section);
  *section = CRITICAL_SECTION{};
}
