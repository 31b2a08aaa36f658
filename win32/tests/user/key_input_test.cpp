// Key translation, key names, the character fallback of TranslateMessage
// and the input-method context.
#include <gtest/gtest.h>

#include "CHIMEContext.h"
#include "CHWindow.h"
#include "Keyboards.h"
#include "StRegion.h"
#include "WinInput.h"
#include "WinMessages.h"
#include "WinWindowCalls.h"
#include "window_test_support.h"

namespace {

// A scan code for Control gives the general VK_CONTROL, and both an unknown key and an unknown
// kind of mapping give zero instead of failing.
TEST(KeyInputTest, MapVirtualKeyFollowsTheTranslationTable) {
  const struct {
    const char* name;
    UINT code;
    UINT type;
    UINT expected;
  } cases[] = {
      {"letter to scan code", 'A', MAPVK_VK_TO_VSC, 0x1E},
      {"extended key loses its mark", 0x6A, MAPVK_VK_TO_VSC, 0x37},  // keypad multiply
      {"unknown key to scan code", 0xFF, MAPVK_VK_TO_VSC, 0},
      {"left Control is Control", 0x1D, MAPVK_VSC_TO_VK, VK_CONTROL},
      {"scan code 156", 156, MAPVK_VSC_TO_VK, 0},
      {"scan code 157", 157, MAPVK_VSC_TO_VK, 0},
      {"scan code to letter", 0x1E, MAPVK_VSC_TO_VK, 'A'},
      {"letter to character", 'A', MAPVK_VK_TO_CHAR, 65},
      {"digit to character", '7', MAPVK_VK_TO_CHAR, '7'},
      {"function key to character", VK_F1, MAPVK_VK_TO_CHAR, 0},
      {"other direction", 'A', 3, 0},
  };
  for (const auto& c : cases) EXPECT_EQ(MapVirtualKeyA(c.code, c.type), c.expected) << c.name;
}

TEST(KeyInputTest, ToAsciiTypesWithShiftAndCapsLock) {
  BYTE none[256] = {};
  BYTE shift[256] = {};
  // The high bit marks a key as held. The left Shift below has only the low bit set and must count
  // as held as well; for Caps Lock that bit means switched on.
  shift[VK_SHIFT] = 0x80;
  BYTE leftShift[256] = {};
  leftShift[VK_LSHIFT] = 1;
  BYTE capsLock[256] = {};
  capsLock[VK_CAPITAL] = 1;
  const struct {
    const char* name;
    UINT key;
    const BYTE* state;
    int answer;
    WORD character;
  } cases[] = {
      {"letter", 'A', none, 1, 'a'},           {"letter with Shift", 'A', shift, 1, 'A'},
      {"letter with left Shift", 'A', leftShift, 1, 'A'}, {"letter with Caps Lock", 'A', capsLock, 1, 'A'},
      {"digit", '1', none, 1, '1'},            {"digit with Shift", '1', shift, 1, '!'},
      {"Return", VK_RETURN, none, 1, 13},      {"Escape", VK_ESCAPE, none, 1, 27},
      {"Space", VK_SPACE, none, 1, ' '},       {"function key", VK_F1, none, 0, 0},
      {"arrow", VK_LEFT, none, 0, 0},          {"no key state", 'B', nullptr, 1, 'b'},
  };
  for (const auto& c : cases) {
    // A value no case expects, so a zero for the function key shows that the character is written
    // even when the answer is 0.
    WORD character = 0xFFFF;
    EXPECT_EQ(ToAscii(c.key, 0, c.state, &character, 0), c.answer) << c.name;
    EXPECT_EQ(character, c.character) << c.name;
  }
}

// A letter of the upper half of the encoding arrives as its own byte.
TEST(KeyInputTest, ToAsciiGivesUpperHalfCharactersUnsigned) {
  KeyboardLayoutRef german = nullptr;
  KeyboardLayoutRef us = nullptr;
  ASSERT_EQ(KLGetKeyboardLayoutWithIdentifier(3, &german), noErr);
  ASSERT_EQ(KLGetKeyboardLayoutWithIdentifier(0, &us), noErr);
  // The layout is shared by the whole process, so the US one is put back before the results are
  // checked.
  KLSetCurrentKeyboardLayout(german);
  WORD character = 0;
  const BYTE none[256] = {};
  const int answer = ToAscii(0xBA, 0, none, &character, 0);  // the key right of L: an umlaut
  // Must run while the German layout is current. The unsigned cast matters: a signed byte 0x80
  // would widen to 0xFF80 and never equal the expected character.
  const auto expected = static_cast<unsigned char>(Wyndle::ConvertMacScanToUI(0x29).GetNarrow()[0]);
  KLSetCurrentKeyboardLayout(us);
  EXPECT_EQ(answer, 1);
  EXPECT_GE(expected, 0x80);
  EXPECT_EQ(character, expected);
}

TEST(KeyInputTest, KeysAreNamedFromTheApplicationsStrings) {
  // The value is a Mac key code with modifier bits above it: 18 | 0x200 is the 1 key with Shift.
  // Letters are named by their capital with or without Shift.
  const struct {
    const char* name;
    unsigned long value;
    const char* expected;
  } cases[] = {
      {"Escape", 53, "Escape"},          {"keypad Clear", 71, "Clear"},  {"F1", 122, "F1"},
      {"F15", 113, "F15"},               {"Shift", 56, "Shift"},         {"right Control", 62, "Control"},
      {"Space", 49, "Space"},            {"Tab", 48, "Tab"},             {"Return", 36, "Return"},
      {"keypad 1", 83, "Keypad 1"},      {"keypad plus", 69, "Keypad +"}, {"a letter", 0, "A"},
      {"a shifted digit", 18 | 0x200, "!"}, {"a letter with Shift", 0 | 0x200, "A"},
  };
  for (const auto& c : cases) EXPECT_EQ(Wyndle::ConvertMacScanToUI(c.value), CString(c.expected)) << c.name;
}

TEST(KeyInputTest, KeysWithoutAMacKeyAreUp) {
  // These codes belong to no key on a Mac keyboard and must read as up, not as some other key.
  EXPECT_EQ(GetKeyState(0xFF), 0);
  EXPECT_EQ(GetAsyncKeyState(0x07), 0);
  EXPECT_EQ(GetKeyState(VK_CAPITAL), 0);
  EXPECT_EQ(ImmDisableIME(0), FALSE);
}

// TranslateMessage types the character a key-down lacks with its own
// Shift and Caps Lock state.
TEST(KeyInputTest, TranslateMessageAsksToAsciiForAMissingCharacter) {
  // Builds a key-down that carries no character, translates it and takes the WM_CHAR that results.
  // Removing it leaves the queue empty for the next call.
  const auto charOf = [](WPARAM key, std::uint32_t inputMethodOpen) {
    MSG down{};
    down.message = WM_KEYDOWN;
    down.wParam = key;
    down.mac.inputMethodOpen = inputMethodOpen;
    EXPECT_TRUE(TranslateMessage(&down));
    MSG taken{};
    EXPECT_TRUE(PeekMessageA(&taken, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(taken.message, WM_CHAR);
    return taken.wParam;
  };
  MSG shift{};
  shift.message = WM_KEYDOWN;
  shift.wParam = VK_LSHIFT;
  EXPECT_EQ(charOf('B', 0), WPARAM{'b'});
  // TranslateMessage remembers Shift from the messages passed to it, not from the keyboard. So the
  // key-up below is needed: without it this and later translations would go on typing capitals.
  TranslateMessage(&shift);
  EXPECT_EQ(charOf('B', 0), WPARAM{'B'});
  shift.message = WM_KEYUP;
  TranslateMessage(&shift);
  EXPECT_EQ(charOf('B', 0), WPARAM{'b'});
  // With the input method open the message still comes, but with no character in it.
  EXPECT_EQ(charOf('B', 1), WPARAM{0});
}

using InputMethodTest = win32test::WindowsTest;

TEST_F(InputMethodTest, AContextIsMadeOnDemandClosedAndGoesWithItsWindow) {
  // Compared as a difference, since other documents may already exist.
  const std::size_t before = carbonhost::CountTSMDocuments();
  CHWindow* child = MakeChild(root_, 0, 0, 10, 10);
  EXPECT_FALSE(child->IsInputMethodOpen());
  CHIMEContext* context = child->GetIMEContext();
  ASSERT_NE(context, nullptr);
  // The first call made the context; a second must return the same one and not add a document.
  EXPECT_EQ(child->GetIMEContext(), context);
  EXPECT_FALSE(context->IsOpen());
  EXPECT_EQ(carbonhost::CountTSMDocuments(), before + 1);
  const StRegion inline_region;
  WindowRef window = nullptr;
  ASSERT_TRUE(carbonhost::CopyInlineInputRegion(context->GetDocument(), &window, inline_region));
  // The context belongs to the child, but its document is tied to the Carbon window of the root.
  EXPECT_EQ(window, root_->GetWindowRef());
  EXPECT_TRUE(EmptyRgn(inline_region));
  // A length the update cannot report, so 2 proves that the callback ran.
  long seen = -1;
  context->SetInlineUpdate([&](const WCHAR*, long length, long, const TextRangeArray*) { seen = length; });
  const WCHAR text[] = {'k', 'a', 0};
  // The length leaves out the closing zero of the array.
  context->NotifyInlineEditUpdate(text, 2, 0, nullptr);
  EXPECT_EQ(seen, 2);
  // The context goes with the child, so its pointer must not be used after this.
  child->Release();
  EXPECT_EQ(carbonhost::CountTSMDocuments(), before);
}

}  // namespace
