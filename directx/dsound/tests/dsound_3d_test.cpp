// The 3D interfaces: their settings read back from the mixer, at once or
// when committed.
#include "VxnDirectSound3D.h"
#include "dsound_test_support.h"

namespace dsoundtest {
namespace {

// Holds one secondary buffer with its 3D interface and a primary buffer with the listener, so a
// test can set a value through either interface and read it back with Settings(). That reads the
// mixer's parameters for the channel playing mBuffer, not anything the interfaces remember.
class Sound3DTest : public DirectSoundTest {
 protected:
  void SetUp() override {
    DirectSoundTest::SetUp();
    // 400 bytes hold exactly the 200 16-bit samples written next.
    mBuffer = MakeBuffer(400, DSBCAPS_CTRL3D);
    Write(mBuffer, 0, Ramp(200));
    mChannel = WorkerOf(mBuffer).Channel();
    ASSERT_EQ(mBuffer->QueryInterface(IID_IDirectSound3DBuffer, reinterpret_cast<void**>(&m3D)), DS_OK);
    _DSBUFFERDESC description{sizeof description, DSBCAPS_PRIMARYBUFFER | DSBCAPS_CTRL3D, 0, 0, nullptr, GUID_NULL};
    IDirectSoundBuffer* primary = nullptr;
    ASSERT_EQ(mSound->CreateSoundBuffer(&description, &primary, nullptr), DS_OK);
    // The primary is made by hand, so it has to join mBuffers itself, where MakeBuffer puts its
    // own.
    mBuffers.push_back(primary);
    ASSERT_EQ(primary->QueryInterface(IID_IDirectSound3DListener, reinterpret_cast<void**>(&mListener)), DS_OK);
  }
  void TearDown() override {
    m3D->Release();
    mListener->Release();
    DirectSoundTest::TearDown();
  }
  CSoundMixer::ChannelParameters Settings() { return Mixer().GetChannelParameters(mChannel); }

  IDirectSoundBuffer* mBuffer = nullptr;
  unsigned long mChannel = 0;
  IDirectSound3DBuffer* m3D = nullptr;
  IDirectSound3DListener* mListener = nullptr;
};

// Each field gets a different value, so two swapped fields would show up as a failed comparison.
TEST_F(Sound3DTest, ImmediateSettingsReachTheChannel) {
  _DS3DBUFFER all{sizeof all, {1, 2, 3}, {4, 5, 6}, 30, 90, {0, 0, 1}, -600, 2.5f, 40.0f, DS3DMODE_NORMAL};
  ASSERT_EQ(m3D->SetAllParameters(&all, DS3D_IMMEDIATE), DS_OK);
  const CSoundMixer::ChannelParameters settings = Settings();
  EXPECT_EQ(settings.position.x, 1);
  EXPECT_EQ(settings.position.z, 3);
  EXPECT_EQ(settings.velocity.y, 5);
  EXPECT_EQ(settings.coneInside, 30);
  EXPECT_EQ(settings.coneOutside, 90);
  EXPECT_EQ(settings.orientation.z, 1);
  EXPECT_EQ(settings.distanceRollOff, -600) << "the cone's outside volume is the roll-off";
  EXPECT_EQ(settings.minDistance, 2.5f);
  EXPECT_EQ(settings.maxDistance, 40.0f);
  EXPECT_EQ(settings.options, VxnDirectSoundBuffer::kChannelOption3D);

  // The listener's factor and the value set above land in the same channel field, so their order
  // decides what is read: -600 first, then 0.5. Channel 1999 is read too, to show that the
  // listener's setting isn't limited to the fixture's own channel.
  ASSERT_EQ(mListener->SetRolloffFactor(0.5f, DS3D_IMMEDIATE), DS_OK);
  EXPECT_EQ(Settings().distanceRollOff, 0.5f) << "the later call wins";
  EXPECT_EQ(Mixer().GetChannelParameters(1999).distanceRollOff, 0.5f) << "every channel";
}

// The options value 1 for normal mode is the same bit that the test above reads as
// kChannelOption3D; the other two modes expect it clear.
struct ModeCase {
  const char* name;
  DWORD mode;
  unsigned long options;
};

class ModeTest : public Sound3DTest, public ::testing::WithParamInterface<ModeCase> {};

TEST_P(ModeTest, OnlyNormalModePositionsIn3D) {
  ASSERT_EQ(m3D->SetMode(GetParam().mode, DS3D_IMMEDIATE), DS_OK);
  EXPECT_EQ(Settings().options, GetParam().options);
}

INSTANTIATE_TEST_SUITE_P(Modes, ModeTest,
                         ::testing::Values(ModeCase{"Normal", DS3DMODE_NORMAL, 1},
                                           ModeCase{"HeadRelative", DS3DMODE_HEADRELATIVE, 0},
                                           ModeCase{"Disabled", DS3DMODE_DISABLE, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

// No commit is made here: Play alone has to apply the deferred position, taking x from 0 to 7,
// together with the 3D option.
TEST_F(Sound3DTest, DeferredBufferSettingsWaitForTheFirstPlay) {
  EXPECT_NE(Settings().options, VxnDirectSoundBuffer::kChannelOption3D) << "the 3D option waits for the first Play too";
  ASSERT_EQ(m3D->SetPosition(7, 8, 9, DS3D_DEFERRED), DS_OK);
  EXPECT_EQ(Settings().position.x, 0);
  ASSERT_EQ(mBuffer->Play(0, 0, 0), DS_OK);
  EXPECT_EQ(Settings().position.x, 7);
  EXPECT_EQ(Settings().options, VxnDirectSoundBuffer::kChannelOption3D);
}

// Nothing is played here, so the commit is the only thing that can apply the deferred values. It
// is called on the listener yet covers both sides: the listener's y goes from 2 to 5 and the
// buffer's x velocity from 0 to 1.
TEST_F(Sound3DTest, DeferredSettingsWaitForTheCommit) {
  ASSERT_EQ(mListener->SetPosition(1, 2, 3, DS3D_IMMEDIATE), DS_OK);
  D3DVECTOR position{};
  ASSERT_EQ(mListener->GetPosition(&position), DS_OK);
  EXPECT_EQ(position.y, 2);
  ASSERT_EQ(mListener->SetPosition(4, 5, 6, DS3D_DEFERRED), DS_OK);
  ASSERT_EQ(m3D->SetVelocity(1, 1, 1, DS3D_DEFERRED), DS_OK);
  ASSERT_EQ(mListener->GetPosition(&position), DS_OK);
  EXPECT_EQ(position.y, 2);
  EXPECT_EQ(Settings().velocity.x, 0);
  ASSERT_EQ(mListener->CommitDeferredSettings(), DS_OK);
  ASSERT_EQ(mListener->GetPosition(&position), DS_OK);
  EXPECT_EQ(position.y, 5);
  EXPECT_EQ(Settings().velocity.x, 1);
}

// The 9s are markers that would show a write by a getter that reports failure. QueryInterface
// differs: it also fails, but clears its output pointer, which starts as 1 to make that visible.
TEST_F(Sound3DTest, GettersAreNotImplementedAndWriteNothing) {
  D3DVECTOR vector{9, 9, 9};
  D3DVALUE value = 9;
  DWORD word = 9;
  EXPECT_EQ(m3D->GetPosition(&vector), kResultNotImplemented);
  EXPECT_EQ(m3D->GetMinDistance(&value), kResultNotImplemented);
  EXPECT_EQ(m3D->GetMode(&word), kResultNotImplemented);
  EXPECT_EQ(mListener->GetRolloffFactor(&value), kResultNotImplemented);
  EXPECT_EQ(mListener->GetVelocity(&vector), kResultNotImplemented);
  EXPECT_EQ(vector.x, 9);
  EXPECT_EQ(value, 9);
  EXPECT_EQ(word, 9u);
  void* object = reinterpret_cast<void*>(1);
  EXPECT_EQ(m3D->QueryInterface(IID_IDirectSound3DBuffer, &object), kResultNotImplemented);
  EXPECT_EQ(object, nullptr);
  EXPECT_EQ(mListener->SetDopplerFactor(2, DS3D_IMMEDIATE), DS_OK);
}

}  // namespace
}  // namespace dsoundtest
