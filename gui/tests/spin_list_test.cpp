// The spin list: adding and finding items, the moves (wraps, pages, first
// and last, letters) with the direction of their animation, sorting, the
// item-size message, the notifications on the fake clock, and every
// transition's frames read back as pixels.
#include "spin_list.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstddef>
#include <cstring>
#include <string>
#include <vector>

#include "WinControls.h"
#include "WinDeviceContexts.h"
#include "WinDrawing.h"
#include "WinGDIObjects.h"
#include "WinInput.h"
#include "WinMemory.h"
#include "bmp_button.h"
#include "ctt_main.h"
#include "dib.h"
#include "skinned_controls_test_support.h"

namespace guitest {
namespace {

using namespace std::chrono_literals;

// Both sizes divide evenly by 5 and by 6. The slides cover the item in five equal steps (strips of
// 12 columns, bands of 6 rows) and the wipes in six (10 columns or 5 rows), so the frame models
// need no rounding. Sizes that leave a remainder would put the last slide step short of the edge.
constexpr int kItemWidth = 60;
constexpr int kItemHeight = 30;
constexpr int kListId = 300;
constexpr UINT kCtlColorButton = 0x0135;
constexpr UINT kKeyPageUp = 0x21, kKeyPageDown = 0x22, kKeyEnd = 0x23, kKeyHome = 0x24;
// Must exceed the highest index ItemIndex gives. Pictures are numbered 0 to 3, so the highest is 1
// + 3 * 3 + 2 = 12, and index 0 stays unused by them.
constexpr int kPaletteSize = 16;
// The horizontal slide's strip and the vertical slide's band.
constexpr int kStrip = kItemWidth / 5;
constexpr int kBand = kItemHeight / 5;

// Entry i of the parent's palette: a colour of its own.
COLORREF PaletteColour(int index) {
  // Red sits in the high byte, then green, then blue, as TestPalette takes them apart. Index 1
  // gives 34, 217 and 47. For indices 0 to 15 red runs from 20 to 230 and green from 230 down to
  // 35, so no part overflows its byte. Red differs for each index, which lets Mismatches turn a
  // colour back into its index.
  return static_cast<COLORREF>((20 + 14 * index) << 16 | (230 - 13 * index) << 8 | (index * 47 % 256));
}

HPALETTE TestPalette() {
  // LOGPALETTE already holds one entry, so the block is slightly larger than needed. It only has
  // to live until CreatePalette returns; the palette made from it belongs to the caller, and
  // TearDown deletes it.
  std::vector<std::uint8_t> block(sizeof(LOGPALETTE) + kPaletteSize * sizeof(PALETTEENTRY));
  auto* logical = reinterpret_cast<LOGPALETTE*>(block.data());
  logical->palVersion = 0x300;
  logical->palNumEntries = kPaletteSize;
  auto* entries = reinterpret_cast<PALETTEENTRY*>(block.data() + offsetof(LOGPALETTE, palPalEntry));
  for (int i = 0; i < kPaletteSize; ++i) {
    const COLORREF rgb = PaletteColour(i);
    entries[i] = PALETTEENTRY{BYTE(rgb >> 16), BYTE(rgb >> 8), BYTE(rgb), 0};
  }
  return CreatePalette(logical);
}

// Item n's pixel: diagonal stripes of three indices of its own, so that
// every row and column of one item differs from its neighbours.
int ItemIndex(int item, int x, int y) { return 1 + 3 * item + (x / 4 + y / 3) % 3; }

// One WM_COMMAND the parent received from a list. The handle is kept because every list in these
// tests has the same id, so only the handle tells two lists apart.
struct Notification {
  HWND control;
  WORD code;
  // Milliseconds on the fake clock since start_, which a test may reset just before the action it
  // times.
  int atMs;
};

// Owns the parent window and its palette, and records what the lists tell the parent. A test
// creates lists with MakeList, fills them with AddPictures or AddCount, drives the clock with
// Advance and then reads notifications_ and the pixels.
class SpinListTest : public SkinnedControlsTest {
 protected:
  void SetUp() override {
    SkinnedControlsTest::SetUp();
    // Set before the parent is created, because ParentProcedure already receives messages during
    // creation and reaches the fixture only through this pointer.
    current_ = this;
    palette_ = TestPalette();
    start_ = cfhost::TimerNow();
    parent_ = ShownTopWindow("SpinListParent", ParentProcedure, 400, 200);
    ASSERT_NE(parent_, nullptr);
  }
  void TearDown() override {
    // The parent goes first and takes its child lists with it, so no window is left to ask for the
    // palette when that is deleted. The check covers a set-up that failed before there was a
    // window.
    if (IsWindow(parent_)) DestroyWindow(parent_);
    DeleteObject(palette_);
    current_ = nullptr;
    SkinnedControlsTest::TearDown();
  }

  static LRESULT CALLBACK ParentProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // The palette goes into the device context the message brings, and the message still runs on
    // to DefWindowProcA for its result. The pixel checks expect the colours of this palette, so
    // they depend on this selection.
    if (message == kCtlColorButton && current_ != nullptr) {
      SelectPalette(reinterpret_cast<HDC>(wParam), current_->palette_, FALSE);
    }
    // The low word of wParam is the control's id, the high word its notification code, and lParam
    // the control's handle. Commands from other ids are not recorded.
    if (message == WM_COMMAND && current_ != nullptr && (wParam & 0xFFFF) == kListId) {
      const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(cfhost::TimerNow() - current_->start_);
      current_->notifications_.push_back(
          {reinterpret_cast<HWND>(lParam), static_cast<WORD>(wParam >> 16), static_cast<int>(elapsed.count())});
    }
    return DefWindowProcA(window, message, wParam, lParam);
  }

  HWND MakeList(LONG style, int x = 10, int y = 10) {
    // The window is the item plus one button on either side, so buttons 16 wide make it 92 by 30.
    // Settle then runs the first paint before the caller gets the handle.
    const HWND list = CreateWindowExA(0, kSpinListClassName, "", WS_CHILD | WS_VISIBLE | style, x, y,
                                      kItemWidth + 2 * kSpinListButtonWidth, kItemHeight, parent_,
                                      reinterpret_cast<HMENU>(static_cast<INT_PTR>(kListId)), instance_, nullptr);
    Settle();
    return list;
  }

  // A picture of the item size in a movable global block, as a sender
  // gives it.
  static BITMAPINFOHEADER* SenderPicture(int item) {
    // The picture is drawn in a block of the dib functions and then copied into global memory,
    // since that is the kind of block a sender hands over. The copy stays locked, and the caller
    // works with the locked pointer.
    BITMAPINFOHEADER* made = dibCreateWithColors(kItemWidth, kItemHeight, 8);
    for (int y = 0; y < kItemHeight; ++y) {
      for (int x = 0; x < kItemWidth; ++x)
        *dibGetPixelAddress(made, x, y) = static_cast<std::uint8_t>(ItemIndex(item, x, y));
    }
    // Header and colour table come first, then the rows. An 8-bit row of 60 pixels is 60 bytes,
    // already a multiple of four, so the rows need no padding.
    const std::size_t bytes = dibHeaderAndTableSize(8) + dibRowStride(8, kItemWidth) * kItemHeight;
    auto* block = static_cast<BITMAPINFOHEADER*>(GlobalLock(GlobalAlloc(GHND, bytes)));
    std::memcpy(block, made, bytes);
    dibDelete(made);
    return block;
  }

  static void AddPictures(HWND list, const std::vector<std::string>& names) {
    // The list answers each addition with its new count, so the check below counts on from what
    // the list held before this call.
    const LRESULT before = SendMessageA(list, LB_GETCOUNT, 0, 0);
    for (std::size_t i = 0; i < names.size(); ++i) {
      _SPINLIST_ITEM item{};
      // The item starts out zeroed and at most size - 1 characters are copied, so even a name that
      // is too long stays terminated.
      std::strncpy(item.szName, names[i].c_str(), sizeof item.szName - 1);
      // Pictures repeat after four and start again at 0 with each call, whatever the list already
      // holds. Item 4 of one call therefore looks like item 0, and the second name of a later call
      // gets picture 1.
      item.pDib = SenderPicture(static_cast<int>(i % 4));
      item.nKind = kSpinListSenderDib;
      ASSERT_EQ(SendMessageA(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(&item)),
                before + static_cast<LRESULT>(i + 1));
    }
  }
  static void AddCount(HWND list, int count) {
    std::vector<std::string> names;
    for (int i = 0; i < count; ++i) names.push_back("item" + std::to_string(i));
    AddPictures(list, names);
  }

  // What showing windows asked to be painted is painted now, so that no
  // late paint lands in the middle of a transition.
  static void Settle() {
    wshost::UpdateNow();
    Pump();
  }
  void Advance(std::chrono::milliseconds step) {
    // The clock moves one millisecond at a time, with the messages handled after each, so a timer
    // is served at its own time. With a single jump the parent would note the time at the end of
    // the jump instead.
    for (auto ms = 0ms; ms < step; ++ms) {
      clock_.Advance(1ms);
      Pump();
    }
  }
  int Now() const {
    return static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(cfhost::TimerNow() - start_).count());
  }
  std::vector<WORD> Codes() const {
    std::vector<WORD> codes;
    for (const Notification& n : notifications_) codes.push_back(n.code);
    return codes;
  }

  // The colour shown at (x, y) of the item's place.
  static COLORREF ShownAt(HWND list, int x, int y) {
    const HDC dc = GetDC(list);
    const COLORREF colour = Wyndle::GetPixel(dc, kSpinListItemLeft + x, kSpinListItemTop + y);
    ReleaseDC(list, dc);
    return colour;
  }
  // How many pixels of the item's place (its rows inside the control)
  // differ from what the expectation gives, with the first of them.
  template <typename Expected>
  static std::string Mismatches(HWND list, Expected expected) {
    const HDC dc = GetDC(list);
    int wrong = 0;
    std::string first;
    // The item's place starts kSpinListItemTop rows down in a control only as high as the item, so
    // that many of the picture's last rows fall outside and cannot be read back.
    for (int y = 0; y < kItemHeight - kSpinListItemTop; ++y) {
      for (int x = 0; x < kItemWidth; ++x) {
        const int index = expected(x, y);
        // A negative expectation means the model promises nothing for this pixel.
        if (index < 0) continue;
        const COLORREF shown = Wyndle::GetPixel(dc, kSpinListItemLeft + x, kSpinListItemTop + y);
        if (shown != PaletteColour(index)) {
          if (wrong++ == 0) {
            // Finds the palette index behind the colour shown, for the failure message; it stays
            // -1 when the colour is not in the palette at all.
            int seen = -1;
            for (int i = 0; i < kPaletteSize; ++i) {
              if (PaletteColour(i) == shown) seen = i;
            }
            first = " first at (" + std::to_string(x) + ", " + std::to_string(y) + "): index " + std::to_string(seen) +
                    " for " + std::to_string(index);
          }
        }
      }
    }
    ReleaseDC(list, dc);
    // Success is the empty string, so a test compares with "" and a failure prints the count and
    // the first wrong pixel.
    return wrong == 0 ? "" : std::to_string(wrong) + " pixels differ," + first;
  }
  // The number is that of a picture from SenderPicture, not a place in the list. After a sort, or
  // past the fourth item of a call, the two differ.
  static std::string ShowsItem(HWND list, int item) {
    return Mismatches(list, [item](int x, int y) { return ItemIndex(item, x, y); });
  }

  static SpinListTest* current_;
  HWND parent_ = nullptr;
  HPALETTE palette_ = nullptr;
  cfhost::Clock::time_point start_;
  std::vector<Notification> notifications_;
};

SpinListTest* SpinListTest::current_ = nullptr;

// The list returns the text pointer as the message's result, where a standard list box copies the
// text into a buffer given in lParam. An index outside the list gives null.
const char* Name(HWND list, int index) {
  return reinterpret_cast<const char*>(SendMessageA(list, LB_GETTEXT, index, 0));
}

TEST_F(SpinListTest, AddingFindingAndReadingItems) {
  const HWND list = MakeList(0);
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(SendMessageA(list, LB_GETCURSEL, 0, 0), -1);
  EXPECT_EQ(SendMessageA(list, LB_ADDSTRING, 0, 0), -1) << "no item";
  AddPictures(list, {"Knight"});
  EXPECT_EQ(SendMessageA(list, LB_GETCURSEL, 0, 0), 0) << "the first item becomes current";
  EXPECT_EQ(ShowsItem(list, 0), "") << "and is painted";
  AddPictures(list, {"Bishop", "Rook"});
  EXPECT_EQ(SendMessageA(list, LB_GETCURSEL, 0, 0), 0) << "later items leave the current one";
  EXPECT_EQ(SendMessageA(list, LB_GETCOUNT, 0, 0), 3);
  EXPECT_STREQ(Name(list, 2), "Rook");
  EXPECT_EQ(Name(list, 3), nullptr);
  EXPECT_EQ(Name(list, -1), nullptr);
  // The match ignores case but needs the whole name; a beginning such as "Bish", an empty name and
  // a null pointer all find nothing.
  EXPECT_EQ(SendMessageA(list, LB_FINDSTRING, -1, reinterpret_cast<LPARAM>("bISHOP")), 1);
  EXPECT_EQ(SendMessageA(list, LB_FINDSTRING, -1, reinterpret_cast<LPARAM>("Bish")), -1) << "whole names only";
  EXPECT_EQ(SendMessageA(list, LB_FINDSTRING, -1, reinterpret_cast<LPARAM>("")), -1);
  EXPECT_EQ(SendMessageA(list, LB_FINDSTRING, -1, 0), -1);
  EXPECT_EQ(SendMessageA(list, LB_DELETESTRING, 0, 0), -1);
  EXPECT_EQ(SendMessageA(list, LB_SETSEL, 1, 0), -1);
  SendMessageA(list, LB_SETCURSEL, 2, 0);
  EXPECT_EQ(SendMessageA(list, LB_GETCURSEL, 0, 0), 2);
  EXPECT_EQ(ShowsItem(list, 1), "") << "Rook's picture, the second of its call";
  SendMessageA(list, LB_SETCURSEL, 3, 0);
  EXPECT_EQ(SendMessageA(list, LB_GETCURSEL, 0, 0), 2) << "an index outside the list is ignored";
  EXPECT_TRUE(notifications_.empty()) << "setting the current item does not notify";
  // Past a block of 32 items the array grows and keeps every item.
  std::vector<std::string> more;
  // Three items are in the list already, and indices 3 to 39 add 37 more. The total of 40 passes
  // the block of 32 once.
  for (int i = 3; i < 40; ++i) more.push_back("more" + std::to_string(i));
  for (const std::string& name : more) {
    _SPINLIST_ITEM item{};
    std::strncpy(item.szName, name.c_str(), sizeof item.szName - 1);
    EXPECT_GT(SendMessageA(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(&item)), 0);
  }
  EXPECT_EQ(SendMessageA(list, LB_GETCOUNT, 0, 0), 40);
  EXPECT_STREQ(Name(list, 39), "more39");
  EXPECT_STREQ(Name(list, 0), "Knight");
  // This message also empties the list: the count falls to 0 and the current index to -1.
  SendMessageA(list, kSpinListReleasePictures, 0, 0);
  EXPECT_EQ(SendMessageA(list, LB_GETCOUNT, 0, 0), 0);
  EXPECT_EQ(SendMessageA(list, LB_GETCURSEL, 0, 0), -1);
  AddPictures(list, {"again"});
  EXPECT_EQ(SendMessageA(list, LB_GETCURSEL, 0, 0), 0) << "the emptied list takes items again";
  SendMessageA(list, kSpinListReleasePictures, 0, 0);
}

TEST_F(SpinListTest, ANamedItemIsDrawnIntoAPictureOfTheItemSize) {
  const HWND list = MakeList(0);
  // The record is zeroed, so no picture is sent along. The one found in the kept item below must
  // have been made by the list.
  _SPINLIST_ITEM item{};
  std::strcpy(item.szName, "Queen");
  item.nKind = kSpinListNamedItem;
  ASSERT_EQ(SendMessageA(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(&item)), 1);
  const _SPINLIST_ITEM* kept = SpinListItem(list, 0);
  ASSERT_NE(kept, nullptr);
  ASSERT_NE(kept->pDib, nullptr);
  EXPECT_EQ(kept->pDib->biWidth, kItemWidth);
  EXPECT_EQ(kept->pDib->biHeight, kItemHeight);
  EXPECT_EQ(kept->pDib->biBitCount, 8);
  // A builder given by the owner replaces the one the list made.
  CTTBUILDSTRUCT* mine = cttCreateBuildStruct();
  ASSERT_NE(mine, nullptr);
  // Setting a builder returns the one it replaces, and ownership changes hands both ways: the list
  // now holds the new one and the caller must free the old one.
  auto* made =
      reinterpret_cast<CTTBUILDSTRUCT*>(SendMessageA(list, kSpinListSetBuilder, 0, reinterpret_cast<LPARAM>(mine)));
  EXPECT_NE(made, nullptr);
  EXPECT_NE(made, mine);
  cttFreeBuildStruct(made);  // the previous builder is the caller's now
  // The refused record lives on the stack and must not be taken over. The result 0 says nothing
  // was exchanged, so the list still holds the builder set before and frees that one when
  // destroyed.
  CTTBUILDSTRUCT empty{};
  EXPECT_EQ(SendMessageA(list, kSpinListSetBuilder, 0, reinterpret_cast<LPARAM>(&empty)), 0) << "a record without size";
  SendMessageA(list, kSpinListReleasePictures, 0, 0);
  DestroyWindow(list);  // frees the builder it holds
}

// What a move tells the parent. kNone sends nothing, kAtOnce sends only the change, and the two
// directions send the start of the animation first and the change once it is over.
enum class Animation { kNone, kAtOnce, kForward, kBackward };

struct MoveCase {
  const char* name;
  int count;
  int start;
  // Either a virtual key, sent as WM_KEYDOWN, or the id of an arrow button, sent as WM_COMMAND.
  // The test tells them apart by value, so a key tested here must not equal one of the button ids.
  UINT key;
  int target;
  Animation animation;
};

class SpinListMoveTest : public SpinListTest, public testing::WithParamInterface<MoveCase> {};

TEST_P(SpinListMoveTest, MovesToItsTargetWithTheAnimationOfItsDirection) {
  const MoveCase& c = GetParam();
  const HWND list = MakeList(0);
  AddCount(list, c.count);
  SendMessageA(list, LB_SETCURSEL, c.start, 0);
  // The list is placed and the record emptied here, so that what is counted below comes from the
  // move alone.
  notifications_.clear();
  if (c.key == kSpinListRightButtonId || c.key == kSpinListLeftButtonId) {
    // With a high word of 0, which is BN_CLICKED, this is the message a pressed button sends its
    // parent.
    SendMessageA(list, WM_COMMAND, c.key, reinterpret_cast<LPARAM>(GetDlgItem(list, static_cast<int>(c.key))));
  } else {
    SendMessageA(list, WM_KEYDOWN, c.key, 0);
  }
  EXPECT_EQ(SendMessageA(list, LB_GETCURSEL, 0, 0), c.target) << "the target is current at once";
  // AddCount hands out pictures modulo four, so list index 10 shows picture 2.
  const int oldPicture = c.start % 4, newPicture = c.target % 4;
  switch (c.animation) {
    case Animation::kNone: EXPECT_TRUE(notifications_.empty()); break;
    case Animation::kAtOnce:
      EXPECT_EQ(Codes(), std::vector<WORD>{kSpinListChanged});
      EXPECT_EQ(ShowsItem(list, newPicture), "");
      break;
    case Animation::kForward:
    case Animation::kBackward: {
      EXPECT_EQ(Codes(), std::vector<WORD>{kSpinListAnimationStarted});
      // One millisecond brings the first frame, a shift of one strip of 12 columns. For a step
      // from item 1 to 2, column 1 shows column 49 of picture 2 (index 8), and column 57 shows
      // column 45 of picture 1 (index 4).
      Advance(1ms);
      // A forward slide brings the new item in from the left, a backward
      // one from the right.
      const bool forward = c.animation == Animation::kForward;
      EXPECT_EQ(ShownAt(list, 1, 5), PaletteColour(ItemIndex(forward ? newPicture : oldPicture,
                                                             forward ? kItemWidth - kStrip + 1 : 1 + kStrip, 5)));
      // Going backward, the new item starts at the slide area's right edge, so column 57 shows its
      // column 8 plus the callback border width. Columns 8 to 11 lie in one stripe, so the
      // expected index holds for a border of up to 3.
      EXPECT_EQ(ShownAt(list, kItemWidth - 3, 5),
                PaletteColour(ItemIndex(forward ? oldPicture : newPicture, forward ? kItemWidth - 3 - kStrip : 8, 5)));
      Advance(100ms);
      EXPECT_EQ(Codes(), (std::vector<WORD>{kSpinListAnimationStarted, kSpinListChanged}));
      EXPECT_EQ(ShowsItem(list, newPicture), "");
      break;
    }
  }
  SendMessageA(list, kSpinListReleasePictures, 0, 0);
}

// The directions fit one rule on the distance. A target one above, or more than one below, runs
// forward; one below, or more than one above, runs backward. That makes 4 to 0 of five items a
// forward wrap, while with two items 1 to 0 counts as a step back, and a page down from 0 to 10
// runs backward. Pages stop at the ends instead of wrapping.
INSTANTIATE_TEST_SUITE_P(
    Moves, SpinListMoveTest,
    testing::Values(MoveCase{"RightFromTheLastWrapsForward", 5, 4, VK_RIGHT, 0, Animation::kForward},
                    MoveCase{"LeftFromTheFirstWrapsBackward", 5, 0, VK_LEFT, 4, Animation::kBackward},
                    MoveCase{"DownStepsForward", 5, 1, VK_DOWN, 2, Animation::kForward},
                    MoveCase{"UpStepsBackward", 5, 2, VK_UP, 1, Animation::kBackward},
                    MoveCase{"RightButtonWrapsForward", 5, 4, kSpinListRightButtonId, 0, Animation::kForward},
                    MoveCase{"LeftButtonStepsBackward", 5, 3, kSpinListLeftButtonId, 2, Animation::kBackward},
                    MoveCase{"TwoItemsWrapBackward", 2, 1, VK_RIGHT, 0, Animation::kBackward},
                    MoveCase{"PageDownStopsAtTheLastAndRunsBackward", 5, 2, kKeyPageDown, 4, Animation::kBackward},
                    MoveCase{"PageDownByTen", 12, 0, kKeyPageDown, 10, Animation::kBackward},
                    MoveCase{"PageUpFromSevenToTheFirstRunsForward", 12, 7, kKeyPageUp, 0, Animation::kForward},
                    MoveCase{"HomeShowsTheFirstAtOnce", 5, 3, kKeyHome, 0, Animation::kAtOnce},
                    MoveCase{"EndShowsTheLastAtOnce", 5, 1, kKeyEnd, 4, Animation::kAtOnce},
                    MoveCase{"HomeOnTheFirstDoesNothing", 5, 0, kKeyHome, 0, Animation::kNone},
                    MoveCase{"EndOnTheLastDoesNothing", 5, 4, kKeyEnd, 4, Animation::kNone},
                    MoveCase{"OneItemDoesNotMove", 1, 0, VK_RIGHT, 0, Animation::kNone}),
    [](const testing::TestParamInfo<MoveCase>& info) { return std::string(info.param.name); });

// The arrow buttons are bitmap buttons showing the skin's images of their
// ids: a left and a right arrow as wide as the buttons.
TEST_F(SpinListTest, TheArrowButtonsShowTheSkinsArrows) {
  const HWND list = MakeList(0);
  BITMAPINFOHEADER* arrows[2] = {};
  for (int side = 0; side < 2; ++side) {
    // The two arrow buttons are children of the list with the ids 15 and 16.
    const HWND button = GetDlgItem(list, 15 + side);
    ASSERT_NE(button, nullptr) << side;
    arrows[side] = btnRecord(button)->images[kBtnImageNormal];
    ASSERT_NE(arrows[side], nullptr) << "no image for button " << 15 + side;
    EXPECT_EQ(arrows[side]->biWidth, kSpinListButtonWidth);
  }
  // Two different images show that each button looked up the one for its own id.
  EXPECT_NE(arrows[0], arrows[1]);
}

TEST_F(SpinListTest, AnEmptyListDoesNotMove) {
  const HWND list = MakeList(0);
  // With no items there is no index to step from or wrap to, so keys, letters and sorting must
  // leave the list at -1 and tell the parent nothing.
  for (const UINT key : {VK_RIGHT, VK_LEFT, kKeyPageDown, kKeyHome}) SendMessageA(list, WM_KEYDOWN, key, 0);
  SendMessageA(list, WM_CHAR, 'a', 0);
  EXPECT_EQ(SendMessageA(list, kSpinListSort, 0, 0), -1);
  EXPECT_TRUE(notifications_.empty());
  EXPECT_EQ(SendMessageA(list, LB_GETCURSEL, 0, 0), -1);
}

TEST_F(SpinListTest, LettersWalkThroughTheItemsStartingWithThem) {
  const HWND list = MakeList(0);
  AddPictures(list, {"Apple", "apricot", "Avocado", "Banana", "Cherry"});
  // Each search starts after the current item and wraps. From Apple at 0, 'a' goes to 1, 'A' to 2,
  // and the next 'a' passes Banana and Cherry to reach 0 again. 'c' then gives 4, and 'b' wraps
  // round to 3. A letter without a match leaves 3 current and sends nothing.
  const struct {
    char letter;
    int current;
  } steps[] = {{'a', 1}, {'A', 2}, {'a', 0}, {'c', 4}, {'b', 3}, {'z', 3}, {'1', 3}};
  for (const auto& step : steps) {
    notifications_.clear();
    SendMessageA(list, WM_CHAR, static_cast<WPARAM>(step.letter), 0);
    EXPECT_EQ(SendMessageA(list, LB_GETCURSEL, 0, 0), step.current) << step.letter;
    const bool found = step.letter != 'z' && step.letter != '1';
    EXPECT_EQ(Codes(), found ? std::vector<WORD>{kSpinListChanged} : std::vector<WORD>{}) << step.letter;
  }
  EXPECT_EQ(ShowsItem(list, 3), "") << "the chosen item is painted at once";
  SendMessageA(list, kSpinListReleasePictures, 0, 0);
}

TEST_F(SpinListTest, SortingFollowsTheCurrentItemOrKeepsItsPlace) {
  const HWND list = MakeList(0);
  AddPictures(list, {"delta", "Alpha", "charlie", "Bravo"});
  // wParam is the order, 0 ascending and 1 descending. lParam says what becomes of the current
  // item; a value that is neither kSpinListSortKeepIndex nor kSpinListSortFirst, such as 5,
  // follows it. The result is the index current after the sort, or -1 when nothing was sorted.
  EXPECT_EQ(SendMessageA(list, kSpinListSort, 2, 5), -1) << "an unknown order";
  // Following the current item: "delta" moves from 0 to 3.
  EXPECT_EQ(SendMessageA(list, kSpinListSort, 0, 5), 3);
  EXPECT_EQ(SendMessageA(list, LB_GETCURSEL, 0, 0), 3);
  EXPECT_STREQ(Name(list, 0), "Alpha");
  EXPECT_STREQ(Name(list, 3), "delta");
  EXPECT_EQ(ShowsItem(list, 0), "") << "delta's picture is painted";
  // Keeping the index: it names what sorted into that place.
  EXPECT_EQ(SendMessageA(list, kSpinListSort, 1, kSpinListSortKeepIndex), 3);
  EXPECT_STREQ(Name(list, 3), "Alpha");
  EXPECT_EQ(SendMessageA(list, LB_GETCURSEL, 0, 0), 3);
  // Or making the first item current.
  EXPECT_EQ(SendMessageA(list, kSpinListSort, 0, kSpinListSortFirst), 0);
  EXPECT_EQ(SendMessageA(list, LB_GETCURSEL, 0, 0), 0);
  EXPECT_STREQ(Name(list, 0), "Alpha");
  // A picture travels with its item. Alpha was added second and keeps picture 1 wherever it is
  // sorted.
  EXPECT_EQ(ShowsItem(list, 1), "") << "Alpha's picture is painted";
  EXPECT_TRUE(notifications_.empty());
  SendMessageA(list, kSpinListReleasePictures, 0, 0);
  AddPictures(list, {"only"});
  EXPECT_EQ(SendMessageA(list, kSpinListSort, 0, 5), -1) << "fewer than two items";
  SendMessageA(list, kSpinListReleasePictures, 0, 0);
}

TEST_F(SpinListTest, TheItemSizeSizesTheWindowOnlyWhileTheListIsEmpty) {
  const HWND list = MakeList(0, 20, 30);
  SendMessageA(list, kSpinListSetItemSize, 80, 24);
  RECT placed{};
  guiControlRectWithinParent(list, &placed);
  EXPECT_EQ(placed.left, 20) << "the list keeps its place";
  EXPECT_EQ(placed.top, 30);
  // The message gives the size of the item, and the window is wider by the two buttons of 16 each.
  EXPECT_EQ(placed.right - placed.left, 80 + 32);
  EXPECT_EQ(placed.bottom - placed.top, 24);
  EXPECT_EQ(SpinListItemWidth(list), 80);
  EXPECT_EQ(SpinListItemHeight(list), 24);
  AddCount(list, 1);
  // Once the list holds an item, neither the window nor the item size may change.
  SendMessageA(list, kSpinListSetItemSize, 40, 10);
  RECT after{};
  guiControlRectWithinParent(list, &after);
  EXPECT_EQ(after.right - after.left, 80 + 32) << "a list with items keeps its size";
  EXPECT_EQ(SpinListItemWidth(list), 80);
  SendMessageA(list, kSpinListReleasePictures, 0, 0);
}

TEST_F(SpinListTest, TheStartIsToldAtOnceAndTheChangeSixtyMillisecondsLater) {
  const HWND list = MakeList(0);
  AddCount(list, 3);
  notifications_.clear();
  // Times are counted from the key press, not from the fixture's set-up.
  start_ = cfhost::TimerNow();
  SendMessageA(list, WM_KEYDOWN, VK_RIGHT, 0);
  ASSERT_EQ(Codes(), std::vector<WORD>{kSpinListAnimationStarted});
  EXPECT_EQ(notifications_[0].atMs, 0);
  EXPECT_EQ(notifications_[0].control, list);
  // The frames fall at 1, 11, 21, 31 and 41 ms, and the change follows 20 ms after the last, at
  // 61. The clock therefore stops at 59, just short of it, and then at 62, just past it.
  Advance(59ms);
  EXPECT_EQ(notifications_.size(), 1u) << "not yet";
  Advance(3ms);
  ASSERT_EQ(Codes(), (std::vector<WORD>{kSpinListAnimationStarted, kSpinListChanged}));
  // Five frames 10 ms apart after the first 1 ms, then 20 ms.
  EXPECT_EQ(notifications_[1].atMs, 61);
  Advance(200ms);
  EXPECT_EQ(notifications_.size(), 2u) << "nothing more";
  SendMessageA(list, kSpinListReleasePictures, 0, 0);
}

// Frames of each transition from one item to the next (forward) or the one
// before (backward): the expected index at (x, y) of the item's place after
// frame k (counted from 1), -1 where nothing is promised.
using FrameModel = int (*)(int frame, int x, int y, int from, int to);

struct TransitionCase {
  const char* name;
  LONG style;
  bool forward;
  // Counts the last frame too, which is checked against the whole new item instead of the model.
  int frames;
  FrameModel model;
};

// The slide moves the pixels of the client area less the buttons (but one
// column each) and the skin's callback border: rows outside it stay as
// they were and the area may reach a column past the item's place.
int SlideBorder() { return ccGetDefaultData()->callbackBorderWidth; }
// The row is first turned into one of the control by adding the item's top. The slide leaves as
// many rows alone at the control's top and bottom as the border is wide.
bool OutsideSlideRows(int y) {
  const int row = kSpinListItemTop + y;
  return row < SlideBorder() || row >= kItemHeight - SlideBorder();
}

int HorizontalSlideForward(int frame, int x, int y, int from, int to) {
  if (OutsideSlideRows(y)) return -1;
  // The old item leaves to the right while the end of the new one follows it in. In frame 2 shown
  // is 24: columns 0 to 23 hold the new item's columns 36 to 59, and column 24 holds the old
  // item's column 0.
  const int shown = kStrip * frame;
  return x < shown ? ItemIndex(to, kItemWidth - shown + x, y) : ItemIndex(from, x - shown, y);
}
int HorizontalSlideBackward(int frame, int x, int y, int from, int to) {
  if (OutsideSlideRows(y)) return -1;
  // The new item's strips arrive at the area's right edge.
  const int areaRight = kItemWidth + 1 - SlideBorder();
  // With a border of 0, frame 1 has its edge at 49. Columns from 49 on show the new item from its
  // column 0, and columns 0 to 47 show the old item's 12 to 59. Column 48 would need a column the
  // old picture does not have, so nothing is promised there.
  const int edge = areaRight - kStrip * frame;
  if (x >= edge) return ItemIndex(to, x - edge, y);
  return x + kStrip * frame < kItemWidth ? ItemIndex(from, x + kStrip * frame, y) : -1;
}
int VerticalSlideForward(int frame, int x, int y, int from, int to) {
  // The new item comes down from the top, its last rows first. In frame 2 rows 0 to 11 show its
  // rows 18 to 29, and the old item sits 12 rows lower.
  const int shown = kBand * frame;
  return y < shown ? ItemIndex(to, x, kItemHeight - shown + y) : ItemIndex(from, x, y - shown);
}
int VerticalSlideBackward(int frame, int x, int y, int from, int to) {
  // The mirror of the forward slide. In frame 2 rows 18 to 29 show the new item's rows 0 to 11,
  // and the old item has moved up by 12.
  const int shown = kBand * frame;
  return y >= kItemHeight - shown ? ItemIndex(to, x, y - (kItemHeight - shown)) : ItemIndex(from, x, y + shown);
}
int VerticalWipeForward(int frame, int x, int y, int from, int to) {
  // A wipe moves neither item; it only shifts the line between them. The first frame reveals
  // nothing, frame 2 reveals 30 * 1 / 6 = 5 rows at the top, and frame 7 all 30.
  return y < kItemHeight * (frame - 1) / 6 ? ItemIndex(to, x, y) : ItemIndex(from, x, y);
}
int VerticalWipeBackward(int frame, int x, int y, int from, int to) {
  // The revealed part grows from the bottom: frame 3 shows the new item from row 20 down.
  return y >= kItemHeight - kItemHeight * (frame - 1) / 6 ? ItemIndex(to, x, y) : ItemIndex(from, x, y);
}
int HorizontalWipeForward(int frame, int x, int y, int from, int to) {
  // Ten columns more in each frame after the first, from the left; frame 4 has columns 0 to 29 of
  // the new item.
  return x < kItemWidth * (frame - 1) / 6 ? ItemIndex(to, x, y) : ItemIndex(from, x, y);
}
int HorizontalWipeBackward(int frame, int x, int y, int from, int to) {
  // The same steps from the right edge: frame 2 reveals columns 50 to 59.
  return x >= kItemWidth - kItemWidth * (frame - 1) / 6 ? ItemIndex(to, x, y) : ItemIndex(from, x, y);
}

class SpinListTransitionTest : public SpinListTest, public testing::WithParamInterface<TransitionCase> {};

TEST_P(SpinListTransitionTest, EveryFrameShowsTheItemsWhereTheyShouldBe) {
  const TransitionCase& c = GetParam();
  const HWND list = MakeList(c.style);
  AddCount(list, 3);
  // Item 0 to item 1, or item 1 back to item 0.
  const int from = c.forward ? 0 : 1, to = c.forward ? 1 : 0;
  SendMessageA(list, LB_SETCURSEL, from, 0);
  // The starting item must be painted whole before the key is sent, since the models take each
  // pixel that is not yet new from it.
  Settle();
  ASSERT_EQ(ShowsItem(list, from), "");
  notifications_.clear();
  start_ = cfhost::TimerNow();
  SendMessageA(list, WM_KEYDOWN, c.forward ? VK_RIGHT : VK_LEFT, 0);
  ASSERT_EQ(SendMessageA(list, LB_GETCURSEL, 0, 0), to);
  for (int frame = 1; frame <= c.frames; ++frame) {
    // The first frame comes 1 ms after the key and each later one 10 ms after the frame before, so
    // every pass of the loop checks exactly one frame.
    Advance(frame == 1 ? 1ms : 10ms);
    if (frame < c.frames) {
      EXPECT_EQ(Mismatches(list, [&](int x, int y) { return c.model(frame, x, y, from, to); }), "")
          << "frame " << frame;
    } else {
      EXPECT_EQ(ShowsItem(list, to), "") << "the last frame shows the new item whole";
    }
    // The list counts as animating up to its last frame and no longer, although the parent hears
    // of the change only 20 ms later.
    EXPECT_EQ(SpinListAnimatingControl() == nullptr, frame == c.frames) << "frame " << frame;
  }
  Advance(20ms);
  ASSERT_EQ(Codes(), (std::vector<WORD>{kSpinListAnimationStarted, kSpinListChanged}));
  // Five frames give 1 + 40 + 20 = 61 ms, seven give 1 + 60 + 20 = 81.
  EXPECT_EQ(notifications_[1].atMs, 1 + 10 * (c.frames - 1) + 20);
  SendMessageA(list, kSpinListReleasePictures, 0, 0);
}

// The slides need five frames because each moves a fifth of the item. The wipes need seven, as the
// first reveals nothing and six steps follow. Style 0 is the horizontal slide.
INSTANTIATE_TEST_SUITE_P(
    Transitions, SpinListTransitionTest,
    testing::Values(TransitionCase{"HorizontalSlideForward", 0, true, 5, HorizontalSlideForward},
                    TransitionCase{"HorizontalSlideBackward", 0, false, 5, HorizontalSlideBackward},
                    TransitionCase{"VerticalSlideForward", kSpinListVerticalSlide, true, 5, VerticalSlideForward},
                    TransitionCase{"VerticalSlideBackward", kSpinListVerticalSlide, false, 5, VerticalSlideBackward},
                    TransitionCase{"VerticalWipeForward", kSpinListVerticalWipe, true, 7, VerticalWipeForward},
                    TransitionCase{"VerticalWipeBackward", kSpinListVerticalWipe, false, 7, VerticalWipeBackward},
                    // The horizontal wipe ends where its revealed width
                    // reaches the picture's: after the frame of step 6.
                    TransitionCase{"HorizontalWipeForward", kSpinListHorizontalWipe, true, 7, HorizontalWipeForward},
                    TransitionCase{"HorizontalWipeBackward", kSpinListHorizontalWipe, false, 7,
                                   HorizontalWipeBackward}),
    [](const testing::TestParamInfo<TransitionCase>& info) { return std::string(info.param.name); });

TEST_F(SpinListTest, TheWipeNeverDrawsBesideThePicture) {
  const HWND list = MakeList(kSpinListHorizontalWipe);
  AddCount(list, 2);
  const HDC dc = GetDC(list);
  // Reads the column just right of the picture over the control's full height. The lambda uses dc
  // by reference, so the context is released only after the last reading.
  const auto besides = [&] {
    std::vector<COLORREF> column;
    for (int y = 0; y < kItemHeight; ++y) column.push_back(Wyndle::GetPixel(dc, kSpinListItemLeft + kItemWidth, y));
    return column;
  };
  const std::vector<COLORREF> before = besides();
  SendMessageA(list, WM_KEYDOWN, VK_RIGHT, 0);
  // Twenty steps of 10 ms go well past the 81 ms a wipe takes, so the column is also compared
  // after the last frame and the notification.
  for (int frame = 0; frame < 20; ++frame) {
    Advance(10ms);
    EXPECT_EQ(besides(), before) << "frame " << frame;
  }
  ReleaseDC(list, dc);
  SendMessageA(list, kSpinListReleasePictures, 0, 0);
}

TEST_F(SpinListTest, ATransitionStartedWhileAnotherRunsEndsTheRunningOneFirst) {
  // The lists are 30 high and start at 10 and 60, so they do not overlap and neither can paint
  // over the other's pixels.
  const HWND first = MakeList(0, 10, 10);
  const HWND second = MakeList(kSpinListVerticalWipe, 10, 60);
  AddCount(first, 3);
  AddCount(second, 3);
  notifications_.clear();
  SendMessageA(first, WM_KEYDOWN, VK_RIGHT, 0);
  Advance(1ms);
  EXPECT_NE(ShowsItem(first, 1), "") << "the first list is sliding";
  // Only one transition runs at a time. Starting the second list's must finish the first list's
  // picture within this call, before the clock moves on.
  SendMessageA(second, WM_KEYDOWN, VK_RIGHT, 0);
  EXPECT_EQ(ShowsItem(first, 1), "") << "the running transition shows its new item whole";
  EXPECT_EQ(SpinListAnimatingControl(), second);
  Advance(200ms);
  EXPECT_EQ(ShowsItem(first, 1), "") << "and nothing more is drawn into it";
  EXPECT_EQ(ShowsItem(second, 1), "");
  // The interrupted list still tells its change, but only after the start of the second
  // transition, and the handles show who sent what.
  std::vector<std::pair<HWND, WORD>> seen;
  for (const Notification& n : notifications_) seen.emplace_back(n.control, n.code);
  EXPECT_EQ(seen, (std::vector<std::pair<HWND, WORD>>{{first, kSpinListAnimationStarted},
                                                      {second, kSpinListAnimationStarted},
                                                      {first, kSpinListChanged},
                                                      {second, kSpinListChanged}}));
  // The same list twice: the first move ends, one change is told at the end.
  notifications_.clear();
  SendMessageA(first, WM_KEYDOWN, VK_RIGHT, 0);
  Advance(11ms);
  // The list is on its way from item 1 to 2, and this key wraps it on to 0. Item 2 is painted
  // whole first, although 0 is already current. Unlike the case of two lists, the interrupted
  // move's own change is not told.
  SendMessageA(first, WM_KEYDOWN, VK_RIGHT, 0);
  EXPECT_EQ(ShowsItem(first, 2), "");
  Advance(200ms);
  EXPECT_EQ(Codes(), (std::vector<WORD>{kSpinListAnimationStarted, kSpinListAnimationStarted, kSpinListChanged}));
  EXPECT_EQ(SendMessageA(first, LB_GETCURSEL, 0, 0), 0);
  EXPECT_EQ(ShowsItem(first, 0), "");
  SendMessageA(first, kSpinListReleasePictures, 0, 0);
  SendMessageA(second, kSpinListReleasePictures, 0, 0);
}

TEST_F(SpinListTest, EmptyingOrDestroyingAnAnimatingListEndsItsTransition) {
  const HWND list = MakeList(kSpinListVerticalSlide);
  AddCount(list, 3);
  SendMessageA(list, WM_KEYDOWN, VK_RIGHT, 0);
  // Two frames have been drawn by now, so the pictures are in use when the list is emptied.
  Advance(11ms);
  ASSERT_EQ(SpinListAnimatingControl(), list);
  SendMessageA(list, kSpinListReleasePictures, 0, 0);
  EXPECT_EQ(SpinListAnimatingControl(), nullptr);
  Advance(100ms);  // no frame reads the freed pictures
  AddCount(list, 3);
  SendMessageA(list, WM_KEYDOWN, VK_LEFT, 0);
  Advance(1ms);
  // The same again after the first frame, this time for a wrap from item 0 back to item 2.
  SendMessageA(list, kSpinListReleasePictures, 0, 0);
  AddCount(list, 2);
  // The pictures stay the sender's when the window goes.
  std::vector<BITMAPINFOHEADER*> pictures{SpinListItem(list, 0)->pDib, SpinListItem(list, 1)->pDib};
  SendMessageA(list, WM_KEYDOWN, VK_LEFT, 0);
  DestroyWindow(list);
  EXPECT_EQ(SpinListAnimatingControl(), nullptr);
  // The clock runs on after the window is gone, to show that no later frame is drawn for it.
  Advance(100ms);
  for (BITMAPINFOHEADER* picture : pictures) GlobalFree(picture);
}

}  // namespace
}  // namespace guitest

namespace guitest {
namespace {

TEST_F(SpinListTest, PressingTheArrowButtonsMovesTheList) {
  const HWND list = MakeList(0);
  AddCount(list, 3);
  const HWND right = GetDlgItem(list, kSpinListRightButtonId);
  const HWND left = GetDlgItem(list, kSpinListLeftButtonId);
  ASSERT_NE(right, nullptr);
  ASSERT_NE(left, nullptr);
  // Mouse messages carry x in the low word and y in the high word, here the point (5, 5) of the
  // button. Press and release both fall inside, which makes a click.
  const LPARAM inside = 5 << 16 | 5;
  SendMessageA(right, WM_LBUTTONDOWN, MK_LBUTTON, inside);
  SendMessageA(right, WM_LBUTTONUP, 0, inside);
  Pump();
  EXPECT_EQ(SendMessageA(list, LB_GETCURSEL, 0, 0), 1);
  EXPECT_EQ(GetFocus(), list) << "a press gives the list the focus";
  // Lets the slide of 61 ms finish. A second press during it would merge the two moves into a
  // single change, and the list of codes below would not match.
  Advance(100ms);
  SendMessageA(left, WM_LBUTTONDOWN, MK_LBUTTON, inside);
  SendMessageA(left, WM_LBUTTONUP, 0, inside);
  Pump();
  EXPECT_EQ(SendMessageA(list, LB_GETCURSEL, 0, 0), 0);
  Advance(100ms);
  EXPECT_EQ(Codes(), (std::vector<WORD>{kSpinListAnimationStarted, kSpinListChanged, kSpinListAnimationStarted,
                                        kSpinListChanged}));
  SendMessageA(list, kSpinListReleasePictures, 0, 0);
}

TEST_F(SpinListTest, TheButtonsFlankTheItemInsideTheBorder) {
  const HWND plain = MakeList(0);
  RECT leftButton{}, rightButton{};
  guiControlRectWithinParent(GetDlgItem(plain, kSpinListLeftButtonId), &leftButton);
  guiControlRectWithinParent(GetDlgItem(plain, kSpinListRightButtonId), &rightButton);
  const int width = kItemWidth + 2 * kSpinListButtonWidth;
  // The left button at the list's left edge, the right one at width - 15,
  // both 16 wide and as high as the list.
  EXPECT_EQ(leftButton.left, 0);
  // In a list 92 wide the right button covers columns 77 to 92, so its last column lies just past
  // the list's right edge.
  EXPECT_EQ(rightButton.left, width - 15);
  EXPECT_EQ(rightButton.right - rightButton.left, 16);
  EXPECT_EQ(leftButton.bottom - leftButton.top, kItemHeight);
  EXPECT_EQ(SpinListItemWidth(plain), kItemWidth);
  EXPECT_EQ(SpinListItemHeight(plain), kItemHeight);
  // A border takes the callback border width off every side, once for the
  // client area and once more for the layout.
  const int border = ccGetDefaultData()->callbackBorderWidth;
  const HWND framed = MakeList(WS_BORDER, 10, 100);
  // Each side loses the border twice, which makes four widths per direction, and the buttons take
  // another 32 columns. A border of 1 leaves an item of 56 by 26.
  EXPECT_EQ(SpinListItemWidth(framed), width - 4 * border - 32);
  EXPECT_EQ(SpinListItemHeight(framed), kItemHeight - 4 * border);
}

TEST_F(SpinListTest, KeysAndHitTesting) {
  const HWND list = MakeList(0);
  // Within a dialog this answer leaves the arrow keys and the characters to the list instead of
  // using them to move the focus.
  EXPECT_EQ(SendMessageA(list, WM_GETDLGCODE, 0, 0), DLGC_WANTARROWS | DLGC_WANTCHARS);
  RECT window{};
  GetWindowRect(list, &window);
  const auto hit = [&](int x, int y) {
    // Both coordinates go through WORD, so a negative one cannot spill its sign bits into the
    // other half.
    return SendMessageA(list, WM_NCHITTEST, 0, static_cast<LPARAM>(static_cast<WORD>(y)) << 16 | static_cast<WORD>(x));
  };
  EXPECT_EQ(hit(window.left + 5, window.top + 5), HTCLIENT);
  // A window rectangle's right edge is the first column outside it. The list still answers
  // HTBORDER there and farther right, but HTNOWHERE on the left.
  EXPECT_EQ(hit(window.right, window.top + 5), HTBORDER) << "at the right edge";
  EXPECT_EQ(hit(window.right + 40, window.bottom + 40), HTBORDER) << "anywhere right of it";
  EXPECT_EQ(hit(window.left - 1, window.top + 5), HTNOWHERE);
  // Escape goes on to the parent.
  static int escapes = 0;
  escapes = 0;
  // The unary plus turns the lambda into a plain function pointer. The replacement counts Escape
  // and passes every message on to ParentProcedure, so the palette and the notifications keep
  // working.
  SetWindowLongA(parent_, GWL_WNDPROC,
                 reinterpret_cast<LONG_PTR>(+[](HWND window, UINT message, WPARAM wParam, LPARAM lParam) -> LRESULT {
                   if (message == WM_KEYDOWN && wParam == VK_ESCAPE) ++escapes;
                   return ParentProcedure(window, message, wParam, lParam);
                 }));
  SendMessageA(list, WM_KEYDOWN, VK_ESCAPE, 0);
  EXPECT_EQ(escapes, 1);
}

}  // namespace
}  // namespace guitest
