// The standard controls driven through SDL's own event queue, as the
// screen's SDL window delivers input: with the X11 driver under a (virtual)
// display, else with the offscreen driver.
#include <string>

#include "Controls.h"
#include "SDLInput.h"
#include "controls_test_support.h"

namespace {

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
  static void Type(SDL_Scancode scancode) {
    for (Uint32 type : {SDL_KEYDOWN, SDL_KEYUP}) {
      SDL_Event event{};
      event.key.type = type;
      event.key.keysym.scancode = scancode;
      Push(event);
    }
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

}  // namespace
