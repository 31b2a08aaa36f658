#include "search_memory.h"

#include <sys/mman.h>

#include <cstdint>

namespace {

constexpr size_t kHugePage = size_t{2} << 20;
constexpr size_t kPage = 4096;

uintptr_t RoundUp(uintptr_t address, size_t unit) { return (address + unit - 1) & ~(uintptr_t{unit} - 1); }

// Faults the table's pages in now, while the table is made, so that the
// search does not wait for the kernel to clear them at their first touch:
// a search right after a new table size otherwise spends a good part of
// its time there. Best effort: a page left out is faulted in when first
// used, as without this.
void* Populated(void* table, size_t bytes) {
#ifdef MADV_POPULATE_WRITE
  madvise(table, bytes, MADV_POPULATE_WRITE);
#endif
  return table;
}

}  // namespace

void* MapSearchMemory(size_t bytes) {
  if (bytes == 0) return nullptr;
  // Tables below a huge page gain nothing from one: plain pages.
  const size_t spare = bytes >= kHugePage ? kHugePage : 0;
  void* memory = mmap(nullptr, bytes + spare, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (memory == MAP_FAILED) return nullptr;
  if (spare == 0) return Populated(memory, bytes);
  // Trim the mapping to a huge-page boundary so that whole huge pages cover it.
  const uintptr_t start = reinterpret_cast<uintptr_t>(memory);
  const uintptr_t aligned = RoundUp(start, kHugePage);
  if (aligned > start) munmap(memory, aligned - start);
  const uintptr_t used_end = RoundUp(aligned + bytes, kPage), mapped_end = RoundUp(start + bytes + spare, kPage);
  if (mapped_end > used_end) munmap(reinterpret_cast<void*>(used_end), mapped_end - used_end);
  void* table = reinterpret_cast<void*>(aligned);
#ifdef MADV_HUGEPAGE
  madvise(table, bytes, MADV_HUGEPAGE);  // a hint: without huge pages the table works the same
#endif
  return Populated(table, bytes);
}

void UnmapSearchMemory(void* memory, size_t bytes) {
  if (memory) munmap(memory, bytes);
}
