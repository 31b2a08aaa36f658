// The custom menu tree: RT_MENU resources that windres compiles, read back
// into the tree and cross-checked with wrestool's bytes; the bounded walk
// over damaged resources; mnemonics; and the cm calls' answers.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "CString.h"
#include "cmenu.h"
#include "pe_test_support.h"
#include "skinned_controls_test_support.h"

namespace {

// An item as the script writes it: text in UTF-8.
struct Item {
  // As the tree keeps them, with the popup and end-of-list bits still set, so the expected tree
  // states the list structure too.
  UINT flags;
  // 0 for a popup read from a resource, where popups store no id. The separator has 0 as well.
  UINT_PTR id;
  std::string text;
  // Lower case in a loaded tree, as 'f' for "&Fichier", and 0 when the text marks no character.
  int mnemonic;
  std::vector<Item> children;
  bool operator==(const Item&) const = default;
};

// Prints the number of children rather than the children, which keeps a failure message to one
// line per top-level item.
void PrintTo(const Item& item, std::ostream* out) {
  *out << "{0x" << std::hex << item.flags << std::dec << ", " << item.id << ", \"" << item.text << "\", '"
       << static_cast<char>(item.mnemonic ? item.mnemonic : '-') << "', " << item.children.size() << " children}";
}

// Copies the nodes level by level into values, so the copy can be compared after the nodes are
// freed. A leaf has a count of 0, which ends the recursion without touching its pointer. Texts
// become UTF-8 to match the script's strings.
std::vector<Item> TreeOf(const tag_CWMENUNODE* items, int count) {
  std::vector<Item> tree;
  for (int index = 0; index < count; ++index) {
    const tag_CWMENUNODE& node = items[index];
    tree.push_back({node.flags, node.id, CString(node.text).GetUTF8(), node.mnemonic,
                    TreeOf(node.children, node.childCount)});
  }
  return tree;
}

// The script's menu 100 (modules/menus.rc). Flags: 0x10 popup, 0x80 the
// last of its list, 0x800 separator, 0x1 greyed, 0x8 checked.
const std::vector<Item> kScriptMenu{
    {0x10, 0, "&Fichier", 'f',
     {{0x0, 1001, "&Ouvrir...\tCtrl+O", 'o', {}},
      {0x800, 0, "", 0, {}},
      {0x10, 0, "R\xC3\xA9" "cen&ts", 't',
       {{0x0, 1011, "Partie &1", '1', {}},
        {0x90, 0, "&Plus", 'p',
         {{0x8, 1021, "Partie &2", '2', {}},
          {0x90, 0, "&Encore", 'e', {{0x81, 1031, "Partie &3", '3', {}}}}}}}},
      {0x80, 1002, "Enregistrer && &Quitter", 'q', {}}}},
    {0x10, 0, "\xC3\x89&" "dition", 'd',
     {{0x8, 2001, "A&&B &Copier\tCtrl+C", 'c', {}},
      {0x1, 2002, "&Indice\tAlt+H", 'i', {}},
      {0x80, 2003, "Aide\t?", 0, {}}}},
    {0x80, 3000, "&Jouer", 'j', {}}};

// Compiles the menus module once per test and gives access to it in two ways: loaded as a library
// for cmLoadMenu, and as a file for wrestool. Tests compare both routes with the same expected
// tree.
class MenuTreeTest : public guitest::SkinnedControlsTest {
 protected:
  void SetUp() override {
    SkinnedControlsTest::SetUp();
    // Gives the path of the built module, or an empty string when the build failed. The path is
    // kept because wrestool reads the file itself.
    built_ = petest::BuildModule("menus", Path());
    ASSERT_FALSE(built_.empty()) << "the MinGW tools could not build the module";
    // Copied under the plain name that LoadLibraryA is given on the next line.
    std::filesystem::copy_file(built_, Path("Menus.dll"));
    menus_ = LoadLibraryA("Menus.dll");
    ASSERT_NE(menus_, nullptr);
  }
  void TearDown() override {
    // SetUp may have stopped before the library was loaded, and TearDown runs even so.
    if (menus_ != nullptr) FreeLibrary(menus_);
    SkinnedControlsTest::TearDown();
  }
  // The menu's bytes as wrestool takes them out of the module.
  std::string Extracted(int id) const {
    std::string bytes;
    // Type 4 is RT_MENU, and -R asks for the raw bytes. The string stays empty when the module has
    // no such menu, which the callers check before relying on it.
    petest::Run({"wrestool", "-x", "-R", "--type=4", "--name=" + std::to_string(id), built_}, &bytes);
    return bytes;
  }

  std::string built_;
  HMODULE menus_ = nullptr;
};

TEST_F(MenuTreeTest, TheLoadedTreeEqualsTheScript) {
  HCWMENU menu = cmLoadMenu(menus_, 100);
  ASSERT_NE(menu, nullptr);
  // -1 stands for no item, since 0 is the first one.
  EXPECT_EQ(menu->popupSelection, -1);
  EXPECT_EQ(menu->hotItem, -1);
  EXPECT_EQ(TreeOf(menu->items, menu->count), kScriptMenu);
  cmDestroyMenu(menu);
}

TEST_F(MenuTreeTest, WrestoolsBytesParseToTheSameTree) {
  const std::string bytes = Extracted(100);
  ASSERT_GT(bytes.size(), 4u) << "wrestool found no menu 100";
  const auto* data = reinterpret_cast<const std::uint8_t*>(bytes.data());
  tag_CWMENUNODE* items = nullptr;
  std::int32_t count = 0;
  // The first four bytes are the template's header, its version and header size, and the parser
  // wants the items that follow. It returns the place where it stopped, so equality with the end
  // shows that no bytes were left over or overrun.
  const std::uint8_t* end = menuParseResource(&items, data + 4, data + bytes.size(), &count);
  EXPECT_EQ(end, data + bytes.size()) << "the list ends with the resource";
  EXPECT_EQ(TreeOf(items, count), kScriptMenu);
  // The parser hands over a bare array without a menu handle, so the caller frees it with its
  // count.
  menuFreeBranch(items, count);
}

TEST_F(MenuTreeTest, ExtendedAndMissingMenusAreRefused) {
  // Establishes that menu 200 exists, so the null on the next line means its format was refused.
  // Menu 999 below stands for a menu that isn't there, and gets the same answer.
  EXPECT_FALSE(Extracted(200).empty()) << "the extended menu is in the module";
  EXPECT_EQ(cmLoadMenu(menus_, 200), nullptr);
  EXPECT_EQ(cmLoadMenu(menus_, 999), nullptr);
}

// A resource body of words: flags, id (plain items) and the text's units.
struct Words {
  std::vector<std::uint16_t> words;
  // Appends one plain item and returns the body, so calls can be chained. Plain(0, 1, u"One") adds
  // six words: the flags, the id, three characters and the closing zero.
  Words& Plain(std::uint16_t flags, std::uint16_t id, const std::u16string& text) {
    words.push_back(flags);
    words.push_back(id);
    return Text(text);
  }
  Words& Popup(std::uint16_t flags, const std::u16string& text) {
    // No id follows the flags of a popup; its text comes next and then its children. Writing an id
    // here would make the parser take it for the first character.
    words.push_back(flags | MF_POPUP);
    return Text(text);
  }
  Words& Text(const std::u16string& text) {
    words.insert(words.end(), text.begin(), text.end());
    words.push_back(0);
    return *this;
  }
  // Points into the vector, so it has to be asked for again after more words are added.
  const std::uint8_t* Begin() const { return reinterpret_cast<const std::uint8_t*>(words.data()); }
  const std::uint8_t* End() const { return Begin() + words.size() * 2; }
};

// Parses the whole body; the count of top-level items, -1 for null.
int ParsedCount(const std::uint8_t* begin, const std::uint8_t* end, std::vector<Item>* tree = nullptr) {
  tag_CWMENUNODE* items = nullptr;
  std::int32_t count = 0;
  const std::uint8_t* after = menuParseResource(&items, begin, end, &count);
  // The copy has to be taken before the nodes are freed on the next line. They are freed whether
  // or not the parse succeeded, so a refused body is cleaned up as well.
  if (tree != nullptr) *tree = TreeOf(items, count);
  menuFreeBranch(items, count);
  return after != nullptr ? count : -1;
}

TEST(MenuResourceWalk, DamagedResourcesGiveNullNeverARead) {
  Words whole;
  whole.Plain(0, 1, u"One").Plain(MF_END, 2, u"Two");
  EXPECT_EQ(ParsedCount(whole.Begin(), whole.End()), 2);
  // The body is 12 words, so the cuts run from 0 to 23 bytes. Odd ones split a word, and the one
  // at 12 ends exactly after "One", where the data is whole but the item that ends the list is
  // missing.
  for (std::size_t cut = 0; cut < whole.words.size() * 2; ++cut) {
    EXPECT_EQ(ParsedCount(whole.Begin(), whole.Begin() + cut), -1) << "cut at byte " << cut;
  }
  Words noEnd;
  noEnd.Plain(0, 1, u"One").Plain(0, 2, u"Two");
  EXPECT_EQ(ParsedCount(noEnd.Begin(), noEnd.End()), -1) << "no MF_END";
  Words unterminated;
  // Flags with the end bit, an id and two characters, but no closing zero before the data stops.
  unterminated.words = {0x80, 7, u'A', u'B'};
  EXPECT_EQ(ParsedCount(unterminated.Begin(), unterminated.End()), -1) << "unterminated text";
}

TEST(MenuResourceWalk, NestingStopsAtSixteenLevels) {
  auto nested = [](int levels) {
    Words body;
    // Each popup is the last of its list and holds the next level: nested(3) gives P, P inside it
    // and Leaf inside that. Every level therefore has one item, and the top-level count is 1
    // however deep the body goes.
    for (int level = 1; level < levels; ++level) body.Popup(MF_END, u"P");
    body.Plain(MF_END, 9, u"Leaf");
    return body;
  };
  const Words deepest = nested(kMenuMaxDepth);
  // Fifteen popups and a leaf are exactly sixteen lists. One more is refused, and ten thousand
  // show that the limit, not the stack, ends the descent.
  EXPECT_EQ(ParsedCount(deepest.Begin(), deepest.End()), 1);
  const Words tooDeep = nested(kMenuMaxDepth + 1);
  EXPECT_EQ(ParsedCount(tooDeep.Begin(), tooDeep.End()), -1);
  const Words absurd = nested(10000);
  EXPECT_EQ(ParsedCount(absurd.Begin(), absurd.End()), -1);
}

TEST(MenuResourceWalk, LongTextsAreCutTo127Characters) {
  Words body;
  // The ampersand stands at position 1000, far beyond the 127 characters kept, so the item must
  // come out without a mnemonic. The count of 1 shows that the parser still steps over the whole
  // text to finish the list.
  body.Plain(MF_END, 5, std::u16string(1000, u'x') + u"&y");
  std::vector<Item> tree;
  ASSERT_EQ(ParsedCount(body.Begin(), body.End(), &tree), 1);
  EXPECT_EQ(tree[0].text, std::string(127, 'x'));
  EXPECT_EQ(tree[0].mnemonic, 0) << "the mnemonic of the kept text";
}

TEST(MenuResourceWalk, APopupEndsItsOwnListAndTheParentGoesOn) {
  Words body;
  // The end bit on New closes the list inside Game, and the one on Quit closes the outer list.
  // Were the first taken for the end of everything, the count would be 1.
  body.Popup(0, u"&Game").Plain(MF_END, 1, u"New").Plain(MF_END, 2, u"&Quit");
  std::vector<Item> tree;
  ASSERT_EQ(ParsedCount(body.Begin(), body.End(), &tree), 2);
  EXPECT_EQ(tree[0].children.size(), 1u);
  EXPECT_EQ(tree[1].text, "&Quit");
}

TEST(MenuMnemonics, TheCharacterAfterTheFirstSingleAmpersand) {
  struct Case {
    const char* text;
    int mnemonic;
  };
  // A doubled ampersand is a literal one and is stepped over as a pair, so "A&&B &Copy" gives C.
  // The character comes back in the case it was written in.
  const Case cases[] = {{"&File", 'F'}, {"Save && Exit", 0}, {"A&&B &Copy", 'C'},
                        {"Ends &&", 0}, {"No key", 0},       {"E&xit && more", 'x'}};
  for (const Case& c : cases) EXPECT_EQ(menuGetPrefixChar(c.text), c.mnemonic) << c.text;
}

// A popup menu built item by item: File (a popup with Open, Save and a
// checked, greyed Print) and Quit.
class BuiltMenuTest : public ::testing::Test {
 protected:
  void SetUp() override {
    file_ = cmCreatePopupMenu();
    ASSERT_TRUE(cmAppendMenu(file_, MF_ENABLED, 11, "&Open"));
    ASSERT_TRUE(cmAppendMenu(file_, MF_ENABLED, 12, "&Save"));
    ASSERT_TRUE(cmAppendMenu(file_, MF_CHECKED | MF_GRAYED, 13, "&Print"));
    menu_ = cmCreatePopupMenu();
    // From here the three items are reached through the File item, and file_ is a handle that no
    // longer owns them.
    ASSERT_TRUE(cmAppendMenu(menu_, MF_POPUP, reinterpret_cast<UINT_PTR>(file_), "&File"));
    ASSERT_TRUE(cmAppendMenu(menu_, MF_ENABLED, 99, "&Quit"));
  }
  void TearDown() override {
    cmDestroySubMenu(file_);  // its items belong to the File item now
    cmDestroyMenu(menu_);
  }
  HCWMENU file_ = nullptr;
  HCWMENU menu_ = nullptr;
};

TEST_F(BuiltMenuTest, CheckAndEnableAnswerThePreviousFlags) {
  struct Case {
    const char* name;
    // Both calls have this signature, so one table can drive the check and the enable cases.
    long (*call)(HCWMENU, UINT, UINT);
    UINT item;
    UINT flags;
    // The flags from before the call, or -1 when no item matches.
    long answer;
    UINT after;  // the item's flags afterwards
  };
  // The rows share one menu and run in order: "enable clears both" relies on the row before it
  // having disabled item 12. Ids are looked for inside submenus too, so 11 is found under File,
  // while position 1 counts top-level items and means Quit.
  const Case cases[] = {
      {"check by id", cmCheckMenuItem, 11, MF_CHECKED, 0x0, MF_CHECKED},
      {"uncheck by id", cmCheckMenuItem, 13, MF_UNCHECKED, MF_CHECKED | MF_GRAYED, MF_GRAYED},
      {"disabled sets both bits", cmEnableMenuItem, 12, MF_DISABLED, 0x0, MF_GRAYED | MF_DISABLED},
      {"enable clears both", cmEnableMenuItem, 12, MF_ENABLED, MF_GRAYED | MF_DISABLED, 0x0},
      {"by position", cmCheckMenuItem, 1, MF_BYPOSITION | MF_CHECKED, 0x0, MF_CHECKED},
      {"an id no item has", cmCheckMenuItem, 77, MF_CHECKED, -1, 0},
      {"a position past the end", cmEnableMenuItem, 5, MF_BYPOSITION, -1, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.call(menu_, c.item, c.flags), c.answer) << c.name;
    // Without a matching item there is no node whose flags could be read.
    if (c.answer == -1) continue;
    const tag_CWMENUNODE* node = (c.flags & MF_BYPOSITION) != 0 ? menuFindItemByIndex(menu_, static_cast<int>(c.item))
                                                                 : menuFindItemById(menu_->items, menu_->count, c.item);
    EXPECT_EQ(node->flags, c.after) << c.name;
  }
  EXPECT_EQ(cmCheckMenuItem(nullptr, 11, MF_CHECKED), -1);
}

TEST_F(BuiltMenuTest, ItemInfoStateLeavesOnlyTheStateBits) {
  MENUITEMINFOA info{};
  info.cbSize = sizeof info;
  info.fMask = MIIM_STATE | MIIM_ID | MIIM_TYPE;
  // Besides the checked state a further bit is set; the node must come out with MF_CHECKED alone.
  info.fState = MFS_CHECKED | 0x1000;
  info.wID = 15;
  char text[] = "&Close";
  info.dwTypeData = text;
  ASSERT_TRUE(cmSetMenuItemInfo(menu_, 12, FALSE, &info));
  // The item is found by 15 because the call above changed its id from 12 along with its state and
  // text.
  const tag_CWMENUNODE* node = menuFindItemById(menu_->items, menu_->count, 15);
  ASSERT_NE(node, nullptr);
  EXPECT_EQ(node->flags, MF_CHECKED);
  EXPECT_STREQ(node->text, "&Close");
  MENUITEMINFOA read{};
  read.cbSize = sizeof read;
  read.fMask = 0x77;
  ASSERT_TRUE(cmGetMenuItemInfo(menu_, 0, TRUE, &read));
  EXPECT_EQ(read.fMask, 0x77u) << "left as it was";
  // The field holds the address of the child items themselves, not a menu handle, so it must not
  // be passed to the cm calls that take one.
  EXPECT_EQ(read.hSubMenu, menu_->items[0].children);
  EXPECT_STREQ(read.dwTypeData, "&File");
  read.cbSize = 48;
  EXPECT_FALSE(cmGetMenuItemInfo(menu_, 0, TRUE, &read)) << "another record size";
  EXPECT_FALSE(cmSetMenuItemInfo(menu_, 77, FALSE, &info)) << "no such item";
}

TEST_F(BuiltMenuTest, SubmenusAndLookups) {
  EXPECT_EQ(cmGetSubMenu(menu_, 1), nullptr) << "a plain item";
  EXPECT_EQ(cmGetSubMenu(menu_, 2), nullptr) << "past the end";
  // A fresh handle over the same nodes with a selection of its own. Freeing it below leaves the
  // items in place, and the searches that follow still use them.
  HCWMENU sub = cmGetSubMenu(menu_, 0);
  ASSERT_NE(sub, nullptr);
  EXPECT_EQ(sub->count, 3);
  EXPECT_EQ(sub->items, menu_->items[0].children) << "shares the items";
  EXPECT_EQ(sub->popupSelection, -1);
  cmDestroySubMenu(sub);
  // The File item's id is the submenu handle, never found as a command.
  EXPECT_EQ(menuFindItemById(menu_->items, menu_->count, reinterpret_cast<UINT_PTR>(file_)), nullptr);
  HCWMENU withZero = cmLoadMenu(nullptr, 1);
  EXPECT_EQ(withZero, nullptr);
  EXPECT_EQ(menuItemFromChar(menu_->items, menu_->count, 'Q'), 1);
  EXPECT_EQ(menuItemFromChar(menu_->items, menu_->count, 'z'), -1);
  // The call answers false, yet the node has already been added, so a caller that ignores the
  // answer has an extra item in its menu.
  EXPECT_FALSE(cmAppendMenu(menu_, MF_POPUP, 0, "&Empty")) << "no submenu";
  EXPECT_EQ(menu_->count, 3) << "the node stays appended";
  EXPECT_FALSE(cmAppendMenu(nullptr, 0, 1, "x"));
  EXPECT_FALSE(cmAppendMenu(menu_, 0, 1, nullptr));
}

TEST_F(MenuTreeTest, APopupIdOfZeroIsNeverFound) {
  HCWMENU menu = cmLoadMenu(menus_, 100);
  ASSERT_NE(menu, nullptr);
  // The first popup, Fichier, also has id 0 and comes earlier, so the search must step over popups
  // while still going into their children.
  const tag_CWMENUNODE* found = menuFindItemById(menu->items, menu->count, 0);
  ASSERT_NE(found, nullptr) << "the separator has id 0";
  EXPECT_EQ(found->flags & MF_POPUP, 0u);
  EXPECT_EQ(found->flags, MF_SEPARATOR);
  EXPECT_EQ(menuFindItemById(menu->items, menu->count, 1031)->flags, MF_END | MF_GRAYED) << "three popups deep";
  cmDestroyMenu(menu);
}

TEST(MenuItemPoints, TheFirstItemWhoseRectangleHoldsThePoint) {
  tag_CWMENUNODE items[2]{};
  items[0].rect = {0, 0, 50, 20};
  items[1].rect = {0, 20, 50, 40};
  auto at = [&](int x, int y) {
    return menuItemFromPoint(items, 2, static_cast<LPARAM>((static_cast<std::uint32_t>(y) << 16) | (x & 0xFFFF)));
  };
  // A rectangle holds its left and top edges but not its right and bottom ones, so stacked items
  // share no point: y = 40 lies just below the second item and hits nothing.
  EXPECT_EQ(at(10, 5), 0);
  EXPECT_EQ(at(10, 25), 1);
  EXPECT_EQ(at(10, 40), -1);
  EXPECT_EQ(at(-3, 5), -1) << "x is signed";
}

}  // namespace
