// Making and freeing the game allocator's blocks (the toolkit's tests put
// their own in place to make allocations fail).
#include "game_memory.h"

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

int memFree_rel(void* block) {
  if (block == nullptr) return 0;
  const HGLOBAL handle = GlobalHandle(block);
  GlobalUnlock(handle);
  GlobalFree(handle);
  return 0;
}
