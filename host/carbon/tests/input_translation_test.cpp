/*
 * Feeds key and mouse inputs to the host's translation calls and checks the Carbon events that
 * come out. A sink installed by the fixture copies the main parameters of each event into seen_
 * and keeps the event itself in events_ at the same index, so a test can compare short records or
 * go back to the event for another parameter. The sink, the held modifiers and the current layout
 * live outside the fixture, so TearDown puts them back. The last test takes the sink away and
 * reads the event queue instead.
 */
#include <string>
#include <vector>

#include "HostInput.h"
#include "Keyboards.h"
#include "carbon_test_support.h"

namespace carbontest {
namespace {

using namespace std::chrono_literals;
using carbonhost::KeyAction;
using carbonhost::KeyInput;
using carbonhost::MouseAction;
using carbonhost::MouseInput;

// What a test reads back of one translated event.
struct Seen {
  std::uint32_t eventClass;
  std::uint32_t kind;
  std::uint32_t modifiers;
  std::uint32_t keyCode;  // keyboard: key code; mouse: button
  std::string macChars;   // keyboard: Mac Roman characters; mouse: the click count as text
  // Compares all five fields, so an expected modifier change must spell out key code 0 and empty
  // text.
  bool operator==(const Seen&) const = default;
};

// GoogleTest finds this by argument-dependent lookup when a comparison fails, so it must stay in
// the namespace of Seen. Class and modifiers print in hex, the rest in decimal.
void PrintTo(const Seen& seen, std::ostream* out) {
  *out << std::hex << seen.eventClass << "/" << std::dec << seen.kind << " mods " << std::hex << seen.modifiers
       << std::dec << " code " << seen.keyCode << " '" << seen.macChars << "'";
}

template <typename T>
T Read(EventRef event, EventParamName name, EventParamType type) {
  // The status is not looked at; starting from zero makes a parameter that the call does not write
  // read as 0.
  T value{};
  GetEventParameter(event, name, type, nullptr, sizeof value, nullptr, &value);
  return value;
}

class InputTranslationTest : public FakeClockTest {
 protected:
  void SetUp() override {
    carbonhost::SetInputEventSink([this](EventRef event) { Record(event); });
  }
  void TearDown() override {
    // The sink captures this fixture and must not outlive it. With it gone, the Caps Lock press
    // below is not recorded either.
    carbonhost::SetInputEventSink(nullptr);
    carbonhost::ResetInputState();
    // A press of key 57 toggles Caps Lock, so one more press turns it off. Without the check, the
    // press would turn it on for the next test.
    if ((GetCurrentKeyModifiers() & alphaLock) != 0) carbonhost::TranslateKeyInput({KeyAction::kDown, 57});
    // The current layout is shared by the whole process, and one test chooses another; layout 0 is
    // the U.S. one.
    KeyboardLayoutRef us = nullptr;
    KLGetKeyboardLayoutWithIdentifier(0, &us);
    KLSetCurrentKeyboardLayout(us);
    FakeClockTest::TearDown();
  }
  // Runs inside the sink for each event. The key code and text start as 0 and empty, then are
  // filled according to the event's class.
  void Record(EventRef event) {
    Seen seen{GetEventClass(event), GetEventKind(event),
              Read<std::uint32_t>(event, kEventParamKeyModifiers, typeUInt32), 0, ""};
    if (seen.eventClass == kEventClassKeyboard) {
      seen.keyCode = Read<std::uint32_t>(event, kEventParamKeyCode, typeUInt32);
      char chars[8] = {};
      unsigned long size = 0;
      GetEventParameter(event, kEventParamKeyMacCharCodes, typeChar, nullptr, sizeof chars, &size, chars);
      // The reported size cuts the text, so a dead key that types nothing gives an empty string
      // rather than eight zero bytes.
      seen.macChars.assign(chars, size);
    } else {
      seen.keyCode = Read<EventMouseButton>(event, kEventParamMouseButton, typeMouseButton);
      seen.macChars = std::to_string(Read<std::uint32_t>(event, kEventParamClickCount, typeUInt32));
    }
    seen_.push_back(seen);
    // The retain keeps the event readable after the sink returns; the destructor gives the
    // reference back.
    events_.push_back(RetainEvent(event));
  }
  void Keys(std::initializer_list<KeyInput> inputs) {
    for (const KeyInput& input : inputs) carbonhost::TranslateKeyInput(input);
  }
  static MouseInput Mouse(MouseAction action, float x, float y, EventMouseButton button = 1) {
    return MouseInput{action, CGPoint{x, y}, CGPoint{0, 0}, button};
  }
  // GoogleTest destroys the fixture after the test body and TearDown, so the events stay valid
  // throughout both.
  ~InputTranslationTest() override {
    for (EventRef event : events_) ReleaseEvent(event);
  }

  std::vector<Seen> seen_;
  std::vector<EventRef> events_;
};

constexpr std::uint32_t kKeyb = kEventClassKeyboard;
constexpr std::uint32_t kMous = kEventClassMouse;

TEST_F(InputTranslationTest, KeysTypeWithTheModifiersHeld) {
  // Keys 56 and 55 act as Shift and Command. Nine inputs give eight events, because the repeat of
  // the held Shift yields none.
  Keys({{KeyAction::kDown, 0x00},
        {KeyAction::kUp, 0x00},
        {KeyAction::kDown, 56},
        {KeyAction::kDown, 0x00},
        {KeyAction::kRepeat, 0x00},
        {KeyAction::kRepeat, 56},  // a held modifier changes nothing more
        {KeyAction::kUp, 56},
        {KeyAction::kDown, 55},
        {KeyAction::kDown, 0x12}});
  const std::vector<Seen> expected = {
      {kKeyb, kEventRawKeyDown, 0, 0x00, "a"},
      {kKeyb, kEventRawKeyUp, 0, 0x00, "a"},
      {kKeyb, kEventRawKeyModifiersChanged, shiftKey, 0, ""},
      {kKeyb, kEventRawKeyDown, shiftKey, 0x00, "A"},
      {kKeyb, kEventRawKeyRepeat, shiftKey, 0x00, "A"},
      {kKeyb, kEventRawKeyModifiersChanged, 0, 0, ""},
      {kKeyb, kEventRawKeyModifiersChanged, cmdKey, 0, ""},
      {kKeyb, kEventRawKeyDown, cmdKey, 0x12, "1"},
  };
  EXPECT_EQ(seen_, expected);
  // Command was never released, so it still counts as held.
  EXPECT_EQ(GetCurrentKeyModifiers(), static_cast<std::uint32_t>(cmdKey));
}

TEST_F(InputTranslationTest, CapsLockTogglesOnEachPress) {
  // Four inputs give three events: releasing key 57 reports nothing and leaves the lock on, and
  // only the second press clears it.
  Keys({{KeyAction::kDown, 57}, {KeyAction::kUp, 57}, {KeyAction::kDown, 0x00}, {KeyAction::kDown, 57}});
  const std::vector<Seen> expected = {
      {kKeyb, kEventRawKeyModifiersChanged, alphaLock, 0, ""},
      {kKeyb, kEventRawKeyDown, alphaLock, 0x00, "A"},
      {kKeyb, kEventRawKeyModifiersChanged, 0, 0, ""},
  };
  EXPECT_EQ(seen_, expected);
}

TEST_F(InputTranslationTest, CharactersFollowTheCurrentLayoutAndItsDeadKeys) {
  KeyboardLayoutRef french = nullptr;
  KLGetKeyboardLayoutWithIdentifier(1, &french);
  KLSetCurrentKeyboardLayout(french);
  // On this layout key 0x0C types "a". Releasing the dead key shows its accent but does not use up
  // the pending state, so the next key still comes out combined.
  Keys({{KeyAction::kDown, 0x0C}, {KeyAction::kDown, 0x21}, {KeyAction::kUp, 0x21}, {KeyAction::kDown, 0x0E}});
  const std::vector<Seen> expected = {
      {kKeyb, kEventRawKeyDown, 0, 0x0C, "a"},
      {kKeyb, kEventRawKeyDown, 0, 0x21, ""},      // dead circumflex
      {kKeyb, kEventRawKeyUp, 0, 0x21, "^"},       // a key up shows the key
      {kKeyb, kEventRawKeyDown, 0, 0x0E, "\x90"},  // e-circumflex in Mac Roman
  };
  EXPECT_EQ(seen_, expected);
  unsigned long size = 0;
  // A null buffer of size 0 asks for the size alone. The combined letter is one UTF-16 unit, hence
  // 2 bytes, with no separate accent before it.
  GetEventParameter(events_.back(), kEventParamKeyUnicodes, typeUnicodeText, nullptr, 0, &size, nullptr);
  EXPECT_EQ(size, 2u);
}

TEST_F(InputTranslationTest, ClicksCountWithinTheDoubleClickTimeAndDistance) {
  const auto click = [](float x, float y, EventMouseButton button = 1) {
    carbonhost::TranslateMouseInput(Mouse(MouseAction::kDown, x, y, button));
    carbonhost::TranslateMouseInput(Mouse(MouseAction::kUp, x, y, button));
  };
  // The second click is 2 and 3 units away after 200 ms and counts 2; the third, on the same spot,
  // counts 3. The distance, the 600 ms wait and the other button each start again at 1.
  click(10, 10);
  Advance(200ms);
  click(12, 13);  // within 3 units
  Advance(200ms);
  click(12, 13);
  Advance(200ms);
  click(16, 13);  // 4 units from the last
  Advance(600ms);
  click(16, 13);  // too late
  Advance(100ms);
  click(16, 13, 2);  // another button
  std::vector<std::string> counts;
  for (const Seen& seen : seen_) {
    // Presses alone are collected, since each release carries a count as well and would double the
    // list.
    if (seen.kind == kEventMouseDown) counts.push_back(seen.macChars);
  }
  EXPECT_EQ(counts, (std::vector<std::string>{"1", "2", "3", "1", "1", "1"}));
  EXPECT_EQ(seen_.back(), (Seen{kMous, kEventMouseUp, 0, 2, "1"}));
}

TEST_F(InputTranslationTest, MovesAreDragsWhileAButtonIsDown) {
  carbonhost::TranslateMouseInput(MouseInput{MouseAction::kMoved, {5, 5}, {1, -2}});
  carbonhost::TranslateMouseInput(Mouse(MouseAction::kDown, 5, 5, 2));
  carbonhost::TranslateMouseInput(MouseInput{MouseAction::kMoved, {7, 5}, {2, 0}});
  carbonhost::TranslateMouseInput(Mouse(MouseAction::kUp, 7, 5, 2));
  // The records are move, press, drag, release, in that order; the assertion guards the indexing
  // below.
  ASSERT_EQ(seen_.size(), 4u);
  EXPECT_EQ(seen_[0].kind, kEventMouseMoved);
  EXPECT_EQ(seen_[2].kind, kEventMouseDragged);
  EXPECT_EQ(seen_[2].keyCode, 2u);  // the button held
  const CGPoint delta = Read<CGPoint>(events_[0], kEventParamMouseDelta, typeHIPoint);
  EXPECT_EQ(delta.y, -2);
  const CGPoint location = Read<CGPoint>(events_[2], kEventParamMouseLocation, typeHIPoint);
  EXPECT_EQ(location.x, 7);
}

TEST_F(InputTranslationTest, WheelGivesAxisAndLines) {
  // Key 59 acts as Control and is left held, so its modifier change is record 0 and the wheel
  // event is record 1.
  Keys({{KeyAction::kDown, 59}});
  MouseInput wheel{MouseAction::kWheel, {1, 2}, {0, 0}};
  wheel.wheelAxis = kEventMouseWheelAxisX;
  wheel.wheelDelta = -3;
  carbonhost::TranslateMouseInput(wheel);
  ASSERT_EQ(seen_.size(), 2u);
  EXPECT_EQ(seen_[1].kind, kEventMouseWheelMoved);
  EXPECT_EQ(seen_[1].modifiers, static_cast<std::uint32_t>(controlKey));
  EXPECT_EQ(Read<std::int32_t>(events_[1], kEventParamMouseWheelDelta, typeSInt32), -3);
  EXPECT_EQ(Read<EventMouseWheelAxis>(events_[1], kEventParamMouseWheelAxis, typeMouseWheelAxis),
            kEventMouseWheelAxisX);
}

TEST_F(InputTranslationTest, WithoutASinkEventsArePosted) {
  carbonhost::SetInputEventSink(nullptr);
  Keys({{KeyAction::kDown, 0x31}});
  EventRef event = nullptr;
  // No event types are listed, so any queued event matches. Passing true takes the event off the
  // queue and hands over its reference, which is why it is released below.
  ASSERT_EQ(ReceiveNextEvent(0, nullptr, kEventDurationNoWait, true, &event), 0);
  EXPECT_EQ(GetEventKind(event), kEventRawKeyDown);
  ReleaseEvent(event);
}

}  // namespace
}  // namespace carbontest
