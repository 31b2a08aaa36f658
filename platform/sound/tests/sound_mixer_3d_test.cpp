/*
 * Checks how the mixer turns volume, distance, direction and frequency into what is heard. Most
 * tests loop a constant tone on channel 0, change settings and read the left and right levels back
 * from one rendered frame. The rate tests instead count how many output frames a short block
 * lasts.
 */
#include <functional>

#include "mixer_test_support.h"

namespace soundtest {
namespace {

// A constant half-scale signal: each level (256 = unity) comes out as 64
// times itself, so the levels sent can be read back exactly.
constexpr int16_t kHalfScale = 16384;

struct Levels {
  int left;
  int right;
  bool operator==(const Levels&) const = default;
};

// Lets gtest print both levels when a comparison fails; it is found by argument-dependent lookup,
// so it has to stay in the namespace of Levels.
std::ostream& operator<<(std::ostream& out, const Levels& levels) {
  return out << "(" << levels.left << ", " << levels.right << ")";
}

class Mixer3DTest : public MixerTest {
 protected:
  void StartTone(CSoundMixer& mixer, unsigned long channel = 0) {
    tone_.assign(1000, kHalfScale);
    Queue(mixer, channel, tone_, kRate, {1, -1, 0, 0, 0, 0});
  }
  static Levels Heard() {
    // One frame is enough, since the tone is constant.
    std::vector<int16_t> frame(2);
    SndHostRender(frame.data(), 1);
    return {frame[0] / 64, frame[1] / 64};
  }
  // Held by the fixture so that the pointer Queue hands to the mixer stays valid after StartTone
  // returns and outlives a mixer local to the test body.
  std::vector<int16_t> tone_;
};

struct LevelCase {
  const char* name;
  unsigned long options;
  float volume;
  float minDistance;
  float maxDistance;
  TQ3Point3D position;
  Levels expected;
};

class MixerLevelTest : public Mixer3DTest, public ::testing::WithParamInterface<LevelCase> {};

TEST_P(MixerLevelTest, LevelsFollowTheLaw) {
  const LevelCase& c = GetParam();
  TestMixer mixer(1);
  mixer.InitialiseChannels();
  StartTone(mixer);
  mixer.SetChannelOptions(0, c.options, true);
  mixer.SetChannelVolume(0, c.volume, true);
  mixer.SetChannelDistanceMin(0, c.minDistance, true);
  mixer.SetChannelDistanceMax(0, c.maxDistance, true);
  mixer.SetChannelPositionCartesian(0, c.position, true);
  EXPECT_EQ(Heard(), c.expected);
}

// The listener stands at the origin looking along +z, with +x to the right.
INSTANTIATE_TEST_SUITE_P(
    Law, MixerLevelTest,
    ::testing::Values(LevelCase{"Without3DBothSidesAtVolume", 2, 0.5f, 1, 10, {-5, 0, -5}, {128, 128}},
                      LevelCase{"MinimumDistanceZeroIsAtTheListener", 3, 1, 0, 10, {5, 0, 0}, {256, 256}},
                      LevelCase{"MaximumDistanceZeroIsAtTheListener", 3, 1, 10, 0, {5, 0, 0}, {256, 256}},
                      LevelCase{"WithinMinimumUnpanned", 3, 1, 10, 100, {3, 0, 4}, {256, 256}},
                      LevelCase{"InverseLawHalvesAtTwiceMinimumAndPans", 3, 1, 1, 100, {2, 0, 0}, {102, 128}},
                      LevelCase{"BehindAndLeftLosesATenth", 3, 1, 1, 100, {-1.6f, 0, -1.2f}, {115, 92}},
                      LevelCase{"FloorBeyondMaximumInFront", 7, 1, 1, 10, {0, 0, 20}, {0, 1}},
                      LevelCase{"FloorBeyondMaximumBehind", 7, 1, 1, 10, {0, 0, -20}, {0, 0}},
                      LevelCase{"LinearLawHalfWay", 11, 1, 1, 11, {6, 0, 0}, {102, 128}},
                      LevelCase{"LinearLawBeyondMaximumSilent", 11, 1, 1, 11, {-12, 0, 0}, {0, 0}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Mixer3DTest, ListenerMatrixMovesAndTurnsTheWorld) {
  TestMixer mixer(1);
  mixer.InitialiseChannels();
  StartTone(mixer);
  mixer.SetChannelDistanceMin(0, 1, true);
  mixer.SetChannelDistanceMax(0, 100, true);
  mixer.SetChannelPositionCartesian(0, {10, 0, 5}, true);
  // Standing at (10, 0, 0) looking along +x: the source 5 ahead on z is on
  // the listener's left.
  mixer.SetListenerPosition({10, 0, 0}, true);
  mixer.SetListenerOrientation({1, 0, 0}, {0, 1, 0}, true);
  // The source is 5 away, so the near side gets 256 / 5 = 51.2, cut to 51, and the far side 0.8 of
  // it, 40.96, cut to 40.
  EXPECT_EQ(Heard(), (Levels{51, 40}));
}

TEST_F(Mixer3DTest, SwappedAxesExchangeYAndZOnTheWayIn) {
  for (bool swap : {false, true}) {
    TestMixer mixer(1, swap);
    mixer.InitialiseChannels();
    StartTone(mixer);
    mixer.SetChannelDistanceMin(0, 1, true);
    mixer.SetChannelDistanceMax(0, 100, true);
    mixer.SetChannelPositionCartesian(0, {0, 0, -2}, true);  // behind, unless z is y
    // Unswapped, the source is behind and loses a tenth: 128 becomes 115 and 102.4 becomes 92.
    // Swapped, the -2 lands on y, so nothing is lost.
    EXPECT_EQ(Heard(), (swap ? Levels{102, 128} : Levels{92, 115})) << swap;
    mixer.SetListenerPosition({1, 2, 3}, true);
    TQ3Point3D position{};
    // The position must come back in the caller's own axis order, whether or not the axes are
    // swapped inside.
    mixer.GetListenerPosition(position);
    EXPECT_EQ(position.x, 1);
    EXPECT_EQ(position.y, 2);
    EXPECT_EQ(position.z, 3);
    mixer.FlushChannel(0, false);
  }
}

TEST_F(Mixer3DTest, PendingValuesWaitForTheirCommit) {
  TestMixer mixer(1);
  mixer.InitialiseChannels();
  StartTone(mixer);
  mixer.SetChannelDistanceMin(0, 1, true);
  mixer.SetChannelDistanceMax(0, 100, true);
  mixer.SetChannelVolume(0, 0.5f, false);
  mixer.SetChannelPositionCartesian(0, {2, 0, 0}, false);
  // Nothing has changed yet: the channel still plays at full volume and unpanned, and the getter
  // below reports the committed volume, not the pending one.
  EXPECT_EQ(Heard(), (Levels{256, 256}));
  EXPECT_EQ(mixer.GetChannelVolume(0), 1.0f);
  mixer.CommitChannel(0);
  // Both pending changes arrive with one commit: half volume at twice the minimum distance gives
  // 256 × 0.25 = 64 on the right, and 0.8 of that, 51.2, on the left.
  EXPECT_EQ(Heard(), (Levels{51, 64}));
  EXPECT_EQ(mixer.GetChannelVolume(0), 0.5f);

  // A listener change is held back in the same way, but it takes CommitMixer, not CommitChannel,
  // to release it.
  mixer.SetListenerPosition({10, 0, 0}, false);
  EXPECT_EQ(Heard(), (Levels{51, 64}));
  mixer.CommitMixer();
  EXPECT_EQ(Heard(), (Levels{16, 12}));  // 8 to the left: 0.5 / 8
}

// Options and volume are set before any sound is queued; the first frame must already carry them,
// 0.25 × 256 = 64 on both sides.
TEST_F(Mixer3DTest, ChangesWhileStoppedAreSentWithTheNextSound) {
  TestMixer mixer(1);
  mixer.InitialiseChannels();
  mixer.SetChannelOptions(0, 2, true);
  mixer.SetChannelVolume(0, 0.25f, true);
  StartTone(mixer);
  EXPECT_EQ(Heard(), (Levels{64, 64}));
  EXPECT_EQ(mixer.GetChannelOptions(0), 2u);
}

// The rate is sent as 16.16 with the fraction scaled by 65535: a ratio of
// 1.5 plays a hair slower than 1.5, so 300 frames last 201 output frames.
struct RateCase {
  const char* name;
  bool setWhileStopped;
  unsigned long frequency;
  size_t expectedFrames;
};

class MixerRateTest : public Mixer3DTest, public ::testing::WithParamInterface<RateCase> {};

// The half rate shows the same rounding as the 1.5 one: 0.5 × 65535 is cut to 32767, just under
// half of 65536, so 300 frames need slightly more than 600 output frames and a 601st is heard.
TEST_P(MixerRateTest, FrequencySetsTheRateMultiplier) {
  TestMixer mixer(1);
  mixer.InitialiseChannels();
  std::vector<int16_t> block(300, 1000);
  // The frequency is set either before the block is queued or after, since a stopped channel has
  // to keep the value for its next sound while a playing one changes at once.
  if (GetParam().setWhileStopped) mixer.SetChannelFrequency(0, GetParam().frequency, true);
  Queue(mixer, 0, block);
  if (!GetParam().setWhileStopped) mixer.SetChannelFrequency(0, GetParam().frequency, true);
  const std::vector<int16_t> heard = Render(1000);
  // The block holds only the value 1000, so counting it measures how long the sound lasted; 1000
  // rendered frames leave room for the longest case, 601.
  EXPECT_EQ(static_cast<size_t>(std::count(heard.begin(), heard.end(), 1000)), GetParam().expectedFrames);
}

INSTANTIATE_TEST_SUITE_P(Rates, MixerRateTest,
                         ::testing::Values(RateCase{"OneAndAHalf", false, 66150, 201},
                                           RateCase{"SameRate", false, 44100, 300},
                                           RateCase{"ZeroIsTheSoundsOwnRate", false, 0, 300},
                                           RateCase{"HalfSetWhileStopped", true, 22050, 601}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace soundtest
