#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "CBControlBinding.h"
#include "cb_test_support.h"
#include "test_control.h"

namespace {

using cbtest::BooleanValue;
using cbtest::FourCC;
using cbtest::RecordingObserver;
using cbtest::StderrCapture;
using cbtest::StringValue;
using cbtest::TestControl;
using cbtest::TestControlManager;
using cbtest::UInt32Value;
using Log = std::vector<std::string>;

// A control binding that tells when it is gone.
class WatchedBinding : public CBControlBinding {
 public:
  // The flag is held by reference, so it has to outlive the binding.
  WatchedBinding(ControlRef control, bool& destroyed) : CBControlBinding(control), mDestroyed(destroyed) {}
  ~WatchedBinding() override { mDestroyed = true; }

 private:
  bool& mDestroyed;
};

// The destructor body runs before the members go, so a binding left over from the test is deleted
// while the fixture's controls and observer still exist. Controls that are local to a test are
// gone by then, so such a test deletes its binding itself.
class CBControlBindingTest : public testing::Test {
 protected:
  // This has to come before Attach: a binding constructed without a manager stays detached from
  // its control.
  void SetUp() override { CBControlBinding::SetControlManager(&manager); }
  void TearDown() override { CBControlBinding::SetControlManager(nullptr); }

  // A binding made with new, as controls make theirs; it goes with its
  // control's dispose event, or at the end of the test.
  CBControlBinding* Attach(TestControl& control) {
    // Only the latest binding is tracked, so a test can call this once.
    mBinding = new WatchedBinding(control.Ref(), mDestroyed);
    return mBinding;
  }
  ~CBControlBindingTest() override {
    // Once the flag is set, mBinding points at a deleted object and must not be touched.
    if (!mDestroyed) delete mBinding;
  }

  // Declared before the controls, so it is destroyed after them.
  TestControlManager manager;
  TestControl checkBox{FourCC("cbox"), "Sound"};
  TestControl editText{FourCC("etxt"), ""};
  Log log;
  RecordingObserver observer{"observer", log};
  CBControlBinding* mBinding = nullptr;
  bool mDestroyed = false;
};

struct MirroredKey {
  const char* key;
  CBValue expected;
};

TEST_F(CBControlBindingTest, AttachingACheckBoxCopiesItsState) {
  // Set before attaching, so that the 1 found in the store must have come from the control.
  checkBox.value = 1;
  CBControlBinding* binding = Attach(checkBox);
  const std::vector<MirroredKey> keys{{"value", UInt32Value(1)},     {"minimum", UInt32Value(0)},
                                      {"maximum", UInt32Value(1)},   {"enabled", BooleanValue(true)},
                                      {"visible", BooleanValue(true)}, {"title", StringValue("Sound")}};
  for (const MirroredKey& mirrored : keys) {
    const CBValue stored = binding->GetKeyValue(mirrored.key);
    EXPECT_EQ(stored, mirrored.expected) << mirrored.key;
    // Checked apart from the value, so a number stored where a boolean belongs fails here in any
    // case.
    EXPECT_EQ(stored.GetType(), mirrored.expected.GetType()) << mirrored.key;
  }
  EXPECT_TRUE(manager.changes.empty());  // copying from the control writes nothing back
}

TEST_F(CBControlBindingTest, SettingAKeyWritesTheControl) {
  checkBox.value = 1;
  CBControlBinding* binding = Attach(checkBox);
  binding->ObserveKeyPathValue("value", &observer);
  binding->SetKeyPathValue("value", UInt32Value(0), false);
  EXPECT_EQ(checkBox.value, 0);
  EXPECT_EQ(binding->GetKeyValue("value"), UInt32Value(0));
  // The control's own event about the change comes back inside the write;
  // the observer hears the change for each.
  EXPECT_EQ(log, (Log{"observer changing value", "observer changing value", "observer changed value",
                      "observer changed value"}));

  binding->SetKeyPathValue("title", StringValue("Music"), false);
  binding->SetKeyPathValue("enabled", BooleanValue(false), false);
  binding->SetKeyPathValue("visible", BooleanValue(false), false);
  // The maximum goes up first. The box starts with the range 0 to 1, so a minimum of 2 written
  // before it would lie above the maximum.
  binding->SetKeyPathValue("maximum", UInt32Value(5), false);
  binding->SetKeyPathValue("minimum", UInt32Value(2), false);
  EXPECT_EQ(checkBox.Title(), "Music");
  EXPECT_FALSE(checkBox.enabled);
  EXPECT_FALSE(checkBox.visible);
  EXPECT_EQ(checkBox.maximum, 5);
  EXPECT_EQ(checkBox.minimum, 2);
  // "value 0" appears once although the observer heard two rounds: the event that comes back from
  // the control causes no second write.
  EXPECT_EQ(manager.changes,
            (Log{"value 0", "title Music", "disable", "hide drawn", "maximum 5", "minimum 2"}));
}

// A key with no counterpart in the control behaves as in a plain store, and the manager sees no
// call that changes anything.
TEST_F(CBControlBindingTest, AKeyThatIsNotMirroredIsOnlyStored) {
  CBControlBinding* binding = Attach(checkBox);
  binding->SetKeyPathValue("help", StringValue("Plays sounds"), false);
  EXPECT_EQ(binding->GetKeyValue("help"), StringValue("Plays sounds"));
  EXPECT_TRUE(manager.changes.empty());
}

// One way a control can change by itself. The function edits the fields without sending an event,
// so the test has to send eventKind afterwards.
struct ControlEventCase {
  const char* name;
  void (*change)(TestControl& control);
  UInt32 eventKind;
  const char* key;
  CBValue expected;
};

// The fixture already derives from testing::Test, so the parameter comes from WithParamInterface;
// TestWithParam would bring in a second Test base.
class CBControlBindingEvents : public CBControlBindingTest, public testing::WithParamInterface<ControlEventCase> {};

TEST_P(CBControlBindingEvents, CopyTheChangedStateIntoTheStore) {
  const ControlEventCase& c = GetParam();
  CBControlBinding* binding = Attach(checkBox);
  binding->ObserveKeyPathValue(c.key, &observer);
  c.change(checkBox);
  // The binding reads the control but still answers eventNotHandledErr, which leaves the event to
  // the control's other handlers.
  EXPECT_EQ(TestControlManager::SendControlEvent(checkBox.Ref(), c.eventKind), eventNotHandledErr);
  EXPECT_EQ(binding->GetKeyValue(c.key), c.expected);
  EXPECT_EQ(log, (Log{std::string("observer changing ") + c.key, std::string("observer changed ") + c.key}));
  EXPECT_TRUE(manager.changes.empty());
}

// Value, minimum and maximum share one event kind, so that event has to refresh all three keys.
// The store keeps them as unsigned 32-bit numbers, which is why a minimum of -1 is expected as
// 0xFFFFFFFF.
INSTANTIATE_TEST_SUITE_P(
    Cases, CBControlBindingEvents,
    testing::Values(
        ControlEventCase{"Value", [](TestControl& c) { c.value = 1; }, cbtest::kControlValueFieldChangedKind,
                         "value", UInt32Value(1)},
        ControlEventCase{"Minimum", [](TestControl& c) { c.minimum = -1; }, cbtest::kControlValueFieldChangedKind,
                         "minimum", UInt32Value(0xFFFFFFFFU)},
        ControlEventCase{"Maximum", [](TestControl& c) { c.maximum = 9; }, cbtest::kControlValueFieldChangedKind,
                         "maximum", UInt32Value(9)},
        ControlEventCase{"Enabled", [](TestControl& c) { c.enabled = false; },
                         cbtest::kControlEnabledStateChangedKind, "enabled", BooleanValue(false)},
        ControlEventCase{"Visible", [](TestControl& c) { c.visible = false; }, cbtest::kControlVisibilityChangedKind,
                         "visible", BooleanValue(false)},
        ControlEventCase{"Title",
                         [](TestControl& c) {
                           // The old title is released before its pointer is overwritten, or its
                           // reference would leak. The Create call returns a reference of its own,
                           // which the field takes over.
                           CFRelease(c.title);
                           c.title = CFStringCreateWithCString("Loud", kCFStringEncodingUTF8);
                         },
                         cbtest::kControlTitleChangedKind, "title", StringValue("Loud")}),
    [](const testing::TestParamInfo<ControlEventCase>& info) { return info.param.name; });

TEST_F(CBControlBindingTest, AnEventWithoutAChangeTellsNobody) {
  CBControlBinding* binding = Attach(checkBox);
  binding->ObserveKeyPathValue("*", &observer);
  // Hooking "value" by name also gives that key the state of its own without which observers of
  // "*" are not told about it.
  binding->ObserveKeyPathValue("value", &observer);
  TestControlManager::SendControlEvent(checkBox.Ref(), cbtest::kControlValueFieldChangedKind);
  TestControlManager::SendControlEvent(checkBox.Ref(), cbtest::kControlTitleChangedKind);
  EXPECT_TRUE(log.empty());
}

// One key press in an edit text. focusStatus is what the manager answers when asked to move the
// focus, and expectedResult is what the event handler returns.
struct KeyCase {
  const char* name;
  UInt32 keyCode;
  OSStatus focusStatus;
  OSStatus expectedResult;
  bool copiesText;
  bool focuses;
};

class CBControlBindingKeys : public CBControlBindingTest, public testing::WithParamInterface<KeyCase> {};

TEST_P(CBControlBindingKeys, OfAnEditTextCopyItsText) {
  const KeyCase& c = GetParam();
  editText.Type("start");
  CBControlBinding* binding = Attach(editText);
  EXPECT_EQ(binding->GetKeyValue("value"), StringValue("start"));
  // Typing alone does not reach the store; the binding copies the text only on certain keys, so
  // "start" stays until one of them arrives.
  editText.Type("typed");
  manager.focusStatus = c.focusStatus;
  EXPECT_EQ(TestControlManager::SendRawKeyDown(editText.Ref(), c.keyCode), c.expectedResult);
  // The copy does not depend on the focus change: when that is refused with -30585, the text is
  // stored all the same.
  EXPECT_EQ(binding->GetKeyValue("value"), StringValue(c.copiesText ? "typed" : "start"));
  // The focus call is the only entry to expect, since copying text into the store writes nothing
  // back to the control.
  EXPECT_EQ(manager.changes, c.focuses ? Log{"focus 5"} : Log{});
}

// Return and Enter copy the text, ask for the focus and pass on the status of that request. Tab
// copies too but reports the event as not handled, so normal Tab handling can follow. A letter
// does neither.
INSTANTIATE_TEST_SUITE_P(Cases, CBControlBindingKeys,
                         testing::Values(KeyCase{"Return", 36, noErr, noErr, true, true},
                                         KeyCase{"Enter", 52, noErr, noErr, true, true},
                                         KeyCase{"ReturnFocusRefused", 36, -30585, -30585, true, true},
                                         KeyCase{"Tab", 48, noErr, eventNotHandledErr, true, false},
                                         KeyCase{"Letter", 0, noErr, eventNotHandledErr, false, false}),
                         [](const testing::TestParamInfo<KeyCase>& info) { return info.param.name; });

// The value of a static text is its text as well, but Return neither copies it nor is taken as
// handled. Only the copy made while attaching is in the store.
TEST_F(CBControlBindingTest, KeysOfOtherControlsCopyNothing) {
  TestControl staticText{FourCC("stxt"), ""};
  staticText.Type("label");
  CBControlBinding* binding = Attach(staticText);
  EXPECT_EQ(binding->GetKeyValue("value"), StringValue("label"));
  staticText.Type("changed");
  EXPECT_EQ(TestControlManager::SendRawKeyDown(staticText.Ref(), 36), eventNotHandledErr);
  EXPECT_EQ(binding->GetKeyValue("value"), StringValue("label"));
  // The control is local and goes before the fixture does, so the binding has to go first.
  delete binding;
  mDestroyed = true;
}

// For a text control, "value" stands for the text in both directions, so writing the key changes
// what the control shows.
TEST_F(CBControlBindingTest, TheValueOfATextControlIsItsText) {
  TestControl unicodeText{FourCC("eutx"), ""};
  CBControlBinding* binding = Attach(unicodeText);
  binding->SetKeyPathValue("value", StringValue("name"), false);
  EXPECT_EQ(unicodeText.Text(), "name");
  EXPECT_EQ(binding->GetKeyValue("value"), StringValue("name"));
  delete binding;
  mDestroyed = true;
}

TEST_F(CBControlBindingTest, ControlsOfOtherMakersAreNotText) {
  // Changed before attaching. The kind is still 'etxt', but with another signature the control
  // counts as one with a number, and Return is left alone.
  editText.kindSignature = FourCC("Pctl");
  editText.value = 3;
  CBControlBinding* binding = Attach(editText);
  EXPECT_EQ(binding->GetKeyValue("value"), UInt32Value(3));
  EXPECT_EQ(TestControlManager::SendRawKeyDown(editText.Ref(), 36), eventNotHandledErr);
}

// The dispose event is the normal end of a binding's life. Its destructor must also take the
// record out of the model.
TEST_F(CBControlBindingTest, DisposingTheControlDeletesTheBinding) {
  CBKeyValueBinding model;
  CBControlBinding* binding = Attach(checkBox);
  ASSERT_EQ(binding->Bind("value", &model, "volume", nullptr), noErr);
  TestControlManager::Dispose(checkBox.Ref());
  EXPECT_TRUE(mDestroyed);
  EXPECT_FALSE(model.IsBoundTo("volume", nullptr));
  // If the model still held its record, this write would go to the deleted binding.
  model.SetKeyPathValue("volume", UInt32Value(1), false);
  EXPECT_EQ(checkBox.value, 0);
}

TEST_F(CBControlBindingTest, FollowsABoundModelAndTellsItAboutTheControl) {
  // The model is local and goes before the binding, which the fixture deletes later, so this also
  // ends a bound pair from the model's side.
  CBKeyValueBinding model;
  model.SetKeyValue("volume", UInt32Value(1));
  CBControlBinding* binding = Attach(checkBox);
  ASSERT_EQ(binding->Bind("value", &model, "volume", nullptr), noErr);
  EXPECT_EQ(checkBox.value, 1);  // the control takes the model's value

  model.SetKeyPathValue("volume", UInt32Value(0), false);
  EXPECT_EQ(checkBox.value, 0);

  checkBox.value = 1;  // a click
  TestControlManager::SendControlEvent(checkBox.Ref(), cbtest::kControlValueFieldChangedKind);
  EXPECT_EQ(model.GetKeyValue("volume"), UInt32Value(1));
  // The click adds no third entry: its 1 goes to the model, and the control already holds that
  // value when the change comes round.
  EXPECT_EQ(manager.changes, (Log{"value 1", "value 0"}));
}

// After the move the binding has the new control's state, and neither a value event nor the
// disposal of the old control may affect it.
TEST_F(CBControlBindingTest, MovingToAnotherControlLeavesTheOldOneAlone) {
  TestControl other{FourCC("cbox"), "Other"};
  other.value = 1;
  CBControlBinding* binding = Attach(checkBox);
  binding->SetControl(other.Ref());
  EXPECT_EQ(binding->GetControl(), other.Ref());
  EXPECT_EQ(binding->GetKeyValue("title"), StringValue("Other"));
  EXPECT_EQ(binding->GetKeyValue("value"), UInt32Value(1));
  checkBox.value = 1;
  TestControlManager::SendControlEvent(checkBox.Ref(), cbtest::kControlValueFieldChangedKind);
  TestControlManager::Dispose(checkBox.Ref());
  EXPECT_FALSE(mDestroyed);
  // The new control is local, so the binding is deleted here, before that control goes.
  delete binding;
  mDestroyed = true;
}

TEST_F(CBControlBindingTest, DescribesItsControl) {
  checkBox.idSignature = FourCC("snd ");
  checkBox.idNumber = 7;
  CBControlBinding* binding = Attach(checkBox);
  char expected[64];
  // The address has at least eight digits, padded with zeros, and up to sixteen where long is 64
  // bits wide. That makes 14 + 16 + 12 characters and the final null, 43 in all, which fits the
  // buffer.
  std::snprintf(expected, sizeof expected, "[ControlRef 0x%.8lX, 'snd ', 7]",
                static_cast<unsigned long>(reinterpret_cast<std::uintptr_t>(checkBox.Ref())));
  EXPECT_STREQ(binding->GetDebugInfo().GetUTF8(), expected);
  binding->SetControl(nullptr);
  EXPECT_STREQ(binding->GetDebugInfo().GetUTF8(), "[ControlRef 0x00000000, '', 0]");
}

TEST_F(CBControlBindingTest, FailingReadsAreReportedAndLeaveKeysEmpty) {
  // Both failures are set before attaching, because the constructor does the reading. The reports
  // show that the kind is read before the title.
  manager.kindStatus = -50;
  manager.titleStatus = -108;
  StderrCapture errors;
  CBControlBinding* binding = Attach(editText);
  EXPECT_EQ(errors.Reports(), (Log{"Error -50", "Error -108"}));
  // With its kind unread, the edit text is treated like a control with a number, so the key holds
  // 0. The failed title stores nothing at all.
  EXPECT_EQ(binding->GetKeyValue("value"), UInt32Value(0));  // not known as text
  EXPECT_FALSE(binding->GetKeyValue("title").IsValid());
}

TEST_F(CBControlBindingTest, WithoutAControlNothingIsRead) {
  CBControlBinding* binding = Attach(checkBox);
  binding->SetControl(nullptr);
  StderrCapture errors;
  binding->SyncValue("value");
  binding->SetKeyPathValue("value", UInt32Value(1), false);
  // The two calls make a single report between them, and no write reaches the manager.
  EXPECT_EQ(errors.Reports(), Log{"mControl != NULL"});
  EXPECT_TRUE(manager.changes.empty());
}

TEST_F(CBControlBindingTest, WithoutAControlManagerStaysDetached) {
  // Undoes what SetUp did, so the constructor finds no manager. It reports that once and leaves
  // both the control and the keys empty.
  CBControlBinding::SetControlManager(nullptr);
  StderrCapture errors;
  CBControlBinding* binding = Attach(checkBox);
  EXPECT_EQ(errors.Reports(), Log{"smControlManager != NULL"});
  EXPECT_EQ(binding->GetControl(), nullptr);
  EXPECT_FALSE(binding->GetKeyValue("value").IsValid());
}

TEST_F(CBControlBindingTest, AnObserverMayDeleteTheBindingDuringAnEvent) {
  CBControlBinding* binding = Attach(checkBox);
  binding->ObserveKeyPathValue("value", &observer);
  // The binding is deleted in the middle of its own update. It must not touch its members after
  // that, and the observer hears no "changed".
  observer.mOnNextCall = [&] { delete binding; };
  checkBox.value = 1;
  // The handler still has to return its usual result although its binding is gone.
  EXPECT_EQ(TestControlManager::SendControlEvent(checkBox.Ref(), cbtest::kControlValueFieldChangedKind),
            eventNotHandledErr);
  EXPECT_TRUE(mDestroyed);
  EXPECT_EQ(log, Log{"observer changing value"});
}

}  // namespace
