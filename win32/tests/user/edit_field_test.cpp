// The edit field, driven by messages and keys in a plain parent window:
// its values, selection, lines, typing and deleting, mouse, scrolling and
// what it paints.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CWindowManager.h"
#include "SoundOutput.h"
#include "WinDeviceContexts.h"
#include "WinFonts.h"
#include "WinGDIObjects.h"
#include "WinText.h"
#include "controls_test_support.h"
#include "idle_test_support.h"

namespace win32test {
namespace {

constexpr int kEditId = 33;
// In WM_COMMAND the low word of wParam holds the control's id and the high word the notification
// code: EN_UPDATE (0x0400) from field 33 (0x21) is 0x04000021.
const Heard kUpdate{WM_COMMAND, kEditId | (WPARAM{EN_UPDATE} << 16)};
const Heard kChange{WM_COMMAND, kEditId | (WPARAM{EN_CHANGE} << 16)};

constexpr std::uint32_t kSoundRate = 22050;

// Each test drives a field inside the parent window that ControlsTest provides. SendMessageW
// reaches the field's procedure at once, while what is posted, such as focus changes, waits for
// Pump. gHeard gathers what the parent is told, in order, so tests clear it before the step they
// check.
class EditFieldTest : public ControlsTest {
 protected:
  void SetUp() override {
    // Beeps are mixed only when a test asks, and run their course before
    // the test ends.
    ASSERT_EQ(SndHostUseRenderedOutput(kSoundRate), noErr);
    ControlsTest::SetUp();
  }
  void TearDown() override {
    // Waiting messages are dispatched before the base class tears down. Sounded is called only to
    // use up what is left of a beep; its answer is dropped.
    Pump();
    ControlsTest::TearDown();
    Sounded();
    SndHostUseDeviceOutput();
  }
  // Mixes the next second of sound: whether anything sounded.
  static bool Sounded() {
    // Two samples for each frame, so one second takes 44100 values. Rendering also uses that
    // second up: the next call hears only what follows.
    std::vector<std::int16_t> frames(2 * kSoundRate);
    SndHostRender(frames.data(), kSoundRate);
    for (std::int16_t frame : frames) {
      if (frame != 0) return true;
    }
    return false;
  }

  HWND MakeEdit(DWORD style = 0, int width = 150, int height = 40) {
    const HWND edit = Make("edit", style, 20, 30, width, height, kEditId);
    EXPECT_NE(edit, nullptr);
    // What the parent heard while the field was made is dropped, so a test counts only its own
    // notifications.
    gHeard.clear();
    return edit;
  }
  // Dispatches every message waiting (focus changes, keys posted).
  static void Pump() {
    // Unlike the loop in the Backspace test, this one does not call TranslateMessage, so a
    // key-down makes no WM_CHAR here.
    MSG msg{};
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
  }
  static std::pair<DWORD, DWORD> Selection(HWND edit) {
    // The places are read through the two pointers because the packed answer of EM_GETSEL has 16
    // bits for each, too few for a position such as 70000.
    DWORD start = 0, end = 0;
    SendMessageW(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    return {start, end};
  }
  static std::string Text(HWND edit) {
    std::vector<char> text(static_cast<std::size_t>(GetWindowTextLengthOf(edit)) + 1);
    GetWindowTextA(edit, text.data(), static_cast<int>(text.size()));
    return text.data();
  }
  static LRESULT GetWindowTextLengthOf(HWND edit) { return SendMessageW(edit, WM_GETTEXTLENGTH, 0, 0); }
  static void Key(HWND edit, UINT key) { SendMessageW(edit, WM_KEYDOWN, key, 0); }
  static void Type(HWND edit, const std::string& text) {
    // The cast keeps a character above 127 from being sign-extended into a huge wParam.
    for (char c : text) SendMessageW(edit, WM_CHAR, static_cast<unsigned char>(c), 0);
  }
  // The left Shift key as the keyboard hook sees it.
  static void Shift(HWND edit, bool down) {
    // Posted, not sent, as the hook works on messages taken from the queue. 0xC0000001 is a
    // key-up's lParam: repeat count 1, with bits 30 and 31 set for a key that was down and is now
    // released. Pumping at once makes the state hold before the next key.
    PostMessageA(edit, down ? WM_KEYDOWN : WM_KEYUP, VK_LSHIFT, down ? 0 : static_cast<LPARAM>(0xC0000001u));
    Pump();
  }
  static int Width(HWND edit, const std::string& text) {
    const HDC dc = GetDC(edit);
    SIZE size{};
    GetTextExtentPoint32A(dc, text.data(), static_cast<int>(text.size()), &size);
    ReleaseDC(edit, dc);
    return size.cx;
  }
  static int LineHeight(HWND edit) { return static_cast<int>(GetWindowLongA(edit, 5006)); }
};

TEST_F(EditFieldTest, ANewFieldHasItsDefaults) {
  const HWND edit = MakeEdit();
  EXPECT_EQ(GetWindowLongA(edit, 5004), 32767) << "text limit";
  // EM_SETEVENTMASK answers the mask it replaces, so this reads the default: both notifications
  // are on.
  EXPECT_EQ(SendMessageW(edit, EM_SETEVENTMASK, 0, ENM_CHANGE | ENM_UPDATE), ENM_CHANGE | ENM_UPDATE);
  EXPECT_EQ(SendMessageW(edit, EM_GETSEL, 0, 0), 0);
  // Values 5010 to 5013 are the left, top, right and bottom of the formatting rectangle, inset by
  // 3 at the sides and 2 above and below: 150 - 3 = 147 and 40 - 2 = 38. EM_GETRECT answers with
  // the insets added back, hence 150 and 40.
  EXPECT_EQ(GetWindowLongA(edit, 5010), 3);
  EXPECT_EQ(GetWindowLongA(edit, 5011), 2);
  EXPECT_EQ(GetWindowLongA(edit, 5012), 147);
  EXPECT_EQ(GetWindowLongA(edit, 5013), 38);
  RECT rect{};
  SendMessageW(edit, EM_GETRECT, 0, reinterpret_cast<LPARAM>(&rect));
  EXPECT_EQ(rect.right, 150);
  EXPECT_EQ(rect.bottom, 40);
  EXPECT_GT(LineHeight(edit), 0);
  EXPECT_GT(GetWindowLongA(edit, 5007), 0);
  EXPECT_EQ(SendMessageW(edit, EM_GETLINECOUNT, 0, 0), 1);
  EXPECT_EQ(SendMessageW(edit, WM_GETDLGCODE, 0, 0), DLGC_HASSETSEL);
  EXPECT_EQ(SendMessageW(edit, WMX_CANTABSTOP, 0, 0), 1);
  EXPECT_EQ(SendMessageW(edit, EM_GETMODIFY, 0, 0), 0);

  Wyndle::MoveWindow(edit, 20, 30, 100, 30, FALSE);  // the formatting rectangle follows
  EXPECT_EQ(GetWindowLongA(edit, 5012), 97);
  EXPECT_EQ(GetWindowLongA(edit, 5013), 28);
  // With TRUE the rectangle is added to the present one (3, 2, 97, 28). Left becomes 2 and right
  // 98, a width of 96; top stays 2 and bottom becomes 30, a height of 28.
  const RECT grow{-1, 0, 1, 2};
  SendMessageW(edit, EM_SETRECT, TRUE, reinterpret_cast<LPARAM>(&grow));
  EXPECT_EQ(GetWindowLongA(edit, 5010), 2);
  EXPECT_EQ(GetWindowLongA(edit, 5014), 96) << "the width";
  EXPECT_EQ(GetWindowLongA(edit, 5015), 28) << "the height";
}

TEST_F(EditFieldTest, ANewTextNotifiesUpdateThenChange) {
  const HWND edit = MakeEdit();
  SetWindowTextA(edit, "hello");
  EXPECT_EQ(gHeard, (std::vector<Heard>{kUpdate, kChange}));
  gHeard.clear();
  SetWindowTextA(edit, "hello");
  EXPECT_TRUE(gHeard.empty()) << "the same text";
  SendMessageW(edit, EM_SETEVENTMASK, 0, ENM_CHANGE);
  SetWindowTextA(edit, "other");
  EXPECT_EQ(gHeard, std::vector<Heard>{kChange});
  EXPECT_EQ(SendMessageW(edit, EM_GETMODIFY, 0, 0), 0) << "setting the text is no modification";
}

// A subclass procedure that hands every message on to the procedure it
// replaced, as the value SetWindowLongA(GWL_WNDPROC) returned.
WNDPROC gReplacedProcedure = nullptr;
int gSubclassCalls = 0;
LRESULT CALLBACK ForwardingProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  ++gSubclassCalls;
  // CallWindowProcA is needed because the value from SetWindowLongA may be a handle and not an
  // address that can be called.
  return CallWindowProcA(gReplacedProcedure, window, message, wParam, lParam);
}

TEST_F(EditFieldTest, ASubclassCallingOnThroughTheReplacedProcedureReachesTheField) {
  const HWND edit = MakeEdit();
  gSubclassCalls = 0;
  gReplacedProcedure = reinterpret_cast<WNDPROC>(
      SetWindowLongA(edit, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(ForwardingProcedure)));
  ASSERT_NE(gReplacedProcedure, nullptr);
  SetWindowTextA(edit, "hello");
  EXPECT_EQ(Text(edit), "hello");
  EXPECT_EQ(gHeard, (std::vector<Heard>{kUpdate, kChange}));
  SendMessageW(edit, EM_SETSEL, 1, 3);
  EXPECT_EQ(Selection(edit), (std::pair<DWORD, DWORD>{1, 3}));
  EXPECT_GT(gSubclassCalls, 0);
}

struct SelectionCase {
  const char* name;
  LPARAM start;
  LPARAM end;
  DWORD expectedStart;
  DWORD expectedEnd;
};

TEST_F(EditFieldTest, SettingTheSelectionClampsToTheText) {
  const HWND edit = MakeEdit();
  SetWindowTextA(edit, "0123456789");
  // An end of -1 means the end of the text, 10, but -7 is clamped to 0. A start of -1 leaves
  // nothing selected. Places past the text become 10, and a backwards pair such as 8 and 3 is not
  // swapped.
  const SelectionCase cases[] = {
      {"all", 0, -1, 0, 10},          {"none", -1, 0, 0, 0},         {"end past the text", 5, 100, 5, 10},
      {"backwards kept", 8, 3, 8, 3}, {"negative end", 4, -7, 4, 0}, {"far past", 1000000, 2000000, 10, 10},
  };
  for (const SelectionCase& c : cases) {
    SCOPED_TRACE(c.name);
    SendMessageW(edit, EM_SETSEL, static_cast<WPARAM>(c.start), c.end);
    EXPECT_EQ(Selection(edit), std::make_pair(c.expectedStart, c.expectedEnd));
  }
  SendMessageW(edit, EM_GETSEL, 0, 0);  // no places to store into
}

TEST_F(EditFieldTest, ALongTextIsHeldAndItsFarSelectionAnswersMinusOne) {
  const HWND edit = MakeEdit();
  const std::string longText(100000, 'w');
  SetWindowTextA(edit, longText.c_str());
  EXPECT_EQ(GetWindowTextLengthOf(edit), 100000);
  SendMessageW(edit, EM_SETSEL, 10, 70000);
  // 70000 does not fit the 16-bit half of the packed answer (at most 65535), so the answer is -1
  // and the pointers must be used.
  EXPECT_EQ(SendMessageW(edit, EM_GETSEL, 0, 0), -1);
  EXPECT_EQ(Selection(edit), std::make_pair(DWORD{10}, DWORD{70000}));
  EXPECT_EQ(SendMessageW(edit, EM_LINELENGTH, 99999, 0), 100000);
  SendMessageW(edit, EM_SETSEL, 99998, 99998);
  Key(edit, VK_DELETE);
  EXPECT_EQ(GetWindowTextLengthOf(edit), 99999);
  EXPECT_EQ(SendMessageW(edit, EM_CHARFROMPOS, 0, Point(-30, 5)), 0) << "left of the text";

  // Many lines of a multi-line field; the last reaches the position after
  // the text.
  const HWND lines = Make("edit", ES_MULTILINE, 20, 80, 150, 40, 35);
  std::string words;
  while (words.size() < 5000) words += "word ";
  words += "end";
  SetWindowTextA(lines, words.c_str());
  const LRESULT count = SendMessageW(lines, EM_GETLINECOUNT, 0, 0);
  EXPECT_GT(count, 100);
  // The text has 5000 + 3 = 5003 characters. The start and length of the last line add up to 5004,
  // as in a multi-line field the last line counts the position after the text.
  EXPECT_EQ(SendMessageW(lines, EM_LINEINDEX, static_cast<WPARAM>(count - 1), 0) +
                SendMessageW(lines, EM_LINELENGTH, words.size() - 1, 0),
            static_cast<LRESULT>(words.size() + 1));
}

TEST_F(EditFieldTest, LinesBreakAtLineBreaksAndAtTheWidth) {
  const HWND edit = MakeEdit(ES_MULTILINE);
  SetWindowTextA(edit, "ab\r\ncd");
  EXPECT_EQ(SendMessageW(edit, EM_GETLINECOUNT, 0, 0), 2);
  EXPECT_EQ(SendMessageW(edit, EM_LINEINDEX, 1, 0), 4);
  EXPECT_EQ(SendMessageW(edit, EM_LINELENGTH, 0, 0), 4);
  EXPECT_EQ(SendMessageW(edit, EM_LINELENGTH, 5, 0), 3);
  EXPECT_EQ(SendMessageW(edit, EM_LINEFROMCHAR, 6, 0), 1);
  EXPECT_EQ(SendMessageW(edit, EM_LINEFROMCHAR, 99, 0), 0) << "on no line";
  SendMessageW(edit, EM_SETSEL, 5, 5);
  EXPECT_EQ(SendMessageW(edit, EM_LINEINDEX, static_cast<WPARAM>(-1), 0), 4);
  EXPECT_EQ(SendMessageW(edit, EM_LINEINDEX, 2, 0), -1);
  EXPECT_EQ(SendMessageW(edit, EM_LINELENGTH, static_cast<WPARAM>(-1), 0), 0);

  // A word longer than the width ends after the character that reaches it.
  const std::string word(60, 'm');
  SetWindowTextA(edit, word.c_str());
  const int width = static_cast<int>(GetWindowLongA(edit, 5014));
  // Finds the shortest run of m that is at least as wide as the formatting rectangle; the
  // character that reaches the edge still belongs to the line.
  int reaching = 1;
  while (Width(edit, word.substr(0, static_cast<std::size_t>(reaching))) < width) ++reaching;
  EXPECT_EQ(SendMessageW(edit, EM_LINELENGTH, 0, 0), reaching);
  // With white space, after the last space before it.
  SetWindowTextA(edit, ("mm " + word).c_str());
  EXPECT_EQ(SendMessageW(edit, EM_LINELENGTH, 0, 0), 3);

  const HWND single = Make("edit", 0, 20, 80, 50, 20, 34);
  SetWindowTextA(single, (word + "\r\n" + word).c_str());
  EXPECT_EQ(SendMessageW(single, EM_GETLINECOUNT, 0, 0), 1) << "one line, however long";
}

// Where each line starts.
std::vector<LRESULT> LineStarts(HWND edit) {
  // Two fields with the same text break it alike just when these lists are equal.
  std::vector<LRESULT> starts;
  const LRESULT count = SendMessageW(edit, EM_GETLINECOUNT, 0, 0);
  for (LRESULT line = 0; line < count; ++line) starts.push_back(SendMessageW(edit, EM_LINEINDEX, line, 0));
  return starts;
}

// A field given a long text again and again (a log window) reuses the
// lines it laid out; a new width or font lays them out afresh, as a new
// field would.
TEST_F(EditFieldTest, ATextGivenAgainBreaksAsInANewFieldAfterTheWidthOrTheFontChanged) {
  std::string text;
  for (int line = 0; line < 4; ++line) text += "engine line " + std::to_string(line) + " e2e4 e7e5 g1f3 b8c6 f1b5 a7a6\r\n";
  text += "last words without a break";
  const HWND edit = MakeEdit(ES_MULTILINE, 150, 200);
  SetWindowTextA(edit, text.c_str());
  const std::vector<LRESULT> narrow = LineStarts(edit);
  EXPECT_GT(narrow.size(), 5u) << "the lines wrap at 150 pixels";
  SetWindowTextA(edit, text.c_str());
  EXPECT_EQ(LineStarts(edit), narrow);

  Wyndle::MoveWindow(edit, 20, 30, 400, 200, FALSE);
  SetWindowTextA(edit, text.c_str());
  // This field is made at the new width and has no earlier layout to reuse, so its breaks are the
  // ones to match.
  const HWND wide = Make("edit", ES_MULTILINE, 20, 240, 400, 200, 35);
  SetWindowTextA(wide, text.c_str());
  EXPECT_EQ(LineStarts(edit), LineStarts(wide));
  EXPECT_LT(LineStarts(edit).size(), narrow.size());

  const HFONT large = CreateFontA(-24, 0, 0, 0, FW_NORMAL, 0, 0, 0, 0, 0, 0, 0, 0, "Arial");
  SendMessageW(edit, WM_SETFONT, reinterpret_cast<WPARAM>(large), FALSE);
  SendMessageW(wide, WM_SETFONT, reinterpret_cast<WPARAM>(large), FALSE);
  // A new font takes effect from the next text given.
  SetWindowTextA(edit, "");
  SetWindowTextA(wide, "");
  SetWindowTextA(edit, text.c_str());
  SetWindowTextA(wide, text.c_str());
  EXPECT_EQ(LineStarts(edit), LineStarts(wide));
  EXPECT_GT(LineStarts(edit).size(), 5u) << "a larger font wraps the lines again";
  // The fields go before the font they were given is deleted.
  DestroyWindow(wide);
  DestroyWindow(edit);
  DeleteObject(large);
}

TEST_F(EditFieldTest, TypingInsertsReplacesAndKeepsToTheLimit) {
  const HWND edit = MakeEdit();
  Type(edit, "abc\tdef");
  EXPECT_EQ(Text(edit), "abcdef") << "tabs are not typed";
  EXPECT_EQ(Selection(edit), std::make_pair(DWORD{6}, DWORD{6}));
  EXPECT_EQ(SendMessageW(edit, EM_GETMODIFY, 0, 0), 1);
  // Six characters with two notifications each; the tab adds none.
  EXPECT_EQ(gHeard.size(), 12u) << "update and change per character";
  // Replaces bcd, the characters at 1 to 3, and leaves the caret after the X, at 2.
  SendMessageW(edit, EM_SETSEL, 1, 4);
  Type(edit, "X");
  EXPECT_EQ(Text(edit), "aXef");
  EXPECT_EQ(Selection(edit), std::make_pair(DWORD{2}, DWORD{2}));

  const HWND numbers = Make("edit", ES_NUMBER, 20, 80, 100, 20, 35);
  Type(numbers, "a1b2");
  EXPECT_EQ(Text(numbers), "12");

  const HWND limited = Make("edit", 0, 20, 110, 100, 20, 36);
  // A limit of 0 means that no character fits, not that there is no limit. The refused z beeps and
  // leaves the text empty, yet marks the field modified.
  SendMessageW(limited, EM_LIMITTEXT, 0, 0);
  // Uses up any earlier sound, so the next call hears the beep alone.
  EXPECT_FALSE(Sounded());
  Type(limited, "z");
  EXPECT_TRUE(Sounded()) << "a beep";
  EXPECT_EQ(Text(limited), "");
  EXPECT_EQ(SendMessageW(limited, EM_GETMODIFY, 0, 0), 1);

  SendMessageW(numbers, EM_SETREADONLY, TRUE, 0);
  Type(numbers, "3");
  Key(numbers, VK_BACK);
  EXPECT_EQ(Text(numbers), "12") << "read-only";
}

TEST_F(EditFieldTest, DeletingRemovesNotifiesAndMarksTheFieldModified) {
  const HWND edit = MakeEdit();
  SetWindowTextA(edit, "abcdef");
  gHeard.clear();
  Key(edit, VK_BACK);  // at 0
  EXPECT_EQ(Text(edit), "abcdef");
  EXPECT_EQ(gHeard, (std::vector<Heard>{kUpdate, kChange})) << "notified though nothing went";
  EXPECT_EQ(SendMessageW(edit, EM_GETMODIFY, 0, 0), 0);
  Key(edit, VK_DELETE);
  EXPECT_EQ(Text(edit), "bcdef");
  EXPECT_EQ(SendMessageW(edit, EM_GETMODIFY, 0, 0), 1) << "a deletion is a modification";
  // Cleared so that the 1 below comes from the Backspace, which takes the d before position 3.
  SendMessageW(edit, EM_SETMODIFY, 0, 0);
  SendMessageW(edit, EM_SETSEL, 3, 3);
  Key(edit, VK_BACK);
  EXPECT_EQ(Text(edit), "bcef");
  EXPECT_EQ(Selection(edit), std::make_pair(DWORD{2}, DWORD{2}));
  EXPECT_EQ(SendMessageW(edit, EM_GETMODIFY, 0, 0), 1);
  SendMessageW(edit, EM_SETSEL, 1, 3);
  Key(edit, VK_DELETE);
  EXPECT_EQ(Text(edit), "bf");
  SendMessageW(edit, EM_SETSEL, 2, 2);
  Key(edit, VK_DELETE);  // at the end
  EXPECT_EQ(Text(edit), "bf");
}

// Characters that reach the field's procedure through a subclass.
std::vector<WPARAM> gCharacters;
// Shares gReplacedProcedure with ForwardingProcedure, so only one of the two can be installed at a
// time.
LRESULT CALLBACK CharacterWatchingProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_CHAR) gCharacters.push_back(wParam);
  return CallWindowProcA(gReplacedProcedure, window, message, wParam, lParam);
}

// A Backspace key goes through the message loop as the key-down and the
// character the translation makes of it: one character goes, once.
TEST_F(EditFieldTest, ATranslatedBackspaceDeletesOneCharacter) {
  const HWND edit = MakeEdit();
  SetWindowTextA(edit, "abcdef");
  SendMessageW(edit, EM_SETSEL, 4, 4);
  gCharacters.clear();
  gReplacedProcedure = reinterpret_cast<WNDPROC>(
      SetWindowLongA(edit, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(CharacterWatchingProcedure)));
  ASSERT_NE(gReplacedProcedure, nullptr);
  PostMessageA(edit, WM_KEYDOWN, VK_BACK, 0);
  MSG msg{};
  // Both the key-down and its WM_CHAR reach the field, but only one may delete. From position 4
  // the d goes and abcef is left; if both deleted, it would be abef.
  while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
  }
  EXPECT_EQ(Text(edit), "abcef");
  EXPECT_EQ(Selection(edit), std::make_pair(DWORD{3}, DWORD{3}));
  EXPECT_EQ(gCharacters, std::vector<WPARAM>{VK_BACK}) << "the subclass sees the Backspace character";
}

struct ArrowCase {
  const char* name;
  DWORD start;
  DWORD end;
  bool shift;
  std::vector<UINT> keys;
  DWORD expectedStart;
  DWORD expectedEnd;
};

TEST_F(EditFieldTest, ArrowsMoveTheCaretAndShiftArrowsTheSelection) {
  const HWND edit = MakeEdit();
  SetWindowTextA(edit, "0123456789");
  // Without Shift, a left or right arrow on a selection goes to the end on that side and no
  // further: from 3 to 7, left gives 3 and right 7. With Shift from 2, three steps right reach 5
  // and one back leaves 2 to 4. A selection made leftwards is still reported low end first.
  const ArrowCase cases[] = {
      {"left at 0 stays", 0, 0, false, {VK_LEFT}, 0, 0},
      {"right", 4, 4, false, {VK_RIGHT, VK_RIGHT}, 6, 6},
      {"left of a selection", 3, 7, false, {VK_LEFT}, 3, 3},
      {"right of a selection", 3, 7, false, {VK_RIGHT}, 7, 7},
      {"up to the start", 5, 5, false, {VK_UP}, 0, 0},
      {"down to the end", 5, 5, false, {VK_DOWN}, 10, 10},
      {"shift right three times then left", 2, 2, true, {VK_RIGHT, VK_RIGHT, VK_RIGHT, VK_LEFT}, 2, 4},
      {"shift left from 0", 0, 0, true, {VK_LEFT}, 0, 0},
      {"shift left twice", 5, 5, true, {VK_LEFT, VK_LEFT}, 3, 5},
      {"shift up", 5, 5, true, {VK_UP}, 0, 5},
      {"shift down", 5, 5, true, {VK_DOWN}, 5, 10},
  };
  for (const ArrowCase& c : cases) {
    SCOPED_TRACE(c.name);
    SendMessageW(edit, EM_SETSEL, c.start, static_cast<LPARAM>(c.end));
    if (c.shift) Shift(edit, true);
    for (UINT key : c.keys) Key(edit, key);
    // Released before the next case, which would otherwise start with Shift down.
    if (c.shift) Shift(edit, false);
    EXPECT_EQ(Selection(edit), std::make_pair(c.expectedStart, c.expectedEnd));
  }
}

TEST_F(EditFieldTest, ClicksPlaceTheCaretAtTheNearestPosition) {
  const HWND edit = MakeEdit(ES_MULTILINE, 150, 60);
  SetWindowTextA(edit, "ab\r\ncd");
  const int lineHeight = LineHeight(edit);
  SendMessageW(edit, WM_LBUTTONDOWN, MK_LBUTTON, Point(140, 2 + lineHeight + 2));
  EXPECT_EQ(Selection(edit), std::make_pair(DWORD{6}, DWORD{6})) << "right of the second line: its end";
  SendMessageW(edit, WM_LBUTTONDOWN, MK_LBUTTON, Point(140, 3));
  EXPECT_EQ(Selection(edit), std::make_pair(DWORD{2}, DWORD{2})) << "right of the first: before its break";
  SendMessageW(edit, WM_LBUTTONDOWN, MK_LBUTTON, Point(0, -40));
  EXPECT_EQ(Selection(edit), std::make_pair(DWORD{0}, DWORD{0})) << "above and left: the first position";
  // One pixel into the b is nearer to its left edge, so the Shift click extends from 0 to 1.
  const int b = 3 + Width(edit, "a") + 1;  // just inside the b
  SendMessageW(edit, WM_LBUTTONDOWN, MK_LBUTTON | MK_SHIFT, Point(b, 3));
  EXPECT_EQ(Selection(edit), std::make_pair(DWORD{0}, DWORD{1}));
  Pump();
  EXPECT_EQ(GetFocus(), edit);
  EXPECT_EQ(SendMessageW(edit, EM_CHARFROMPOS, 0, Point(140, 3)), 2);
  // Position 5 is the d: x in the low word is after the c, y in the high word is the second line.
  const LRESULT place = SendMessageW(edit, EM_POSFROMCHAR, 5, 0);
  EXPECT_EQ(place & 0xFFFF, 3 + Width(edit, "c"));
  EXPECT_EQ(place >> 16, 2 + lineHeight);
}

TEST_F(EditFieldTest, ScrollingMovesByColumnsAndLinesWithinTheText) {
  const HWND edit = MakeEdit(ES_MULTILINE, 150, 40);
  std::string text;
  for (int i = 0; i < 20; ++i) text += "line\r\n";
  SetWindowTextA(edit, text.c_str());
  const LRESULT lines = SendMessageW(edit, EM_GETLINECOUNT, 0, 0);
  // The formatting rectangle is 40 - 2 * 2 = 36 pixels high, so this is the count of whole lines
  // it shows. At the bottom the first line shown is lines - visible, which keeps the last page
  // full.
  const int visible = 36 / LineHeight(edit);
  SendMessageW(edit, WM_VSCROLL, SB_LINEDOWN, 0);
  EXPECT_EQ(GetWindowLongA(edit, 5017), 1);
  SendMessageW(edit, WM_VSCROLL, SB_LINEUP, 0);
  SendMessageW(edit, WM_VSCROLL, SB_LINEUP, 0);
  EXPECT_EQ(GetWindowLongA(edit, 5017), 0);
  SendMessageW(edit, WM_VSCROLL, SB_BOTTOM, 0);
  EXPECT_EQ(GetWindowLongA(edit, 5017), lines - visible);
  SendMessageW(edit, WM_VSCROLL, SB_THUMBPOSITION | (3 << 16), 0);
  EXPECT_EQ(GetWindowLongA(edit, 5017), 3);
  SendMessageW(edit, WM_HSCROLL, SB_LINERIGHT, 0);
  SendMessageW(edit, WM_HSCROLL, SB_LINERIGHT, 0);
  SendMessageW(edit, WM_HSCROLL, SB_LINELEFT, 0);
  EXPECT_EQ(GetWindowLongA(edit, 5016), 1);
  SendMessageW(edit, WM_HSCROLL, SB_LEFT, 0);
  EXPECT_EQ(GetWindowLongA(edit, 5016), 0);
  const LRESULT place = SendMessageW(edit, EM_POSFROMCHAR, 0, 0);
  // The first line lies above the window, so y is negative; the cast to short restores the sign of
  // the 16-bit half.
  EXPECT_EQ(static_cast<short>(place >> 16), 2 - 3 * LineHeight(edit)) << "scrolled three lines up";
}

TEST_F(EditFieldTest, WithoutFontMetricsPlacesAreTheFirstAndNothingScrolls) {
  const HWND edit = MakeEdit(ES_MULTILINE);
  SetWindowTextA(edit, "ab\r\ncd");
  SetWindowLongA(edit, 5006, 0);
  SetWindowLongA(edit, 5007, 0);
  // The point is right of and below the text. Without a line height it falls on the first line,
  // whose last place before the break is 2.
  EXPECT_EQ(SendMessageW(edit, EM_CHARFROMPOS, 0, Point(500, 500)), 2) << "the first line";
  SendMessageW(edit, WM_VSCROLL, SB_PAGEDOWN, 0);
  SendMessageW(edit, WM_HSCROLL, SB_PAGERIGHT, 0);
  EXPECT_EQ(GetWindowLongA(edit, 5017), 0);
  EXPECT_EQ(GetWindowLongA(edit, 5016), 0);
}

TEST_F(EditFieldTest, BadArgumentsGetClearAnswers) {
  const HWND edit = MakeEdit();
  SetWindowTextA(edit, "text");
  const int stops[2] = {40, 80};
  EXPECT_TRUE(SendMessageW(edit, EM_SETTABSTOPS, 2, reinterpret_cast<LPARAM>(stops)));
  // The count is far beyond the two stops, and one that big must be refused before the array is
  // read.
  EXPECT_FALSE(SendMessageW(edit, EM_SETTABSTOPS, static_cast<WPARAM>(1) << 40, reinterpret_cast<LPARAM>(stops)));
  EXPECT_FALSE(SendMessageW(edit, EM_SETTABSTOPS, 3, 0));
  EXPECT_TRUE(SendMessageW(edit, EM_SETTABSTOPS, 0, 0));
  SendMessageW(edit, EM_GETRECT, 0, 0);
  SendMessageW(edit, EM_SETRECT, 0, 0);
  EXPECT_EQ(SendMessageW(edit, EM_LINEINDEX, 7, 0), -1);
  EXPECT_EQ(SendMessageW(edit, EM_POSFROMCHAR, 1000, 0) & 0xFFFF, 3 + Width(edit, "text"));
  EXPECT_EQ(SendMessageW(edit, EM_LINELENGTH, 1000, 0), 4);
  EXPECT_FALSE(SendMessageW(edit, WMX_GETCARETRECT, 0, 0) == 0) << "an empty selection, no rectangle to fill";
  SendMessageW(edit, EM_SETSEL, 0, 2);
  RECT caret{};
  // With characters selected there is no caret, so the answer is FALSE although a rectangle is
  // given.
  EXPECT_EQ(SendMessageW(edit, WMX_GETCARETRECT, 0, reinterpret_cast<LPARAM>(&caret)), FALSE);
}

TEST_F(EditFieldTest, AParentDestroyingTheFieldInItsNotificationEndsTheChangeSafely) {
  const HWND edit = MakeEdit();
  gParentReacts = [](UINT message, WPARAM, LPARAM lParam) {
    // lParam is the field's handle. It is destroyed during the update notification, the first of
    // the two, so the field must notice that it is gone and send no change.
    if (message == WM_COMMAND) DestroyWindow(reinterpret_cast<HWND>(lParam));
  };
  Type(edit, "a");
  EXPECT_FALSE(IsWindow(edit));
  EXPECT_EQ(gHeard, std::vector<Heard>{kUpdate});
}

// --- Painting.

std::uint32_t HighlightColour() {
  LOGBRUSH brush{};
  GetObjectA(GetStockObject(20), sizeof(brush), &brush);
  return brush.lbColor & 0xFFFFFF;
}

TEST_F(EditFieldTest, ThePaintShowsTheSelectionAndTheTextInsideTheFormattingRectangle) {
  const HWND edit = MakeEdit();
  ShowParent();
  Pump();  // the parent's activation
  const std::uint32_t background = Pixel(5, 5);
  // Five spaces come first, so the selection of 0 to 4 covers blanks alone and a pixel in it shows
  // the plain highlight.
  SetWindowTextA(edit, "     xyz");
  SetFocus(edit);
  Pump();
  SendMessageW(edit, EM_SETSEL, 0, 4);
  ASSERT_EQ(GetFocus(), edit);
  PaintNow();
  EXPECT_EQ(Pixel(20 + 4, 30 + 4), HighlightColour()) << "inside the selection";
  EXPECT_EQ(Pixel(20 + 4, 30 + 1), background) << "above the line";
  int ink = 0;
  const Snapshot shown = Pixels();
  for (int y = 0; y < 40; ++y) {
    for (int x = 0; x < 150; ++x) {
      const std::uint32_t pixel = shown.At(20 + x, 30 + y);
      // What is neither background nor highlight counts as ink, which must stay within the 3 and 2
      // pixel insets.
      if (pixel == background || pixel == HighlightColour()) continue;
      ++ink;
      EXPECT_TRUE(x >= 3 && x < 147 && y >= 2 && y < 38) << "ink at " << x << "," << y;
    }
  }
  EXPECT_GT(ink, 10) << "the text is drawn";
}

TEST_F(EditFieldTest, TheCaretBlinksOnTheTimerAtTheSelection) {
  const HWND edit = MakeEdit();
  ShowParent();
  Pump();  // the parent's activation
  SetWindowTextA(edit, "ab");
  SetFocus(edit);
  Pump();
  SendMessageW(edit, EM_SETSEL, 1, 1);
  PaintNow();
  RECT caret{};
  ASSERT_TRUE(SendMessageW(edit, WMX_GETCARETRECT, 0, reinterpret_cast<LPARAM>(&caret)));
  EXPECT_EQ(caret.right, 3 + Width(edit, "a"));
  EXPECT_EQ(caret.bottom - caret.top, LineHeight(edit) - 1);
  // Turns field coordinates into the parent's by adding the field's place, 20 and 30; one pixel
  // further down is inside the bar.
  const int x = 20 + caret.left, y = 30 + caret.top + 1;
  const std::uint32_t before = Pixel(x, y);
  std::vector<std::uint32_t> seen;
  for (int tick = 0; tick < 2; ++tick) {
    MSG msg{};
    StepClockWhileWaiting([&] { GetMessageA(&msg, nullptr, 0, 0); });
    // The queue was emptied by Pump, so the message waited for must be the blink timer's.
    ASSERT_EQ(msg.message, WM_TIMER);
    DispatchMessageA(&msg);
    wshost::UpdateNow();
    seen.push_back(Pixel(x, y));
  }
  // Each tick inverts the pixels under the caret: XOR with 0xFFFFFF once gives the opposite
  // colour, twice the first one again.
  EXPECT_EQ(seen, (std::vector<std::uint32_t>{before ^ 0xFFFFFF, before}));
  // Losing the focus must also take the field out of the window manager, which would otherwise
  // keep a window to blink.
  SendMessageW(edit, WM_KILLFOCUS, 0, 0);
  EXPECT_EQ(CWindowManager::GetWindowManager().GetEditBlink(), nullptr);
}

}  // namespace
}  // namespace win32test
