// Memory Manager handles: sizes, resizing, copies, lock states and the
// answers for handles this manager did not make.
#include <gtest/gtest.h>

#include <cstring>

#include "MacMemory.h"

namespace {

TEST(HandlesTest, BlocksKeepTheirBytesWhenResizedAndGrowWithZeros) {
  Handle handle = NewHandleClear(4);
  ASSERT_NE(handle, nullptr);
  EXPECT_EQ(GetHandleSize(handle), 4);
  std::memcpy(*handle, "abcd", 4);
  // Resizing replaces the storage and updates the master pointer, so the bytes must be reached
  // through *handle again afterwards.
  SetHandleSize(handle, 6);
  EXPECT_EQ(MemError(), noErr);
  EXPECT_EQ(std::memcmp(*handle, "abcd\0\0", 6), 0);
  SetHandleSize(handle, 2);
  EXPECT_EQ(GetHandleSize(handle), 2);
  EXPECT_EQ(std::memcmp(*handle, "ab", 2), 0);
  DisposeHandle(handle);
}

TEST(HandlesTest, CopiesAreBlocksOfTheirOwn) {
  Handle copy = nullptr;
  ASSERT_EQ(PtrToHand("move", &copy, 4), noErr);
  // HandToHand overwrites the variable it is given, so the first handle stays reachable only
  // through copy.
  Handle second = copy;
  ASSERT_EQ(HandToHand(&second), noErr);
  EXPECT_NE(second, copy);
  (*copy)[0] = 'M';
  EXPECT_EQ(std::memcmp(*second, "move", 4), 0);
  DisposeHandle(copy);
  DisposeHandle(second);
}

TEST(HandlesTest, LockingIsAStateThatCanBeReadAndPutBack) {
  Handle handle = NewHandle(1);
  EXPECT_EQ(HGetState(handle) & kHandleLockedBit, 0);
  HLock(handle);
  const SInt8 locked = HGetState(handle);
  EXPECT_NE(locked & kHandleLockedBit, 0);
  HUnlock(handle);
  EXPECT_EQ(HGetState(handle) & kHandleLockedBit, 0);
  // Puts back the whole saved state, which locks the block again without a call to HLock.
  HSetState(handle, locked);
  EXPECT_NE(HGetState(handle) & kHandleLockedBit, 0);
  DisposeHandle(handle);
}

TEST(HandlesTest, StrangeHandlesAndSizesAreRefused) {
  char* pointer = nullptr;
  // Has the shape of a handle, but its address is not in the manager's table, and the lookup goes
  // by address alone.
  Handle stranger = &pointer;
  EXPECT_EQ(GetHandleSize(stranger), 0);
  EXPECT_EQ(MemError(), nilHandleErr);
  EXPECT_EQ(GetHandleSize(nullptr), 0);
  EXPECT_EQ(MemError(), nilHandleErr);
  EXPECT_EQ(HGetState(stranger), 0);
  Handle handle = stranger;
  // The failed size lookup ends the call before the handle is dereferenced; here *stranger is
  // null.
  EXPECT_EQ(HandToHand(&handle), nilHandleErr);
  EXPECT_EQ(NewHandle(-1), nullptr);
  EXPECT_EQ(MemError(), paramErr);
  DisposeHandle(stranger);  // ignored
}

TEST(HandlesTest, FreeMemoryIsAPositive32BitAmount) {
  const long free = FreeMem();
  // FreeMem gives 0 when the system reports no free pages, so this expects a machine with memory
  // to spare.
  EXPECT_GT(free, 0);
  EXPECT_LE(free, 0x7FFFFFFFL);
}

}  // namespace
