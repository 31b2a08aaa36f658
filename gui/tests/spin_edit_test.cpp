// The spin edit: what its title sets up (numbers it lacks count as 0), the
// arrow, page, Home and End keys, the buttons, typing (letters beep, text
// out of range is put back in range, a typed number is the value whatever
// the step), the range and value messages, and a read-only spin edit that
// shows the parent's text.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <string>
#include <vector>

#include "SoundOutput.h"
#include "WinControls.h"
#include "WinInput.h"
#include "WinWindowCalls.h"
#include "skinned_controls_test_support.h"
#include "spin_edit.h"

namespace {

// All spin edits here share this id; the parent's procedure ignores WM_COMMAND from any other.
constexpr int kSpinId = 21;
constexpr std::uint32_t kSoundRate = 22050;

// One notification. The sender is null for kSpinFormatText, because lParam then carries the text
// buffer and not a window.
struct Heard {
  WORD code;
  HWND from;
};
std::vector<Heard> gHeard;           // WM_COMMAND codes from the spin edits
std::vector<std::string> gFormatted;  // the buffer as 0x5B brought it
std::string gParentText;              // what the parent writes on 0x5B
std::vector<WPARAM> gKeysDown;

// Plays the parent of the spin edits. It records their notifications, offers its own text when
// asked to format the value, and keeps key presses passed up to it. What lParam means depends on
// the code: a text buffer for kSpinFormatText, otherwise the sending window.
LRESULT CALLBACK ParentProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_COMMAND: {
      const auto code = static_cast<WORD>((wParam >> 16) & 0xFFFF);
      if ((wParam & 0xFFFF) != kSpinId) return 0;
      if (code == kSpinFormatText) {
        auto* buffer = reinterpret_cast<char*>(lParam);
        // Copied before the buffer is overwritten, so the test sees what the spin edit offered.
        gFormatted.emplace_back(buffer);
        // With no parent text the buffer is left as it came, and the number itself is shown.
        if (!gParentText.empty()) std::strcpy(buffer, gParentText.c_str());
        gHeard.push_back({code, nullptr});
      } else {
        gHeard.push_back({code, reinterpret_cast<HWND>(lParam)});
      }
      return 0;
    }
    case WM_KEYDOWN: gKeysDown.push_back(wParam); return 0;
    default: return DefWindowProcA(window, message, wParam, lParam);
  }
}

// Adds to the skinned controls a recording parent and sound rendered into memory, so a beep can be
// detected without a device. The helpers send keys and characters to the inner edit, where the
// text lives, and read the value from the spin edit around it.
class SpinEditTest : public guitest::SkinnedControlsTest {
 protected:
  void SetUp() override {
    // Beeps are mixed only when a test asks.
    ASSERT_EQ(SndHostUseRenderedOutput(kSoundRate), noErr);
    SkinnedControlsTest::SetUp();
    // The records are shared by all tests here, so they are emptied before the parent exists and
    // can receive anything. A leftover parent text would change what spin edits show.
    gHeard.clear();
    gFormatted.clear();
    gParentText.clear();
    gKeysDown.clear();
    parent_ = ShownTopWindow("SpinEditTestParent", ParentProcedure, 300, 200);
    ASSERT_NE(parent_, nullptr);
  }
  void TearDown() override {
    if (IsWindow(parent_)) DestroyWindow(parent_);
    UnregisterClassA("SpinEditTestParent", nullptr);
    SkinnedControlsTest::TearDown();
    // Mixes one more second so that a beep left over from this test is used up, then hands the
    // output back to the device. The result does not matter here.
    Sounded();
    SndHostUseDeviceOutput();
  }
  // Mixes the next second of sound: whether anything sounded.
  static bool Sounded() {
    // Two samples for each of the 22050 frames, 44100 in all. Each call moves on by one second, so
    // a beep heard by one call does not count again in the next.
    std::vector<std::int16_t> frames(2 * kSoundRate);
    SndHostRender(frames.data(), kSoundRate);
    for (std::int16_t frame : frames) {
      if (frame != 0) return true;
    }
    return false;
  }
  HWND Make(const char* title, LONG style = 0) {
    const HWND spin = CreateWindowExA(0, "CGUISpinEdit", title, WS_CHILD | WS_VISIBLE | style, 10, 10, 80, 24, parent_,
                                      reinterpret_cast<HMENU>(static_cast<INT_PTR>(kSpinId)), instance_, nullptr);
    EXPECT_NE(spin, nullptr);
    // Notifications from creation are handled and then thrown away, so the tests count only what
    // happens afterwards. A test interested in creation itself must call CreateWindowExA directly.
    Pump();
    gHeard.clear();
    gFormatted.clear();
    return spin;
  }
  static HWND Edit(HWND spin) { return spinInfo(spin)->hwndEdit; }
  static std::string Text(HWND spin) {
    char text[64] = {};
    GetWindowTextA(Edit(spin), text, sizeof text);
    return text;
  }
  static int Value(HWND spin) { return static_cast<int>(SendMessageA(spin, kSpinGetValue, 0, 0)); }
  // Sends the key press without the character that a real keyboard would add; keys that need both,
  // such as Backspace, take a Type call as well.
  static void Key(HWND spin, UINT key) { SendMessageA(Edit(spin), WM_KEYDOWN, key, 0); }
  static void Type(HWND spin, const std::string& text) {
    for (char c : text) SendMessageA(Edit(spin), WM_CHAR, static_cast<unsigned char>(c), 0);
  }
  // Focus in the edit, its whole text selected.
  static void Focus(HWND spin) {
    SetFocus(spin);
    Pump();
  }
  // The value-changed notifications posted so far.
  static int ChangesHeard(HWND spin) {
    // The notifications are posted, so they reach gHeard only once the queue is handled. The count
    // runs from Make on and is not reset by reading it.
    Pump();
    int count = 0;
    for (const Heard& heard : gHeard) count += heard.code == kSpinValueChanged && heard.from == spin ? 1 : 0;
    return count;
  }

  HWND parent_ = nullptr;
};

// A title and what it is read as, in the order minimum, maximum, value, step.
struct TitleCase {
  const char* name;
  const char* title;
  SpinTitle expected;
};

class SpinTitleTest : public ::testing::TestWithParam<TitleCase> {};

TEST_P(SpinTitleTest, SetsUpRangeValueAndStep) { EXPECT_EQ(spinParseTitle(GetParam().title), GetParam().expected); }

// Missing numbers count as 0 and a step of 0 becomes 1. Equal bounds turn into 0 to 100 with the
// value 0, while a given step stays: "7,7,3,4" gives {0, 100, 0, 4}. "abc" takes the same path,
// since both bounds are 0. "7" does not, as 7 and 0 differ, and keeps a minimum above its maximum.
// Numbers too large stop at the ends of a 32-bit integer.
INSTANTIATE_TEST_SUITE_P(
    Titles, SpinTitleTest,
    ::testing::Values(TitleCase{"Colons", "5:20:8:2", {5, 20, 8, 2}},
                      TitleCase{"StepZeroIsOne", "5:20:8:0", {5, 20, 8, 1}},
                      TitleCase{"EqualBoundsGiveZeroToHundred", "7,7,3,4", {0, 100, 0, 4}},
                      TitleCase{"ValueOutsideTheRangeKept", "5 20 30 1", {5, 20, 30, 1}},
                      TitleCase{"Empty", "", {0, 100, 0, 1}},
                      TitleCase{"SpacesAfterTheSeparator", "-10,  10:   -3,  5", {-10, 10, -3, 5}},
                      TitleCase{"NoStep", "5:20:8", {5, 20, 8, 1}},
                      TitleCase{"NoValueNorStep", "5:20", {5, 20, 0, 1}},
                      TitleCase{"OneNumber", "7", {7, 0, 0, 1}},
                      TitleCase{"NoNumbers", "abc", {0, 100, 0, 1}},
                      TitleCase{"NumbersBeyondThirtyTwoBits", "-99999999999:99999999999:1:1",
                                {-2147483647 - 1, 2147483647, 1, 1}}),
    [](const ::testing::TestParamInfo<TitleCase>& info) { return std::string(info.param.name); });

// Reading stops at the first character that cannot continue the integer: "12.75" gives 12 and
// "3-4" gives 3. A lone minus sign and an empty text give 0, so half-typed input always has a
// value.
TEST(SpinTypedNumber, ReadsTheLeadingIntegerWithTheSignOfTheFirstCharacter) {
  EXPECT_EQ(spinReadTypedNumber("42"), 42);
  EXPECT_EQ(spinReadTypedNumber("-7"), -7);
  EXPECT_EQ(spinReadTypedNumber("-"), 0);
  EXPECT_EQ(spinReadTypedNumber("12.75"), 12);
  EXPECT_EQ(spinReadTypedNumber(""), 0);
  EXPECT_EQ(spinReadTypedNumber("3-4"), 3);
}

TEST_F(SpinEditTest, TheTitleSetsUpTheStateAndTheValueIsShownAsItIs) {
  const HWND spin = Make("5:20:8:2");
  // Refers to state that belongs to the window, so it may be used only while the spin edit exists.
  const _SPININFO& state = *spinInfo(spin);
  EXPECT_EQ(state.nMin, 5);
  EXPECT_EQ(state.nMax, 20);
  EXPECT_EQ(state.nValue, 8);
  EXPECT_EQ(state.nStepSize, 2);
  EXPECT_EQ(state.nInitMin, 5);
  EXPECT_EQ(state.nInitMax, 20);
  EXPECT_EQ(Text(spin), "8");
  EXPECT_EQ(Text(Make("5 20 30 1")), "30") << "not clamped at creation";
  EXPECT_EQ(state.idEdit, ccGetDefaultData()->spin.editId);
  EXPECT_EQ(GetDlgCtrlID(state.hwndUp), ccGetDefaultData()->spin.upButtonId);
  EXPECT_EQ(GetDlgCtrlID(state.hwndDown), ccGetDefaultData()->spin.downButtonId);
}

TEST_F(SpinEditTest, ATitleShortOfNumbersReadsNothingLeftInTheSharedBuffer) {
  // Fills the shared buffer with digits up to its last byte. If the parser read on past the end of
  // "5:20", it would find nines and take them for a value or a step.
  std::memset(szCCBuffer, '9', sizeof szCCBuffer - 1);
  const HWND spin = Make("5:20");
  EXPECT_EQ(Value(spin), 0);
  EXPECT_EQ(spinInfo(spin)->nStepSize, 1);
}

// One key press: the title to start from, the key, and the value and notification expected.
struct KeyCase {
  const char* name;
  const char* title;
  UINT key;
  int value;       // afterwards
  bool notified;   // 0x5C posted
};

// WithParamInterface adds the parameter alone; SpinEditTest already brings the gtest base class,
// and TestWithParam would add it a second time.
class SpinKeyTest : public SpinEditTest, public ::testing::WithParamInterface<KeyCase> {};

// The value, the text shown and the notification must agree after one key. A key that leaves the
// value as it was sends none.
TEST_P(SpinKeyTest, StepsTheValue) {
  const KeyCase& key = GetParam();
  const HWND spin = Make(key.title);
  Key(spin, key.key);
  EXPECT_EQ(Value(spin), key.value);
  EXPECT_EQ(Text(spin), std::to_string(key.value));
  EXPECT_EQ(ChangesHeard(spin), key.notified ? 1 : 0);
  EXPECT_EQ(GetFocus(), Edit(spin)) << "the edit takes the focus";
}

constexpr UINT kVkNext = 0x22, kVkEnd = 0x23, kVkHome = 0x24;

// Page Up adds 10 to 75, but from 80 it goes straight to 100 and not to 90. Page Down from 5 stops
// at 0. The arrows move by the step and stop at the bounds: 99 + 2 gives 100, and -4 - 3 gives -5.
// Home and End are silent when the value is already there.
INSTANTIATE_TEST_SUITE_P(
    Keys, SpinKeyTest,
    ::testing::Values(KeyCase{"PageUpFrom75", "0:100:75:1", VK_PRIOR, 85, true},
                      KeyCase{"PageUpFrom80GoesToTheMaximum", "0:100:80:1", VK_PRIOR, 100, true},
                      KeyCase{"PageDownFrom5", "0:100:5:1", kVkNext, 0, true},
                      KeyCase{"UpByTheStep", "0:100:8:2", VK_UP, 10, true},
                      KeyCase{"UpStopsAtTheMaximum", "0:100:99:2", VK_UP, 100, true},
                      KeyCase{"DownByTheStep", "0:100:8:2", VK_DOWN, 6, true},
                      KeyCase{"DownStopsAtTheMinimum", "-5:100:-4:3", VK_DOWN, -5, true},
                      KeyCase{"HomeAtTheMinimumIsSilent", "5:20:5:1", kVkHome, 5, false},
                      KeyCase{"HomeGoesToTheMinimum", "5:20:12:1", kVkHome, 5, true},
                      KeyCase{"EndAtTheMaximumIsSilent", "5:20:20:1", kVkEnd, 20, false},
                      KeyCase{"EndGoesToTheMaximum", "5:20:12:1", kVkEnd, 20, true}),
    [](const ::testing::TestParamInfo<KeyCase>& info) { return std::string(info.param.name); });

// The edit has the focus, so Escape arrives there first and must be handed up for a parent to
// react to it. The value stays at 0.
TEST_F(SpinEditTest, EscapeReachesTheParent) {
  const HWND spin = Make("");
  Key(spin, VK_ESCAPE);
  ASSERT_EQ(gKeysDown.size(), 1u);
  EXPECT_EQ(gKeysDown[0], VK_ESCAPE);
  EXPECT_EQ(Text(spin), "0");
}

TEST_F(SpinEditTest, TheButtonsStepTheValue) {
  const HWND spin = Make("0:10:4:3");
  const _SPININFO& state = *spinInfo(spin);
  for (HWND button : {state.hwndUp, state.hwndUp, state.hwndDown}) {
    // The position packs y = 2 in the high word and x = 2 in the low word, a point inside the
    // button.
    SendMessageA(button, WM_LBUTTONDOWN, MK_LBUTTON, 0x00020002);
    SendMessageA(button, WM_LBUTTONUP, 0, 0x00020002);
  }
  EXPECT_EQ(Value(spin), 7) << "4, 7, 10 (the maximum), 7";
  EXPECT_EQ(Text(spin), "7");
  EXPECT_EQ(ChangesHeard(spin), 3);
}

TEST_F(SpinEditTest, AHeldButtonKeepsStepping) {
  using namespace std::chrono_literals;
  const HWND spin = Make("0:100:10:1");
  const HWND up = spinInfo(spin)->hwndUp;
  SendMessageA(up, WM_LBUTTONDOWN, MK_LBUTTON, 0x00020002);
  // Thirteen advances of 50 ms hold the button for 650 ms. Pumping after each one lets the repeats
  // fire one by one as they fall due: 10 + 3 repeats + 1 for the click = 14.
  for (int step = 0; step < 13; ++step) {
    clock_.Advance(50ms);
    Pump();
  }
  SendMessageA(up, WM_LBUTTONUP, 0, 0x00020002);
  EXPECT_EQ(Value(spin), 14) << "three repeats while held, one step for the click";
  EXPECT_EQ(ChangesHeard(spin), 4);
}

TEST_F(SpinEditTest, TheFocusSelectsTheWholeText) {
  const HWND spin = Make("0:1000:123:1");
  Focus(spin);
  EXPECT_EQ(GetFocus(), Edit(spin));
  DWORD start = 0, end = 0;
  SendMessageA(Edit(spin), EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
  // "123" has three characters, so the selection runs from 0 to 3, and the next character typed
  // replaces all of it.
  EXPECT_EQ(start, 0u);
  EXPECT_EQ(end, 3u);
}

TEST_F(SpinEditTest, ALetterBeepsAndLeavesTheTextAlone) {
  const HWND spin = Make("0:100:42:1");
  Focus(spin);
  // Shows that focusing made no sound and uses up the time before the key, so the sound found next
  // comes from the letter.
  EXPECT_FALSE(Sounded());
  Type(spin, "a");
  EXPECT_TRUE(Sounded()) << "a beep";
  EXPECT_EQ(Text(spin), "42");
  EXPECT_EQ(ChangesHeard(spin), 0);
}

TEST_F(SpinEditTest, AMinusSignAndSevenGiveMinusSeven) {
  const HWND spin = Make("-10:10:0:1");
  Focus(spin);
  // The minus sign replaces the selected "0" and must stay in the text although it reads as 0 on
  // its own. If it were rewritten to a number at once, the 7 could not make -7.
  Type(spin, "-7");
  EXPECT_EQ(Text(spin), "-7");
  EXPECT_EQ(Value(spin), -7);
  // At least one, since the number of notifications for the steps in between is left open.
  EXPECT_GE(ChangesHeard(spin), 1);
}

TEST_F(SpinEditTest, ATypedNumberAboveTheRangeIsRewrittenToTheMaximum) {
  const HWND spin = Make("0:100:0:1");
  Focus(spin);
  // "1" and "15" are within the range; only the last digit, making 150, goes past it and brings
  // the rewrite.
  Type(spin, "150");
  EXPECT_EQ(Text(spin), "100");
  EXPECT_EQ(Value(spin), 100);
}

TEST_F(SpinEditTest, BackspaceDeletesAsInAnyEdit) {
  const HWND spin = Make("0:100:0:1");
  Focus(spin);
  Type(spin, "57");
  // A key press brings the key and its character.
  Key(spin, VK_BACK);
  // The key and the character together must delete once, turning "57" into "5" and not into an
  // empty text.
  Type(spin, "\b");
  EXPECT_EQ(Text(spin), "5");
  EXPECT_EQ(Value(spin), 5);
}

TEST_F(SpinEditTest, ATypedNumberIsTheValueWhateverTheStep) {
  const HWND spin = Make("0:100:0:5");
  Focus(spin);
  Type(spin, "7");
  EXPECT_EQ(Value(spin), 7);
  EXPECT_EQ(Text(spin), "7");
  Key(spin, VK_UP);
  // Up adds the step to the typed value, 7 + 5, and does not first move to a multiple of 5.
  EXPECT_EQ(Value(spin), 12) << "the keys still step by 5";
  EXPECT_EQ(Text(spin), "12");
}

TEST_F(SpinEditTest, TheRangeMessageClampsTheValueAndReportsTheRange) {
  const HWND spin = Make("0:100:9:3");
  // The low word holds the minimum, 0xFFFB or -5 as a signed 16-bit number, and the high word the
  // maximum 5. A wParam of -1 keeps the present value, even though -1 lies within the range: the 9
  // is then clamped to 5.
  EXPECT_EQ(SendMessageA(spin, kSpinSetRange, static_cast<WPARAM>(-1), 0x0005FFFB), 5);
  EXPECT_EQ(Text(spin), "5");
  EXPECT_EQ(SendMessageA(spin, kSpinGetRange, 0, 0), 0x0005FFFB);
  EXPECT_EQ(spinInfo(spin)->nStepSize, 1) << "the range brings the step back to 1";
  EXPECT_EQ(spinInfo(spin)->nInitMin, -5);
  EXPECT_EQ(spinInfo(spin)->nInitMax, 5);
  // Here the high word 0x14 is the maximum 20 and the low word the minimum 0. The wParam 2 is
  // taken as the new value.
  EXPECT_EQ(SendMessageA(spin, kSpinSetRangeUser, 2, 0x00140000), 2) << "0..20 with the value 2";
  EXPECT_EQ(SendMessageA(spin, kSpinGetRangeUser, 0, 0), 0x00140000);
  EXPECT_EQ(Text(spin), "2");
  EXPECT_EQ(ChangesHeard(spin), 0) << "range messages notify nothing";
}

TEST_F(SpinEditTest, TheValueMessagesClampAndNotifyNothing) {
  const HWND spin = Make("0:50:10:1");
  // Setting answers with the value actually stored: 70 becomes 50, and -3 becomes 0. The
  // scroll-bar messages SBM_SETPOS and SBM_GETPOS work on the same value as the spin edit's own.
  EXPECT_EQ(SendMessageA(spin, kSpinSetValue, 70, 0), 50);
  EXPECT_EQ(Text(spin), "50");
  EXPECT_EQ(SendMessageA(spin, SBM_SETPOS, static_cast<WPARAM>(-3), 0), 0);
  EXPECT_EQ(SendMessageA(spin, SBM_GETPOS, 0, 0), 0);
  EXPECT_EQ(SendMessageA(spin, kSpinGetValue, 0, 0), 0);
  EXPECT_EQ(ChangesHeard(spin), 0);
}

TEST_F(SpinEditTest, AReadOnlySpinEditShowsTheParentsWordForTheValue) {
  // Set before creation, because the spin edit asks for the text while it is being made. Make is
  // not used, as it would clear the request checked below.
  gParentText = "seven";
  const HWND spin = CreateWindowExA(0, "CGUISpinEdit", "0:10:7:1", WS_CHILD | WS_VISIBLE | ES_READONLY, 10, 10, 80, 24,
                                    parent_, reinterpret_cast<HMENU>(static_cast<INT_PTR>(kSpinId)), instance_, nullptr);
  ASSERT_NE(spin, nullptr);
  EXPECT_EQ(Text(spin), "seven");
  ASSERT_EQ(gFormatted.size(), 1u);
  EXPECT_EQ(gFormatted[0], "7") << "the parent is offered the value as a number";
  EXPECT_NE(GetWindowLongA(Edit(spin), GWL_STYLE) & ES_READONLY, 0);
  gParentText = "eight";
  // Read-only stops typing, not stepping: the key moves the value from 7 to 8, and the parent is
  // asked for a new text.
  Key(spin, VK_UP);
  EXPECT_EQ(Text(spin), "eight");
  EXPECT_EQ(Value(spin), 8);
  EXPECT_EQ(ChangesHeard(spin), 1);
  Focus(spin);
  Type(spin, "3");
  EXPECT_EQ(Text(spin), "eight") << "typed text is ignored";
  EXPECT_EQ(Value(spin), 8);
}

TEST_F(SpinEditTest, TheButtonsStandAtTheRightEndBesideTheEdit) {
  const HWND spin = Make("");
  // A new size lays the parts out again; the numbers below follow from the width of 100.
  SetWindowPos(spin, nullptr, 0, 0, 100, 30, SWP_NOMOVE | SWP_NOZORDER);
  const _SPININFO& state = *spinInfo(spin);
  RECT up{}, down{}, edit{};
  guiControlRectWithinParent(state.hwndUp, &up);
  guiControlRectWithinParent(state.hwndDown, &down);
  guiControlRectWithinParent(state.hwndEdit, &edit);
  const int width = up.right - up.left;
  EXPECT_GT(width, 0);
  EXPECT_EQ(up.left, 100 - width);
  // The up button starts two pixels above the spin edit's top, and the down button follows
  // directly below it. The edit fills the width up to the buttons and starts one pixel down.
  EXPECT_EQ(up.top, -2);
  EXPECT_EQ(down.left, up.left);
  EXPECT_EQ(down.top, up.bottom);
  EXPECT_EQ(edit.left, 0);
  EXPECT_EQ(edit.top, 1);
  EXPECT_EQ(edit.right, 100 - width);
}

TEST_F(SpinEditTest, CreationFailsWithoutTheArrowImage) {
  // An id for which the skin holds no image. Creation must then fail as a whole and give null,
  // rather than leave a spin edit without arrows.
  ccGetDefaultData()->spin.arrowImageId = 12345;
  EXPECT_EQ(CreateWindowExA(0, "CGUISpinEdit", "", WS_CHILD | WS_VISIBLE, 10, 10, 80, 24, parent_,
                            reinterpret_cast<HMENU>(static_cast<INT_PTR>(kSpinId)), instance_, nullptr),
            nullptr);
}

TEST_F(SpinEditTest, TheStateGoesWithTheWindow) {
  const HWND spin = Make("");
  ASSERT_NE(spinInfo(spin), nullptr);
  DestroyWindow(spin);
  // Asking with the handle of a destroyed window gives null, so old state cannot be reached
  // through it.
  EXPECT_EQ(spinInfo(spin), nullptr);
}

}  // namespace
