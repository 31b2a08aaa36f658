// The system classes' registration, buttons, static text, the dialog
// group walk and track bars, driven by messages in a plain parent window.
#include <gtest/gtest.h>

#include <vector>

#include "CHWindowClass.h"
#include "WinModules.h"
#include "controls_test_support.h"

namespace win32test {
namespace {

// Drives the system controls by messages inside a plain parent window, then checks the state they
// answer and the notifications the parent hears. Mouse messages go straight to a control in its
// client coordinates, so a press and its release run within the sending calls, and capture links
// the two. The parent's notifications collect in gHeard as message and wParam, and gParentReacts
// lets a test act in the middle of one. Classes are looked up by name or by number; Atom packs a
// number into a name pointer, as MAKEINTATOM does.
LPCSTR Atom(WORD atom) { return reinterpret_cast<LPCSTR>(static_cast<ULONG_PTR>(atom)); }

const CHWindowClass* Find(LPCSTR name) { return CHWindowClass::FindClass(nullptr, CWinResourceID(name)); }

// The number goes in through SetID, so the lookup compares an id and not a string.
const CHWindowClass* FindAtom(WORD atom) {
  CWinResourceID id;
  id.SetID(atom);
  return CHWindowClass::FindClass(nullptr, id);
}

// The lookup may have found nothing, so the pointer is asserted before the other columns are
// compared.
struct ClassRow {
  const CHWindowClass* found;
  UINT style;
  int windowExtra;
};

TEST_F(ControlsTest, TheSystemClassesAreRegisteredOnceInTheirOrder) {
  // The rows follow the order of registration. "button" and 0x80 are two registrations with equal
  // settings, not two names of one class; the strictly rising atoms below could not hold
  // otherwise.
  const std::vector<ClassRow> rows = {
      {Find("button"), 0x8B, 4},
      {FindAtom(0x80), 0x8B, 4},
      {Find("edit"), 0x88, 6},
      {FindAtom(0x81), 0x88, 6},
      {Find("static"), 0x88, 4},
      {FindAtom(0x82), 0x88, 4},
      {Find("msctls_trackbar32"), 0x4000, 4},
      {Find("SysHeader32"), 0x4008, 4},
      {Find("SysTabControl32"), 0x400B, 4},
      {FindAtom(0x83), 0x20808, 4},
      {FindAtom(0x84), 0x20808, 4},
      {FindAtom(0x85), 0x20808, 4},
      {Find("#32770"), 0x808, 30},
  };
  ATOM previous = 0;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    SCOPED_TRACE(i);
    ASSERT_NE(rows[i].found, nullptr);
    EXPECT_GT(rows[i].found->GetAtom(), previous) << "registered in the order of the rows";
    previous = rows[i].found->GetAtom();
    EXPECT_EQ(rows[i].found->GetClassStyle(), rows[i].style);
    EXPECT_EQ(rows[i].found->GetValue(GCL_CBWNDEXTRA), rows[i].windowExtra);
    EXPECT_EQ(rows[i].found->GetValue(GCL_HMODULE), reinterpret_cast<LONG_PTR>(GetModuleHandleA(nullptr)));
    // Every control's record is a Unicode one; the dialog's holds its ANSI
    // procedure in an ANSI record.
    EXPECT_EQ(rows[i].found->GetWindowProcedure()->IsUnicode(), i + 1 < rows.size());
  }
  const CHWindowClass* button = rows[0].found;
  InitCommonControls();
  // Comparing the pointers shows that the class object was not replaced.
  EXPECT_EQ(Find("button"), button) << "a second call registers nothing";
  WNDCLASSEXA info{};
  // The public call accepts the number in place of a name pointer.
  EXPECT_TRUE(GetClassInfoExA(nullptr, Atom(0x80), &info));
  EXPECT_EQ(info.style, 0x8Bu);
}

TEST_F(ControlsTest, TheDialogClassHandsItsProcedureNarrowText) {
  const HWND dialog =
      CreateWindowExA(0, "#32770", "before", WS_OVERLAPPED, 0, 0, 50, 50, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(dialog, nullptr);
  EXPECT_TRUE(SetWindowTextA(dialog, "narrow"));
  char text[16] = {};
  // The answer is the length without the terminator, although the size passed in includes it.
  EXPECT_EQ(GetWindowTextA(dialog, text, sizeof(text)), 6);
  EXPECT_STREQ(text, "narrow");
  DestroyWindow(dialog);
}

// --- Buttons.

LONG_PTR State(HWND button) { return SendMessageW(button, BM_GETSTATE, 0, 0); }

// Presses and releases at one point, so the release counts as inside. The default point lies
// within the buttons used here.
void Click(HWND control, int x = 5, int y = 5) {
  SendMessageW(control, WM_LBUTTONDOWN, MK_LBUTTON, Point(x, y));
  SendMessageW(control, WM_LBUTTONUP, 0, Point(x, y));
}

// The low word of wParam is the control's id and the high word the notification code, 0 for
// BN_CLICKED, so a click of control 7 is plain 7.
const Heard kClicked7{WM_COMMAND, 7};

TEST_F(ControlsTest, APushButtonClicksOnlyWhenReleasedOverIt) {
  const HWND button = Make("button", BS_PUSHBUTTON, 10, 10, 60, 20, 7);
  ASSERT_NE(button, nullptr);
  SetWindowTextA(button, "&OK");
  char title[8] = {};
  GetWindowTextA(button, title, sizeof(title));
  EXPECT_STREQ(title, "OK") << "buttons strip their mnemonic marks";
  EXPECT_EQ(SendMessageW(button, WM_GETDLGCODE, 0, 0), DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON);

  // The press takes the capture, which keeps later moves and the release coming to the button when
  // the pointer has left it.
  SendMessageW(button, WM_LBUTTONDOWN, MK_LBUTTON, Point(5, 5));
  EXPECT_EQ(GetCapture(), button);
  EXPECT_EQ(State(button), static_cast<LONG_PTR>(BST_PUSHED));
  // The masked coordinate is 65533, not -3, and has to count as outside as well.
  SendMessageW(button, WM_MOUSEMOVE, MK_LBUTTON, Point(-3 & 0xFFFF, 5));  // out, read unsigned
  EXPECT_EQ(State(button), 0);
  // Ends the capture without a notification.
  SendMessageW(button, WM_LBUTTONUP, 0, Point(-3, 5));
  EXPECT_TRUE(gHeard.empty()) << "released outside";
  EXPECT_EQ(GetCapture(), nullptr);

  SendMessageW(button, WM_LBUTTONDOWN, MK_LBUTTON, Point(5, 5));
  // The button is 60 wide, so x = 70 is outside and x = 30 inside again; the pushed look follows
  // the pointer until the release decides.
  SendMessageW(button, WM_MOUSEMOVE, MK_LBUTTON, Point(70, 5));
  SendMessageW(button, WM_MOUSEMOVE, MK_LBUTTON, Point(30, 10));  // back in
  EXPECT_EQ(State(button), static_cast<LONG_PTR>(BST_PUSHED));
  SendMessageW(button, WM_LBUTTONUP, 0, Point(30, 10));
  // One entry for two presses: the first, released outside, added nothing.
  EXPECT_EQ(gHeard, std::vector<Heard>{kClicked7});
  EXPECT_EQ(State(button), 0);
}

TEST_F(ControlsTest, CheckBoxesCycleByType) {
  const HWND box = Make("button", BS_AUTOCHECKBOX, 10, 10, 60, 20, 7);
  const HWND triple = Make("button", BS_AUTO3STATE, 10, 40, 60, 20, 8);
  Click(box);
  EXPECT_EQ(SendMessageW(box, BM_GETCHECK, 0, 0), 1);
  Click(box);
  EXPECT_EQ(SendMessageW(box, BM_GETCHECK, 0, 0), 0);

  std::vector<LONG_PTR> states;
  // Read right after each click, when the pushed bit is already cleared, so the state holds just
  // the check value: checked, indeterminate, then unchecked.
  for (int i = 0; i < 3; ++i) {
    Click(triple);
    states.push_back(State(triple));
  }
  EXPECT_EQ(states, (std::vector<LONG_PTR>{BST_CHECKED, BST_INDETERMINATE, BST_UNCHECKED}));

  SendMessageW(triple, BM_SETCHECK, BST_INDETERMINATE, 0);
  // BM_GETCHECK can't tell indeterminate from unchecked here; BM_GETSTATE has to be asked for
  // that.
  EXPECT_EQ(SendMessageW(triple, BM_GETCHECK, 0, 0), 0) << "only the checked bit";
  EXPECT_EQ(State(triple), static_cast<LONG_PTR>(BST_INDETERMINATE));
  SendMessageW(triple, BM_SETSTATE, TRUE, 0);
  EXPECT_EQ(State(triple), static_cast<LONG_PTR>(BST_INDETERMINATE | BST_PUSHED));
  // Two clicks on the first box and three on the second. Changing the check or the state by
  // message notifies nobody.
  EXPECT_EQ(gHeard.size(), 5u);
}

TEST_F(ControlsTest, TheThirdOfFourAutoRadioButtonsIsTheOnlyOneChecked) {
  std::vector<HWND> radios;
  for (int i = 0; i < 4; ++i) {
    // WS_GROUP on the first button starts a group that runs to the next button with the style, the
    // one made below. The ids are 10 to 13, so the third button reports 12.
    radios.push_back(Make("button", BS_AUTORADIOBUTTON | (i == 0 ? WS_GROUP : 0), 10, 10 + 25 * i, 60, 20, 10 + i));
  }
  const HWND nextGroup = Make("button", BS_AUTORADIOBUTTON | WS_GROUP, 100, 10, 60, 20, 20);
  SendMessageW(radios[0], BM_SETCHECK, BST_CHECKED, 0);
  SendMessageW(nextGroup, BM_SETCHECK, BST_CHECKED, 0);
  Click(radios[2]);
  std::vector<LRESULT> checks;
  for (HWND radio : radios) checks.push_back(SendMessageW(radio, BM_GETCHECK, 0, 0));
  EXPECT_EQ(checks, (std::vector<LRESULT>{0, 0, 1, 0}));
  EXPECT_EQ(SendMessageW(nextGroup, BM_GETCHECK, 0, 0), 1) << "another group is left alone";
  // Unchecking the others is silent: only the clicked button sends a command.
  EXPECT_EQ(gHeard, (std::vector<Heard>{{WM_COMMAND, 12}}));
}

// A disabled radio button checked by the program: the others of its group
// are unchecked and the walk round the group ends.
TEST_F(ControlsTest, CheckingADisabledAutoRadioButtonEnds) {
  const HWND white = Make("button", BS_AUTORADIOBUTTON | WS_GROUP, 10, 10, 60, 20, 1);
  const HWND middle = Make("button", BS_AUTORADIOBUTTON, 10, 40, 60, 20, 2);
  const HWND black = Make("button", BS_AUTORADIOBUTTON | WS_DISABLED, 10, 70, 60, 20, 3);
  SendMessageW(middle, BM_SETCHECK, BST_CHECKED, 0);
  // Returning from this call is part of the check, since a walk that never came round to its start
  // would hang here.
  SendMessageW(black, BM_SETCHECK, BST_CHECKED, 0);
  EXPECT_EQ(SendMessageW(black, BM_GETCHECK, 0, 0), 1);
  EXPECT_EQ(SendMessageW(middle, BM_GETCHECK, 0, 0), 0);
  EXPECT_EQ(SendMessageW(white, BM_GETCHECK, 0, 0), 0);
}

TEST_F(ControlsTest, TheGroupWalkWrapsWithinItsGroup) {
  const HWND first = Make("button", BS_AUTORADIOBUTTON | WS_GROUP, 10, 10, 60, 20, 1);
  // Created directly and without WS_VISIBLE, so it lies between the first and last buttons but
  // can't be chosen.
  const HWND hidden = CreateWindowExA(0, "button", "", WS_CHILD | BS_AUTORADIOBUTTON, 0, 0, 5, 5, parent_,
                                      reinterpret_cast<HMENU>(2), nullptr, nullptr);
  const HWND last = Make("button", BS_AUTORADIOBUTTON, 10, 40, 60, 20, 3);
  const HWND other = Make("button", BS_AUTORADIOBUTTON | WS_GROUP, 10, 70, 60, 20, 4);
  EXPECT_EQ(GetNextDlgGroupItem(parent_, first, FALSE), last) << "the hidden one is passed over";
  EXPECT_EQ(GetNextDlgGroupItem(parent_, last, FALSE), first) << "not the next group's first";
  // TRUE walks backwards, and from the first button that wraps round to the last one of the same
  // group.
  EXPECT_EQ(GetNextDlgGroupItem(parent_, first, TRUE), last);
  EXPECT_EQ(GetNextDlgGroupItem(parent_, other, FALSE), other) << "alone in its group";
  EXPECT_EQ(GetNextDlgGroupItem(parent_, hidden, FALSE), first) << "not in the group: its first";
  EXPECT_EQ(GetNextDlgGroupItem(parent_, parent_, FALSE), parent_) << "not a child";
  EXPECT_EQ(GetNextDlgGroupItem(nullptr, first, FALSE), first);
}

TEST_F(ControlsTest, DisabledButtonsAndGroupBoxesIgnoreClicks) {
  const HWND disabled = Make("button", BS_AUTOCHECKBOX | WS_DISABLED, 10, 10, 60, 20, 7);
  // The click is sent straight to the window, so it is the button itself that must ignore it while
  // disabled.
  Click(disabled);
  EXPECT_EQ(State(disabled), 0);
  EXPECT_EQ(GetCapture(), nullptr);

  const HWND group = Make("button", BS_GROUPBOX, 0, 0, 200, 200, 8);
  const HWND inside = Make("button", BS_PUSHBUTTON, 120, 120, 40, 20, 9);
  // This flag lets hit testing look past the group box, which covers the whole area of both points
  // below.
  EXPECT_EQ(GetWindowLongA(group, GWLX_HITTRANSPARENT), 1);
  // The hit test needs a shown parent.
  Wyndle::ShowWindow(parent_, SW_SHOW);
  POINT point{50, 50};
  // WindowFromPoint takes screen coordinates, so the client point is converted first. The point
  // (50, 50) lies in the group box alone, while (125, 125) also lies in the push button.
  ClientToScreen(parent_, &point);
  EXPECT_EQ(WindowFromPoint(point), parent_) << "hits pass through the group box";
  point = {125, 125};
  ClientToScreen(parent_, &point);
  EXPECT_EQ(WindowFromPoint(point), inside);
  EXPECT_TRUE(gHeard.empty());
}

TEST_F(ControlsTest, AParentDestroyingTheButtonInItsNotificationEndsTheClickSafely) {
  const HWND button = Make("button", BS_AUTOCHECKBOX, 10, 10, 60, 20, 7);
  gParentReacts = [&](UINT message, WPARAM, LPARAM lParam) {
    // The control's handle comes in lParam. The button is destroyed while its own release handling
    // is still running, so that code must not use the control once the parent has answered.
    if (message == WM_COMMAND) DestroyWindow(reinterpret_cast<HWND>(lParam));
  };
  Click(button);
  EXPECT_FALSE(IsWindow(button));
  EXPECT_EQ(gHeard, std::vector<Heard>{kClicked7});
  // The capture may not stay with a window that no longer exists.
  EXPECT_EQ(GetCapture(), nullptr);
}

TEST_F(ControlsTest, StaticTextAndPlaceholders) {
  const HWND text = Make("static", 0, 0, 0, 50, 20, 1);
  EXPECT_EQ(SendMessageW(text, WM_GETDLGCODE, 0, 0), DLGC_STATIC);
  const HWND list = Make(Atom(0x83), 0, 0, 30, 50, 20, 2);
  // The answer depends on the class: this one refuses to be a tab stop, and the tab control below
  // doesn't.
  EXPECT_EQ(SendMessageW(list, WMX_CANTABSTOP, 0, 0), 1);
  const HWND tab = Make("SysTabControl32", 0, 0, 60, 50, 20, 3);
  EXPECT_EQ(SendMessageW(tab, WMX_CANTABSTOP, 0, 0), 0);
}

// --- Track bars.

RECT ThumbRect(HWND bar) {
  RECT rect{};
  SendMessageW(bar, TBM_GETTHUMBRECT, 0, reinterpret_cast<LPARAM>(&rect));
  return rect;
}

TEST_F(ControlsTest, ATrackBarPlacesItsThumbAndClampsItsPosition) {
  const HWND bar = Make("msctls_trackbar32", 0, 10, 10, 116, 30, 5);
  // The low word is the minimum and the high word the maximum, so this is 0 to 100.
  SendMessageW(bar, TBM_SETRANGE, FALSE, (100 << 16) | 0);
  EXPECT_EQ(SendMessageW(bar, TBM_GETRANGEMAX, 0, 0), 100);
  EXPECT_EQ(ThumbRect(bar).left, 5);
  EXPECT_EQ(ThumbRect(bar).right, 12);
  EXPECT_EQ(ThumbRect(bar).top, 8);  // (30 - 13) / 2
  SendMessageW(bar, TBM_SETPOS, TRUE, 150);
  EXPECT_EQ(SendMessageW(bar, TBM_GETPOS, 0, 0), 100);
  // The channel runs from 5 to 111 and the thumb is 7 wide, so its left edge travels 99 pixels,
  // from 5 to 104, where its right edge meets the channel's end.
  EXPECT_EQ(ThumbRect(bar).left, 104);
  // Lowering the maximum pulls the position along, from 100 down to 50.
  SendMessageW(bar, TBM_SETRANGEMAX, FALSE, 50);
  EXPECT_EQ(SendMessageW(bar, TBM_GETPOS, 0, 0), 50);
  SendMessageW(bar, TBM_SETPOS, FALSE, -20);
  EXPECT_EQ(SendMessageW(bar, TBM_GETPOS, 0, 0), 0);
  RECT channel{};
  SendMessageW(bar, TBM_GETCHANNELRECT, 0, reinterpret_cast<LPARAM>(&channel));
  EXPECT_EQ(channel.left, 5);
  EXPECT_EQ(channel.right, 111);
  // The channel is 4 high and centred: (30 - 4) / 2 = 13.
  EXPECT_EQ(channel.top, 13);
  EXPECT_EQ(channel.bottom, 17);
  // With minimum and maximum equal there is no span to divide by, and the thumb rests at the left
  // end.
  SendMessageW(bar, TBM_SETRANGE, FALSE, 0);  // an empty range
  EXPECT_EQ(ThumbRect(bar).left, 5);
}

TEST_F(ControlsTest, TrackBarTicksFollowTheStyleAndFrequency) {
  const HWND plain = Make("msctls_trackbar32", 0, 10, 10, 116, 30, 5);
  const HWND automatic = Make("msctls_trackbar32", TBS_AUTOTICKS, 10, 50, 116, 30, 6);
  // TBS_NOTICKS wins over TBS_AUTOTICKS.
  const HWND none = Make("msctls_trackbar32", TBS_AUTOTICKS | TBS_NOTICKS, 10, 90, 116, 30, 7);
  for (HWND bar : {plain, automatic, none}) SendMessageW(bar, TBM_SETRANGE, FALSE, 100 << 16);
  SendMessageW(automatic, TBM_SETTICFREQ, 10, 0);
  EXPECT_EQ(SendMessageW(plain, TBM_GETNUMTICS, 0, 0), 2);
  EXPECT_EQ(SendMessageW(automatic, TBM_GETNUMTICS, 0, 0), 12);
  EXPECT_EQ(SendMessageW(none, TBM_GETNUMTICS, 0, 0), 0);
  EXPECT_EQ(SendMessageW(automatic, TBM_GETTICPOS, 0, 0), 8);
  // The channel's 106 pixels are shared among the 12 ticks in whole numbers: 6 * 106 / 12 is 53,
  // plus 8 gives 61. Valid indexes are 0 to 11, so 12 answers -1.
  EXPECT_EQ(SendMessageW(automatic, TBM_GETTICPOS, 6, 0), 6 * 106 / 12 + 8);
  EXPECT_EQ(SendMessageW(automatic, TBM_GETTICPOS, 12, 0), -1);
  // A frequency of 0 can't be divided by, so it counts as having no ticks in between.
  SendMessageW(automatic, TBM_SETTICFREQ, 0, 0);
  EXPECT_EQ(SendMessageW(automatic, TBM_GETNUMTICS, 0, 0), 2) << "no frequency: the two ends";
}

TEST_F(ControlsTest, DraggingTheThumbTracksAndReleasingInsideSetsThePosition) {
  const HWND bar = Make("msctls_trackbar32", 0, 10, 10, 116, 30, 5);
  SendMessageW(bar, TBM_SETRANGE, FALSE, 100 << 16);
  SendMessageW(bar, WM_LBUTTONDOWN, MK_LBUTTON, Point(8, 15));
  EXPECT_EQ(GetCapture(), bar);
  // The pointer's useful way is 99 pixels, from 8 to 107. At 57 it has gone 49 of them, which is
  // 49.49 of 100 and is cut to 49.
  SendMessageW(bar, WM_MOUSEMOVE, MK_LBUTTON, Point(57, 15));  // (57 - 8) / (107 - 8)
  EXPECT_EQ(SendMessageW(bar, TBM_GETPOS, 0, 0), 49);
  SendMessageW(bar, WM_MOUSEMOVE, MK_LBUTTON, Point(300, 15));
  // Going beyond the end at x = 300 gave 100. The release at x = 100 would work out to 92 but
  // reports 100, so the final position is the last one tracked.
  SendMessageW(bar, WM_LBUTTONUP, 0, Point(100, 15));
  // Builds the expected wParam, with the scroll code in the low word and the position in the high
  // word.
  const auto scroll = [](WORD code, int position) {
    return Heard{WM_HSCROLL, code | (static_cast<WPARAM>(position) << 16)};
  };
  EXPECT_EQ(gHeard, (std::vector<Heard>{scroll(TB_THUMBTRACK, 0), scroll(TB_THUMBTRACK, 49), scroll(TB_THUMBTRACK, 100),
                                        scroll(TB_THUMBPOSITION, 100)}));
  EXPECT_EQ(GetCapture(), nullptr);

  gHeard.clear();
  const HWND vertical = Make("msctls_trackbar32", TBS_VERT, 10, 50, 116, 30, 6);
  SendMessageW(vertical, TBM_SETRANGE, FALSE, 10 << 16);
  SendMessageW(vertical, WM_LBUTTONDOWN, MK_LBUTTON, Point(-5, 15));
  SendMessageW(vertical, WM_LBUTTONUP, 0, Point(-5, 15));
  // The style turns the notification into WM_VSCROLL. Its high word is 0, so the tracked position
  // is 0.
  EXPECT_EQ(gHeard, (std::vector<Heard>{{WM_VSCROLL, TB_THUMBTRACK}})) << "released outside: no final position";

  gHeard.clear();
  EnableWindow(bar, FALSE);
  SendMessageW(bar, WM_LBUTTONDOWN, MK_LBUTTON, Point(8, 15));
  EXPECT_TRUE(gHeard.empty());
  // The position is still the 100 left by the first drag, so the disabled bar ignored the press
  // altogether.
  EXPECT_EQ(SendMessageW(bar, TBM_GETPOS, 0, 0), 100);
}

}  // namespace
}  // namespace win32test
