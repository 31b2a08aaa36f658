/*
 * Checks the polling calls and the event flush against simulated keyboard and mouse input. Each
 * test feeds actions through the translate functions, then reads the held state or drains the
 * queue. Input state is global, so the fixture resets it after each test.
 */
#include <algorithm>
#include <vector>

#include "Events.h"
#include "HostInput.h"
#include "carbon_test_support.h"

namespace carbontest {
namespace {

using carbonhost::KeyAction;
using carbonhost::MouseAction;

class ClassicEventsTest : public FakeClockTest {
 protected:
  // The base class goes last and drains the events still queued by then.
  void TearDown() override {
    carbonhost::ResetInputState();
    carbonhost::SetInputEventSink(nullptr);
    FakeClockTest::TearDown();
  }

  static std::vector<int> HeldKeys() {
    KeyMap keys;
    GetKeys(keys);
    std::vector<int> held;
    for (int code = 0; code < 128; ++code) {
      // One bit per key code, lowest bit first: code 49 is bit 1 of byte 6, code 56 is bit 0 of
      // byte 7.
      if ((keys[code / 8] >> (code % 8) & 1) != 0) held.push_back(code);
    }
    return held;
  }

  static void Mouse(MouseAction action) {
    carbonhost::TranslateMouseInput({action, CGPoint{5, 5}, CGPoint{}, kEventMouseButtonPrimary});
  }
};

TEST_F(ClassicEventsTest, KeysAndButtonReportWhatIsHeld) {
  EXPECT_TRUE(HeldKeys().empty());
  EXPECT_FALSE(Button());
  carbonhost::TranslateKeyInput({KeyAction::kDown, 49});  // space
  carbonhost::TranslateKeyInput({KeyAction::kDown, 56});  // shift
  EXPECT_EQ(HeldKeys(), (std::vector<int>{49, 56}));
  carbonhost::TranslateKeyInput({KeyAction::kUp, 49});
  carbonhost::TranslateKeyInput({KeyAction::kUp, 56});
  carbonhost::TranslateKeyInput({KeyAction::kDown, 57});  // Caps Lock: locked, not held
  EXPECT_TRUE(HeldKeys().empty());
  carbonhost::TranslateKeyInput({KeyAction::kUp, 57});
  carbonhost::TranslateKeyInput({KeyAction::kDown, 57});  // unlocked again
  Mouse(MouseAction::kDown);
  EXPECT_TRUE(Button());
  Mouse(MouseAction::kUp);
  EXPECT_FALSE(Button());
}

// Two presses surround a release and a key press. Both presses must go, and the other two must
// stay in order.
TEST_F(ClassicEventsTest, FlushEventsDropsOnlyTheMaskedKinds) {
  Mouse(MouseAction::kDown);
  Mouse(MouseAction::kUp);
  carbonhost::TranslateKeyInput({KeyAction::kDown, 49});
  Mouse(MouseAction::kDown);
  FlushEvents(mDownMask, 0);
  std::vector<std::uint32_t> left;
  EventRef event;
  while (ReceiveNextEvent(0, nullptr, kEventDurationNoWait, true, &event) == 0) {
    // Packs class and kind into one number so that a single comparison checks both.
    left.push_back(GetEventClass(event) << 8 | GetEventKind(event));
    ReleaseEvent(event);
  }
  EXPECT_EQ(left, (std::vector<std::uint32_t>{kEventClassMouse << 8 | kEventMouseUp,
                                              kEventClassKeyboard << 8 | kEventRawKeyDown}));
}

}  // namespace
}  // namespace carbontest
