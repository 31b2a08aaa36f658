// Modal dialogs driven by keys, the dialog keyboard, the dialog-item calls,
// dialogs from a module's resources, and message boxes through the alert.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "CHFont.h"
#include "CHWindow.h"
#include "CWindowManager.h"
#include "Displays.h"
#include "HostInput.h"
#include "WinControls.h"
#include "WinDialogs.h"
#include "WinGDIObjects.h"
#include "WinResources.h"
#include "WinWindowCalls.h"
#include "WindowSystem.h"
#include "alert_test_support.h"
#include "carbon_test_support.h"
#include "dialog_test_support.h"

namespace {

using dialogtest::IdleScript;
using dialogtest::Template;

// Mac key codes of the US layout.
constexpr std::uint16_t kKeyTab = 48, kKeyReturn = 36, kKeyEscape = 53, kKeyPeriod = 47, kKeyShift = 56,
                        kKeyCommand = 55;
// A private message of the test, clear of the dialog messages.
constexpr UINT kEndLater = WM_USER + 0x200;

// Runs dialogs with a shared dialog procedure that records, in file-level variables, the commands
// and focus moves it receives; the tests then compare those records with expected values. A modal
// call blocks its caller, so keys, ends and quit requests come from scripted actions queued
// beforehand and run while the dialog's loop is waiting. The fixture clears the records before
// each of its tests and afterwards destroys the dialogs it tracked. Other tests skip the loop and
// hand messages straight to the dialog calls, or answer message boxes through a script that acts
// on the alert.
struct Command {
  WORD id;
  // Taken from lParam: null when the command comes from a key and the dialog has no item with that
  // id.
  HWND item;
  // Control id of the focused window at the moment the command arrived; 0 when nothing has the
  // focus.
  int focusId;
  bool operator==(const Command&) const = default;
};
// Found by GoogleTest through argument-dependent lookup, so a failed comparison prints the three
// fields instead of raw bytes.
void PrintTo(const Command& c, std::ostream* out) {
  *out << "command " << c.id << " item " << c.item << " focus " << c.focusId;
}

// The dialog procedure is a plain function without a context pointer, so it reports through these
// variables. They hold whatever the last dialog left, which is why SetUp resets them and
// table-driven tests clear the lists for each row.
std::vector<Command> gCommands;
// One entry for each WM_NEXTDLGCTL, holding its wParam: the tests expect 0 for Tab and 1 for
// Shift-Tab.
std::vector<WPARAM> gNextControl;
LONG_PTR gLoopValueSeen = -1;
// Starts at -1, which is neither TRUE nor FALSE, so a test can tell "no command arrived" from "the
// owner was disabled".
BOOL gOwnerEnabledSeen = -1;
// Set by a test that wants the owner's enabled state sampled on each command; null skips the
// sampling.
HWND gOwner = nullptr;

// Serves modal and modeless dialogs alike. It records commands and focus moves, and ends the
// dialog with 42 on IDOK or on kEndLater. IDCANCEL is recorded but leaves the dialog open, so one
// test can send Escape and Command-period and still go on to press Return.
INT_PTR CALLBACK ModalDialog(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG:
      // Posted rather than ended here, so the dialog ends when its loop fetches the message, after
      // initialisation has finished. The creation parameter doubles as the switch: a dialog made
      // with 0 stays open.
      if (lParam == kEndLater) PostMessageA(dialog, kEndLater, 0, 0);
      return TRUE;
    case kEndLater: EndDialog(dialog, 42); return TRUE;
    // FALSE reports the message as unhandled, so recording the move doesn't replace the default
    // handling of it.
    case WM_NEXTDLGCTL: gNextControl.push_back(wParam); return FALSE;
    case WM_COMMAND:
      // The high word of wParam holds the notification code, and the low word the id. A nonzero
      // code, such as a change in an edit field, would otherwise add entries that no key produced.
      if ((wParam >> 16) != 0) return FALSE;  // a control's notification
      gCommands.push_back({static_cast<WORD>(wParam & 0xFFFF), reinterpret_cast<HWND>(lParam), GetDlgCtrlID(GetFocus())});
      // Sampled during the command because the state of interest exists only while the modal loop
      // runs; after the call returns, the dialog is gone.
      gLoopValueSeen = GetWindowLongA(dialog, GWLX_MODALLOOP);
      if (gOwner != nullptr) gOwnerEnabledSeen = IsWindowEnabled(gOwner);
      if (static_cast<WORD>(wParam & 0xFFFF) == IDOK) EndDialog(dialog, 42);
      return TRUE;
    default: return FALSE;
  }
}

void Key(carbonhost::KeyAction action, std::uint16_t code) { carbonhost::TranslateKeyInput({action, code}); }
void Press(std::uint16_t code) {
  Key(carbonhost::KeyAction::kDown, code);
  Key(carbonhost::KeyAction::kUp, code);
}
// The modifier stays down across both halves of the key press, so the host sees Shift down, Tab
// down, Tab up, Shift up.
void PressWith(std::uint16_t modifier, std::uint16_t code) {
  Key(carbonhost::KeyAction::kDown, modifier);
  Press(code);
  Key(carbonhost::KeyAction::kUp, modifier);
}

class DialogBoxesTest : public carbontest::FakeClockTest {
 protected:
  void SetUp() override {
    displayhost::SetDisplays({{1, CGRectMake(0, 0, 1280, 800)}});
    // Global routing state: TearDown switches it back off so that later tests don't inherit it.
    wshost::RouteInputToWindows(true);
    InitCommonControls();
    gCommands.clear();
    gNextControl.clear();
    gLoopValueSeen = -1;
    gOwnerEnabledSeen = -1;
    gOwner = nullptr;
  }
  void TearDown() override {
    for (HWND dialog : made_) {
      // A tracked dialog may have been destroyed by its test already, and a failed creation leaves
      // a null entry; IsWindow screens out both.
      if (IsWindow(dialog)) DestroyWindow(dialog);
    }
    // Comes after the loop above so that dialogs made from the module are gone before its
    // reference is given up.
    if (module_ != nullptr) module_->Release();
    wshost::RouteInputToWindows(false);
    carbonhost::ResetInputState();
    FakeClockTest::TearDown();
  }
  // The dialog is tracked even when creation fails and the handle is null, so callers check the
  // result themselves. The parameter of 0 keeps the dialog procedure from posting kEndLater.
  HWND Modeless(int name) {
    const HWND dialog = CreateDialogIndirectParamA(nullptr, Template(name).data(), nullptr, ModalDialog, 0);
    made_.push_back(dialog);
    return dialog;
  }
  // Loads the fixture module on first use and keeps it for the rest of the test. Answers null if
  // loading fails, which callers assert against before using it.
  HINSTANCE Module() {
    if (module_ == nullptr) module_ = dialogtest::LoadFixtureModule();
    return module_ != nullptr ? static_cast<HINSTANCE>(module_->GetHandle()) : nullptr;
  }
  // The running modal dialog's window, selected so that keys reach it.
  static void SelectModal() {
    // Does nothing when no modal dialog is running.
    if (CHWindow* modal = CWindowManager::GetWindowManager().GetAppModal()) SelectWindow(modal->GetWindowRef());
  }
  // Ends whatever modal dialog still runs, so that a key that went astray
  // fails the test instead of hanging it.
  static IdleScript::Action Fallback() {
    return [] {
      CHWindow* modal = CWindowManager::GetWindowManager().GetAppModal();
      // The GWLX_MODALENDED check keeps this from replacing a result already given to EndDialog.
      // The -1 matches no result the tests expect, so a dialog ended from here shows up as a
      // failure.
      if (modal != nullptr && modal->GetValue(GWLX_MODALENDED) == 0) EndDialog(modal->GetHWND(), -1);
    };
  }

  std::vector<HWND> made_;
  // Holds a reference that TearDown releases; null until Module() is first called.
  CHModule* module_ = nullptr;
};

TEST_F(DialogBoxesTest, TheModalFixtureAnswersKeysAndEndsWithTheResultOfEndDialog) {
  const HWND owner = Modeless(100);
  ASSERT_NE(owner, nullptr);
  // Must be set before the modal call, since the owner's state is read inside the dialog procedure
  // while the loop runs.
  gOwner = owner;
  IdleScript script({
      [] {
        // Selection comes first: the dialog doesn't exist until the modal call below has created
        // it, and the keys go to the selected window.
        SelectModal();
        Press(kKeyTab);
      },
      [] { Press(kKeyEscape); },
      [] { PressWith(kKeyShift, kKeyTab); },
      [] { PressWith(kKeyCommand, kKeyPeriod); },
      [] { Press(kKeyReturn); },
      Fallback(),
  });
  const INT_PTR result = DialogBoxIndirectParamA(nullptr, Template(101).data(), owner, ModalDialog, 0);
  EXPECT_EQ(result, 42);
  // Five key presses give three commands: Escape, Command-period and Return. Tab and Shift-Tab
  // appear in gNextControl instead.
  ASSERT_EQ(gCommands.size(), 3u);
  // The edit field is the only tab stop: Tab keeps the focus on it.
  EXPECT_EQ(gNextControl, (std::vector<WPARAM>{0, 1}));
  EXPECT_EQ(gCommands[0].id, IDCANCEL) << "Escape";
  EXPECT_EQ(gCommands[1].id, IDCANCEL) << "Command-period";
  EXPECT_EQ(gCommands[2].id, IDOK) << "Return presses the default button";
  // Id 3 is the edit field: neither Tab nor the earlier cancel commands took the focus away from
  // it.
  for (const Command& command : gCommands) EXPECT_EQ(command.focusId, 3);
  EXPECT_NE(gCommands[2].item, nullptr) << "the OK button";
  EXPECT_EQ(gLoopValueSeen, 1);
  EXPECT_EQ(gOwnerEnabledSeen, FALSE) << "the owner is disabled while the loop runs";
  EXPECT_TRUE(IsWindowEnabled(owner));
  EXPECT_EQ(CWindowManager::GetWindowManager().GetAppModal(), nullptr);
  // At least five, not exactly six: Return ends the dialog in the fifth action, so the fallback
  // may or may not get its turn.
  EXPECT_GE(script.ActionsRun(), 5u) << "every key was pressed";
  EXPECT_EQ(CHWindow::GetWindowList(true).size(), 1u) << "the dialog is destroyed, its owner stays";
}

TEST_F(DialogBoxesTest, DialogBoxParamAAnswersWhatEndDialogGave) {
  ASSERT_NE(Module(), nullptr);
  IdleScript script({Fallback()});
  // kEndLater travels as the creation parameter: WM_INITDIALOG posts the message, the loop
  // delivers it, and EndDialog supplies the 42.
  EXPECT_EQ(DialogBoxParamA(Module(), MAKEINTRESOURCEA(101), nullptr, ModalDialog, kEndLater), 42);
  EXPECT_EQ(DialogBoxParamA(Module(), MAKEINTRESOURCEA(999), nullptr, ModalDialog, kEndLater), 0)
      << "no such resource";
  EXPECT_EQ(DialogBoxParamA(nullptr, MAKEINTRESOURCEA(101), nullptr, ModalDialog, kEndLater), 0) << "no module";
}

TEST_F(DialogBoxesTest, CreateDialogParamAFindsDialogsByNumberAndName) {
  ASSERT_NE(Module(), nullptr);
  const HWND numbered = CreateDialogParamA(Module(), MAKEINTRESOURCEA(100), nullptr, ModalDialog, 0);
  // Tracked before the assertion, because a failing ASSERT returns from the test at once and the
  // dialog would be left open.
  made_.push_back(numbered);
  ASSERT_NE(numbered, nullptr);
  EXPECT_NE(GetDlgItem(numbered, 4), nullptr);
  const HWND named = CreateDialogParamA(Module(), "settings", nullptr, ModalDialog, 0);
  made_.push_back(named);
  EXPECT_NE(named, nullptr);
  EXPECT_EQ(CreateDialogParamA(Module(), "missing", nullptr, ModalDialog, 0), nullptr);
  EXPECT_EQ(CreateDialogParamA(Module(), MAKEINTRESOURCEA(500), nullptr, ModalDialog, 0), nullptr)
      << "an item of an unknown class";
}

TEST_F(DialogBoxesTest, TheLoopSleepsUntilSomethingEndsIt) {
  HWND running = nullptr;
  IdleScript script({[&] {
                       // The handle is captured while the dialog is alive so that the test can
                       // check afterwards that it no longer names a window.
                       running = CWindowManager::GetWindowManager().GetAppModal()->GetHWND();
                       EndDialog(running, 7);
                     },
                     Fallback()});
  EXPECT_EQ(DialogBoxIndirectParamA(nullptr, Template(100).data(), nullptr, ModalDialog, 0), 7)
      << "ended from a timer while the loop waited";
  EXPECT_FALSE(IsWindow(running));
  // DestroyWindow without EndDialog sets no result, yet the loop still has to stop; the call then
  // answers 1.
  IdleScript destroying({[] { DestroyWindow(CWindowManager::GetWindowManager().GetAppModal()->GetHWND()); },
                         Fallback()});
  EXPECT_EQ(DialogBoxIndirectParamA(nullptr, Template(100).data(), nullptr, ModalDialog, 0), 1)
      << "destroyed while the loop ran";
}

// A quit request (the program being told to end) while a modal dialog runs
// ends the dialog and stays queued, so the loop around it ends as well.
TEST_F(DialogBoxesTest, AQuitRequestEndsTheDialogAndReachesTheOuterLoop) {
  HWND running = nullptr;
  IdleScript script({[&] {
                       running = CWindowManager::GetWindowManager().GetAppModal()->GetHWND();
                       PostQuitMessage(3);
                     },
                     Fallback()});
  // The answer is 0, not the exit code 3: that code stays with the queued WM_QUIT, which is
  // checked below.
  EXPECT_EQ(DialogBoxIndirectParamA(nullptr, Template(100).data(), nullptr, ModalDialog, 0), 0);
  EXPECT_FALSE(IsWindow(running));
  EXPECT_EQ(CWindowManager::GetWindowManager().GetAppModal(), nullptr);
  MSG msg{};
  // PM_REMOVE also takes the quit message off the queue, so it can't end a loop in a later test.
  ASSERT_NE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE), FALSE);
  EXPECT_EQ(msg.message, WM_QUIT);
  EXPECT_EQ(msg.wParam, 3u);
}

TEST_F(DialogBoxesTest, DialogKeysBecomeCommandsAndFocusMoves) {
  const HWND dialog = Modeless(101);
  // A dialog with no item of id 1, so Return yields IDOK with a null item handle.
  const HWND noItemOne = Modeless(200);
  ASSERT_NE(dialog, nullptr);
  ASSERT_NE(noItemOne, nullptr);
  // Makes the edit field the default, so Return gives command 3 rather than IDOK and ModalDialog
  // doesn't end the dialog partway through the table.
  SendMessageA(dialog, DM_SETDEFID, 3, 0);
  struct Case {
    const char* name;
    HWND dialog;
    UINT message;
    WPARAM key;
    std::uint32_t modifiers;
    std::vector<Command> commands;
    std::vector<WPARAM> moves;
    BOOL answer = FALSE;  // TRUE: the key goes no further
  };
  const HWND item3 = GetDlgItem(dialog, 3);
  const HWND cancel = GetDlgItem(dialog, IDCANCEL);
  // Each row lists the expected commands as id, item and focused id, then the moves. For example,
  // Escape expects {IDCANCEL, cancel, 3}: the cancel item is named although the focus is still on
  // field 3. Rows that produce a command answer FALSE, while the Tab rows answer TRUE. The same
  // period key gives a command with the Command bit 0x100 and nothing without it.
  const Case cases[] = {
      {"Return after DM_SETDEFID(3)", dialog, WM_KEYDOWN, VK_RETURN, 0, {{3, item3, 3}}, {}},
      {"Return without a default id", noItemOne, WM_KEYDOWN, VK_RETURN, 0, {{IDOK, nullptr, 0}}, {}},
      {"Escape", dialog, WM_KEYDOWN, VK_ESCAPE, 0, {{IDCANCEL, cancel, 3}}, {}},
      {"Cancel", dialog, WM_KEYDOWN, 0x03, 0, {{IDCANCEL, cancel, 3}}, {}},
      {"Command-period", dialog, WM_KEYDOWN, 0xBE, 0x100, {{IDCANCEL, cancel, 3}}, {}},
      {"period alone", dialog, WM_KEYDOWN, 0xBE, 0, {}, {}},
      {"Tab", dialog, WM_KEYDOWN, VK_TAB, 0, {}, {0}, TRUE},
      {"Shift-Tab", dialog, WM_KEYDOWN, VK_TAB, 0x200, {}, {1}, TRUE},
      {"right Shift-Tab", dialog, WM_KEYDOWN, VK_TAB, 0x2000, {}, {1}, TRUE},
      {"Return released", dialog, WM_KEYUP, VK_RETURN, 0, {}, {}},
  };
  SetFocus(item3);
  for (const Case& c : cases) {
    gCommands.clear();
    gNextControl.clear();
    MSG msg{};
    msg.hwnd = GetFocus();
    msg.message = c.message;
    msg.wParam = c.key;
    // The modifiers travel in the message itself, so no modifier key has to be pressed for these
    // rows.
    msg.mac.modifiers = c.modifiers;
    // Runs after msg.hwnd was filled in, so the message still names the window that had the focus
    // while the dialog is asked with no focus at all.
    if (c.dialog == noItemOne) SetFocus(nullptr);
    EXPECT_EQ(IsDialogMessageA(c.dialog, &msg), c.answer) << c.name;
    if (c.dialog == noItemOne) {
      ASSERT_EQ(gCommands.size(), 1u) << c.name;
      EXPECT_EQ(gCommands[0].id, IDOK);
      EXPECT_EQ(gCommands[0].item, nullptr);
      // The remaining rows expect focus id 3, so the focus goes back before the next one.
      SetFocus(item3);
      continue;
    }
    EXPECT_EQ(gCommands, c.commands) << c.name;
    EXPECT_EQ(gNextControl, c.moves) << c.name;
  }
}

// What the control below answers to WM_GETDLGCODE; the test changes it for each row, so one window
// class covers every case.
LRESULT gDialogCode = 0;
LRESULT CALLBACK KeyTakingControl(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_GETDLGCODE) return gDialogCode;
  return DefWindowProcA(window, message, wParam, lParam);
}

// A control that moves the focus on Tab itself asks for the key with its
// dialog code; the dialog then leaves Tab to it, so the focus moves once.
TEST_F(DialogBoxesTest, TabIsLeftToAControlThatAsksForIt) {
  const HWND dialog = Modeless(101);
  ASSERT_NE(dialog, nullptr);
  WNDCLASSA record{};
  record.lpfnWndProc = KeyTakingControl;
  record.lpszClassName = "KeyTakingControl";
  ASSERT_NE(RegisterClassA(&record), 0);
  // For a child window the menu argument carries the control id, here 77.
  const HWND control = CreateWindowExA(0, "KeyTakingControl", "", WS_CHILD | WS_VISIBLE | WS_TABSTOP, 0, 0, 20, 20,
                                       dialog, reinterpret_cast<HMENU>(77), nullptr, nullptr);
  ASSERT_NE(control, nullptr);
  struct Case {
    const char* name;
    LRESULT code;
    BOOL answer;
    std::vector<WPARAM> moves;
  };
  // Asking for all keys or for Tab makes the dialog answer FALSE and record no move. Asking for
  // arrows and characters doesn't cover Tab, so the dialog handles it as if nothing had been asked
  // for: TRUE and one forward move.
  const Case cases[] = {
      {"all keys", DLGC_WANTALLKEYS, FALSE, {}},
      {"Tab", DLGC_WANTTAB, FALSE, {}},
      {"arrows and characters", DLGC_WANTARROWS | DLGC_WANTCHARS, TRUE, {0}},
      {"nothing", 0, TRUE, {0}},
  };
  for (const Case& c : cases) {
    gDialogCode = c.code;
    gNextControl.clear();
    // Repeated for each row, because a row in which the dialog handles Tab can move the focus to
    // the edit field.
    SetFocus(control);
    MSG msg{};
    msg.hwnd = control;
    msg.message = WM_KEYDOWN;
    msg.wParam = VK_TAB;
    EXPECT_EQ(IsDialogMessageA(dialog, &msg), c.answer) << c.name;
    EXPECT_EQ(gNextControl, c.moves) << c.name;
  }
  // The window goes first: a class can't be unregistered while a window of it still exists.
  DestroyWindow(control);
  UnregisterClassA("KeyTakingControl", nullptr);
}

TEST_F(DialogBoxesTest, DialogItemCallsReadAndWriteTheirItems) {
  const HWND dialog = Modeless(101);
  ASSERT_NE(dialog, nullptr);
  const HWND edit = GetDlgItem(dialog, 3);
  ASSERT_NE(edit, nullptr);
  EXPECT_EQ(GetDlgCtrlID(edit), 3);
  EXPECT_EQ(GetDlgItem(dialog, 99), nullptr);
  EXPECT_EQ(GetDlgItem(nullptr, 3), nullptr);
  EXPECT_EQ(GetDlgCtrlID(nullptr), 0);

  struct IntCase {
    const char* text;
    UINT value;
    BOOL translated;
  };
  // Leading blanks are skipped and parsing stops at the first character that isn't a digit, so
  // "-12x" reads as -12. Text with no number gives 0, and only the translated flag tells that
  // apart from a real zero.
  for (const IntCase& c : {IntCase{"-12x", static_cast<UINT>(-12), TRUE}, IntCase{"abc", 0, FALSE},
                           IntCase{"  42", 42, TRUE}, IntCase{"", 0, FALSE}}) {
    ASSERT_TRUE(SetDlgItemTextA(dialog, 3, c.text));
    // Starts at neither TRUE nor FALSE, so a call that forgot to write the flag would fail the
    // comparison.
    BOOL translated = -1;
    EXPECT_EQ(GetDlgItemInt(dialog, 3, &translated, TRUE), c.value) << c.text;
    EXPECT_EQ(translated, c.translated) << c.text;
  }
  // FALSE asks for unsigned, which for this value would read 4294967284 with a 32-bit UINT; the
  // text that comes back is "-12".
  EXPECT_TRUE(SetDlgItemInt(dialog, 3, static_cast<UINT>(-12), FALSE)) << "always written signed";
  char text[16] = {};
  // The count leaves out the terminating null: 3 for "-12".
  EXPECT_EQ(GetDlgItemTextA(dialog, 3, text, sizeof text), 3u);
  EXPECT_STREQ(text, "-12");
  // A u"" literal has 16-bit units, whereas wchar_t is 32 bits wide on this platform, so an L""
  // literal would not have the right layout.
  EXPECT_TRUE(SetDlgItemTextW(dialog, 3, reinterpret_cast<LPCWSTR>(u"wide")));
  EXPECT_EQ(GetDlgItemTextA(dialog, 3, text, sizeof text), 4u);
  EXPECT_STREQ(text, "wide");

  EXPECT_TRUE(CheckDlgButton(dialog, 12, BST_CHECKED));
  EXPECT_EQ(IsDlgButtonChecked(dialog, 12), BST_CHECKED);
  EXPECT_EQ(SendDlgItemMessageA(dialog, 12, BM_GETCHECK, 0, 0), BST_CHECKED);
  // Checks 13 and clears the rest of 11 to 13, including the 12 that was checked just above.
  EXPECT_TRUE(CheckRadioButton(dialog, 11, 13, 13));
  EXPECT_EQ((std::vector<UINT>{IsDlgButtonChecked(dialog, 11), IsDlgButtonChecked(dialog, 12),
                               IsDlgButtonChecked(dialog, 13)}),
            (std::vector<UINT>{0, 0, 1}));
  // The range 5 to 3 is empty, so no button changes: 13 is still checked afterwards. The call
  // answers TRUE all the same.
  EXPECT_TRUE(CheckRadioButton(dialog, 5, 3, 4)) << "first > last: nothing sent";
  EXPECT_EQ(IsDlgButtonChecked(dialog, 13), 1u);

  // A missing dialog or item: the answers of the table.
  char untouched[4] = "abc";
  BOOL translated = -1;
  EXPECT_EQ(GetDlgItemTextA(dialog, 99, untouched, sizeof untouched), 0u);
  EXPECT_STREQ(untouched, "abc");
  EXPECT_EQ(GetDlgItemInt(nullptr, 3, &translated, TRUE), 0u);
  EXPECT_EQ(translated, FALSE);
  EXPECT_FALSE(SetDlgItemTextA(dialog, 99, "x"));
  EXPECT_FALSE(SetDlgItemTextW(nullptr, 3, reinterpret_cast<LPCWSTR>(u"x")));
  EXPECT_FALSE(CheckDlgButton(dialog, 99, 1));
  EXPECT_EQ(IsDlgButtonChecked(nullptr, 12), 0u);
  EXPECT_EQ(SendDlgItemMessageA(dialog, 99, BM_GETCHECK, 0, 0), 0);
  // These last two calls answer TRUE even though the item or dialog is missing, so their result
  // doesn't show that anything was written.
  EXPECT_TRUE(SetDlgItemInt(dialog, 99, 1, TRUE));
  EXPECT_TRUE(CheckRadioButton(nullptr, 11, 13, 12));
}

TEST_F(DialogBoxesTest, DialogUnitsFollowTheFont) {
  const auto* system = static_cast<const CHFont*>(CHObject::FromHandle(GetStockObject(SYSTEM_FONT), kHandleFont));
  ASSERT_NE(system, nullptr);
  unsigned long x = 0, y = 0;
  system->GetDialogBaseUnits(x, y);
  ASSERT_GT(x, 0u);
  // The vertical unit sits in the high word and the horizontal one in the low word.
  EXPECT_EQ(GetDialogBaseUnits(), static_cast<LONG>((y << 16) | x));
  const HWND dialog = Modeless(100);
  ASSERT_NE(dialog, nullptr);
  // Dialog units are quarters of the horizontal base unit and eighths of the vertical one. With 4,
  // 8, 8, 16 the division comes out even: 4 * x / 4 = x and 16 * y / 8 = 2 * y, so rounding plays
  // no part.
  RECT rect{4, 8, 8, 16};
  ASSERT_TRUE(MapDialogRect(dialog, &rect));
  const auto* font = static_cast<const CHFont*>(
      CHObject::FromHandle(reinterpret_cast<HANDLE>(SendMessageA(dialog, WM_GETFONT, 0, 0)), kHandleFont));
  // The dialog's own font is measured here, replacing the system font's values in x and y, because
  // MapDialogRect is expected to scale by the font the dialog uses.
  font->GetDialogBaseUnits(x, y);
  EXPECT_EQ(rect.left, static_cast<LONG>(x));
  EXPECT_EQ(rect.top, static_cast<LONG>(y));
  EXPECT_EQ(rect.right, static_cast<LONG>(2 * x));
  EXPECT_EQ(rect.bottom, static_cast<LONG>(2 * y));
  EXPECT_FALSE(MapDialogRect(nullptr, &rect));
  EXPECT_FALSE(MapDialogRect(dialog, nullptr));
}

TEST(DialogWalks, StepsWrapAtBothEnds) {
  // Makes handles out of small numbers; they name no real window and serve as distinct values to
  // compare.
  const auto h = [](int n) { return reinterpret_cast<HWND>(static_cast<std::uintptr_t>(n)); };
  const std::vector<HWND> three{h(1), h(2), h(3)};
  struct Case {
    const char* name;
    std::vector<HWND> list;
    HWND place;
    bool backwards;
    HWND expected;
  };
  // A place that isn't in the list starts the walk from outside: forwards gives the first entry,
  // backwards the last. A single entry steps to itself, and an empty list gives null.
  const Case cases[] = {
      {"forwards", three, h(1), false, h(2)},
      {"forwards from the last", three, h(3), false, h(1)},
      {"backwards", three, h(2), true, h(1)},
      {"backwards from the first", three, h(1), true, h(3)},
      {"not in the list, forwards", three, h(9), false, h(1)},
      {"not in the list, backwards", three, h(9), true, h(3)},
      {"one entry", {h(5)}, h(5), true, h(5)},
      {"empty", {}, h(5), false, nullptr},
  };
  for (const Case& c : cases) EXPECT_EQ(Wyndle::StepThroughWindowList(c.list, c.place, c.backwards), c.expected) << c.name;
}

TEST_F(DialogBoxesTest, TheTabWalkStopsAtEditFieldsAndTheGroupWalkStaysInItsGroup) {
  const HWND dialog = Modeless(101);
  ASSERT_NE(dialog, nullptr);
  const HWND edit = GetDlgItem(dialog, 3);
  // A null start asks for the first tab stop.
  EXPECT_EQ(GetNextDlgTabItem(dialog, nullptr, FALSE), edit);
  EXPECT_EQ(GetNextDlgTabItem(dialog, edit, FALSE), edit) << "the one tab stop keeps the focus";
  EXPECT_EQ(GetNextDlgTabItem(dialog, edit, TRUE), edit);
  const HWND white = GetDlgItem(dialog, 11), black = GetDlgItem(dialog, 12), random = GetDlgItem(dialog, 13);
  struct Case {
    HWND from;
    BOOL previous;
    HWND expected;
  };
  // The radio buttons 11, 12 and 13 form a ring: forwards from 13 returns to 11, and backwards
  // from 11 goes to 13.
  for (const Case& c : {Case{white, FALSE, black}, Case{black, FALSE, random}, Case{random, FALSE, white},
                        Case{white, TRUE, random}}) {
    EXPECT_EQ(GetNextDlgGroupItem(dialog, c.from, c.previous), c.expected) << GetDlgCtrlID(c.from);
  }
  EXPECT_EQ(GetNextDlgGroupItem(dialog, GetDlgItem(dialog, 20), FALSE), GetDlgItem(dialog, 21))
      << "the track bar's group: track bar and header";
}

// --- Message boxes.

struct BoxRow {
  const char* name;
  UINT type;
  std::vector<std::string> buttons;  // in the alert's order of making
  int escapeResult;                  // 0: Escape presses nothing
  // Parallel to buttons: results[i] belongs to buttons[i]. The first entry is also the expected
  // answer to Return.
  std::vector<int> results;          // of clicking each button
};

// Lets the titles be compared as a set, so the order in which the alert lists its controls doesn't
// matter. Works on its own copy, leaving the row's button order intact for the clicks.
std::vector<std::string> Sorted(std::vector<std::string> titles) {
  std::sort(titles.begin(), titles.end());
  return titles;
}

TEST_F(DialogBoxesTest, MessageBoxesOfEveryTypeShowTheirButtonsAndAnswer) {
  // The types 6 and 15 name no button set of their own and are expected to fall back to a single
  // OK.
  const BoxRow rows[] = {
      {"MB_OK", MB_OK, {"OK"}, 0, {IDOK}},
      {"MB_OKCANCEL", MB_OKCANCEL, {"OK", "Cancel"}, IDCANCEL, {IDOK, IDCANCEL}},
      {"MB_ABORTRETRYIGNORE", MB_ABORTRETRYIGNORE, {"Abort", "Retry", "Ignore"}, IDIGNORE, {IDABORT, IDRETRY, IDIGNORE}},
      {"MB_YESNOCANCEL", MB_YESNOCANCEL, {"Yes", "No", "Don't Save"}, IDCANCEL, {IDYES, IDNO, IDCANCEL}},
      {"MB_YESNO", MB_YESNO | MB_ICONEXCLAMATION, {"Yes", "No"}, IDNO, {IDYES, IDNO}},
      {"MB_RETRYCANCEL", MB_RETRYCANCEL | MB_ICONHAND, {"Retry", "Cancel"}, IDCANCEL, {IDRETRY, IDCANCEL}},
      {"type 6", 6, {"OK"}, 0, {IDOK}},
      {"type 15", 15 | MB_ICONQUESTION, {"OK"}, 0, {IDOK}},
  };
  for (const BoxRow& row : rows) {
    std::vector<std::string> titles;
    std::vector<std::string> texts;
    std::string escapeTitle;
    // The button Escape presses is the alert's cancel button: clicked.
    alerttest::AlertScript escape({[&](WindowRef alert) {
      titles = alerttest::ButtonTitles(alert);
      texts = alerttest::StaticTexts(alert);
      ControlRef cancel = nullptr;
      // A box without a cancel button, such as MB_OK, is closed with Return instead; otherwise the
      // alert would keep waiting. escapeTitle then stays empty, which is what the check for
      // escapeResult 0 looks for.
      if (GetWindowCancelButton(alert, &cancel) == noErr && cancel != nullptr) {
        escapeTitle = alerttest::TitleOf(cancel);
        alerttest::ClickControl(cancel);
      } else {
        alerttest::PressKey(alerttest::kKeyReturn);
      }
    }});
    // The extra bits 0xFF00 lie above the button type and icon bits, so MB_OKCANCEL becomes 0xFF01
    // and must still show OK and Cancel.
    const int escaped = MessageBoxA(nullptr, "The board is missing.", "ignored caption", row.type | 0xFF00);
    EXPECT_EQ(escaped, row.escapeResult != 0 ? row.escapeResult : row.results[0]) << row.name;
    EXPECT_EQ(escapeTitle.empty(), row.escapeResult == 0) << row.name;
    EXPECT_EQ(Sorted(titles), Sorted(row.buttons)) << row.name;
    ASSERT_FALSE(texts.empty()) << row.name;
    EXPECT_EQ(texts[0], "The board is missing.") << row.name;
    for (std::size_t button = 0; button < row.buttons.size(); ++button) {
      const std::string title = row.buttons[button];
      // The alert closes on each answer, so every button needs a new script and a new box.
      alerttest::AlertScript click({[&](WindowRef alert) { alerttest::ClickButton(alert, title); }});
      EXPECT_EQ(MessageBoxA(nullptr, "Click", nullptr, row.type), row.results[button]) << row.name << " " << title;
    }
    alerttest::AlertScript enter({[](WindowRef) { alerttest::PressKey(alerttest::kKeyReturn); }});
    EXPECT_EQ(MessageBoxA(nullptr, "Return", nullptr, row.type), row.results[0]) << row.name << ": Return";
  }
}

TEST_F(DialogBoxesTest, AMessageBoxShowsAtMost255BytesOfItsText) {
  // 300 bytes is beyond the limit of 255, so the last 45 must be missing from the alert.
  const std::string longText(300, 'x');
  std::vector<std::string> texts;
  alerttest::AlertScript script({[&](WindowRef alert) {
    texts = alerttest::StaticTexts(alert);
    alerttest::PressKey(alerttest::kKeyReturn);
  }});
  EXPECT_EQ(MessageBoxA(nullptr, longText.c_str(), nullptr, MB_OK), IDOK);
  ASSERT_FALSE(texts.empty());
  // The alert wraps the text into lines; the line breaks aside, 255 bytes.
  std::string shown = texts[0];
  std::erase(shown, '\r');
  EXPECT_EQ(shown, std::string(255, 'x'));
}

}  // namespace
