// The handle-level kernel calls and the last-error word.
#include "CHObject.h"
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
  if (object->IsReleasable()) object->Release();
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
