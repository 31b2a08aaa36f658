/*
 * Checks that fresh UUIDs differ and carry their fixed bits, and that a null reference reads as
 * zeros.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

#include "CFUUID.h"

namespace {

TEST(UuidTest, EachIsNewAndMarkedRandom) {
  std::set<std::string> seen;
  for (int i = 0; i < 50; ++i) {
    CFUUIDRef uuid = CFUUIDCreate(kCFAllocatorDefault);
    ASSERT_NE(uuid, nullptr);
    const CFUUIDBytes bytes = CFUUIDGetUUIDBytes(uuid);
    CFRelease(uuid);
    // The high half of byte 6 holds the version, and the top two bits of byte 8, binary 10, the
    // variant.
    EXPECT_EQ(bytes.byte6 >> 4, 4);
    EXPECT_EQ(bytes.byte8 >> 6, 2);
    seen.insert(std::string(reinterpret_cast<const char*>(&bytes), sizeof bytes));
  }
  EXPECT_EQ(seen.size(), 50u);
}

TEST(UuidTest, NullGivesZeros) {
  const CFUUIDBytes bytes = CFUUIDGetUUIDBytes(nullptr);
  const CFUUIDBytes zeros{};
  EXPECT_EQ(std::memcmp(&bytes, &zeros, sizeof bytes), 0);
}

}  // namespace
