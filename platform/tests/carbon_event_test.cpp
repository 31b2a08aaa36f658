/*
 * Checks CCarbonEvent, the counted wrapper around an EventRef, and the lists of event types used
 * with it. Values are stored through the typed setters or as raw bytes and read back through the
 * typed getters, which answer zero when a parameter is missing or has another type. Further tests
 * follow an event through a queue to its target and check who keeps it alive. The list tests cover
 * terminated arrays, duplicates and removal. The fake clock makes event times predictable.
 */
#include <cstring>
#include <string>

#include "CCarbonEvent.h"
#include "CCarbonEventSpecList.h"
#include "CTextRangeArray.h"
#include "platform_test_support.h"

namespace platformtest {
namespace {

constexpr unsigned long kTest = FourCC("test");
constexpr unsigned long kName = FourCC("name");

using CarbonEventTest = FakeClockTest;

TEST_F(CarbonEventTest, CopiesShareTheEventAndKeepItAlive) {
  CCarbonEvent* first = new CCarbonEvent(kTest, 7);
  ASSERT_NE(first->GetEvent(), nullptr);
  first->SetParameterUInt32(kName, 42);
  CCarbonEvent copy(*first);
  CCarbonEvent assigned;
  assigned = *first;
  EXPECT_EQ(copy.GetEvent(), first->GetEvent());
  // Drops one of three references. The event lives on through copy and assigned, which are read
  // next.
  delete first;
  EXPECT_EQ(copy.GetKind(), 7u);
  EXPECT_EQ(assigned.GetParameterUInt32(kName), 42u);
  const CCarbonEvent& itself = assigned;
  // Self-assignment must not let go of the event before taking it again.
  assigned = itself;  // nothing changes
  EXPECT_EQ(assigned.GetEvent(), copy.GetEvent());
  // The temporary's event outlives the temporary because the assignment takes a reference. copy
  // still holds the first event, of kind 7.
  assigned = CCarbonEvent(kTest, 8);  // the first event is let go
  EXPECT_TRUE(assigned.IsKind(8));
  EXPECT_TRUE(copy.IsClass(kTest));
}

TEST_F(CarbonEventTest, HeldEventGetsItsOwnReference) {
  EventRef event = nullptr;
  ASSERT_EQ(CreateEvent(nullptr, kTest, 3, 0, kEventAttributeNone, &event), 0);
  CCarbonEvent held(event);
  ReleaseEvent(event);  // the creator's reference
  EXPECT_EQ(held.GetKind(), 3u);
  // A null reference is accepted and gives a wrapper without an event.
  EXPECT_EQ(CCarbonEvent(nullptr).GetEvent(), nullptr);
}

TEST_F(CarbonEventTest, NewEventIsStampedNow) {
  const double before = GetCurrentEventTime();
  Advance(std::chrono::milliseconds(1500));
  CCarbonEvent event(kTest, 1);
  // The time is taken when the event is constructed: 1500 ms after the first reading, so before +
  // 1.5 seconds.
  EXPECT_DOUBLE_EQ(event.GetTime(), before + 1.5);
}

TEST_F(CarbonEventTest, TypedValuesReadBack) {
  CCarbonEvent event(kTest, 1);
  int object = 0;
  EXPECT_EQ(event.SetParameterBool(FourCC("bool"), true), 0);
  // The largest 32-bit value shows that reading into an unsigned long does not extend the sign.
  event.SetParameterUInt32(FourCC("magn"), 0xFFFFFFFF);
  event.SetParameterPointer(FourCC("ptr "), &object);
  event.SetParameterQDRect(FourCC("rect"), Rect{1, 2, 3, 4});
  event.SetParameterHIPoint(kEventParamMouseLocation, CGPoint{10.75f, -3.5f});
  event.SetMouseDelta(CGPoint{2, 3});
  event.SetParameterHISize(kEventParamViewSize, CGSize{640, 480});
  event.SetKeyModifiers(shiftKey | cmdKey);
  event.SetMouseClickCount(2);
  HICommandExtended command{kHICommandFromMenu, FourCC("quit"), {}};
  command.source.menu.menuItemIndex = 4;
  event.SetParameterHICommand(kEventParamDirectObject, command);

  EXPECT_TRUE(event.GetParameterBool(FourCC("bool")));
  EXPECT_EQ(event.GetParameterUInt32(FourCC("magn")), 0xFFFFFFFFul);
  EXPECT_EQ(event.GetParameterPointer(FourCC("ptr ")), &object);
  const Rect rect = event.GetParameterQDRect(FourCC("rect"));
  // Rect's fields are top, left, bottom, right, here 1, 2, 3, 4. Giving each its own decimal
  // digit, 1 + 20 + 300 + 4000, makes any swapped pair change the sum.
  EXPECT_EQ(rect.top + rect.left * 10 + rect.bottom * 100 + rect.right * 1000, 4321);
  Point qd{};
  const CGPoint location = event.GetMouseLocation(&qd);
  EXPECT_FLOAT_EQ(location.x, 10.75f);
  EXPECT_EQ(qd.h, 10);
  // The conversion to whole coordinates cuts toward zero: -3.5 becomes -3, where rounding down
  // would give -4.
  EXPECT_EQ(qd.v, -3);
  EXPECT_FLOAT_EQ(event.GetMouseDelta().y, 3);
  EXPECT_FLOAT_EQ(event.GetScrollViewSize().height, 480);
  EXPECT_EQ(event.GetKeyModifiers(), static_cast<unsigned long>(shiftKey | cmdKey));
  EXPECT_EQ(event.GetMouseClickCount(), 2u);
  const HICommandExtended read = event.GetHICommand();
  EXPECT_EQ(read.commandID, FourCC("quit"));
  EXPECT_EQ(read.source.menu.menuItemIndex, 4);
}

TEST_F(CarbonEventTest, MissingOrOtherTypedParametersGiveZeroValues) {
  CCarbonEvent event(kTest, 1);
  event.SetParameterUInt32(kEventParamMouseLocation, 5);    // not an HIPoint
  event.SetParameterUInt32(kEventParamMouseWheelDelta, 3);  // not an SInt32
  // Starts at 9, 9 so that the zero checked below must have been written by the call and not left
  // over.
  Point qd{9, 9};
  const CGPoint location = event.GetMouseLocation(&qd);
  EXPECT_EQ(location.x, 0);
  EXPECT_EQ(qd.h, 0);
  EXPECT_EQ(event.GetMouseWheelDelta(), 0);
  EXPECT_EQ(event.GetMouseButton(), 0);
  EXPECT_EQ(event.GetKeyCode(), 0u);
  EXPECT_EQ(event.GetWindowRef(), nullptr);
  EXPECT_EQ(event.GetCGContext(), nullptr);
  EXPECT_FALSE(event.GetParameterBool(kName));
  EXPECT_EQ(event.GetHICommand().commandID, 0u);
  unsigned char buffer[6];
  // Filled with a nonzero byte so that the clearing is visible. A failed GetParameter returns an
  // error and still leaves all six bytes zero.
  std::memset(buffer, 0xEE, sizeof buffer);
  EXPECT_NE(event.GetParameter(kName, typeChar, sizeof buffer, buffer), 0);
  EXPECT_EQ(std::string(buffer, buffer + 6), std::string(6, '\0'));
}

TEST_F(CarbonEventTest, ShorterParameterLeavesTheRestOfTheBufferZero) {
  CCarbonEvent event(kTest, 1);
  const std::uint16_t two = 0x0102;
  // Two bytes are stored under a four-byte type. The getter's value starts as zero, so on a
  // little-endian machine the missing upper half stays 0 and the result is 0x0102.
  event.SetParameter(kName, typeUInt32, sizeof two, &two);
  EXPECT_EQ(event.GetParameterUInt32(kName), 0x0102u);
}

TEST_F(CarbonEventTest, EventThatCouldNotBeMadeReadsAsMissingAndRefusesWrites) {
  CCarbonEvent empty;
  EXPECT_EQ(empty.GetClass(), 0u);
  EXPECT_EQ(empty.GetParameterUInt32(kName), 0u);
  // Getters cannot report an error and so answer 0 for a missing event, while the parameter setter
  // and the sending calls return a nonzero status.
  EXPECT_NE(empty.SetParameterUInt32(kName, 1), 0);
  EXPECT_NE(empty.SendToApp(), 0);
  EXPECT_NE(empty.PostToQueue(GetMainEventQueue(), kEventPriorityStandard), 0);
  // Its result therefore says nothing about whether the reference was stored.
  EXPECT_EQ(empty.SetControlRef(nullptr), 0);  // always 0
}

struct KeyCharCase {
  const char* name;
  unsigned char typed;
  CharCaps caps;
  // Signed, because codes from 0x80 up come back negative: 0x8A is 138, and 138 - 256 is -118.
  signed char expected;
};

class KeyCharTest : public FakeClockTest, public ::testing::WithParamInterface<KeyCharCase> {};

TEST_P(KeyCharTest, CaseFollowsTheAsking) {
  CCarbonEvent event(kEventClassKeyboard, kEventRawKeyDown);
  // Stored as a single raw byte, the form in which a key event carries its character.
  event.SetParameter(kEventParamKeyMacCharCodes, typeChar, 1, &GetParam().typed);
  EXPECT_EQ(event.GetKeyChar(GetParam().caps), GetParam().expected);
}

// A caps value outside the known ones, here 7, behaves like kCharCapsAsTyped. Characters without
// case pass through unchanged even when upper case is asked for.
INSTANTIATE_TEST_SUITE_P(Cases, KeyCharTest,
                         ::testing::Values(KeyCharCase{"LowerOfCapital", 'A', kCharCapsLower, 'a'},
                                           KeyCharCase{"UpperOfSmall", 'a', kCharCapsUpper, 'A'},
                                           KeyCharCase{"AsTyped", 'a', kCharCapsAsTyped, 'a'},
                                           KeyCharCase{"OtherCapsAsTyped", 'A', static_cast<CharCaps>(7), 'A'},
                                           KeyCharCase{"DigitUnchanged", '5', kCharCapsUpper, '5'},
                                           KeyCharCase{"HighByteIsSigned", 0x8A, kCharCapsAsTyped, -118}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(CarbonEventTest, UnicodeTextLongerThanTheLocalBufferComesBackWhole) {
  // 512 and 513 test both sides of a size limit, 3000 goes far beyond it, and 0 is a parameter
  // that is present but empty.
  for (const size_t length : {0ul, 5ul, 512ul, 513ul, 3000ul}) {
    std::u16string text(length, u'x');
    // Varying letters make a cut or shifted text show at its end: with 513 characters the last
    // index is 512, 512 % 26 is 18, and the letter is 's'.
    for (size_t i = 0; i < length; ++i) text[i] = static_cast<char16_t>(u'a' + i % 26);
    CCarbonEvent event(kTest, 1);
    // The size is given in bytes, two for each UTF-16 unit, while GetLength below counts units.
    event.SetParameter(kName, typeUnicodeText, length * 2, text.data());
    const CString read = event.GetParameterStringUnicode(kName);
    ASSERT_EQ(read.GetLength(), length) << length;
    // For the empty text, length - 1 would wrap around to a huge index, and back() would be
    // undefined.
    if (length > 0) {
      EXPECT_EQ(read.GetAt(length - 1), text.back());
    }
  }
  EXPECT_TRUE(CCarbonEvent(kTest, 1).GetParameterStringUnicode(kName).IsEmpty());
}

TEST_F(CarbonEventTest, TextRangeArrayIsCopiedOutOrEmpty) {
  struct {
    std::int16_t count;
    TextRange ranges[2];
  } ranges{2, {{0, 3, 1}, {3, 5, 2}}};
  CCarbonEvent event(kTest, 1);
  // A missing parameter gives an array of size 0, not an error.
  EXPECT_EQ(event.GetParameterTextRangeArray(kName).GetSize(), 0);
  event.SetParameter(kName, typeTextRangeArray, sizeof ranges, &ranges);
  const CTextRangeArray read = event.GetParameterTextRangeArray(kName);
  // GetSize counts bytes, including the leading count field, and not ranges. The number of ranges
  // is in fNumOfRanges.
  ASSERT_EQ(read.GetSize(), static_cast<std::int32_t>(sizeof ranges));
  EXPECT_EQ(read.GetData()->fNumOfRanges, 2);
  const CTextRangeArray copy(read);
  EXPECT_EQ(std::memcmp(copy.GetData(), &ranges, sizeof ranges), 0);
}

TEST_F(CarbonEventTest, PostTargetDeliversAPostedEvent) {
  int controlObject = 0;
  auto* control = reinterpret_cast<ControlRef>(&controlObject);
  int received = 0;
  EventHandlerRef handler = nullptr;
  const EventTypeSpec type{static_cast<std::uint32_t>(kTest), 1};
  InstallEventHandler(
      GetControlEventTarget(control),
      [](EventHandlerCallRef, EventRef, void* count) {
        ++*static_cast<int*>(count);
        return OSStatus{0};
      },
      1, &type, &received, &handler);
  CCarbonEvent event(kTest, 1);
  // The target travels with the posted event. The dispatcher target, which gets the event after it
  // is pulled from the queue, uses it to find the control's handler.
  EXPECT_EQ(event.SetEventTarget(GetControlEventTarget(control)), 0);
  ASSERT_EQ(event.PostToQueue(GetMainEventQueue(), kEventPriorityStandard), 0);
  EventRef pulled = nullptr;
  // Passing true takes the event off the queue and makes the caller its owner, hence the
  // ReleaseEvent after sending.
  ASSERT_EQ(ReceiveNextEvent(0, nullptr, kEventDurationNoWait, true, &pulled), 0);
  SendEventToEventTarget(pulled, GetEventDispatcherTarget());
  ReleaseEvent(pulled);
  EXPECT_EQ(received, 1);
  // Goes straight to the control's target without the queue, so the count rises during this call.
  EXPECT_EQ(CCarbonEvent(kTest, 1).SendToControl(control), 0);
  EXPECT_EQ(received, 2);
  // Drops the target, which is keyed by the address of a local variable about to go out of scope.
  carbonhost::DisposeObjectEventTarget(&controlObject);
}

TEST_F(CarbonEventTest, ControlReferenceIsTheDirectObject) {
  int controlObject = 0;
  auto* control = reinterpret_cast<ControlRef>(&controlObject);
  CCarbonEvent event(kTest, 1);
  EXPECT_EQ(event.SetControlRef(control), 0);
  EXPECT_EQ(event.GetControlRef(), control);
  EXPECT_EQ(event.GetWindowRef(), nullptr);  // another type under the same name
}

// Type lists.
const EventTypeSpec kThree[] = {{1, 1}, {2, 2}, {1, 1}, {0, 0}};
// Class 0 alone ends a list; the kind of 5 beside it is not looked at.
const EventTypeSpec kNone[] = {{0, 5}};

TEST(CarbonEventSpecListTest, TerminatedArraysGiveTheirEntries) {
  // The duplicate of {1, 1} is kept and the terminator is not counted, which makes 3.
  EXPECT_EQ(CCarbonEventSpecList(kThree).GetCount(), 3u);
  const CCarbonEventSpecList empty(kNone);
  EXPECT_EQ(empty.GetCount(), 0u);
  // An empty list has no array at all, so callers must check the count before reading through
  // GetList.
  EXPECT_EQ(empty.GetList(), nullptr);
  const CCarbonEventSpecList one(7, 8);
  ASSERT_EQ(one.GetCount(), 1u);
  EXPECT_EQ(one.GetList()->eventKind, 8u);
}

TEST(CarbonEventSpecListTest, RemovalTakesTheFirstEqualEntryOnly) {
  CCarbonEventSpecList list(kThree);
  // Leaves {2, 2}, {1, 1}: the later duplicate stays and the order of the rest is kept.
  list.Remove(1, 1);
  ASSERT_EQ(list.GetCount(), 2u);
  EXPECT_EQ(list.GetList()[0].eventClass, 2u);
  EXPECT_EQ(list.GetList()[1].eventClass, 1u);
  list.Remove(EventTypeSpec{2, 3});  // same class, other kind: nothing
  EXPECT_EQ(list.GetCount(), 2u);
  // Adding has to work while source and destination are the same storage, even if that storage
  // moves as it grows. The result is 2, 1, 2, 1.
  list.Add(list);  // a list added to itself doubles
  EXPECT_EQ(list.GetCount(), 4u);
  // Takes out one entry for each of 1, 2, 1 in turn: 2, 1, 2, 1 becomes 2, 2, 1, then 2, 1, then
  // 2.
  list.Remove(CCarbonEventSpecList(kThree));
  ASSERT_EQ(list.GetCount(), 1u);
  EXPECT_EQ(list.GetList()[0].eventClass, 2u);
}

}  // namespace
}  // namespace platformtest
