// Position notifications on the event loop's clock, which the test moves
// 10 ms at a time while it renders the same span of output.
#include "WinKernel.h"
#include "dsound_test_support.h"

namespace dsoundtest {
namespace {

// Two bytes for each 16-bit mono sample. The division is on integers, so a fraction of a byte is
// dropped and offsets built from this value are whole bytes.
constexpr DWORD kBytesPerMs = kRate * 2 / 1000;

// Tests make a silent buffer, attach events to offsets in it through Watch, start it and then step
// time with Pass10ms, polling the events after the steps. The fixture keeps each notifier and
// event handle until TearDown.
class NotifyTest : public DirectSoundTest {
 protected:
  void TearDown() override {
    for (IDirectSoundNotify* notify : mNotifiers) notify->Release();
    for (HANDLE event : mEvents) CloseHandle(event);
    DirectSoundTest::TearDown();
  }

  // The reference from QueryInterface belongs to the fixture. A test that releases a notifier
  // itself must take it out of mNotifiers first.
  IDirectSoundNotify* NotifierOf(IDirectSoundBuffer* buffer) {
    void* object = nullptr;
    EXPECT_EQ(buffer->QueryInterface(IID_IDirectSoundNotify, &object), DS_OK);
    mNotifiers.push_back(static_cast<IDirectSoundNotify*>(object));
    return mNotifiers.back();
  }

  // One auto-reset event per offset, given to the notifier.
  std::vector<HANDLE> Watch(IDirectSoundNotify* notify, std::initializer_list<DWORD> offsets) {
    std::vector<_DSBPOSITIONNOTIFY> positions;
    std::vector<HANDLE> events;
    for (DWORD offset : offsets) {
      events.push_back(CreateEventA(nullptr, FALSE, FALSE, nullptr));
      positions.push_back({offset, events.back()});
    }
    // The events outlive this call in mEvents, while the positions array lasts only until Watch
    // returns.
    mEvents.insert(mEvents.end(), events.begin(), events.end());
    EXPECT_EQ(notify->SetNotificationPositions(static_cast<DWORD>(positions.size()), positions.data()), DS_OK);
    return events;
  }

  // A zero timeout polls without blocking. The events reset themselves when a wait succeeds, so
  // asking also uses up the signal: a second call returns true only after a new one.
  static bool Signalled(HANDLE event) { return WaitForSingleObject(event, 0) == WAIT_OBJECT_0; }

  // A looping buffer of silence of that many milliseconds.
  IDirectSoundBuffer* SilentBuffer(DWORD milliseconds) {
    IDirectSoundBuffer* buffer = MakeBuffer(milliseconds * kBytesPerMs);
    Write(buffer, 0, std::vector<int16_t>(milliseconds * kBytesPerMs / 2, 0));
    return buffer;
  }

  std::vector<IDirectSoundNotify*> mNotifiers;
  std::vector<HANDLE> mEvents;
};

// The buffer lasts 2000 ms and the loop runs for at most 1500, so no wrap can confuse the timing.
TEST_F(NotifyTest, PositionsAreSignalledOnTime) {
  IDirectSoundBuffer* buffer = SilentBuffer(2000);
  const std::vector<HANDLE> events =
      Watch(NotifierOf(buffer), {0, 5 * kBytesPerMs, 15 * kBytesPerMs, 1000 * kBytesPerMs, DSBPN_OFFSETSTOP});
  ASSERT_EQ(buffer->Play(0, 0, DSBPLAY_LOOPING), DS_OK);
  EXPECT_TRUE(Signalled(events[0])) << "offset 0 at Play";
  EXPECT_TRUE(Signalled(events[1])) << "5 ms ahead: at once";
  EXPECT_TRUE(Signalled(events[2])) << "15 ms ahead: at once";
  int oneSecondAt = -1;
  for (int elapsed = 10; elapsed <= 1500 && oneSecondAt < 0; elapsed += 10) {
    Pass10ms();
    if (Signalled(events[3])) oneSecondAt = elapsed;
    ASSERT_FALSE(Signalled(events[4])) << "the stop position waits for Stop";
  }
  // The 1000 ms position is due about 10 ms early; with steps of 10 ms, anything from 970 to 1010
  // passes.
  EXPECT_NEAR(oneSecondAt, 990, 20);
  ASSERT_EQ(buffer->Stop(), DS_OK);
  EXPECT_TRUE(Signalled(events[4]));
}

TEST_F(NotifyTest, OffsetZeroIsSignalledAtEachCompletedSpan) {
  IDirectSoundBuffer* buffer = SilentBuffer(200);
  const std::vector<HANDLE> events = Watch(NotifierOf(buffer), {0});
  ASSERT_EQ(buffer->Play(0, 0, DSBPLAY_LOOPING), DS_OK);
  // Takes the signal given at Play, so the list below counts only wraps.
  EXPECT_TRUE(Signalled(events[0]));
  std::vector<int> signalledAt;
  for (int elapsed = 10; elapsed <= 1000; elapsed += 10) {
    Pass10ms();
    if (Signalled(events[0])) signalledAt.push_back(elapsed);
  }
  // Each wrap is seen by the next check of the buffer, at most 100 ms on.
  ASSERT_EQ(signalledAt.size(), 5u);
  for (size_t wrap = 0; wrap < signalledAt.size(); ++wrap) {
    EXPECT_GE(signalledAt[wrap], 200 * static_cast<int>(wrap + 1));
    EXPECT_LE(signalledAt[wrap], 200 * static_cast<int>(wrap + 1) + 110);
  }
}

TEST_F(NotifyTest, StopPositionIsNotSignalledWhenABufferEndsByItself) {
  IDirectSoundBuffer* buffer = SilentBuffer(100);
  const std::vector<HANDLE> events = Watch(NotifierOf(buffer), {DSBPN_OFFSETSTOP});
  // Played once, the 100 ms buffer ends well within the 300 ms that follow, and its status drops
  // to 0 without any call to Stop.
  ASSERT_EQ(buffer->Play(0, 0, 0), DS_OK);
  for (int elapsed = 10; elapsed <= 300; elapsed += 10) Pass10ms();
  EXPECT_EQ(Status(buffer), 0u);
  EXPECT_FALSE(Signalled(events[0]));
}

// Both notifiers watch the same offsets, so only the replacement can explain which events fire.
// 150 ms is enough to pass the 100 ms position.
TEST_F(NotifyTest, ASecondNotifierReplacesTheFirst) {
  IDirectSoundBuffer* buffer = SilentBuffer(500);
  IDirectSoundNotify* first = NotifierOf(buffer);
  const std::vector<HANDLE> firstEvents = Watch(first, {0, 100 * kBytesPerMs});
  const std::vector<HANDLE> secondEvents = Watch(NotifierOf(buffer), {0, 100 * kBytesPerMs});
  ASSERT_EQ(buffer->Play(0, 0, DSBPLAY_LOOPING), DS_OK);
  for (int elapsed = 10; elapsed <= 150; elapsed += 10) Pass10ms();
  EXPECT_TRUE(Signalled(secondEvents[0]));
  EXPECT_TRUE(Signalled(secondEvents[1]));
  EXPECT_FALSE(Signalled(firstEvents[0]));
  EXPECT_FALSE(Signalled(firstEvents[1]));
  // A count of 0 with a null array is accepted, while a null array with a count above 0 is
  // refused.
  EXPECT_EQ(first->SetNotificationPositions(0, nullptr), DS_OK) << "the first stays usable by its holder";
}

TEST_F(NotifyTest, NotifierReleasedByItsHolderLivesWhileTheBufferHoldsIt) {
  IDirectSoundBuffer* buffer = SilentBuffer(300);
  IDirectSoundNotify* notify = NotifierOf(buffer);
  const std::vector<HANDLE> events = Watch(notify, {100 * kBytesPerMs, DSBPN_OFFSETSTOP});
  // The list is emptied first because the test releases the notifier itself. The same is done with
  // mBuffers before the buffer's release below.
  mNotifiers.clear();
  EXPECT_EQ(notify->Release(), 1u) << "the buffer's reference";
  ASSERT_EQ(buffer->Play(0, 0, DSBPLAY_LOOPING), DS_OK);
  for (int elapsed = 10; elapsed <= 100; elapsed += 10) Pass10ms();
  EXPECT_TRUE(Signalled(events[0]));
  mBuffers.clear();
  // The buffer is still looping at this point and Stop was never called, so releasing it has to
  // signal the stop position.
  EXPECT_EQ(buffer->Release(), 0u);
  EXPECT_TRUE(Signalled(events[1])) << "the stop position, when the buffer goes";
}

TEST_F(NotifyTest, NullPositionsAreRefused) {
  IDirectSoundNotify* notify = NotifierOf(SilentBuffer(100));
  EXPECT_EQ(notify->SetNotificationPositions(3, nullptr), kResultNullPointer);
  void* object = reinterpret_cast<void*>(1);
  EXPECT_EQ(notify->QueryInterface(IID_IDirectSoundNotify, &object), kResultNotImplemented);
  EXPECT_EQ(object, reinterpret_cast<void*>(1));
}

}  // namespace
}  // namespace dsoundtest
