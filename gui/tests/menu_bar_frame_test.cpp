// The in-frame menu bar in a real skinned frame (a child window) of the
// skin's look:
// cmSetMenu replacing the frame's menu (the frame laid out again and the
// native menu bar rebuilt after the application's own menu), cwEnableMenu
// disabling both bars, and a press on a bar item opening its menu, whose
// chosen item reaches the frame while the bar closes again.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "CMenuUtilities.h"
#include "Displays.h"
#include "HostInput.h"
#include "Menus.h"
#include "WinInput.h"
#include "WindowSystem.h"
#include "cmenu.h"
#include "cw_skin.h"
#include "cwframe.h"
#include "menu_bar.h"
#include "menu_test_support.h"
#include "pe_test_support.h"
#include "skinned_controls_test_support.h"

namespace {

std::vector<UINT> gCommands;

LRESULT CALLBACK FrameProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_COMMAND) gCommands.push_back(static_cast<UINT>(wParam));
  return cwDefWindowProc(window, message, wParam, lParam);
}

class FramedMenuBarTest : public guitest::SkinnedControlsTest {
 protected:
  void SetUp() override {
    SkinnedControlsTest::SetUp();
    displayhost::SetDisplays({{1, CGRectMake(0, 0, 1280, 800)}});
    wshost::RouteInputToWindows(true);
    menus_ = guitest::LoadMenusModule(Path());
    ASSERT_NE(menus_, nullptr) << "the MinGW tools could not build the module";
    tag_CWINSTDATA* defaults = cwInit();
    ASSERT_NE(defaults, nullptr);
    cwFillSkinDefaults(defaults, module_, nullptr);
    ASSERT_EQ(cwSetDefaults(module_, defaults), 1);
    ASSERT_TRUE(cmMenuLibraryInit(instance_));
    ASSERT_EQ(CreateNewMenu(128, 0, &application_), noErr);
    InsertMenu(application_, 0);
    WNDCLASSA record{};
    record.lpfnWndProc = FrameProcedure;
    record.lpszClassName = "MenuBarFrame";
    record.cbWndExtra = 8;
    ASSERT_NE(RegisterClassA(&record), 0);
    // The frame is a child of a plain window, whose client area it draws
    // its whole frame in.
    host_ = ShownTopWindow("MenuBarHost", DefWindowProcA, 500, 400);
    ASSERT_NE(host_, nullptr);
    create_ = tag_CWCREATEDATA{};
    create_.flags = kCwCreateMenuBar;
    create_.menus = tag_CWMENUDATA{100, 100, menus_};
    frame_ = cwCreateWindowEx(0, "MenuBarFrame", "Partie",
                              WS_CHILD | WS_VISIBLE | kCwStyleCreateData | kCwWsOverlappedWindow, 20, 20, 420, 300,
                              host_, nullptr, nullptr, &create_);
    ASSERT_NE(frame_, nullptr);
    cwSetAppMainWindow(nullptr, frame_);
    Pump();
    gCommands.clear();
  }
  void TearDown() override {
    carbonhost::SetMenuCreationFails(false);
    if (IsWindow(frame_)) DestroyWindow(frame_);
    if (IsWindow(host_)) DestroyWindow(host_);
    cmBuildNativeMenuBar(nullptr, nullptr, FALSE);
    DisposeMenu(application_);
    UnregisterClassA("MenuBarFrame", nullptr);
    UnregisterClassA("MenuBarHost", nullptr);
    cmMenuLibraryDestroy(instance_);
    cwFree();
    if (menus_ != nullptr) FreeLibrary(menus_);
    wshost::RouteInputToWindows(false);
    carbonhost::ResetInputState();
    SkinnedControlsTest::TearDown();
  }
  _MENUBAR* Bar() const { return cwFrameData(frame_)->menuBar; }
  RECT MenuSpot() const { return cwFrameData(frame_)->hotSpots[kHitMenu].rect; }
  // The item's centre on the screen.
  CGPoint ItemCentre(int item) const {
    RECT window{};
    GetWindowRect(frame_, &window);
    const CWMENURECT& rect = Bar()->menu->items[item].rect;
    return CGPoint{static_cast<float>(window.left + Bar()->bar.left + (rect.left + rect.right) / 2),
                   static_cast<float>(window.top + Bar()->bar.top + (rect.top + rect.bottom) / 2)};
  }
  void Press(CGPoint where) {
    for (auto action : {carbonhost::MouseAction::kMoved, carbonhost::MouseAction::kDown, carbonhost::MouseAction::kUp}) {
      carbonhost::TranslateMouseInput({action, where, CGPoint{0, 0}});
      Pump();
    }
  }
  static std::vector<std::string> NativeTitles() {
    std::vector<std::string> titles;
    for (MenuRef menu : carbonhost::MenuBarMenus()) {
      CFStringRef title = nullptr;
      CopyMenuTitleAsCFString(menu, &title);
      titles.push_back(title != nullptr ? CString(title, true).GetUTF8() : "");
    }
    return titles;
  }

  HMODULE menus_ = nullptr;
  MenuRef application_ = nullptr;
  tag_CWCREATEDATA create_{};
  HWND host_ = nullptr;
  HWND frame_ = nullptr;
};

TEST_F(FramedMenuBarTest, SetMenuReplacesTheFramesMenuAndRebuildsTheNativeBar) {
  HCWMENU original = cmGetMenu(frame_);
  ASSERT_NE(original, nullptr);
  const RECT before = MenuSpot();
  // A menu of one item as wide as the frame's bar allows, then a second
  // one that has to wrap: the frame's layout follows the new menu.
  HCWMENU replacement = cmCreatePopupMenu();
  for (const char* title : {"&Partie", "&Affichage", "&Options", "&Fenetres", "&Aide", "&Base de parties",
                            "&Entrainement", "&Tournoi"}) {
    HCWMENU items = cmCreatePopupMenu();
    cmAppendMenu(items, 0, 4000, "&Nouvelle");
    cmAppendMenu(replacement, MF_POPUP, reinterpret_cast<UINT_PTR>(items), title);
    cmDestroySubMenu(items);
  }
  EXPECT_EQ(cmSetMenu(frame_, replacement), original);
  EXPECT_EQ(cmGetMenu(frame_), replacement);
  const RECT after = MenuSpot();
  EXPECT_EQ(after.bottom - after.top, 2 * (before.bottom - before.top)) << "eight items take two rows";
  EXPECT_EQ(cwFrameData(frame_)->hotSpots[kHitClient].rect.top, after.bottom);
  EXPECT_EQ(NativeTitles(), (std::vector<std::string>{"", "Partie", "Affichage", "Options", "Fenetres", "Aide",
                                                      "Base de parties", "Entrainement", "Tournoi"}))
      << "the application's own menu first";
  EXPECT_EQ(carbonhost::MenuBarMenus().front(), application_);
  MenuRef game = carbonhost::MenuBarMenus().at(1);
  EXPECT_EQ(CMenuUtilities::GetMenuItemProperty(game, 1, kMenuPropertyCommand), 4000u);
  EXPECT_EQ(CMenuUtilities::GetMenuItemProperty(game, 1, kMenuPropertyTarget), reinterpret_cast<unsigned long>(frame_));
  // Back to the original: one row again; the caller destroys what it got.
  EXPECT_EQ(cmSetMenu(frame_, original), replacement);
  cmDestroyMenu(replacement);
  EXPECT_EQ(MenuSpot().bottom - MenuSpot().top, before.bottom - before.top);
  EXPECT_EQ(NativeTitles().size(), 4u);
}

TEST_F(FramedMenuBarTest, EnableMenuDisablesTheFramesBarAndTheNativeOne) {
  // Installed once, so that the native bar holds the frame's menus.
  HCWMENU created = cmGetMenu(frame_);
  ASSERT_EQ(cmSetMenu(frame_, cmLoadMenu(menus_, 100)), created);
  cmDestroyMenu(created);
  EXPECT_EQ(cwEnableMenu(frame_, FALSE), 0);
  EXPECT_EQ(Bar()->disabled, 1);
  EXPECT_FALSE(IsMenuItemEnabled(carbonhost::MenuBarMenus().at(1), 0));
  EXPECT_TRUE(IsMenuItemEnabled(application_, 0)) << "the application's own menu stays";
  carbonhost::SetMenuCreationFails(true);
  Press(ItemCentre(0));
  EXPECT_EQ(Bar()->menu->hotItem, -1) << "a disabled bar takes no clicks";
  EXPECT_EQ(cwEnableMenu(frame_, TRUE), 1);
  EXPECT_TRUE(IsMenuItemEnabled(carbonhost::MenuBarMenus().at(1), 0));
}

TEST_F(FramedMenuBarTest, APressOpensTheItemsMenuAndTheChosenItemReachesTheFrame) {
  carbonhost::SetMenuCreationFails(true);  // the skinned popups
  Press(ItemCentre(1));
  _MENUBAR* bar = Bar();
  ASSERT_EQ(bar->menu->hotItem, 1);
  ASSERT_NE(bar->openPopup, nullptr);
  const HWND popup = bar->openPopup;
  SendMessageA(popup, WM_KEYDOWN, 'C', 0);  // A&B Copier
  Pump();
  EXPECT_EQ(gCommands, std::vector<UINT>{2001});
  EXPECT_EQ(bar->menu->hotItem, -1) << "the frame reset its bar when the chain closed";
  EXPECT_EQ(bar->openPopup, nullptr);
}

}  // namespace
