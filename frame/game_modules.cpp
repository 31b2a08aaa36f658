// The allocator module's resource shortcuts and the entry points of the
// in-application modules.
#include "game_memory.h"

// Finding and loading are separate steps, and a null from either one reaches the caller. The
// result is a handle rather than the data; memResourceLock turns it into a pointer to the bytes.
HGLOBAL memResourceLoad(HMODULE module, LPCSTR name, LPCSTR type) {
  const HRSRC found = FindResourceA(module, name, type);
  if (found == nullptr) return nullptr;
  const HGLOBAL loaded = LoadResource(module, found);
  FreeResource(found);
  return loaded;
}

void* memResourceLock(HGLOBAL resource) { return LockResource(resource); }

BOOL WINAPI DllMain_ChessSnd(HINSTANCE, DWORD, LPVOID) { return TRUE; }
BOOL WINAPI DllMain_QV256(HINSTANCE, DWORD, LPVOID) { return TRUE; }
BOOL WINAPI DllMain_GUIResource(HINSTANCE, DWORD, LPVOID) { return TRUE; }
BOOL WINAPI DllMain_MemManage(HINSTANCE, DWORD, LPVOID) { return TRUE; }
