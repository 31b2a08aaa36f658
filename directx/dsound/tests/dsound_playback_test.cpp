// Buffers played through the real mixer, its output rendered by the test:
// looping, one-shot and streaming buffers, and the play position.
#include "WinKernel.h"
#include "dsound_test_support.h"

namespace dsoundtest {
namespace {

// The expected output of a looping buffer started at `first`.
std::vector<int16_t> Looped(const std::vector<int16_t>& samples, size_t first, size_t frames) {
  std::vector<int16_t> out(frames);
  for (size_t i = 0; i < frames; ++i) out[i] = samples[(first + i) % samples.size()];
  return out;
}

TEST_F(DirectSoundTest, LoopingSineWrapsWithNoGapOrRepeat) {
  const std::vector<int16_t> sine = Sine();
  IDirectSoundBuffer* buffer = MakeBuffer(static_cast<DWORD>(sine.size() * 2));
  Write(buffer, 0, sine);
  ASSERT_EQ(buffer->SetCurrentPosition(200), DS_OK);  // the first span runs from 100 frames in to the end
  ASSERT_EQ(buffer->Play(0, 0, DSBPLAY_LOOPING), DS_OK);
  const std::vector<int16_t> out = soundtest::Render(sine.size() * 6);
  EXPECT_EQ(out, Looped(sine, 100, out.size()));
  EXPECT_EQ(Status(buffer), DSBSTATUS_PLAYING | DSBSTATUS_LOOPING);
}

TEST_F(DirectSoundTest, SpansStartAndEndOnWholeFrames) {
  const std::vector<int16_t> samples = Ramp(100);
  IDirectSoundBuffer* buffer = MakeBuffer(200);
  Write(buffer, 0, samples);
  void* region = nullptr;
  DWORD size = 0;
  ASSERT_EQ(buffer->Lock(0, 121, &region, &size, nullptr, nullptr, 0), DS_OK);
  ASSERT_EQ(buffer->Unlock(region, 121, nullptr, 0), DS_OK);  // half a frame past sample 60
  ASSERT_EQ(buffer->SetCurrentPosition(41), DS_OK);            // half a frame past sample 20
  ASSERT_EQ(buffer->Play(0, 0, 0), DS_OK);
  std::vector<int16_t> expected(samples.begin() + 20, samples.begin() + 60);
  expected.resize(50, 0);
  EXPECT_EQ(soundtest::Render(50), expected);
}

TEST_F(DirectSoundTest, OneShotStopsAtItsEnd) {
  const std::vector<int16_t> samples = Ramp(300);
  IDirectSoundBuffer* buffer = MakeBuffer(600);
  Write(buffer, 0, samples);  // fills it: the write cursor is back at 0
  ASSERT_EQ(buffer->Play(0, 0, 0), DS_OK);
  std::vector<int16_t> expected = samples;
  expected.resize(500, 0);
  EXPECT_EQ(soundtest::Render(500), expected);
  EXPECT_EQ(Status(buffer), 0u);
}

TEST_F(DirectSoundTest, NonLoopingBufferFollowsTheWriteCursor) {
  IDirectSoundBuffer* buffer = MakeBuffer(400);
  Write(buffer, 0, Ramp(50));
  ASSERT_EQ(buffer->Play(0, 0, 0), DS_OK);
  std::vector<int16_t> out = soundtest::Render(20);
  Write(buffer, 100, Ramp(50, 51));  // written ahead while the first span plays
  const std::vector<int16_t> rest = soundtest::Render(120);
  out.insert(out.end(), rest.begin(), rest.end());
  std::vector<int16_t> expected = Ramp(100);
  expected.resize(140, 0);
  EXPECT_EQ(out, expected);
  EXPECT_EQ(Status(buffer), 0u) << "it stops at the write cursor";
}

TEST_F(DirectSoundTest, PlayPositionIsWithinOneMixerBlockOfTheOutput) {
  const std::vector<int16_t> samples = Ramp(22050);  // half a second
  IDirectSoundBuffer* buffer = MakeBuffer(static_cast<DWORD>(samples.size() * 2));
  Write(buffer, 0, samples);
  ASSERT_EQ(buffer->Play(0, 0, DSBPLAY_LOOPING), DS_OK);
  constexpr long kBlockBytes = 256 * 2;  // the output mixes 256 frames at a time
  for (size_t step = 1; step <= 80; ++step) {
    Pass10ms();
    const long rendered = static_cast<long>(step * kFramesPer10ms * 2 % (samples.size() * 2));
    long difference = std::labs(static_cast<long>(PlayCursor(buffer)) - rendered);
    difference = std::min(difference, static_cast<long>(samples.size() * 2) - difference);
    ASSERT_LE(difference, kBlockBytes) << "after " << step * 10 << " ms";
  }
  ASSERT_EQ(buffer->Stop(), DS_OK);
  const DWORD stoppedAt = PlayCursor(buffer);
  EXPECT_EQ(PlayCursor(buffer), stoppedAt) << "a stopped buffer keeps its cursor";
  Pass10ms();
  EXPECT_EQ(PlayCursor(buffer), stoppedAt);
}

// A looping buffer refilled half by half from its notifications, as a
// stream: the output is one unbroken ramp.
TEST_F(DirectSoundTest, StreamRefilledFromNotificationsPlaysEveryBlockOnce) {
  constexpr DWORD kFrames = kRate;  // one second
  constexpr DWORD kHalf = kFrames;  // bytes in half the buffer
  IDirectSoundBuffer* buffer = MakeBuffer(kFrames * 2);
  int16_t next = 1;
  const auto fillHalf = [&](DWORD offset) {
    Write(buffer, offset, Ramp(kFrames / 2, next));
    next = static_cast<int16_t>(next + kFrames / 2);
  };
  fillHalf(0);
  fillHalf(kHalf);
  Wyndle::IUnknown* object = nullptr;
  ASSERT_EQ(buffer->QueryInterface(IID_IDirectSoundNotify, reinterpret_cast<void**>(&object)), DS_OK);
  auto* notify = static_cast<IDirectSoundNotify*>(object);
  const HANDLE quarter = CreateEventA(nullptr, FALSE, FALSE, nullptr);
  const HANDLE threeQuarters = CreateEventA(nullptr, FALSE, FALSE, nullptr);
  const _DSBPOSITIONNOTIFY positions[] = {{kHalf / 2, quarter}, {kHalf + kHalf / 2, threeQuarters}};
  ASSERT_EQ(notify->SetNotificationPositions(2, positions), DS_OK);

  ASSERT_EQ(buffer->Play(0, 0, DSBPLAY_LOOPING), DS_OK);
  // A quarter in, the second half has played (except on the first pass);
  // three quarters in, the first half has.
  bool secondHalfPlayed = false;
  std::vector<int16_t> out;
  for (int step = 0; step < 350; ++step) {  // three and a half seconds
    const std::vector<int16_t> part = Pass10ms();
    out.insert(out.end(), part.begin(), part.end());
    if (WaitForSingleObject(quarter, 0) == WAIT_OBJECT_0 && secondHalfPlayed) fillHalf(kHalf);
    if (WaitForSingleObject(threeQuarters, 0) == WAIT_OBJECT_0) {
      fillHalf(0);
      secondHalfPlayed = true;
    }
  }
  ASSERT_EQ(out.size(), 350 * kFramesPer10ms);
  for (size_t i = 0; i < out.size(); ++i) {
    ASSERT_EQ(out[i], static_cast<int16_t>(1 + i)) << "frame " << i;
  }
  buffer->Stop();
  notify->Release();
  CloseHandle(quarter);
  CloseHandle(threeQuarters);
}

}  // namespace
}  // namespace dsoundtest
