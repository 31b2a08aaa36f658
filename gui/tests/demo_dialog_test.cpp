// The demo dialog of the skinned controls, from its own module over the
// skin: its screenshot against the golden picture kept beside its script,
// and an input script of keys, clicks, a held press, mouse moves, list
// selections and a click on the coloured text whose notifications are
// checked against a table. The lists and the coloured text are filled when
// the dialog starts.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <vector>

#include "Displays.h"
#include "HostInput.h"
#include "MacWindows.h"
#include "WinControls.h"
#include "WinDeviceContexts.h"
#include "WinGDIObjects.h"
#include "WinDialogs.h"
#include "WinResources.h"
#include "WinText.h"
#include "WinWindowCalls.h"
#include "WindowSystem.h"
#include "bmp_button.h"
#include "ccdefaults.h"
#include "color_text.h"
#include "combo_box.h"
#include "cwframe.h"
#include "tab_control.h"
#include "trackbar.h"
#include "scroll_bars.h"
#include "golden_frames.h"
#include "list_view.h"
#include "skinned_controls_test_support.h"
#include "tree_view.h"
#include "demo_dialog_fill.h"

namespace {

using namespace std::chrono_literals;

// Mac key codes of the US layout.
constexpr std::uint16_t kKeyTab = 48, kKeyShift = 56, kKeyLeft = 123, kKeyRight = 124;

struct Notification {
  WORD id;
  WORD code;
  DWORD time;  // milliseconds since the script started
  bool operator==(const Notification&) const = default;
};

void PrintTo(const Notification& seen, std::ostream* out) {
  *out << "(" << seen.id << ", 0x" << std::hex << seen.code << std::dec << ") at " << seen.time;
}

std::vector<Notification> gNotifications;
DWORD gScriptStart = 0;

// A scroll message from a scroll-bar control: its id, the code and the
// position.
struct Scrolled {
  int id;
  WORD code;
  int position;
  bool operator==(const Scrolled&) const = default;
};

void PrintTo(const Scrolled& seen, std::ostream* out) {
  *out << "(" << seen.id << ", code " << seen.code << ", pos " << seen.position << ")";
}

std::vector<Scrolled> gScrolls;

// What the tree told the dialog: the code and the item it names (the new
// one, or the old one of a deletion).
struct TreeNote {
  UINT code;
  HTREEITEM item;
  bool operator==(const TreeNote&) const = default;
};

void PrintTo(const TreeNote& seen, std::ostream* out) {
  *out << "(" << static_cast<int>(seen.code) << ", " << seen.item << ")";
}

std::vector<TreeNote> gTreeNotes;

void HearTree(const NMHDR& header) {
  if (header.idFrom != 1401 || header.code == TVN_GETDISPINFOA) return;
  const auto& note = reinterpret_cast<const NMTREEVIEWA&>(header);
  const bool hasItems = header.code != TVN_KEYDOWN && header.code != NM_DBLCLK;
  gTreeNotes.push_back({header.code, hasItems ? note.itemNew.hItem : nullptr});
}

INT_PTR CALLBACK DemoProcedure(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    guitest::FillDemo(dialog);
    return TRUE;
  }
  if (message == WM_HSCROLL || message == WM_VSCROLL) {
    const int id = lParam != 0 ? GetDlgCtrlID(reinterpret_cast<HWND>(lParam)) : 0;
    gScrolls.push_back({id, static_cast<WORD>(wParam & 0xFFFF), static_cast<int>((wParam >> 16) & 0xFFFF)});
    return TRUE;
  }
  if (message == WM_NOTIFY) {
    const auto& header = *reinterpret_cast<const NMHDR*>(lParam);
    // The tree's notifications name items: they are kept apart.
    if (header.idFrom == 1401) {
      HearTree(header);
      return TRUE;
    }
    gNotifications.push_back({static_cast<WORD>(header.idFrom), static_cast<WORD>(header.code & 0xFFFF),
                              GetTickCount() - gScriptStart});
    return TRUE;
  }
  if (message != WM_COMMAND) return FALSE;
  gNotifications.push_back(
      {static_cast<WORD>(wParam & 0xFFFF), static_cast<WORD>(wParam >> 16), GetTickCount() - gScriptStart});
  return TRUE;
}

class DemoDialogTest : public guitest::SkinnedControlsTest {
 protected:
  void SetUp() override {
    SkinnedControlsTest::SetUp();
    displayhost::SetDisplays({{1, CGRectMake(0, 0, 1280, 800)}});
    wshost::RouteInputToWindows(true);
    // The frame defaults: a combo box offers its items as a context menu.
    ASSERT_NE(cwInit(), nullptr);
    dialog_ = guitest::MakeDemoDialog(QUORVIN_DEMO_MODULE, Path("GUIDemo.dll"), Path("data"), DemoProcedure, &demo_);
    ASSERT_NE(dialog_, nullptr);
    Pump(dialog_);
    gNotifications.clear();
    gScrolls.clear();
    gTreeNotes.clear();
    gScriptStart = GetTickCount();
  }
  void TearDown() override {
    if (IsWindow(dialog_)) DestroyWindow(dialog_);
    if (demo_ != nullptr) FreeLibrary(demo_);
    cwFree();
    wshost::RouteInputToWindows(false);
    carbonhost::ResetInputState();
    SkinnedControlsTest::TearDown();
  }
  HWND Item(int id) const { return GetDlgItem(dialog_, id); }
  int FocusedId() const { return GetDlgCtrlID(GetFocus()); }
  void Key(carbonhost::KeyAction action, std::uint16_t code) {
    carbonhost::TranslateKeyInput({action, code});
    Pump(dialog_);
  }
  void Tab(bool shifted) {
    if (shifted) Key(carbonhost::KeyAction::kDown, kKeyShift);
    Key(carbonhost::KeyAction::kDown, kKeyTab);
    Key(carbonhost::KeyAction::kUp, kKeyTab);
    if (shifted) Key(carbonhost::KeyAction::kUp, kKeyShift);
  }
  // The middle of the item on the screen.
  CGPoint Centre(int id) const {
    RECT rect{};
    GetWindowRect(Item(id), &rect);
    return CGPoint{(rect.left + rect.right) / 2.0f, (rect.top + rect.bottom) / 2.0f};
  }
  void Mouse(carbonhost::MouseAction action, CGPoint where) {
    carbonhost::TranslateMouseInput({action, where, CGPoint{0, 0}});
    Pump(dialog_);
  }
  void Click(int id) { ClickAt(Centre(id)); }
  void ClickAt(CGPoint where) {
    Mouse(carbonhost::MouseAction::kDown, where);
    Mouse(carbonhost::MouseAction::kUp, where);
  }
  // A point of the item's client area on the screen.
  CGPoint OnScreen(int id, int x, int y) const {
    POINT point{x, y};
    ClientToScreen(Item(id), &point);
    return CGPoint{static_cast<CGFloat>(point.x), static_cast<CGFloat>(point.y)};
  }
  // The line pitch of the coloured text.
  int TextPitch() const { return ctRowPitch(Item(901)); }
  // The middle of a row of a list shown from its first item, near its left.
  CGPoint ListRow(int id, int row) const {
    const int height = static_cast<int>(SendMessageA(Item(id), LB_GETITEMHEIGHT, 0, 0));
    return OnScreen(id, 6, row * height + height / 2);
  }
  void Wait(std::chrono::milliseconds total) {
    for (auto passed = 0ms; passed < total; passed += 50ms) {
      clock_.Advance(50ms);
      Pump(dialog_);
    }
  }

  HMODULE demo_ = nullptr;
  HWND dialog_ = nullptr;
};

TEST_F(DemoDialogTest, TabAndShiftTabFollowTheTemplatesOrder) {
  SetFocus(Item(101));
  std::vector<int> forward, backward;
  for (int step = 0; step < 12; ++step) {
    Tab(false);
    forward.push_back(FocusedId());
  }
  for (int step = 0; step < 12; ++step) {
    Tab(true);
    backward.push_back(FocusedId());
  }
  EXPECT_EQ(forward, (std::vector<int>{102, 201, 301, 20000, 401, 402, 501, 503, 502, 1, 2, 101}));
  EXPECT_EQ(backward, (std::vector<int>{2, 1, 502, 503, 501, 402, 401, 20000, 301, 201, 102, 101}));
}

TEST_F(DemoDialogTest, ClicksAHeldPressAndHotButtonsGiveTheirNotifications) {
  Click(101);
  Click(102);
  Click(202);
  Click(1);
  Mouse(carbonhost::MouseAction::kDown, Centre(301));
  Wait(650ms);
  Mouse(carbonhost::MouseAction::kUp, Centre(301));
  const DWORD released = GetTickCount() - gScriptStart;
  EXPECT_EQ(gNotifications, (std::vector<Notification>{{101, BN_CLICKED, 0},
                                                       {102, BN_CLICKED, 0},
                                                       {202, BN_CLICKED, 0},
                                                       {1, BN_CLICKED, 0},
                                                       {301, kBtnRepeatNotification, 200},
                                                       {301, kBtnRepeatNotification, 400},
                                                       {301, kBtnRepeatNotification, 600},
                                                       {301, BN_CLICKED, released}}));
  EXPECT_EQ(released, 650u);
  EXPECT_EQ(IsDlgButtonChecked(dialog_, 101), BST_CHECKED);
  EXPECT_EQ(IsDlgButtonChecked(dialog_, 202), BST_CHECKED);
  EXPECT_EQ(IsDlgButtonChecked(dialog_, 201), BST_UNCHECKED);

  // The hot button holds the mouse: the first move off it reaches it and
  // ends its hot state; the next one reaches the button under the mouse.
  std::vector<int> hot;
  for (int id : {401, 402, 401}) {
    for (double nudge : {0.0, 1.0}) {
      CGPoint where = Centre(id);
      where.x += nudge;
      Mouse(carbonhost::MouseAction::kMoved, where);
      hot.push_back(GetDlgCtrlID(btnCurrentHotButton()));
    }
  }
  EXPECT_EQ(hot, (std::vector<int>{401, 401, 0, 402, 0, 401}));
}

TEST_F(DemoDialogTest, AThumbDragAndTheWheelMoveTheScrollBars) {
  const HWND horizontal = Item(702);
  const HWND vertical = Item(701);
  for (HWND bar : {horizontal, vertical}) {
    SCROLLINFO values{sizeof values, SIF_RANGE | SIF_PAGE | SIF_POS, 0, 109, 10, 0, 0};
    SendMessageA(bar, SBM_SETSCROLLINFO, 0, reinterpret_cast<LPARAM>(&values));
  }
  Pump(dialog_);
  gScrolls.clear();
  // The thumb starts right of the left arrow; dragged to the bar's middle.
  RECT bar{};
  GetWindowRect(horizontal, &bar);
  const CGFloat y = (bar.top + bar.bottom) / 2.0f;
  Mouse(carbonhost::MouseAction::kDown, CGPoint{static_cast<CGFloat>(bar.left + 18), y});
  Mouse(carbonhost::MouseAction::kMoved, CGPoint{static_cast<CGFloat>((bar.left + bar.right) / 2), y});
  Mouse(carbonhost::MouseAction::kUp, CGPoint{static_cast<CGFloat>((bar.left + bar.right) / 2), y});
  const int dragged = static_cast<int>(SendMessageA(horizontal, SBM_GETPOS, 0, 0));
  EXPECT_GT(dragged, 35);
  EXPECT_LT(dragged, 65);
  EXPECT_EQ(gScrolls, (std::vector<Scrolled>{{702, SB_THUMBPOSITION, dragged}, {702, SB_ENDSCROLL, dragged}}));

  // Two notches down the vertical bar.
  gScrolls.clear();
  const int lines = CCGetNumScrollLines();
  for (int notch = 0; notch < 2; ++notch) {
    SendMessageA(vertical, WM_MOUSEWHEEL, static_cast<WPARAM>(static_cast<DWORD>(-120) << 16), 0);
  }
  Pump(dialog_);
  EXPECT_EQ(SendMessageA(vertical, SBM_GETPOS, 0, 0), 2 * lines);
  ASSERT_EQ(gScrolls.size(), static_cast<std::size_t>(2 * lines));
  EXPECT_EQ(gScrolls.back(), (Scrolled{701, SB_LINEDOWN, 2 * lines}));
}

TEST_F(DemoDialogTest, ListSelectionsAndAColouredTextClickGiveTheirNotifications) {
  // A changing click, then a click on the selected item (later than a
  // double click).
  ClickAt(ListRow(801, 2));
  Wait(600ms);
  ClickAt(ListRow(801, 2));
  EXPECT_EQ(SendMessageA(Item(801), LB_GETCURSEL, 0, 0), 2);

  // A click, then a Shift-click further down: the range between.
  ClickAt(ListRow(802, 1));
  Key(carbonhost::KeyAction::kDown, kKeyShift);
  ClickAt(ListRow(802, 3));
  Key(carbonhost::KeyAction::kUp, kKeyShift);
  int selected[8] = {};
  ASSERT_EQ(SendMessageA(Item(802), LB_GETSELITEMS, 8, reinterpret_cast<LPARAM>(selected)), 3);
  EXPECT_EQ(std::vector<int>(selected, selected + 3), (std::vector<int>{1, 2, 3}));

  // Three rows a column: Right from the second item reaches the fifth, Left
  // comes back, and Left again in the first column does nothing.
  RECT grid{};
  GetClientRect(Item(803), &grid);
  ASSERT_EQ(grid.bottom / SendMessageA(Item(803), LB_GETITEMHEIGHT, 0, 0), 3);
  SetFocus(Item(803));
  Pump(dialog_);
  std::vector<LRESULT> caret;
  for (std::uint16_t key : {kKeyRight, kKeyLeft, kKeyLeft}) {
    Key(carbonhost::KeyAction::kDown, key);
    Key(carbonhost::KeyAction::kUp, key);
    caret.push_back(SendMessageA(Item(803), LB_GETCURSEL, 0, 0));
  }
  EXPECT_EQ(caret, (std::vector<LRESULT>{4, 1, 1}));

  // A click on the middle of the last move's piece selects that move.
  std::vector<CtPieceView> pieces(static_cast<std::size_t>(ctPieces(Item(901), nullptr, 0)));
  ctPieces(Item(901), pieces.data(), static_cast<int>(pieces.size()));
  const auto last = std::find_if(pieces.begin(), pieces.end(),
                                 [](const CtPieceView& piece) { return std::strcmp(piece.item->pszText, "Bb5") == 0; });
  ASSERT_NE(last, pieces.end());
  ASSERT_GT(last->line, 0) << "the comment wraps before the last move";
  const int pitch = TextPitch();
  ClickAt(OnScreen(901, last->x + last->cx / 2, last->line * pitch + pitch / 2));
  _CTITEM chosen{};
  ASSERT_EQ(SendMessageA(Item(901), kCtGetSelection, 0, reinterpret_cast<LPARAM>(&chosen)), 1);
  EXPECT_STREQ(chosen.pszText, "Bb5");
  // Each press posts a change besides the one a changed selection sends;
  // a focus code comes after the change sent by the press that moved the
  // focus.
  EXPECT_EQ(gNotifications, (std::vector<Notification>{{801, LBN_SELCHANGE, 0},
                                                       {801, LBN_SETFOCUS, 0},
                                                       {801, LBN_SELCHANGE, 0},
                                                       {801, LBN_SELCHANGE, 600},
                                                       {801, LBN_KILLFOCUS, 600},
                                                       {802, LBN_SELCHANGE, 600},
                                                       {802, LBN_SETFOCUS, 600},
                                                       {802, LBN_SELCHANGE, 600},
                                                       {802, LBN_SELCHANGE, 600},
                                                       {802, LBN_SELCHANGE, 600},
                                                       {802, LBN_KILLFOCUS, 600},
                                                       {803, LBN_SETFOCUS, 600},
                                                       {803, LBN_SELCHANGE, 600},
                                                       {803, LBN_SELCHANGE, 600},
                                                       {901, kCtSelectionChanged, 600},
                                                       {803, LBN_KILLFOCUS, 600}}));
}

TEST_F(DemoDialogTest, AClickOnTheListViewSelectsItsRow) {
  const HWND list = Item(1301);
  const _CCLVINFO& info = *listview::StateOf(list);
  ClickAt(OnScreen(1301, 30, info.ll.rcArena.top + 2 * info.ll.cyRow + info.ll.cyRow / 2));
  EXPECT_EQ(SendMessageA(list, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED), 2);
  EXPECT_EQ(GetFocus(), list);
}

TEST_F(DemoDialogTest, CombosTabsAndTrackbarsGiveTheirNotifications) {
  // A press on the drop-down's edit field offers the items; the third is
  // chosen (the move and the release queued before the menu tracks them).
  RECT edit{};
  GetWindowRect(cbEditField(Item(1001)), &edit);
  const CGFloat x = static_cast<CGFloat>(edit.left + 30);
  const CGFloat row3 = static_cast<CGFloat>(edit.top - 3 + 2 + 2 * 18 + 9);
  carbonhost::TranslateMouseInput({carbonhost::MouseAction::kMoved, CGPoint{x, row3}, CGPoint{0, 0}});
  carbonhost::TranslateMouseInput({carbonhost::MouseAction::kUp, CGPoint{x, row3}, CGPoint{0, 0}});
  SendMessageA(cbEditField(Item(1001)), WM_LBUTTONDOWN, MK_LBUTTON, 0);
  Pump(dialog_);
  EXPECT_EQ(SendMessageA(Item(1001), CB_GETCURSEL, 0, 0), 2);
  // Down in the drop-down list moves to its second item.
  SetFocus(cbEditField(Item(1002)));
  Pump(dialog_);
  constexpr std::uint16_t kKeyDown = 125;
  Key(carbonhost::KeyAction::kDown, kKeyDown);
  Key(carbonhost::KeyAction::kUp, kKeyDown);
  EXPECT_EQ(SendMessageA(Item(1002), CB_GETCURSEL, 0, 0), 1);
  // A click on the third page.
  RECT page{};
  ASSERT_TRUE(tabItemRect(Item(1101), 2, &page));
  ClickAt(OnScreen(1101, (page.left + page.right) / 2, (page.top + page.bottom) / 2));
  EXPECT_EQ(SendMessageA(Item(1101), TCM_GETCURSEL, 0, 0), 2);
  // The second trackbar's thumb dragged to the right end.
  RECT thumb{}, channel{};
  SendMessageA(Item(1202), TBM_GETTHUMBRECT, 0, reinterpret_cast<LPARAM>(&thumb));
  SendMessageA(Item(1202), TBM_GETCHANNELRECT, 0, reinterpret_cast<LPARAM>(&channel));
  const int y = (thumb.top + thumb.bottom) / 2;
  Mouse(carbonhost::MouseAction::kDown, OnScreen(1202, (thumb.left + thumb.right) / 2, y));
  Mouse(carbonhost::MouseAction::kMoved, OnScreen(1202, channel.right - 2, y));
  Mouse(carbonhost::MouseAction::kUp, OnScreen(1202, channel.right - 2, y));
  EXPECT_EQ(SendMessageA(Item(1202), TBM_GETPOS, 0, 0), 20);
  const WORD selChanging = static_cast<WORD>(TCN_SELCHANGING & 0xFFFF);
  const WORD selChange = static_cast<WORD>(TCN_SELCHANGE & 0xFFFF);
  EXPECT_EQ(gNotifications, (std::vector<Notification>{{1001, CBN_SELCHANGE, 0},
                                                       {1001, CBN_EDITCHANGE, 0},
                                                       {1001, CBN_DROPDOWN, 0},
                                                       {1002, CBN_SELCHANGE, 0},
                                                       {1101, selChanging, 0},
                                                       {1101, selChange, 0}}));
  ASSERT_FALSE(gScrolls.empty());
  EXPECT_EQ(gScrolls.back(), (Scrolled{1202, TB_THUMBPOSITION, 20}));
}

TEST_F(DemoDialogTest, TreeClicksKeysAndADoubleClickGiveTheirNotifications) {
  const HWND tree = Item(1401);
  const auto item = [tree](WPARAM code, HTREEITEM from = nullptr) {
    return reinterpret_cast<HTREEITEM>(SendMessageA(tree, TVM_GETNEXTITEM, code, reinterpret_cast<LPARAM>(from)));
  };
  const HTREEITEM openings = item(TVGN_ROOT);
  const HTREEITEM endings = item(TVGN_NEXT, openings);
  const HTREEITEM tours = item(TVGN_CHILD, endings);
  const _CCTWINFO& state = *reinterpret_cast<_CCTWINFO*>(getWindowLongOffset(tree, 0, 0));
  const int pitch = state.layout.cyRow;
  ASSERT_EQ(state.layout.nCount, 7) << "the openings open, the endings closed";
  // A click on the endings' button (row 5): selected, then expanded.
  ClickAt(OnScreen(1401, 8, 5 * pitch + pitch / 2));
  EXPECT_EQ(state.layout.nCount, 9);
  // Down moves to the first ending.
  Key(carbonhost::KeyAction::kDown, 125);
  Key(carbonhost::KeyAction::kUp, 125);
  EXPECT_EQ(item(TVGN_CARET), tours);
  // A double click on the openings' text closes them.
  Wait(600ms);
  ClickAt(OnScreen(1401, 60, pitch / 2));
  ClickAt(OnScreen(1401, 60, pitch / 2));
  EXPECT_EQ(state.layout.nCount, 5);
  EXPECT_EQ(gTreeNotes, (std::vector<TreeNote>{{TVN_SELCHANGING, endings},
                                               {TVN_SELCHANGED, endings},
                                               {TVN_ITEMEXPANDINGA, endings},
                                               {TVN_ITEMEXPANDEDA, endings},
                                               {TVN_KEYDOWN, nullptr},
                                               {TVN_SELCHANGING, tours},
                                               {TVN_SELCHANGED, tours},
                                               {TVN_SELCHANGING, openings},
                                               {TVN_SELCHANGED, openings},
                                               {TVN_ITEMEXPANDINGA, openings},
                                               {TVN_ITEMEXPANDEDA, openings},
                                               {NM_DBLCLK, nullptr}}));
}

// Under the game palette, the controls whose skin draws no black show
// none: the image static, the rendered-text static and the tree's expand
// buttons (palette-relative pictures once showed as black or dark boxes).
TEST_F(DemoDialogTest, PalettePicturesShowNoBlack) {
  const auto darkPixels = [](HWND control, RECT area) {
    const HDC dc = GetDC(control);
    int dark = 0;
    for (int y = area.top; y < area.bottom; ++y) {
      for (int x = area.left; x < area.right; ++x) {
        const COLORREF colour = Wyndle::GetPixel(dc, x, y);
        if ((colour >> 16 & 0xFF) <= 0x10 && (colour >> 8 & 0xFF) <= 0x10 && (colour & 0xFF) <= 0x10) ++dark;
      }
    }
    ReleaseDC(control, dc);
    return dark;
  };
  for (int id : {30363, 603}) {
    RECT client{};
    GetClientRect(Item(id), &client);
    EXPECT_EQ(darkPixels(Item(id), client), 0) << id;
  }
  // The tree's buttons stand at its left, one row each.
  EXPECT_EQ(darkPixels(Item(1401), RECT{0, 0, 12, 60}), 0) << "the tree's buttons";
}

// The items of the demo dialog; those filled with items at the start.
constexpr int kDemoItems[] = {101, 102, 200, 201, 202, 203, 301, 20000, 401, 402, 501, 503, 502, 601, 603, 1, 2};
constexpr int kFilledItems[] = {801, 802, 803, 804, 901, 1001, 1002, 1003, 1101, 1301, 1401};

// Every child with a caption or items, and the title bar, in the window's
// picture: where text is drawn.
std::vector<RECT> TextBoxes(HWND dialog) {
  Rect structure{}, content{};
  GetWindowBounds(Wyndle::GetWindowRef(dialog), kWindowStructureRgn, &structure);
  GetWindowBounds(Wyndle::GetWindowRef(dialog), kWindowContentRgn, &content);
  std::vector<RECT> boxes = {{0, 0, structure.right - structure.left, content.top - structure.top}};
  const auto add = [&](HWND child) {
    RECT box{};
    GetWindowRect(child, &box);
    boxes.push_back({box.left - structure.left, box.top - structure.top, box.right - structure.left,
                     box.bottom - structure.top});
  };
  for (int id : kDemoItems) {
    if (GetWindowTextLengthA(GetDlgItem(dialog, id)) != 0) add(GetDlgItem(dialog, id));
  }
  for (int id : kFilledItems) add(GetDlgItem(dialog, id));
  return boxes;
}

// The picture with the boxes painted over, as a new file.
std::string MaskedCopy(const std::string& picture, const std::vector<RECT>& boxes, const std::string& out) {
  std::string command = "convert '" + picture + "' -fill black";
  for (const RECT& box : boxes) {
    command += " -draw 'rectangle " + std::to_string(box.left) + "," + std::to_string(box.top) + " " +
               std::to_string(box.right - 1) + "," + std::to_string(box.bottom - 1) + "'";
  }
  command += " '" + out + "'";
  EXPECT_EQ(std::system(command.c_str()), 0) << command;
  return out;
}

// The pixels of text may differ by this many in all (glyph edges).
constexpr long kTextPixelsAllowed = 24;

TEST_F(DemoDialogTest, TheScreenshotMatchesTheGoldenPicture) {
  const std::string shot = Path("demo.png");
  ASSERT_EQ(wshost::SaveWindowPng(Wyndle::GetWindowRef(dialog_), shot), 0);
  if (const char* out = std::getenv("QUORVIN_GOLDEN_OUT")) {
    std::filesystem::copy_file(shot, std::filesystem::path(out) / "demo.png",
                               std::filesystem::copy_options::overwrite_existing);
    return;
  }
  const std::vector<RECT> boxes = TextBoxes(dialog_);
  const std::string golden = QUORVIN_DEMO_GOLDEN;
  EXPECT_EQ(d3dtest::DifferingPixels(MaskedCopy(golden, boxes, Path("golden-masked.png")),
                                     MaskedCopy(shot, boxes, Path("shot-masked.png"))),
            0)
      << "outside the text boxes";
  const long inText = d3dtest::DifferingPixels(golden, shot);
  EXPECT_GE(inText, 0);
  EXPECT_LE(inText, kTextPixelsAllowed);
}

}  // namespace
