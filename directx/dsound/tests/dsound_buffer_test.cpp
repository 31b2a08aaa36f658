// The DirectSound object and its buffers: cursors, locks, status, volume,
// the buffer table and the answers to bad input.
#include "dsound_test_support.h"

namespace dsoundtest {
namespace {

// In bytes: 50 samples of 16-bit mono. It is small enough to follow the wrap arithmetic in the
// cases by hand.
constexpr DWORD kSize = 100;

// One Lock request and its expected answer. Rows that expect a refusal leave the region fields at
// their defaults, because the test returns before reading them.
struct LockCase {
  const char* name;
  DWORD writeCursor;  // set by an Unlock first
  DWORD offset;
  DWORD bytes;
  DWORD flags;
  HRESULT result;
  DWORD start = 0;  // of the first region
  DWORD size1 = 0;
  // True when the second region is expected to start at the buffer's first byte; otherwise its
  // pointer must come back null.
  bool wraps = false;
  DWORD size2 = 0;
};

class LockTest : public DirectSoundTest, public ::testing::WithParamInterface<LockCase> {};

// Locks the whole buffer once to learn its base address, places the write cursor, then makes the
// request under test and compares the regions with that base.
TEST_P(LockTest, RegionsFollowTheRequest) {
  const LockCase& test = GetParam();
  IDirectSoundBuffer* buffer = MakeBuffer(kSize);
  void* base = nullptr;
  DWORD size = 0;
  ASSERT_EQ(buffer->Lock(0, kSize, &base, &size, nullptr, nullptr, 0), DS_OK);
  // Unlocking writeCursor bytes from the base leaves the write cursor just behind them: 30 bytes
  // put it at 30, and 0 bytes keep it at 0.
  ASSERT_EQ(buffer->Unlock(static_cast<uint8_t*>(base), test.writeCursor, nullptr, 0), DS_OK);
  // The outputs start with values that no successful Lock here would return, so the test can tell
  // an untouched output from a cleared one.
  void* region1 = reinterpret_cast<void*>(1);
  void* region2 = reinterpret_cast<void*>(1);
  DWORD size1 = 77;
  DWORD size2 = 77;
  ASSERT_EQ(buffer->Lock(test.offset, test.bytes, &region1, &size1, &region2, &size2, test.flags), test.result);
  if (test.result != DS_OK) {
    EXPECT_EQ(size1, 77u);
    EXPECT_EQ(region1, reinterpret_cast<void*>(1));
    return;
  }
  EXPECT_EQ(region1, static_cast<uint8_t*>(base) + test.start);
  EXPECT_EQ(size1, test.size1);
  EXPECT_EQ(region2, test.wraps ? base : nullptr);
  EXPECT_EQ(size2, test.size2);
}

// A request past the end is split: 90 + 30 is 120, so 10 bytes come from offset 90 and 20 from the
// base. With the entire-buffer flag the 5 bytes asked for are ignored and the length is 100 - 40 =
// 60, from the offset to the end, without wrapping. With the write-cursor flag the start is 30
// rather than the offset 0 passed in. A length equal to the size is accepted, a longer one is not,
// while an offset equal to the size is already refused.
INSTANTIATE_TEST_SUITE_P(
    Cursors, LockTest,
    ::testing::Values(LockCase{"Inside", 0, 10, 20, 0, DS_OK, 10, 20, false, 0},
                      LockCase{"AcrossTheEndGivesTwoRegions", 0, 90, 30, 0, DS_OK, 90, 10, true, 20},
                      LockCase{"WholeLengthFromTheMiddle", 0, 50, kSize, 0, DS_OK, 50, 50, true, 50},
                      LockCase{"EntireBufferFlagTakesTheRest", 0, 40, 5, DSBLOCK_ENTIREBUFFER, DS_OK, 40, 60, false, 0},
                      LockCase{"FromTheWriteCursor", 30, 0, 10, DSBLOCK_FROMWRITECURSOR, DS_OK, 30, 10, false, 0},
                      LockCase{"OffsetAtTheSizeIsRefused", 0, kSize, 1, 0, kResultInvalidArgument},
                      LockCase{"OffsetPastTheSizeIsRefused", 0, 0xFFFFFFF0, 4, 0, kResultInvalidArgument},
                      LockCase{"LongerThanTheBufferIsRefused", 0, 0, kSize + 2, 0, kResultInvalidArgument}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(DirectSoundTest, UnlockMovesTheWriteCursor) {
  IDirectSoundBuffer* buffer = MakeBuffer(kSize);
  void* region1 = nullptr;
  void* region2 = nullptr;
  DWORD size1 = 0;
  DWORD size2 = 0;
  DWORD write = 0xDEAD;
  // 60 + 40 is exactly the size, so there is one region and the cursor should come back to 0
  // rather than stay at 100, which is not a valid offset.
  ASSERT_EQ(buffer->Lock(60, 40, &region1, &size1, &region2, &size2, 0), DS_OK);
  ASSERT_EQ(buffer->Unlock(region1, size1, region2, size2), DS_OK);
  buffer->GetCurrentPosition(nullptr, &write);
  EXPECT_EQ(write, 0u) << "an unlock that ends at the end wraps to 0";

  // 80 + 50 runs 30 bytes past the end: the regions are 20 bytes at 80 and 30 at the base, and the
  // cursor ends behind the second, at 30.
  ASSERT_EQ(buffer->Lock(80, 50, &region1, &size1, &region2, &size2, 0), DS_OK);
  ASSERT_EQ(buffer->Unlock(region1, size1, region2, size2), DS_OK);
  buffer->GetCurrentPosition(nullptr, &write);
  EXPECT_EQ(write, 30u);

  int16_t outside[4];
  EXPECT_EQ(buffer->Unlock(outside, 2, nullptr, 0), kResultInvalidArgument);
  // region2 is the base after the wrapped lock above, so this range starts inside the buffer at 90
  // but would end at 110. The call before it covers a pointer outside the buffer altogether.
  EXPECT_EQ(buffer->Unlock(static_cast<uint8_t*>(region2) + 90, 20, nullptr, 0), kResultInvalidArgument);
  buffer->GetCurrentPosition(nullptr, &write);
  EXPECT_EQ(write, 30u) << "refused unlocks change nothing";
}

// No output is rendered between these calls, so the play cursor can only change through
// SetCurrentPosition and the value 40 is exact.
TEST_F(DirectSoundTest, PlayAndPositionStates) {
  IDirectSoundBuffer* buffer = MakeBuffer(kSize);
  Write(buffer, 0, Ramp(kSize / 2));
  EXPECT_EQ(Status(buffer), 0u);
  ASSERT_EQ(buffer->SetCurrentPosition(40), DS_OK);
  EXPECT_EQ(Status(buffer), 0u) << "setting the position of a stopped buffer does not start it";
  EXPECT_EQ(PlayCursor(buffer), 40u);
  // The last valid position is kSize - 1; the refused call must leave the cursor where it was.
  EXPECT_EQ(buffer->SetCurrentPosition(kSize), kResultInvalidArgument);
  EXPECT_EQ(PlayCursor(buffer), 40u);

  ASSERT_EQ(buffer->Play(0, 0, 0), DS_OK);
  EXPECT_EQ(Status(buffer), DSBSTATUS_PLAYING);
  ASSERT_EQ(buffer->Play(0, 0, DSBPLAY_LOOPING), DS_OK);
  EXPECT_EQ(Status(buffer), DSBSTATUS_PLAYING | DSBSTATUS_LOOPING) << "play while playing sets the looping flag";
  ASSERT_EQ(buffer->Stop(), DS_OK);
  EXPECT_EQ(Status(buffer), 0u);
  EXPECT_EQ(PlayCursor(buffer), 40u) << "stopped before any sample was rendered";
}

// A primary buffer has no memory or cursors to offer, so those calls report not implemented, while
// volume and format calls succeed.
TEST_F(DirectSoundTest, PrimaryBufferAnswers) {
  _DSBUFFERDESC description{sizeof description, DSBCAPS_PRIMARYBUFFER, 0, 0, nullptr, GUID_NULL};
  IDirectSoundBuffer* primary = nullptr;
  ASSERT_EQ(mSound->CreateSoundBuffer(&description, &primary, nullptr), DS_OK);
  mBuffers.push_back(primary);
  // GetStatus clears its output even though it returns an error, and the odd starting value makes
  // that visible.
  DWORD status = 0xDEAD;
  EXPECT_EQ(primary->GetStatus(&status), kResultNotImplemented);
  EXPECT_EQ(status, 0u);
  void* region = nullptr;
  DWORD size = 0;
  EXPECT_EQ(primary->Lock(0, 4, &region, &size, nullptr, nullptr, 0), kResultNotImplemented);
  EXPECT_EQ(primary->SetCurrentPosition(0), kResultNotImplemented);
  LONG volume = 5;
  EXPECT_EQ(primary->GetVolume(&volume), DS_OK);
  EXPECT_EQ(volume, 0);
  WAVEFORMATEX format = MonoFormat(44100);
  EXPECT_EQ(primary->SetFormat(&format), DS_OK);
  EXPECT_NE(mSound->Worker().GetMixer(), nullptr) << "a new rate rebuilds the mixer";
  // Only the primary accepts a format; a secondary buffer answers that the control is unavailable.
  // Making this buffer also uses the object after its format change.
  EXPECT_EQ(MakeBuffer(kSize)->SetFormat(&format), DSERR_CONTROLUNAVAIL);
}

// readBack is separate from the value set because a positive volume is clamped: 700 reads back as
// 0.
struct VolumeCase {
  const char* name;
  LONG hundredthsOfDecibel;
  float gain;
  LONG readBack;
};

class VolumeTest : public DirectSoundTest, public ::testing::WithParamInterface<VolumeCase> {};

// The gain is checked at the mixer's channel, and the read-back through the buffer. The law is not
// the plain amplitude ratio: -35 dB would give 10^(-35/20), about 0.018, but the expected gain at
// -3500 is 0.1.
TEST_P(VolumeTest, FollowsTheVolumeLaw) {
  IDirectSoundBuffer* buffer = MakeBuffer(kSize);
  ASSERT_EQ(buffer->SetVolume(GetParam().hundredthsOfDecibel), DS_OK);
  EXPECT_NEAR(Mixer().GetChannelVolume(WorkerOf(buffer).Channel()), GetParam().gain, 1e-6);
  LONG volume = 1;
  ASSERT_EQ(buffer->GetVolume(&volume), DS_OK);
  EXPECT_EQ(volume, GetParam().readBack);
}

INSTANTIATE_TEST_SUITE_P(Law, VolumeTest,
                         ::testing::Values(VolumeCase{"FullVolume", 0, 1.0f, 0},
                                           VolumeCase{"MinusThirtyFiveDecibels", -3500, 0.1f, -3500},
                                           VolumeCase{"Silence", -10000, 0.0f, -10000},
                                           VolumeCase{"PositiveIsFullVolume", 700, 1.0f, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(DirectSoundTest, TableHoldsTwoThousandBuffersAndReusesASlot) {
  _DSCAPS caps{};
  caps.dwSize = sizeof caps;
  ASSERT_EQ(mSound->GetCaps(&caps), DS_OK);
  EXPECT_EQ(caps.dwFlags, 0xF4Fu);
  EXPECT_EQ(caps.dwMaxSecondarySampleRate, 44100u);
  EXPECT_EQ(caps.dwMaxHw3DAllBuffers, 2000u);
  EXPECT_EQ(caps.dwFreeHwMixingAllBuffers, 1999u) << "the layer's own primary buffer takes a slot";
  EXPECT_EQ(caps.dwTotalHwMemBytes, 0x800000u);

  // With the slot already in use, 1999 more buffers fill the table of 2000. Four bytes are two
  // 16-bit mono samples, which keeps so many buffers small.
  for (int i = 0; i < 1999; ++i) ASSERT_NE(MakeBuffer(4), nullptr) << i;
  WAVEFORMATEX format = MonoFormat();
  _DSBUFFERDESC description{sizeof description, 0, 4, 0, &format, GUID_NULL};
  IDirectSoundBuffer* extra = reinterpret_cast<IDirectSoundBuffer*>(1);
  // Creating and duplicating both need a free slot. The refused creation must also leave the
  // caller's pointer as it was.
  EXPECT_EQ(mSound->CreateSoundBuffer(&description, &extra, nullptr), kResultOutOfMemory);
  EXPECT_EQ(extra, reinterpret_cast<IDirectSoundBuffer*>(1));
  EXPECT_EQ(mSound->DuplicateSoundBuffer(mBuffers[0], &extra), kResultOutOfMemory);

  // The channel number is read before the release, while the buffer still exists.
  const unsigned long freed = WorkerOf(mBuffers[500]).Channel();
  mBuffers[500]->Release();
  // The released pointer has to leave the list, or it would be released a second time with the
  // others.
  mBuffers.erase(mBuffers.begin() + 500);
  ASSERT_EQ(mSound->CreateSoundBuffer(&description, &extra, nullptr), DS_OK);
  mBuffers.push_back(extra);
  // Just one slot is free at this point, so the new buffer can only get the channel that was given
  // back.
  EXPECT_EQ(WorkerOf(extra).Channel(), freed);
}

// spoil changes an otherwise valid description or format in place. It is a plain function pointer,
// so the lambdas in the table can't capture anything.
struct BadInputCase {
  const char* name;
  void (*spoil)(_DSBUFFERDESC& description, WAVEFORMATEX& format);
  HRESULT result;
};

class BadBufferTest : public DirectSoundTest, public ::testing::WithParamInterface<BadInputCase> {};

TEST_P(BadBufferTest, IsRefusedBeforeAnythingIsMade) {
  WAVEFORMATEX format = MonoFormat();
  // 64 bytes are 32 whole frames of 16-bit mono. The description points at the local format, so
  // changes spoil makes to either one reach CreateSoundBuffer.
  _DSBUFFERDESC description{sizeof description, 0, 64, 0, &format, GUID_NULL};
  GetParam().spoil(description, format);
  IDirectSoundBuffer* buffer = reinterpret_cast<IDirectSoundBuffer*>(1);
  EXPECT_EQ(mSound->CreateSoundBuffer(&description, &buffer, nullptr), GetParam().result);
  EXPECT_EQ(buffer, reinterpret_cast<IDirectSoundBuffer*>(1));
  // 1999 is the count for an object with no buffers of the caller's, so a refused request must not
  // keep a slot.
  EXPECT_EQ(mSound->Worker().FreeSlotCount(), 1999u);
}

// Sizes are chosen to isolate the fault where possible: 0x80000002 is even, so it is a whole
// number of 2-byte frames and only too large, while 65 is small but leaves half a frame. A block
// alignment of 4 divides 64 evenly, yet doesn't match one 16-bit channel. A missing format has its
// own result, the null pointer error.
INSTANTIATE_TEST_SUITE_P(
    Formats, BadBufferTest,
    ::testing::Values(
        BadInputCase{"NoChannels", [](_DSBUFFERDESC&, WAVEFORMATEX& f) { f.nChannels = 0; }, kResultInvalidArgument},
        BadInputCase{"NoBlockAlignment", [](_DSBUFFERDESC&, WAVEFORMATEX& f) { f.nBlockAlign = 0; },
                     kResultInvalidArgument},
        BadInputCase{"NoByteRate", [](_DSBUFFERDESC&, WAVEFORMATEX& f) { f.nAvgBytesPerSec = 0; },
                     kResultInvalidArgument},
        BadInputCase{"RateTooLow", [](_DSBUFFERDESC&, WAVEFORMATEX& f) { f.nSamplesPerSec = 50; },
                     kResultInvalidArgument},
        BadInputCase{"RateBeyondTheSoundChannels", [](_DSBUFFERDESC&, WAVEFORMATEX& f) { f.nSamplesPerSec = 65536; },
                     kResultInvalidArgument},
        BadInputCase{"AbsurdRate", [](_DSBUFFERDESC&, WAVEFORMATEX& f) { f.nSamplesPerSec = 0xFFFFFFFF; },
                     kResultInvalidArgument},
        BadInputCase{"NoBytes", [](_DSBUFFERDESC& d, WAVEFORMATEX&) { d.dwBufferBytes = 0; }, kResultInvalidArgument},
        BadInputCase{"OverTwoGigabytes", [](_DSBUFFERDESC& d, WAVEFORMATEX&) { d.dwBufferBytes = 0x80000002; },
                     kResultInvalidArgument},
        BadInputCase{"TwentyFourBits",
                     [](_DSBUFFERDESC&, WAVEFORMATEX& f) {
                       // The block alignment follows the depth, 1 channel * 24 / 8 = 3, so the two
                       // fields agree and the case is not another alignment mismatch.
                       f.wBitsPerSample = 24;
                       f.nBlockAlign = 3;
                     },
                     kResultInvalidArgument},
        BadInputCase{"ThreeChannels",
                     [](_DSBUFFERDESC&, WAVEFORMATEX& f) {
                       // Three channels of 2 bytes make a 6-byte frame, again keeping the
                       // alignment consistent with the changed field.
                       f.nChannels = 3;
                       f.nBlockAlign = 6;
                     },
                     kResultInvalidArgument},
        BadInputCase{"BlockAlignmentNotAFrame", [](_DSBUFFERDESC&, WAVEFORMATEX& f) { f.nBlockAlign = 4; },
                     kResultInvalidArgument},
        BadInputCase{"NotPCM", [](_DSBUFFERDESC&, WAVEFORMATEX& f) { f.wFormatTag = 2; }, kResultInvalidArgument},
        BadInputCase{"PartOfAFrame", [](_DSBUFFERDESC& d, WAVEFORMATEX&) { d.dwBufferBytes = 65; },
                     kResultInvalidArgument},
        BadInputCase{"NoFormat", [](_DSBUFFERDESC& d, WAVEFORMATEX&) { d.lpwfxFormat = nullptr; }, kResultNullPointer}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(DirectSoundTest, FrequencyMustBePlayable) {
  IDirectSoundBuffer* buffer = MakeBuffer(kSize);
  EXPECT_EQ(buffer->SetFrequency(22050), DS_OK);
  EXPECT_EQ(buffer->SetFrequency(0), DS_OK) << "the format's own rate";
  EXPECT_EQ(buffer->SetFrequency(99), kResultInvalidArgument);
  EXPECT_EQ(buffer->SetFrequency(65536), kResultInvalidArgument);
  // The channel still holds the 0 set before the two refused calls, so neither 99 nor 65536
  // reached the mixer.
  EXPECT_EQ(Mixer().GetChannelParameters(WorkerOf(buffer).Channel()).frequency, 0u);
}

// The size field must match exactly: one byte less is refused for the object, four bytes more for
// the buffer. A refused call leaves the structure unfilled, which dwFlags shows.
TEST_F(DirectSoundTest, WrongSizeFieldsAreRefused) {
  _DSCAPS caps{};
  caps.dwSize = sizeof caps - 1;
  EXPECT_EQ(mSound->GetCaps(&caps), kResultInvalidArgument);
  EXPECT_EQ(caps.dwFlags, 0u);
  _DSBCAPS bufferCaps{};
  bufferCaps.dwSize = sizeof bufferCaps + 4;
  EXPECT_EQ(MakeBuffer(kSize)->GetCaps(&bufferCaps), kResultInvalidArgument);
  bufferCaps.dwSize = sizeof bufferCaps;
  ASSERT_EQ(mBuffers[0]->GetCaps(&bufferCaps), DS_OK);
  EXPECT_EQ(bufferCaps.dwBufferBytes, kSize);
  EXPECT_EQ(bufferCaps.dwUnlockTransferRate, 0xFFFFFFFFu);
}

struct InterfaceCase {
  const char* name;
  bool primary;
  IID interfaceId;
  HRESULT result;
};

class BufferInterfaceTest : public DirectSoundTest, public ::testing::WithParamInterface<InterfaceCase> {};

// The primary is created by hand, since MakeBuffer is used for secondary buffers. On failure the
// output pointer must be cleared, on success it must hold an object the caller can release.
TEST_P(BufferInterfaceTest, AnswersItsDerivedInterfaces) {
  IDirectSoundBuffer* buffer = nullptr;
  if (GetParam().primary) {
    _DSBUFFERDESC description{sizeof description, DSBCAPS_PRIMARYBUFFER, 0, 0, nullptr, GUID_NULL};
    ASSERT_EQ(mSound->CreateSoundBuffer(&description, &buffer, nullptr), DS_OK);
    mBuffers.push_back(buffer);
  } else {
    buffer = MakeBuffer(kSize, DSBCAPS_CTRL3D);
  }
  void* object = reinterpret_cast<void*>(1);
  EXPECT_EQ(buffer->QueryInterface(GetParam().interfaceId, &object), GetParam().result);
  if (GetParam().result != DS_OK) {
    EXPECT_EQ(object, nullptr);
    return;
  }
  ASSERT_NE(object, nullptr);
  // The fixture still holds the buffer, so a count of 0 here also shows that the derived object's
  // references are counted apart from the buffer's.
  EXPECT_EQ(static_cast<Wyndle::IUnknown*>(object)->Release(), 0u) << "one reference, the caller's";
}

// Which derived interface is offered depends on the kind of buffer: the listener comes from the
// primary and the 3D buffer from a secondary. A secondary answers for the Buffer8 interface but
// not for the plain one the caller already has.
INSTANTIATE_TEST_SUITE_P(
    QueryInterface, BufferInterfaceTest,
    ::testing::Values(InterfaceCase{"PrimaryGivesTheListener", true, IID_IDirectSound3DListener, DS_OK},
                      InterfaceCase{"PrimaryHasNo3DBuffer", true, IID_IDirectSound3DBuffer, kResultNotImplemented},
                      InterfaceCase{"SecondaryGivesA3DBuffer", false, IID_IDirectSound3DBuffer, DS_OK},
                      InterfaceCase{"SecondaryGivesTheBuffer8View", false, IID_IDirectSoundBuffer8, DS_OK},
                      InterfaceCase{"SecondaryHasNoListener", false, IID_IDirectSound3DListener, kResultNotImplemented},
                      InterfaceCase{"NotItsOwnInterface", false, IID_IDirectSoundBuffer, kResultNotImplemented}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(DirectSoundTest, DuplicateSharesTheMemoryAndOutlivesItsSource) {
  IDirectSoundBuffer* source = MakeBuffer(kSize);
  Write(source, 0, Ramp(kSize / 2, 40));
  IDirectSoundBuffer* duplicate = nullptr;
  ASSERT_EQ(mSound->DuplicateSoundBuffer(source, &duplicate), DS_OK);
  // The source goes before the duplicate is read, so the samples must survive on the duplicate's
  // hold alone.
  source->Release();
  mBuffers.clear();
  mBuffers.push_back(duplicate);
  void* region = nullptr;
  DWORD size = 0;
  ASSERT_EQ(duplicate->Lock(0, kSize, &region, &size, nullptr, nullptr, 0), DS_OK);
  // The ramp starts at 40, so sample 7 is 47.
  EXPECT_EQ(static_cast<int16_t*>(region)[7], 47);
  WAVEFORMATEX format{};
  DWORD written = 0;
  ASSERT_EQ(duplicate->GetFormat(&format, sizeof format, &written), DS_OK);
  // WAVEFORMATEX is packed to 18 bytes, with no padding at the end.
  EXPECT_EQ(written, 18u);
  EXPECT_EQ(format.nSamplesPerSec, kRate);
  EXPECT_EQ(mSound->DuplicateSoundBuffer(nullptr, &duplicate), kResultNullPointer);
}

// Unlike the buffers, the object leaves the output pointer alone when it refuses an interface.
TEST_F(DirectSoundTest, DirectSoundObjectAnswers) {
  void* object = reinterpret_cast<void*>(1);
  EXPECT_EQ(mSound->QueryInterface(IID_IDirectSound, &object), kResultNotImplemented);
  EXPECT_EQ(object, reinterpret_cast<void*>(1));
  DWORD speakers = 0;
  EXPECT_EQ(mSound->GetSpeakerConfig(&speakers), DS_OK);
  EXPECT_EQ(speakers, DSSPEAKER_STEREO);
  EXPECT_EQ(mSound->SetSpeakerConfig(speakers), kResultNotImplemented);
  EXPECT_EQ(mSound->SetCooperativeLevel(nullptr, 2), DS_OK);
}

}  // namespace
}  // namespace dsoundtest
