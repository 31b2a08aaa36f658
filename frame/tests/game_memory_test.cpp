// The game allocator: zero-filled locked blocks found again by pointer,
// resized with their bytes kept (and kept locked when they cannot grow),
// copies of texts; the resource shortcuts and the modules' entry points.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <limits>
#include <string>

#include "WinKernel.h"
#include "WinMemory.h"
#include "frame_test_support.h"
#include "game_memory.h"

namespace {

// Takes blocks through their life in the game allocator and checks each against the global memory
// handle behind its pointer. AllZero and IsLocked are the shared probes for contents and lock
// state. After a successful resize the tests go on with the returned pointer alone; after a
// refused one the old pointer is still theirs to free. The last test leaves the allocator for
// resources and module entry points.
bool AllZero(const void* block, std::size_t size) {
  const auto* bytes = static_cast<const std::uint8_t*>(block);
  for (std::size_t i = 0; i < size; ++i) {
    if (bytes[i] != 0) return false;
  }
  return true;
}

// Whether the block is locked: unlocking it works (and it is locked again).
bool IsLocked(void* block) {
  const HGLOBAL handle = memGetHandle_rel(block);
  if (!GlobalUnlock(handle)) return false;
  // Puts back the lock just taken off, since callers go on using the pointer and an unlocked
  // movable block may move.
  GlobalLock(handle);
  return true;
}

TEST(GameAllocatorTest, BlocksComeZeroFilledLockedAndAtLeastTheirSize) {
  // Size 0 must still give a real block that can be freed; AllZero holds for it without reading a
  // byte.
  for (const std::size_t size : {std::size_t{0}, std::size_t{1}, std::size_t{10}, std::size_t{4096}}) {
    SCOPED_TRACE(size);
    void* block = memAlloc_rel(size, 0);
    ASSERT_NE(block, nullptr);
    EXPECT_TRUE(AllZero(block, size));
    EXPECT_GE(memSize_rel(block), size);
    EXPECT_TRUE(IsLocked(block));
    EXPECT_EQ(memGetHandle_rel(block), GlobalHandle(block));
    EXPECT_EQ(memFree_rel(block), 0);
  }
  EXPECT_EQ(memFree_rel(nullptr), 0);
  EXPECT_EQ(memGetHandle_rel(nullptr), nullptr);
}

TEST(GameAllocatorTest, ResizingKeepsTheBytesAndZeroFillsTheGrowth) {
  auto* block = static_cast<char*>(memAlloc_rel(4, kGameMemoryFlags));
  std::memcpy(block, "abc", 4);
  auto* grown = static_cast<char*>(memReAlloc_rel(block, 64, kGameMemoryFlags));
  ASSERT_NE(grown, nullptr);
  EXPECT_STREQ(grown, "abc");
  // The first 4 bytes hold "abc" and its terminator, so the growth to 64 starts at offset 4 and is
  // 60 bytes long.
  EXPECT_TRUE(AllZero(grown + 4, 60));
  EXPECT_GE(memSize_rel(grown), 64u);
  EXPECT_TRUE(IsLocked(grown));
  auto* shrunk = static_cast<char*>(memReAlloc_rel(grown, 2, kGameMemoryFlags));
  ASSERT_NE(shrunk, nullptr);
  // Two bytes leave no room for a terminator, so the length is given instead of comparing C
  // strings.
  EXPECT_EQ(std::string(shrunk, 2), "ab");
  EXPECT_EQ(memFree_rel(shrunk), 0);
}

TEST(GameAllocatorTest, ABlockThatCannotGrowStaysLockedAndWhole) {
  auto* block = static_cast<char*>(memAlloc_rel(16, 0));
  std::strcpy(block, "kept");
  // So near the largest size that adding 5 bytes or more would wrap round to a small number; the
  // request must fail, not yield a tiny block.
  EXPECT_EQ(memReAlloc_rel(block, std::numeric_limits<std::size_t>::max() - 4, kGameMemoryFlags), nullptr);
  EXPECT_STREQ(block, "kept");
  EXPECT_GE(memSize_rel(block), 16u);
  EXPECT_TRUE(IsLocked(block)) << "the caller goes on with the block it has";
  EXPECT_EQ(memFree_rel(block), 0);
  int notABlock = 0;
  // An address the allocator did not hand out is refused, and so is null: unlike realloc, resizing
  // null does not allocate.
  EXPECT_EQ(memReAlloc_rel(&notABlock, 8, 0), nullptr);
  EXPECT_EQ(memReAlloc_rel(nullptr, 8, 0), nullptr);
}

TEST(GameAllocatorTest, TextCopies) {
  for (const char* text : {"", "Zoé", "a longer text with blanks"}) {
    SCOPED_TRACE(text);
    char* copy = memStrdup_rel(text, 0);
    ASSERT_NE(copy, nullptr);
    EXPECT_STREQ(copy, text);
    EXPECT_NE(copy, text);
    EXPECT_GE(memSize_rel(copy), std::strlen(text) + 1);
    memFree_rel(copy);
  }
  EXPECT_EQ(memStrdup_rel(nullptr, 0), nullptr);
}

TEST(GameAllocatorTest, ResourcesLoadFromTheModuleAndModuleEntriesAnswerTrue) {
  frametest::AppFolder folder;
  const HGLOBAL palette = memResourceLoad(folder.Module(), "PAL", RT_BITMAP);
  ASSERT_NE(palette, nullptr);
  const auto* header = static_cast<const BITMAPINFOHEADER*>(memResourceLock(palette));
  ASSERT_NE(header, nullptr);
  // A bitmap resource starts at its info header, with no file header before it. The header is read
  // before FreeResource, while the resource is still held.
  EXPECT_EQ(header->biBitCount, 8);
  FreeResource(palette);
  EXPECT_EQ(memResourceLoad(folder.Module(), "NO_SUCH_PICTURE", RT_BITMAP), nullptr);
  EXPECT_EQ(memResourceLoad(nullptr, "PAL", RT_BITMAP), nullptr);
  for (auto entry : {&DllMain_ChessSnd, &DllMain_QV256, &DllMain_GUIResource, &DllMain_MemManage}) {
    // The four reasons are process detach, process attach, thread attach and thread detach.
    for (DWORD reason : {0u, 1u, 2u, 3u}) EXPECT_TRUE(entry(folder.Module(), reason, nullptr));
  }
}

}  // namespace
