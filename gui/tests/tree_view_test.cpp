// The skinned tree view over the skin: its edge cases as one table, every
// tree-view number against the MinGW headers, item handles that are not
// live items, the selection after deletions, keys and mouse with the
// parent's notifications compared per scenario, rows painted as pixels,
// item rectangles, the frame settling when bars appear, and large and
// deep trees with long callback texts.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <functional>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "HostInput.h"
#include "WinControls.h"
#include "WinInput.h"
#include "WinText.h"
#include "WinWindowCalls.h"
#include "WindowSystem.h"
#include "pal.h"
#include "skinned_controls_test_support.h"
#include "tree_view.h"

namespace {

// A Mac key code, fed to the host's input translation by Key(); the numbers below are Windows
// virtual key codes and travel in the wParam of WM_KEYDOWN. The two sets must not be mixed.
constexpr std::uint16_t kMacControl = 59;
constexpr UINT kKeyPrior = 33, kKeyNext = 34, kKeyEnd = 35, kKeyHome = 36;
constexpr UINT kKeyLeft = 37, kKeyUp = 38, kKeyRight = 39, kKeyDown = 40;
constexpr LONG kAllLines = TVS_HASLINES | TVS_HASBUTTONS | TVS_LINESATROOT;

// Packs a point as mouse messages carry it, y in the high word and x in the low: (16, 4) becomes
// 0x00040010. The mask keeps a negative x from spilling into y.
LPARAM ClientPoint(int x, int y) {
  return static_cast<LPARAM>((static_cast<DWORD>(y) << 16) | (static_cast<DWORD>(x) & 0xFFFF));
}

// What the parent heard: the code, the action and the two items.
struct Heard {
  UINT code;
  // The defaults let a notification that brings no items, such as a key or a double click, be
  // recorded and compared by its code alone.
  UINT action = 0;
  HTREEITEM oldItem = nullptr;
  HTREEITEM newItem = nullptr;
  bool operator==(const Heard&) const = default;
};
std::ostream& operator<<(std::ostream& out, const Heard& heard) {
  return out << "{" << static_cast<int>(heard.code) << " a" << heard.action << " " << heard.oldItem << " "
             << heard.newItem << "}";
}

// The parent's window procedure has no object of its own, so its log and its answers live in the
// globals from here on. SetUp sets them back before each test, but not between the rows of a table
// inside one test.
std::vector<Heard> gHeard;
// Any value but 0 refuses the new selection.
LRESULT gSelChangingAnswer = 0;
std::string gCallbackText = "callback";
// When set, the parent writes the whole text buffer full and leaves no terminating zero in it.
bool gFillWholeBuffer = false;
// When set, the parent adds TVIF_DI_SETITEM to its answer, which asks the tree to store the text
// and stop calling back for it.
bool gKeepAnswer = false;
int gDispInfoCount = 0;
UINT gDestroyOn = 0;  // the parent closes the tree when it hears this code
// -1 means idle and -2 means armed: the next TVN_DELETEITEMA then sends a nested deletion, and its
// result replaces the -2, so that later deletion notes do not ask again.
LRESULT gNestedAnswer = -1;  // what a deletion asked while an item is being deleted answered

// Plays the parent of the trees. Closing the tree comes first, since nothing may touch the window
// or the notification after that; then the nested deletion, which goes on to the normal logging;
// then the answers and the log itself.
LRESULT CALLBACK ParentProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message != WM_NOTIFY) return DefWindowProcA(window, message, wParam, lParam);
  const auto* header = reinterpret_cast<const NMHDR*>(lParam);
  if (gDestroyOn != 0 && header->code == gDestroyOn) {
    // Logged before the window goes. gDestroyOn stays set, so a tree that sent the same code again
    // while closing would be logged twice, and the test that counts the codes would fail.
    gHeard.push_back({header->code});
    DestroyWindow(header->hwndFrom);
    return 0;
  }
  if (header->code == TVN_DELETEITEMA && gNestedAnswer == -2) {
    // Sent from inside the notification, so the tree is still busy with the outer deletion when
    // this one arrives.
    gNestedAnswer = SendMessageA(header->hwndFrom, TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(TVI_ROOT));
  }
  switch (header->code) {
    case TVN_GETDISPINFOA: {
      auto* info = reinterpret_cast<NMTVDISPINFOA*>(lParam);
      ++gDispInfoCount;
      if ((info->item.mask & TVIF_TEXT) != 0) {
        // Either the tree's own buffer is filled to its last byte, or the pointer is turned to the
        // parent's string. That string is a global because it must still be there after this
        // procedure has returned.
        if (gFillWholeBuffer) std::memset(info->item.pszText, 'w', static_cast<std::size_t>(info->item.cchTextMax));
        else info->item.pszText = gCallbackText.data();
      }
      if ((info->item.mask & TVIF_CHILDREN) != 0) info->item.cChildren = 1;
      if (gKeepAnswer) info->item.mask |= TVIF_DI_SETITEM;
      return 0;
    }
    // Key and double-click notes are not NMTREEVIEWA structures, so they leave before the default
    // branch reads an action and items from them.
    case TVN_KEYDOWN: gHeard.push_back({header->code}); return 0;
    case NM_DBLCLK: gHeard.push_back({header->code}); return 0;
    default: {
      const auto* note = reinterpret_cast<const NMTREEVIEWA*>(lParam);
      // Which item is filled depends on the code: a deletion names the old item, an expansion the
      // new one, and a change of selection both. Recording the two lets one comparison cover all
      // of these.
      gHeard.push_back({header->code, note->action, note->itemOld.hItem, note->itemNew.hItem});
      // The expansion notes get 0 here, which lets the expansion go on; the selection is the one
      // change a test can have refused.
      return header->code == TVN_SELCHANGING ? gSelChangingAnswer : 0;
    }
  }
}

// Redraws of the tree's rows, as rectangles.
std::vector<RECT> gRedraws;
// A redraw of the whole window comes with a null rectangle and is stored as four times -1, which
// cannot equal the rectangle of a real row.
void RecordRedraw(HWND, const RECT* rect) { gRedraws.push_back(rect != nullptr ? *rect : RECT{-1, -1, -1, -1}); }

class TreeViewTest : public guitest::SkinnedControlsTest {
 protected:
  void SetUp() override {
    SkinnedControlsTest::SetUp();
    // Input routing belongs to the host and not to this fixture, so TearDown has to switch it off
    // again for the tests that follow.
    wshost::RouteInputToWindows(true);
    parent_ = ShownTopWindow("TreeViewTestParent", ParentProcedure, 520, 420);
    ASSERT_NE(parent_, nullptr);
    gHeard.clear();
    gRedraws.clear();
    gSelChangingAnswer = 0;
    gCallbackText = "callback";
    gFillWholeBuffer = false;
    gKeepAnswer = false;
    gDispInfoCount = 0;
    gDestroyOn = 0;
    gNestedAnswer = -1;
  }
  void TearDown() override {
    // The observer is a global hook as well; clearing it here keeps a test that ended early from
    // leaving its recorder in place.
    llSetRedrawObserver(nullptr);
    wshost::RouteInputToWindows(false);
    // Forgets keys that a test may have left down, so that a held Control cannot change the
    // meaning of keys in the next test.
    carbonhost::ResetInputState();
    // The trees are children of this window and go with it, which is why many tests do not destroy
    // their own.
    DestroyWindow(parent_);
    UnregisterClassA("TreeViewTestParent", nullptr);
    SkinnedControlsTest::TearDown();
  }
  HWND Make(LONG style, int width = 200, int height = 120) {
    const HWND tree = CreateWindowExA(0, "CGUITreeViewWnd", "", WS_CHILD | WS_VISIBLE | style, 10, 10, width, height,
                                      parent_, reinterpret_cast<HMENU>(INT_PTR{7}), instance_, nullptr);
    EXPECT_NE(tree, nullptr);
    return tree;
  }
  // Adds an item with a text and a value and returns its handle, or null when the tree refuses.
  // The text may also be LPSTR_TEXTCALLBACKA, a marker that makes the tree ask the parent for the
  // text. As the value is always in the mask, a test for an item without one has to build its own
  // structure.
  static HTREEITEM Insert(HWND tree, HTREEITEM parent, const char* text, HTREEITEM after = TVI_LAST,
                          LPARAM value = 0) {
    TVINSERTSTRUCTA insert{};
    insert.hParent = parent;
    insert.hInsertAfter = after;
    insert.item.mask = TVIF_TEXT | TVIF_PARAM;
    insert.item.pszText = const_cast<char*>(text);
    insert.item.lParam = value;
    return reinterpret_cast<HTREEITEM>(SendMessageA(tree, TVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&insert)));
  }
  static HTREEITEM Next(HWND tree, WPARAM code, HTREEITEM item = nullptr) {
    return reinterpret_cast<HTREEITEM>(SendMessageA(tree, TVM_GETNEXTITEM, code, reinterpret_cast<LPARAM>(item)));
  }
  static LRESULT Count(HWND tree) { return SendMessageA(tree, TVM_GETCOUNT, 0, 0); }
  // The tree keeps the pointer to its state in its window data. The reference reads the live
  // state, so it follows later changes, but it must not be used once the tree has been destroyed.
  static _CCTWINFO& State(HWND tree) { return *reinterpret_cast<_CCTWINFO*>(getWindowLongOffset(tree, 0, 0)); }
  // Counts the items that have a row, that is those whose ancestors are all expanded, whereas
  // Count() also includes the hidden ones.
  static int Rows(HWND tree) { return State(tree).layout.nCount; }
  static int Pitch(HWND tree) { return State(tree).layout.cyRow; }
  static LRESULT Expand(HWND tree, HTREEITEM item, WPARAM how = TVE_EXPAND) {
    return SendMessageA(tree, TVM_EXPAND, how, reinterpret_cast<LPARAM>(item));
  }
  static LRESULT Select(HWND tree, HTREEITEM item) {
    return SendMessageA(tree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(item));
  }
  // Reads the children count through TVM_GETITEMA as a program would, not from the record. A
  // failed query leaves the 0 of the cleared structure.
  static int Children(HWND tree, HTREEITEM item) {
    TVITEMA query{};
    query.mask = TVIF_CHILDREN;
    query.hItem = item;
    SendMessageA(tree, TVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&query));
    return query.cChildren;
  }
  // The items of the rows, in order.
  static std::vector<HTREEITEM> RowItems(HWND tree) {
    std::vector<HTREEITEM> items;
    const _CCTWINFO& state = State(tree);
    for (int row = 0; row < state.layout.nCount; ++row) {
      // Goes from the row to its item data and from there to the record, so the rows themselves
      // are checked and not just the links between the items. A row without a record gives null.
      const tagTWITEM* record = treeview::RecordOfRow(state, LL_GetItemData(&state.layout, row));
      items.push_back(record != nullptr ? record->tv.hItem : nullptr);
    }
    return items;
  }
  static std::vector<UINT> Codes() {
    std::vector<UINT> codes;
    for (const Heard& heard : gHeard) codes.push_back(heard.code);
    return codes;
  }
  static void Key(HWND tree, UINT key, bool control = false) {
    // Control goes in through the host so that the key state says it is down when the tree looks.
    // The tree also hears Control as a key of its own, which is why the control scenarios expect
    // two TVN_KEYDOWN codes. Pumping before the main key keeps that order.
    if (control) carbonhost::TranslateKeyInput({carbonhost::KeyAction::kDown, kMacControl});
    Pump();
    SendMessageA(tree, WM_KEYDOWN, key, 1);
    // Released again, or later keys of the same test would still count as control keys.
    if (control) carbonhost::TranslateKeyInput({carbonhost::KeyAction::kUp, kMacControl});
    Pump();
  }
  static void Repaint(HWND tree) {
    // The whole client is marked and painted at once, so callback texts are asked for and pixels
    // are up to date when this returns.
    InvalidateRect(tree, nullptr, TRUE);
    UpdateWindow(tree);
    Pump();
  }

  HWND parent_ = nullptr;
};

// ---- Edge cases ---------------------------------------------------------------

TEST_F(TreeViewTest, EdgeCases) {
  // Each row gets a fresh tree with lines, buttons and lines at the root, and an empty log. Other
  // settings of the parent carry over to the rows after it.
  struct Case {
    const char* name;
    std::function<void(HWND)> check;
  };
  const std::vector<Case> cases = {
      {"the root of an empty tree is null", [](HWND tree) { EXPECT_EQ(Next(tree, TVGN_ROOT), nullptr); }},
      {"deleting the root empties the tree",
       [](HWND tree) {
         const HTREEITEM a = Insert(tree, TVI_ROOT, "a");
         Insert(tree, a, "a1");
         Insert(tree, TVI_ROOT, "b");
         // TVI_ROOT stands for the whole tree here: all three items go, the hidden a1 included,
         // and both the count and the rows must fall to 0.
         EXPECT_EQ(SendMessageA(tree, TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(TVI_ROOT)), 1);
         EXPECT_EQ(Count(tree), 0);
         EXPECT_EQ(Rows(tree), 0);
         EXPECT_EQ(Next(tree, TVGN_ROOT), nullptr);
       }},
      {"an item under a collapsed parent gets its row with the expansion",
       [](HWND tree) {
         const HTREEITEM parent = Insert(tree, TVI_ROOT, "parent");
         Insert(tree, TVI_ROOT, "other");
         RECT row{};
         // TVM_GETITEMRECT expects the item handle in the first bytes of the rectangle that it
         // then fills, so the handle is copied in before the call.
         std::memcpy(&row, &parent, sizeof parent);
         ASSERT_EQ(SendMessageA(tree, TVM_GETITEMRECT, FALSE, reinterpret_cast<LPARAM>(&row)), 1);
         gRedraws.clear();
         llSetRedrawObserver(RecordRedraw);
         Insert(tree, parent, "child");
         Insert(tree, parent, "second child");
         llSetRedrawObserver(nullptr);
         // The parent is collapsed, so its two children exist without rows and the rows stay at
         // parent and other.
         EXPECT_EQ(Rows(tree), 2);
         EXPECT_EQ(Children(tree, parent), 1);
         int parentRedraws = 0;
         for (const RECT& redrawn : gRedraws) parentRedraws += Wyndle::EqualRect(&redrawn, &row) ? 1 : 0;
         // The first child turns a leaf into a parent, which changes how its row looks; the second
         // child changes nothing there. One redraw of that very rectangle is right, while none or
         // two would fail.
         EXPECT_EQ(parentRedraws, 1);
         Expand(tree, parent);
         EXPECT_EQ(Rows(tree), 4);
         // Two rows become four, and the first child stands directly below its parent, ahead of
         // the other top-level item.
         EXPECT_EQ(RowItems(tree)[1], Next(tree, TVGN_CHILD, parent));
       }},
      {"TVI_SORT appends",
       [](HWND tree) {
         const HTREEITEM b = Insert(tree, TVI_ROOT, "b", TVI_SORT);
         const HTREEITEM a = Insert(tree, TVI_ROOT, "a", TVI_SORT);
         // With real sorting a would come first; the order b, a shows that the item was simply
         // placed last.
         EXPECT_EQ(Next(tree, TVGN_ROOT), b);
         EXPECT_EQ(Next(tree, TVGN_NEXT, b), a);
       }},
      {"the text of a callback item cannot be read",
       [](HWND tree) {
         const HTREEITEM item = Insert(tree, TVI_ROOT, LPSTR_TEXTCALLBACKA);
         char buffer[64] = {};
         TVITEMA query{};
         query.mask = TVIF_TEXT;
         query.hItem = item;
         query.pszText = buffer;
         query.cchTextMax = sizeof buffer;
         // The tree stores no text for such an item, and reading it does not make the tree ask the
         // parent, so the query fails.
         EXPECT_EQ(SendMessageA(tree, TVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&query)), 0);
       }},
      {"deleting the only child leaves the parent without children",
       [](HWND tree) {
         const HTREEITEM parent = Insert(tree, TVI_ROOT, "parent");
         const HTREEITEM child = Insert(tree, parent, "child");
         EXPECT_EQ(SendMessageA(tree, TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(child)), 1);
         // The stored count had become 1 with the insertion and must follow the deletion, or a
         // button would stay on an item with nothing to open.
         EXPECT_EQ(Children(tree, parent), 0);
       }},
      {"deleting an item with three descendants notifies four times, the item first",
       [](HWND tree) {
         const HTREEITEM top = Insert(tree, TVI_ROOT, "top");
         const HTREEITEM a = Insert(tree, top, "a");
         const HTREEITEM a1 = Insert(tree, a, "a1");
         const HTREEITEM b = Insert(tree, top, "b");
         Insert(tree, TVI_ROOT, "stays");
         // The log is cleared after the insertions so that it holds the deletion alone.
         gHeard.clear();
         SendMessageA(tree, TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(top));
         EXPECT_EQ(Count(tree), 1);
         // The order is each item before its descendants and siblings first to last: top, a, a1,
         // b. Five items become one, and the sibling that stays is not mentioned.
         const std::vector<Heard> expected = {
             {TVN_DELETEITEMA, 0, top}, {TVN_DELETEITEMA, 0, a}, {TVN_DELETEITEMA, 0, a1}, {TVN_DELETEITEMA, 0, b}};
         EXPECT_EQ(gHeard, expected);
       }},
      {"TVE_EXPAND notifies only the first time",
       [](HWND tree) {
         const HTREEITEM parent = Insert(tree, TVI_ROOT, "parent");
         Insert(tree, parent, "child");
         gHeard.clear();
         EXPECT_EQ(Expand(tree, parent), 1);
         const std::vector<Heard> first = {{TVN_ITEMEXPANDINGA, TVE_EXPAND, nullptr, parent},
                                           {TVN_ITEMEXPANDEDA, TVE_EXPAND, nullptr, parent}};
         EXPECT_EQ(gHeard, first);
         EXPECT_EQ(Expand(tree, parent), 0) << "already expanded: nothing added";
         // Collapsing keeps the child and the memory of the first expansion. The next expansion
         // therefore adds the row again and answers 1, but tells the parent nothing.
         Expand(tree, parent, TVE_COLLAPSE);
         gHeard.clear();
         EXPECT_EQ(Expand(tree, parent), 1);
         EXPECT_TRUE(gHeard.empty());
         EXPECT_EQ(Rows(tree), 2);
       }},
      {"selecting inside collapsed branches expands them and scrolls",
       [](HWND tree) {
         // The fillers take rows 0 to 11, so outer is row 12 and, once opened, inner is row 13 and
         // leaf row 14. That is more than 120 pixels can show, so the selection has to scroll.
         for (int index = 0; index < 12; ++index) Insert(tree, TVI_ROOT, "filler");
         const HTREEITEM outer = Insert(tree, TVI_ROOT, "outer");
         const HTREEITEM inner = Insert(tree, outer, "inner");
         const HTREEITEM leaf = Insert(tree, inner, "leaf");
         gHeard.clear();
         EXPECT_EQ(Select(tree, leaf), 1);
         // The way is opened from the outside in, each level with its own pair of notes, and the
         // selection is announced after the leaf has its row.
         const std::vector<Heard> expected = {
             {TVN_ITEMEXPANDINGA, TVE_EXPAND, nullptr, outer}, {TVN_ITEMEXPANDEDA, TVE_EXPAND, nullptr, outer},
             {TVN_ITEMEXPANDINGA, TVE_EXPAND, nullptr, inner}, {TVN_ITEMEXPANDEDA, TVE_EXPAND, nullptr, inner},
             {TVN_SELCHANGING, TVC_UNKNOWN, nullptr, leaf},    {TVN_SELCHANGED, TVC_UNKNOWN, nullptr, leaf}};
         EXPECT_EQ(gHeard, expected);
         EXPECT_EQ(Next(tree, TVGN_CARET), leaf);
         const LLAYOUT& layout = State(tree).layout;
         EXPECT_GT(layout.iTop, 0);
         EXPECT_EQ(State(tree).selectedRow, 14);
         // The last row that is wholly visible is iTop + nWholeVisible - 1, so row 14 has to lie
         // below the sum.
         EXPECT_LT(14, layout.iTop + layout.nWholeVisible);
       }},
      {"a refusing parent keeps the selection",
       [](HWND tree) {
         const HTREEITEM a = Insert(tree, TVI_ROOT, "a");
         const HTREEITEM b = Insert(tree, TVI_ROOT, "b");
         Select(tree, a);
         // This refusal stays on for the rows that follow in the table, so a row that needs a
         // selection to succeed belongs above this one or has to reset it.
         gSelChangingAnswer = 1;
         gHeard.clear();
         Select(tree, b);
         EXPECT_EQ(Next(tree, TVGN_CARET), a);
         EXPECT_EQ(State(tree).selectedRow, 0);
         // One TVN_SELCHANGING and no TVN_SELCHANGED: a refused change is asked about but not
         // reported as done.
         EXPECT_EQ(Codes(), std::vector<UINT>{TVN_SELCHANGING});
       }},
      {"a negative indent is stored as 0 and drawn as 32",
       [](HWND tree) {
         SendMessageA(tree, TVM_SETINDENT, static_cast<WPARAM>(-5), 0);
         EXPECT_EQ(SendMessageA(tree, TVM_GETINDENT, 0, 0), 0);
         const HTREEITEM top = Insert(tree, TVI_ROOT, "top");
         Expand(tree, top);
         const HTREEITEM child = Insert(tree, top, "child");
         // The width of an item less that of its text is what stands to the left of the text. The
         // child is at depth 1, and lines at the root add one more level, so this is 2 * 32 = 64.
         EXPECT_EQ(treeview::Lookup(State(tree), child)->itemWidth - treeview::Lookup(State(tree), child)->textWidth,
                   64)
             << "two levels of 32 with lines at the root";
       }},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    const HWND tree = Make(kAllLines);
    gHeard.clear();
    test.check(tree);
    DestroyWindow(tree);
  }
}

// ---- Numbers ----------------------------------------------------------------------

// Every "#define NAME value" of the header whose value is a number or one
// of the header's bases plus or minus a number.
std::map<std::string, long long> HeaderNumbers(const std::string& path) {
  std::map<std::string, long long> numbers;
  // A path that cannot be opened gives no lines and so an empty map, which the caller takes as a
  // reason to skip.
  std::ifstream in(path);
  // The bases are given here as values because the headers define other numbers in terms of them;
  // they are not read from the file.
  std::map<std::string, long long> bases = {{"TV_FIRST", 0x1100}, {"TVN_FIRST", -400}, {"NM_FIRST", 0}};
  for (std::string line; std::getline(in, line);) {
    std::istringstream words(line);
    std::string directive, name, value;
    words >> directive >> name;
    std::getline(words >> std::ws, value);
    if (directive != "#define") continue;
    // Brackets and spaces are dropped so that the different ways of writing a value look alike:
    // (TV_FIRST + 4) becomes TV_FIRST+4.
    value.erase(std::remove_if(value.begin(), value.end(), [](char c) { return c == '(' || c == ')' || c == ' '; }),
                value.end());
    try {
      std::size_t used = 0;
      // Base 0 accepts decimal and hexadecimal. A value counts only when it has been used up to
      // its end, so a number with something behind it is not taken by its first digits. Texts that
      // are no number throw and are passed over.
      const long long plain = std::stoll(value, &used, 0);
      if (used == value.size()) numbers[name] = plain;
    } catch (const std::exception&) {
    }
    for (const auto& [base, start] : bases) {
      // The value has to start with the base and go on after it; a name that is merely equal to
      // the base has no offset to read.
      if (value.rfind(base, 0) != 0 || value.size() <= base.size()) continue;
      const char sign = value[base.size()];
      if (sign != '+' && sign != '-') continue;
      const long long offset = std::stoll(value.substr(base.size() + 1), nullptr, 0);
      // TV_FIRST+4 gives 0x1100 + 4 = 0x1104, and NM_FIRST-3 gives 0 - 3 = -3.
      numbers[name] = sign == '+' ? start + offset : start - offset;
    }
  }
  return numbers;
}

TEST_F(TreeViewTest, NumbersMatchTheWindowsHeaders) {
  const std::map<std::string, long long> header = HeaderNumbers("/usr/i686-w64-mingw32/include/commctrl.h");
  if (header.empty()) GTEST_SKIP() << "no MinGW headers (mingw-w64-i686-dev)";
// Pairs the name as text with its value, so a name is written once and cannot drift from its
// number. The cast through int makes the unsigned notification codes negative: 4294966894 becomes
// -402, the way HeaderNumbers works them out.
#define TREE_NUMBER(name) {#name, static_cast<long long>(static_cast<int>(name))}
  const std::map<std::string, long long> ours = {
      TREE_NUMBER(TVM_INSERTITEMA),      TREE_NUMBER(TVM_DELETEITEM),       TREE_NUMBER(TVM_EXPAND),
      TREE_NUMBER(TVM_GETITEMRECT),      TREE_NUMBER(TVM_GETCOUNT),         TREE_NUMBER(TVM_GETINDENT),
      TREE_NUMBER(TVM_SETINDENT),        TREE_NUMBER(TVM_GETIMAGELIST),     TREE_NUMBER(TVM_SETIMAGELIST),
      TREE_NUMBER(TVM_GETNEXTITEM),      TREE_NUMBER(TVM_SELECTITEM),       TREE_NUMBER(TVM_GETITEMA),
      TREE_NUMBER(TVM_SETITEMA),         TREE_NUMBER(TVM_EDITLABELA),       TREE_NUMBER(TVM_GETEDITCONTROL),
      TREE_NUMBER(TVM_GETVISIBLECOUNT),  TREE_NUMBER(TVM_HITTEST),          TREE_NUMBER(TVM_CREATEDRAGIMAGE),
      TREE_NUMBER(TVM_SORTCHILDREN),     TREE_NUMBER(TVM_ENSUREVISIBLE),    TREE_NUMBER(TVM_SORTCHILDRENCB),
      TREE_NUMBER(TVM_ENDEDITLABELNOW),  TREE_NUMBER(TVM_GETISEARCHSTRINGA), TREE_NUMBER(TVN_SELCHANGINGA),
      TREE_NUMBER(TVN_SELCHANGEDA),      TREE_NUMBER(TVN_GETDISPINFOA),     TREE_NUMBER(TVN_ITEMEXPANDINGA),
      TREE_NUMBER(TVN_ITEMEXPANDEDA),    TREE_NUMBER(TVN_DELETEITEMA),      TREE_NUMBER(TVN_KEYDOWN),
      TREE_NUMBER(NM_DBLCLK),            TREE_NUMBER(TVGN_ROOT),            TREE_NUMBER(TVGN_NEXT),
      TREE_NUMBER(TVGN_PREVIOUS),        TREE_NUMBER(TVGN_PARENT),          TREE_NUMBER(TVGN_CHILD),
      TREE_NUMBER(TVGN_FIRSTVISIBLE),    TREE_NUMBER(TVGN_NEXTVISIBLE),     TREE_NUMBER(TVGN_PREVIOUSVISIBLE),
      TREE_NUMBER(TVGN_DROPHILITE),      TREE_NUMBER(TVGN_CARET),           TREE_NUMBER(TVIS_SELECTED),
      TREE_NUMBER(TVIS_CUT),             TREE_NUMBER(TVIS_DROPHILITED),     TREE_NUMBER(TVIS_BOLD),
      TREE_NUMBER(TVIS_EXPANDED),        TREE_NUMBER(TVIS_EXPANDEDONCE),    TREE_NUMBER(TVIS_OVERLAYMASK),
      TREE_NUMBER(TVIS_STATEIMAGEMASK),  TREE_NUMBER(TVIF_TEXT),            TREE_NUMBER(TVIF_IMAGE),
      TREE_NUMBER(TVIF_PARAM),           TREE_NUMBER(TVIF_STATE),           TREE_NUMBER(TVIF_HANDLE),
      TREE_NUMBER(TVIF_SELECTEDIMAGE),   TREE_NUMBER(TVIF_CHILDREN),        TREE_NUMBER(TVIF_DI_SETITEM),
      TREE_NUMBER(TVE_COLLAPSE),         TREE_NUMBER(TVE_EXPAND),           TREE_NUMBER(TVE_TOGGLE),
      TREE_NUMBER(TVE_COLLAPSERESET),    TREE_NUMBER(TVS_HASBUTTONS),       TREE_NUMBER(TVS_HASLINES),
      TREE_NUMBER(TVS_LINESATROOT),      TREE_NUMBER(TVSIL_NORMAL),         TREE_NUMBER(TVSIL_STATE),
      TREE_NUMBER(TVC_UNKNOWN),          TREE_NUMBER(TVC_BYMOUSE),          TREE_NUMBER(TVC_BYKEYBOARD),
      TREE_NUMBER(I_CHILDRENCALLBACK),
  };
#undef TREE_NUMBER
  for (const auto& [name, value] : ours) {
    const auto found = header.find(name);
    // A name that the header reader did not find stops the test here, since the next line would
    // use the end of the map.
    ASSERT_NE(found, header.end()) << name;
    // The header's side goes through int as well, so that both sides wrap alike at 32 bits.
    EXPECT_EQ(static_cast<int>(found->second), value) << name;
  }
  // These four are handles and not integers, so they are checked by hand against their signed
  // values rather than through the table.
  EXPECT_EQ(reinterpret_cast<INT_PTR>(TVI_ROOT), -0x10000);
  EXPECT_EQ(reinterpret_cast<INT_PTR>(TVI_FIRST), -0xFFFF);
  EXPECT_EQ(reinterpret_cast<INT_PTR>(TVI_LAST), -0xFFFE);
  EXPECT_EQ(reinterpret_cast<INT_PTR>(TVI_SORT), -0xFFFD);
}

// ---- Reading and changing items ----------------------------------------------

TEST_F(TreeViewTest, ReadingItemsServesWhatIsStored) {
  const HWND tree = Make(kAllLines);
  const HTREEITEM parent = Insert(tree, TVI_ROOT, "parent", TVI_LAST, 42);
  Insert(tree, parent, "child");
  // Built by hand because Insert() would store a value: this item has a text and nothing else, and
  // the cases below ask it for what it lacks. The place to insert after is left null.
  TVINSERTSTRUCTA bare{};
  bare.hParent = TVI_ROOT;
  bare.item.mask = TVIF_TEXT;
  bare.item.pszText = const_cast<char*>("bare");
  const auto plain =
      reinterpret_cast<HTREEITEM>(SendMessageA(tree, TVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&bare)));
  struct Case {
    const char* name;
    HTREEITEM item;
    UINT mask;
    int bufferSize;
    LRESULT answer;
    std::function<void(const TVITEMA&)> check;
  };
  // A missing field is answered in different ways: a missing value fails the query, a missing
  // image reads as -1, missing children are counted, and a missing state takes its bit out of the
  // mask.
  const std::vector<Case> cases = {
      {"a stored value", parent, TVIF_PARAM, 0, 1, [](const TVITEMA& item) { EXPECT_EQ(item.lParam, 42); }},
      {"no stored value fails", plain, TVIF_PARAM, 0, 0, nullptr},
      {"children counted without a stored count", plain, TVIF_CHILDREN, 0, 1,
       [](const TVITEMA& item) { EXPECT_EQ(item.cChildren, 0); }},
      {"the stored count after an insertion", parent, TVIF_CHILDREN, 0, 1,
       [](const TVITEMA& item) { EXPECT_EQ(item.cChildren, 1); }},
      {"no image stored", plain, TVIF_IMAGE | TVIF_SELECTEDIMAGE, 0, 1,
       [](const TVITEMA& item) {
         EXPECT_EQ(item.iImage, -1);
         EXPECT_EQ(item.iSelectedImage, -1);
       }},
      {"no state stored", plain, TVIF_STATE, 0, 1,
       [](const TVITEMA& item) {
         EXPECT_EQ(item.mask & TVIF_STATE, 0u);
         EXPECT_EQ(item.stateMask, 0u);
       }},
      {"a text that fits", parent, TVIF_TEXT, 7, 1, [](const TVITEMA& item) { EXPECT_STREQ(item.pszText, "parent"); }},
      {"a text one byte too long", parent, TVIF_TEXT, 6, 0, nullptr},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    char buffer[64] = {};
    TVITEMA item{};
    item.mask = test.mask;
    item.hItem = test.item;
    item.pszText = buffer;
    // The text needs room for its terminating zero: parent has 6 letters, so a size of 7 is enough
    // and a size of 6 must fail rather than cut the text.
    item.cchTextMax = test.bufferSize;
    EXPECT_EQ(SendMessageA(tree, TVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&item)), test.answer);
    // The rows that expect a failure carry no check, and an empty std::function tests as false.
    if (test.check) test.check(item);
  }
}

TEST_F(TreeViewTest, ChangingItems) {
  const HWND tree = Make(kAllLines);
  const HTREEITEM parent = Insert(tree, TVI_ROOT, "parent");
  const HTREEITEM child = Insert(tree, parent, "child");
  // Sends one change. The state mask says which state bits are meant, so a bit in the mask with a
  // 0 in the state clears it.
  const auto set = [tree](HTREEITEM item, UINT mask, UINT state, UINT stateMask, const char* text = nullptr) {
    TVITEMA change{};
    change.mask = mask;
    change.hItem = item;
    change.state = state;
    change.stateMask = stateMask;
    change.pszText = const_cast<char*>(text);
    return SendMessageA(tree, TVM_SETITEMA, 0, reinterpret_cast<LPARAM>(&change));
  };
  // A new text is measured again.
  const int before = treeview::Lookup(State(tree), parent)->itemWidth;
  EXPECT_EQ(set(parent, TVIF_TEXT, 0, 0, "a much longer parent text"), 1);
  // -1 marks a width that is not known. The new text does not measure itself; the next user of the
  // width does.
  EXPECT_EQ(treeview::Lookup(State(tree), parent)->itemWidth, -1);
  RECT rect{};
  std::memcpy(&rect, &parent, sizeof parent);
  // Asking for the text rectangle forces the measuring, so it has to come before the comparison
  // below.
  SendMessageA(tree, TVM_GETITEMRECT, TRUE, reinterpret_cast<LPARAM>(&rect));
  EXPECT_GT(treeview::Lookup(State(tree), parent)->itemWidth, before);
  // The expanded bit expands with notifications; the selected bit selects.
  gHeard.clear();
  EXPECT_EQ(set(parent, TVIF_STATE, TVIS_EXPANDED, TVIS_EXPANDED), 1);
  EXPECT_EQ(Codes(), (std::vector<UINT>{TVN_ITEMEXPANDINGA, TVN_ITEMEXPANDEDA}));
  EXPECT_EQ(Rows(tree), 2);
  gHeard.clear();
  // The step before has expanded the parent, so the child has its row and the selection notes come
  // without a pair of expansion notes ahead of them.
  EXPECT_EQ(set(child, TVIF_STATE, TVIS_SELECTED, TVIS_SELECTED), 1);
  EXPECT_EQ(Codes(), (std::vector<UINT>{TVN_SELCHANGING, TVN_SELCHANGED}));
  EXPECT_EQ(Next(tree, TVGN_CARET), child);
  // Clearing the selected bit of the selected item takes the selection away altogether; no other
  // item follows it.
  EXPECT_EQ(set(child, TVIF_STATE, 0, TVIS_SELECTED), 1);
  EXPECT_EQ(Next(tree, TVGN_CARET), nullptr);
  // Bold is an ordinary state bit; the expanded-once bit is kept quietly.
  EXPECT_EQ(set(child, TVIF_STATE, TVIS_BOLD | TVIS_EXPANDEDONCE, TVIS_BOLD | TVIS_EXPANDEDONCE), 1);
  TVITEMA read{};
  read.mask = TVIF_STATE;
  read.hItem = child;
  SendMessageA(tree, TVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&read));
  EXPECT_EQ(read.state & (TVIS_BOLD | TVIS_EXPANDEDONCE), TVIS_BOLD | TVIS_EXPANDEDONCE);
  // Without buttons a children count is kept out of the mask.
  const HWND plain = Make(TVS_HASLINES);
  const HTREEITEM item = Insert(plain, TVI_ROOT, "item");
  TVITEMA children{};
  children.mask = TVIF_CHILDREN;
  children.hItem = item;
  children.cChildren = 1;
  SendMessageA(plain, TVM_SETITEMA, 0, reinterpret_cast<LPARAM>(&children));
  EXPECT_EQ(treeview::Lookup(State(plain), item)->tv.mask & TVIF_CHILDREN, 0u);
}

TEST_F(TreeViewTest, CallbackAnswersAreKeptWhenTheParentAsks) {
  const HWND tree = Make(kAllLines);
  const HTREEITEM asked = Insert(tree, TVI_ROOT, LPSTR_TEXTCALLBACKA);
  const int askedBefore = gDispInfoCount;
  EXPECT_GT(askedBefore, 0) << "measured when it got its row";
  // The repaint asks once more, and this time the answer is marked to be stored. After that the
  // parent would give a different text, so reading kept shows that it comes from the item and not
  // from a new call.
  gKeepAnswer = true;
  gCallbackText = "kept";
  Repaint(tree);
  gKeepAnswer = false;
  gCallbackText = "not asked again";
  char buffer[16] = {};
  TVITEMA read{};
  read.mask = TVIF_TEXT;
  read.hItem = asked;
  read.pszText = buffer;
  read.cchTextMax = sizeof buffer;
  EXPECT_EQ(SendMessageA(tree, TVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&read)), 1);
  EXPECT_STREQ(buffer, "kept");
}

TEST_F(TreeViewTest, NavigationPlacementToggleAndReset) {
  const HWND tree = Make(kAllLines);
  const HTREEITEM a = Insert(tree, TVI_ROOT, "a");
  const HTREEITEM c = Insert(tree, TVI_ROOT, "c");
  const HTREEITEM b = Insert(tree, TVI_ROOT, "b", a);
  const HTREEITEM first = Insert(tree, TVI_ROOT, "first", TVI_FIRST);
  const HTREEITEM a1 = Insert(tree, a, "a1");
  // The item named as the place to insert after is a top-level item, while the new one goes under
  // a, so the two do not share a list.
  const HTREEITEM strange = Insert(tree, a, "after another's child", b);
  // b was placed after a and first at the front, although c was inserted before them. The two
  // children of a have no rows as long as it is collapsed.
  EXPECT_EQ(RowItems(tree), (std::vector<HTREEITEM>{first, a, b, c}));
  EXPECT_EQ(Next(tree, TVGN_NEXT, a1), strange) << "a sibling from another list places the item last";
  EXPECT_EQ(Next(tree, TVGN_PARENT, a1), a);
  EXPECT_EQ(Next(tree, TVGN_PARENT, a), nullptr);
  EXPECT_EQ(Next(tree, TVGN_PREVIOUS, b), a);
  EXPECT_EQ(Next(tree, TVGN_FIRSTVISIBLE), first);
  EXPECT_EQ(Next(tree, TVGN_NEXTVISIBLE, a), b);
  EXPECT_EQ(Next(tree, TVGN_PREVIOUSVISIBLE, first), nullptr);
  // No item was made the drop target, so the answer is null, whichever item is passed along.
  EXPECT_EQ(Next(tree, TVGN_DROPHILITE, a), nullptr);
  // A toggle that opens answers 1 and puts a1 directly below a; the toggle that closes answers 0
  // and takes the rows away again.
  EXPECT_EQ(Expand(tree, a, TVE_TOGGLE), 1);
  EXPECT_EQ(Next(tree, TVGN_NEXTVISIBLE, a), a1);
  EXPECT_EQ(Expand(tree, a, TVE_TOGGLE), 0);
  EXPECT_EQ(Rows(tree), 4);
  Expand(tree, a);
  gHeard.clear();
  // With the reset flag a collapse also deletes the children, which is heard as two deletions. Six
  // items become four, and a is a leaf afterwards.
  EXPECT_NE(Expand(tree, a, TVE_COLLAPSE | TVE_COLLAPSERESET), 0);
  EXPECT_EQ(Codes(), (std::vector<UINT>{TVN_DELETEITEMA, TVN_DELETEITEMA}));
  EXPECT_EQ(Count(tree), 4);
  EXPECT_EQ(Rows(tree), 4);
  EXPECT_EQ(Next(tree, TVGN_CHILD, a), nullptr);
  // Without one of the action flags there is nothing to do, and the answer is 0.
  EXPECT_EQ(Expand(tree, a, 0), 0);
}

TEST_F(TreeViewTest, ASystemFontChangesTheRowHeightAtOnce) {
  const HWND tree = Make(kAllLines);
  // A negative height asks for the height of the characters themselves, here 40, far enough from
  // the system font for the two row heights to differ.
  const HFONT small = CreateFontA(-40, 0, 0, 0, 400, 0, 0, 0, 0, 0, 0, 0, 0, "");
  SendMessageA(tree, WM_SETFONT, reinterpret_cast<WPARAM>(small), FALSE);
  const int smallPitch = Pitch(tree);
  // A null font means the system font. The redraw flag is FALSE in both messages, so the new
  // height must not wait for a paint.
  SendMessageA(tree, WM_SETFONT, 0, FALSE);
  const HDC dc = GetDC(tree);
  SIZE system{};
  SelectObject(dc, GetStockObject(SYSTEM_FONT));
  GetTextExtentPoint32A(dc, "AWXZyjpg", 8, &system);
  ReleaseDC(tree, dc);
  // A row is as high as the font's text plus one pixel. The text is measured with the same font in
  // the tree's own device context.
  EXPECT_EQ(Pitch(tree), system.cy + 1);
  EXPECT_NE(Pitch(tree), smallPitch);
  DestroyWindow(tree);
  DeleteObject(small);
}

TEST_F(TreeViewTest, EnsureVisibleOpensTheWayAndReportsTheScroll) {
  // The horizontal step needs the horizontal bar.
  const HWND tree = Make(kAllLines | WS_HSCROLL, 200, 60);
  // The ten fillers take rows 0 to 9, so outer is row 10 and inner, once the way is open, row 11.
  for (int index = 0; index < 10; ++index) Insert(tree, TVI_ROOT, "filler");
  const HTREEITEM outer = Insert(tree, TVI_ROOT, "outer");
  const HTREEITEM inner = Insert(tree, outer, "inner");
  gHeard.clear();
  // Opening the way already brings the new row into view.
  EXPECT_EQ(SendMessageA(tree, TVM_ENSUREVISIBLE, 0, reinterpret_cast<LPARAM>(inner)), 0);
  EXPECT_EQ(Codes(), (std::vector<UINT>{TVN_ITEMEXPANDINGA, TVN_ITEMEXPANDEDA}));
  const LLAYOUT& layout = State(tree).layout;
  EXPECT_LT(11, layout.iTop + layout.nWholeVisible);
  // Sent back to the top so that the next call has something to do. The answer is 1 when the call
  // itself had to scroll, so the same call right after answers 0.
  LL_SetTopIndex(&State(tree).layout, 0);
  EXPECT_EQ(SendMessageA(tree, TVM_ENSUREVISIBLE, 0, reinterpret_cast<LPARAM>(inner)), 1) << "scrolled";
  EXPECT_EQ(SendMessageA(tree, TVM_ENSUREVISIBLE, 0, reinterpret_cast<LPARAM>(inner)), 0) << "already in view";
  EXPECT_EQ(SendMessageA(tree, TVM_ENSUREVISIBLE, 0, 0), 0);
}

// ---- Handles ----------------------------------------------------------------------

TEST_F(TreeViewTest, HandlesThatAreNoLiveItemOfTheTreeAnswerZero) {
  const HWND tree = Make(kAllLines);
  const HWND other = Make(kAllLines);
  const HTREEITEM kept = Insert(tree, TVI_ROOT, "kept");
  const HTREEITEM gone = Insert(tree, TVI_ROOT, "gone");
  Insert(tree, gone, "gone child");
  // Leaves gone as a handle that was valid once, and takes its child with it.
  SendMessageA(tree, TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(gone));
  const HTREEITEM foreign = Insert(other, TVI_ROOT, "foreign");
  // A fixed seed gives the same random handles on each run, so a failure can be repeated.
  std::mt19937_64 random(67);
  // A deleted item, an item of another tree, the markers for a place to insert, an odd address and
  // random numbers. TVI_ROOT is not among them because it is a valid target for a deletion and a
  // valid parent.
  std::vector<HTREEITEM> bad = {gone, foreign, TVI_FIRST, TVI_LAST, TVI_SORT, reinterpret_cast<HTREEITEM>(1)};
  for (int index = 0; index < 20; ++index) bad.push_back(reinterpret_cast<HTREEITEM>(random()));
  const UINT messages[] = {TVM_DELETEITEM, TVM_EXPAND,       TVM_GETNEXTITEM, TVM_SELECTITEM,
                           TVM_ENSUREVISIBLE, TVM_GETITEMRECT, TVM_GETITEMA,    TVM_SETITEMA, TVM_INSERTITEMA};
  for (const HTREEITEM handle : bad) {
    for (const UINT message : messages) {
      SCOPED_TRACE(testing::Message() << std::hex << message << " " << handle);
      char buffer[32] = {};
      TVITEMA item{};
      item.mask = TVIF_TEXT | TVIF_STATE | TVIF_PARAM;
      item.hItem = handle;
      item.pszText = buffer;
      item.cchTextMax = sizeof buffer;
      item.stateMask = TVIS_EXPANDED | TVIS_SELECTED | TVIS_BOLD;
      item.state = TVIS_EXPANDED | TVIS_SELECTED;
      // The bad handle is the parent here, while the place to insert stays valid, so the refusal
      // has to come from the check of the parent.
      TVINSERTSTRUCTA insert{handle, TVI_LAST, item};
      RECT rect{};
      // The handle travels inside the rectangle for TVM_GETITEMRECT, and inside the item for
      // reading and setting.
      std::memcpy(&rect, &handle, sizeof handle);
      LPARAM lParam = reinterpret_cast<LPARAM>(handle);
      WPARAM wParam = TVE_TOGGLE;
      if (message == TVM_GETITEMA || message == TVM_SETITEMA) lParam = reinterpret_cast<LPARAM>(&item);
      if (message == TVM_GETITEMRECT) lParam = reinterpret_cast<LPARAM>(&rect);
      if (message == TVM_INSERTITEMA) lParam = reinterpret_cast<LPARAM>(&insert);
      if (message == TVM_SELECTITEM) wParam = TVGN_CARET;
      for (const WPARAM code : {wParam, WPARAM{TVGN_NEXT}, WPARAM{TVGN_PARENT}, WPARAM{TVGN_NEXTVISIBLE}}) {
        // Just TVM_GETNEXTITEM reads a direction from wParam, so the other messages skip the codes
        // that differ from their own.
        if (code != wParam && message != TVM_GETNEXTITEM) continue;
        EXPECT_EQ(SendMessageA(tree, message, code, lParam), 0);
      }
    }
  }
  // Refusing is half of the rule: the tree, its selection and the other tree must also be as they
  // were.
  EXPECT_EQ(Count(tree), 1);
  EXPECT_EQ(Next(tree, TVGN_ROOT), kept);
  EXPECT_EQ(Next(tree, TVGN_CARET), nullptr);
  EXPECT_EQ(Count(other), 1);
  DestroyWindow(other);
}

// ---- The selection after deletions ---------------------------------------------------

TEST_F(TreeViewTest, DeletingTheSelectionOrABranchHoldingItClearsTheSelection) {
  struct Case {
    const char* name;
    bool deleteTop;  // the selection's top-level ancestor rather than the selection itself
    WPARAM expand;   // 0: delete; else TVM_EXPAND with these flags on the top
  };
  const Case cases[] = {
      {"the selected item", false, 0},
      {"a branch holding it", true, 0},
      {"a collapse that resets the branch", true, TVE_COLLAPSE | TVE_COLLAPSERESET},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    const HWND tree = Make(kAllLines);
    const HTREEITEM top = Insert(tree, TVI_ROOT, "top");
    const HTREEITEM middle = Insert(tree, top, "middle");
    const HTREEITEM selected = Insert(tree, middle, "selected");
    Insert(tree, TVI_ROOT, "other");
    // Selecting opens top and middle on the way, so the branch is expanded when it is deleted or
    // collapsed.
    Select(tree, selected);
    gHeard.clear();
    const HTREEITEM target = test.deleteTop ? top : selected;
    if (test.expand != 0) EXPECT_NE(Expand(tree, target, test.expand), 0);
    else EXPECT_EQ(SendMessageA(tree, TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(target)), 1);
    ASSERT_FALSE(gHeard.empty());
    // The loss of the selection comes last, after the deletion notes. It names the old item, which
    // is compared as a bare handle because the item itself is gone, and null as the new one.
    EXPECT_EQ(gHeard.back(), (Heard{TVN_SELCHANGED, TVC_UNKNOWN, selected, nullptr}));
    EXPECT_EQ(Next(tree, TVGN_CARET), nullptr);
    // -1 means that no row is selected; an old row number here would point at some other item.
    EXPECT_EQ(State(tree).selectedRow, -1);
    // The keys start again from the top.
    Key(tree, kKeyDown);
    EXPECT_EQ(Next(tree, TVGN_CARET), Next(tree, TVGN_ROOT));
    DestroyWindow(tree);
  }
}

TEST_F(TreeViewTest, DeletingAnExpandedBranchKeepsTheRowsAroundIt) {
  const HWND tree = Make(kAllLines);
  const HTREEITEM before = Insert(tree, TVI_ROOT, "before");
  const HTREEITEM branch = Insert(tree, TVI_ROOT, "branch");
  for (int index = 0; index < 50; ++index) {
    const HTREEITEM child = Insert(tree, branch, "child");
    Insert(tree, child, "grandchild");
    // The children are expanded while the branch itself is still closed, so they are marked open
    // without having rows yet. Opening the branch must then bring in the rows of both levels.
    if (index % 2 == 0) Expand(tree, child);
  }
  Expand(tree, branch);
  const HTREEITEM after = Insert(tree, TVI_ROOT, "after");
  // The item before, the branch, its 50 children, the grandchildren of the 25 even ones, and the
  // item after make 78 rows.
  ASSERT_EQ(Rows(tree), 1 + 1 + 50 + 25 + 1);
  SendMessageA(tree, TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(branch));
  // Exactly the 76 rows of the branch have to go; one too many or too few would show in the
  // neighbours.
  EXPECT_EQ(RowItems(tree), (std::vector<HTREEITEM>{before, after}));
  EXPECT_EQ(Count(tree), 2);
  EXPECT_EQ(Next(tree, TVGN_NEXTVISIBLE, before), after);
}

TEST_F(TreeViewTest, AParentClosingTheTreeWhileItHearsOfAChange) {
  struct Case {
    const char* name;
    UINT code;
    std::function<void(HWND, HTREEITEM, HTREEITEM)> act;  // tree, collapsed parent, its child
  };
  // Each row names the note at which the parent closes the tree and an action that leads to it.
  // After the note the tree must stop using its state, wherever it was in its work. The click at
  // (16, 4) hits the button of the first row, which selects first and then expands, so it serves
  // two rows of the table.
  const std::vector<Case> cases = {
      {"a key", TVN_KEYDOWN, [](HWND tree, HTREEITEM, HTREEITEM) { SendMessageA(tree, WM_KEYDOWN, kKeyDown, 0); }},
      {"a selection by key", TVN_SELCHANGED,
       [](HWND tree, HTREEITEM, HTREEITEM) { SendMessageA(tree, WM_KEYDOWN, kKeyDown, 0); }},
      {"a click's selection", TVN_SELCHANGING,
       [](HWND tree, HTREEITEM, HTREEITEM) { SendMessageA(tree, WM_LBUTTONDOWN, MK_LBUTTON, ClientPoint(16, 4)); }},
      {"a click's expansion", TVN_ITEMEXPANDINGA,
       [](HWND tree, HTREEITEM, HTREEITEM) { SendMessageA(tree, WM_LBUTTONDOWN, MK_LBUTTON, ClientPoint(16, 4)); }},
      {"opening the way to a selection", TVN_ITEMEXPANDEDA,
       [](HWND tree, HTREEITEM, HTREEITEM child) { Select(tree, child); }},
      {"an expansion by state", TVN_ITEMEXPANDINGA,
       [](HWND tree, HTREEITEM parent, HTREEITEM) {
         // Takes the other way to an expansion, through the state bits of TVM_SETITEMA rather than
         // TVM_EXPAND.
         TVITEMA change{};
         change.mask = TVIF_STATE;
         change.hItem = parent;
         change.state = change.stateMask = TVIS_EXPANDED;
         SendMessageA(tree, TVM_SETITEMA, 0, reinterpret_cast<LPARAM>(&change));
       }},
      {"a double click", TVN_ITEMEXPANDEDA,
       [](HWND tree, HTREEITEM, HTREEITEM) { SendMessageA(tree, WM_LBUTTONDBLCLK, MK_LBUTTON, ClientPoint(80, 4)); }},
      {"a deletion of a branch", TVN_DELETEITEMA,
       [](HWND tree, HTREEITEM parent, HTREEITEM) {
         SendMessageA(tree, TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(parent));
       }},
      {"a reset collapse", TVN_DELETEITEMA,
       [](HWND tree, HTREEITEM parent, HTREEITEM child) {
         // With a grandchild the collapse has two items to delete, so going on after the window is
         // gone would be heard as a second note.
         Insert(tree, child, "grandchild");
         Expand(tree, parent, TVE_COLLAPSE | TVE_COLLAPSERESET);
       }},
      {"a callback text measured as it is inserted", TVN_GETDISPINFOA,
       [](HWND tree, HTREEITEM, HTREEITEM) { Insert(tree, TVI_ROOT, LPSTR_TEXTCALLBACKA); }},
      {"callback texts measured as an expansion shows them", TVN_GETDISPINFOA,
       [](HWND tree, HTREEITEM parent, HTREEITEM) {
         // Two items with callback texts, so an expansion that went on measuring after the close
         // would ask a second time. They are hidden when inserted and are measured as they get
         // their rows.
         Insert(tree, parent, LPSTR_TEXTCALLBACKA);
         Insert(tree, parent, LPSTR_TEXTCALLBACKA);
         Expand(tree, parent);
       }},
      {"callback texts painted", TVN_GETDISPINFOA,
       [](HWND tree, HTREEITEM, HTREEITEM) {
         // Inserting a visible callback item measures it and sends the very note that closes the
         // tree. The closing is therefore switched off for the insertions and put back for the
         // paint.
         const UINT code = std::exchange(gDestroyOn, 0);
         Insert(tree, TVI_ROOT, LPSTR_TEXTCALLBACKA);
         Insert(tree, TVI_ROOT, LPSTR_TEXTCALLBACKA);
         gDestroyOn = code;
         Repaint(tree);
       }},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    const HWND tree = Make(kAllLines);
    const HTREEITEM parent = Insert(tree, TVI_ROOT, "parent");
    const HTREEITEM child = Insert(tree, parent, "child");
    Insert(tree, TVI_ROOT, "other");
    gHeard.clear();
    gDestroyOn = test.code;
    test.act(tree, parent, child);
    // Switched off before the next row builds its tree, or that tree might be closed while it is
    // being filled.
    gDestroyOn = 0;
    EXPECT_FALSE(IsWindow(tree));
    const std::vector<UINT> codes = Codes();
    // The code is logged once, as the window closes; a second one would mean that the tree went on
    // notifying after its end.
    EXPECT_EQ(std::count(codes.begin(), codes.end(), test.code), 1);
  }
}

TEST_F(TreeViewTest, ADeletionAskedWhileAnItemIsBeingDeletedIsRefused) {
  const HWND tree = Make(kAllLines);
  const HTREEITEM parent = Insert(tree, TVI_ROOT, "parent");
  Insert(tree, parent, "child");
  const HTREEITEM other = Insert(tree, TVI_ROOT, "other");
  // Arms the parent: the first deletion note makes it ask for the whole tree to be emptied.
  gNestedAnswer = -2;
  EXPECT_EQ(SendMessageA(tree, TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(parent)), 1);
  // The nested request is refused with 0, while the outer deletion still completes and answers 1.
  // The item other survives, though the nested request would have removed it too.
  EXPECT_EQ(gNestedAnswer, 0);
  gNestedAnswer = -1;
  EXPECT_EQ(Count(tree), 1);
  EXPECT_EQ(Next(tree, TVGN_ROOT), other);
}

// ---- Keys and mouse ----------------------------------------------------------------

TEST_F(TreeViewTest, KeysAndMouseNotifyPerScenario) {
  // Rows: a (children a1, a2), b, c ... h; five rows show whole.
  struct Scenario {
    const char* name;
    int selectRow;  // -1: no selection
    std::function<void(HWND)> act;
    std::vector<UINT> codes;
    int selectedRow;  // afterwards
  };
  // Builds the action for one key. The values are captured by copy, since the action runs long
  // after this call has returned.
  const auto key = [](UINT k, bool control = false) { return [k, control](HWND tree) { Key(tree, k, control); }; };
  const UINT down = TVN_KEYDOWN, changing = TVN_SELCHANGING, changed = TVN_SELCHANGED;
  const UINT expanding = TVN_ITEMEXPANDINGA, expanded = TVN_ITEMEXPANDEDA;
  // While a is collapsed there are eight rows, 0 to 7. A page is one row less than the five that
  // show, so page down goes from 0 to 4 and page up from 6 to 2. A key that changes nothing is
  // still reported with TVN_KEYDOWN.
  const std::vector<Scenario> scenarios = {
      {"left on a collapsed top-level item", 0, key(kKeyLeft), {down}, 0},
      {"right on a collapsed parent expands it", 0, key(kKeyRight), {down, expanding, expanded}, 0},
      {"right on a leaf stays", 1, key(kKeyRight), {down}, 1},
      {"up", 2, key(kKeyUp), {down, changing, changed}, 1},
      {"up at the top stays", 0, key(kKeyUp), {down}, 0},
      {"down", 0, key(kKeyDown), {down, changing, changed}, 1},
      {"down without a selection takes the first row", -1, key(kKeyDown), {down, changing, changed}, 0},
      {"page down", 0, key(kKeyNext), {down, changing, changed}, 4},
      {"page up", 6, key(kKeyPrior), {down, changing, changed}, 2},
      {"home", 5, key(kKeyHome), {down, changing, changed}, 0},
      {"end", 0, key(kKeyEnd), {down, changing, changed}, 7},
      // Control itself reaches the tree first.
      {"control-down scrolls only", 0, key(kKeyDown, true), {down, down}, 0},
      {"control-end scrolls only", 0, key(kKeyEnd, true), {down, down}, 0},
      {"control-home scrolls only", 3, key(kKeyHome, true), {down, down}, 3},
      {"a double click on a row toggles and tells",
       1,
       [](HWND tree) {
         // x 120 lies well to the right of the button, so this counts as a click on the row, and
         // the parent hears NM_DBLCLK after the expansion.
         SendMessageA(tree, WM_LBUTTONDBLCLK, MK_LBUTTON, ClientPoint(120, Pitch(tree) / 2));
         Pump();
       },
       {expanding, expanded, NM_DBLCLK},
       1},
      {"a double click on the button toggles only",
       1,
       [](HWND tree) {
         // x 16 lies on the button; the expansion is then the whole answer, without NM_DBLCLK.
         SendMessageA(tree, WM_LBUTTONDBLCLK, MK_LBUTTON, ClientPoint(16, Pitch(tree) / 2));
         Pump();
       },
       {expanding, expanded},
       1},
      {"a click on the button selects and toggles",
       1,
       [](HWND tree) {
         // The single click first moves the selection to the row and then toggles it. Item a stays
         // at row 0 because its children come in below it.
         SendMessageA(tree, WM_LBUTTONDOWN, MK_LBUTTON, ClientPoint(16, Pitch(tree) / 2));
         Pump();
       },
       {changing, changed, expanding, expanded},
       0},
  };
  for (const Scenario& scenario : scenarios) {
    SCOPED_TRACE(scenario.name);
    // Made without height, because the row height can be asked for only once the tree exists. It
    // is then sized to five rows plus the border at the top and the bottom.
    const HWND tree = Make(kAllLines, 200, 0);
    SetWindowPos(tree, nullptr, 0, 0, 200, 5 * Pitch(tree) + 2 * ccGetDefaultData()->list.borderWidth,
                 SWP_NOMOVE | SWP_NOZORDER);
    const HTREEITEM a = Insert(tree, TVI_ROOT, "a");
    Insert(tree, a, "a1");
    Insert(tree, a, "a2");
    for (const char* text : {"b", "c", "d", "e", "f", "g", "h"}) Insert(tree, TVI_ROOT, text);
    // Selected by row number and not by handle, so that the table can stay in rows; -1 leaves the
    // tree without a selection.
    if (scenario.selectRow >= 0) Select(tree, RowItems(tree)[scenario.selectRow]);
    SetFocus(tree);
    Pump();
    // Cleared after the set-up, so that the notes of the selection above do not count.
    gHeard.clear();
    scenario.act(tree);
    EXPECT_EQ(Codes(), scenario.codes);
    EXPECT_EQ(State(tree).selectedRow, scenario.selectedRow);
    DestroyWindow(tree);
  }
}

TEST_F(TreeViewTest, ControlKeysMoveTheTopRowNotTheSelection) {
  const HWND tree = Make(kAllLines, 200, 0);
  // Exactly four whole rows and the two borders, so that the page size is known.
  SetWindowPos(tree, nullptr, 0, 0, 200, 4 * Pitch(tree) + 2 * ccGetDefaultData()->list.borderWidth,
               SWP_NOMOVE | SWP_NOZORDER);
  for (int index = 0; index < 20; ++index) Insert(tree, TVI_ROOT, "row");
  Select(tree, Next(tree, TVGN_ROOT));
  const LLAYOUT& layout = State(tree).layout;
  Key(tree, kKeyDown, true);
  EXPECT_EQ(layout.iTop, 1);
  Key(tree, kKeyNext, true);
  // A page is one row less than what is visible, so with four rows the top goes from 1 to 1 + 4 -
  // 1 = 4.
  EXPECT_EQ(layout.iTop, 1 + layout.nWholeVisible - 1);
  Key(tree, kKeyEnd, true);
  // The end is reached when the last row is the lowest visible one: 20 - 4 = 16 as the top row.
  EXPECT_EQ(layout.iTop, 20 - layout.nWholeVisible);
  Key(tree, kKeyHome, true);
  EXPECT_EQ(layout.iTop, 0);
  EXPECT_EQ(State(tree).selectedRow, 0);
}

// ---- Painting and geometry -----------------------------------------------------------

class TreeViewPaintTest : public TreeViewTest {
 protected:
  // The skin's images are drawn in the game's palette.
  void SetUp() override {
    // The base comes first: the palette is made from the module and put into the shared skin data,
    // which the base set-up prepares.
    TreeViewTest::SetUp();
    palette_ = palCreateGamePaletteFromModule(module_);
    ccGetDefaultData()->palette = palette_;
  }
  void TearDown() override {
    // The shared data must let go of the palette before it is deleted, or the following test could
    // draw with a dead handle.
    ccGetDefaultData()->palette = nullptr;
    DeleteObject(palette_);
    TreeViewTest::TearDown();
  }
  HPALETTE palette_ = nullptr;
  // The pixel at (x, y) of the row.
  COLORREF Pixel(HWND tree, int row, int x, int y) {
    const HDC dc = GetDC(tree);
    // The row is counted from the top of the client area, so this holds as long as the tree is not
    // scrolled.
    const COLORREF colour = Wyndle::GetPixel(dc, x, row * Pitch(tree) + y);
    ReleaseDC(tree, dc);
    return colour;
  }
  int Middle(HWND tree) { return Pitch(tree) / 2; }
  COLORREF Line() { return ccGetDefaultData()->tree.colours[0]; }
  COLORREF Background() { return ccGetDefaultData()->list.colours[0]; }
};

TEST_F(TreeViewPaintTest, LinesWithLinesAtTheRoot) {
  const HWND tree = Make(kAllLines, 200, 200);
  // With an indent of 20 the vertical lines run through the middle of each level: x 10 for
  // top-level items and x 30 for their children.
  SendMessageA(tree, TVM_SETINDENT, 20, 0);
  const HTREEITEM a = Insert(tree, TVI_ROOT, "a");
  Insert(tree, a, "a1");
  Insert(tree, a, "a2");
  Insert(tree, TVI_ROOT, "b");
  Expand(tree, a);
  Repaint(tree);
  // Rows 0 to 3 are a, a1, a2 and b. Probing the first pixel row, the middle and the last pixel
  // row of a row tells a tee, a corner and a plain vertical line apart.
  const int mid = Middle(tree), bottom = Pitch(tree) - 1;
  struct Probe {
    const char* name;
    int row, x, y;
    bool line;
  };
  const Probe probes[] = {
      {"first of several: no line above the middle", 0, 10, 0, false},
      {"first of several: down to the next", 0, 10, bottom, true},
      {"first of several: across to the text", 0, 18, mid, true},
      {"child: the parent's vertical", 1, 10, 0, true},
      {"child with a sibling below: the tee's top", 1, 30, 0, true},
      {"child with a sibling below: the tee's bottom", 1, 30, bottom, true},
      {"child: across", 1, 35, mid, true},
      {"last child: the parent's vertical", 2, 10, 0, true},
      {"last child: the L's top", 2, 30, 0, true},
      {"last child: nothing below the L", 2, 30, bottom, false},
      {"last top-level item: the L's top", 3, 10, 0, true},
      {"last top-level item: nothing below", 3, 10, bottom, false},
      {"last top-level item: across", 3, 15, mid, true},
  };
  for (const Probe& probe : probes) {
    SCOPED_TRACE(probe.name);
    EXPECT_EQ(Pixel(tree, probe.row, probe.x, probe.y), probe.line ? Line() : Background());
  }
}

TEST_F(TreeViewPaintTest, LinesWithoutLinesAtTheRootAndTheLoneTopItem) {
  // Without lines at the root the levels move one step to the left, so a child has its own line at
  // x 10, where the tree above has the line of the top-level items.
  const HWND tree = Make(TVS_HASLINES | TVS_HASBUTTONS, 200, 200);
  SendMessageA(tree, TVM_SETINDENT, 20, 0);
  const HTREEITEM a = Insert(tree, TVI_ROOT, "a");
  Insert(tree, a, "a1");
  Expand(tree, a);
  Insert(tree, TVI_ROOT, "b");
  Repaint(tree);
  const int mid = Middle(tree);
  EXPECT_EQ(Pixel(tree, 0, 10, mid), Background()) << "top-level items have no lines";
  EXPECT_EQ(Pixel(tree, 1, 10, 0), Line()) << "a child draws its own level first";
  EXPECT_EQ(Pixel(tree, 1, 15, mid), Line());
  EXPECT_EQ(Pixel(tree, 1, 10, Pitch(tree) - 1), Background()) << "the only child ends with an L";

  // The only top-level item has no neighbour above or below to connect with, so the vertical line
  // is missing at both ends of its row.
  const HWND lone = Make(kAllLines, 200, 200);
  SendMessageA(lone, TVM_SETINDENT, 20, 0);
  Insert(lone, TVI_ROOT, "lone");
  Repaint(lone);
  EXPECT_EQ(Pixel(lone, 0, 12, mid), Line()) << "a lone top item draws only its short horizontal line";
  EXPECT_EQ(Pixel(lone, 0, 10, 0), Background());
  EXPECT_EQ(Pixel(lone, 0, 10, Pitch(lone) - 1), Background());
}

TEST_F(TreeViewPaintTest, ButtonsFollowTheExpansion) {
  const HWND tree = Make(kAllLines, 200, 200);
  SendMessageA(tree, TVM_SETINDENT, 20, 0);
  const HTREEITEM a = Insert(tree, TVI_ROOT, "a");
  Insert(tree, a, "a1");
  const HTREEITEM b = Insert(tree, TVI_ROOT, "b");
  Insert(tree, b, "b1");
  Expand(tree, a);
  Repaint(tree);
  // The size of the button comes from the skin's image, so the probes follow the skin. It is
  // centred in the indent of 20: an image 9 wide would start at (20 - 9 + 1) / 2 = 6 and have its
  // middle at 6 + 4 = 10.
  const BITMAPINFOHEADER* image = ccGetDefaultData()->tree.collapsedButton;
  const int left = (20 - image->biWidth + 1) / 2;
  const int top = Middle(tree) - image->biHeight / 2;
  const int cx = left + image->biWidth / 2;
  // Two pixels below the top of the button and above its middle, where the upright bar of a plus
  // is crossed but the bar across is not.
  const int above = top + 2;
  // The plus has a vertical bar the minus lacks.
  EXPECT_NE(Pixel(tree, 2, cx, above), Pixel(tree, 0, cx, above)) << "collapsed b against expanded a";
  EXPECT_EQ(Pixel(tree, 0, cx, Middle(tree)), Pixel(tree, 2, cx, Middle(tree))) << "both have the bar across";
  // Row 1 is the leaf a1; its own level lies one indent further to the right, hence the extra 20.
  EXPECT_NE(Pixel(tree, 1, cx + 20, Middle(tree)), Pixel(tree, 0, cx, Middle(tree))) << "a leaf has no button";

  // The same tree without TVS_HASLINES: buttons are asked for but depend on the lines, both for
  // painting and for the click.
  const HWND plain = Make(TVS_HASBUTTONS | TVS_LINESATROOT, 200, 200);
  SendMessageA(plain, TVM_SETINDENT, 20, 0);
  const HTREEITEM c = Insert(plain, TVI_ROOT, "c");
  Insert(plain, c, "c1");
  Repaint(plain);
  EXPECT_EQ(Pixel(plain, 0, cx, Middle(plain)), Background()) << "no lines: no buttons";
  gHeard.clear();
  SendMessageA(plain, WM_LBUTTONDOWN, MK_LBUTTON, ClientPoint(cx, Middle(plain)));
  EXPECT_EQ(Rows(plain), 1) << "and a click there does not expand";
}

// Red half of blue, no green: the bold text's colour, blended at the glyphs'
// edges with what lies behind them.
bool IsPurple(COLORREF colour) {
  // A COLORREF keeps red in the low byte, then green, then blue.
  const int red = static_cast<int>(colour & 0xFF), green = static_cast<int>((colour >> 8) & 0xFF);
  const int blue = static_cast<int>((colour >> 16) & 0xFF);
  // Full blue 255 with red 128 gives |256 - 255| = 1 and passes; so does a darker blend such as
  // blue 200 with red 100, as the relation of the two is tested and not one fixed colour.
  return green < 0x10 && blue > 0xC0 && std::abs(2 * red - blue) < 0x20;
}

HBITMAP SolidBitmap(COLORREF colour) {
  const HDC screen = GetDC(nullptr);
  // Made from the screen's context: a new memory context holds a monochrome bitmap, and one
  // compatible with that would lose the colour.
  const HBITMAP bitmap = CreateCompatibleBitmap(screen, 16, 16);
  const HDC memory = CreateCompatibleDC(screen);
  const HGDIOBJ old = SelectObject(memory, bitmap);
  const RECT all{0, 0, 16, 16};
  guiFillRectUsingColorref(memory, &all, colour);
  // A bitmap can be selected into one context at a time, so it has to be taken out before the
  // context goes and the image list copies it.
  SelectObject(memory, old);
  DeleteDC(memory);
  ReleaseDC(nullptr, screen);
  return bitmap;
}

TEST_F(TreeViewPaintTest, ImagesSelectionAndBoldText) {
  const HWND tree = Make(0, 300, 200);
  SendMessageA(tree, TVM_SETINDENT, 20, 0);
  // Two lists with colours that differ from each other: red and green for the items, blue and
  // yellow for the states. A pixel therefore tells which kind of image was drawn.
  const HIMAGELIST images = ImageList_Create(16, 16, 0, 2, 1);
  ImageList_Add(images, SolidBitmap(0x0000FF), nullptr);
  ImageList_Add(images, SolidBitmap(0x00FF00), nullptr);
  const HIMAGELIST states = ImageList_Create(16, 16, 0, 2, 1);
  ImageList_Add(states, SolidBitmap(0xFF0000), nullptr);
  ImageList_Add(states, SolidBitmap(0x00FFFF), nullptr);
  SendMessageA(tree, TVM_SETIMAGELIST, TVSIL_NORMAL, reinterpret_cast<LPARAM>(images));
  SendMessageA(tree, TVM_SETIMAGELIST, TVSIL_STATE, reinterpret_cast<LPARAM>(states));
  TVINSERTSTRUCTA insert{};
  insert.hParent = TVI_ROOT;
  insert.hInsertAfter = TVI_LAST;
  insert.item.mask = TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE | TVIF_STATE;
  insert.item.pszText = const_cast<char*>("WWWW");
  insert.item.iImage = 0;
  insert.item.iSelectedImage = 1;
  // The number of the state image sits in bits 12 to 15 of the state, so 0x1000 is number 1; the
  // bold bit is added to it.
  insert.item.state = 0x1000 | TVIS_BOLD;
  insert.item.stateMask = TVIS_STATEIMAGEMASK | TVIS_BOLD;
  const auto bold =
      reinterpret_cast<HTREEITEM>(SendMessageA(tree, TVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&insert)));
  // The same structure serves the second item, now without any state. It has no state image, so
  // its normal image begins at the left edge.
  insert.item.state = 0;
  insert.item.stateMask = 0;
  insert.item.mask = TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE;
  SendMessageA(tree, TVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&insert));
  Select(tree, bold);
  Repaint(tree);
  const int mid = Middle(tree);
  // The images are 16 wide, so 8 pixels from the left edge is the middle of the state image.
  const COLORREF stateColour = Pixel(tree, 0, 8, mid);
  EXPECT_NE(stateColour, Background()) << "the state image at the left edge";
  // The state image takes an indent and its width; the selected image
  // follows it.
  const COLORREF selectedImage = Pixel(tree, 0, 20 + 16 + 8, mid);
  const COLORREF normalImage = Pixel(tree, 1, 8, mid);
  EXPECT_NE(selectedImage, normalImage) << "the selected item shows its selected image";
  EXPECT_NE(normalImage, Background());
  const COLORREF fill = ccGetDefaultData()->list.colours[1];
  // Far to the right of the text, so the fill is seen on its own; the second row shows that it
  // belongs to the selected row alone.
  EXPECT_EQ(Pixel(tree, 0, 290, mid), fill & 0xFFFFFF) << "the selection fill runs to the right edge";
  EXPECT_EQ(Pixel(tree, 1, 290, mid), Background());
  bool sawBold = false;
  // The text begins about two pixels behind both images, at x 54. Which pixels a glyph covers
  // depends on the font, so 40 columns are searched for at least one in the bold colour.
  for (int x = 20 + 16 + 16 + 2; x < 20 + 16 + 16 + 2 + 40; ++x) {
    for (int y = 0; y < Pitch(tree); ++y) sawBold |= IsPurple(Pixel(tree, 0, x, y));
  }
  EXPECT_TRUE(sawBold) << "bold text keeps its colour when selected";
}

TEST_F(TreeViewPaintTest, TextRectanglesAndAnEmptyText) {
  const HWND tree = Make(kAllLines, 200, 200);
  SendMessageA(tree, TVM_SETINDENT, 20, 0);
  const HTREEITEM named = Insert(tree, TVI_ROOT, "named");
  const HTREEITEM empty = Insert(tree, TVI_ROOT, "");
  RECT rect{};
  std::memcpy(&rect, &named, sizeof named);
  ASSERT_EQ(SendMessageA(tree, TVM_GETITEMRECT, TRUE, reinterpret_cast<LPARAM>(&rect)), 1);
  const tagTWITEM& record = *treeview::Lookup(State(tree), named);
  // The span of the text is moved by one pixel at both ends: it goes from 20 - 1 to the item's
  // width less 1.
  EXPECT_EQ(rect.right, record.itemWidth - 1);
  EXPECT_EQ(rect.left, 20 - 1);
  EXPECT_EQ(rect.top, 0);
  EXPECT_EQ(rect.bottom, Pitch(tree));
  // The reply has overwritten the handle at the start of the rectangle, so it must be copied in
  // again before each query.
  std::memcpy(&rect, &empty, sizeof empty);
  ASSERT_EQ(SendMessageA(tree, TVM_GETITEMRECT, TRUE, reinterpret_cast<LPARAM>(&rect)), 1);
  EXPECT_TRUE(IsRectEmpty(&rect)) << "an empty text measures 0: an empty span at -1";
  // 0 is a measured width, unlike the -1 of an item that has not been measured.
  EXPECT_EQ(treeview::Lookup(State(tree), empty)->itemWidth, 0);
  std::memcpy(&rect, &empty, sizeof empty);
  ASSERT_EQ(SendMessageA(tree, TVM_GETITEMRECT, FALSE, reinterpret_cast<LPARAM>(&rect)), 1);
  // The full row has its place even when the text is empty: as the second item it starts one row
  // height down.
  EXPECT_EQ(rect.top, Pitch(tree));
  const HTREEITEM hidden = Insert(tree, named, "hidden");
  std::memcpy(&rect, &hidden, sizeof hidden);
  // Its parent is collapsed, so there is no row to describe, and the query fails instead of giving
  // an empty rectangle.
  EXPECT_EQ(SendMessageA(tree, TVM_GETITEMRECT, FALSE, reinterpret_cast<LPARAM>(&rect)), 0) << "no row";
}

TEST_F(TreeViewPaintTest, TheFrameSettlesWhenScrollBarsAppear) {
  const HWND tree = Make(kAllLines | WS_VSCROLL | WS_HSCROLL, 120, 100);
  RECT before{};
  GetClientRect(tree, &before);
  // Too many rows for the height and a text too wide for the width, so both bars are needed. Each
  // bar takes room from the client area, which changes what the other has to cover.
  for (int index = 0; index < 30; ++index) Insert(tree, TVI_ROOT, "a rather long item text that is wide");
  Pump();
  RECT after{};
  GetClientRect(tree, &after);
  const LLAYOUT& layout = State(tree).layout;
  EXPECT_LT(after.right, before.right) << "the vertical bar takes room";
  EXPECT_LT(after.bottom, before.bottom) << "the horizontal bar takes room";
  // The layout must match the client area as it is after both bars, and not one of the steps on
  // the way there.
  EXPECT_EQ(layout.rcArena.right, after.right) << "the rows are laid out in the settled client";
  EXPECT_EQ(layout.rcArena.bottom, after.bottom);
  // Only whole rows count, so the division drops a row that is cut off at the bottom.
  EXPECT_EQ(layout.nWholeVisible, after.bottom / Pitch(tree));
}

// ---- Bad input and large trees --------------------------------------------------------

TEST_F(TreeViewTest, LargeAndDeepTreesAndLongCallbackTexts) {
  const HWND tree = Make(kAllLines);
  // Without this each of the 100000 insertions could paint; it is switched on again below, before
  // the first repaint.
  SendMessageA(tree, WM_SETREDRAW, FALSE, 0);
  for (int index = 0; index < 100000; ++index) Insert(tree, TVI_ROOT, "item");
  EXPECT_EQ(Count(tree), 100000);
  EXPECT_EQ(Rows(tree), 100000);
  HTREEITEM deep = Insert(tree, TVI_ROOT, "level");
  const HTREEITEM top = deep;
  // Each item becomes the parent of the next, which makes a chain of 1000 levels with depths 0 to
  // 999.
  for (int level = 1; level < 1000; ++level) deep = Insert(tree, deep, "level");
  EXPECT_EQ(Select(tree, deep), 1) << "every level opens";
  // The top of the chain had its row before; the selection opens its 999 descendants, so the chain
  // has 1000 rows in all.
  EXPECT_EQ(Rows(tree), 100000 + 1000);
  EXPECT_EQ(treeview::DepthOf(deep), 999);
  SendMessageA(tree, WM_SETREDRAW, TRUE, 0);
  Repaint(tree);
  gHeard.clear();
  // Deleting the top takes the whole chain with it, one level inside the other, so the depth is
  // tested here as well as the number of rows.
  EXPECT_EQ(SendMessageA(tree, TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(top)), 1);
  EXPECT_EQ(Count(tree), 100000);
  EXPECT_EQ(Rows(tree), 100000);
  // The selected item was the deepest of the chain, so the lost selection is the last thing the
  // parent hears.
  EXPECT_EQ(gHeard.back().code, TVN_SELCHANGED);

  // Here the parent hands over a pointer to 600 characters of its own, so the length is not
  // limited by the buffer that the tree offered.
  const std::string long600(600, 'x');
  gCallbackText = long600;
  const HTREEITEM called = Insert(tree, TVI_ROOT, LPSTR_TEXTCALLBACKA);
  // The selection scrolls the new item into view from behind 100000 rows; otherwise the repaint
  // would not reach it.
  Select(tree, called);
  Repaint(tree);
  EXPECT_GT(treeview::Lookup(State(tree), called)->textWidth, 0);
  // From here on the parent fills the tree's buffer without a terminating zero, so the tree has to
  // end the text itself before it is measured or painted.
  gFillWholeBuffer = true;
  const HTREEITEM filled = Insert(tree, TVI_ROOT, LPSTR_TEXTCALLBACKA);
  Select(tree, filled);
  Repaint(tree);
  EXPECT_GT(treeview::Lookup(State(tree), filled)->textWidth, 0) << "a full buffer ends inside itself";
  EXPECT_GT(gDispInfoCount, 0);
  DestroyWindow(tree);
}

}  // namespace
