// The menu bar from the application's resources, and the readers of its
// resources.
#include "CQuorvinGame.h"
#include "MenuResources.h"
#include "Menus.h"
#include "shell_test_support.h"
#include "window_test_support.h"

namespace {

// Builds the menu bar through the game and reads it back with the menu calls, then feeds byte
// arrays straight to the resource readers. The menus outlive the game object's call, so each bar
// test disposes of those it made. The reader test needs neither the game nor the window system and
// therefore stands outside the fixture.
std::string Title(MenuRef menu) {
  CFStringRef title = nullptr;
  CopyMenuTitleAsCFString(menu, &title);
  const std::string text = CString(title, true).GetUTF8();
  return text;
}

class MenuBarTest : public wstest::WindowSystemTest {};

// The items of the bar: their texts, commands and key equivalents; "-"
// items are separators.
TEST_F(MenuBarTest, TheBarHoldsTheApplicationAndEditMenusWithoutTheQuitMenu) {
  CQuorvinGame game;
  ASSERT_EQ(game.InitialiseMenuBar(), 0);
  std::vector<std::string> titles;
  for (MenuRef menu : carbonhost::MenuBarMenus()) titles.push_back(Title(menu));
  EXPECT_EQ(titles, (std::vector<std::string>{"Quorvin", "Édition"}));
  EXPECT_EQ(GetMenuRef(132), nullptr);
  const struct {
    MenuID menu;
    MenuItemIndex item;
    const char* text;
    MenuCommand command;
    std::uint16_t key;
  } items[] = {{128, 1, "À propos de Quorvin…", kHICommandAbout, 0}, {128, 2, "", 0, 0},
               {128, 3, "Quitter Quorvin", kHICommandQuit, 'Q'},     {130, 1, "Annuler", kHICommandUndo, 'Z'},
               {130, 2, "", 0, 0},                                   {130, 3, "Couper", kHICommandCut, 'X'},
               {130, 4, "Copier", kHICommandCopy, 'C'},              {130, 5, "Coller", kHICommandPaste, 'V'}};
  // Each row is looked up by menu ID and by an item number that counts from 1. A command of 0
  // marks a separator in this table, and the last check in the loop relies on that.
  for (const auto& item : items) {
    SCOPED_TRACE(item.text);
    MenuRef menu = GetMenuRef(item.menu);
    ASSERT_NE(menu, nullptr);
    CFStringRef text = nullptr;
    ASSERT_EQ(CopyMenuItemTextAsCFString(menu, item.item, &text), noErr);
    EXPECT_EQ(CString(text, true).GetUTF8(), std::string(item.text));
    MenuCommand command = 0;
    GetMenuItemCommandID(menu, item.item, &command);
    EXPECT_EQ(command, item.command);
    std::uint16_t key = 0;
    // The false asks for the key equivalent as a character, not as a virtual key code, so it can
    // be compared with 'Q' or 'Z'.
    GetMenuItemCommandKey(menu, item.item, false, &key);
    EXPECT_EQ(key, item.key);
    EXPECT_EQ(IsMenuItemSeparator(menu, item.item), item.command == 0);
  }
  EXPECT_EQ(CountMenuItems(GetMenuRef(130)), 5);
  // The loop runs over a copy of the list, so disposing of a menu cannot disturb the iteration.
  const std::vector<MenuRef> made = carbonhost::MenuBarMenus();
  for (MenuRef menu : made) DisposeMenu(menu);
}

// A second start in one process builds the bar again; the menus of the
// first are disposed of, not left behind unlisted (the leak checker of the
// sanitizing build sees them).
TEST_F(MenuBarTest, ASecondBarReplacesTheMenusOfTheFirst) {
  CQuorvinGame game;
  ASSERT_EQ(game.InitialiseMenuBar(), 0);
  ASSERT_EQ(game.InitialiseMenuBar(), 0);
  const std::vector<MenuRef> made = carbonhost::MenuBarMenus();
  // Two menus and not four: the second call must not add to the bar of the first.
  EXPECT_EQ(made.size(), 2u);
  for (MenuRef menu : made) DisposeMenu(menu);
}

TEST(MenuResources, CutOrOverlongResourcesReadAsMissing) {
  const std::vector<std::uint8_t> menu = {0, 132, 0, 0, 0, 0, 0, 0, 0, 0, 0x7F, 0xFF, 0xFF, 0xFB, 3, 'F', 'i', 'l',
                                          4, 'O', 'p', 'e', 'n', 0, 'O', 0, 0, 1, '-', 0, 0, 0, 0, 0};
  const auto read = shell::ReadMenuResource(menu.data(), menu.size());
  ASSERT_TRUE(read);
  EXPECT_EQ(read->id, 132);
  EXPECT_EQ(read->title, "Fil");
  ASSERT_EQ(read->items.size(), 2u);
  EXPECT_EQ(read->items[0].key, 'O');
  EXPECT_FALSE(read->items[1].enabled);
  // Tries each shorter length from 0 up to one byte less than the whole, so no cut point may yield
  // a half-read menu. The extra byte added afterwards shows that the length must match exactly.
  for (std::size_t cut = 0; cut < menu.size(); ++cut) {
    EXPECT_FALSE(shell::ReadMenuResource(menu.data(), cut)) << cut;
  }
  std::vector<std::uint8_t> overlong = menu;
  overlong.push_back(0);
  EXPECT_FALSE(shell::ReadMenuResource(overlong.data(), overlong.size()));

  const std::vector<std::uint8_t> bar = {0, 2, 0, 128, 0, 130};
  EXPECT_EQ(shell::ReadMenuBarResource(bar.data(), bar.size()), (std::vector<std::int16_t>{128, 130}));
  EXPECT_FALSE(shell::ReadMenuBarResource(bar.data(), 5));
  // The leading count must agree with the IDs that follow: 2 with two IDs reads as 128 and 130,
  // while 1 with two IDs is refused.
  const std::vector<std::uint8_t> longer = {0, 1, 0, 128, 0, 130};
  EXPECT_FALSE(shell::ReadMenuBarResource(longer.data(), longer.size()));
}

}  // namespace
