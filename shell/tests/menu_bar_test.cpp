// The menu bar from the application's resources, and the readers of its
// resources.
#include "CQuorvinGame.h"
#include "MenuResources.h"
#include "Menus.h"
#include "shell_test_support.h"
#include "window_test_support.h"

namespace {

std::string Title(MenuRef menu) {
  CFStringRef title = nullptr;
  CopyMenuTitleAsCFString(menu, &title);
  const std::string text = CString(title, true).GetUTF8();
  return text;
}

class MenuBarTest : public wstest::WindowSystemTest {};

TEST_F(MenuBarTest, TheBarHoldsTheApplicationAndEditMenusWithoutTheQuitMenu) {
  CQuorvinGame game;
  ASSERT_EQ(game.InitialiseMenuBar(), 0);
  std::vector<std::string> titles;
  for (MenuRef menu : carbonhost::MenuBarMenus()) titles.push_back(Title(menu));
  const std::string appleLogo = CString("\xF0", 1, kCFStringEncodingMacRoman).GetUTF8();
  EXPECT_EQ(titles, (std::vector<std::string>{appleLogo, "Édition"}));
  MenuRef edit = GetMenuRef(130);
  ASSERT_NE(edit, nullptr);
  EXPECT_EQ(CountMenuItems(edit), 5);
  CFStringRef text = nullptr;
  CopyMenuItemTextAsCFString(GetMenuRef(128), 1, &text);
  EXPECT_EQ(CString(text, true).GetUTF8(), std::string("À propos de Quorvin…"));
  EXPECT_FALSE(IsMenuItemEnabled(GetMenuRef(128), 2));  // the separator
  EXPECT_EQ(GetMenuRef(132), nullptr);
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
  for (std::size_t cut = 0; cut < menu.size(); ++cut) {
    EXPECT_FALSE(shell::ReadMenuResource(menu.data(), cut)) << cut;
  }
  std::vector<std::uint8_t> overlong = menu;
  overlong.push_back(0);
  EXPECT_FALSE(shell::ReadMenuResource(overlong.data(), overlong.size()));

  const std::vector<std::uint8_t> bar = {0, 2, 0, 128, 0, 130};
  EXPECT_EQ(shell::ReadMenuBarResource(bar.data(), bar.size()), (std::vector<std::int16_t>{128, 130}));
  EXPECT_FALSE(shell::ReadMenuBarResource(bar.data(), 5));
  const std::vector<std::uint8_t> longer = {0, 1, 0, 128, 0, 130};
  EXPECT_FALSE(shell::ReadMenuBarResource(longer.data(), longer.size()));
}

}  // namespace
