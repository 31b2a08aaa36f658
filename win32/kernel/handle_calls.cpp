// The handle-level kernel calls and the last-error word.
#include "CHObject.h"
#include "WinFiles.h"
#include "WinKernel.h"

DWORD Wyndle::gLastError = 0;

DWORD GetLastError() { return Wyndle::gLastError; }

void SetLastError(DWORD error) { Wyndle::gLastError = error; }

BOOL CloseHandle(HANDLE handle) {
  if (handle == nullptr || handle == INVALID_HANDLE_VALUE) return FALSE;
  CHObject* object = CHObject::FromHandle(handle);
  if (object == nullptr) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  if (!object->IsReleasable()) return TRUE;
  // A file's buffered bytes are written back here, so that a failing
  // write-back is reported to the caller.
  const OSStatus flushed = object->GetType() == kHandleFile ? Wyndle::FlushFileHandle(handle) : OSStatus{0};
  object->Release();
  if (flushed != 0) {
    SetLastError(static_cast<DWORD>(flushed));
    return FALSE;
  }
  return TRUE;
}

BOOL DuplicateHandle(HANDLE, HANDLE source, HANDLE, LPHANDLE target, DWORD, BOOL, DWORD) {
  CHObject* object = CHObject::FromHandle(source);
  if (object == nullptr) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  // Without a place for the duplicate nobody could close it: none is made.
  if (target == nullptr) return TRUE;
  object->Retain();
  *target = source;
  return TRUE;
}
