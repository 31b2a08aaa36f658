// The custom menus on the native menus: accelerator texts as command keys,
// the native menu bar after the application's own menu, item states
// mirrored, and a press on a drawn title with a release on an item, a
// command key and a native context menu each reaching the target window as
// WM_COMMAND (through a command handler that reads the items' properties,
// as the shell's does).
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "CMenuUtilities.h"
#include "Displays.h"
#include "HostInput.h"
#include "MacWindows.h"
#include "WindowSystem.h"
#include "cmenu.h"
#include "cwframe.h"
#include "menu_bar.h"
#include "menu_test_support.h"
#include "pe_test_support.h"
#include "skinned_controls_test_support.h"
#include "window_system_internal.h"

namespace {

// Follows menus from their accelerator texts to the WM_COMMAND that a choice sends. The fixture
// loads a menu resource, makes a target window and puts the application's own menu on the bar; a
// test then builds the native menus and feeds in mouse and key input. Pump lets the queued input
// be tracked, the command handler sends the chosen id, and TargetProcedure collects it in
// gCommands. Bar index 0 is the application's menu, so the loaded menus start at 1.
TEST(MenuTitles, AcceleratorsBecomeCommandKeys) {
  struct Case {
    const char* text;
    const char* title;
    unsigned long key;
    unsigned char modifiers;
  };
  // Letters and named keys become Mac virtual key codes: O is 0x1F, H is 0x04, Tab is 0x30.
  // Modifiers of 0 mean Command alone, which is what Ctrl turns into; Alt gives 0x0A, Option (2)
  // plus no Command (8). "?" is kept as a character, 0x3F with 0x10000 added to tell it from a key
  // code. Ctrl+Shift+S gets no key at all, and key 0 is also the code of the letter A.
  const Case cases[] = {
      {"Open...\tCtrl+O", "Open...", 0x1F, 0},
      {"&Hint\tAlt+H", "Hint", 0x04, 0x0A},
      {"Letter\tA", "Letter", 0x00, 0},
      {"Save As\tCtrl+Shift+S", "Save As", 0, 0},
      {"Help\t?", "Help", 0x1003F, 0},
      {"Save && Exit", "Save  Exit", 0, 0},
      {"&Next\tctrl+tab", "Next", 0x30, 0},
      {"Go\tF15", "Go", 0x71, 0},
      {"Plain", "Plain", 0, 0},
  };
  for (const Case& c : cases) {
    CString title;
    // Both outputs start at 99, which no case expects, so a value the parser fails to write shows
    // up even where 0 is right.
    unsigned long key = 99;
    unsigned char modifiers = 99;
    ParseMenuTitle(CString(c.text), title, key, modifiers);
    EXPECT_STREQ(title.GetUTF8(), c.title) << c.text;
    EXPECT_EQ(key, c.key) << c.text;
    EXPECT_EQ(modifiers, c.modifiers) << c.text;
  }
}

// The commands the target received, in order of arrival. It outlives a single test, so SetUp
// empties it.
std::vector<UINT> gCommands;
// The target stands for a skinned frame with a menu bar: it answers the
// frame-record request with a record whose bar keeps the disabled flag.
_MENUBAR gTargetBar{};
tag_CWDATA gTargetFrame{};

LRESULT CALLBACK TargetProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_COMMAND) {
    // The whole wParam is kept, so a nonzero high word would make the comparison with a plain
    // command id fail.
    gCommands.push_back(static_cast<UINT>(wParam));
    return 0;
  }
  // The record is a global, so the pointer handed out stays valid after this call returns.
  if (message == kFrameRecordRequest) return reinterpret_cast<LRESULT>(&gTargetFrame);
  return DefWindowProcA(window, message, wParam, lParam);
}

std::string TitleOf(MenuRef menu) {
  CFStringRef title = nullptr;
  // On an error the title was never set; an empty string then fails the caller's comparison.
  if (CopyMenuTitleAsCFString(menu, &title) != noErr) return {};
  return CString(title, true).GetUTF8();
}

std::string TextOf(MenuRef menu, MenuItemIndex item) {
  CFStringRef text = nullptr;
  if (CopyMenuItemTextAsCFString(menu, item, &text) != noErr) return {};
  return CString(text, true).GetUTF8();
}

// The menus of modules/menus.rc on the native menu bar, sending to a
// window of the test; the application's own menu (128) first.
class NativeMenuTest : public guitest::SkinnedControlsTest {
 protected:
  void SetUp() override {
    SkinnedControlsTest::SetUp();
    // The tests rely on this screen: 1280 is the row length when a pixel is looked up, and all
    // mouse positions lie within 1280 by 800.
    displayhost::SetDisplays({{1, CGRectMake(0, 0, 1280, 800)}});
    wshost::RouteInputToWindows(true);
    menus_ = guitest::LoadMenusModule(Path());
    ASSERT_NE(menus_, nullptr) << "the MinGW tools could not build the module";
    menu_ = cmLoadMenu(menus_, 100);
    ASSERT_NE(menu_, nullptr);
    ASSERT_NE(cwInit(), nullptr);
    WNDCLASSA record{};
    record.lpfnWndProc = TargetProcedure;
    record.lpszClassName = "MenuTarget";
    RegisterClassA(&record);
    target_ = CreateWindowExA(0, "MenuTarget", "Target", WS_VISIBLE, 300, 300, 200, 100, nullptr, nullptr, nullptr,
                              nullptr);
    ASSERT_NE(target_, nullptr);
    // Needs the finished window, so it comes after the creation check.
    cwSetAppMainWindow(nullptr, target_);
    ASSERT_EQ(CreateNewMenu(128, 0, &application_), noErr);
    SetMenuTitleWithCFString(application_, CFSTR("Quorvin"));
    // A beforeID of 0 puts the menu behind all those present; on the still empty bar that makes it
    // the first.
    InsertMenu(application_, 0);
    static const EventTypeSpec kCommand[] = {{kEventClassCommand, kEventCommandProcess}};
    InstallEventHandler(GetApplicationEventTarget(), &guitest::MenuCommandHandler, 1, kCommand, nullptr, &handler_);
    // The globals are reset here so that commands or a disabled flag from an earlier test cannot
    // leak in. The frame record must point at the bar again after being cleared.
    gCommands.clear();
    gTargetBar = _MENUBAR{};
    gTargetFrame = tag_CWDATA{};
    gTargetFrame.menuBar = &gTargetBar;
  }
  // Runs even when a check in SetUp failed, hence the tests for a handler, window or module that
  // was never made. The menu is destroyed while the module it was loaded from is still present,
  // and the input state is reset so that no held key or button reaches the next test.
  void TearDown() override {
    if (handler_ != nullptr) RemoveEventHandler(handler_);
    DisposeMenu(application_);
    cmBuildNativeMenuBar(nullptr, nullptr, FALSE);  // the built menus go
    if (IsWindow(target_)) DestroyWindow(target_);
    UnregisterClassA("MenuTarget", nullptr);
    cmDestroyMenu(menu_);
    cwFree();
    if (menus_ != nullptr) FreeLibrary(menus_);
    wshost::RouteInputToWindows(false);
    carbonhost::ResetInputState();
    SkinnedControlsTest::TearDown();
  }
  // at() throws on a missing menu, so a bar that was built too short ends the test instead of
  // reading past the list.
  MenuRef BarMenu(std::size_t index) const { return carbonhost::MenuBarMenus().at(index); }
  static void Mouse(carbonhost::MouseAction action, float x, float y) {
    carbonhost::TranslateMouseInput({action, CGPoint{x, y}, CGPoint{0, 0}});
  }
  static void Key(carbonhost::KeyAction action, std::uint16_t code) { carbonhost::TranslateKeyInput({action, code}); }
  // The middle of the bar title's span.
  static float TitleX(std::size_t index) {
    const auto spans = wshost::MenuBarTitleSpans();
    return (spans.at(index).first + spans.at(index).second) / 2.0f;
  }

  HMODULE menus_ = nullptr;
  HCWMENU menu_ = nullptr;
  HWND target_ = nullptr;
  MenuRef application_ = nullptr;
  EventHandlerRef handler_ = nullptr;
};

TEST_F(NativeMenuTest, TheBarFollowsTheApplicationsOwnMenu) {
  cmBuildNativeMenuBar(menu_, target_, FALSE);
  std::vector<std::string> titles;
  for (MenuRef menu : carbonhost::MenuBarMenus()) titles.push_back(TitleOf(menu));
  // The literal is split after \x89 because the d of "dition" is a hex digit and would be read as
  // part of the escape.
  EXPECT_EQ(titles, (std::vector<std::string>{"Quorvin", "Fichier", "\xC3\x89" "dition", "Jouer"}));
  MenuRef file = BarMenu(1);
  // Carbon counts menu items from 1, so the four are items 1 to 4, with the separator as item 2.
  ASSERT_EQ(CountMenuItems(file), 4);
  EXPECT_EQ(TextOf(file, 1), "Ouvrir...");
  EXPECT_EQ(CMenuUtilities::GetMenuItemProperty(file, 1, kMenuPropertyCommand), 1001u);
  EXPECT_EQ(CMenuUtilities::GetMenuItemProperty(file, 1, kMenuPropertyTarget), reinterpret_cast<unsigned long>(target_));
  std::uint16_t key = 0;
  // The third argument asks for the virtual key code; with false, as further down, the call
  // returns the character instead.
  GetMenuItemCommandKey(file, 1, true, &key);
  EXPECT_EQ(key, 0x1F);
  EXPECT_TRUE(IsMenuItemSeparator(file, 2));
  EXPECT_EQ(CMenuUtilities::GetMenuItemProperty(file, 2, kMenuPropertyCommand), 0u) << "id 0: no properties";
  EXPECT_EQ(TextOf(file, 4), "Enregistrer  Quitter");
  // Three popups deep: Récents > Plus > Encore > Partie 3 (greyed).
  MenuRef recent = nullptr, more = nullptr, again = nullptr;
  GetMenuItemHierarchicalMenu(file, 3, &recent);
  ASSERT_NE(recent, nullptr);
  EXPECT_EQ(TitleOf(recent), "R\xC3\xA9" "cents");
  GetMenuItemHierarchicalMenu(recent, 2, &more);
  ASSERT_NE(more, nullptr);
  std::uint16_t mark = noMark;
  GetItemMark(more, 1, &mark);
  EXPECT_EQ(mark, checkMark) << "Partie 2 is checked";
  GetMenuItemHierarchicalMenu(more, 2, &again);
  ASSERT_NE(again, nullptr);
  EXPECT_FALSE(IsMenuItemEnabled(again, 1)) << "Partie 3 is greyed";
  MenuRef edit = BarMenu(2);
  std::uint8_t modifiers = 0;
  GetMenuItemCommandKey(edit, 2, true, &key);
  GetMenuItemModifiers(edit, 2, &modifiers);
  EXPECT_EQ(key, 0x04);
  EXPECT_EQ(modifiers, kMenuAltModifiers);
  GetMenuItemCommandKey(edit, 3, false, &key);
  EXPECT_EQ(key, '?') << "a character, not a virtual key";
  // Building again replaces the menus and keeps the application's first.
  cmBuildNativeMenuBar(menu_, target_, FALSE);
  // The application's menu plus the three loaded ones. Seven would mean that the second build
  // added to the first.
  ASSERT_EQ(carbonhost::MenuBarMenus().size(), 4u);
  EXPECT_EQ(BarMenu(0), application_);
}

TEST_F(NativeMenuTest, ItemStatesAndTheDisabledBarAreMirrored) {
  cmBuildNativeMenuBar(menu_, target_, FALSE);
  MenuRef file = BarMenu(1);
  MenuRef edit = BarMenu(2);
  // Items are named by command id from the root menu, without saying which submenu holds them. The
  // change must reach the native item without a rebuild.
  cmCheckMenuItem(menu_, 1001, MF_CHECKED);
  std::uint16_t mark = noMark;
  GetItemMark(file, 1, &mark);
  EXPECT_EQ(mark, checkMark);
  cmEnableMenuItem(menu_, 2001, MF_GRAYED);
  EXPECT_FALSE(IsMenuItemEnabled(edit, 1));
  cmEnableMenuItem(menu_, 2002, MF_ENABLED);
  EXPECT_TRUE(IsMenuItemEnabled(edit, 2));
  // The return value is the former disabled flag: 0 for a bar that was enabled, then 1 when it is
  // switched on again below.
  EXPECT_EQ(cwEnableMenu(target_, FALSE), 0) << "it was enabled";
  EXPECT_EQ(gTargetBar.disabled, 1) << "the frame's menu bar is disabled";
  // Item 0 stands for the menu as a whole, so disabling it leaves the states of the single items
  // untouched.
  EXPECT_FALSE(IsMenuItemEnabled(file, 0));
  EXPECT_FALSE(IsMenuItemEnabled(edit, 0));
  EXPECT_TRUE(IsMenuItemEnabled(application_, 0)) << "the application's menu stays";
  // Item 2002 was enabled above. Changing its check mark while the bar is off must not make it
  // look enabled.
  cmCheckMenuItem(menu_, 2002, MF_CHECKED);
  EXPECT_FALSE(IsMenuItemEnabled(edit, 2)) << "an item of a disabled bar shows disabled";
  EXPECT_EQ(cwEnableMenu(target_, TRUE), 1);
  EXPECT_EQ(gTargetBar.disabled, 0);
  EXPECT_TRUE(IsMenuItemEnabled(edit, 0));
  EXPECT_EQ(cwEnableMenu(nullptr, TRUE), 0);
  EXPECT_EQ(cwEnableMenu(reinterpret_cast<HWND>(0x1234), TRUE), 0) << "no window, no frame record";
  // Rebuilding while disabled disables the new menus as a whole.
  cwEnableMenu(target_, FALSE);
  cmBuildNativeMenuBar(menu_, target_, TRUE);
  // The menu is fetched again because file and edit belong to the menus that the rebuild replaced.
  EXPECT_FALSE(IsMenuItemEnabled(BarMenu(1), 0));
}

TEST_F(NativeMenuTest, APressOnATitleAndAReleaseOnAnItemSendTheCommand) {
  cmBuildNativeMenuBar(menu_, target_, FALSE);
  const float x = TitleX(1);
  // Ouvrir... is the first row below the bar: 22 + 2 + 9.
  Mouse(carbonhost::MouseAction::kDown, x, 11);
  // The whole gesture is queued before Pump runs, and menu tracking then takes the events from the
  // queue.
  Mouse(carbonhost::MouseAction::kMoved, x, 33);
  Mouse(carbonhost::MouseAction::kUp, x, 33);
  Pump();
  EXPECT_EQ(gCommands, std::vector<UINT>{1001});
  // A release on the separator chooses nothing; the next click on an item does.
  gCommands.clear();
  Mouse(carbonhost::MouseAction::kDown, x, 11);
  // 22 for the bar, 2 for the margin, 18 for the first row and 4 into a separator 8 high: y = 46.
  // The menu stays open after this release.
  Mouse(carbonhost::MouseAction::kUp, x, 22 + 2 + 18 + 4);
  // y = 22 + 2 + 18 + 8 + 18 + 9 = 77 is the middle of the fourth item, past the separator and the
  // third row. Press and release both fall on it, in the menu that is already open.
  Mouse(carbonhost::MouseAction::kDown, x, 22 + 2 + 18 + 8 + 18 + 9);
  Mouse(carbonhost::MouseAction::kUp, x, 22 + 2 + 18 + 8 + 18 + 9);
  Pump();
  EXPECT_EQ(gCommands, std::vector<UINT>{1002});
  // A click elsewhere dismisses the menu.
  gCommands.clear();
  // A press and release on the title itself leaves the menu open, so the click far away at 900,600
  // is the one that closes it.
  Mouse(carbonhost::MouseAction::kDown, x, 11);
  Mouse(carbonhost::MouseAction::kUp, x, 11);
  Mouse(carbonhost::MouseAction::kDown, 900, 600);
  Mouse(carbonhost::MouseAction::kUp, 900, 600);
  Pump();
  EXPECT_TRUE(gCommands.empty());
}

TEST_F(NativeMenuTest, TheCommandKeyChoosesTheItem) {
  constexpr std::uint16_t kCommand = 55, kOption = 58, kKeyO = 0x1F, kKeyH = 0x04;
  // Set before the native menus exist, so the build has to carry the state over; a disabled item
  // would not answer its key.
  cmEnableMenuItem(menu_, 2002, MF_ENABLED);
  cmBuildNativeMenuBar(menu_, target_, FALSE);
  Key(carbonhost::KeyAction::kDown, kCommand);
  Key(carbonhost::KeyAction::kDown, kKeyO);
  Key(carbonhost::KeyAction::kUp, kKeyO);
  Key(carbonhost::KeyAction::kUp, kCommand);
  Key(carbonhost::KeyAction::kDown, kOption);
  Key(carbonhost::KeyAction::kDown, kKeyH);
  Key(carbonhost::KeyAction::kUp, kKeyH);
  Key(carbonhost::KeyAction::kUp, kOption);
  Key(carbonhost::KeyAction::kDown, kKeyO);  // no Command: no menu key
  Key(carbonhost::KeyAction::kUp, kKeyO);
  Pump();
  // Command+O gives 1001 and Option+H gives 2002. The O pressed without a modifier adds nothing.
  EXPECT_EQ(gCommands, (std::vector<UINT>{1001, 2002}));
  // A disabled bar takes no command keys.
  gCommands.clear();
  cwEnableMenu(target_, FALSE);
  Key(carbonhost::KeyAction::kDown, kCommand);
  Key(carbonhost::KeyAction::kDown, kKeyO);
  Key(carbonhost::KeyAction::kUp, kKeyO);
  Key(carbonhost::KeyAction::kUp, kCommand);
  Pump();
  EXPECT_TRUE(gCommands.empty());
}

TEST_F(NativeMenuTest, AContextMenuIsOfferedNatively) {
  // Submenus count from 0, so 1 is the second menu on the bar, the one with the 2001 to 2003
  // items.
  HCWMENU edit = cmGetSubMenu(menu_, 1);
  ASSERT_NE(edit, nullptr);
  const RECT at{500, 400, 500, 400};
  // Queued before the menu shows: onto the third row (Aide), released there.
  Mouse(carbonhost::MouseAction::kMoved, 520, 400 + 2 + 36 + 9);
  Mouse(carbonhost::MouseAction::kUp, 520, 400 + 2 + 36 + 9);
  LONG result = 0;
  EXPECT_EQ(cmTrackPopupMenu(edit, &at, target_, kPopupContextMenu, &result), nullptr);
  // The high word names the root context menu and the low word the chosen item, 3. The command
  // itself arrives separately, after Pump.
  EXPECT_EQ(result, (kContextMenuRootId << 16) | 3);
  Pump();
  EXPECT_EQ(gCommands, std::vector<UINT>{2003});
  EXPECT_EQ(menu_->items[1].children[0].nativeMenu, nullptr) << "the temporary menus are forgotten";
  // Escape dismisses it without an answer.
  Key(carbonhost::KeyAction::kDown, 0x35);
  result = 0;
  cmTrackPopupMenu(edit, &at, target_, kPopupContextMenu, &result);
  EXPECT_EQ(result, 0);
  cmDestroySubMenu(edit);
}

// Runs the steps one by one from zero-delay timers while a menu tracks the
// mouse.
class Script {
 public:
  // Arming starts no step by itself; the steps run once the event loop does. The timer keeps this
  // object's address, so a Script must stay where it is until its destructor has removed the
  // timer.
  explicit Script(std::vector<std::function<void()>> steps) : steps_(std::move(steps)) { Arm(); }
  ~Script() {
    if (timer_ != nullptr) RemoveEventLoopTimer(timer_);
  }

 private:
  // Runs one step per firing and then rearms the timer, since an interval of 0 makes it fire just
  // once. With two steps the first firing leaves next_ at 1 and rearms, the second leaves it at 2
  // and stops. next_ advances before the step is called, so a step that runs the event loop itself
  // would not be started again.
  static void Fire(EventLoopTimerRef, void* data) {
    auto* script = static_cast<Script*>(data);
    if (script->next_ < script->steps_.size()) script->steps_[script->next_++]();
    if (script->next_ < script->steps_.size()) SetEventLoopTimerNextFireTime(script->timer_, 0);
  }
  void Arm() { InstallEventLoopTimer(GetCurrentEventLoop(), 0, 0, &Script::Fire, this, &timer_); }

  std::vector<std::function<void()>> steps_;
  std::size_t next_ = 0;
  EventLoopTimerRef timer_ = nullptr;
};

// Drawn menus appear as windows of the help class, so this counts each visible window of that
// class, whatever opened it.
int VisibleMenus() {
  int count = 0;
  for (WindowRef window = GetFrontWindowOfClass(kHelpWindowClass, true); window != nullptr;
       window = GetNextWindowOfClass(window, kHelpWindowClass, true)) {
    ++count;
  }
  return count;
}

TEST_F(NativeMenuTest, APulledDownMenuWithItsSubmenuOpen) {
  cmBuildNativeMenuBar(menu_, target_, FALSE);
  const float x = TitleX(1);
  const float recentY = 22 + 2 + 18 + 8 + 9;  // Récents, after Ouvrir and the separator
  int menusShown = 0;
  std::uint32_t highlight = 0;
  const std::string shot = Path("pulled-down.png");
  // Moving and looking are separate steps so that the tracking loop can handle the move and open
  // the submenu in between. The second step ends with Escape, without which the tracking would go
  // on waiting for input.
  Script script({[&] { Mouse(carbonhost::MouseAction::kMoved, x, recentY); },
                 [&] {
                   menusShown = VisibleMenus();
                   const int left = wshost::MenuBarTitleSpans().at(1).first + 3;  // inside the row, before its text
                   // Pixels lie row after row, 1280 to a row, so the index is 59 * 1280 + left.
                   highlight = wshost::ScreenPixels()[static_cast<int>(recentY) * 1280 + left];
                   wshost::SaveScreenPng(shot);
                   Key(carbonhost::KeyAction::kDown, 0x35);  // Escape
                 }});
  Mouse(carbonhost::MouseAction::kDown, x, 11);
  Pump();
  EXPECT_EQ(menusShown, 2) << "the menu and its submenu";
  // The mask drops the top byte and leaves only the 24 colour bits for the comparison.
  EXPECT_EQ(highlight & 0xFFFFFF, 0x2E59B8u) << "the Récents row is marked";
  EXPECT_TRUE(std::filesystem::exists(shot));
  EXPECT_EQ(VisibleMenus(), 0) << "Escape closed them";
  EXPECT_TRUE(gCommands.empty());
  // With the variable set, the picture is copied to the directory it names, which must already
  // exist. Without overwrite_existing, copy_file would throw on the second run.
  if (const char* out = std::getenv("QUORVIN_GOLDEN_OUT")) {
    std::filesystem::copy_file(shot, std::filesystem::path(out) / "pulled-down.png",
                               std::filesystem::copy_options::overwrite_existing);
  }
}

}  // namespace
