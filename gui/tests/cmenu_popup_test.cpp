// The skinned popup menu window over the skin's menu look: placement near
// the screen's edges, the submenu hover delay on the fake clock, keyboard
// and mouse choices, the chain closing, a second context menu refused,
// windows reused, and the framed and unframed looks.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <vector>

#include "Displays.h"
#include "HostInput.h"
#include "MacWindows.h"
#include "WinInput.h"
#include "WindowSystem.h"
#include "cm_skin.h"
#include "cmenu.h"
#include "cwframe.h"
#include "dib.h"
#include "skinned_controls_test_support.h"

namespace {

using namespace std::chrono_literals;

// One message the owner received. The defaulted equality lets a whole vector of these be compared
// with a literal list, so a test checks order and number as well as content.
struct Heard {
  UINT message;
  WPARAM wParam;
  bool operator==(const Heard&) const = default;
};

// GoogleTest finds this by the argument's type when a comparison fails. The message prints in
// hexadecimal and the stream goes back to decimal for wParam, so a command id reads as it is
// written in SetUp.
void PrintTo(const Heard& heard, std::ostream* out) {
  *out << "(0x" << std::hex << heard.message << ", " << std::dec << heard.wParam << ")";
}

// A global because the window procedure is a plain function with no fixture to reach. SetUp clears
// it last, so a test starts with an empty record; a test with a second phase clears it again
// itself.
std::vector<Heard> gHeard;

// The owner and application main window: hears commands, the popup's
// initialisation and the end of the menu loop.
LRESULT CALLBACK OwnerProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_COMMAND || message == WM_INITMENUPOPUP || message == kMenuLoopEndedMessage) {
    // WM_INITMENUPOPUP carries a menu handle in wParam, a value no expected list could name, so 0
    // is recorded in its place. The other two keep theirs: the command's id, and the number that
    // comes with the end of the menu loop.
    gHeard.push_back({message, message == WM_INITMENUPOPUP ? 0 : wParam});
    return 0;
  }
  return DefWindowProcA(window, message, wParam, lParam);
}

// Packs a point as mouse messages carry it, y in the high word and x in the low. The mask keeps
// the sign bits of a negative x out of y: (-5, -5) gives 0xFFFBFFFB, where an unmasked x would set
// every bit of the high word.
LPARAM PointParam(int x, int y) { return static_cast<LPARAM>((static_cast<DWORD>(y) << 16) | (x & 0xFFFF)); }

// Items: New, a separator, Recent (One, Two), Grey (greyed), Quit.
enum Item { kNew, kSeparator, kRecent, kGrey, kQuit };

// Builds a tree with a single top item, Menu, whose children are the five items of the enum. Tests
// open those children as a popup, drive it with messages sent straight to its window, and read the
// results from the popup's record and from gHeard.
class PopupMenuTest : public guitest::SkinnedControlsTest {
 protected:
  void SetUp() override {
    SkinnedControlsTest::SetUp();
    // The placement test's arithmetic rests on this single 1280 by 800 screen with its origin at
    // (0, 0).
    displayhost::SetDisplays({{1, CGRectMake(0, 0, 1280, 800)}});
    SetLook(true);
    ASSERT_TRUE(cmMenuLibraryInit(instance_));
    WNDCLASSA record{};
    record.lpfnWndProc = OwnerProcedure;
    record.lpszClassName = "PopupOwner";
    RegisterClassA(&record);
    owner_ = CreateWindowExA(0, "PopupOwner", "Owner", WS_VISIBLE, 40, 60, 300, 200, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(owner_, nullptr);
    cwSetAppMainWindow(nullptr, owner_);
    recent_ = cmCreatePopupMenu();
    cmAppendMenu(recent_, 0, 11, "&One");
    cmAppendMenu(recent_, 0, 12, "&Two");
    HCWMENU items = cmCreatePopupMenu();
    cmAppendMenu(items, 0, 1, "&New\tCtrl+N");
    cmAppendMenu(items, MF_SEPARATOR, 0, "");
    // With MF_POPUP the id argument carries the submenu's handle instead of a command id.
    cmAppendMenu(items, MF_POPUP, reinterpret_cast<UINT_PTR>(recent_), "&Recent");
    cmAppendMenu(items, MF_GRAYED, 3, "&Grey");
    cmAppendMenu(items, 0, 4, "&Quit");
    tree_ = cmCreatePopupMenu();
    cmAppendMenu(tree_, MF_POPUP, reinterpret_cast<UINT_PTR>(items), "&Menu");
    // Gives up the handle alone. The nodes now hang under the Menu item of tree_, where
    // cmGetSubMenu finds them later, so freeing them here would leave the tree pointing at
    // nothing.
    cmDestroySubMenu(items);
    // Drops whatever the setting up made the owner hear, so that exact comparisons of gHeard see
    // the test's own messages.
    gHeard.clear();
  }
  void TearDown() override {
    cmMenuLibraryDestroy(instance_);
    // The nodes of Recent belong to tree_ by now, so this handle goes without its items and
    // cmDestroyMenu on the next line frees the nodes once. The handle lives this long because a
    // test reads the submenu's items through it.
    cmDestroySubMenu(recent_);
    cmDestroyMenu(tree_);
    // SetUp can stop at a failed assertion before the window exists, and TearDown still runs then.
    // The window must go before its class can be unregistered.
    if (IsWindow(owner_)) DestroyWindow(owner_);
    UnregisterClassA("PopupOwner", nullptr);
    cwFree();
    SkinnedControlsTest::TearDown();
  }
  // The skin's menu look, framed or not, in the process defaults. The
  // images are the resource module's own and are not freed.
  void SetLook(bool framed) {
    // Takes the process's instance data if there is any and makes it otherwise, so a test can call
    // this again to change the look halfway, as the test of both looks does.
    tag_CWINSTDATA* defaults = cwInstData() != nullptr ? cwInstData() : cwInit();
    ASSERT_NE(defaults, nullptr);
    defaults->module = module_;
    cmFillSkinMenuLook(&defaults->menuLook, nullptr, framed);
    ASSERT_TRUE(cwSetDefaults(nullptr, defaults));
    ASSERT_NE(cwInstData()->menuLook.border[0], nullptr) << "the skin's border images loaded";
  }
  // A context menu of the items (its handle is the popup's).
  HWND OpenContext(int x, int y) {
    // The empty rectangle makes the point itself the anchor. Each call takes a new handle from
    // cmGetSubMenu, which the popup owns once it opens, so callers free nothing but the popup.
    const RECT anchor{x, y, x, y};
    return cmCreatePopup(cmGetSubMenu(tree_, 0), &anchor, owner_, kPopupContextMenu);
  }
  // The popup keeps a pointer to its record in its window's extra bytes at offset 0. The helpers
  // for selection, child and item rectangles go through it and want an open popup.
  static tag_POPUPMENU* Record(HWND popup) { return reinterpret_cast<tag_POPUPMENU*>(GetWindowLongA(popup, 0)); }
  // The middle of an item's laid-out rectangle, as a mouse message's lParam. It works for the
  // separator too, which has a rectangle although it can't be selected.
  static LPARAM Centre(HWND popup, int item) {
    const CWMENURECT& rect = Record(popup)->menu->items[item].rect;
    return PointParam((rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2);
  }
  static int Selection(HWND popup) { return Record(popup)->menu->popupSelection; }
  static HWND Child(HWND popup) { return Record(popup)->child; }
  // Reads the style bit rather than the record, so it can be asked about a closed popup: closing
  // hides the window and keeps it for the next menu.
  static bool Shown(HWND popup) { return (GetWindowLongA(popup, GWL_STYLE) & WS_VISIBLE) != 0; }
  // The message goes straight to the window and leaves the keyboard state alone. A test that needs
  // a modifier held has to feed it through the host's input instead.
  static void Key(HWND popup, WPARAM key) { SendMessageA(popup, WM_KEYDOWN, key, 0); }
  static RECT Placed(HWND popup) {
    RECT rect{};
    GetWindowRect(popup, &rect);
    return rect;
  }
  static void Hover(HWND popup, int item) { SendMessageA(popup, WM_MOUSEMOVE, 0, Centre(popup, item)); }

  HWND owner_ = nullptr;
  HCWMENU recent_ = nullptr;
  HCWMENU tree_ = nullptr;
};

TEST_F(PopupMenuTest, PlacementKeepsThePopupOnTheScreen) {
  HWND popup = OpenContext(100, 120);
  ASSERT_NE(popup, nullptr);
  RECT rect = Placed(popup);
  EXPECT_EQ(rect.left, 100);
  EXPECT_EQ(rect.top, 120);
  // The same items give the same size each time, so these two measurements predict where the later
  // popups of this test must land.
  const int width = rect.right - rect.left, height = rect.bottom - rect.top;
  // These lower bounds also make the corner case below certain to overflow: 1250 + 40 is past the
  // screen's right edge at 1280, and 780 + 48 is past its bottom at 800.
  EXPECT_GT(width, 40);
  EXPECT_GT(height, 4 * 12);
  cmDestroyPopup(popup);
  // Near the bottom-right corner: above and to the left of the anchor.
  const RECT corner{1250, 780, 1270, 790};
  popup = cmCreatePopup(cmGetSubMenu(tree_, 0), &corner, owner_, kPopupContextMenu);
  rect = Placed(popup);
  // The popup's right edge lines up with the anchor's right, 1270, and its bottom edge with the
  // anchor's top, 780.
  EXPECT_EQ(rect.left, 1270 - width);
  EXPECT_EQ(rect.top, 780 - height);
  cmDestroyPopup(popup);
  // A submenu of a popup near the right edge opens on the popup's left side.
  popup = OpenContext(1280 - width - 20, 100);
  Hover(popup, kRecent);
  // Right opens the submenu of the selected item at once, so this case needs no step of the clock.
  Key(popup, VK_RIGHT);
  ASSERT_NE(Child(popup), nullptr);
  const RECT parent = Placed(popup);
  const RECT child = Placed(Child(popup));
  EXPECT_EQ(child.right, parent.left + 3) << "the child ends where the parent's items begin";
  EXPECT_LT(child.left, parent.left);
  cmDestroyPopup(popup);
}

TEST_F(PopupMenuTest, ASubmenuOpensAfterThreeHundredMilliseconds) {
  HWND popup = OpenContext(100, 100);
  Hover(popup, kRecent);
  EXPECT_EQ(Selection(popup), kRecent);
  // Advancing moves the fake clock, and Pump then lets a due timer fire. 250 ms falls short of the
  // delay; the further 60 ms make 310 and pass it.
  clock_.Advance(250ms);
  Pump();
  EXPECT_EQ(Child(popup), nullptr) << "not yet";
  clock_.Advance(60ms);
  Pump();
  ASSERT_NE(Child(popup), nullptr);
  EXPECT_TRUE(Shown(Child(popup)));
  // Moving to another item closes it; leaving the popup item before the
  // delay cancels the opening.
  Hover(popup, kNew);
  EXPECT_EQ(Child(popup), nullptr);
  // Starts the delay afresh and leaves after 200 ms. The 400 ms that follow would carry the old
  // delay well past 300, so a timer that had not been cancelled would open the submenu here.
  Hover(popup, kRecent);
  clock_.Advance(200ms);
  Pump();
  Hover(popup, kQuit);
  clock_.Advance(400ms);
  Pump();
  EXPECT_EQ(Child(popup), nullptr);
  Hover(popup, kSeparator);
  EXPECT_EQ(Selection(popup), kQuit) << "a separator is never selected";
  cmDestroyPopup(popup);
}

TEST_F(PopupMenuTest, ArrowKeysWrapPastSeparators) {
  HWND popup = OpenContext(100, 100);
  struct Step {
    WPARAM key;
    int selection;
  };
  // Starting with nothing selected, Down goes 0, 2, 3, 4 and wraps to 0; Up runs the same way
  // back. The separator at 1 is skipped, while the greyed item at 3 does take the selection.
  const Step steps[] = {{VK_DOWN, kNew}, {VK_DOWN, kRecent}, {VK_DOWN, kGrey}, {VK_DOWN, kQuit},
                        {VK_DOWN, kNew}, {VK_UP, kQuit},     {VK_UP, kGrey},   {VK_UP, kRecent},
                        {VK_UP, kNew}};
  for (const Step& step : steps) {
    Key(popup, step.key);
    EXPECT_EQ(Selection(popup), step.selection);
  }
  cmDestroyPopup(popup);
  popup = OpenContext(100, 100);
  Key(popup, VK_UP);
  EXPECT_EQ(Selection(popup), kQuit) << "Up from no selection starts at the last item";
  cmDestroyPopup(popup);
}

TEST_F(PopupMenuTest, RightOpensLeftClosesOnlyTheSubmenuEscapeTheChain) {
  HWND popup = OpenContext(100, 100);
  Key(popup, VK_RIGHT);
  EXPECT_EQ(Selection(popup), kNew) << "Right without a selection selects the first item";
  Key(popup, VK_DOWN);
  Key(popup, VK_RIGHT);
  // Kept in a variable because Child answers null once the submenu closes, and the hidden window
  // is still to be checked.
  const HWND child = Child(popup);
  ASSERT_NE(child, nullptr);
  // Sent to the parent although the submenu is open: the parent hands the selection on to its
  // child.
  Key(popup, VK_RIGHT);
  EXPECT_EQ(Selection(child), 0) << "Right again selects the submenu's first item";
  Key(child, VK_LEFT);
  EXPECT_EQ(Child(popup), nullptr);
  EXPECT_FALSE(Shown(child));
  EXPECT_TRUE(Shown(popup)) << "only the submenu closed";
  // Recent is still selected after Left, so one Right opens the submenu again.
  Key(popup, VK_RIGHT);
  ASSERT_NE(Child(popup), nullptr);
  Key(Child(popup), VK_ESCAPE);
  EXPECT_FALSE(Shown(popup));
  // One initialisation for the context menu and one for each of the two openings of the submenu,
  // then a single end of the loop. No command appears, since Escape chooses nothing. The end
  // carries 2 for a context menu, and 1 in the menu bar test.
  EXPECT_EQ(gHeard, (std::vector<Heard>{{WM_INITMENUPOPUP, 0}, {WM_INITMENUPOPUP, 0}, {WM_INITMENUPOPUP, 0},
                                        {kMenuLoopEndedMessage, 2}}));
}

TEST_F(PopupMenuTest, AMnemonicChoosesAtOnceButNotWithControl) {
  HWND popup = OpenContext(100, 100);
  Key(popup, 'Q');
  Pump();
  EXPECT_FALSE(Shown(popup));
  EXPECT_EQ(gHeard.back(), (Heard{WM_COMMAND, 4}));
  gHeard.clear();
  popup = OpenContext(100, 100);
  // Key sends a bare message, so Control has to be pressed through the host's input for
  // GetKeyState to report it. Selecting the owner's window gives that input a target.
  wshost::RouteInputToWindows(true);
  SelectWindow(Wyndle::GetWindowRef(owner_));
  carbonhost::TranslateKeyInput({carbonhost::KeyAction::kDown, 59});  // Control
  Pump();
  // GetKeyState is negative while a key is down. Without this check the test could pass because
  // Control was never registered.
  ASSERT_LT(GetKeyState(VK_CONTROL), 0);
  Key(popup, 'Q');
  Pump();
  EXPECT_TRUE(Shown(popup));
  // Control is released and pumped while input is still routed, then the routing and the state are
  // put back, so no held key reaches the letters below or the next test.
  carbonhost::TranslateKeyInput({carbonhost::KeyAction::kUp, 59});
  Pump();
  wshost::RouteInputToWindows(false);
  carbonhost::ResetInputState();
  Key(popup, 'G');
  EXPECT_TRUE(Shown(popup)) << "a greyed item is not chosen";
  Key(popup, 'R');
  EXPECT_NE(Child(popup), nullptr) << "a popup item opens";
  cmDestroyPopup(popup);
  // The list was cleared after the first choice, so this covers Ctrl+Q, the greyed G and the popup
  // item R: none of them may send a command.
  for (const Heard& heard : gHeard) EXPECT_NE(heard.message, static_cast<UINT>(WM_COMMAND));
}

TEST_F(PopupMenuTest, AReleaseChoosesOnlyAPlainEnabledItem) {
  HWND popup = OpenContext(100, 100);
  for (int item : {kGrey, kSeparator, kRecent}) {
    // No press comes first: the release alone chooses, which is what a drag from elsewhere onto an
    // item needs.
    SendMessageA(popup, WM_LBUTTONUP, 0, Centre(popup, item));
    EXPECT_TRUE(Shown(popup)) << "item " << item;
  }
  SendMessageA(popup, WM_LBUTTONUP, 0, Centre(popup, kNew));
  Pump();
  EXPECT_FALSE(Shown(popup));
  EXPECT_EQ(gHeard.back(), (Heard{WM_COMMAND, 1}));
  // A press outside every item closes the chain.
  popup = OpenContext(100, 100);
  SendMessageA(popup, WM_LBUTTONDOWN, 0, PointParam(-5, -5));
  EXPECT_FALSE(Shown(popup));
}

TEST_F(PopupMenuTest, ASecondContextMenuIsRefusedAndWindowsAreReused) {
  HWND first = OpenContext(100, 100);
  ASSERT_NE(first, nullptr);
  HCWMENU another = cmGetSubMenu(tree_, 0);
  const RECT anchor{300, 300, 300, 300};
  // The refusal leaves the handle with the caller, which is why it is destroyed here, whereas a
  // handle whose popup opened goes with the popup.
  EXPECT_EQ(cmCreatePopup(another, &anchor, owner_, kPopupContextMenu), nullptr);
  cmDestroySubMenu(another);
  cmDestroyPopup(first);
  HWND again = OpenContext(200, 200);
  EXPECT_EQ(again, first) << "the closed window serves again";
  EXPECT_EQ(Placed(again).left, 200);
  cmDestroyPopup(again);
  // The transient highlight is gone from the tree once the popup closes.
  for (int index = 0; index < tree_->items[0].childCount; ++index) {
    EXPECT_EQ(tree_->items[0].children[index].flags & kMenuItemHighlighted, 0u);
  }
}

TEST_F(PopupMenuTest, AMenuBarMenuKeepsItsHandleAndFreesItsSubmenus) {
  HCWMENU items = cmGetSubMenu(tree_, 0);
  const RECT anchor{10, 10, 60, 30};
  // Opened as a bar menu, the popup leaves the handle with the caller: items is read after the
  // chain has closed and freed at the end of the test. The anchor stands for the bar item, and its
  // bottom, 30, is the popup's top.
  HWND popup = cmCreatePopup(items, &anchor, owner_, kPopupMenuBarMenu);
  ASSERT_NE(popup, nullptr);
  EXPECT_EQ(Placed(popup).top, 30) << "below the bar item";
  Key(popup, VK_DOWN);
  Key(popup, VK_DOWN);
  Key(popup, VK_RIGHT);
  ASSERT_NE(Child(popup), nullptr);
  // Selects One in the submenu, so both levels hold a highlight that the closing has to clear.
  Key(Child(popup), VK_DOWN);
  cmDestroyPopup(Child(popup));  // the whole chain
  EXPECT_FALSE(Shown(popup));
  EXPECT_EQ(gHeard.back(), (Heard{kMenuLoopEndedMessage, 1}));
  EXPECT_EQ(items->popupSelection, -1) << "the bar's handle stays, its selection cleared";
  for (int index = 0; index < recent_->count; ++index) {
    EXPECT_EQ(recent_->items[index].flags & kMenuItemHighlighted, 0u);
  }
  cmDestroySubMenu(items);
}

// The pixel of the screen's picture at (x, y).
std::uint32_t PixelAt(const std::vector<std::uint32_t>& pixels, int width, int x, int y) {
  // Rows lie one after another from the top, so (5, 2) on a screen 1280 wide is element 2565. The
  // mask drops the top byte and leaves the colour to compare.
  return pixels[static_cast<std::size_t>(y) * width + x] & 0xFFFFFF;
}

TEST_F(PopupMenuTest, TheFramedAndUnframedLooks) {
  // Filled by the framed pass and compared in the unframed one, so the framed look has to come
  // first in the loop.
  std::uint32_t framedHighlight = 0;
  for (bool framed : {true, false}) {
    SetLook(framed);
    HWND popup = OpenContext(100, 100);
    Hover(popup, kQuit);
    Pump();
    // Brings the screen's picture up to date before it is saved and its pixels are copied.
    wshost::UpdateNow();
    const std::string shot = Path(framed ? "framed.png" : "unframed.png");
    ASSERT_EQ(wshost::SaveScreenPng(shot), 0);
    const RECT placed = Placed(popup);
    constexpr int width = 1280;
    const std::vector<std::uint32_t> screen(wshost::ScreenPixels(), wshost::ScreenPixels() + width * 800);
    // Takes coordinates relative to the popup, so item rectangles from its record can be used as
    // they are.
    const auto pixels = [&](int x, int y) { return PixelAt(screen, width, placed.left + x, placed.top + y); };
    // The corner shows the border's colour when framed, the popup's
    // background (as below the last item) when not.
    const CWMENURECT& quit = Record(popup)->menu->items[kQuit].rect;
    // Quit is the last item, so one pixel below its rectangle is plain background.
    const std::uint32_t background = pixels(quit.left + 4, quit.bottom + 1);
    EXPECT_EQ(pixels(0, 0) != background, framed) << shot;
    // The chosen row is filled with the highlight colour in both looks.
    const std::uint32_t highlight = pixels(quit.right - 12, (quit.top + quit.bottom) / 2);
    EXPECT_NE(highlight, background) << shot;
    if (framed) framedHighlight = highlight;
    else EXPECT_EQ(highlight, framedHighlight);
    // When the environment variable names a folder, the picture is copied there for a person to
    // look at; the checks don't depend on it.
    if (const char* out = std::getenv("QUORVIN_GOLDEN_OUT")) {
      std::filesystem::copy_file(shot, std::filesystem::path(out) / std::filesystem::path(shot).filename(),
                                 std::filesystem::copy_options::overwrite_existing);
    }
    cmDestroyPopup(popup);
  }
}

}  // namespace
