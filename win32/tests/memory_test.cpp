// Global, local and virtual memory, and the memory status.
#include <sys/mman.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "CHGlobal.h"
#include "CoreServices.h"
#include "WinMemory.h"
#include "win32_test_support.h"

namespace win32test {
namespace {

using Win32MemoryTest = Win32Test;

// Stops at the first byte that is not zero; a size of 0 counts as all zero.
bool AllZero(const void* bytes, std::size_t size) {
  const auto* byte = static_cast<const unsigned char*>(bytes);
  for (std::size_t i = 0; i < size; ++i) {
    if (byte[i] != 0) return false;
  }
  return true;
}

TEST_F(Win32MemoryTest, TheHandleTheLockedPointerAndTheOwnerAreInterchangeable) {
  const HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, 40);
  ASSERT_NE(memory, nullptr);
  EXPECT_EQ(reinterpret_cast<std::uintptr_t>(memory) % 16, 0u) << "the caller's bytes keep the buffer's alignment";
  void* locked = GlobalLock(memory);
  EXPECT_EQ(locked, memory);
  // The qualified call asks for the handle of the CHObject part, the third name by which the block
  // must be found.
  const HANDLE owner = CHGlobal::GetObjectA(memory)->CHObject::GetHandle();
  for (const void* argument : {static_cast<const void*>(memory), const_cast<const void*>(locked),
                               static_cast<const void*>(owner)}) {
    EXPECT_EQ(GlobalSize(const_cast<void*>(argument)), 40u);
    EXPECT_EQ(GlobalHandle(argument), memory);
    // The block is locked once at this point, yet the flags equal GMEM_MOVEABLE exactly: the lock
    // count does not show in them.
    EXPECT_EQ(GlobalFlags(const_cast<void*>(argument)), GMEM_MOVEABLE);
  }
  // The lock was taken through the block's handle and is undone through the owner's, so all the
  // names share one lock count.
  EXPECT_TRUE(GlobalUnlock(owner));
  EXPECT_EQ(GlobalFree(locked), nullptr);
  EXPECT_EQ(GlobalSize(memory), 0u);
}

TEST_F(Win32MemoryTest, ZeroFillOnlyWhereAskedAndOnlyForTheGrowth) {
  const HGLOBAL zeroed = GlobalAlloc(GMEM_ZEROINIT, 64);
  ASSERT_NE(zeroed, nullptr);
  EXPECT_TRUE(AllZero(zeroed, 64));
  // A pattern other than zero lets the checks after the growth tell kept bytes from freshly zeroed
  // ones: 0 to 63 must still be 0xAB, and 64 to 4095 must be 0.
  std::memset(zeroed, 0xAB, 64);
  HGLOBAL grown = GlobalReAlloc(zeroed, 4096, GMEM_ZEROINIT);
  ASSERT_NE(grown, nullptr);
  EXPECT_EQ(GlobalSize(grown), 4096u);
  EXPECT_EQ(std::string(static_cast<char*>(grown), 64), std::string(64, '\xAB')) << "the bytes stay";
  EXPECT_TRUE(AllZero(static_cast<char*>(grown) + 64, 4096 - 64));
  const HGLOBAL shrunk = GlobalReAlloc(grown, 8, 0);
  EXPECT_EQ(GlobalSize(shrunk), 8u);
  // A shrink may move the block or leave it in place. If it stayed, the old pointer reports 8
  // bytes; if it moved, null is asked about instead and reports 0.
  EXPECT_EQ(GlobalSize(grown == shrunk ? grown : nullptr), grown == shrunk ? 8u : 0u);
  // LocalFree takes a block made by GlobalAlloc, so both families must work on the same kind of
  // block.
  EXPECT_EQ(LocalFree(shrunk), nullptr);
}

TEST_F(Win32MemoryTest, AFailedGrowthKeepsTheBlock) {
  const HGLOBAL memory = LocalAlloc(LPTR, 16);
  // The text has 15 characters and its terminator, which fills the 16 bytes exactly.
  std::memcpy(memory, "sixteen bytes!!", 16);
  // No heap can supply this size, and adding more than 8 bytes of bookkeeping to it would wrap
  // round to a tiny number. The growth must fail before the old block is touched or freed.
  EXPECT_EQ(GlobalReAlloc(memory, SIZE_MAX - 8, 0), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_NOT_ENOUGH_MEMORY);
  EXPECT_EQ(GlobalSize(memory), 16u);
  EXPECT_STREQ(static_cast<char*>(memory), "sixteen bytes!!");
  EXPECT_EQ(GlobalAlloc(0, SIZE_MAX - 8), nullptr);
  GlobalFree(memory);
}

TEST_F(Win32MemoryTest, UnlockingAnUnlockedBlockIsAnError) {
  const HGLOBAL memory = GlobalAlloc(GMEM_FIXED, 1);
  EXPECT_FALSE(GlobalUnlock(memory));
  EXPECT_EQ(GetLastError(), ERROR_NOT_LOCKED);
  GlobalLock(memory);
  // The count is now 2. The unlocks take it to 1 and then to 0, both reporting success, and the
  // third finds nothing left to undo.
  GlobalLock(memory);
  EXPECT_TRUE(GlobalUnlock(memory));
  EXPECT_TRUE(GlobalUnlock(memory)) << "also when the count reaches 0";
  SetLastError(0);
  EXPECT_FALSE(LocalUnlock(memory));
  EXPECT_EQ(GetLastError(), ERROR_NOT_LOCKED);
  GlobalFree(memory);
}

// Pointers that are no block's: stack and heap memory, the inside of a
// block, a freed block, a handle of another kind. None is read before the
// table of live blocks says it is a block.
TEST_F(Win32MemoryTest, ForeignPointersAreNoBlocks) {
  // The pointers tested lie 16 bytes into their buffers, so the bytes just before them, where a
  // block would have its header, are readable and belong to the test.
  char onStack[32] = "glob";
  std::vector<char> onHeap(64, 'g');
  const HGLOBAL block = GlobalAlloc(0, 32);
  const HGLOBAL freed = GlobalAlloc(0, 32);
  GlobalFree(freed);
  HANDLE event = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  struct Case {
    const char* name;
    void* pointer;
  };
  // Each function has its own way to refuse: a size of 0, a null pointer, FALSE or
  // GMEM_INVALID_HANDLE. GlobalFree hands back the pointer it was given, because null is its sign
  // of success.
  for (const Case& test : {Case{"stack", onStack + 16}, Case{"heap", onHeap.data() + 16},
                           Case{"inside a block", static_cast<char*>(block) + 16}, Case{"freed block", freed},
                           Case{"event handle", event}}) {
    SCOPED_TRACE(test.name);
    SetLastError(0);
    EXPECT_EQ(GlobalSize(test.pointer), 0u);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    EXPECT_EQ(GlobalLock(test.pointer), nullptr);
    EXPECT_FALSE(GlobalUnlock(test.pointer));
    EXPECT_EQ(GlobalHandle(test.pointer), nullptr);
    EXPECT_EQ(GlobalFlags(test.pointer), GMEM_INVALID_HANDLE);
    EXPECT_EQ(GlobalReAlloc(test.pointer, 8, 0), nullptr);
    // The earlier calls may have left the same error code, so it is cleared to show that
    // GlobalFree sets it itself.
    SetLastError(0);
    EXPECT_EQ(GlobalFree(test.pointer), test.pointer);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
  }
  EXPECT_EQ(GlobalLock(nullptr), nullptr);
  EXPECT_EQ(GlobalFree(nullptr), nullptr);
  CloseHandle(event);
  GlobalFree(block);
}

TEST_F(Win32MemoryTest, ABlockWhoseHeaderWasOverwrittenIsNoLongerUsed) {
  const HGLOBAL memory = GlobalAlloc(0, 8);
  // The 8 bytes before the caller's memory belong to the block's header, and changing the first of
  // them is enough to make the block refused.
  char* header = static_cast<char*>(memory) - 8;
  const char saved = header[0];
  header[0] = 'x';  // a caller writing before its block
  EXPECT_EQ(GlobalSize(memory), 0u);
  EXPECT_EQ(GlobalFree(memory), memory);
  // The refused GlobalFree must have left the block allocated and listed, because with its header
  // restored the same pointer can still be freed.
  header[0] = saved;
  EXPECT_EQ(GlobalFree(memory), nullptr);
}

TEST_F(Win32MemoryTest, VirtualMemoryIsMappedAndReleasedWhole) {
  char* region = static_cast<char*>(VirtualAlloc(nullptr, 3 * 4096, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE));
  ASSERT_NE(region, nullptr);
  region[0] = 1;
  // Writing the first byte and the last, at offset 12287, shows that the mapping covers all three
  // pages.
  region[3 * 4096 - 1] = 2;
  EXPECT_EQ(VirtualAlloc(region + 4096, 4096, MEM_COMMIT, PAGE_READWRITE), region + 4096) << "commits what is reserved";
  EXPECT_TRUE(VirtualFree(region, 0, MEM_RELEASE));
  // msync fails on a range that is not mapped, so it probes the address without the crash a plain
  // read would cause.
  EXPECT_NE(msync(region, 4096, MS_ASYNC), 0) << "the region is unmapped";
  EXPECT_FALSE(VirtualFree(region, 0, MEM_RELEASE)) << "no region starts there any more";
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
  EXPECT_EQ(VirtualAlloc(nullptr, 0, MEM_RESERVE, PAGE_READWRITE), nullptr);
  EXPECT_NE(GetLastError(), 0u) << "errno of the mapping";
}

TEST_F(Win32MemoryTest, APartReleasedWithItsSizeLeavesTheRestReleasable) {
  char* region = static_cast<char*>(VirtualAlloc(nullptr, 3 * 4096, MEM_RESERVE, PAGE_READWRITE));
  ASSERT_NE(region, nullptr);
  // Giving back the middle page splits the region: page 0 still starts at region and page 2 now
  // starts at offset 8192. A release with size 0 needs an address where a region starts, so the
  // hole is refused and both remaining parts are accepted.
  EXPECT_TRUE(VirtualFree(region + 4096, 4096, MEM_DECOMMIT));
  EXPECT_FALSE(VirtualFree(region + 4096, 0, MEM_RELEASE));
  EXPECT_TRUE(VirtualFree(region + 2 * 4096, 0, MEM_RELEASE)) << "the part after the hole is a region of its own";
  EXPECT_TRUE(VirtualFree(region, 0, MEM_RELEASE));
  EXPECT_NE(msync(region, 4096, MS_ASYNC), 0);
}

TEST_F(Win32MemoryTest, VirtualQueryAndProtectAnswerWithoutLooking) {
  int anything = 0;
  MEMORY_BASIC_INFORMATION info;
  // Filled with ones, so the zeros found below must have been written by the call.
  std::memset(&info, 0xFF, sizeof info);
  EXPECT_EQ(VirtualQuery(&anything, &info, sizeof info), sizeof info);
  // The address comes back as given, not rounded down to a page.
  EXPECT_EQ(info.BaseAddress, &anything);
  EXPECT_EQ(info.AllocationBase, &anything);
  EXPECT_EQ(info.RegionSize, 0u);
  EXPECT_EQ(info.State, 0u);
  // A length other than the structure's size gets the answer 0.
  EXPECT_EQ(VirtualQuery(&anything, &info, 28), 0u);
  // Neither the accepted requests nor the refused one write the previous protection, so the 77
  // must survive all three.
  DWORD old = 77;
  EXPECT_TRUE(VirtualProtect(&anything, 4, PAGE_READWRITE, &old));
  EXPECT_TRUE(VirtualProtect(&anything, 4, PAGE_WRITECOPY, &old));
  EXPECT_FALSE(VirtualProtect(&anything, 4, PAGE_READONLY, &old));
  EXPECT_EQ(old, 77u);
}

TEST_F(Win32MemoryTest, TheMemoryStatusIsConsistentWithTheSystemsFacts) {
  std::int32_t physical = 0;
  ASSERT_EQ(Gestalt(0x72616D20, &physical), 0);
  MEMORYSTATUSEX extended;
  // The fill shows that dwLength is actively set to 0. The older GlobalMemoryStatus below behaves
  // differently and leaves the caller's 123 in place.
  std::memset(&extended, 0xFF, sizeof extended);
  EXPECT_TRUE(GlobalMemoryStatusEx(&extended));
  EXPECT_EQ(extended.dwLength, 0u);
  EXPECT_LE(extended.dwMemoryLoad, 100u);
  EXPECT_EQ(extended.ullTotalPhys, static_cast<DWORDLONG>(physical));
  EXPECT_EQ(extended.ullTotalVirtual, extended.ullTotalPhys);
  EXPECT_LE(extended.ullAvailPhys, extended.ullTotalPhys);
  EXPECT_EQ(extended.ullTotalPageFile, 0u);
  MEMORYSTATUS status;
  status.dwLength = 123;
  GlobalMemoryStatus(&status);
  EXPECT_EQ(status.dwLength, 123u);
  EXPECT_EQ(status.dwTotalPhys, extended.ullTotalPhys);
  EXPECT_LE(status.dwMemoryLoad, 100u);
}

TEST_F(Win32MemoryTest, MulDivUsesAWideProduct) {
  // The product is 10,000,000,000, beyond the 2,147,483,647 a signed 32-bit number can hold, while
  // the quotient of 10,000,000 fits. A 32-bit product would give a wrong result. A divisor of 0
  // yields -1 instead of a crash.
  EXPECT_EQ(MulDiv(100000, 100000, 1000), 10000000);
  EXPECT_EQ(MulDiv(5, 3, 0), -1);
}

}  // namespace
}  // namespace win32test
