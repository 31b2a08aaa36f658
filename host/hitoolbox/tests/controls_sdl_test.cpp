// The standard controls driven through SDL's own event queue, as the
// screen's SDL window delivers input: with the X11 driver under a (virtual)
// display, else with the offscreen driver.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "Controls.h"
#include "CFRunLoop.h"
#include "SDLInput.h"
#include "Scrap.h"
#include "controls_test_support.h"
#include "desktop_clipboard.h"

namespace {

using wstest::Xclip;

class SDLControlsTest : public wstest::ControlWindowTest {
 protected:
  void SetUp() override {
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_EVENTS), 0) << SDL_GetError();
    if (SDL_VideoInit(nullptr) != 0) {
      ASSERT_EQ(SDL_VideoInit("offscreen"), 0) << SDL_GetError();
    }
    ASSERT_TRUE(sdlhost::InputSource::Start());
    ControlWindowTest::SetUp();
  }
  void TearDown() override {
    ControlWindowTest::TearDown();
    sdlhost::InputSource::Stop();
    SDL_VideoQuit();
    SDL_QuitSubSystem(SDL_INIT_EVENTS);
  }
  static void Push(SDL_Event event) { ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError(); }
  // A click at a point of the window's content (the SDL window is the screen).
  static void PushClick(int x, int y) {
    for (Uint32 type : {SDL_MOUSEBUTTONDOWN, SDL_MOUSEBUTTONUP}) {
      SDL_Event event{};
      event.button.type = type;
      event.button.button = SDL_BUTTON_LEFT;
      event.button.x = 100 + x;
      event.button.y = 100 + y;
      Push(event);
    }
  }
  static void PushKey(Uint32 type, SDL_Scancode scancode) {
    SDL_Event event{};
    event.key.type = type;
    event.key.keysym.scancode = scancode;
    Push(event);
  }
  static void Type(SDL_Scancode scancode) {
    PushKey(SDL_KEYDOWN, scancode);
    PushKey(SDL_KEYUP, scancode);
  }
  // The key typed with a modifier key held.
  static void TypeWith(SDL_Scancode modifier, SDL_Scancode scancode) {
    PushKey(SDL_KEYDOWN, modifier);
    Type(scancode);
    PushKey(SDL_KEYUP, modifier);
  }
  static std::u16string Text(ControlRef field) {
    CFStringRef text = nullptr;
    EXPECT_EQ(GetControlData(field, 0, kControlEditTextCFStringTag, sizeof text, &text, nullptr), noErr);
    std::u16string units(static_cast<size_t>(text != nullptr ? CFStringGetLength(text) : 0), u'\0');
    if (!units.empty()) CFStringGetCharacters(text, CFRangeMake(0, CFStringGetLength(text)), reinterpret_cast<UniChar*>(units.data()));
    if (text != nullptr) CFRelease(text);
    return units;
  }
  // A single-line field with the focus, and an OK button that is the
  // window's default button.
  ControlRef FieldWithDefaultButton(CFStringRef text, ControlRef* okay) {
    ControlRef field = nullptr;
    const Rect fieldBounds{10, 10, 32, 300}, okBounds{50, 10, 70, 90};
    EXPECT_EQ(CreateEditUnicodeTextControl(window_, &fieldBounds, text, false, nullptr, &field), noErr);
    const std::uint8_t singleLine = 1;
    SetControlData(field, 0, kControlEditTextSingleLineTag, 1, &singleLine);
    EXPECT_EQ(CreatePushButtonControl(window_, &okBounds, CFSTR("OK"), okay), noErr);
    SetWindowDefaultButton(window_, *okay);
    SetKeyboardFocus(window_, field, kControlEditTextPart);
    return field;
  }
};

TEST_F(SDLControlsTest, ClicksAndTypingReachTheControls) {
  ControlRef box = nullptr, field = nullptr;
  const Rect boxBounds{10, 10, 30, 200}, fieldBounds{50, 10, 72, 300};
  ASSERT_EQ(CreateCheckBoxControl(window_, &boxBounds, CFSTR("Sound"), 0, true, &box), noErr);
  ASSERT_EQ(CreateEditUnicodeTextControl(window_, &fieldBounds, CFSTR(""), false, nullptr, &field), noErr);
  PushClick(15, 20);
  PushClick(20, 60);
  Type(SDL_SCANCODE_O);
  Type(SDL_SCANCODE_K);
  DispatchAll();
  EXPECT_EQ(GetControl32BitValue(box), 1);
  CFStringRef text = nullptr;
  ASSERT_EQ(GetControlData(field, 0, kControlEditTextCFStringTag, sizeof text, &text, nullptr), noErr);
  ASSERT_EQ(CFStringGetLength(text), 2);
  EXPECT_EQ(CFStringGetCharacterAtIndex(text, 0), 'o');
  EXPECT_EQ(CFStringGetCharacterAtIndex(text, 1), 'k');
  CFRelease(text);
}

// Text copied on the desktop is pasted into a field, and text copied in a
// field reaches the desktop.
TEST_F(SDLControlsTest, EditFieldsShareTheDesktopsClipboard) {
  if (std::string(SDL_GetCurrentVideoDriver()) != "x11") GTEST_SKIP() << "no X display";
  ControlRef okay = nullptr;
  ControlRef field = FieldWithDefaultButton(CFSTR(""), &okay);
  Xclip offered = Xclip::Offer("caf\xC3\xA9 au lait");
  ScrapRef clipboard = nullptr;
  GetScrapByName(HostClipboardScrapName(), kScrapGetNamedScrap, &clipboard);
  Size size = 0;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while ((GetScrapFlavorSize(clipboard, kScrapFlavorTypeUnicode, &size) != noErr || size == 0) &&
         std::chrono::steady_clock::now() < deadline) {
    CFRunLoopRunOneTurn(0.01);
  }
  TypeWith(SDL_SCANCODE_LCTRL, SDL_SCANCODE_V);
  DispatchAll();
  EXPECT_EQ(Text(field), u"caf\u00E9 au lait");
  TypeWith(SDL_SCANCODE_LCTRL, SDL_SCANCODE_A);
  Type(SDL_SCANCODE_O);
  Type(SDL_SCANCODE_K);
  TypeWith(SDL_SCANCODE_LSHIFT, SDL_SCANCODE_1);
  TypeWith(SDL_SCANCODE_LCTRL, SDL_SCANCODE_A);
  TypeWith(SDL_SCANCODE_LCTRL, SDL_SCANCODE_C);
  DispatchAll();
  EXPECT_EQ(Xclip::Read([] { CFRunLoopRunOneTurn(0.01); }), "ok!");  // SDL answers the X server
}

SDL_Event TextInput(const char* utf8) {
  SDL_Event event{};
  event.text.type = SDL_TEXTINPUT;
  std::snprintf(event.text.text, sizeof event.text.text, "%s", utf8);
  return event;
}

// Typed text comes from SDL's text input (what the display's keyboard
// layout, a compose key or an input method made of the keys): alone, or
// right after the key that typed it.
TEST_F(SDLControlsTest, TypedTextComesFromTheDisplaysTextInput) {
  ControlRef okay = nullptr;
  ControlRef field = FieldWithDefaultButton(CFSTR(""), &okay);
  Push(TextInput("\xC3\xA9"));  // e acute from a compose sequence
  PushKey(SDL_KEYDOWN, SDL_SCANCODE_SEMICOLON);
  Push(TextInput("\xC3\xB1"));  // n tilde, where a U.S. keyboard has the semicolon
  PushKey(SDL_KEYUP, SDL_SCANCODE_SEMICOLON);
  Push(TextInput("\xE6\xBC\xA2\xE5\xAD\x97"));  // two characters an input method gave
  Type(SDL_SCANCODE_BACKSPACE);
  DispatchAll();
  EXPECT_EQ(Text(field), u"\u00E9\u00F1\u6F22");

  // A classic field keeps Mac Roman text: it takes what that holds.
  ControlRef classic = nullptr;
  const Rect bounds{80, 10, 102, 300};
  ASSERT_EQ(CreateEditTextControl(window_, &bounds, CFSTR(""), false, true, nullptr, &classic), noErr);
  SetKeyboardFocus(window_, classic, kControlEditTextPart);
  Push(TextInput("\xC3\xBC\xD0\x96!"));  // u diaeresis, a Cyrillic letter, "!"
  DispatchAll();
  EXPECT_EQ(Text(classic), u"\u00FC!");
}

// Ctrl is the Command key: its shortcuts act on the field, and none of its
// control characters confirms the dialog.
TEST_F(SDLControlsTest, CtrlShortcutsEditTheFieldAndConfirmNothing) {
  ControlRef okay = nullptr;
  ControlRef field = FieldWithDefaultButton(CFSTR("chess"), &okay);
  wstest::Recorder okHits(GetControlEventTarget(okay), {{kEventClassControl, kEventControlHit}});
  PushKey(SDL_KEYDOWN, SDL_SCANCODE_LCTRL);
  DispatchAll();
  EXPECT_NE(GetCurrentKeyModifiers() & cmdKey, 0u);
  PushKey(SDL_KEYUP, SDL_SCANCODE_LCTRL);
  TypeWith(SDL_SCANCODE_LCTRL, SDL_SCANCODE_A);
  TypeWith(SDL_SCANCODE_LCTRL, SDL_SCANCODE_C);
  Type(SDL_SCANCODE_END);
  TypeWith(SDL_SCANCODE_RCTRL, SDL_SCANCODE_V);
  DispatchAll();
  EXPECT_EQ(Text(field), u"chesschess");
  TypeWith(SDL_SCANCODE_LCTRL, SDL_SCANCODE_Z);
  DispatchAll();
  EXPECT_EQ(Text(field), u"chess");
  TypeWith(SDL_SCANCODE_LCTRL, SDL_SCANCODE_Z);
  DispatchAll();
  EXPECT_EQ(Text(field), u"chesschess");
  TypeWith(SDL_SCANCODE_LCTRL, SDL_SCANCODE_A);
  TypeWith(SDL_SCANCODE_LCTRL, SDL_SCANCODE_X);
  DispatchAll();
  EXPECT_EQ(Text(field), u"");
  for (SDL_Scancode letter : {SDL_SCANCODE_C, SDL_SCANCODE_M, SDL_SCANCODE_J}) TypeWith(SDL_SCANCODE_LCTRL, letter);
  DispatchAll();
  EXPECT_TRUE(okHits.seen.empty());
  Type(SDL_SCANCODE_RETURN);
  DispatchAll();
  EXPECT_EQ(okHits.seen.size(), 1u);
}

}  // namespace
