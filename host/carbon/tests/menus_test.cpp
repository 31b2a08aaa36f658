// The Menu Manager's items: attributes, command keys and modifiers,
// submenus with their references, menus by id, the menu bar's order, a
// command search over the bar's submenus, and key presses matched against
// the command keys.
#include <gtest/gtest.h>

#include "Menus.h"

namespace {

// Keeps the menus made through Make so that TearDown can dispose of them. A menu that a test
// releases itself must not come from Make, or it would be released twice.
class MenusTest : public ::testing::Test {
 protected:
  void TearDown() override {
    // The bar is emptied first, so that it no longer lists the menus when they are disposed of.
    ClearMenuBar();
    for (MenuRef menu : made_) DisposeMenu(menu);
  }
  MenuRef Make(MenuID id) {
    MenuRef menu = nullptr;
    EXPECT_EQ(CreateNewMenu(id, 0, &menu), noErr);
    made_.push_back(menu);
    return menu;
  }
  // Returns the new item's index, counted from 1; 0 means that the call set none.
  static MenuItemIndex Append(MenuRef menu, MenuCommand command, MenuItemAttributes attributes = 0) {
    MenuItemIndex index = 0;
    AppendMenuItemTextWithCFString(menu, CFSTR("Item"), attributes, command, &index);
    return index;
  }
  std::vector<MenuRef> made_;
};

TEST_F(MenusTest, AttributesKeysAndModifiersStayWithTheItem) {
  MenuRef menu = Make(1);
  const MenuItemIndex plain = Append(menu, 0x6F70656E);
  const MenuItemIndex disabled = Append(menu, 0x68696E74, kMenuItemAttrDisabled);
  const MenuItemIndex separator = Append(menu, 0, kMenuItemAttrSeparator);
  EXPECT_TRUE(IsMenuItemEnabled(menu, plain));
  EXPECT_FALSE(IsMenuItemEnabled(menu, disabled));
  EXPECT_TRUE(IsMenuItemSeparator(menu, separator));
  EXPECT_FALSE(IsMenuItemSeparator(menu, plain));
  // With true the key is a virtual key code, with false a character. The item holds one kind, so
  // asking for the other below gives 0.
  ASSERT_EQ(SetMenuItemCommandKey(menu, plain, true, 0x1F), noErr);
  ASSERT_EQ(SetMenuItemModifiers(menu, plain, kMenuOptionModifier | kMenuNoCommandModifier), noErr);
  std::uint16_t key = 0;
  std::uint8_t modifiers = 0;
  GetMenuItemCommandKey(menu, plain, true, &key);
  EXPECT_EQ(key, 0x1F);
  GetMenuItemCommandKey(menu, plain, false, &key);
  EXPECT_EQ(key, 0) << "not a character key";
  GetMenuItemModifiers(menu, plain, &modifiers);
  EXPECT_EQ(modifiers, kMenuOptionModifier | kMenuNoCommandModifier);
  // The menu has three items, so index 9 names none.
  EXPECT_EQ(SetMenuItemCommandKey(menu, 9, true, 1), menuItemNotFoundErr);
}

TEST_F(MenusTest, ASubmenuLivesAsLongAsAnItemShowsIt) {
  MenuRef parent = Make(1);
  MenuRef child = nullptr;
  // Created directly rather than through Make, because the test gives up this reference itself.
  ASSERT_EQ(CreateNewMenu(2, 0, &child), noErr);
  const MenuItemIndex item = Append(parent, 0);
  ASSERT_EQ(SetMenuItemHierarchicalMenu(parent, item, child), noErr);
  // The menu had two references, the creator's and the item's. This drops the first; deleting the
  // item drops the second, and the lookup by id then finds nothing.
  ReleaseMenu(child);  // the item's reference remains
  EXPECT_EQ(GetMenu(2), child);
  MenuRef shown = nullptr;
  GetMenuItemHierarchicalMenu(parent, item, &shown);
  EXPECT_EQ(shown, child);
  DeleteMenuItem(parent, item);
  EXPECT_EQ(GetMenu(2), nullptr) << "released with its item";
  EXPECT_EQ(GetMenu(1), parent);
}

TEST_F(MenusTest, ZeroAppendsToTheBarWhateverTheIds) {
  // Two menus have id 0 on purpose: a place of 0 must mean the end of the bar, not "before the
  // menu with id 0".
  MenuRef first = Make(0), second = Make(0), third = Make(5);
  InsertMenu(first, 0);
  InsertMenu(second, 0);
  InsertMenu(third, 0);
  EXPECT_EQ(carbonhost::MenuBarMenus(), (std::vector<MenuRef>{first, second, third}));
  MenuRef before = Make(6);
  // A place other than 0 names the id of the menu to go before, so id 6 lands in front of id 5.
  InsertMenu(before, 5);
  EXPECT_EQ(carbonhost::MenuBarMenus(), (std::vector<MenuRef>{first, second, before, third}));
}

TEST_F(MenusTest, ANullMenuSearchesTheBarAndItsSubmenus) {
  MenuRef bar = Make(1);
  MenuRef sub = Make(2);
  const MenuItemIndex holder = Append(bar, 10);
  Append(sub, 20);
  SetMenuItemHierarchicalMenu(bar, holder, sub);
  InsertMenu(bar, 0);
  MenuRef found = nullptr;
  MenuItemIndex index = 0;
  // The null menu stands for the whole bar, and the 1 asks for the first match. The submenu was
  // never inserted itself and is reached through its holder item.
  ASSERT_EQ(GetIndMenuItemWithCommandID(nullptr, 20, 1, &found, &index), noErr);
  EXPECT_EQ(found, sub);
  EXPECT_EQ(index, 1);
  EXPECT_EQ(GetIndMenuItemWithCommandID(bar, 20, 1, &found, &index), menuItemNotFoundErr) << "one menu only";
  EXPECT_EQ(GetIndMenuItemWithCommandID(nullptr, 99, 1, &found, &index), menuItemNotFoundErr);
}

TEST_F(MenusTest, KeyPressesMatchCommandKeysAndModifiers) {
  MenuRef bar = Make(7);
  MenuRef sub = Make(8);
  const MenuItemIndex open = Append(bar, 1);
  const MenuItemIndex holder = Append(bar, 0);
  const MenuItemIndex help = Append(sub, 3);
  const MenuItemIndex hint = Append(sub, 4);
  // Only the parent goes into the bar, so the matches in menu 8 show that key presses are looked
  // up in submenus too.
  SetMenuItemHierarchicalMenu(bar, holder, sub);
  SetMenuItemCommandKey(bar, open, true, 0x1F);
  // Matched by character, so the Shift needed to type '?' does not spoil the match. The other two
  // items are matched by key code.
  SetMenuItemCommandKey(sub, help, false, '?');
  SetMenuItemCommandKey(sub, hint, true, 0x04);
  // This item wants Option without Command, so adding Command to the press must make it fail.
  SetMenuItemModifiers(sub, hint, kMenuOptionModifier | kMenuNoCommandModifier);
  InsertMenu(bar, 0);
  struct Case {
    const char* name;
    std::uint16_t code;
    std::uint16_t character;
    std::uint32_t modifiers;
    // The menu id is in the high 16 bits and the item index in the low 16; 0 means no match. Item
    // 2 of menu 8 gives 524288 + 2 = 524290.
    std::int32_t chosen;
  };
  const Case cases[] = {
      {"Command-O", 0x1F, 'o', cmdKey, (7 << 16) | 1},
      {"O alone", 0x1F, 'o', 0, 0},
      {"Command-Option-O", 0x1F, 'o', cmdKey | optionKey, 0},
      {"Command-? with the Shift it needs", 0x2C, '?', cmdKey | shiftKey, (8 << 16) | 1},
      {"Option-H without Command", 0x04, 'h', optionKey, (8 << 16) | 2},
      {"Command-Option-H", 0x04, 'h', cmdKey | optionKey, 0},
  };
  for (const Case& c : cases) {
    MenuRef menu = nullptr;
    EXPECT_EQ(MenuKeyEvent(c.code, c.character, c.modifiers, &menu), c.chosen) << c.name;
  }
  // Item 0 stands for the menu as a whole. The press that chose item 2 in the table above now
  // finds nothing.
  DisableMenuItem(sub, 0);
  EXPECT_EQ(MenuKeyEvent(0x04, 'h', optionKey), 0) << "a disabled menu";
}

}  // namespace
