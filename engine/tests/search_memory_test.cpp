// Memory of the search's large tables: zeroed, writable over its whole
// length, aligned to huge pages when it is at least one, and returned whole.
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

TEST(SearchMemory, SmallTablesAndNothing) {
  auto* memory = static_cast<uint8_t*>(MapSearchMemory(4800));
  ASSERT_NE(memory, nullptr);
  std::memset(memory, 1, 4800);
  UnmapSearchMemory(memory, 4800);
  EXPECT_EQ(MapSearchMemory(0), nullptr);
  UnmapSearchMemory(nullptr, 0);  // ignored
}

}  // namespace
