/*
 * Cuts off the allocator in the middle of list, tree, bitmap, palette and window work and checks
 * the failure value each call returns and what is left of the data afterwards. The tests first
 * build what they need with memory available, then call failAllocationsAfter with the number of
 * allocations that may still succeed, make the call under test, and lift the limit to inspect and
 * free the result. The limit is one counter for the whole process, so the fixture lifts it again
 * in TearDown, even when a failed assertion ends a test early.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <utility>
#include <vector>

#include "WinWindowCalls.h"
#include "bitlist.h"
#include "dib.h"
#include "dib_file_reader.h"
#include "failing_allocator.h"
#include "list_view.h"
#include "llist.h"
#include "pal.h"
#include "tlist.h"
#include "WinWindowCalls.h"
#include "tree_view.h"
#include "cwframe.h"

namespace {

using Runs = std::vector<std::pair<int, int>>;

class AllocationFailure : public testing::Test {
 protected:
  void TearDown() override { allowAllAllocations(); }
};

// Both ends of a run are inclusive. The runs come out in list order, unsorted, so comparing the
// result also catches a run linked in at the wrong place.
Runs runsOf(LLISTHEAD* list) {
  Runs runs;
  for (LLISTNODE* node = list->head; node != nullptr; node = node->next) {
    const auto* run = static_cast<BITLISTRUN*>(node->data);
    runs.emplace_back(run->first, run->last);
  }
  return runs;
}

// The list keeps its one node as head, tail and current. A node linked in before its data was
// allocated would show up as head and tail differing, or as a count of 2.
TEST_F(AllocationFailure, ListAddsLeaveTheListAsItWas) {
  LLISTHEAD* list = llistCreate(0);
  const int one = 1;
  ASSERT_NE(llistAdd(list, &one, sizeof one, LLIST_AT_TAIL), nullptr);
  failAllocationsAfter(0);
  EXPECT_EQ(llistAdd(list, &one, sizeof one, LLIST_AT_HEAD), nullptr);
  EXPECT_EQ(llistAddEmpty(list, 4, LLIST_AT_TAIL), nullptr);
  EXPECT_EQ(llistCreate(4), nullptr);
  EXPECT_EQ(list->count, 1u);
  EXPECT_EQ(list->head, list->tail);
  EXPECT_EQ(list->current, list->head);
  allowAllAllocations();
  llistDestroy(list);
}

// The change is a plain function pointer, so the lambdas in the table cannot capture anything; the
// list is their one input.
struct SplitCase {
  const char* name;
  Runs before;
  int (*change)(LLISTHEAD*);
};

// Each change needs one more run than the list has. Clearing 6 in 5..7 must leave 5..5 and 7..7,
// and setting 5 between 1..2 and 9..9 touches neither neighbour, so no run can be stretched to
// cover it. Shortening the old run before the new node is certain would lose the upper part.
TEST_F(AllocationFailure, RunListChangesThatNeedANodeChangeNothing) {
  const std::vector<SplitCase> cases = {
      {"clearing inside a run", {{5, 7}}, [](LLISTHEAD* list) { return bitlistSet(list, 6, 0); }},
      {"clearing a range inside a run", {{1, 10}}, [](LLISTHEAD* list) { return bitlistClearRange(list, 4, 6); }},
      {"setting in a gap", {{1, 2}, {9, 9}}, [](LLISTHEAD* list) { return bitlistSet(list, 5, 1); }},
      {"setting past the end", {{1, 2}}, [](LLISTHEAD* list) { return bitlistSet(list, 5, 1); }},
      {"setting a range in a gap", {{1, 2}, {9, 9}}, [](LLISTHEAD* list) { return bitlistSetRange(list, 4, 6); }},
  };
  for (const SplitCase& c : cases) {
    SCOPED_TRACE(c.name);
    LLISTHEAD* list = llistCreate(0);
    for (const auto& [first, last] : c.before) ASSERT_EQ(bitlistSetRange(list, first, last), 0);
    failAllocationsAfter(0);
    EXPECT_EQ(c.change(list), 1);
    allowAllAllocations();
    EXPECT_EQ(runsOf(list), c.before);
    llistDestroy(list);
  }
}

// Inserting a slot shifts the later positions up by one: the run 8..8 becomes 9..9. A clear slot
// at 3 should also split 2..3 into 2..2 and 4..4, but the node for the second half cannot be had.
// The shift is kept and the run stays whole as 2..4, so the new slot reads as set although 0 was
// asked for, and the call returns 1.
TEST_F(AllocationFailure, InsertKeepsTheSlotItOpened) {
  LLISTHEAD* list = llistCreate(0);
  ASSERT_EQ(bitlistSetRange(list, 2, 3), 0);
  ASSERT_EQ(bitlistSet(list, 8, 1), 0);
  failAllocationsAfter(0);
  EXPECT_EQ(bitlistInsert(list, 3, 0), 1);
  allowAllAllocations();
  EXPECT_EQ(runsOf(list), (Runs{{2, 4}, {9, 9}}));
  llistDestroy(list);
}

// The root is made before the limit, so the null comes from the child. The failed child must not
// be counted, and the root must still be fit for tlistDestroy.
TEST_F(AllocationFailure, TreeAddsGiveNull) {
  LLISTHEAD* root = llistCreate(TLIST_HEADER_SIZE);
  const int data = 3;
  failAllocationsAfter(0);
  EXPECT_EQ(tlistAdd(root, &data, sizeof data, LLIST_AT_TAIL), nullptr);
  allowAllAllocations();
  EXPECT_EQ(root->count, 0u);
  tlistDestroy(root, nullptr, nullptr);
}

TEST_F(AllocationFailure, DibCreatorsGiveNull) {
  BITMAPINFOHEADER* dib = dibCreateWithColors(4, 4, 24);
  ASSERT_NE(dib, nullptr);
  failAllocationsAfter(0);
  EXPECT_EQ(dibCreateWithColors(4, 4, 8), nullptr);
  EXPECT_EQ(dibDuplicate(dib), nullptr);
  // A whole 1 × 1 24-bit file without its file header.
  std::uint8_t file[44] = {40, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 24, 0};
  // The 44 bytes are the 40-byte header and one row of pixels, 3 bytes padded to 4.
  BitmapFileBytes bytes(file, sizeof file);
  EXPECT_EQ(dibReadBitmap(bytes), nullptr);
  allowAllAllocations();
  // Reading the same object again shows that the null above came from the allocator and not from a
  // malformed file, and that the failed read left the bytes readable.
  BITMAPINFOHEADER* read = dibReadBitmap(bytes);
  EXPECT_NE(read, nullptr);
  dibDelete(read);
  dibDelete(dib);
}

TEST_F(AllocationFailure, PalettesFailWithoutTheirBlocks) {
  failAllocationsAfter(0);
  EXPECT_EQ(palCopySystemPalette(256), nullptr);
  // The vector takes its memory from the standard allocator, which the limit does not touch.
  const std::vector<RGBQUAD> table(256);
  EXPECT_EQ(palCreateCustomPalette(table.data(), 10, 245), nullptr);
  EXPECT_EQ(palCreateGamePalette(nullptr), nullptr);
  // The system palette's block, then none for the logical palette (the
  // palette DIB, an 8-bit header with its colours, made beforehand).
  std::vector<std::uint8_t> dib(sizeof(BITMAPINFOHEADER) + 256 * sizeof(RGBQUAD));
  auto* header = reinterpret_cast<BITMAPINFOHEADER*>(dib.data());
  // The fields not set here are zero from the vector. A biClrUsed of 0 means the full 256 colours
  // at 8 bits, which is why the block has room for 256 entries.
  header->biSize = sizeof(BITMAPINFOHEADER);
  header->biWidth = 1;
  header->biHeight = 1;
  header->biBitCount = 8;
  failAllocationsAfter(1);
  EXPECT_EQ(palCreateGamePalette(header), nullptr);
}

// A list view whose item records, texts and sub-item growth cannot be had
// answers its failure values and keeps its items.
TEST_F(AllocationFailure, ListViewChangesThatNeedMemoryLeaveTheListAsItWas) {
  const HINSTANCE instance = GetModuleHandleA(nullptr);
  ASSERT_NE(RegisterLVWnd(instance), 0);
  const HWND list =
      CreateWindowExA(0, "CGUIListViewWnd", "", WS_VISIBLE | LVS_REPORT, 0, 0, 300, 200, nullptr, nullptr, instance, nullptr);
  ASSERT_NE(list, nullptr);
  LVCOLUMNA column{LVCF_WIDTH, 0, 80, nullptr, 0, 0, 0, 0};
  ASSERT_EQ(SendMessageA(list, LVM_INSERTCOLUMNA, 0, reinterpret_cast<LPARAM>(&column)), 0);
  LVITEMA item{};
  item.mask = LVIF_TEXT;
  item.pszText = const_cast<char*>("kept");
  ASSERT_EQ(SendMessageA(list, LVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&item)), 0);
  failAllocationsAfter(0);
  // The same item went in a moment ago, so -1 can come from the allocator alone; the count of 1
  // then shows that no half-made item stayed in the list.
  EXPECT_EQ(SendMessageA(list, LVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&item)), -1);
  EXPECT_EQ(SendMessageA(list, LVM_GETITEMCOUNT, 0, 0), 1);
  // A column for sub-item 3 makes the existing item grow room for sub-items. When that fails,
  // iMaxSubItem must stay 0, or later code would index sub-items that were not allocated.
  column.mask = LVCF_WIDTH | LVCF_SUBITEM;
  column.iSubItem = 3;
  EXPECT_EQ(SendMessageA(list, LVM_INSERTCOLUMNA, 1, reinterpret_cast<LPARAM>(&column)), -1);
  EXPECT_EQ(listview::StateOf(list)->iMaxSubItem, 0);
  EXPECT_EQ(SendMessageA(list, LVM_SETITEMCOUNT, 1000, 0), 0);
  allowAllAllocations();
  // The text is read back after the three failures to show that the first item still owns its
  // string.
  char text[8] = {};
  LVITEMA read{};
  read.mask = LVIF_TEXT;
  read.pszText = text;
  read.cchTextMax = sizeof text;
  EXPECT_EQ(SendMessageA(list, LVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&read)), 1);
  EXPECT_STREQ(text, "kept");
  DestroyWindow(list);
  UnregisterClassA("CGUIListViewWnd", instance);
}

// A tree view item whose text or node cannot be had is not inserted; a
// text change that cannot be copied fails and leaves the item without text.
TEST_F(AllocationFailure, TreeViewInsertionsAndTextChangesThatFailLeaveTheTreeAsItWas) {
  // Static, so the class is registered once per process; registering the same name a second time
  // would fail.
  static const bool registered = RegisterTVWnd(GetModuleHandleA(nullptr)) != 0;
  ASSERT_TRUE(registered);
  const HWND tree = CreateWindowExA(0, "CGUITreeViewWnd", "", 0, 0, 0, 200, 100, nullptr, nullptr,
                                    GetModuleHandleA(nullptr), nullptr);
  ASSERT_NE(tree, nullptr);
  TVINSERTSTRUCTA insert{};
  insert.hParent = TVI_ROOT;
  insert.hInsertAfter = TVI_LAST;
  insert.item.mask = TVIF_TEXT;
  insert.item.pszText = const_cast<char*>("item");
  const auto kept =
      reinterpret_cast<HTREEITEM>(SendMessageA(tree, TVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&insert)));
  ASSERT_NE(kept, nullptr);
  // An insertion allocates the text copy first and the node second. With 0 successes the text
  // fails; with 1 the text is copied and the node fails. Either way the count stays 1 and the kept
  // item has no next sibling.
  for (int successes : {0, 1}) {
    SCOPED_TRACE(successes == 0 ? "no text copy" : "no node");
    failAllocationsAfter(successes);
    EXPECT_EQ(SendMessageA(tree, TVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&insert)), 0);
    allowAllAllocations();
    EXPECT_EQ(SendMessageA(tree, TVM_GETCOUNT, 0, 0), 1);
    EXPECT_EQ(SendMessageA(tree, TVM_GETNEXTITEM, TVGN_NEXT, reinterpret_cast<LPARAM>(kept)), 0);
  }
  TVITEMA change{};
  change.mask = TVIF_TEXT;
  change.hItem = kept;
  change.pszText = const_cast<char*>("changed");
  // Unlike a failed insertion, this one is not undone: the old text is gone when the copy of the
  // new one fails, so the read below returns 0 instead of "item".
  failAllocationsAfter(0);
  EXPECT_EQ(SendMessageA(tree, TVM_SETITEMA, 0, reinterpret_cast<LPARAM>(&change)), 0);
  allowAllAllocations();
  char buffer[16] = {};
  TVITEMA read{};
  read.mask = TVIF_TEXT;
  read.hItem = kept;
  read.pszText = buffer;
  read.cchTextMax = sizeof buffer;
  EXPECT_EQ(SendMessageA(tree, TVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&read)), 0) << "the item has no text";
  DestroyWindow(tree);
}

// A skinned frame whose record, or own style copy, cannot be had is not
// created; the failed creation leaves no record behind.
TEST_F(AllocationFailure, FramesWithoutTheirRecordAreNotCreated) {
  WNDCLASSA record{};
  record.lpfnWndProc = cwDefWindowProc;
  record.lpszClassName = "AllocationFrame";
  ASSERT_NE(RegisterClassA(&record), 0);
  failAllocationsAfter(0);
  EXPECT_EQ(CreateWindowExA(0, "AllocationFrame", "", 0x00CF0000, 0, 0, 200, 100, nullptr, nullptr, nullptr, nullptr),
            nullptr);
  // With style.defined set, creation makes its own copy of the style after the record. One allowed
  // allocation therefore covers the record and fails on the copy.
  tag_CWCREATEDATA own{};
  own.style.defined = 1;
  failAllocationsAfter(1);
  EXPECT_EQ(cwCreateWindowEx(0, "AllocationFrame", "", 0x00CF0001, 0, 0, 200, 100, nullptr, nullptr, nullptr, &own),
            nullptr);
  allowAllAllocations();
  // The first creation is repeated with memory available, to show that the class and arguments
  // were good and that the failures left nothing that blocks a new frame.
  const HWND frame =
      CreateWindowExA(0, "AllocationFrame", "", 0x00CF0000, 0, 0, 200, 100, nullptr, nullptr, nullptr, nullptr);
  EXPECT_NE(frame, nullptr);
  DestroyWindow(frame);
  UnregisterClassA("AllocationFrame", nullptr);
}

}  // namespace
