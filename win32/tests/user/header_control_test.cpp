// The header control, driven by messages in a plain parent window: its
// items, layout, presses, drags and resizes, the parent's notifications
// and drawing, the feedback it draws and its cursors.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "Displays.h"
#include "controls_test_support.h"

namespace win32test {
namespace {

// The drawing test adds the position to its header coordinates, because it reads pixels in the
// parent; the number identifies the header in WM_DRAWITEM and in notifications.
constexpr int kHeaderId = 44;
constexpr int kHeaderX = 10;
constexpr int kHeaderY = 40;

// Holds a header with three items named 50, 60 and 70 after their widths. Tests drive it by
// messages and compare what the parent heard, in order, in gHeard.
class HeaderControlTest : public ControlsTest {
 protected:
  void SetUp() override {
    ControlsTest::SetUp();
    header_ = Make("SysHeader32", 0, kHeaderX, kHeaderY, 200, 20, kHeaderId);
    ASSERT_NE(header_, nullptr);
    // Each goes in at index 1000, past the end, and so is appended.
    for (int width : {50, 60, 70}) Insert(width, 0);
    // The items get their places only by painting. In a row of 200 they start at 0, 50 and 110,
    // the last one reaching to 200.
    Layout();
    gHeard.clear();
  }
  void TearDown() override {
    // A test that stops in the middle of a press leaves the mouse captured.
    ReleaseCapture();
    ControlsTest::TearDown();
  }

  // Returns the new item's index, or -1 when it is refused.
  LRESULT Insert(int width, int format, LPCSTR text = "Column", WPARAM at = 1000) {
    HDITEMA item{};
    item.mask = HDI_WIDTH | HDI_FORMAT | HDI_LPARAM | HDI_TEXT;
    item.cxy = width;
    item.fmt = format;
    item.lParam = width;  // names the item
    item.pszText = const_cast<LPSTR>(text);
    return SendMessageW(header_, HDM_INSERTITEMA, at, reinterpret_cast<LPARAM>(&item));
  }
  // The items' names (their lParam), in order.
  std::vector<LPARAM> Order() const {
    std::vector<LPARAM> order;
    const auto count = SendMessageW(header_, HDM_GETITEMCOUNT, 0, 0);
    for (LRESULT i = 0; i < count; ++i) order.push_back(Item(static_cast<WPARAM>(i), HDI_LPARAM).lParam);
    return order;
  }
  // Only the fields named in the mask are filled; the others stay zero.
  HDITEMA Item(WPARAM index, UINT mask) const {
    HDITEMA item{};
    item.mask = mask;
    SendMessageW(header_, HDM_GETITEMA, index, reinterpret_cast<LPARAM>(&item));
    return item;
  }
  // Lays the items out by painting the header.
  void Layout() const { RedrawWindow(header_, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW); }
  // y = 10 is the middle of the row, so tests give a y only to leave it.
  void Down(int x, int y = 10) const { SendMessageW(header_, WM_LBUTTONDOWN, MK_LBUTTON, Point(x, y)); }
  void Move(int x, int y = 10, WPARAM keys = MK_LBUTTON) const {
    SendMessageW(header_, WM_MOUSEMOVE, keys, Point(x, y));
  }
  void Up(int x, int y = 10) const { SendMessageW(header_, WM_LBUTTONUP, 0, Point(x, y)); }
  static ThemeCursor Cursor() { return displayhost::GetCursorState().themeCursor; }

  HWND header_ = nullptr;
};

// Notifications are recorded with a zero in the middle and their code last, unlike WM_DRAWITEM,
// which is recorded with the control's number.
Heard Notice(UINT code) { return {WM_NOTIFY, 0, code}; }

TEST_F(HeaderControlTest, ItemsFillTheRowWithTheLastStretched) {
  ShowParent();
  std::vector<RECT> drawn;
  std::vector<UINT> states;
  gParentReacts = [&](UINT message, WPARAM, LPARAM lParam) {
    if (message != WM_DRAWITEM) return;
    const auto* draw = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
    EXPECT_EQ(draw->CtlType, ODT_HEADER);
    EXPECT_EQ(draw->CtlID, static_cast<UINT>(kHeaderId));
    EXPECT_EQ(draw->itemAction, ODA_DRAWENTIRE);
    EXPECT_EQ(draw->hwndItem, header_);
    EXPECT_NE(draw->hDC, nullptr);
    drawn.push_back(draw->rcItem);
    states.push_back(draw->itemState);
  };
  HDITEMA owner{};
  owner.mask = HDI_FORMAT;
  // The middle item stays with the header, so the parent must not be asked to draw it.
  for (WPARAM i : {0, 2}) {
    owner.fmt = HDF_OWNERDRAW;
    SendMessageW(header_, HDM_SETITEMA, i, reinterpret_cast<LPARAM>(&owner));
  }
  Layout();
  ASSERT_EQ(drawn.size(), 2u) << "only owner-drawn items";
  EXPECT_EQ(drawn[0].left, 0);
  EXPECT_EQ(drawn[0].right, 50);
  EXPECT_EQ(drawn[1].left, 110);
  EXPECT_EQ(drawn[1].right, 200);
  EXPECT_EQ(drawn[1].bottom, kHeaderHeight);
  // Stretching changes the stored width: 200 - 110 = 90 instead of the 70 it was inserted with.
  EXPECT_EQ(Item(2, HDI_WIDTH).cxy, 90);
  EXPECT_EQ(Item(1, HDI_ORDER).iOrder, 1);
  EXPECT_EQ(gHeard, (std::vector<Heard>{{WM_DRAWITEM, kHeaderId}, {WM_DRAWITEM, kHeaderId}}));

  states.clear();
  Down(20);  // pressing paints at once, the item pressed
  // 1 is ODS_SELECTED, given for the pressed first item only.
  EXPECT_EQ(states, (std::vector<UINT>{1, 0}));
}

TEST_F(HeaderControlTest, APressNearAnEdgeResizesTheItemLeftOfIt) {
  // No button is held: this only hovers, which changes the cursor and starts nothing.
  Move(55, 10, 0);
  EXPECT_EQ(Cursor(), 17) << "over a grip";
  Move(30, 10, 0);
  EXPECT_EQ(Cursor(), kThemeArrowCursor);
  // The point lies in the second item, but so near the edge at 50 that the first one is resized.
  Down(55);  // 5 pixels right of the second item's left edge
  EXPECT_EQ(GetCapture(), header_);
  Move(20);
  EXPECT_EQ(Cursor(), 17);
  Move(2);  // no narrower than 8
  Up(2);
  // The parent hears of the whole resize once, and no click follows the release.
  EXPECT_EQ(gHeard, std::vector<Heard>{Notice(HDN_ITEMCHANGEDA)});
  EXPECT_EQ(Item(0, HDI_WIDTH).cxy, 8);
  EXPECT_EQ(GetCapture(), nullptr);

  gHeard.clear();
  // The row's right end is no grip, since the last item always fills up to it.
  Down(195);  // 5 pixels left of the last item's right edge: a press
  Up(195);
  EXPECT_EQ(gHeard, std::vector<Heard>{Notice(HDN_ITEMCLICKA)});
}

TEST_F(HeaderControlTest, AClickCountsOnlyWhenReleasedOverTheItem) {
  Down(20);
  // y = 30 is below the row of 20, so the release there gives no click although the press was
  // good.
  Move(22, 30);  // off the item, within the drag distance
  Up(22, 30);
  EXPECT_TRUE(gHeard.empty());
  Down(20);
  Move(22, 30);
  Move(21, 12);  // back over it
  EXPECT_EQ(Cursor(), kThemeArrowCursor);
  Up(21, 12);
  EXPECT_EQ(gHeard, std::vector<Heard>{Notice(HDN_ITEMCLICKA)});
  Down(-5);  // on no item
  EXPECT_EQ(GetCapture(), nullptr);
  // A disabled header ignores a press that would otherwise capture the mouse.
  EnableWindow(header_, FALSE);
  Down(20);
  EXPECT_EQ(GetCapture(), nullptr);
}

TEST_F(HeaderControlTest, DraggingAnItemMovesItToWhereItIsDropped) {
  std::vector<int> notified;
  gParentReacts = [&](UINT message, WPARAM, LPARAM lParam) {
    if (message != WM_NOTIFY) return;
    const auto* notice = reinterpret_cast<const NMHEADERA*>(lParam);
    EXPECT_EQ(notice->hdr.hwndFrom, header_);
    EXPECT_EQ(notice->hdr.idFrom, static_cast<UINT_PTR>(kHeaderId));
    // The index is the place the item ends up in, while the record still describes the dragged
    // item: 2 and 50.
    notified.push_back(notice->iItem);
    EXPECT_EQ(notice->pitem->lParam, 50);
  };
  Down(25);
  // The third item runs from 110 to 200 with its middle at 155, so a drop at 180 goes behind it.
  Move(180);  // the right half of the third item
  EXPECT_EQ(Cursor(), 8);
  Up(180);
  EXPECT_EQ(gHeard, std::vector<Heard>{Notice(HDN_ENDDRAG)});
  EXPECT_EQ(notified, std::vector<int>{2});
  EXPECT_EQ(Order(), (std::vector<LPARAM>{60, 70, 50}));

  gHeard.clear();
  Down(25);
  // The first item is now 60 wide, so 40 is still over it. The drag changes nothing and is not a
  // click either, so the parent hears nothing.
  Move(40);  // dropped where it was
  Up(40);
  EXPECT_TRUE(gHeard.empty());
}

TEST_F(HeaderControlTest, ItemTextsAndValuesAreCopiedWithinTheirBuffers) {
  char buffer[8];
  // The filler shows which bytes were written.
  std::memset(buffer, '#', sizeof(buffer));
  HDITEMA item{};
  item.mask = HDI_TEXT | HDI_WIDTH;
  item.pszText = buffer;
  // The size includes the terminating zero, so three letters fit and the fifth byte stays
  // untouched.
  item.cchTextMax = 4;
  ASSERT_TRUE(SendMessageW(header_, HDM_GETITEMA, 1, reinterpret_cast<LPARAM>(&item)));
  EXPECT_STREQ(buffer, "Col");
  EXPECT_EQ(buffer[4], '#');
  EXPECT_EQ(item.cxy, 60);
  item.cchTextMax = 0;
  std::memset(buffer, '#', sizeof(buffer));
  SendMessageW(header_, HDM_GETITEMA, 1, reinterpret_cast<LPARAM>(&item));
  EXPECT_EQ(buffer[0], '#') << "no room: nothing written";
  // Without a buffer the header hands out a pointer to its text and the length without the zero.
  // Item relies on this in no test, but the checks further down read texts this way.
  item.pszText = nullptr;
  SendMessageW(header_, HDM_GETITEMA, 1, reinterpret_cast<LPARAM>(&item));
  EXPECT_STREQ(item.pszText, "Column");
  EXPECT_EQ(item.cchTextMax, 6);

  HDITEMA set{};
  set.mask = HDI_TEXT;
  set.pszText = const_cast<LPSTR>("Name");
  set.cchTextMax = 100;  // longer than the text: up to its end
  EXPECT_TRUE(SendMessageW(header_, HDM_SETITEMA, 0, reinterpret_cast<LPARAM>(&set)));
  // A negative length is accepted and stores an empty text.
  set.cchTextMax = -3;
  EXPECT_TRUE(SendMessageW(header_, HDM_SETITEMA, 1, reinterpret_cast<LPARAM>(&set)));
  item = HDITEMA{};
  item.mask = HDI_TEXT;
  SendMessageW(header_, HDM_GETITEMA, 0, reinterpret_cast<LPARAM>(&item));
  EXPECT_STREQ(item.pszText, "Name");
  item = HDITEMA{};
  item.mask = HDI_TEXT;
  SendMessageW(header_, HDM_GETITEMA, 1, reinterpret_cast<LPARAM>(&item));
  EXPECT_STREQ(item.pszText, "");
}

TEST_F(HeaderControlTest, ACallbackTextIsAskedOfTheParent) {
  // Static, so the pointer stays valid after the notification and can be compared by address.
  static char supplied[] = "From parent";
  gParentReacts = [&](UINT message, WPARAM, LPARAM lParam) {
    if (message != WM_NOTIFY) return;
    auto* request = reinterpret_cast<NMHDDISPINFOA*>(lParam);
    EXPECT_EQ(request->iItem, 1);
    EXPECT_EQ(request->mask, HDI_TEXT);
    request->pszText = supplied;
  };
  HDITEMA item{};
  item.mask = HDI_TEXT;
  item.pszText = LPSTR_TEXTCALLBACKA;
  EXPECT_TRUE(SendMessageW(header_, HDM_GETITEMA, 1, reinterpret_cast<LPARAM>(&item)));
  EXPECT_EQ(gHeard, std::vector<Heard>{Notice(HDN_GETDISPINFOA)});
  // The parent's pointer is passed on as it is, with the length of its text, 11.
  EXPECT_EQ(item.pszText, supplied);
  EXPECT_EQ(item.cchTextMax, 11);
}

TEST_F(HeaderControlTest, BadIndicesAndRecordsAreRefused) {
  EXPECT_EQ(SendMessageW(header_, HDM_INSERTITEMA, 0, 0), -1);
  // Makes four items; the next insertion makes five, so 5 is the first bad index.
  EXPECT_EQ(Insert(10, 0, "x", 1), 1);
  EXPECT_EQ(Insert(10, 0, "x", static_cast<WPARAM>(-1)), 4) << "past the end: last";
  HDITEMA item{};
  EXPECT_FALSE(SendMessageW(header_, HDM_GETITEMA, 5, reinterpret_cast<LPARAM>(&item)));
  EXPECT_FALSE(SendMessageW(header_, HDM_GETITEMA, 0, 0));
  EXPECT_FALSE(SendMessageW(header_, HDM_SETITEMA, 5, reinterpret_cast<LPARAM>(&item)));
  EXPECT_FALSE(SendMessageW(header_, HDM_SETITEMA, 0, 0));
  EXPECT_FALSE(SendMessageW(header_, HDM_DELETEITEM, 5, 0));
  EXPECT_TRUE(SendMessageW(header_, HDM_DELETEITEM, 4, 0));
  EXPECT_EQ(SendMessageW(header_, HDM_GETITEMCOUNT, 0, 0), 4);
  EXPECT_FALSE(SendMessageW(header_, HDM_LAYOUT, 0, 0));
  // The width is 305 - 5 = 300. The height is the header's own, not the 393 the area offers.
  RECT area{5, 7, 305, 400};
  WINDOWPOS place{};
  HDLAYOUT layout{&area, &place};
  EXPECT_TRUE(SendMessageW(header_, HDM_LAYOUT, 0, reinterpret_cast<LPARAM>(&layout)));
  EXPECT_EQ(place.hwnd, header_);
  EXPECT_EQ(place.x, 5);
  EXPECT_EQ(place.y, 7);
  EXPECT_EQ(place.cx, 300);
  EXPECT_EQ(place.cy, kHeaderHeight);

  Down(20);  // the tracked item goes while it is pressed
  // Deleting the pressed item ends the press, so the release has nothing left to click.
  SendMessageW(header_, HDM_DELETEITEM, 0, 0);
  Up(20);
  EXPECT_TRUE(gHeard.empty());
}

TEST_F(HeaderControlTest, AParentDestroyingTheHeaderInItsNotificationEndsTheReleaseSafely) {
  gParentReacts = [&](UINT message, WPARAM, LPARAM) {
    // The notification is sent from inside the release, so the window is gone when control returns
    // to it.
    if (message == WM_NOTIFY) DestroyWindow(header_);
  };
  Down(20);
  Up(20);
  EXPECT_FALSE(IsWindow(header_));
  EXPECT_EQ(gHeard, std::vector<Heard>{Notice(HDN_ITEMCLICKA)});
}

TEST_F(HeaderControlTest, TheResizeLineAndTheDragOutlineAreDrawnInBlack) {
  ShowParent();
  // Sampled before anything is drawn over the row, for comparison below.
  const std::uint32_t background = Pixel(kHeaderX + 100, kHeaderY + 10);
  Down(55);
  Move(80);  // resizing repaints at once
  wshost::UpdateNow();
  EXPECT_EQ(Pixel(kHeaderX + 80, kHeaderY + 10), 0x000000u);
  EXPECT_EQ(Pixel(kHeaderX + 80, kHeaderY), 0x000000u);
  EXPECT_EQ(Pixel(kHeaderX + 82, kHeaderY + 10), background);
  Up(80);
  PaintNow();
  // The edge follows the pointer itself: grabbed at 55, 5 beside the edge, and dropped at 80, it
  // gives 80 and not 75.
  EXPECT_EQ(Item(0, HDI_WIDTH).cxy, 80);

  Down(20);  // the first item, 0 to 80
  Move(60);
  // The test asks for this repaint itself before it reads the outline.
  Layout();
  wshost::UpdateNow();
  // Pressed at 20 and moved to 60, the outline shifts by 40. The item is 80 wide, so its right
  // side is at left + 79.
  const int left = kHeaderX + 40;  // moved by 40
  EXPECT_EQ(Pixel(left, kHeaderY + 10), 0x000000u) << "left side";
  EXPECT_EQ(Pixel(left + 30, kHeaderY + kHeaderHeight - 1), 0x000000u) << "bottom";
  EXPECT_EQ(Pixel(left + 79, kHeaderY + 10), 0x000000u) << "right side";
  EXPECT_EQ(Pixel(left + 30, kHeaderY), 0x000000u) << "top";
  EXPECT_EQ(Pixel(left + 30, kHeaderY + 10), background) << "inside";
}

}  // namespace
}  // namespace win32test
