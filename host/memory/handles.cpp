// Relocatable blocks: each is a record whose first member is the master
// pointer, so that the handle is the address of that member.
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <unordered_map>

#include "MacMemory.h"

namespace {

struct Block {
  char* master = nullptr;  // first: the handle is its address
  Size size = 0;
  SInt8 state = 0;
  std::unique_ptr<char[]> bytes;
};

struct HandleTable {
  std::mutex lock;
  std::unordered_map<Handle, std::unique_ptr<Block>> blocks;
  OSErr lastError = 0;
};

HandleTable& Table() {
  static HandleTable table;
  return table;
}

// The block of a live handle, with the last error set; null when the handle
// is not one of ours. The caller holds the table's lock.
Block* Find(HandleTable& table, Handle handle) {
  const auto found = handle != nullptr ? table.blocks.find(handle) : table.blocks.end();
  if (found == table.blocks.end()) {
    table.lastError = nilHandleErr;
    return nullptr;
  }
  table.lastError = noErr;
  return found->second.get();
}

// Storage for a block of the size; a block of 0 bytes has a master pointer
// to an empty allocation so that *handle is never null for a live block.
std::unique_ptr<char[]> Allocate(Size size, bool clear) {
  const auto count = static_cast<std::size_t>(size > 0 ? size : 1);
  return std::unique_ptr<char[]>(clear ? new (std::nothrow) char[count]() : new (std::nothrow) char[count]);
}

Handle Make(Size size, bool clear) {
  HandleTable& table = Table();
  std::lock_guard guard(table.lock);
  if (size < 0) {
    table.lastError = paramErr;
    return nullptr;
  }
  auto block = std::unique_ptr<Block>(new (std::nothrow) Block);
  if (block) block->bytes = Allocate(size, clear);
  if (!block || !block->bytes) {
    table.lastError = memFullErr;
    return nullptr;
  }
  block->master = block->bytes.get();
  block->size = size;
  Handle handle = &block->master;
  table.blocks.emplace(handle, std::move(block));
  table.lastError = noErr;
  return handle;
}

}  // namespace

Handle NewHandle(Size size) { return Make(size, false); }

Handle NewHandleClear(Size size) { return Make(size, true); }

void DisposeHandle(Handle handle) {
  HandleTable& table = Table();
  std::lock_guard guard(table.lock);
  if (Find(table, handle) != nullptr) table.blocks.erase(handle);
}

Size GetHandleSize(Handle handle) {
  HandleTable& table = Table();
  std::lock_guard guard(table.lock);
  const Block* block = Find(table, handle);
  return block != nullptr ? block->size : 0;
}

void SetHandleSize(Handle handle, Size size) {
  HandleTable& table = Table();
  std::lock_guard guard(table.lock);
  Block* block = Find(table, handle);
  if (block == nullptr) return;
  if (size < 0) {
    table.lastError = paramErr;
    return;
  }
  std::unique_ptr<char[]> bytes = Allocate(size, true);
  if (!bytes) {
    table.lastError = memFullErr;
    return;
  }
  std::memcpy(bytes.get(), block->bytes.get(), static_cast<std::size_t>(std::min(size, block->size)));
  block->bytes = std::move(bytes);
  block->master = block->bytes.get();
  block->size = size;
}

void HLock(Handle handle) { HSetState(handle, static_cast<SInt8>(HGetState(handle) | kHandleLockedBit)); }

void HUnlock(Handle handle) { HSetState(handle, static_cast<SInt8>(HGetState(handle) & ~kHandleLockedBit)); }

SInt8 HGetState(Handle handle) {
  HandleTable& table = Table();
  std::lock_guard guard(table.lock);
  const Block* block = Find(table, handle);
  return block != nullptr ? block->state : 0;
}

void HSetState(Handle handle, SInt8 state) {
  HandleTable& table = Table();
  std::lock_guard guard(table.lock);
  if (Block* block = Find(table, handle)) block->state = state;
}

OSErr HandToHand(Handle* handle) {
  if (handle == nullptr) return paramErr;
  const Size size = GetHandleSize(*handle);
  if (OSErr error = MemError()) return error;
  return PtrToHand(**handle, handle, size);
}

OSErr PtrToHand(const void* source, Handle* handle, long size) {
  if (handle == nullptr || (source == nullptr && size > 0)) return paramErr;
  Handle made = NewHandle(size);
  if (made == nullptr) return MemError();
  if (size > 0) std::memcpy(*made, source, static_cast<std::size_t>(size));
  *handle = made;
  return noErr;
}

OSErr MemError() {
  HandleTable& table = Table();
  std::lock_guard guard(table.lock);
  return table.lastError;
}

long FreeMem() {
  constexpr long kMostFree = 0x7FFFFFFF;
  const long pages = sysconf(_SC_AVPHYS_PAGES);
  const long pageSize = sysconf(_SC_PAGESIZE);
  if (pages <= 0 || pageSize <= 0) return 0;
  return pages > kMostFree / pageSize ? kMostFree : pages * pageSize;
}
