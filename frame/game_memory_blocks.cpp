// What the game does with a block of the game allocator: resizing it,
// asking its size and handle, copying a text into a new one.
#include <cstring>

#include "WinKernel.h"
#include "WinMemory.h"
#include "game_memory.h"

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

std::size_t memSize_rel(const void* block) { return GlobalSize(GlobalHandle(block)); }

HGLOBAL memGetHandle_rel(const void* block) { return block != nullptr ? GlobalHandle(block) : nullptr; }

char* memStrdup_rel(const char* text, unsigned int flags) {
  if (text == nullptr) return nullptr;
  const std::size_t size = std::strlen(text) + 1;
  auto* copy = static_cast<char*>(memAlloc_rel(size, flags));
  if (copy != nullptr) std::memcpy(copy, text, size);
  return copy;
}
