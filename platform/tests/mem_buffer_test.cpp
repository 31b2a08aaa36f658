// CMemBuffer: aligned growth, zero filling, appending.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

#include "CMemBuffer.h"

namespace {

// Uses a remainder instead of a bit mask, so it also holds for alignments that are no power of
// two, such as 24.
bool IsAligned(const void* address, uintptr_t alignment) { return reinterpret_cast<uintptr_t>(address) % alignment == 0; }

TEST(CMemBuffer, StartsEmptyAndAppends) {
  CMemBuffer buffer(0, 0);
  EXPECT_EQ(buffer.GetBufferSize(), 0u);
  EXPECT_EQ(buffer.GetBufferData(0), nullptr);
  void* added = buffer.AddToBuffer(3, "abc");
  ASSERT_NE(added, nullptr);
  EXPECT_EQ(buffer.GetBufferSize(), 3u);
  // The buffer was made with alignment 0, and its data still starts on a 16-byte boundary.
  EXPECT_TRUE(IsAligned(buffer.GetBufferData(0), 16));
  EXPECT_EQ(std::memcmp(buffer.GetBufferData(0), "abc", 3), 0);
  // Offset 3 lies just past the three bytes, and the answer is null, not an end pointer.
  EXPECT_EQ(buffer.GetBufferData(3), nullptr);
  char* more = static_cast<char*>(buffer.AddToBuffer(2, nullptr));
  ASSERT_NE(more, nullptr);
  // AddToBuffer returns the start of the new part. A null source adds the bytes without copying
  // anything.
  EXPECT_EQ(more, static_cast<char*>(buffer.GetBufferData(3)));
  // The CFData behind the buffer is longer than the reported size: 3 + 2 bytes in use, and 16
  // more.
  EXPECT_EQ(CFDataGetLength(buffer.GetCFData()), 5 + 16);
  EXPECT_EQ(CMemBuffer().AddToBuffer(0, nullptr), nullptr);
}

TEST(CMemBuffer, KeepsBytesAlignedAcrossResizes) {
  for (unsigned long alignment : {1ul, 8ul, 64ul, 4096ul, 24ul}) {
    CMemBuffer buffer(5, alignment);
    std::memcpy(buffer.GetBufferData(0), "hello", 5);
    // Goes up and down but never below 5, so "hello" has to survive each step, even when the
    // storage moves.
    for (unsigned long size : {100ul, 70000ul, 7ul, 300000ul}) {
      ASSERT_TRUE(buffer.SetBufferSize(size, true));
      ASSERT_TRUE(IsAligned(buffer.GetBufferData(0), alignment)) << alignment;
      ASSERT_EQ(std::memcmp(buffer.GetBufferData(0), "hello", 5), 0) << alignment << " " << size;
    }
  }
}

TEST(CMemBuffer, ZeroFillsWhatItAdds) {
  CMemBuffer buffer(4, 0);
  std::memset(buffer.GetBufferData(0), 0xAB, 4);
  ASSERT_TRUE(buffer.SetBufferSize(2, false));
  ASSERT_TRUE(buffer.SetBufferSize(1000, true));
  const auto* bytes = static_cast<const unsigned char*>(buffer.GetBufferData(0));
  // Byte 1 was kept by the shrink to 2. Bytes 2 and 3 held 0xAB before it and must not reappear on
  // growing.
  EXPECT_EQ(bytes[1], 0xAB);
  for (int i = 2; i < 1000; ++i) ASSERT_EQ(bytes[i], 0) << i;
}

TEST(CMemBuffer, GrowNeverShrinksAndRefusesImpossibleSizes) {
  CMemBuffer buffer(10, 0);
  EXPECT_TRUE(buffer.GrowBufferToSize(4, true));
  EXPECT_EQ(buffer.GetBufferSize(), 10u);
  EXPECT_TRUE(buffer.GrowBufferToSize(20, true));
  EXPECT_EQ(buffer.GetBufferSize(), 20u);
  EXPECT_FALSE(buffer.SetBufferSize(0xFFFFFFFFul, false));
  EXPECT_FALSE(buffer.SetBufferSize(1ul << 40, false));
  // In 32 bits 20 + 0xFFFFFFFF would wrap to 19 and look possible. It must be refused with the
  // size left at 20.
  EXPECT_EQ(buffer.AddToBuffer(0xFFFFFFFFul, nullptr), nullptr);
  EXPECT_EQ(buffer.GetBufferSize(), 20u);
}

TEST(CMemBuffer, MovingHandsTheBytesOver) {
  CMemBuffer source(3, 32);
  std::memcpy(source.GetBufferData(0), "xyz", 3);
  CMemBuffer target(std::move(source));
  // The class promises more than a moved-from object usually does: the source is empty and can be
  // filled again.
  EXPECT_EQ(source.GetBufferSize(), 0u);
  ASSERT_EQ(target.GetBufferSize(), 3u);
  EXPECT_EQ(std::memcmp(target.GetBufferData(0), "xyz", 3), 0);
  EXPECT_NE(source.AddToBuffer(1, "q"), nullptr);  // still usable
}

}  // namespace
