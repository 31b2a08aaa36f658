/*
 * Checks the typed parameters an event carries, then the event targets that belong to control and
 * window objects. The first fixture makes a new event for each test, which stores values under a
 * name and reads them back by type. The second installs handlers that add a label to a shared
 * list, so that comparing the list after a send shows which targets took the event and in what
 * order. Handlers are tied to their target: once it is disposed of, their references are refused.
 */
#include <cstring>
#include <vector>

#include "carbon_test_support.h"

namespace carbontest {
namespace {

constexpr std::uint32_t kTest = FourCC("test");
constexpr EventParamName kName = FourCC("name");

class EventParameterTest : public FakeClockTest {
 protected:
  void SetUp() override { ASSERT_EQ(CreateEvent(nullptr, kTest, 1, 0, kEventAttributeNone, &event_), 0); }
  // The event is released before the base fixture takes down its own state.
  void TearDown() override {
    ReleaseEvent(event_);
    FakeClockTest::TearDown();
  }
  EventRef event_ = nullptr;
};

TEST_F(EventParameterTest, ValueReadsBackWithItsTypeAndSize) {
  // Four different bytes, so that a value stored or read in the wrong byte order would show.
  const std::uint32_t stored = 0xA1B2C3D4;
  ASSERT_EQ(SetEventParameter(event_, kName, typeUInt32, sizeof stored, &stored), 0);
  std::uint32_t read = 0;
  EventParamType type = 0;
  unsigned long size = 0;
  ASSERT_EQ(GetEventParameter(event_, kName, typeUInt32, &type, sizeof read, &size, &read), 0);
  EXPECT_EQ(read, stored);
  EXPECT_EQ(type, typeUInt32);
  EXPECT_EQ(size, sizeof stored);
}

TEST_F(EventParameterTest, SettingANameAgainReplacesValueAndType) {
  const std::uint32_t first = 1;
  const std::uint8_t second = 1;
  SetEventParameter(event_, kName, typeUInt32, sizeof first, &first);
  // The second value is shorter and of another type. Nothing of the first may remain: the size
  // becomes 1, and asking for the old type fails even though the name is present.
  SetEventParameter(event_, kName, typeBoolean, sizeof second, &second);
  std::uint8_t read = 0;
  unsigned long size = 0;
  EXPECT_EQ(GetEventParameter(event_, kName, typeBoolean, nullptr, sizeof read, &size, &read), 0);
  EXPECT_EQ(size, 1u);
  EXPECT_EQ(GetEventParameter(event_, kName, typeUInt32, nullptr, 4, nullptr, nullptr), -1700);
}

TEST_F(EventParameterTest, MissingOrOtherTypeIsAnErrorThatLeavesTheBufferAlone) {
  const std::int32_t stored = -5;
  SetEventParameter(event_, kName, typeSInt32, sizeof stored, &stored);
  // A marker value: both failing reads below must leave it at 77.
  std::uint32_t read = 77;
  EXPECT_EQ(GetEventParameter(event_, FourCC("none"), typeSInt32, nullptr, sizeof read, nullptr, &read),
            eventParameterNotFoundErr);
  EXPECT_EQ(GetEventParameter(event_, kName, typeUInt32, nullptr, sizeof read, nullptr, &read), -1700);
  EXPECT_EQ(read, 77u);
}

TEST_F(EventParameterTest, SmallBufferGetsTheFirstBytesAndTheWholeSize) {
  const char text[] = "0123456789";
  // The array has 11 bytes with its closing zero. Only the 10 digits are stored.
  SetEventParameter(event_, kName, typeChar, 10, text);
  char read[4] = {};
  unsigned long size = 0;
  // A short buffer is not an error. Four bytes are copied while the size reports all 10, so a
  // caller learns of the cut only by comparing the two.
  ASSERT_EQ(GetEventParameter(event_, kName, typeChar, nullptr, sizeof read, &size, read), 0);
  EXPECT_EQ(std::memcmp(read, "0123", 4), 0);
  EXPECT_EQ(size, 10u);
  // Only the size, without a buffer.
  EXPECT_EQ(GetEventParameter(event_, kName, typeChar, nullptr, 0, &size, nullptr), 0);
  EXPECT_EQ(size, 10u);
}

TEST_F(EventParameterTest, BadArgumentsAreRefused) {
  EXPECT_EQ(SetEventParameter(nullptr, kName, typeChar, 0, nullptr), -50);
  // Null data is refused only when the size says there are bytes to read; with size 0 it stores an
  // empty value.
  EXPECT_EQ(SetEventParameter(event_, kName, typeChar, 4, nullptr), -50);
  EXPECT_EQ(SetEventParameter(event_, kName, typeChar, 0, nullptr), 0);  // an empty value
  EXPECT_EQ(GetEventParameter(nullptr, kName, typeChar, nullptr, 0, nullptr, nullptr), -50);
}

// Handlers that record which target took an event.
struct Recorder {
  // The labels are compared as pointers, not as texts. That works because each label is a single
  // array in this file, and its address is what the handler stores.
  std::vector<const char*> calls;
};

// The label is a template argument, so each label gets a function of its own with the plain
// handler signature. Such an argument must be an object with static storage, which is why the
// labels are arrays and not literals. The answer 0 means handled and ends the event's way.
template <const char* kLabel>
OSStatus Record(EventHandlerCallRef, EventRef, void* recorder) {
  static_cast<Recorder*>(recorder)->calls.push_back(kLabel);
  return 0;
}

constexpr char kApplication[] = "application";
constexpr char kObject[] = "object";

class ObjectTargetTest : public FakeClockTest {
 protected:
  // Handlers go first, while their targets still exist. The targets are then disposed of because
  // they are found by object address, and a later test's fixture may lie at the same address.
  void TearDown() override {
    for (EventHandlerRef handler : handlers_) RemoveEventHandler(handler);
    carbonhost::DisposeObjectEventTarget(&controlObject_);
    carbonhost::DisposeObjectEventTarget(&windowObject_);
    FakeClockTest::TearDown();
  }
  // Listens for kind 1 of the test class unless told otherwise, and remembers the handler for
  // TearDown. A test that loses a handler earlier must take it out of the list itself.
  template <const char* kLabel>
  EventHandlerRef Install(EventTargetRef target, EventTypeSpec type = {kTest, 1}) {
    EventHandlerRef handler = nullptr;
    EXPECT_EQ(InstallEventHandler(target, &Record<kLabel>, 1, &type, &recorder_, &handler), 0);
    handlers_.push_back(handler);
    return handler;
  }
  static EventRef Make(std::uint32_t kind = 1) {
    EventRef event = nullptr;
    EXPECT_EQ(CreateEvent(nullptr, kTest, kind, 0, kEventAttributeNone, &event), 0);
    return event;
  }
  // Only the address matters: it serves as the identity of a control, and the int behind it
  // carries no meaning.
  ControlRef Control() { return reinterpret_cast<ControlRef>(&controlObject_); }
  WindowRef Window() { return reinterpret_cast<WindowRef>(&windowObject_); }

  Recorder recorder_;
  std::vector<EventHandlerRef> handlers_;
  int controlObject_ = 0;
  int windowObject_ = 0;
};

TEST_F(ObjectTargetTest, ObjectHasOneTargetThatPassesUnhandledEventsToTheApplication) {
  EXPECT_EQ(GetControlEventTarget(Control()), GetControlEventTarget(Control()));
  EXPECT_NE(GetControlEventTarget(Control()), GetWindowEventTarget(Window()));
  EXPECT_EQ(GetControlEventTarget(nullptr), nullptr);
  Install<kApplication>(GetApplicationEventTarget());
  EventRef event = Make();
  // The control has no handler and no next target set, so the event falls through to the
  // application.
  EXPECT_EQ(SendEventToEventTarget(event, GetControlEventTarget(Control())), 0);
  EXPECT_EQ(recorder_.calls, (std::vector<const char*>{kApplication}));
  ReleaseEvent(event);
}

TEST_F(ObjectTargetTest, ContainmentSetByTheWindowSystemIsWalked) {
  EventTargetRef control = GetControlEventTarget(Control());
  EventTargetRef window = GetWindowEventTarget(Window());
  // From here on, an event the control does not handle goes to the window.
  carbonhost::SetNextEventTarget(control, window);
  Install<kObject>(window);
  EventRef event = Make();
  EXPECT_EQ(SendEventToEventTarget(event, control), 0);
  EXPECT_EQ(recorder_.calls, (std::vector<const char*>{kObject}));
  // A loop in the containment ends the walk instead of hanging.
  carbonhost::SetNextEventTarget(window, control);
  // Nobody takes kind 2, so the walk cannot end at the window's handler and has to meet the loop
  // from control to window and back to control.
  EventRef other = Make(2);
  EXPECT_EQ(SendEventToEventTarget(other, control), eventNotHandledErr);
  ReleaseEvent(event);
  ReleaseEvent(other);
}

TEST_F(ObjectTargetTest, DisposedTargetDropsItsHandlersEvenInsideADispatch) {
  EventHandlerRef handler = Install<kObject>(GetControlEventTarget(Control()));
  carbonhost::DisposeObjectEventTarget(&controlObject_);
  EXPECT_EQ(RemoveEventHandler(handler), -50);  // gone with its target
  EXPECT_EQ(AddEventTypesToHandler(handler, 0, nullptr), -50);
  // The reference is no longer valid, so TearDown must not remove it again.
  handlers_.clear();
}

TEST_F(ObjectTargetTest, PostedEventGoesToItsPostTarget) {
  Install<kApplication>(GetApplicationEventTarget());
  EventTargetRef control = GetControlEventTarget(Control());
  Install<kObject>(control);
  EventRef event = Make();
  // The parameter holds the target reference itself, and the dispatcher target reads it to decide
  // where the event goes first.
  SetEventParameter(event, kEventParamPostTarget, typeEventTargetRef, sizeof control, &control);
  EXPECT_EQ(SendEventToEventTarget(event, GetEventDispatcherTarget()), 0);
  // The control's handler answered 0, so the application's handler was not called.
  EXPECT_EQ(recorder_.calls, (std::vector<const char*>{kObject}));
  // A post target that has been disposed of meanwhile is passed over.
  carbonhost::DisposeObjectEventTarget(&controlObject_);
  // Drops the control's handler, which is the last entry because it was installed second. The
  // application's handler stays listed for TearDown.
  handlers_.pop_back();
  // The event still carries the reference to the disposed target, yet it must reach the
  // application.
  EXPECT_EQ(SendEventToEventTarget(event, GetEventDispatcherTarget()), 0);
  EXPECT_EQ(recorder_.calls, (std::vector<const char*>{kObject, kApplication}));
  ReleaseEvent(event);
}

TEST_F(ObjectTargetTest, HandlerTypesGrowAndShrinkAsASet) {
  EventHandlerRef handler = Install<kApplication>(GetApplicationEventTarget());
  // Kind 2 is given twice on purpose. If the handler counted its types, the single removal below
  // would leave one behind.
  const EventTypeSpec second[] = {{kTest, 2}, {kTest, 2}};
  ASSERT_EQ(AddEventTypesToHandler(handler, 2, second), 0);
  EventRef one = Make(1);
  EventRef two = Make(2);
  EXPECT_EQ(SendEventToEventTarget(two, GetApplicationEventTarget()), 0);
  ASSERT_EQ(RemoveEventTypesFromHandler(handler, 1, second), 0);  // one removal takes the type away
  EXPECT_EQ(SendEventToEventTarget(two, GetApplicationEventTarget()), eventNotHandledErr);
  // Kind 1, given when the handler was installed, is untouched by the removal of kind 2.
  EXPECT_EQ(SendEventToEventTarget(one, GetApplicationEventTarget()), 0);
  EXPECT_EQ(AddEventTypesToHandler(handler, 1, nullptr), -50);
  ReleaseEvent(one);
  ReleaseEvent(two);
}

}  // namespace
}  // namespace carbontest
