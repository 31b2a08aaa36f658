// The skinned combo box over the skin: its children and height, the
// combo-box messages through its list, the drop-down offered as a native
// context menu (a choice, a dismissal) with the parent's notifications in
// order, the keys, the owner-drawn edit field, very long items, and its
// message and notification numbers against the MinGW headers.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "Displays.h"
#include "HostInput.h"
#include "MacWindows.h"
#include "WinControls.h"
#include "WinInput.h"
#include "WinWindowCalls.h"
#include "WindowSystem.h"
#include "combo_box.h"
#include "cwframe.h"
#include "list_box.h"
#include "mingw_header_values.h"
#include "skinned_controls_test_support.h"

namespace {

// Drives the skinned combo box by window messages and checks its answers, the rectangles and text
// of its children, and what its parent was told. The fixture opens a parent window whose procedure
// records notifications in gHeard and draw requests in gDrawn; Make puts a combo box on it, fills
// it and empties gHeard. Tests call Pump before they compare or clear gHeard, so that what is
// still queued counts towards the right step. Input meant for the drop-down menu has to be queued
// before the message that opens it.
constexpr std::uint16_t kMacEscape = 0x35;

// One message as the parent received it. The code is the notification code of a WM_COMMAND and 0
// for the measure and draw requests. The defaulted comparison lets a test check a whole vector,
// and so the order too.
struct Heard {
  UINT message;
  WORD code;
  bool operator==(const Heard&) const = default;
};
// Lets a failed comparison print readable entries: a WM_COMMAND with CBN_EDITCHANGE comes out as
// {0x111, 5}. The switch back to std::dec keeps the code from being printed in hexadecimal.
std::ostream& operator<<(std::ostream& out, const Heard& heard) {
  return out << "{0x" << std::hex << heard.message << ", " << std::dec << heard.code << "}";
}

// Global because a window procedure is a plain function with no fixture to write to. SetUp empties
// both vectors, so nothing carries over from an earlier test.
std::vector<Heard> gHeard;
// Holds copies of the structures, since the pointer in lParam is good only while the message is
// being handled.
std::vector<DRAWITEMSTRUCT> gDrawn;

LRESULT CALLBACK ParentProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    // The high word of wParam is the notification code. The control identifier in the low word is
    // dropped, so the entries don't tell which of two combo boxes spoke.
    case WM_COMMAND: gHeard.push_back({message, static_cast<WORD>(wParam >> 16)}); return 0;
    // Shares the branch of WM_DRAWITEM, so a paint that sends both messages leaves two entries in
    // gHeard and two in gDrawn, the draw request last.
    case 0x2C:
    case WM_DRAWITEM:
      gHeard.push_back({message, 0});
      gDrawn.push_back(*reinterpret_cast<const DRAWITEMSTRUCT*>(lParam));
      return 0;
    default: return DefWindowProcA(window, message, wParam, lParam);
  }
}

class ComboBoxTest : public guitest::SkinnedControlsTest {
 protected:
  // The window is made after cwInit, and the vectors are cleared last so that messages from
  // creating the parent don't count. A failed assertion here skips the test body, but TearDown
  // still runs.
  void SetUp() override {
    SkinnedControlsTest::SetUp();
    displayhost::SetDisplays({{1, CGRectMake(0, 0, 1280, 800)}});
    wshost::RouteInputToWindows(true);
    ASSERT_NE(cwInit(), nullptr);
    parent_ = ShownTopWindow("ComboTestParent", ParentProcedure, 400, 300);
    ASSERT_NE(parent_, nullptr);
    cwSetAppMainWindow(nullptr, parent_);
    gHeard.clear();
    gDrawn.clear();
  }
  void TearDown() override {
    // The window has to go before its class, because a class with a living window can't be
    // unregistered. The check also covers a SetUp that failed before parent_ was set.
    if (IsWindow(parent_)) DestroyWindow(parent_);
    UnregisterClassA("ComboTestParent", nullptr);
    cwFree();
    wshost::RouteInputToWindows(false);
    // Drops input state left by this test, so that a queued choice or Escape can't reach a menu of
    // the next one.
    carbonhost::ResetInputState();
    SkinnedControlsTest::TearDown();
  }
  // Creates a combo box and adds the items in order, so the defaults get the indices 0 to 3. The
  // height is the template height, which ends up on the list and not on the combo box itself. On
  // return gHeard is empty, but gDrawn is not cleared.
  HWND Make(LONG style, std::initializer_list<const char*> items = {"Facile", "Moyen", "Difficile", "Expert"},
            int height = 120) {
    // For a child window the menu argument carries the control identifier, here 9, which the
    // owner-draw test finds again in CtlID.
    const HWND combo = CreateWindowExA(0, "CGUIComboBox", "", WS_CHILD | WS_VISIBLE | style, 10, 10, 150, height,
                                       parent_, reinterpret_cast<HMENU>(INT_PTR{9}), instance_, nullptr);
    EXPECT_NE(combo, nullptr);
    for (const char* item : items) SendMessageA(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item));
    Pump();
    gHeard.clear();
    return combo;
  }
  static std::string EditText(HWND combo) {
    const auto length = static_cast<int>(SendMessageA(cbEditField(combo), WM_GETTEXTLENGTH, 0, 0));
    // One character more than the length, for the terminator that GetWindowTextA writes; the
    // resize below cuts it off again. "Moyen" takes a buffer of 6 and returns as 5 characters.
    std::string text(static_cast<std::size_t>(length) + 1, '\0');
    GetWindowTextA(cbEditField(combo), text.data(), length + 1);
    text.resize(static_cast<std::size_t>(length));
    return text;
  }
  // Queues a move onto the menu's row (from 1) and a release there, for
  // the menu the next opening shows at the edit field.
  static void QueueChoice(HWND combo, int row) {
    RECT edit{};
    GetWindowRect(cbEditField(combo), &edit);
    const float x = static_cast<float>(edit.left + 30);
    // Rows count as 18 pixels high and the 9 aims at the middle of one. With edit.top at 100, row
    // 1 gives 108 and row 3 gives 144.
    const float y = static_cast<float>(edit.top - 3 + 2 + (row - 1) * 18 + 9);
    carbonhost::TranslateMouseInput({carbonhost::MouseAction::kMoved, CGPoint{x, y}, CGPoint{0, 0}});
    carbonhost::TranslateMouseInput({carbonhost::MouseAction::kUp, CGPoint{x, y}, CGPoint{0, 0}});
  }
  static void QueueEscape() { carbonhost::TranslateKeyInput({carbonhost::KeyAction::kDown, kMacEscape}); }
  // SendMessageA returns only once the edit field has handled the press, so QueueChoice or
  // QueueEscape must come first.
  static void Open(HWND combo) { SendMessageA(cbEditField(combo), WM_LBUTTONDOWN, 0, 0); }

  HWND parent_ = nullptr;
};

// The 140 asked for must show up as the list's height, while the combo box takes its own from the
// default data.
TEST_F(ComboBoxTest, IsAsHighAsTheDefaultsSayAndGivesTheTemplateHeightToItsList) {
  const HWND combo = Make(CBS_DROPDOWN, {}, 140);
  RECT window{}, list{}, edit{}, button{};
  GetWindowRect(combo, &window);
  GetWindowRect(cbList(combo), &list);
  GetWindowRect(cbEditField(combo), &edit);
  GetWindowRect(cbDropButton(combo), &button);
  const int comboHeight = ccGetDefaultData()->comboDropHeight;
  const int buttonWidth = ccGetDefaultData()->scrollMetrics[0];
  EXPECT_EQ(window.bottom - window.top, comboHeight);
  EXPECT_EQ(list.bottom - list.top, 140);
  EXPECT_EQ(list.right - list.left, 150);
  EXPECT_EQ(list.top, window.top + comboHeight + 1) << "the list would open below the combo box";
  EXPECT_FALSE(Wyndle::IsWindowVisible(cbList(combo)));
  EXPECT_EQ(edit.bottom - edit.top, comboHeight - 1);
  // The edit field's width equals the button's offset from the left edge. With a button 16 wide
  // both would be 150 - 16 + 3 = 137.
  EXPECT_EQ(edit.right - edit.left, 150 - buttonWidth + 3);
  EXPECT_EQ(button.left - window.left, 150 - buttonWidth + 3);
  EXPECT_EQ(GetDlgCtrlID(cbEditField(combo)), kComboEditId);
  EXPECT_EQ(GetDlgCtrlID(cbDropButton(combo)), ccGetDefaultData()->comboButtonId);
  // Moving or resizing keeps the height.
  SetWindowPos(combo, nullptr, 0, 0, 120, 300, SWP_NOMOVE | SWP_NOZORDER);
  GetWindowRect(combo, &window);
  EXPECT_EQ(window.bottom - window.top, comboHeight);
  EXPECT_EQ(SendMessageA(combo, CB_GETDROPPEDSTATE, 0, 0), 0);
}

// Each case starts from item 1, "Moyen", so the expected text shows whether the call changed it.
// Index -1 empties the field silently. Index 9 answers -1 too, yet the text stays and an edit
// change is still told.
TEST_F(ComboBoxTest, SettingTheSelectionCopiesTheTextAndTellsOfAnEditChangeUnlessADropDownList) {
  struct Case {
    const char* name;
    LONG style;
    WPARAM index;
    LRESULT answer;
    const char* text;
    std::vector<Heard> heard;
  };
  const std::vector<Case> cases = {
      {"drop-down, third", CBS_DROPDOWN, 2, 2, "Difficile", {{WM_COMMAND, CBN_EDITCHANGE}}},
      {"simple, third", CBS_SIMPLE, 2, 2, "Difficile", {{WM_COMMAND, CBN_EDITCHANGE}}},
      {"drop-down list, third", CBS_DROPDOWNLIST, 2, 2, "Difficile", {}},
      {"drop-down, none", CBS_DROPDOWN, static_cast<WPARAM>(-1), -1, "", {}},
      {"drop-down, past the end", CBS_DROPDOWN, 9, -1, "Moyen", {{WM_COMMAND, CBN_EDITCHANGE}}},
  };
  for (const Case& c : cases) {
    const HWND combo = Make(c.style);
    SendMessageA(combo, CB_SETCURSEL, 1, 0);
    Pump();
    // The preparing selection of item 1 may notify as well; this keeps it out of the comparison.
    gHeard.clear();
    EXPECT_EQ(SendMessageA(combo, CB_SETCURSEL, c.index, 0), c.answer) << c.name;
    Pump();
    EXPECT_EQ(EditText(combo), c.text) << c.name;
    EXPECT_EQ(gHeard, c.heard) << c.name;
    DestroyWindow(combo);
  }
}

// The steps build on each other. After "Novice" goes in at 0, "Facile" is 1, "Difficile" 3 and
// "Expert" 4; deleting item 0 leaves 4 items and moves "Expert" to 3.
TEST_F(ComboBoxTest, AnswersTheComboMessagesThroughItsList) {
  const HWND combo = Make(CBS_DROPDOWNLIST);
  EXPECT_EQ(SendMessageA(combo, CB_GETCOUNT, 0, 0), 4);
  EXPECT_EQ(SendMessageA(combo, CB_INSERTSTRING, 0, reinterpret_cast<LPARAM>("Novice")), 0);
  EXPECT_EQ(SendMessageA(combo, CB_GETLBTEXTLEN, 0, 0), 6);
  char text[32] = {};
  EXPECT_EQ(SendMessageA(combo, CB_GETLBTEXT, 3, reinterpret_cast<LPARAM>(text)), 9);
  EXPECT_STREQ(text, "Difficile");
  EXPECT_EQ(SendMessageA(combo, kComboGetItemText, 1, reinterpret_cast<LPARAM>(text)), 6);
  EXPECT_STREQ(text, "Facile");
  // A start of -1 searches from the first item on.
  EXPECT_EQ(SendMessageA(combo, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>("Expert")), 4);
  EXPECT_EQ(SendMessageA(combo, CB_SETITEMDATA, 2, 77), 0);
  EXPECT_EQ(SendMessageA(combo, CB_GETITEMDATA, 2, 0), 77);
  EXPECT_EQ(SendMessageA(combo, CB_GETCURSEL, 0, 0), -1);
  EXPECT_EQ(SendMessageA(combo, CB_DELETESTRING, 0, 0), 4);
  EXPECT_EQ(SendMessageA(combo, CB_GETLBTEXTLEN, 9, 0), LB_ERR);
  EXPECT_EQ(SendMessageA(combo, CB_GETLBTEXT, 9, reinterpret_cast<LPARAM>(text)), LB_ERR);
  // A string found is selected, copied and told of.
  EXPECT_EQ(SendMessageA(combo, CB_SELECTSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>("Exp")), 3);
  EXPECT_EQ(SendMessageA(combo, CB_SELECTSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>("Zzz")), -1);
  Pump();
  EXPECT_EQ(EditText(combo), "Expert");
  // One entry for two calls: the failed search for "Zzz" notifies nobody and leaves "Expert" in
  // place. No edit change appears, as this is a drop-down list.
  EXPECT_EQ(gHeard, (std::vector<Heard>{{WM_COMMAND, CBN_SELCHANGE}}));
  EXPECT_EQ(SendMessageA(combo, CB_RESETCONTENT, 0, 0), 0);
  EXPECT_EQ(SendMessageA(combo, CB_GETCOUNT, 0, 0), 0);
}

// Menu rows count from 1 and items from 0, so row 3 must select item 2. CBN_DROPDOWN arrives last,
// after the notifications of the choice.
TEST_F(ComboBoxTest, ChoosingTheThirdEntrySelectsItThenTellsOfTheDropDown) {
  const HWND combo = Make(CBS_DROPDOWN);
  QueueChoice(combo, 3);
  Open(combo);
  Pump();
  EXPECT_EQ(SendMessageA(combo, CB_GETCURSEL, 0, 0), 2);
  EXPECT_EQ(EditText(combo), "Difficile");
  EXPECT_EQ(gHeard, (std::vector<Heard>{{WM_COMMAND, CBN_SELCHANGE},
                                        {WM_COMMAND, CBN_EDITCHANGE},
                                        {WM_COMMAND, CBN_DROPDOWN}}));
  // A press on the drop button opens it as well; the first entry.
  gHeard.clear();
  QueueChoice(combo, 1);
  SendMessageA(cbDropButton(combo), WM_LBUTTONDOWN, 0, 0);
  Pump();
  EXPECT_EQ(SendMessageA(combo, CB_GETCURSEL, 0, 0), 0);
  EXPECT_EQ(EditText(combo), "Facile");
  EXPECT_EQ(gHeard.back(), (Heard{WM_COMMAND, CBN_DROPDOWN}));
}

TEST_F(ComboBoxTest, DismissingTheDropDownChangesNothing) {
  const HWND combo = Make(CBS_DROPDOWNLIST);
  SendMessageA(combo, CB_SETCURSEL, 1, 0);
  Pump();
  gHeard.clear();
  QueueEscape();
  Open(combo);
  Pump();
  EXPECT_EQ(SendMessageA(combo, CB_GETCURSEL, 0, 0), 1);
  EXPECT_EQ(EditText(combo), "Moyen");
  // The parent hears of the drop-down even when nothing was chosen; the missing CBN_SELCHANGE is
  // what marks a dismissal.
  EXPECT_EQ(gHeard, (std::vector<Heard>{{WM_COMMAND, CBN_DROPDOWN}}));
}

// Down moves the selection of a drop-down list from 1 to 2 without a menu, so no input is queued
// for it. In the other style the same key opens the menu.
TEST_F(ComboBoxTest, DownSelectsTheNextItemOfADropDownListAndOpensTheOthers) {
  const HWND list = Make(CBS_DROPDOWNLIST);
  SendMessageA(list, CB_SETCURSEL, 1, 0);
  Pump();
  gHeard.clear();
  SendMessageA(cbEditField(list), WM_KEYDOWN, VK_DOWN, 0);
  Pump();
  EXPECT_EQ(SendMessageA(list, CB_GETCURSEL, 0, 0), 2);
  EXPECT_EQ(EditText(list), "Difficile");
  EXPECT_EQ(gHeard, (std::vector<Heard>{{WM_COMMAND, CBN_SELCHANGE}}));

  const HWND dropDown = Make(CBS_DROPDOWN);
  SendMessageA(dropDown, CB_SETCURSEL, 1, 0);
  Pump();
  gHeard.clear();
  // Closes the menu that Down is about to open, leaving item 1 selected.
  QueueEscape();
  SendMessageA(cbEditField(dropDown), WM_KEYDOWN, VK_DOWN, 0);
  Pump();
  EXPECT_EQ(SendMessageA(dropDown, CB_GETCURSEL, 0, 0), 1);
  EXPECT_EQ(gHeard, (std::vector<Heard>{{WM_COMMAND, CBN_DROPDOWN}})) << "the menu was offered once";
}

TEST_F(ComboBoxTest, AnOwnerDrawnEditFieldIsDrawnByTheParent) {
  const HWND combo = Make(CBS_DROPDOWNLIST | CBS_OWNERDRAWFIXED);
  SendMessageA(combo, CB_SETCURSEL, 2, 0);
  Pump();
  gHeard.clear();
  // Make and the selection may already have caused paints, and Make doesn't empty this vector.
  gDrawn.clear();
  InvalidateRect(cbEditField(combo), nullptr, TRUE);
  UpdateWindow(cbEditField(combo));
  Pump();
  // Each paint asks the parent to measure, then, answered 0, to draw.
  ASSERT_GE(gHeard.size(), 2u);
  EXPECT_EQ(gHeard[0], (Heard{0x2C, 0}));
  EXPECT_EQ(gHeard[1], (Heard{WM_DRAWITEM, 0}));
  const DRAWITEMSTRUCT& drawn = gDrawn.back();
  EXPECT_EQ(drawn.CtlType, kComboEditControlType);
  EXPECT_EQ(drawn.CtlID, 9u) << "the combo box's identifier";
  EXPECT_EQ(drawn.itemID, 2u);
  EXPECT_EQ(drawn.hwndItem, cbEditField(combo));
  EXPECT_EQ(drawn.rcItem.left, 0);
  EXPECT_GT(drawn.rcItem.right, 0);
}

TEST_F(ComboBoxTest, ItemsOfTenThousandCharactersAreCopiedWhole) {
  const std::string longText(10000, 'x');
  // Differs from a run of one letter only in its last character, so a copy cut even one short
  // would be noticed.
  const std::string otherText = std::string(9999, 'y') + "z";
  const HWND combo = Make(CBS_DROPDOWN, {longText.c_str(), otherText.c_str(), "court"});
  EXPECT_EQ(SendMessageA(combo, CB_GETLBTEXTLEN, 1, 0), 10000);
  EXPECT_EQ(SendMessageA(combo, CB_SETCURSEL, 1, 0), 1);
  // Compared inside EXPECT_TRUE so that a failure prints the length and not ten thousand
  // characters.
  EXPECT_TRUE(EditText(combo) == otherText) << EditText(combo).size();
  // Offered in the menu (texts cut there), the first chosen.
  QueueChoice(combo, 1);
  Open(combo);
  Pump();
  EXPECT_EQ(SendMessageA(combo, CB_GETCURSEL, 0, 0), 0);
  EXPECT_TRUE(EditText(combo) == longText) << EditText(combo).size();
}

TEST_F(ComboBoxTest, DestroyingTheParentTakesTheListAlong) {
  const HWND combo = Make(CBS_DROPDOWN);
  // Fetched while the combo box still exists, so that IsWindow can be asked about the list
  // afterwards.
  const HWND list = cbList(combo);
  ASSERT_TRUE(IsWindow(list));
  DestroyWindow(combo);
  EXPECT_FALSE(IsWindow(list));
}

TEST_F(ComboBoxTest, MessageAndNotificationNumbersMatchTheWindowsHeaders) {
  // The keys are the macro names as the headers spell them, the values those this program was
  // built with.
  const std::map<std::string, long> ours = {
      {"CB_GETEDITSEL", CB_GETEDITSEL},       {"CB_LIMITTEXT", CB_LIMITTEXT},
      {"CB_SETEDITSEL", CB_SETEDITSEL},       {"CB_ADDSTRING", CB_ADDSTRING},
      {"CB_DELETESTRING", CB_DELETESTRING},   {"CB_DIR", CB_DIR},
      {"CB_GETCOUNT", CB_GETCOUNT},           {"CB_GETCURSEL", CB_GETCURSEL},
      {"CB_GETLBTEXT", CB_GETLBTEXT},         {"CB_GETLBTEXTLEN", CB_GETLBTEXTLEN},
      {"CB_INSERTSTRING", CB_INSERTSTRING},   {"CB_RESETCONTENT", CB_RESETCONTENT},
      {"CB_FINDSTRING", CB_FINDSTRING},       {"CB_SELECTSTRING", CB_SELECTSTRING},
      {"CB_SETCURSEL", CB_SETCURSEL},         {"CB_SHOWDROPDOWN", CB_SHOWDROPDOWN},
      {"CB_GETITEMDATA", CB_GETITEMDATA},     {"CB_SETITEMDATA", CB_SETITEMDATA},
      {"CB_GETDROPPEDCONTROLRECT", CB_GETDROPPEDCONTROLRECT},
      {"CB_SETITEMHEIGHT", CB_SETITEMHEIGHT}, {"CB_GETITEMHEIGHT", CB_GETITEMHEIGHT},
      {"CB_SETEXTENDEDUI", CB_SETEXTENDEDUI}, {"CB_GETEXTENDEDUI", CB_GETEXTENDEDUI},
      {"CB_GETDROPPEDSTATE", CB_GETDROPPEDSTATE}, {"CB_FINDSTRINGEXACT", CB_FINDSTRINGEXACT},
      {"CBN_SELCHANGE", CBN_SELCHANGE},       {"CBN_DBLCLK", CBN_DBLCLK},
      {"CBN_EDITCHANGE", CBN_EDITCHANGE},     {"CBN_DROPDOWN", CBN_DROPDOWN},
      {"CBN_CLOSEUP", CBN_CLOSEUP},           {"CBS_SIMPLE", CBS_SIMPLE},
      {"CBS_DROPDOWN", CBS_DROPDOWN},         {"CBS_DROPDOWNLIST", CBS_DROPDOWNLIST},
      {"CBS_OWNERDRAWFIXED", CBS_OWNERDRAWFIXED},
  };
  EXPECT_MATCHES_MINGW_HEADERS(ours, Path());
}

}  // namespace
