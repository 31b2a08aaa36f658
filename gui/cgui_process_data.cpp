/*
 * Stores blocks of data per process in a fixed table of four entries, one block for each kind.
 * Attach claims an entry and fills a block, the lookup returns the stored block itself, and detach
 * frees it. The entries are shared static state with no locking here.
 */
#include <cstring>

#include "cgui.h"
#include "game_memory.h"

namespace {

struct ClientBlock {
  void* data = nullptr;
  std::size_t size = 0;
};

struct ClientEntry {
  DWORD processId = 0;  // 0: a free entry
  ClientBlock blocks[kCguiKindCount];
};

ClientEntry cguiClients[kCguiClientCount];

bool KnownKind(int kind) { return kind >= 0 && kind < kCguiKindCount; }

int FindEntry(DWORD processId) {
  for (int index = 0; index < kCguiClientCount; ++index) {
    if (cguiClients[index].processId == processId) return index;
  }
  return -1;
}

bool HoldsBlocks(const ClientEntry& entry) {
  for (const ClientBlock& block : entry.blocks) {
    if (block.data != nullptr) return true;
  }
  return false;
}

// Gives the block at least the size (a smaller one is replaced, so a later
// larger copy never runs past it) and copies the source in. A failed
// allocation leaves the block as it was.
void FillBlock(ClientBlock& block, const void* source, std::size_t size) {
  if (block.data == nullptr || block.size < size) {
    void* fresh = memAlloc_rel(size, 0);
    if (fresh == nullptr) return;
    memFree_rel(block.data);
    block.data = fresh;
    block.size = size;
  }
  if (source != nullptr && source != block.data) std::memmove(block.data, source, size);
}

}  // namespace

int cguiClientAttach(DWORD processId, int kind, const void* source, std::size_t size) {
  int index = FindEntry(processId);
  // Process id 0 marks a free entry, so searching for 0 finds one. The process's own entry is
  // tried first, which keeps it to a single entry.
  if (index < 0) index = FindEntry(0);
  if (index < 0) return -1;
  cguiClients[index].processId = processId;
  if (!KnownKind(kind)) return -1;
  FillBlock(cguiClients[index].blocks[kind], source, size);
  return index;
}

int cguiNewClientData(DWORD processId, int kind, const void* source, std::size_t size) {
  // Id 0 would match a free entry, so it is turned away before the search.
  const int index = processId != 0 ? FindEntry(processId) : -1;
  if (index < 0 || !KnownKind(kind)) return 0;
  FillBlock(cguiClients[index].blocks[kind], source, size);
  return 1;
}

void* cguiDataFromProcessId(HWND, int kind) {
  const int index = FindEntry(GetCurrentProcessId());
  if (index < 0 || !KnownKind(kind)) return nullptr;
  // The pointer lasts until the kind is detached or attached again with a larger size, which moves
  // the block.
  return cguiClients[index].blocks[kind].data;
}

int cguiClientDetach(DWORD processId, int kind) {
  const int index = processId != 0 ? FindEntry(processId) : -1;
  if (index < 0) return -1;
  ClientEntry& entry = cguiClients[index];
  if (KnownKind(kind)) {
    memFree_rel(entry.blocks[kind].data);
    entry.blocks[kind] = ClientBlock{};
  }
  // Detaching one kind leaves the others usable. This also releases an entry that an attach with
  // an unknown kind left taken.
  if (!HoldsBlocks(entry)) entry.processId = 0;
  return index;
}
