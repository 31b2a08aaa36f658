// Memory of the search's large tables: zeroed, writable over its whole
// length, aligned to huge pages when it is at least one, resident before the
// search touches it, and returned whole.
#include <gtest/gtest.h>

#include <sys/mman.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "search_memory.h"

namespace {

constexpr size_t kHugePage = size_t{2} << 20;

// True when every page of the range is mapped.
bool Mapped(const void* memory, size_t bytes) {
  const size_t pages = (bytes + 4095) / 4096;
  std::vector<unsigned char> residency(pages);
  return mincore(const_cast<void*>(memory), bytes, residency.data()) == 0;
}

TEST(SearchMemory, LargeTablesAreZeroedWritableAndOnHugePageBoundaries) {
  for (size_t bytes : {kHugePage, 5 * kHugePage + 4096 + 48, size_t{16} << 20}) {
    auto* memory = static_cast<uint8_t*>(MapSearchMemory(bytes));
    ASSERT_NE(memory, nullptr) << bytes;
    EXPECT_EQ(reinterpret_cast<uintptr_t>(memory) % kHugePage, 0u) << bytes;
    EXPECT_EQ(memory[0], 0);
    EXPECT_EQ(memory[bytes - 1], 0);
    std::memset(memory, 0x5A, bytes);
    EXPECT_TRUE(Mapped(memory, bytes));
    UnmapSearchMemory(memory, bytes);
    EXPECT_FALSE(Mapped(memory, bytes)) << "the whole table is returned";
  }
}

// True when every page of the range is resident.
bool Resident(const void* memory, size_t bytes) {
  const size_t pages = (bytes + 4095) / 4096;
  std::vector<unsigned char> residency(pages);
  if (mincore(const_cast<void*>(memory), bytes, residency.data()) != 0) return false;
  for (unsigned char page : residency)
    if (!(page & 1)) return false;
  return true;
}

// The pages are faulted in when the table is made, not at the search's
// first touches (where the kernel can fault pages in ahead).
TEST(SearchMemory, TablesAreResidentBeforeTheirFirstTouch) {
#ifdef MADV_POPULATE_WRITE
  void* probe = mmap(nullptr, 4096, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  ASSERT_NE(probe, MAP_FAILED);
  const bool supported = madvise(probe, 4096, MADV_POPULATE_WRITE) == 0;
  munmap(probe, 4096);
  if (!supported) GTEST_SKIP() << "the kernel does not fault pages in ahead";
  for (size_t bytes : {size_t{4800}, 3 * kHugePage + 4096}) {
    void* memory = MapSearchMemory(bytes);
    ASSERT_NE(memory, nullptr);
    EXPECT_TRUE(Resident(memory, bytes)) << bytes;
    UnmapSearchMemory(memory, bytes);
  }
#else
  GTEST_SKIP() << "the system headers do not offer faulting pages in ahead";
#endif
}

TEST(SearchMemory, SmallTablesAndNothing) {
  auto* memory = static_cast<uint8_t*>(MapSearchMemory(4800));
  ASSERT_NE(memory, nullptr);
  std::memset(memory, 1, 4800);
  UnmapSearchMemory(memory, 4800);
  EXPECT_EQ(MapSearchMemory(0), nullptr);
  UnmapSearchMemory(nullptr, 0);  // ignored
}

}  // namespace
