// The in-frame menu bar over the skin's menu look and the test menus of
// modules/menus.rc: items measured and laid out in rows, the bar painted,
// clicks, moves and menu keys opening, switching and closing the items'
// menus (as skinned popups when no native menu can be made, natively
// otherwise), the popups' Left and Right moving along the bar, a disabled
// bar, and cmSetMenu replacing the menu. The frame is a window of the test
// that answers the frame-record request as a skinned frame does.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "Displays.h"
#include "HostInput.h"
#include "Menus.h"
#include "WinInput.h"
#include "WindowSystem.h"
#include "cm_skin.h"
#include "CMenuUtilities.h"
#include "cmenu.h"
#include "cwframe.h"
#include "menu_bar.h"
#include "menu_test_support.h"
#include "pe_test_support.h"
#include "skinned_controls_test_support.h"

namespace {

constexpr UINT kMenuId = 100;
enum BarItem { kFile, kEdit, kPlay };  // Fichier, Édition, Jouer (no menu)

tag_CWDATA gFrame{};
std::vector<UINT> gCommands;

// The frame: answers its record, resets its bar when a menu-bar chain
// closes, and hears commands.
LRESULT CALLBACK FrameProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case kFrameRecordRequest: return reinterpret_cast<LRESULT>(&gFrame);
    case kMenuLoopEndedMessage:
      if (wParam == 1) menubar_Reset(window, gFrame.menuBar);
      return 0;
    case WM_COMMAND: gCommands.push_back(static_cast<UINT>(wParam)); return 0;
    default: return DefWindowProcA(window, message, wParam, lParam);
  }
}

LPARAM PointParam(int x, int y) { return static_cast<LPARAM>((static_cast<DWORD>(y & 0xFFFF) << 16) | (x & 0xFFFF)); }

class MenuBarTest : public guitest::SkinnedControlsTest {
 protected:
  void SetUp() override {
    SkinnedControlsTest::SetUp();
    displayhost::SetDisplays({{1, CGRectMake(0, 0, 1280, 800)}});
    menus_ = guitest::LoadMenusModule(Path());
    ASSERT_NE(menus_, nullptr) << "the MinGW tools could not build the module";
    tag_CWINSTDATA* defaults = cwInit();
    ASSERT_NE(defaults, nullptr);
    defaults->module = module_;
    cmFillSkinMenuLook(&defaults->menuLook, nullptr, true);
    ASSERT_TRUE(cwSetDefaults(nullptr, defaults));
    ASSERT_TRUE(cmMenuLibraryInit(instance_));
    gFrame = tag_CWDATA{};
    gCommands.clear();
    frame_ = ShownTopWindow("BarFrame", FrameProcedure, 500, 300);
    ASSERT_NE(frame_, nullptr);
    cwSetAppMainWindow(nullptr, frame_);
    bar_ = menubar_Create(frame_, menus_, kMenuId);
    ASSERT_NE(bar_, nullptr);
    gFrame.menuBar = bar_;
    const RECT area{4, 30, 496, 296};
    ASSERT_NE(menubar_SetRect(bar_, &area), nullptr);
  }
  void TearDown() override {
    carbonhost::SetMenuCreationFails(false);
    cmBuildNativeMenuBar(nullptr, nullptr, FALSE);
    gFrame.menuBar = nullptr;
    menubar_Destroy(bar_);
    cmMenuLibraryDestroy(instance_);
    if (IsWindow(frame_)) DestroyWindow(frame_);
    UnregisterClassA("BarFrame", nullptr);
    cwFree();
    if (menus_ != nullptr) FreeLibrary(menus_);
    carbonhost::ResetInputState();
    SkinnedControlsTest::TearDown();
  }
  // Menus open as skinned popups, as when no native menu can be made.
  static void SkinnedMenus() { carbonhost::SetMenuCreationFails(true); }
  static const tag_MENUDRAW& Look() { return cwInstData()->menuLook; }
  int RowHeight() const { return std::abs(Look().barBackground[1]->biHeight); }
  const CWMENURECT& ItemRect(int item) const { return bar_->menu->items[item].rect; }
  // The centre of the item in screen coordinates, offset by (dx, dy).
  LPARAM ScreenPoint(int item, int dx = 0, int dy = 0) const {
    RECT window{};
    GetWindowRect(frame_, &window);
    const CWMENURECT& rect = ItemRect(item);
    return PointParam(window.left + bar_->bar.left + (rect.left + rect.right) / 2 + dx,
                      window.top + bar_->bar.top + (rect.top + rect.bottom) / 2 + dy);
  }
  int Open() const { return bar_->menu->hotItem; }
  static tag_POPUPMENU* Record(HWND popup) { return reinterpret_cast<tag_POPUPMENU*>(GetWindowLongA(popup, 0)); }
  bool PopupShows(int item) const {
    const tag_POPUPMENU* record = bar_->openPopup != nullptr ? Record(bar_->openPopup) : nullptr;
    return record != nullptr && record->menu->items == bar_->menu->items[item].children &&
           (GetWindowLongA(bar_->openPopup, GWL_STYLE) & WS_VISIBLE) != 0;
  }
  // Sets the items' measured widths.
  void Widths(std::initializer_list<int> widths) {
    int index = 0;
    for (int width : widths) {
      bar_->menu->items[index++].rect = CWMENURECT{0, 0, static_cast<std::int16_t>(width), 20};
    }
  }

  HMODULE menus_ = nullptr;
  HWND frame_ = nullptr;
  _MENUBAR* bar_ = nullptr;
};

TEST_F(MenuBarTest, ItemsAreMeasuredByTheirTextsAndGivenTheirImages) {
  const int start = Look().barStartX;
  ASSERT_EQ(bar_->menu->count, 3);
  EXPECT_EQ(bar_->menu->hotItem, -1);
  EXPECT_EQ(bar_->window, frame_);
  EXPECT_EQ(ItemRect(kFile).left, start);
  for (int item = 0; item < 3; ++item) {
    SCOPED_TRACE(item);
    const tag_CWMENUNODE& node = bar_->menu->items[item];
    ASSERT_NE(node.image[0], nullptr);
    ASSERT_NE(node.image[1], nullptr);
    EXPECT_GT(node.image[0]->biWidth, 2 * start) << "the text's width with the offsets on both sides";
    EXPECT_EQ(node.image[0]->biWidth, node.image[1]->biWidth);
    EXPECT_EQ(node.rect.right - node.rect.left, node.image[0]->biWidth);
    EXPECT_EQ(node.rect.bottom - node.rect.top, RowHeight());
  }
  // "Jouer" is narrower than "Fichier"; the ampersands take no room.
  EXPECT_LT(bar_->menu->items[kPlay].image[0]->biWidth, bar_->menu->items[kFile].image[0]->biWidth);
  EXPECT_EQ(ItemRect(kEdit).left, ItemRect(kFile).right + Look().barItemGap);
  EXPECT_EQ(bar_->bar.left, 4);
  EXPECT_EQ(bar_->bar.top, 30);
  EXPECT_EQ(bar_->bar.right, 496);
  EXPECT_EQ(bar_->bar.bottom, 30 + RowHeight());
  ASSERT_NE(bar_->background, nullptr);
  EXPECT_EQ(bar_->background->biWidth, 492);
}

TEST_F(MenuBarTest, NarrowFramesWrapItemsIntoRowsAndHideItemsWiderThanTheBar) {
  const int h = RowHeight();
  struct Case {
    const char* name;
    int width, height;
    int answer;
    int rows;  // of the bar afterwards
    CWMENURECT items[3];
  };
  // Items 60, 80 and 50 wide from x = 6 with gaps of 4.
  const Case cases[] = {
      {"one row", 400, 200, 1, 1, {{6, 0, 66, 0}, {70, 0, 150, 0}, {154, 0, 204, 0}}},
      {"the third moves down", 150, 200, 1, 2, {{6, 0, 66, 0}, {70, 0, 150, 0}, {6, 1, 56, 1}}},
      {"one per row", 90, 200, 1, 3, {{6, 0, 66, 0}, {6, 1, 86, 1}, {6, 2, 56, 2}}},
      {"the widest is hidden", 70, 200, 1, 2, {{6, 0, 66, 0}, {0, -1, 80, -1}, {6, 1, 56, 1}}},
      {"rows that do not fit", 150, 30, 0, 1, {}},
  };
  for (const Case& each : cases) {
    SCOPED_TRACE(each.name);
    Widths({60, 80, 50});
    const RECT full{0, 0, 400, 200};
    ASSERT_EQ(sizeMenuBar(bar_, &Look(), &full, &bar_->bar), 1);
    Widths({60, 80, 50});
    const RECT area{10, 20, 10 + each.width, 20 + each.height};
    EXPECT_EQ(sizeMenuBar(bar_, &Look(), &area, &bar_->bar), each.answer);
    const int expectedWidth = each.answer == 1 ? each.width : 400;
    EXPECT_EQ(bar_->bar.right - bar_->bar.left, expectedWidth);
    EXPECT_EQ(bar_->bar.bottom - bar_->bar.top, each.rows * h) << "the menu bar's height";
    EXPECT_EQ(std::abs(bar_->background->biHeight), each.rows * h);
    if (each.answer == 0) continue;
    for (int item = 0; item < 3; ++item) {
      SCOPED_TRACE(item);
      const CWMENURECT& got = ItemRect(item);
      const CWMENURECT& want = each.items[item];
      EXPECT_EQ(got.left, want.left);
      EXPECT_EQ(got.right, want.right);
      if (want.top < 0) {
        EXPECT_EQ(got.top, 0);
        EXPECT_EQ(got.bottom, 0) << "hidden";
      } else {
        EXPECT_EQ(got.top, want.top * h);
        EXPECT_EQ(got.bottom, want.top * h + h);
      }
    }
  }
  // The same rectangle again keeps the background image.
  const RECT area{10, 20, 160, 220};
  sizeMenuBar(bar_, &Look(), &area, &bar_->bar);
  const BITMAPINFOHEADER* background = bar_->background;
  sizeMenuBar(bar_, &Look(), &area, &bar_->bar);
  EXPECT_EQ(bar_->background, background);
  EXPECT_EQ(sizeMenuBar(nullptr, &Look(), &area, &bar_->bar), 0);
  EXPECT_EQ(menubar_SetRect(bar_, nullptr), nullptr);
}

TEST_F(MenuBarTest, AHiddenItemTakesNoClicks) {
  SkinnedMenus();
  Widths({60, 80, 50});
  const RECT area{0, 30, 70, 200};
  menubar_SetRect(bar_, &area);
  RECT window{};
  GetWindowRect(frame_, &window);
  // Where the hidden item would start.
  EXPECT_EQ(menubar_OnMouseDown(frame_, bar_, PointParam(window.left + 10, window.top + 30)), 1) << "Fichier";
  EXPECT_EQ(Open(), kFile);
}

TEST_F(MenuBarTest, ThePaintedBarShowsTheOpenItemHot) {
  SkinnedMenus();
  Pump();
  const auto paintAndRead = [&](int x, int y) {
    menubar_NCPaint(nullptr, bar_);
    const HDC dc = GetWindowDC(frame_);
    const COLORREF colour = Wyndle::GetPixel(dc, bar_->bar.left + x, bar_->bar.top + y);
    ReleaseDC(frame_, dc);
    return colour;
  };
  // The bar's top row is lighter than the items' (normal: the face colour
  // throughout; hot: the selection colour).
  const CWMENURECT& edit = ItemRect(kEdit);
  const CWMENURECT& file = ItemRect(kFile);
  const int inside = edit.left + 2, gap = edit.left - 2, row = 0;
  const COLORREF normal = paintAndRead(inside, row);
  const COLORREF between = paintAndRead(gap, row);
  EXPECT_NE(normal, between) << "the item's image over the background";
  EXPECT_EQ(paintAndRead(file.left + 2, row), normal);
  ASSERT_EQ(menubar_OnMouseDown(frame_, bar_, ScreenPoint(kEdit)), 1);
  Pump();
  const COLORREF hot = paintAndRead(inside, row);
  EXPECT_NE(hot, normal) << "the open item's hot image";
  EXPECT_NE(hot, between);
  EXPECT_EQ(paintAndRead(gap, row), between);
  EXPECT_EQ(paintAndRead(file.left + 2, row), normal) << "the other items stay normal";
  const std::string shot = Path("menu_bar.png");
  EXPECT_EQ(wshost::SaveWindowPng(Wyndle::GetWindowRef(frame_), shot), 0);
  if (const char* out = std::getenv("QUORVIN_GOLDEN_OUT")) {
    std::filesystem::copy_file(shot, std::filesystem::path(out) / "menu_bar.png",
                               std::filesystem::copy_options::overwrite_existing);
  }
}

TEST_F(MenuBarTest, ClicksOpenSwitchAndCloseTheMenus) {
  SkinnedMenus();
  ASSERT_EQ(menubar_OnMouseDown(frame_, bar_, ScreenPoint(kFile)), 1);
  EXPECT_EQ(Open(), kFile);
  ASSERT_NE(bar_->openPopup, nullptr);
  EXPECT_TRUE(PopupShows(kFile));
  const HWND popup = bar_->openPopup;
  RECT placed{};
  GetWindowRect(popup, &placed);
  RECT window{};
  GetWindowRect(frame_, &window);
  EXPECT_EQ(placed.top, window.top + bar_->bar.top + ItemRect(kFile).bottom) << "below its item";
  // Another item: the same popup window shows its menu.
  EXPECT_EQ(menubar_OnMouseDown(frame_, bar_, ScreenPoint(kEdit)), 1);
  EXPECT_EQ(Open(), kEdit);
  EXPECT_EQ(bar_->openPopup, popup);
  EXPECT_TRUE(PopupShows(kEdit));
  // The open item again closes it.
  EXPECT_EQ(menubar_OnMouseDown(frame_, bar_, ScreenPoint(kEdit)), 0);
  EXPECT_EQ(Open(), -1);
  EXPECT_EQ(bar_->openPopup, nullptr);
  EXPECT_EQ(GetWindowLongA(popup, GWL_STYLE) & WS_VISIBLE, 0);
  // An item without a menu opens nothing and stays closed.
  EXPECT_EQ(menubar_OnMouseDown(frame_, bar_, ScreenPoint(kPlay)), 1);
  EXPECT_EQ(Open(), -1);
  // Beside every item: nothing opens.
  EXPECT_EQ(menubar_OnMouseDown(frame_, bar_, ScreenPoint(kPlay, 200)), 0);
  EXPECT_EQ(Open(), -1);
}

TEST_F(MenuBarTest, SmallMouseMovesAfterOpeningDoNotSwitch) {
  SkinnedMenus();
  // Pressed at Fichier's right edge, 1 pixel before the gap to Édition.
  const int toEdge = ItemRect(kFile).right - 1 - (ItemRect(kFile).left + ItemRect(kFile).right) / 2;
  const LPARAM press = ScreenPoint(kFile, toEdge);
  const int pressX = static_cast<std::int16_t>(press & 0xFFFF);
  const int pressY = static_cast<std::int16_t>(press >> 16);
  carbonhost::TranslateMouseInput(
      {carbonhost::MouseAction::kMoved, CGPoint{static_cast<float>(pressX), static_cast<float>(pressY)}, CGPoint{0, 0}});
  ASSERT_EQ(menubar_OnMouseDown(frame_, bar_, press), 1);
  ASSERT_EQ(bar_->cursor.x, pressX) << "the cursor position is kept when the menu opens";
  const int gap = Look().barItemGap;
  ASSERT_LE(gap + 1, kMenuBarJitter) << "Édition starts within the jitter";
  EXPECT_EQ(menubar_OnMouseMove(frame_, bar_, PointParam(pressX + gap + 1, pressY)), 1);
  EXPECT_EQ(Open(), kFile) << "5 pixels of jitter are ignored";
  EXPECT_EQ(menubar_OnMouseMove(frame_, bar_, PointParam(pressX + kMenuBarJitter + 1, pressY)), 0);
  EXPECT_EQ(Open(), kEdit);
  EXPECT_TRUE(PopupShows(kEdit));
  // Over the open item or beside every item: nothing.
  EXPECT_EQ(menubar_OnMouseMove(frame_, bar_, ScreenPoint(kEdit, 0, 1)), 1);
  EXPECT_EQ(menubar_OnMouseMove(frame_, bar_, ScreenPoint(kPlay, 300)), 1);
  EXPECT_EQ(Open(), kEdit);
  // Onto an item without a menu: no item stays open.
  EXPECT_EQ(menubar_OnMouseMove(frame_, bar_, ScreenPoint(kPlay)), 0);
  EXPECT_EQ(Open(), -1);
  EXPECT_EQ(bar_->openPopup, nullptr);
  // With no item open, moves do nothing.
  EXPECT_EQ(menubar_OnMouseMove(frame_, bar_, ScreenPoint(kFile)), 1);
  EXPECT_EQ(Open(), -1);
}

TEST_F(MenuBarTest, TheMenuKeyWithAnAccessKeyOpensItsMenu) {
  SkinnedMenus();
  EXPECT_EQ(menubar_OnMenuKey(frame_, bar_, 'x'), 0) << "no item has it";
  EXPECT_EQ(Open(), -1);
  EXPECT_EQ(menubar_OnMenuKey(frame_, bar_, 'D'), 1);
  EXPECT_EQ(Open(), kEdit);
  EXPECT_TRUE(PopupShows(kEdit));
  const HWND popup = bar_->openPopup;
  EXPECT_EQ(menubar_OnMenuKey(frame_, bar_, 'f'), 1) << "with a menu open nothing more happens";
  EXPECT_EQ(Open(), kEdit);
  EXPECT_EQ(bar_->openPopup, popup);
  // A chosen item reaches the frame as WM_COMMAND and the bar closes.
  SendMessageA(popup, WM_KEYDOWN, 'C', 0);  // A&B Copier
  Pump();
  EXPECT_EQ(gCommands, std::vector<UINT>{2001});
  EXPECT_EQ(Open(), -1);
  EXPECT_EQ(bar_->openPopup, nullptr);
}

TEST_F(MenuBarTest, AFrameOtherThanTheMainWindowOpensItsMenuAgainAfterAChoice) {
  SkinnedMenus();
  // The end of the menu loop goes to another window, so the bar is not
  // reset when the chain closes.
  const HWND main = ShownTopWindow("OtherMain", DefWindowProcA, 100, 100);
  cwSetAppMainWindow(nullptr, main);
  ASSERT_EQ(menubar_OnMouseDown(frame_, bar_, ScreenPoint(kEdit)), 1);
  SendMessageA(bar_->openPopup, WM_KEYDOWN, 'C', 0);
  Pump();
  EXPECT_EQ(gCommands, std::vector<UINT>{2001});
  EXPECT_EQ(Open(), kEdit) << "not told";
  // The popup window now serves a context menu.
  HCWMENU file = cmGetSubMenu(bar_->menu, kFile);
  const RECT at{300, 300, 300, 300};
  const HWND context = cmCreatePopup(file, &at, main, kPopupContextMenu);
  ASSERT_EQ(context, bar_->openPopup) << "the window is reused";
  cmDestroyPopup(context);
  // A click on the same item opens its menu again rather than closing it.
  EXPECT_EQ(menubar_OnMouseDown(frame_, bar_, ScreenPoint(kEdit)), 1);
  EXPECT_EQ(Open(), kEdit);
  EXPECT_TRUE(PopupShows(kEdit));
  cmDestroyPopup(bar_->openPopup);
  cwSetAppMainWindow(nullptr, frame_);
  DestroyWindow(main);
  UnregisterClassA("OtherMain", nullptr);
}

TEST_F(MenuBarTest, LeftAndRightInAPopupMoveAlongTheBar) {
  SkinnedMenus();
  ASSERT_EQ(menubar_OnMenuKey(frame_, bar_, 'f'), 1);
  HWND popup = bar_->openPopup;
  ASSERT_NE(popup, nullptr);
  SendMessageA(popup, WM_KEYDOWN, VK_DOWN, 0);  // Ouvrir..., a plain item
  SendMessageA(popup, WM_KEYDOWN, VK_RIGHT, 0);
  EXPECT_EQ(Open(), kEdit);
  EXPECT_TRUE(PopupShows(kEdit));
  SendMessageA(bar_->openPopup, WM_KEYDOWN, VK_LEFT, 0);
  EXPECT_EQ(Open(), kFile);
  EXPECT_TRUE(PopupShows(kFile));
  // Left from the first menu wraps to the last item, which has no menu: the
  // bar is left with nothing open.
  SendMessageA(bar_->openPopup, WM_KEYDOWN, VK_LEFT, 0);
  EXPECT_EQ(Open(), -1);
  // Stepping directly wraps both ways.
  EXPECT_EQ(menubar_ChangePopup(frame_, bar_, kPlay, 1), kFile);
  EXPECT_TRUE(PopupShows(kFile));
  EXPECT_EQ(menubar_ChangePopup(frame_, bar_, kFile, -1), kPlay);
  EXPECT_EQ(menubar_ChangePopup(frame_, bar_, kPlay, -1), kEdit);
  EXPECT_TRUE(PopupShows(kEdit));
  // Right on a submenu's item opens it instead.
  menubar_ChangePopup(frame_, bar_, kEdit, -1);
  popup = bar_->openPopup;
  SendMessageA(popup, WM_KEYDOWN, VK_DOWN, 0);
  SendMessageA(popup, WM_KEYDOWN, VK_DOWN, 0);  // Récents
  SendMessageA(popup, WM_KEYDOWN, VK_RIGHT, 0);
  EXPECT_EQ(Open(), kFile);
  ASSERT_NE(Record(popup)->child, nullptr);
  // Right on a plain item of the submenu leaves the whole chain for Édition.
  const HWND child = Record(popup)->child;
  SendMessageA(child, WM_KEYDOWN, VK_RIGHT, 0);  // selects Partie 1
  SendMessageA(child, WM_KEYDOWN, VK_RIGHT, 0);
  EXPECT_EQ(Open(), kEdit);
  EXPECT_TRUE(PopupShows(kEdit));
}

TEST_F(MenuBarTest, LeftAndRightInAContextMenuStayInIt) {
  HCWMENU edit = cmGetSubMenu(bar_->menu, kEdit);
  const RECT at{200, 200, 200, 200};
  const HWND popup = cmCreatePopup(edit, &at, frame_, kPopupContextMenu);
  ASSERT_NE(popup, nullptr);
  SendMessageA(popup, WM_KEYDOWN, VK_DOWN, 0);
  SendMessageA(popup, WM_KEYDOWN, VK_RIGHT, 0);
  SendMessageA(popup, WM_KEYDOWN, VK_LEFT, 0);
  EXPECT_EQ(Open(), -1);
  EXPECT_NE(GetWindowLongA(popup, 0), 0) << "still open";
  cmDestroyPopup(popup);
}

TEST_F(MenuBarTest, ADisabledBarIgnoresClicksAndKeys) {
  SkinnedMenus();
  EXPECT_EQ(cwEnableMenu(frame_, FALSE), 0) << "it was enabled";
  EXPECT_EQ(bar_->disabled, 1);
  EXPECT_EQ(menubar_OnMouseDown(frame_, bar_, ScreenPoint(kFile)), 0);
  EXPECT_EQ(menubar_OnMenuKey(frame_, bar_, 'f'), 0);
  EXPECT_EQ(menubar_ChangePopup(frame_, bar_, kFile, 1), 0);
  EXPECT_EQ(Open(), -1);
  EXPECT_EQ(bar_->openPopup, nullptr);
  EXPECT_EQ(cwEnableMenu(frame_, TRUE), 1);
  EXPECT_EQ(menubar_OnMouseDown(frame_, bar_, ScreenPoint(kFile)), 1);
  EXPECT_EQ(Open(), kFile);
}

TEST_F(MenuBarTest, ANativeMenuLeavesTheBarClosedWhenItIsDone) {
  // Queued before the menu shows: Escape dismisses it.
  carbonhost::TranslateKeyInput({carbonhost::KeyAction::kDown, 0x35});
  EXPECT_EQ(menubar_OnMouseDown(frame_, bar_, ScreenPoint(kEdit)), 1);
  EXPECT_EQ(Open(), -1);
  EXPECT_EQ(bar_->openPopup, nullptr);
  EXPECT_EQ(bar_->shownMenu, nullptr) << "the lent handle is freed";
}

TEST_F(MenuBarTest, SetMenuInstallsANewMenuAndAnswersTheOldOne) {
  HCWMENU replacement = cmCreatePopupMenu();
  HCWMENU game = cmCreatePopupMenu();
  cmAppendMenu(game, 0, 41, "&Nouvelle");
  cmAppendMenu(replacement, MF_POPUP, reinterpret_cast<UINT_PTR>(game), "&Partie");
  cmDestroySubMenu(game);
  HCWMENU original = cmGetMenu(frame_);
  ASSERT_EQ(original, bar_->menu);
  EXPECT_EQ(cmSetMenu(frame_, replacement), original);
  EXPECT_EQ(cmGetMenu(frame_), replacement);
  EXPECT_EQ(original->items[0].image[0], nullptr) << "the old menu's images are released";
  ASSERT_NE(replacement->items[0].image[0], nullptr);
  EXPECT_EQ(replacement->hotItem, -1);
  // The native bar now holds the new menu after the application's own.
  const auto& native = carbonhost::MenuBarMenus();
  ASSERT_FALSE(native.empty());
  EXPECT_EQ(CountMenuItems(native.back()), 1);
  EXPECT_EQ(CMenuUtilities::GetMenuItemProperty(native.back(), 1, kMenuPropertyTarget),
            reinterpret_cast<unsigned long>(frame_));
  // The disabled state carries over to the rebuilt bar.
  cwEnableMenu(frame_, FALSE);
  EXPECT_EQ(cmSetMenu(frame_, original), replacement);
  EXPECT_FALSE(IsMenuItemEnabled(carbonhost::MenuBarMenus().back(), 0));
  cmDestroyMenu(replacement);
  // Refused: null arguments, a window without a frame record.
  EXPECT_EQ(cmSetMenu(nullptr, original), nullptr);
  EXPECT_EQ(cmSetMenu(frame_, nullptr), nullptr);
  const HWND plain = ShownTopWindow("PlainWindow", DefWindowProcA, 100, 100);
  HCWMENU other = cmCreatePopupMenu();
  EXPECT_EQ(cmSetMenu(plain, other), nullptr);
  EXPECT_EQ(cmGetMenu(plain), nullptr);
  EXPECT_EQ(cmGetMenu(frame_), original);
  cmDestroyMenu(other);
  DestroyWindow(plain);
  UnregisterClassA("PlainWindow", nullptr);
}

TEST_F(MenuBarTest, CreationNeedsTheMenuResource) {
  EXPECT_EQ(menubar_Create(frame_, menus_, 999), nullptr);
  EXPECT_EQ(menubar_Create(frame_, menus_, 200), nullptr) << "an extended menu";
  EXPECT_EQ(menubar_Destroy(nullptr), 0);
  EXPECT_EQ(menubar_Reset(frame_, nullptr), nullptr);
  EXPECT_EQ(menubar_OnMouseDown(frame_, nullptr, 0), 0);
  EXPECT_EQ(menubar_OnMenuKey(frame_, nullptr, 'f'), 0);
  menubar_NCPaint(nullptr, nullptr);
  menubar_PaintItem(bar_, 7);
  menubar_PaintItem(bar_, -1);
}

}  // namespace
