// The skinned list box over the skin: the item table's answers per style
// (insertions, sorted places, deletions, texts and values, finding with
// wrap-around, row height, tab stops, the column grid, the drive list,
// owner drawing and comparing), and selection and input through presses
// and keys with the owner's notifications compared per scenario (single,
// multi-column, pages, extended ranges, toggling, the add mode on the fake
// clock, the owner's key answers, the caret following the items); bad
// input and an owner destroying the list while it hears of a change.
#include <gtest/gtest.h>

#include <chrono>
#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include "HostInput.h"
#include "MacWindows.h"
#include "WinControls.h"
#include "WinInput.h"
#include "WinWindowCalls.h"
#include "WindowSystem.h"
#include "list_box.h"
#include "skinned_controls_test_support.h"

namespace {

using namespace std::chrono_literals;

// These two are virtual key codes and travel in WM_KEYDOWN. kMacShift below is a host key code and
// goes through the host's key input instead.
constexpr UINT kKeyNext = 0x22;
constexpr UINT kKeyF8 = 0x77;
constexpr std::uint16_t kMacShift = 56;

// Packs y into the high word and x into the low one, as mouse messages carry them; the mask keeps
// a negative x out of y's half. ClientPoint(5, 56) gives 0x00380005.
LPARAM ClientPoint(int x, int y) { return static_cast<LPARAM>((static_cast<DWORD>(y) << 16) | (static_cast<DWORD>(x) & 0xFFFF)); }

// What the owner heard, in order: a notification code, or a message.
struct Heard {
  UINT message;
  // The notification code for WM_COMMAND, the pressed key for WM_VKEYTOITEM, and 0 for the
  // measuring and drawing messages.
  WORD code;
  bool operator==(const Heard&) const = default;
};
std::ostream& operator<<(std::ostream& out, const Heard& heard) {
  return out << "{0x" << std::hex << heard.message << ", " << std::dec << heard.code << "}";
}

// The owner's window procedure is a plain function without access to the fixture, so what it hears
// and how it answers live in globals. SetUp resets them all, since they outlast a single test.
std::vector<Heard> gHeard;
// Holds copies of the structures, because the pointer in lParam is good only while the message is
// being handled.
std::vector<DRAWITEMSTRUCT> gDrawn;
std::vector<COMPAREITEMSTRUCT> gCompared;
// The answer to WM_VKEYTOITEM. With -1 the list handles the key itself, with -2 it does nothing
// more, and an item number makes it start from that item.
LRESULT gKeyAnswer = -1;
LRESULT gMeasureAnswer = 0;
bool gDestroyOnChange = false;

// Values compare as numbers.
LRESULT CompareValues(const COMPAREITEMSTRUCT& compare) {
  if (compare.itemData1 < compare.itemData2) return -1;
  return compare.itemData1 > compare.itemData2 ? 1 : 0;
}

LRESULT CALLBACK OwnerProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_COMMAND: {
      const auto code = static_cast<WORD>(wParam >> 16);
      gHeard.push_back({message, code});
      // The notification is recorded first, then the list is destroyed from inside its own call to
      // the owner, so control goes back to a list whose window is gone.
      if (gDestroyOnChange && code == LBN_SELCHANGE) DestroyWindow(reinterpret_cast<HWND>(lParam));
      return 0;
    }
    case WM_COMPAREITEM: {
      const auto& compare = *reinterpret_cast<const COMPAREITEMSTRUCT*>(lParam);
      gCompared.push_back(compare);
      return CompareValues(compare);
    }
    case 0x2C:
      // The message is recorded and answered with gMeasureAnswer only when it carries a structure;
      // a null lParam gets 0 and leaves no entry.
      if (lParam != 0) {
        gHeard.push_back({message, 0});
        return gMeasureAnswer;
      }
      return 0;
    case WM_DRAWITEM:
      gHeard.push_back({message, 0});
      gDrawn.push_back(*reinterpret_cast<const DRAWITEMSTRUCT*>(lParam));
      return 1;
    case WM_VKEYTOITEM:
      // The low word of wParam is the key. It is stored in the code field, so that keys and
      // notifications compare in one ordered list.
      gHeard.push_back({message, static_cast<WORD>(wParam & 0xFFFF)});
      return gKeyAnswer;
    default: return DefWindowProcA(window, message, wParam, lParam);
  }
}

class ListBoxTest : public guitest::SkinnedControlsTest {
 protected:
  void SetUp() override {
    SkinnedControlsTest::SetUp();
    // Shift reaches the key state through the windows' input.
    wshost::RouteInputToWindows(true);
    owner_ = ShownTopWindow("ListBoxTestOwner", OwnerProcedure, 520, 420);
    ASSERT_NE(owner_, nullptr);
    // Clears whatever the owner heard while it was being created and shown, so each test starts
    // with empty records.
    Forget();
    gKeyAnswer = -1;
    gMeasureAnswer = 0;
    gDestroyOnChange = false;
  }
  void TearDown() override {
    wshost::RouteInputToWindows(false);
    carbonhost::ResetInputState();
    // Destroying the owner takes its child lists with it, so tests need not destroy them. It also
    // has to come before the class is unregistered, which fails while a window of that class
    // exists.
    DestroyWindow(owner_);
    UnregisterClassA("ListBoxTestOwner", nullptr);
    SkinnedControlsTest::TearDown();
  }
  static void Forget() {
    gHeard.clear();
    gDrawn.clear();
    gCompared.clear();
  }
  // A list whose client area shows rows whole rows of 16 pixels.
  HWND Make(LONG style, int rows = 6, int width = 200) {
    // The border is added on both sides, so the client area keeps exactly rows * 16 by width
    // pixels and Click can work out positions without it.
    const int border = ccGetDefaultData()->list.borderWidth;
    const HWND list = CreateWindowExA(0, "CGUIListWnd", "", WS_CHILD | WS_VISIBLE | style, 10, 10, width + 2 * border,
                                      rows * 16 + 2 * border, owner_, reinterpret_cast<HMENU>(INT_PTR{7}), instance_,
                                      nullptr);
    EXPECT_NE(list, nullptr);
    // Height 15 gives rows of 16 pixels, as RowHeightTabStopsAndDrives reads back. Click and the
    // page key cases depend on that number.
    if (list != nullptr) SendMessageA(list, LB_SETITEMHEIGHT, 0, 15);
    return list;
  }
  static void Add(HWND list, std::initializer_list<const char*> texts) {
    for (const char* text : texts) SendMessageA(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
  }
  static void AddNumbered(HWND list, int count) {
    for (int index = 0; index < count; ++index) {
      const std::string text = "item " + std::to_string(index);
      SendMessageA(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
    }
  }
  static std::string Text(HWND list, int index) {
    // LB_GETTEXT is told no buffer size, so this helper suits texts of up to 255 characters; the
    // test with the 100000-character text asks for the length only.
    char buffer[256] = {};
    const LRESULT length = SendMessageA(list, LB_GETTEXT, index, reinterpret_cast<LPARAM>(buffer));
    return length < 0 ? "<err>" : std::string(buffer, static_cast<std::size_t>(length));
  }
  static std::vector<int> Selected(HWND list) {
    // One element more than the count keeps data() usable for an empty list. An error answer is
    // turned into an empty selection below.
    std::vector<int> items(static_cast<std::size_t>(SendMessageA(list, LB_GETCOUNT, 0, 0)) + 1);
    const LRESULT count =
        SendMessageA(list, LB_GETSELITEMS, items.size(), reinterpret_cast<LPARAM>(items.data()));
    items.resize(count < 0 ? 0 : static_cast<std::size_t>(count));
    return items;
  }
  static _CCLISTINFO& State(HWND list) {
    // Gives the list's own state, not a copy, so tests can read fields that no message reports and
    // set some directly. The reference is dead once the list is destroyed.
    return *reinterpret_cast<_CCLISTINFO*>(getWindowLongOffset(list, 0, 0));
  }
  // A press on the centre of the item's cell (its column in a grid).
  void Click(HWND list, int index, WPARAM keys = 0) {
    const _CCLISTINFO& info = State(list);
    const int rows = listbox::RowsPerColumn(info);
    // In a grid, items fill a column before going on to the next: with three rows, item 7 is in
    // column 2, row 1. A single column counts rows from the top visible item instead, while a
    // scrolled grid is not allowed for.
    const int column = (info.dwStyle & LBS_MULTICOLUMN) != 0 ? index / rows : 0;
    const int row = (info.dwStyle & LBS_MULTICOLUMN) != 0 ? index % rows : index - LL_GetTopIndex(&info.layout);
    const int x = column * info.cxColumn + 5;
    const int y = row * 16 + 8;
    SendMessageA(list, WM_LBUTTONDOWN, MK_LBUTTON | keys, ClientPoint(x, y));
    // Part of the notifications is posted, so the queue has to run before a test looks at what was
    // heard. Only the press is sent, no release.
    Pump();
  }
  void Key(HWND list, UINT key, bool shift = false) {
    // Shift goes in through the host and the queue runs before the key is sent, so the list finds
    // Shift down when it asks for the key state. It is released afterwards, or later keys would
    // count as shifted too.
    if (shift) carbonhost::TranslateKeyInput({carbonhost::KeyAction::kDown, kMacShift});
    Pump();
    SendMessageA(list, WM_KEYDOWN, key, 1);
    if (shift) carbonhost::TranslateKeyInput({carbonhost::KeyAction::kUp, kMacShift});
    Pump();
  }
  static std::vector<Heard> Changes(std::initializer_list<WORD> codes) {
    std::vector<Heard> heard;
    for (WORD code : codes) heard.push_back({WM_COMMAND, code});
    return heard;
  }
  // The owner's notifications only (focus codes left out).
  static std::vector<Heard> Notifications() {
    std::vector<Heard> heard;
    for (const Heard& entry : gHeard) {
      // Focus codes depend on which window had the focus before, so they would make the expected
      // lists differ for reasons the tests are not about.
      if (entry.message == WM_COMMAND && entry.code != LBN_SETFOCUS && entry.code != LBN_KILLFOCUS) {
        heard.push_back(entry);
      }
    }
    return heard;
  }

  HWND owner_ = nullptr;
};

// ---- The item table ---------------------------------------------------------

TEST_F(ListBoxTest, InsertionAnswersPerStyle) {
  struct Case {
    const char* name;
    LONG style;
    UINT message;
    WPARAM index;
    const char* text;  // null: a null lParam
    bool fill;         // the list holds "b" first
    LRESULT answer;
  };
  // Without LBS_HASSTRINGS the lParam is the item's value itself and not a pointer to text, which
  // is why a null one is a valid item here and an error in a plain list.
  const LONG ownerDrawn = LBS_OWNERDRAWFIXED;
  const LONG ownerStrings = LBS_OWNERDRAWFIXED | LBS_HASSTRINGS;
  // A successful insertion answers the new item's index, so adding to a list that holds "b" gives
  // 1 at the end and 0 when "a" is sorted before it. In a sorted list, inserting at an index works
  // only while the list is empty.
  const std::vector<Case> cases = {
      {"plain add", 0, LB_ADDSTRING, 0, "a", true, 1},
      {"plain add of an empty text", 0, LB_ADDSTRING, 0, "", false, LB_ERR},
      {"plain add of null", 0, LB_ADDSTRING, 0, nullptr, false, LB_ERR},
      {"plain insert at -1", 0, LB_INSERTSTRING, static_cast<WPARAM>(-1), "a", true, LB_ERR},
      {"plain insert at 0", 0, LB_INSERTSTRING, 0, "a", true, 0},
      {"plain insert at the end", 0, LB_INSERTSTRING, 1, "a", true, 1},
      {"plain insert past the end", 0, LB_INSERTSTRING, 2, "a", true, LB_ERR},
      {"sorted add before", LBS_SORT, LB_ADDSTRING, 0, "a", true, 0},
      {"sorted insert into an empty list", LBS_SORT, LB_INSERTSTRING, 0, "a", false, 0},
      {"sorted insert into a list with items", LBS_SORT, LB_INSERTSTRING, 0, "a", true, LB_ERR},
      {"owner-drawn empty text", ownerStrings, LB_ADDSTRING, 0, "", false, 0},
      {"owner-drawn value 0", ownerDrawn, LB_ADDSTRING, 0, nullptr, false, 0},
      {"multi-column add", LBS_MULTICOLUMN, LB_ADDSTRING, 0, "a", true, 1},
      {"tab stops add", LBS_USETABSTOPS, LB_ADDSTRING, 0, "a\tb", true, 1},
  };
  for (const Case& test : cases) {
    // Each case gets a new list, because the expected index depends on what the list already
    // holds.
    const HWND list = Make(test.style);
    if (test.fill) Add(list, {"b"});
    EXPECT_EQ(SendMessageA(list, test.message, test.index, reinterpret_cast<LPARAM>(test.text)), test.answer)
        << test.name;
    DestroyWindow(list);
  }
}

TEST_F(ListBoxTest, SortedPlacementGoesAfterEqualTexts) {
  struct Case {
    const char* name;
    std::vector<const char*> before;
    const char* added;
    LRESULT place;
  };
  // Comparison ignores case and an equal text goes after the one present: "D" added to b, d, f
  // lands at 2, behind "d". The lengths and places vary so that the search for the place ends at
  // the front, at the back and in between.
  const std::vector<Case> cases = {
      {"equal to the middle of three", {"b", "d", "f"}, "D", 2},
      {"before the first", {"b", "d", "f"}, "a", 0},
      {"equal to the first", {"b", "d", "f"}, "B", 1},
      {"after the last", {"b", "d", "f"}, "g", 3},
      {"equal to the last", {"b", "d", "f"}, "f", 3},
      {"between", {"b", "d", "f", "h", "j"}, "e", 2},
      {"equal inside a longer list", {"b", "d", "f", "h", "j"}, "h", 4},
  };
  for (const Case& test : cases) {
    const HWND list = Make(LBS_SORT);
    for (const char* text : test.before) SendMessageA(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
    EXPECT_EQ(SendMessageA(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(test.added)), test.place) << test.name;
    // The text is read back in the case it was added with, which shows that the new item and not
    // its equal neighbour stands at that place.
    EXPECT_EQ(Text(list, static_cast<int>(test.place)), test.added) << test.name;
    DestroyWindow(list);
  }
}

TEST_F(ListBoxTest, DeleteAndResetAnswers) {
  const HWND list = Make(0);
  Add(list, {"a", "b", "c"});
  // Index 3 is the first one past the end of three items and is refused like -1. A valid deletion
  // answers how many items remain, here 2.
  EXPECT_EQ(SendMessageA(list, LB_DELETESTRING, 3, 0), LB_ERR);
  EXPECT_EQ(SendMessageA(list, LB_DELETESTRING, static_cast<WPARAM>(-1), 0), LB_ERR);
  EXPECT_EQ(SendMessageA(list, LB_DELETESTRING, 1, 0), 2);
  EXPECT_EQ(Text(list, 1), "c");
  EXPECT_EQ(SendMessageA(list, LB_RESETCONTENT, 0, 0), 0);
  EXPECT_EQ(SendMessageA(list, LB_GETCOUNT, 0, 0), 0);
  // Resetting a list that is already empty answers LB_ERR, unlike the first reset, which had items
  // to remove.
  EXPECT_EQ(SendMessageA(list, LB_RESETCONTENT, 0, 0), LB_ERR);
  EXPECT_EQ(SendMessageA(list, LB_GETCURSEL, 0, 0), LB_ERR);
}

TEST_F(ListBoxTest, TextsOfStringsAndValues) {
  const HWND strings = Make(0);
  Add(strings, {"alpha"});
  // The length leaves out the closing null, so "alpha" answers 5.
  EXPECT_EQ(SendMessageA(strings, LB_GETTEXTLEN, 0, 0), 5);
  EXPECT_EQ(Text(strings, 0), "alpha");
  EXPECT_EQ(SendMessageA(strings, LB_GETTEXT, 0, 0), LB_ERR);
  EXPECT_EQ(SendMessageA(strings, LB_GETTEXT, 1, 0), LB_ERR);
  EXPECT_EQ(SendMessageA(strings, LB_SETITEMDATA, 0, 0x1234), 0);
  EXPECT_EQ(SendMessageA(strings, LB_GETITEMDATA, 0, 0), 0x1234);
  EXPECT_EQ(SendMessageA(strings, LB_GETITEMDATA, 1, 0), LB_ERR);

  const HWND values = Make(LBS_OWNERDRAWFIXED);
  EXPECT_EQ(SendMessageA(values, LB_ADDSTRING, 0, 0xCAFE), 0);
  // An item without a string reports a length of 4, the size of the 32-bit value that LB_GETTEXT
  // then writes into the buffer. LB_GETITEMDATA reads the same value and LB_SETITEMDATA replaces
  // it.
  EXPECT_EQ(SendMessageA(values, LB_GETTEXTLEN, 0, 0), 4);
  std::uint32_t value = 0;
  EXPECT_EQ(SendMessageA(values, LB_GETTEXT, 0, reinterpret_cast<LPARAM>(&value)), 4);
  EXPECT_EQ(value, 0xCAFEu);
  EXPECT_EQ(SendMessageA(values, LB_GETITEMDATA, 0, 0), 0xCAFE);
  SendMessageA(values, LB_SETITEMDATA, 0, 0xBEEF);
  EXPECT_EQ(SendMessageA(values, LB_GETITEMDATA, 0, 0), 0xBEEF);
}

TEST_F(ListBoxTest, FindingWrapsAroundFromTheStart) {
  const HWND list = Make(0);
  Add(list, {"apple", "banana", "apricot", "Banana split"});
  struct Case {
    const char* name;
    UINT message;
    WPARAM start;
    const char* text;
    LRESULT found;
  };
  // A start of -1 searches from the top. Any other start is itself the first item looked at: "APR"
  // from 2 finds 2, and "ap" from 3 passes the end and finds 0. A start of 4 is out of range for
  // four items.
  const std::vector<Case> cases = {
      {"prefix from the top", LB_FINDSTRING, static_cast<WPARAM>(-1), "ap", 0},
      {"prefix from 1", LB_FINDSTRING, 1, "ap", 2},
      {"prefix wraps past the end", LB_FINDSTRING, 3, "ap", 0},
      {"the start item itself", LB_FINDSTRING, 2, "APR", 2},
      {"prefix ignores case", LB_FINDSTRING, static_cast<WPARAM>(-1), "BANANA S", 3},
      {"nothing", LB_FINDSTRING, static_cast<WPARAM>(-1), "cherry", LB_ERR},
      {"a bad start", LB_FINDSTRING, 4, "ap", LB_ERR},
      {"a null text", LB_FINDSTRING, static_cast<WPARAM>(-1), nullptr, LB_ERR},
      {"exact", LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), "BANANA", 1},
      {"exact wraps", LB_FINDSTRINGEXACT, 2, "banana", 1},
      {"exact is not a prefix", LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), "ban", LB_ERR},
      {"select by prefix", LB_SELECTSTRING, 2, "b", 3},
  };
  for (const Case& test : cases) {
    EXPECT_EQ(SendMessageA(list, test.message, test.start, reinterpret_cast<LPARAM>(test.text)), test.found)
        << test.name;
  }
  // The selection comes from the last case, the one that sends LB_SELECTSTRING, so that case has
  // to stay last and the message has to select what it finds.
  EXPECT_EQ(SendMessageA(list, LB_GETCURSEL, 0, 0), 3);
  EXPECT_EQ(SendMessageA(Make(0), LB_SELECTSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>("a")),
            LB_ERR);
}

TEST_F(ListBoxTest, RowHeightTabStopsAndDrives) {
  const HWND list = Make(LBS_USETABSTOPS);
  EXPECT_EQ(SendMessageA(list, LB_SETITEMHEIGHT, 0, 15), 0);
  EXPECT_EQ(SendMessageA(list, LB_GETITEMHEIGHT, 0, 0), 16);
  EXPECT_EQ(SendMessageA(list, LB_SETITEMHEIGHT, 0, 0x10000), LB_ERR);

  _CCLISTINFO& info = State(list);
  // Setting the average character width by hand keeps the results independent of the font. Stops
  // are given in quarters of it, so 16 becomes 16 * 7 / 4 = 28 and 32 becomes 56.
  info.cxAveChar = 7;
  const int stops[] = {16, 32};
  EXPECT_EQ(SendMessageA(list, LB_SETTABSTOPS, 2, reinterpret_cast<LPARAM>(stops)), TRUE);
  ASSERT_EQ(info.nTabs, 2);
  EXPECT_EQ(info.pTabs[0], 28);
  EXPECT_EQ(info.pTabs[1], 56);
  // A count of 0 replaces the table with a single default stop, which is 3 pixels at this
  // character width.
  EXPECT_EQ(SendMessageA(list, LB_SETTABSTOPS, 0, 0), TRUE);
  ASSERT_EQ(info.nTabs, 1);
  EXPECT_EQ(info.pTabs[0], 3);
  EXPECT_EQ(SendMessageA(list, LB_SETTABSTOPS, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(stops)), FALSE);
  EXPECT_EQ(SendMessageA(list, LB_SETTABSTOPS, 2, 0), FALSE);
  // The two refused calls above must leave the default stop in place.
  EXPECT_EQ(info.nTabs, 1);
  EXPECT_EQ(SendMessageA(Make(0), LB_SETTABSTOPS, 2, reinterpret_cast<LPARAM>(stops)), FALSE);
  // Texts with tabs paint at the stops (and past them, at the default).
  Add(list, {"1.\te4\te5", "2.\tNf3\tNc6\t\t\t\t\tmore"});
  // Marks the list for painting and paints it at once. No pixels are compared; the step runs the
  // drawing code with more tabs than there are stops.
  InvalidateRect(list, nullptr, TRUE);
  UpdateWindow(list);
  // Empties the list so that the drive entries below are found at 0 and 1.
  SendMessageA(list, LB_RESETCONTENT, 0, 0);

  // No drive on this platform; a mask with bits 0 and 2 gives a and c.
  EXPECT_EQ(SendMessageA(list, LB_DIR, 0, reinterpret_cast<LPARAM>("*.*")), 0);
  EXPECT_EQ(LW_AddDrives(list, &info, 0x5), 2);
  EXPECT_EQ(Text(list, 0), "[-a-]");
  EXPECT_EQ(Text(list, 1), "[-c-]");
}

TEST_F(ListBoxTest, MultiColumnGrid) {
  const HWND list = Make(LBS_MULTICOLUMN, 3, 400);
  AddNumbered(list, 8);
  const _CCLISTINFO& info = State(list);
  EXPECT_EQ(listbox::RowsPerColumn(info), 3);
  // In a grid the layout counts columns, not items: eight items in columns of three need 3, each
  // 80 pixels wide until LB_SETCOLUMNWIDTH changes it to 100.
  EXPECT_EQ(info.layout.nCount, 3);
  EXPECT_EQ(info.layout.cxContent, 3 * 80);
  SendMessageA(list, LB_SETCOLUMNWIDTH, 100, 0);
  EXPECT_EQ(info.layout.cxContent, 3 * 100);
  SendMessageA(list, LB_DELETESTRING, 7, 0);
  SendMessageA(list, LB_DELETESTRING, 6, 0);
  // Six items fill exactly two columns, so the content narrows as soon as the third one is empty.
  EXPECT_EQ(info.layout.cxContent, 2 * 100);
  // The third column's second row is item 7 of a grid of three rows.
  AddNumbered(list, 2);
  // The press lands at x 2 * 100 + 5 and y 1 * 16 + 8, inside the 400-pixel client area, so no
  // scrolling is needed.
  Click(list, 7);
  EXPECT_EQ(SendMessageA(list, LB_GETCURSEL, 0, 0), 7);
}

TEST_F(ListBoxTest, OwnerDrawingAndComparing) {
  const HWND list = Make(LBS_OWNERDRAWFIXED | LBS_SORT);
  for (std::uint32_t value : {30u, 10u, 20u}) SendMessageA(list, LB_ADDSTRING, 0, value);
  ASSERT_FALSE(gCompared.empty());
  EXPECT_EQ(gCompared[0].CtlType, ODT_LISTBOX);
  EXPECT_EQ(gCompared[0].CtlID, 7u);
  // The first comparison happens when 10 is added to a list holding 30. The new item has no index
  // yet and is passed as -1, with its value as the first of the two.
  EXPECT_EQ(gCompared[0].itemID1, static_cast<UINT>(-1));
  EXPECT_EQ(gCompared[0].itemData1, 10u);
  for (int index = 0; index < 3; ++index) {
    EXPECT_EQ(SendMessageA(list, LB_GETITEMDATA, index, 0), 10 * (index + 1));
  }
  // With values in place of strings, the lParam is the value looked for; 20 stands at 1 after
  // sorting.
  EXPECT_EQ(SendMessageA(list, LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), 20), 1);
  // Selecting before the records are cleared leaves just the painting in them, and gives the
  // second item the selected state checked below.
  SendMessageA(list, LB_SETCURSEL, 1, 0);
  Forget();
  InvalidateRect(list, nullptr, FALSE);
  UpdateWindow(list);
  // Each of the three visible items is announced by the measuring message and then drawn, in order
  // from the top.
  const std::vector<Heard> expected = {{0x2C, 0}, {WM_DRAWITEM, 0}, {0x2C, 0}, {WM_DRAWITEM, 0},
                                       {0x2C, 0}, {WM_DRAWITEM, 0}};
  std::vector<Heard> drawing;
  for (const Heard& heard : gHeard) {
    if (heard.message != WM_CTLCOLORLISTBOX) drawing.push_back(heard);
  }
  EXPECT_EQ(drawing, expected);
  ASSERT_EQ(gDrawn.size(), 3u);
  EXPECT_EQ(gDrawn[1].CtlType, ODT_LISTBOX);
  EXPECT_EQ(gDrawn[1].itemID, 1u);
  EXPECT_EQ(gDrawn[1].itemAction, ODA_DRAWENTIRE);
  EXPECT_EQ(gDrawn[1].itemState & ODS_SELECTED, ODS_SELECTED);
  EXPECT_EQ(gDrawn[1].itemData, 20u);
  EXPECT_EQ(gDrawn[1].rcItem.top, 16);
  EXPECT_EQ(gDrawn[0].itemState, 0u);

  // An owner that answers the measuring message draws nothing more.
  gMeasureAnswer = 1;
  Forget();
  InvalidateRect(list, nullptr, FALSE);
  UpdateWindow(list);
  EXPECT_TRUE(gDrawn.empty());
}

// ---- Selection and input ------------------------------------------------------

TEST_F(ListBoxTest, SingleSelectionClicksNotifyOnceOrTwice) {
  const HWND list = Make(LBS_NOTIFY);
  AddNumbered(list, 5);
  Click(list, 2);
  // A press that moves the selection notifies twice, once for the change and once through a posted
  // message. Pressing the item already selected leaves the posted one only.
  EXPECT_EQ(Notifications(), Changes({LBN_SELCHANGE, LBN_SELCHANGE}));
  Forget();
  Click(list, 2);
  EXPECT_EQ(Notifications(), Changes({LBN_SELCHANGE}));
  Forget();
  // Aims at item 3, at y 3 * 16 + 8 = 56. The double click moves the selection by itself, without
  // a press before it.
  SendMessageA(list, WM_LBUTTONDBLCLK, MK_LBUTTON, ClientPoint(5, 3 * 16 + 8));
  Pump();
  EXPECT_EQ(Notifications(), Changes({LBN_SELCHANGE, LBN_DBLCLK}));
  EXPECT_EQ(SendMessageA(list, LB_GETCURSEL, 0, 0), 3);
  // Without LBS_NOTIFY nothing is said.
  const HWND quiet = Make(0);
  AddNumbered(quiet, 3);
  Forget();
  Click(quiet, 1);
  EXPECT_EQ(Notifications(), Changes({}));
}

TEST_F(ListBoxTest, KeysMoveTheCaret) {
  struct Case {
    const char* name;
    LONG style;
    int rows;
    int from;
    UINT key;
    LRESULT to;  // the caret after the key
  };
  // With three rows, right and left move by 3: 1 goes to 4, while 8 would reach 11 and stops at
  // the last item, 9. Left from the first column stays put. The page keys move by one row less
  // than is visible, so 5 goes up to 3 and 0 goes down to 2.
  const std::vector<Case> cases = {
      {"right a column", LBS_MULTICOLUMN, 3, 1, VK_RIGHT, 4},
      {"left from the first column", LBS_MULTICOLUMN, 3, 1, VK_LEFT, 1},
      {"left a column", LBS_MULTICOLUMN, 3, 4, VK_LEFT, 1},
      {"right clamps to the last", LBS_MULTICOLUMN, 3, 8, VK_RIGHT, 9},
      {"left ignored in one column", 0, 3, 4, VK_LEFT, 4},
      {"page up", 0, 3, 5, VK_PRIOR, 3},
      {"page down", 0, 3, 0, kKeyNext, 2},
      {"page up clamps", 0, 3, 1, VK_PRIOR, 0},
      {"home", 0, 3, 5, 0x24, 0},
      {"end", 0, 3, 2, 0x23, 9},
      {"down", 0, 3, 5, VK_DOWN, 6},
      {"up", 0, 3, 5, VK_UP, 4},
      {"down at the end", 0, 3, 9, VK_DOWN, 9},
      {"space keeps", 0, 3, 5, VK_SPACE, 5},
  };
  for (const Case& test : cases) {
    const HWND list = Make(test.style, test.rows, 400);
    AddNumbered(list, 10);
    SendMessageA(list, LB_SETCURSEL, test.from, 0);
    // The caret is set directly, so the starting point does not depend on what LB_SETCURSEL does
    // to it.
    State(list).iCaret = test.from;
    Key(list, test.key);
    EXPECT_EQ(State(list).iCaret, test.to) << test.name;
    // In a list with single selection the selected item goes along with the caret.
    EXPECT_EQ(SendMessageA(list, LB_GETCURSEL, 0, 0), test.to) << test.name;
    DestroyWindow(list);
  }
}

TEST_F(ListBoxTest, KeysWithoutACaretStartAtTheTop) {
  const HWND list = Make(LBS_NOTIFY);
  AddNumbered(list, 4);
  Key(list, VK_DOWN);
  // The first key in a list without a caret lands on item 0 and selects it, instead of stepping on
  // to 1.
  EXPECT_EQ(SendMessageA(list, LB_GETCURSEL, 0, 0), 0);
  EXPECT_EQ(Notifications(), Changes({LBN_SELCHANGE}));
  // Keys in an empty list do nothing.
  const HWND empty = Make(LBS_NOTIFY);
  Forget();
  Key(empty, VK_DOWN);
  EXPECT_EQ(SendMessageA(empty, LB_GETCURSEL, 0, 0), LB_ERR);
  EXPECT_EQ(Notifications(), Changes({}));
}

TEST_F(ListBoxTest, ExtendedShiftClicksSelectRangesFromTheAnchor) {
  const HWND list = Make(LBS_EXTENDEDSEL | LBS_NOTIFY, 8);
  AddNumbered(list, 8);
  // The plain press sets the anchor at 2, and the shifted presses keep it. A press on 5 therefore
  // selects 2 to 5, and one on 1 then drops 3 to 5 and selects 1 to 2.
  Click(list, 2);
  EXPECT_EQ(Selected(list), (std::vector<int>{2}));
  Click(list, 5, MK_SHIFT);
  EXPECT_EQ(Selected(list), (std::vector<int>{2, 3, 4, 5}));
  Click(list, 1, MK_SHIFT);
  EXPECT_EQ(Selected(list), (std::vector<int>{1, 2}));
  EXPECT_EQ(SendMessageA(list, LB_GETSELCOUNT, 0, 0), 2);
  // The current item is the end that was pressed last, not the anchor.
  EXPECT_EQ(SendMessageA(list, LB_GETCURSEL, 0, 0), 1);
  // The same range again changes nothing: only the posted notification.
  Forget();
  Click(list, 1, MK_SHIFT);
  EXPECT_EQ(Notifications(), Changes({LBN_SELCHANGE}));

  // Command-clicks toggle and notify each time.
  Forget();
  Click(list, 6, kListToggleKey);
  EXPECT_EQ(Selected(list), (std::vector<int>{1, 2, 6}));
  // The toggle press on 2 takes it out and leaves 1 and 6 alone. Both presses change something, so
  // each notifies twice, which makes four.
  Click(list, 2, kListToggleKey);
  EXPECT_EQ(Selected(list), (std::vector<int>{1, 6}));
  EXPECT_EQ(Notifications(), Changes({LBN_SELCHANGE, LBN_SELCHANGE, LBN_SELCHANGE, LBN_SELCHANGE}));
}

TEST_F(ListBoxTest, ExtendedKeysAndTheAddMode) {
  const HWND list = Make(LBS_EXTENDEDSEL | LBS_NOTIFY, 8);
  AddNumbered(list, 8);
  Click(list, 2);
  Key(list, VK_DOWN, true);
  EXPECT_EQ(Selected(list), (std::vector<int>{2, 3}));
  // A key without Shift drops the range and selects the next item after the caret, which
  // Shift+Down had left at 3.
  Key(list, VK_DOWN);
  EXPECT_EQ(Selected(list), (std::vector<int>{4}));

  // Shift-F8: the add mode blinks the caret on timer 131.
  Key(list, kKeyF8, true);
  _CCLISTINFO& info = State(list);
  EXPECT_EQ(info.idAddModeTimer, kListAddModeTimer);
  EXPECT_EQ(info.fCaretBlinkOff, 0);
  // The test's own clock moves by exactly one blink interval, and the timer fires when the queue
  // runs. Two rounds show the caret going off and coming back on without any real waiting.
  clock_.Advance(std::chrono::milliseconds(kListAddModeBlinkMs));
  Pump();
  EXPECT_EQ(info.fCaretBlinkOff, 1);
  clock_.Advance(std::chrono::milliseconds(kListAddModeBlinkMs));
  Pump();
  EXPECT_EQ(info.fCaretBlinkOff, 0);

  // Plain keys move the caret only; space toggles and anchors.
  Forget();
  Key(list, VK_DOWN);
  // The caret goes on to 5 while item 4 stays selected, yet the owner still gets one notification.
  EXPECT_EQ(info.iCaret, 5);
  EXPECT_EQ(Selected(list), (std::vector<int>{4}));
  EXPECT_EQ(Notifications(), Changes({LBN_SELCHANGE}));
  // Space selects the item under the caret without dropping item 4, and makes 5 the anchor for the
  // shifted keys that follow.
  Key(list, VK_SPACE);
  EXPECT_EQ(Selected(list), (std::vector<int>{4, 5}));
  EXPECT_EQ(info.iAnchor, 5);
  // Shift+Down extends the anchor's state; a second one first clears the
  // previous range.
  Key(list, VK_DOWN, true);
  EXPECT_EQ(Selected(list), (std::vector<int>{4, 5, 6}));
  Key(list, VK_UP, true);
  Key(list, VK_UP, true);
  EXPECT_EQ(Selected(list), (std::vector<int>{4, 5}));
  // The second Shift+Up takes the range from 5 to 4. Item 4 was selected before, so the selection
  // looks the same after both keys and only the range's end shows that the second one counted.
  EXPECT_EQ(info.iRangeEnd, 4);

  // A press ends the add mode.
  Click(list, 0);
  EXPECT_EQ(info.idAddModeTimer, 0u);
  EXPECT_EQ(Selected(list), (std::vector<int>{0}));
}

TEST_F(ListBoxTest, ReturnSendsDoubleClickAndTheOwnerSeesKeysFirst) {
  const HWND list = Make(LBS_WANTKEYBOARDINPUT, 6);
  AddNumbered(list, 6);
  Key(list, VK_RETURN);
  // The owner hears the key before the list acts on it. The double-click notification then arrives
  // although the style leaves out LBS_NOTIFY, and no selection change comes with it.
  EXPECT_EQ(gHeard, (std::vector<Heard>{{WM_VKEYTOITEM, VK_RETURN}, {WM_COMMAND, LBN_DBLCLK}}));

  struct Case {
    const char* name;
    LRESULT answer;
    LRESULT selected;
  };
  // All cases press Down with the caret at 1. An answer of -2 leaves the selection at 1 and -1
  // lets it move to 2. An answer of 4 puts the caret there first, and the key then moves it on to
  // 5.
  const std::vector<Case> cases = {{"handled by the owner", -2, 1}, {"left alone", -1, 2}, {"start at 4", 4, 5}};
  for (const Case& test : cases) {
    // The same list serves all cases, so selection and caret are put back to 1 each time.
    SendMessageA(list, LB_SETCURSEL, 1, 0);
    State(list).iCaret = 1;
    gKeyAnswer = test.answer;
    Key(list, VK_DOWN);
    EXPECT_EQ(SendMessageA(list, LB_GETCURSEL, 0, 0), test.selected) << test.name;
  }
}

TEST_F(ListBoxTest, CaretAndAnchorFollowInsertionsAndDeletions) {
  const HWND list = Make(LBS_EXTENDEDSEL, 8);
  AddNumbered(list, 6);
  Click(list, 3);
  _CCLISTINFO& info = State(list);
  SendMessageA(list, LB_INSERTSTRING, 1, reinterpret_cast<LPARAM>("new"));
  // Inserting at 1, before the caret, moves caret, anchor and selection from 3 to 4, so they stay
  // with the same item.
  EXPECT_EQ(info.iCaret, 4);
  EXPECT_EQ(info.iAnchor, 4);
  EXPECT_EQ(Selected(list), (std::vector<int>{4}));
  SendMessageA(list, LB_DELETESTRING, 3, 0);
  EXPECT_EQ(info.iCaret, 3);
  // The earlier deletion brought the caret's item back to 3, so this one removes that very item.
  // Caret and anchor become -1 and nothing stays selected, rather than passing to the next item.
  SendMessageA(list, LB_DELETESTRING, 3, 0);
  EXPECT_EQ(info.iCaret, -1);
  EXPECT_EQ(info.iAnchor, -1);
  EXPECT_EQ(Selected(list), (std::vector<int>{}));
}

// ---- Bad input --------------------------------------------------------------

TEST_F(ListBoxTest, LongTextsManyItemsAndHugeReservations) {
  const HWND list = Make(0);
  const std::string longText(100000, 'x');
  EXPECT_EQ(SendMessageA(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(longText.c_str())), 0);
  EXPECT_EQ(SendMessageA(list, LB_GETTEXTLEN, 0, 0), 100000);
  // Reservations too large to meet must answer LB_ERRSPACE and leave the list usable, as the
  // additions below go on to show.
  EXPECT_EQ(SendMessageA(list, LB_INITSTORAGE, WPARAM{1} << 31, 0), LB_ERRSPACE);
  EXPECT_EQ(SendMessageA(list, LB_INITSTORAGE, static_cast<WPARAM>(-1), 0), LB_ERRSPACE);
  EXPECT_GE(SendMessageA(list, LB_INITSTORAGE, 100000, 0), 100000);
  // Redrawing is switched off so that the list does not have to repaint for each added item.
  SendMessageA(list, WM_SETREDRAW, FALSE, 0);
  // Counting starts at 1 because the long text is already item 0, which makes 100000 items in all.
  for (int index = 1; index < 100000; ++index) SendMessageA(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>("i"));
  SendMessageA(list, WM_SETREDRAW, TRUE, 0);
  EXPECT_EQ(SendMessageA(list, LB_GETCOUNT, 0, 0), 100000);
  EXPECT_EQ(SendMessageA(list, LB_SETTOPINDEX, 50000, 0), 0);
  EXPECT_EQ(SendMessageA(list, LB_GETTOPINDEX, 0, 0), 50000);
  UpdateWindow(list);
  // The last valid index is 99999, so the count itself is refused as a top item.
  EXPECT_EQ(SendMessageA(list, LB_SETTOPINDEX, 100000, 0), LB_ERR);
}

TEST_F(ListBoxTest, AnOwnerDestroyingTheListWhileHearingOfAChange) {
  gDestroyOnChange = true;
  const HWND clicked = Make(LBS_NOTIFY);
  AddNumbered(clicked, 3);
  // Click reads the list's state before it sends the press and afterwards only runs the queue, so
  // the helper does not touch a destroyed list.
  Click(clicked, 1);
  EXPECT_FALSE(IsWindow(clicked));
  // The extended style sends the change through its own key handling. Down without a caret selects
  // the first item, and that notification destroys the list.
  const HWND keyed = Make(LBS_NOTIFY | LBS_EXTENDEDSEL);
  AddNumbered(keyed, 3);
  Key(keyed, VK_DOWN);
  EXPECT_FALSE(IsWindow(keyed));
}

TEST_F(ListBoxTest, VariableOwnerDrawingIsRefused) {
  // The window is created directly because Make expects a handle and would report the refusal as a
  // failure.
  const HWND list = CreateWindowExA(0, "CGUIListWnd", "", WS_CHILD | LBS_OWNERDRAWVARIABLE, 0, 0, 50, 50, owner_,
                                    nullptr, instance_, nullptr);
  EXPECT_EQ(list, nullptr);
}

}  // namespace
