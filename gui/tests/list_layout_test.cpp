// The list layout engine: headless tables of its geometry (row pitch,
// visible counts, the arena growing, content widths, bars needed, every
// scroll step at both ends, hit tests, look-ups, making items visible,
// bad input), and in a window the invalidations each operation makes,
// the bars' clamping coming back as the top index, and horizontal
// scrolling moving pixels where vertical scrolling repaints.
#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <string>
#include <vector>

#include "WinControls.h"
#include "WinWindowCalls.h"
#include "list_layout.h"
#include "skinned_controls_test_support.h"

namespace {

// Drives the LL_ functions on an LLAYOUT directly, then through a real owner window that routes
// its messages to them. Headless tests may write fields such as iTop and xScroll themselves to
// start from an exact state. Most expected numbers rest on a row height of 9 giving a pitch of 10.
// Plain callbacks report through globals (gPainted, gInvalidations, gBarsShown), so a test clears
// them before the step it measures. For the window tests gLayout must point at the layout before
// the owner is created and until it is destroyed.
constexpr LONG kBothBars = kSbWantVertical | kSbWantHorizontal;

// A layout without a window: an arena of the height, rows of the height,
// both bars, widths and data stored.
class HeadlessLayout {
 public:
  // The pitch is one more than the row height, so the defaults give rows of 10 and exactly ten
  // whole rows in the arena of 100. The arena is always 200 wide, which decides when the
  // horizontal bar is needed.
  explicit HeadlessLayout(int arenaHeight = 100, int rowHeight = 9, int indexData = 0, int noWidths = 0) {
    LL_WndNCCreate2(nullptr, &layout_, kBothBars, nullptr, indexData, noWidths);
    LL_SetRowHeight(&layout_, rowHeight, 0);
    const RECT arena{0, 0, 200, arenaHeight};
    LL_WndSizeAndArena(&layout_, 200, arenaHeight, &arena);
  }
  ~HeadlessLayout() { LL_WndDestroy(&layout_); }
  // A copy would share the arena pointer of the original, and both destructors would then hand the
  // same arena to LL_WndDestroy.
  HeadlessLayout(const HeadlessLayout&) = delete;
  HeadlessLayout& operator=(const HeadlessLayout&) = delete;
  LLAYOUT* operator->() { return &layout_; }
  LLAYOUT* get() { return &layout_; }
  // Appends at the current count, so it can be called again to add more; the data starts over at
  // 1000 on each call. A failed ASSERT leaves only this function, and the calling test goes on
  // with fewer items.
  void Fill(int count, int width = 50) {
    for (int index = 0; index < count; ++index) {
      const int before = layout_.nCount;
      ASSERT_EQ(LL_InsertItem(&layout_, before, 1000 + index, width), before + 1);
    }
  }

 private:
  LLAYOUT layout_{};
};

TEST(ListLayout, RowPitchAndVisibleCounts) {
  struct Case {
    int arenaHeight, rowHeight;
    int pitch, whole, visible;
  };
  // An arena of 100 with a pitch of 16 holds 6 whole rows and has 4 pixels left, which makes 7
  // visible; 96 divides evenly, so both counts are 6. A height of zero or less still gives a pitch
  // of 1, which keeps the division defined, and INT_MAX is not raised by one, as that would
  // overflow.
  const std::vector<Case> cases = {
      {100, 15, 16, 6, 7}, {96, 15, 16, 6, 6}, {0, 15, 16, 0, 0},     {15, 15, 16, 0, 1},
      {100, 0, 1, 100, 100}, {100, -5, 1, 100, 100}, {100, INT_MAX, INT_MAX, 0, 1},
  };
  for (const Case& test : cases) {
    HeadlessLayout layout(test.arenaHeight, test.rowHeight);
    EXPECT_EQ(LL_GetRowHeight(layout.get()), test.pitch) << test.arenaHeight << "/" << test.rowHeight;
    EXPECT_EQ(LL_GetWholeVisibleCount(layout.get()), test.whole) << test.arenaHeight << "/" << test.rowHeight;
    EXPECT_EQ(LL_GetVisibleCount(layout.get()), test.visible) << test.arenaHeight << "/" << test.rowHeight;
  }
}

TEST(ListLayout, AFullArenaGrowsBy64AndKeepsEveryEntry) {
  // All four combinations run, because the arena exists as long as either data or widths are
  // stored; only with both switched off is there none.
  for (int indexData : {0, 1}) {
    for (int noWidths : {0, 1}) {
      HeadlessLayout layout(100, 9, indexData, noWidths);
      // Reserving exactly three makes the next insertion after Fill(3) the one that must grow the
      // arena, from 3 to 67.
      ASSERT_EQ(LL_InitStorage(layout.get(), 3), 3);
      layout.Fill(3);
      // Inserting in the middle while growing checks both the copy into the larger arena and the
      // shift of the entries behind index 1.
      ASSERT_EQ(LL_InsertItem(layout.get(), 1, 77, 10), 4);
      // Without storage only the counter moves, and insertions leave it.
      EXPECT_EQ(layout->nCapacity, indexData != 0 && noWidths != 0 ? 3 : 67);
      const std::vector<std::uint32_t> data = {1000, 77, 1001, 1002};
      for (int index = 0; index < 4; ++index) {
        // With index data an item's data is its present index, so the 77 given to the insertion is
        // not what comes back.
        const std::uint32_t expected = indexData != 0 ? static_cast<std::uint32_t>(index) : data[index];
        EXPECT_EQ(LL_GetItemData(layout.get(), index), expected) << indexData << noWidths << index;
      }
    }
  }
}

TEST(ListLayout, TheContentWidthFollowsTheWidestItem) {
  HeadlessLayout layout;
  for (int width : {120, 300, 180}) LL_InsertItem(layout.get(), layout->nCount, width, width);
  EXPECT_EQ(layout->cxContent, 300);
  // 300 is wider than the arena's 200, so the bar is needed; once 180 is the widest, it fits and
  // the bar goes.
  EXPECT_EQ(SB_IsVisible(nullptr, &layout->sbInfo, kSbHorizontal), 1);
  LL_DeleteItem(layout.get(), 0);  // narrower: the width stays
  EXPECT_EQ(layout->cxContent, 300);
  LL_DeleteItem(layout.get(), 0);  // the widest goes
  EXPECT_EQ(layout->cxContent, 180);
  EXPECT_EQ(SB_IsVisible(nullptr, &layout->sbInfo, kSbHorizontal), 0);
  LL_DeleteItem(layout.get(), 0);
  EXPECT_EQ(layout->cxContent, 0);
}

TEST(ListLayout, TheVerticalBarShowsOnlyWhenTheRowsDoNotFit) {
  HeadlessLayout tall(10, 40);  // one row is taller than the arena
  // The pitch of 41 gives zero whole rows in an arena of 10, yet a single item needs no bar, since
  // there is nothing to scroll to. The second item brings it.
  tall.Fill(1);
  EXPECT_EQ(SB_IsVisible(nullptr, &tall->sbInfo, kSbVertical), 0);
  tall.Fill(1);
  EXPECT_EQ(SB_IsVisible(nullptr, &tall->sbInfo, kSbVertical), 1);
  HeadlessLayout layout;  // ten whole rows
  layout.Fill(10);
  EXPECT_EQ(SB_IsVisible(nullptr, &layout->sbInfo, kSbVertical), 0);
  layout.Fill(1);
  EXPECT_EQ(SB_IsVisible(nullptr, &layout->sbInfo, kSbVertical), 1);
  // The bar's range holds item indices, so eleven items end at 10, while the page is the count of
  // whole rows.
  EXPECT_EQ(layout->sbInfo.pVert->si.nMax, 10);
  EXPECT_EQ(layout->sbInfo.pVert->si.nPage, 10u);
  LL_ResetContent(layout.get());
  EXPECT_EQ(SB_IsVisible(nullptr, &layout->sbInfo, kSbVertical), 0);
  // A reset leaves room for 64 entries rather than none.
  EXPECT_EQ(layout->nCapacity, 64);
}

TEST(ListLayout, EveryScrollStepStopsAtTheEnds) {
  struct Case {
    const char* name;
    // A positive page is a fixed number of rows. With -2 the step follows the arena: one less than
    // its ten whole rows, so a page up from 15 lands on 6 and keeps one row in view.
    int count, top, line, page;
    WORD code;
    int thumb;
    int newTop;
  };
  // Ten whole rows.
  const std::vector<Case> cases = {
      {"line up from 3 by 6", 30, 3, 6, 0, SB_LINEUP, 0, 0},
      {"line up from 10 by 6", 30, 10, 6, 0, SB_LINEUP, 0, 4},
      {"line up at the top", 30, 0, 1, 0, SB_LINEUP, 0, 0},
      {"line up when everything fits", 8, 3, 1, 0, SB_LINEUP, 0, 3},
      {"line down near the end", 30, 18, 6, 0, SB_LINEDOWN, 0, 20},
      {"line down at the end", 30, 20, 6, 0, SB_LINEDOWN, 0, 20},
      {"page up (automatic)", 30, 15, 1, -2, SB_PAGEUP, 0, 6},
      {"page up near the top", 30, 5, 1, -2, SB_PAGEUP, 0, 0},
      {"page up at the top", 30, 0, 1, -2, SB_PAGEUP, 0, 0},
      {"page down (fixed 7)", 30, 5, 1, 7, SB_PAGEDOWN, 0, 12},
      {"page down near the end", 30, 15, 1, 7, SB_PAGEDOWN, 0, 20},
      {"page down at the end", 30, 20, 1, 7, SB_PAGEDOWN, 0, 20},
      {"negative line up stays in the items", 30, 25, -50, 0, SB_LINEUP, 0, 29},
      {"thumb track", 30, 0, 1, 0, SB_THUMBTRACK, 13, 13},
      {"thumb track past the items", 10, 0, 1, 0, SB_THUMBTRACK, 65535, 9},
      {"thumb position does nothing", 30, 4, 1, 0, SB_THUMBPOSITION, 13, 4},
      {"end scroll does nothing", 30, 4, 1, 0, SB_ENDSCROLL, 13, 4},
  };
  for (const Case& test : cases) {
    HeadlessLayout layout;
    layout.Fill(test.count);
    // Writing the field allows starts past the last full page, such as 25 of 30 items, where the
    // highest top for a full page is 20. The line up by -50 from there is held at the last item,
    // 29, and not at 20.
    layout->iTop = test.top;
    LL_SetLineInc(layout.get(), kSbVertical, test.line);
    LL_SetPageInc(layout.get(), kSbVertical, test.page);
    // The scroll code sits in the low word and the thumb position in the high word. The cast to
    // DWORD comes before the shift because 65535 shifted by 16 does not fit an int.
    LL_VScroll(layout.get(), static_cast<WPARAM>((static_cast<DWORD>(test.thumb) << 16) | test.code), 0);
    EXPECT_EQ(LL_GetTopIndex(layout.get()), test.newTop) << test.name;
  }
}

TEST(ListLayout, HorizontalStepsStopAtTheEnds) {
  struct Case {
    const char* name;
    int position;
    WORD code;
    int newPosition;
  };
  // Content 500 wide in an arena of 200: positions 0 to 300; lines of 6,
  // pages of 50.
  const std::vector<Case> cases = {
      {"line left from 4", 4, SB_LINELEFT, 0},    {"line right", 10, SB_LINERIGHT, 16},
      {"line right at the end", 298, SB_LINERIGHT, 300}, {"page left", 120, SB_PAGELEFT, 70},
      {"page left near 0", 30, SB_PAGELEFT, 0},   {"page right near the end", 280, SB_PAGERIGHT, 300},
  };
  for (const Case& test : cases) {
    HeadlessLayout layout;
    // One item is enough: its width alone sets the content width, and the range ends at 500 - 200
    // = 300. A line right from 298 would reach 304 and is held there.
    LL_InsertItem(layout.get(), 0, 1, 500);
    LL_SetLineInc(layout.get(), kSbHorizontal, 6);
    LL_SetPageInc(layout.get(), kSbHorizontal, 50);
    layout->xScroll = test.position;
    LL_HScroll(layout.get(), test.code, 0);
    EXPECT_EQ(layout->xScroll, test.newPosition) << test.name;
  }
}

TEST(ListLayout, HitTestsAnswerTheNearestVisibleItem) {
  HeadlessLayout layout;  // rows of 10, ten whole rows
  layout.Fill(30);
  layout->iTop = 5;
  struct Case {
    const char* name;
    POINT point;
    // The low word is the item and 0x10000 marks a point outside the arena. Such a point is first
    // drawn to the nearest visible row, so y 150 answers 14, the last of the ten rows from 5.
    int item;
  };
  const std::vector<Case> cases = {
      {"first row", {10, 3}, 5},
      {"fourth row", {10, 35}, 8},
      {"above the arena", {10, -40}, 5 | 0x10000},
      {"below the last visible row", {10, 150}, 14 | 0x10000},
      {"beside the arena", {250, 35}, 8 | 0x10000},
  };
  for (const Case& test : cases) EXPECT_EQ(LL_ItemFromPoint(layout.get(), &test.point), test.item) << test.name;
  POINT content{};
  int outside = -1;
  const POINT point{12, 35};
  // This form reports being outside through its own argument, so the answer is the bare index
  // without the marker bit.
  EXPECT_EQ(LL_ItemFromPoint3(layout.get(), &point, &outside, &content), 8);
  EXPECT_EQ(outside, 0);
  EXPECT_EQ(content.x, 12);
  // Content coordinates add what is scrolled away: 35 in the arena plus five rows of 10 above the
  // top is 85. Nothing is scrolled sideways, so x stays 12.
  EXPECT_EQ(content.y, 85);

  // A short list: below its last item answers the last item.
  HeadlessLayout shortList;
  // Three rows end at y 30. A point at 95 is below them but still inside the arena, so the answer
  // carries no marker bit.
  shortList.Fill(3);
  const POINT below{10, 95};
  EXPECT_EQ(LL_ItemFromPoint(shortList.get(), &below), 2);
  // Deleting under the top row leaves the top past the items: the answer
  // stays on an item.
  LL_DeleteItems(layout.get(), 3, 29);
  // Items 0 to 2 remain while iTop is still 5: without a window no owner hears the bar's clamping
  // and brings the top back.
  EXPECT_EQ(LL_ItemFromPoint(layout.get(), &point), 2);
}

TEST(ListLayout, LookupWrapsAroundFromItsStart) {
  HeadlessLayout layout;
  for (std::uint32_t data : {7u, 8u, 7u, 9u}) LL_InsertItem(layout.get(), layout->nCount, data, 10);
  struct Case {
    int start;
    std::uint32_t data;
    int found;
  };
  // The valid starts run from -1 to the last index. From 3 the search for 7 goes round to 0, and 8
  // is found at 1. A start of 4 or -2 finds nothing, although 7 is in the list.
  const std::vector<Case> cases = {{-1, 7, 0}, {1, 7, 2}, {3, 7, 0}, {3, 8, 1}, {-1, 5, -1},
                                   {4, 7, -1}, {-2, 7, -1}, {INT_MAX, 7, -1}};
  for (const Case& test : cases) {
    EXPECT_EQ(LL_LookupItem(layout.get(), test.start, test.data), test.found) << test.start << "/" << test.data;
  }
  HeadlessLayout indexed(100, 9, 1, 1);
  // With index data the value is itself the index, so it is returned without a search, even though
  // this list is empty.
  EXPECT_EQ(LL_LookupItem(indexed.get(), 0, 12345), 12345);
}

TEST(ListLayout, EnsureVisibleMovesTheTopAsLittleAsNeeded) {
  struct Case {
    const char* name;
    int count, top, index, toTop;
    // The answer says whether the index was valid, and scrolled whether the top moved; an item
    // already in view gives 1 and 0.
    int answer, scrolled, newTop;
  };
  // From top 5 the whole rows are 5 to 14. Item 20 becomes the last of them with top 20 - 10 + 1 =
  // 11, while item 2 becomes the top itself. Asking for 27 at the top stops at 20, the last top
  // with a full page. If everything fits, the top returns to 0.
  const std::vector<Case> cases = {
      {"already at the top", 30, 5, 5, 0, 1, 0, 5},
      {"inside the page", 30, 5, 9, 0, 1, 0, 5},
      {"below the page", 30, 5, 20, 0, 1, 1, 11},
      {"above the page", 30, 5, 2, 0, 1, 1, 2},
      {"to the top", 30, 5, 9, 1, 1, 1, 9},
      {"to the top near the end", 30, 5, 27, 1, 1, 1, 20},
      {"everything fits", 8, 3, 6, 0, 1, 1, 0},
      {"out of range", 30, 5, 30, 0, 0, 0, 5},
      {"negative", 30, 5, -1, 0, 0, 0, 5},
  };
  for (const Case& test : cases) {
    HeadlessLayout layout;
    layout.Fill(test.count);
    layout->iTop = test.top;
    // Starting from -1 shows that the flag is written in every case, also when the index is
    // refused.
    int scrolled = -1;
    EXPECT_EQ(LL_EnsureVisible(layout.get(), test.index, test.toTop, &scrolled), test.answer) << test.name;
    EXPECT_EQ(scrolled, test.scrolled) << test.name;
    EXPECT_EQ(layout->iTop, test.newTop) << test.name;
  }
}

TEST(ListLayout, BadInputIsRefusedAndNothingIsWrittenOutside) {
  // The refusal value differs from call to call, and callers depend on it: -1 for most counts and
  // indices, 0 for data and scroll messages, 1 for LL_GetArena.
  LLAYOUT* none = nullptr;
  RECT rect{1, 2, 3, 4};
  POINT point{0, 0};
  EXPECT_EQ(LL_WndNCCreate(nullptr, none, kBothBars, nullptr), 0);
  EXPECT_EQ(LL_InsertItem(none, 0, 1, 1), -1);
  EXPECT_EQ(LL_DeleteItems(none, 0, 0), -1);
  EXPECT_EQ(LL_SetItemCount(none, 3, 1), 0);
  EXPECT_EQ(LL_GetItemData(none, 0), 0u);
  EXPECT_EQ(LL_LookupItem(none, -1, 0), -1);
  EXPECT_EQ(LL_GetRowHeight(none), -1);
  EXPECT_EQ(LL_GetTopIndex(none), -1);
  EXPECT_EQ(LL_GetWholeVisibleCount(none), -1);
  EXPECT_EQ(LL_GetVisibleCount(none), -1);
  EXPECT_EQ(LL_GetArena(none, &rect), 1);
  EXPECT_EQ(LL_GetItemRect(none, 0, &rect), -1);
  EXPECT_EQ(LL_ItemFromPoint(none, &point), -1);
  EXPECT_EQ(LL_SetTopIndex(none, 0), -1);
  EXPECT_EQ(LL_EnsureVisible(none, 0, 0, nullptr), 0);
  EXPECT_EQ(LL_EnsureVisibleHorizontally(none, 0, 5), 1);
  // The value passed in comes back unchanged, here without a layout and further down with one that
  // has no window.
  EXPECT_EQ(LL_ScrollNotifyParent(none, 3), 3);
  EXPECT_EQ(LL_InitStorage(none, 5), -1);
  LL_ResetContent(none);
  LL_SetRowHeight(none, 3, 1);
  LL_DrawItem(none, 0);
  LL_DrawItemRange(none, 0, 1);
  LL_SetRedraw(none, 0);
  EXPECT_EQ(LL_VScroll(none, SB_LINEDOWN, 0), 0);
  EXPECT_EQ(LL_HScroll(none, SB_LINEDOWN, 0), 0);
  EXPECT_EQ(LL_PaintRect(none, nullptr, nullptr, nullptr, 1), 0);
  EXPECT_EQ(LL_WndDestroy(none), 0);

  HeadlessLayout layout;
  layout.Fill(10);
  // An insertion at 10, the count, would append; 11 would leave a gap and is refused.
  EXPECT_EQ(LL_InsertItem(layout.get(), 11, 1, 1), -1);
  EXPECT_EQ(LL_InsertItem(layout.get(), -1, 1, 1), -1);
  EXPECT_EQ(LL_DeleteItems(layout.get(), -1, 3), -1);
  EXPECT_EQ(LL_DeleteItems(layout.get(), 4, 3), -1);
  // Both ends of a deletion are item indices and the last one is included, so 10 is already
  // outside a list of ten.
  EXPECT_EQ(LL_DeleteItems(layout.get(), 4, 10), -1);
  EXPECT_EQ(LL_GetItemData(layout.get(), 10), 0u);
  EXPECT_EQ(LL_GetItemData(layout.get(), INT_MIN), 0u);
  EXPECT_EQ(LL_SetTopIndex(layout.get(), 10), -1);
  EXPECT_EQ(LL_SetTopIndex(layout.get(), INT_MIN), -1);
  EXPECT_EQ(LL_GetItemRect(layout.get(), 3, nullptr), -1);
  EXPECT_EQ(LL_GetItemRect(layout.get(), 10, &rect), -1);
  EXPECT_EQ(LL_GetItemRectRange(layout.get(), 5, 4, &rect), -1);
  EXPECT_EQ(LL_ItemFromPoint(layout.get(), nullptr), -1);
  EXPECT_EQ(LL_ScrollNotifyParent(layout.get(), 4), 4);
  EXPECT_EQ(LL_EnsureVisibleHorizontally(layout.get(), -1, 5), 1);
  EXPECT_EQ(LL_EnsureVisibleHorizontally(layout.get(), 6, 5), 1);
  // -2 tells a reservation that cannot be met from the -1 of a missing layout, and the old arena
  // and its capacity stay as they were.
  EXPECT_EQ(LL_InitStorage(layout.get(), INT_MAX), -2);
  EXPECT_EQ(layout->nCapacity, 64);
  EXPECT_EQ(LL_SetItemCount(layout.get(), -1, 1), 0);
  // An owner with storage keeps its capacity: only the arena may say it.
  EXPECT_EQ(LL_SetItemCount(layout.get(), 1000, 1), 1);
  EXPECT_EQ(layout->nCapacity, 64);
  EXPECT_EQ(layout->nCount, 10);
  // With the top at 0, item 3 starts at 3 * 10 and its bottom is where the next row begins.
  EXPECT_EQ(LL_GetItemRect(layout.get(), 3, &rect), 0);
  EXPECT_EQ(rect.top, 30);
  EXPECT_EQ(rect.bottom, 40);
  // A wheel of a thousand lines either way stays in the range.
  EXPECT_EQ(LL_MouseWheel(layout.get(), static_cast<WPARAM>(static_cast<DWORD>(-32768) << 16), 0), 0);
  // The wheel delta is the signed high word: the call above sends the lowest value and this one
  // the highest. Ten items fit the ten whole rows, so 0 is the only position allowed.
  EXPECT_EQ(LL_MouseWheel(layout.get(), static_cast<WPARAM>(32767u << 16), 0), 0);
  EXPECT_EQ(layout->sbInfo.pVert->si.nPos, 0);
}

TEST(ListLayout, ALayoutWithoutStorageCountsOnly) {
  HeadlessLayout layout(100, 9, 1, 1);
  // Nothing is allocated here; the reservation only moves the capacity number, and pArena stays
  // null.
  EXPECT_EQ(LL_InitStorage(layout.get(), 5), 5);
  EXPECT_EQ(layout->pArena, nullptr);
  EXPECT_EQ(LL_SetItemCount(layout.get(), 40, 1), 1);
  EXPECT_EQ(layout->nCount, 40);
  // The capacity stays five above the count, in both directions: 40 + 5, then 4 + 5.
  EXPECT_EQ(layout->nCapacity, 45);
  EXPECT_EQ(SB_IsVisible(nullptr, &layout->sbInfo, kSbVertical), 1);
  EXPECT_EQ(LL_SetItemCount(layout.get(), 4, 1), 1);
  EXPECT_EQ(layout->nCount, 4);
  EXPECT_EQ(layout->nCapacity, 9);
  EXPECT_EQ(LL_GetItemData(layout.get(), 3), 3u);
}

// Paint requests heard by the test's paint-item callback.
std::vector<int> gPainted;
// Records only the index, in the order of the requests, so the tests can compare both which rows
// are asked for and their sequence.
LRESULT PaintItem(tagPAINTLLITEMSTRUCT* item) {
  gPainted.push_back(item->index);
  return 0;
}

TEST(ListLayout, PaintingAsksForTheVisibleRowsInTheUpdate) {
  HeadlessLayout layout(95, 9);  // nine whole rows, ten in part
  layout->pfnPaintItem = PaintItem;
  layout.Fill(30);
  layout->iTop = 18;
  gPainted.clear();
  LL_PaintRect(layout.get(), nullptr, nullptr, nullptr, 1);
  EXPECT_EQ(gPainted, (std::vector<int>{18, 19, 20, 21, 22, 23, 24, 25, 26, 27}));
  gPainted.clear();
  // From top 18 the band from 25 to 45 cuts the rows starting at 20, 30 and 40, which are items
  // 20, 21 and 22. Rows touched only in part are asked for too.
  const RECT update{0, 25, 200, 45};
  LL_PaintRect(layout.get(), nullptr, &update, nullptr, 1);
  EXPECT_EQ(gPainted, (std::vector<int>{20, 21, 22}));
  // Only five items are left from here, so the requests stop at 29 although ten rows would fit in
  // part.
  layout->iTop = 25;
  gPainted.clear();
  LL_PaintRect(layout.get(), nullptr, nullptr, nullptr, 1);
  EXPECT_EQ(gPainted, (std::vector<int>{25, 26, 27, 28, 29}));
  gPainted.clear();
  // The extra last argument also asks for the rows past the last item: five items and five empty
  // rows fill the ten visible ones.
  LL_PaintRect2(layout.get(), nullptr, nullptr, nullptr, 1, 1);
  EXPECT_EQ(gPainted.size(), 10u);
}

// ---- In a window ------------------------------------------------------------

struct Invalidation {
  std::string operation;
  RECT rect;  // all zero: the whole window
};
std::vector<Invalidation> gInvalidations;
// The label that RecordRedraw puts on each entry, so an operation that invalidates nothing shows
// up as a missing name.
std::string gOperation;
// The window procedure takes the layout from here because its first messages arrive while
// CreateWindowExA is still running. It allows for one owner window at a time.
LLAYOUT* gLayout = nullptr;

void RecordRedraw(HWND, const RECT* rect) { gInvalidations.push_back({gOperation, rect ? *rect : RECT{}}); }

// The bars shown (lParam 1) or hidden (0) as the owner's parent heard
// them: bar number and state.
std::vector<std::pair<WPARAM, LPARAM>> gBarsShown;

// Notes the bar notifications and leaves everything else to the default procedure.
LRESULT CALLBACK LayoutParentProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == kSbShownOrHidden) {
    gBarsShown.emplace_back(wParam, lParam);
    return 0;
  }
  return DefWindowProcA(window, message, wParam, lParam);
}

// A list-like owner that routes its messages to the engine.
LRESULT CALLBACK OwnerProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  LLAYOUT* layout = gLayout;
  switch (message) {
    case WM_NCCREATE:
      // The engine must be set up in this message, as WM_NCCALCSIZE follows before WM_CREATE and
      // already reads the bar state in sbInfo.
      LL_WndNCCreate(window, layout, kBothBars, nullptr);
      return DefWindowProcA(window, message, wParam, lParam);
    case WM_CREATE:
      // The same pitch of 10 as in the headless tests, so the client height of 116 holds eleven
      // whole rows. The horizontal line step of 6 below is the band width the last test expects.
      LL_SetRowHeight(layout, 9, 0);
      LL_WndCreate(layout);
      LL_SetLineInc(layout, kSbVertical, 1);
      LL_SetPageInc(layout, kSbVertical, -2);
      LL_SetLineInc(layout, kSbHorizontal, 6);
      LL_SetPageInc(layout, kSbHorizontal, 50);
      return 0;
    case WM_NCCALCSIZE: {
      // Whether wParam is set or not, lParam points at memory that begins with the window
      // rectangle, so one cast serves both forms. The bars take their room out of it.
      auto* rect = reinterpret_cast<RECT*>(lParam);
      sbCalcSizeAt(&layout->sbInfo, wParam, rect, POINT{rect->left, rect->top});
      return 0;
    }
    case WM_SIZE: LL_WndSize(layout, static_cast<int>(lParam & 0xFFFF), static_cast<int>((lParam >> 16) & 0xFFFF)); return 0;
    case WM_VSCROLL: return LL_VScroll(layout, wParam, lParam);
    case WM_HSCROLL: return LL_HScroll(layout, wParam, lParam);
    case kSbVertTrack:
    // Dragging the thumb and clamping by the bar end in the same call, which takes the bar's
    // position over as the top index.
    case kSbVertClamped: return LL_VTrack(layout, static_cast<int>(wParam), lParam);
    case kSbHorzTrack:
    case kSbHorzClamped: return LL_HTrack(layout, static_cast<int>(wParam), lParam);
    case WM_NCPAINT: return LL_NCPaint(layout, nullptr);
    case WM_NCDESTROY:
      // Released in the window's last message, so the messages sent during destruction still find
      // a live layout.
      LL_WndDestroy(layout);
      return DefWindowProcA(window, message, wParam, lParam);
    default: return DefWindowProcA(window, message, wParam, lParam);
  }
}

class ListLayoutWindowTest : public guitest::SkinnedControlsTest {
 protected:
  // A failed ASSERT here skips the test body, but TearDown still runs.
  void SetUp() override {
    SkinnedControlsTest::SetUp();
    WNDCLASSA record{};
    record.lpfnWndProc = LayoutParentProcedure;
    record.lpszClassName = "LayoutTestParent";
    ASSERT_NE(RegisterClassA(&record), 0);
    record.lpfnWndProc = OwnerProcedure;
    record.lpszClassName = "LayoutTestOwner";
    ASSERT_NE(RegisterClassA(&record), 0);
    parent_ = CreateWindowExA(0, "LayoutTestParent", "", WS_CAPTION | WS_VISIBLE, 20, 40, 400, 300, nullptr,
                              nullptr, nullptr, nullptr);
    // Has to come before the owner is created, since WM_NCCREATE already uses it.
    gLayout = &layout_;
    owner_ = CreateWindowExA(0, "LayoutTestOwner", "", WS_CHILD | WS_VISIBLE, 10, 10, 216, 116, parent_, nullptr,
                             nullptr, nullptr);
    ASSERT_NE(owner_, nullptr);
    // Installed after both windows exist, and the lists are emptied after that, so creation leaves
    // no entries in them.
    llSetRedrawObserver(RecordRedraw);
    gInvalidations.clear();
    gBarsShown.clear();
  }
  void TearDown() override {
    llSetRedrawObserver(nullptr);
    // Destroying the parent also destroys the owner, whose WM_NCDESTROY still needs gLayout;
    // therefore the pointer is cleared only afterwards. The classes go once no window uses them,
    // so the next test can register the same names.
    DestroyWindow(parent_);
    gLayout = nullptr;
    UnregisterClassA("LayoutTestOwner", nullptr);
    UnregisterClassA("LayoutTestParent", nullptr);
    SkinnedControlsTest::TearDown();
  }
  // The label is set before the step and kept while pumping, so invalidations that come only with
  // later messages count for the same operation.
  void Do(const std::string& operation, const std::function<void()>& step) {
    gOperation = operation;
    step();
    Pump();
  }
  std::vector<std::string> Operations() const {
    std::vector<std::string> names;
    for (const Invalidation& each : gInvalidations) names.push_back(each.operation);
    return names;
  }

  LLAYOUT layout_{};
  HWND parent_ = nullptr;
  HWND owner_ = nullptr;
};

TEST_F(ListLayoutWindowTest, EachOperationInvalidatesItsRows) {
  RECT arena{};
  LL_GetArena(&layout_, &arena);
  // Without bars the arena is the whole client area, and the owner has no border, so it equals the
  // size given at creation.
  EXPECT_EQ(arena.right, 216);
  EXPECT_EQ(arena.bottom, 116);
  Do("insert 3", [&] {
    for (int index = 0; index < 3; ++index) LL_InsertItem(&layout_, index, index, 40);
  });
  Do("draw item 1", [&] { LL_DrawItem(&layout_, 1); });
  // Item 50 does not exist and must add no entry; the list of names below proves it by leaving
  // this operation out.
  Do("draw item 50", [&] { LL_DrawItem(&layout_, 50); });
  Do("delete item 0", [&] { LL_DeleteItem(&layout_, 0); });
  // Three insertions, one drawn row and four rows for the deletion make eight. The ASSERT also
  // guards the fixed indices used below.
  ASSERT_EQ(gInvalidations.size(), 8u);
  EXPECT_EQ(Operations(), (std::vector<std::string>{"insert 3", "insert 3", "insert 3", "draw item 1", "delete item 0",
                                                    "delete item 0", "delete item 0", "delete item 0"}));
  EXPECT_EQ(gInvalidations[3].rect.top, 10);
  EXPECT_EQ(gInvalidations[3].rect.bottom, 20);
  // Deleting repaints from the bottom up: the row below the old last one,
  // then every row up to the first deleted.
  EXPECT_EQ(gInvalidations[4].rect.top, 30);
  EXPECT_EQ(gInvalidations[7].rect.top, 0);
}

TEST_F(ListLayoutWindowTest, RedrawOffInvalidatesNothingButTheBarsStillChange) {
  // Redraw is switched off before the first insertion, so even the bar's appearance and the
  // scrolling must add no entry.
  LL_SetRedraw(&layout_, 0);
  Do("fill", [&] {
    for (int index = 0; index < 40; ++index) LL_InsertItem(&layout_, index, index, 40);
  });
  Do("top", [&] { LL_SetTopIndex(&layout_, 12); });
  Do("scroll", [&] { SendMessageA(owner_, WM_VSCROLL, SB_LINEDOWN, 0); });
  EXPECT_TRUE(gInvalidations.empty());
  EXPECT_EQ(layout_.sbInfo.pVert->si.nMax, 39);
  EXPECT_EQ(layout_.sbInfo.pVert->fVisible, 1);
  // The bar keeps the 12 set through LL_SetTopIndex, while the line down after it moves only the
  // top, to 13.
  EXPECT_EQ(layout_.sbInfo.pVert->si.nPos, 12);
  EXPECT_EQ(layout_.iTop, 13);
  RECT client{};
  GetClientRect(owner_, &client);
  EXPECT_EQ(client.right, 200);  // the bar took its room
  LL_SetRedraw(&layout_, 1);
  // A change of the top is a single invalidation, not one for each row, and it is the first entry
  // since redraw was switched off.
  Do("top again", [&] { LL_SetTopIndex(&layout_, 2); });
  EXPECT_EQ(Operations(), (std::vector<std::string>{"top again"}));
}

TEST_F(ListLayoutWindowTest, AShrinkingListBringsTheTopBackThroughTheBar) {
  for (int index = 0; index < 40; ++index) LL_InsertItem(&layout_, index, index, 40);
  // Forty items and eleven whole rows allow tops up to 29, so 25 is taken as it is.
  LL_SetTopIndex(&layout_, 25);
  EXPECT_EQ(layout_.sbInfo.pVert->si.nPos, 25);
  // Nothing is pumped before the checks: the bar's clamping has to reach the owner and set the top
  // during this call.
  LL_DeleteItems(&layout_, 20, 39);
  // Twenty items, eleven whole rows: the bar clamps to 9 and the top
  // follows.
  EXPECT_EQ(layout_.sbInfo.pVert->si.nPos, 9);
  EXPECT_EQ(layout_.iTop, 9);
  LL_ResetContent(&layout_);
  EXPECT_EQ(layout_.iTop, 0);
  EXPECT_EQ(layout_.sbInfo.pVert->fVisible, 0);
  // The parent heard the vertical bar come and go, once each.
  EXPECT_EQ(gBarsShown, (std::vector<std::pair<WPARAM, LPARAM>>{{kSbVertical, 1}, {kSbVertical, 0}}));
}

TEST_F(ListLayoutWindowTest, HorizontalScrollingMovesPixelsVerticalRepaints) {
  // Items of 600 and forty rows need both bars, which leaves room to scroll either way.
  for (int index = 0; index < 40; ++index) LL_InsertItem(&layout_, index, index, 600);
  Pump();
  RECT arena{};
  // Read after the bars have appeared, as they make the arena smaller; the expected edges below
  // come from this size.
  LL_GetArena(&layout_, &arena);
  gInvalidations.clear();
  Do("line right", [&] { SendMessageA(owner_, WM_HSCROLL, SB_LINERIGHT, 0); });
  Do("line down", [&] { SendMessageA(owner_, WM_VSCROLL, SB_LINEDOWN, 0); });
  ASSERT_EQ(gInvalidations.size(), 2u);
  // Only the band the move uncovered: the line step at the right edge.
  EXPECT_EQ(gInvalidations[0].rect.right - gInvalidations[0].rect.left, 6);
  EXPECT_EQ(gInvalidations[0].rect.right, arena.right);
  // The line down moves the content by one row of 10, yet the invalid part is as high as the whole
  // arena.
  EXPECT_EQ(gInvalidations[1].rect.bottom - gInvalidations[1].rect.top, arena.bottom - arena.top);
  EXPECT_EQ(layout_.xScroll, 6);
  EXPECT_EQ(layout_.iTop, 1);
}

}  // namespace
