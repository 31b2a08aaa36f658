#include "game_memory.h"

#include <cstring>

#include "WinKernel.h"
#include "WinMemory.h"

namespace {

constexpr UINT kBlockFlags = GMEM_MOVEABLE | GMEM_ZEROINIT;

}  // namespace

void* memAlloc_rel(std::size_t size, unsigned int /*flags*/) {
  const HGLOBAL handle = GlobalAlloc(kBlockFlags, size);
  if (handle == nullptr) return nullptr;
  void* block = GlobalLock(handle);
  if (block == nullptr) GlobalFree(handle);
  return block;
}

void* memReAlloc_rel(void* block, std::size_t size, unsigned int flags) {
  const HGLOBAL handle = GlobalHandle(block);
  if (handle == nullptr) return nullptr;
  SetLastError(ERROR_SUCCESS);
  if (!GlobalUnlock(handle) && GetLastError() != ERROR_SUCCESS) flags = GlobalFlags(handle);
  const HGLOBAL resized = GlobalReAlloc(handle, size, flags);
  if (resized == nullptr) {
    // The caller keeps using the block it has: it stays locked.
    GlobalLock(handle);
    return nullptr;
  }
  return GlobalLock(resized);
}

int memFree_rel(void* block) {
  if (block == nullptr) return 0;
  const HGLOBAL handle = GlobalHandle(block);
  GlobalUnlock(handle);
  GlobalFree(handle);
  return 0;
}

std::size_t memSize_rel(const void* block) { return GlobalSize(GlobalHandle(block)); }

HGLOBAL memGetHandle_rel(const void* block) { return block != nullptr ? GlobalHandle(block) : nullptr; }

char* memStrdup_rel(const char* text, unsigned int flags) {
  if (text == nullptr) return nullptr;
  const std::size_t size = std::strlen(text) + 1;
  auto* copy = static_cast<char*>(memAlloc_rel(size, flags));
  if (copy != nullptr) std::memcpy(copy, text, size);
  return copy;
}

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
