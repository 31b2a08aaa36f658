/*
 * Checks a sound mixer by queueing short sample arrays with known values on its channels and
 * comparing the rendered frames number by number. A test builds its own mixer, calls
 * InitialiseChannels, queues sounds and then pulls frames with Render, which moves playback on and
 * completes sounds. UpdateChannelQueue is the separate step that takes finished sounds off a
 * queue, makes the removal calls and refills streams. Play positions follow the test's own clock,
 * mixer.now, and not the frames rendered. Pause and resume are static and act on the mixers as a
 * whole, so a test that pauses must also resume.
 */
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <thread>

#include "ProgramRunner.h"
#include "mixer_test_support.h"

namespace soundtest {
namespace {

// Values run from 1 to count, so a rendered value names the frame it came from, and 0 can only
// mean silence.
std::vector<int16_t> Ramp(int16_t count) {
  std::vector<int16_t> samples(count);
  for (int16_t i = 0; i < count; ++i) samples[i] = static_cast<int16_t>(i + 1);
  return samples;
}

// Turns a braced list into samples. The call's parentheses also keep the commas of the list from
// splitting a macro argument, so it can stand inside EXPECT_EQ.
std::vector<int16_t> Frames(std::initializer_list<int16_t> values) { return values; }

TEST_F(MixerTest, ChannelsAreMadeLazilyAndCounted) {
  TestMixer mixer(4);
  EXPECT_EQ(mixer.GetNumChannels(), 0u);
  ASSERT_EQ(mixer.InitialiseChannels(), 0);
  EXPECT_EQ(mixer.GetNumChannels(), 4u);
  std::vector<int16_t> nothing;
  // A wave with no data and no length is accepted with 0, and the channel stays silent.
  EXPECT_EQ(mixer.AddWaveToChannel(2, nullptr, 0, 1, 16, kRate, nullptr, Once(), nullptr, nullptr,
                                   kSMNotificationNone, nullptr, 0),
            0);
  EXPECT_EQ(Render(4), std::vector<int16_t>(4, 0));
  mixer.TerminateChannels();
  EXPECT_EQ(mixer.GetNumChannels(), 0u);
}

// The output runs at 44,100 frames a second, so 2205 samples at 22,050 Hz must fill exactly 4410
// frames, with the sample values unchanged.
TEST_F(MixerTest, QueuedSineComesOutAtItsLevelRateAndLength) {
  TestMixer mixer(2);
  mixer.InitialiseChannels();
  std::vector<int16_t> sine(2205);  // 0.1 s at 22,050 Hz
  for (size_t i = 0; i < sine.size(); ++i) sine[i] = static_cast<int16_t>(std::lround(12000 * std::sin(i * 0.2)));
  ASSERT_EQ(Queue(mixer, 1, sine, 22050), 0);
  // Each sample lasts two output frames, on both sides.
  std::vector<int16_t> stereo(2 * (4410 + 100));
  SndHostRender(stereo.data(), 4410 + 100);
  for (size_t i = 0; i < sine.size(); ++i) {
    // Source sample i fills output frames 2i and 2i + 1, each a left and a right value. Sample 3
    // is therefore found at stereo[12] to stereo[15].
    for (size_t side = 0; side < 4; ++side) ASSERT_EQ(stereo[4 * i + side], sine[i]) << i << " " << side;
  }
  // The 100 frames rendered past the end hold two values each, so 200 zeros show that the sine
  // stopped on time.
  EXPECT_EQ(std::count(stereo.begin() + 2 * 4410, stereo.end(), 0), 200);
}

TEST_F(MixerTest, SoundsOnAChannelPlayOneAfterTheOther) {
  TestMixer mixer(1);
  mixer.InitialiseChannels();
  std::vector<int16_t> first = Frames({1, 2, 3});
  std::vector<int16_t> second = Frames({7, 8});
  Queue(mixer, 0, first);
  // One frame is taken first, so that the second sound arrives while the first is playing. The
  // output must go on with 2, 3 and then 7, 8 without a silent frame between them.
  Render(1);
  Queue(mixer, 0, second);  // waits for the first
  EXPECT_EQ(Render(6), Frames({2, 3, 7, 8, 0, 0}));
}

// After the leading 1, the loop values used here are the number of passes (-1 for endless), the
// start and end frame, and the start and end frame of the repeated section. End frames are
// exclusive, and an end of 0 means the end of the data.
struct LoopCase {
  const char* name;
  SoundLoop loop;
  std::vector<int16_t> expected;  // of 8 frames 1..8, then the frames after
};

class MixerLoopTest : public MixerTest, public ::testing::WithParamInterface<LoopCase> {};

TEST_P(MixerLoopTest, PartsFollowTheLoop) {
  TestMixer mixer(1);
  mixer.InitialiseChannels();
  std::vector<int16_t> data = Ramp(8);
  Queue(mixer, 0, data, kRate, GetParam().loop);
  EXPECT_EQ(Render(GetParam().expected.size()), GetParam().expected);
}

// With three passes and a loop section of 4 to 6, the first pass plays frames 0 to 6, giving 1..6,
// and the other two play only the section, giving 5, 6, 5, 6. An end past the data is cut back:
// start 6 with loop end 99 gives 7, 8 from eight frames.
INSTANTIATE_TEST_SUITE_P(
    Loops, MixerLoopTest,
    ::testing::Values(LoopCase{"CountZeroPlaysStartToEndOnce", {1, 0, 2, 5, 0, 0}, Frames({3, 4, 5, 0, 0})},
                      LoopCase{"EndZeroIsTheEndOfTheData", {1, 0, 6, 0, 0, 0}, Frames({7, 8, 0})},
                      LoopCase{"CountOnePlaysStartToLoopEnd", {1, 1, 1, 0, 0, 4}, Frames({2, 3, 4, 0})},
                      LoopCase{"CountThreeRepeatsTheLoopTwice",
                               {1, 3, 0, 0, 4, 6},
                               Frames({1, 2, 3, 4, 5, 6, 5, 6, 5, 6, 0, 0})},
                      LoopCase{"ForeverRepeatsStartToEndExactly",
                               {1, -1, 2, 5, 0, 0},
                               Frames({3, 4, 5, 3, 4, 5, 3, 4, 5, 3, 4, 5, 3})},
                      LoopCase{"LoopPastTheDataStopsAtItsEnd", {1, 1, 6, 0, 0, 99}, Frames({7, 8, 0})}),
    [](const auto& info) { return std::string(info.param.name); });

// A part with nothing the output can play ends its sound, loops and all,
// so that the channel goes on to the next sound instead of waiting for a
// completion that never comes.
struct UnplayableCase {
  const char* name;
  unsigned long channels;
  unsigned long rate;
  SoundLoop loop;
};

class MixerUnplayableTest : public MixerTest, public ::testing::WithParamInterface<UnplayableCase> {};

// The sound that cannot play must take no output time at all: the first rendered frame is already
// the 7 of the next sound. Two more frames prove that an endless loop did not come back.
TEST_P(MixerUnplayableTest, SoundEndsAndTheNextPlays) {
  TestMixer mixer(1);
  mixer.InitialiseChannels();
  std::vector<int16_t> data = Ramp(6);
  std::vector<int16_t> next = Frames({7, 8});
  Queue(mixer, 0, data, GetParam().rate, GetParam().loop, kSMNotificationNone, nullptr, nullptr, nullptr,
        GetParam().channels);
  Queue(mixer, 0, next);
  EXPECT_EQ(Render(4), Frames({7, 8, 0, 0}));
  EXPECT_EQ(mixer.GetCurrentWaveOnChannel(0), nullptr);
}

// Each case fails for its own reason: a start at frame 9 of 6, a section from 3 to 3 that holds no
// frames, three channels, and a rate of 0. The last three also loop for ever, so they would hold
// the channel if the loop were still followed.
INSTANTIATE_TEST_SUITE_P(Parts, MixerUnplayableTest,
                         ::testing::Values(UnplayableCase{"StartPastTheData", 1, kRate, {1, 0, 9, 0, 0, 0}},
                                           UnplayableCase{"EmptyLoopForever", 1, kRate, {1, -1, 3, 3, 0, 0}},
                                           UnplayableCase{"ThreeChannelsForever", 3, kRate, {1, -1, 0, 0, 0, 0}},
                                           UnplayableCase{"NoRateForever", 1, 0, {1, -1, 0, 0, 0, 0}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(MixerTest, EmptyLoopSectionEndsTheSoundAfterItsFirstPart) {
  TestMixer mixer(1);
  mixer.InitialiseChannels();
  std::vector<int16_t> data = Ramp(6);
  std::vector<int16_t> next = Frames({9});
  // The first pass runs from 0 to the loop end 2 and gives 1, 2. The section from 2 to 2 is empty,
  // so the two passes left are dropped and the 9 follows directly.
  Queue(mixer, 0, data, kRate, {1, 3, 0, 0, 2, 2});
  Queue(mixer, 0, next);
  EXPECT_EQ(Render(5), Frames({1, 2, 9, 0, 0}));
}

TEST_F(MixerTest, FlushStopsAtOnceAndFreesOnlyTheSoundsItOwns) {
  TestMixer mixer(1);
  mixer.InitialiseChannels();
  std::vector<int16_t> forever = Ramp(8);
  QueuedSound supplied{};
  // This sound uses a record that the test supplies and loops without end, so only the flush can
  // stop it. Record and samples are declared after the mixer and are destroyed before it, which is
  // why they must be off the channel by then.
  Queue(mixer, 0, forever, kRate, {1, -1, 0, 0, 0, 0}, kSMNotificationNone, nullptr, nullptr, &supplied);
  Queue(mixer, 0, forever);  // owned by the mixer
  Render(5);
  EXPECT_EQ(mixer.FlushChannel(0, false), 0);
  EXPECT_EQ(Render(20), std::vector<int16_t>(20, 0));
  // The supplied record can still be read after the flush and is marked finished. That mark tells
  // its owner that the mixer is done with it.
  EXPECT_EQ(supplied.state, kQueuedSoundFinished);
  EXPECT_EQ(mixer.GetCurrentWaveOnChannel(0), nullptr);
}

// Collects the channel and user value of each call in order. The thread is overwritten by each
// call, so it tells only where the last one came from.
struct Notified {
  std::vector<std::pair<long, unsigned long>> calls;
  std::thread::id thread;
};

void RecordNotification(long channel, void* userRef, unsigned long userValue) {
  auto* notified = static_cast<Notified*>(userRef);
  notified->calls.emplace_back(channel, userValue);
  notified->thread = std::this_thread::get_id();
}

TEST_F(MixerTest, NotificationKindsCallAtRemovalOrAtCompletion) {
  TestMixer mixer(3);
  mixer.InitialiseChannels();
  std::vector<int16_t> data = Ramp(4);
  // One recorder for each kind, so a call made for the wrong kind shows up in the wrong list.
  Notified atRemoval, atCompletion, never;
  for (auto [channel, kind, notified] : {std::tuple{0ul, kSMNotificationOnRemoval, &atRemoval},
                                         std::tuple{1ul, kSMNotificationOnCompletion, &atCompletion},
                                         std::tuple{2ul, kSMNotificationNone, &never}}) {
    // The 8 is a length in bytes: four mono frames of 16 bits. The user value is 40 plus the
    // channel, so channel 1 must report the pair 1, 41.
    mixer.AddWaveToChannel(channel, data.data(), 8, 1, 16, kRate, notified, Once(), nullptr, nullptr, kind,
                           RecordNotification, 40 + channel);
  }
  // Rendering on a second thread makes the caller visible: a completion call carries that thread's
  // id, a removal call the main thread's. The join comes before the lists are read, so they need
  // no lock.
  std::thread output([] { Render(8); });
  output.join();
  EXPECT_TRUE(atRemoval.calls.empty());
  ASSERT_EQ(atCompletion.calls.size(), 1u);
  EXPECT_EQ(atCompletion.calls[0], (std::pair<long, unsigned long>{1, 41}));
  EXPECT_NE(atCompletion.thread, std::this_thread::get_id());  // the output's thread
  // The sounds have finished but are still queued. This step removes them and so makes the removal
  // call, on the thread that runs it. It must not repeat the completion call, whose count stays at
  // 1.
  for (unsigned long channel = 0; channel < 3; ++channel) mixer.UpdateChannelQueue(channel);
  ASSERT_EQ(atRemoval.calls.size(), 1u);
  EXPECT_EQ(atRemoval.calls[0], (std::pair<long, unsigned long>{0, 40}));
  EXPECT_EQ(atRemoval.thread, std::this_thread::get_id());
  EXPECT_EQ(atCompletion.calls.size(), 1u);
  EXPECT_TRUE(never.calls.empty());
}

TEST_F(MixerTest, FlushNotifiesWhenAsked) {
  TestMixer mixer(1);
  mixer.InitialiseChannels();
  std::vector<int16_t> data = Ramp(4);
  Notified notified;
  // Three sounds wait on one channel, one of each kind. A notifying flush calls for the removal
  // and the completion kind, whether or not the sound was played, and skips the one that asked for
  // nothing, hence two calls.
  for (SMNotification kind : {kSMNotificationNone, kSMNotificationOnRemoval, kSMNotificationOnCompletion}) {
    mixer.AddWaveToChannel(0, data.data(), 8, 1, 16, kRate, &notified, Once(), nullptr, nullptr, kind,
                           RecordNotification, kind);
  }
  mixer.FlushChannel(0, true);
  EXPECT_EQ(notified.calls.size(), 2u);
  mixer.AddWaveToChannel(0, data.data(), 8, 1, 16, kRate, &notified, Once(), nullptr, nullptr,
                         kSMNotificationOnRemoval, RecordNotification, 9);
  // With false the sound is dropped without a call, even though it asked for one, so the count
  // stays at 2.
  mixer.FlushChannel(0, false);
  EXPECT_EQ(notified.calls.size(), 2u);
}

// A completion notification continues its sound by queueing the next part
// on its own channel, under the lock it is called with: no gap, no deadlock.
struct Continuation {
  // The test owns everything here. The mixer carries only a pointer to this record, as the user
  // reference of each part.
  CSoundMixer* mixer;
  std::vector<int16_t>* data;
  int remaining;
};

void QueueAgain(long channel, void* userRef, unsigned long) {
  auto* continuation = static_cast<Continuation*>(userRef);
  // The count is compared before it is lowered. Starting from 2, the first two completions queue
  // another part and the third finds 0 and stops, so the data is heard three times.
  if (continuation->remaining-- == 0) return;
  // The same record and callback go with the new part, which is what keeps the chain going when
  // that part completes.
  continuation->mixer->AddWaveToChannel(channel, continuation->data->data(), 6, 1, 16, kRate, continuation, Once(),
                                        nullptr, nullptr, kSMNotificationOnCompletion, QueueAgain, 0);
}

TEST_F(MixerTest, CompletionMayQueueTheNextSoundOnItsChannel) {
  TestMixer mixer(1);
  mixer.InitialiseChannels();
  std::vector<int16_t> data = Frames({5, 6, 7});
  Continuation continuation{&mixer, &data, 2};
  mixer.AddWaveToChannel(0, data.data(), 6, 1, 16, kRate, &continuation, Once(), nullptr, nullptr,
                         kSMNotificationOnCompletion, QueueAgain, 0);
  std::vector<int16_t> left;
  // All three parts must fit into this single render, because nothing here calls
  // UpdateChannelQueue. Nine frames of sound are followed by two silent ones.
  std::thread output([&left] { left = Render(11); });
  output.join();
  EXPECT_EQ(left, Frames({5, 6, 7, 5, 6, 7, 5, 6, 7, 0, 0}));
}

// A stream whose blocks carry their own number.
struct Stream {
  // Counts the blocks still to be delivered, the one being filled included. It must start at 1 or
  // more.
  int blocksLeft;
  int16_t next = 1;
};

// The size is in bytes, so half of it is the number of samples. The result says whether more
// blocks follow: the last block is filled and heard although false is returned for it.
bool FillNumbered(void* block, unsigned long size, void* userData) {
  auto* stream = static_cast<Stream*>(userData);
  std::fill_n(static_cast<int16_t*>(block), size / 2, stream->next++);
  return --stream->blocksLeft > 0;
}

// Queues a stream of blocks of blockFrames mono frames on channel 0.
StreamingData* QueueStream(CSoundMixer& mixer, std::vector<int16_t>& ring, size_t blockFrames, Stream& stream) {
  // The ring holds 16 blocks, and the length given to the mixer is that of one block in bytes. The
  // caller's ring and stream must live for as long as the stream is queued.
  ring.assign(16 * blockFrames, 0);
  auto* streaming = new StreamingData{FillNumbered, &stream, 0, 0, 1};
  mixer.AddWaveToChannel(0, ring.data(), blockFrames * 2, 1, 16, kRate, nullptr, Once(), streaming, nullptr,
                         kSMNotificationNone, nullptr, 0);
  return streaming;
}

TEST_F(MixerTest, StreamPlaysItsBlocksInOrderAndWaitsForData) {
  TestMixer mixer(1);
  mixer.InitialiseChannels();
  std::vector<int16_t> ring;
  Stream stream{40};
  const StreamingData* streaming = QueueStream(mixer, ring, 2, stream);
  // Queueing alone fills the whole ring, before any frame has been rendered.
  EXPECT_EQ(streaming->blocksWritten, 16u);
  // The 16 blocks of 2 frames give 32 frames, so the last two of the 34 find no data. Rendering
  // does not refill the ring, and the stream stays queued although it has run dry.
  std::vector<int16_t> heard = Render(34);
  EXPECT_EQ(heard[0], 1);
  EXPECT_EQ(heard[31], 16);
  EXPECT_EQ(heard[32], 0);  // starved: waits for data
  // Refills the ring. Playback takes up with block 17, so the silence has cost no data.
  mixer.UpdateChannelQueue(0);
  heard = Render(2);
  EXPECT_EQ(heard, Frames({17, 17}));
  mixer.FlushChannel(0, false);
}

TEST_F(MixerTest, StreamWhoseFirstFillIsTheLastPlaysOneBlock) {
  TestMixer mixer(1);
  mixer.InitialiseChannels();
  std::vector<int16_t> ring;
  // The very first fill returns false. Its block of three frames must still play, and the sound
  // must then end instead of waiting for more.
  Stream stream{1};
  QueueStream(mixer, ring, 3, stream);
  EXPECT_EQ(Render(5), Frames({1, 1, 1, 0, 0}));
  EXPECT_EQ(mixer.GetCurrentWaveOnChannel(0), nullptr);
}

TEST_F(MixerTest, PlayPositionFollowsTheClockAndStopsAtTheEnd) {
  TestMixer mixer(1);
  mixer.InitialiseChannels();
  std::vector<int16_t> second(44100);  // one second, mono 16-bit
  // Only the address is used, as the user reference by which GetCurrentWaveOnChannel names the
  // playing sound. The value is never read.
  int tag;
  Queue(mixer, 0, second, kRate, Once(), kSMNotificationNone, nullptr, &tag);
  EXPECT_EQ(mixer.GetCurrentWaveOnChannel(0), &tag);
  EXPECT_EQ(mixer.GetChannelPlayPosition(0, true), 0u);
  mixer.now += 250;
  EXPECT_EQ(mixer.GetChannelPlayPosition(0, true), 250u);
  // The flag chooses the unit, true for milliseconds and false for bytes. 250 ms at 44,100 Hz are
  // 11,025 frames of 2 bytes.
  EXPECT_EQ(mixer.GetChannelPlayPosition(0, false), 11025u * 2);
  mixer.now += 5000;  // run past the end: the end is reported
  EXPECT_EQ(mixer.GetChannelPlayPosition(0, true), 1000u);
  EXPECT_EQ(mixer.GetChannelPlayPosition(0, false), 44100u * 2);
  mixer.FlushChannel(0, false);
  EXPECT_EQ(mixer.GetChannelPlayPosition(0, true), 0u);
}

// The DirectSound emulation locks a channel around its queries, which lock
// it again; once unlocked, the output's thread completes the sound.
TEST_F(MixerTest, CallerMayLockAroundTheQueries) {
  TestMixer mixer(1);
  mixer.InitialiseChannels();
  std::vector<int16_t> data = Ramp(4);
  Notified notified;
  mixer.AddWaveToChannel(0, data.data(), 8, 1, 16, kRate, &notified, Once(), nullptr, nullptr,
                         kSMNotificationOnCompletion, RecordNotification, 0);
  // The queries below take the same lock on the same thread, so it has to allow nesting. The
  // unlock must come before the output thread is joined, since that thread has to complete the
  // sound.
  mixer.LockChannel(0);
  EXPECT_EQ(mixer.GetCurrentWaveOnChannel(0), &notified);
  EXPECT_EQ(mixer.GetChannelPlayPosition(0, false), 0u);
  mixer.UnlockChannel(0);
  std::thread output([] { Render(6); });
  output.join();
  EXPECT_EQ(notified.calls.size(), 1u);
}

TEST_F(MixerTest, PlayPositionOfALoopWrapsInTheLoop) {
  TestMixer mixer(1);
  mixer.InitialiseChannels();
  std::vector<int16_t> data(44100);
  Queue(mixer, 0, data, kRate, {1, -1, 0, 0, 0, 4410});  // loop end at 0.1 s
  // 150 ms are 6615 frames. Less one pass of 4410 that leaves 2205 frames, which is 50 ms into the
  // loop.
  mixer.now += 150;  // 6615 frames: 2205 into the second pass
  EXPECT_EQ(mixer.GetChannelPlayPosition(0, false), 2205u * 2);
  EXPECT_EQ(mixer.GetChannelPlayPosition(0, true), 50u);
  mixer.FlushChannel(0, false);
}

TEST_F(MixerTest, PauseAllSilencesAndResumeAllContinues) {
  TestMixer mixer(2);
  mixer.InitialiseChannels();
  std::vector<int16_t> first = Frames({1, 2, 3, 4});
  std::vector<int16_t> second = Frames({9, 9});
  Queue(mixer, 0, first);
  Queue(mixer, 0, second);
  Render(2);
  // Pauses do not add up: the single resume below is enough to end both.
  for (int pauses = 0; pauses < 2; ++pauses) EXPECT_EQ(CSoundMixer::PauseAllMixers(), 0);  // twice: still one pause
  EXPECT_EQ(Render(4), std::vector<int16_t>(4, 0));
  CSoundMixer::ResumeAllMixers();
  EXPECT_EQ(Render(3), Frames({9, 9, 0}));  // the block cut by the pause counts as played
}

// A completion that comes while the mixers are paused, or a sound queued on
// a stopped channel then, starts its block only with the resume.
TEST_F(MixerTest, SoundStartedDuringAPauseWaitsForTheResume) {
  // Runs the same steps with both values of the mixer's last constructor argument. The result must
  // not depend on it, and a failure prints which value was in use.
  for (bool lazy : {false, true}) {
    TestMixer mixer(1, false, lazy);
    mixer.InitialiseChannels();
    std::vector<int16_t> data = Frames({4, 5});
    CSoundMixer::PauseAllMixers();
    Queue(mixer, 0, data);
    EXPECT_EQ(Render(3), Frames({0, 0, 0})) << lazy;
    CSoundMixer::ResumeAllMixers();
    // No block had started when the pause came, so nothing counts as played and the sound is heard
    // from its first sample.
    EXPECT_EQ(Render(3), Frames({4, 5, 0})) << lazy;
    EXPECT_EQ(mixer.GetCurrentWaveOnChannel(0), nullptr);
  }
}

TEST_F(MixerTest, ChannelsPausedBeforeAPauseStayForTheirOwnResume) {
  TestMixer mixer(1);
  mixer.InitialiseChannels();
  std::vector<int16_t> data = Frames({1, 2});
  CSoundMixer::PauseAllMixers();
  CSoundMixer::ResumeAllMixers();
  Queue(mixer, 0, data);
  // This pause cuts the first sound before a single frame is rendered, and a cut block counts as
  // played. Of the two equal sounds only the one queued after the resume is heard, so the third
  // frame is 0 and not another 1.
  CSoundMixer::PauseAllMixers();
  CSoundMixer::ResumeAllMixers();
  Queue(mixer, 0, data);
  EXPECT_EQ(Render(3), Frames({1, 2, 0}));
}

// The dumps of this test: its rate is used by no other test.
std::vector<std::filesystem::path> DumpsAtTellingRate(const std::filesystem::path& folder) {
  std::vector<std::filesystem::path> dumped;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    // The name ends in the channels, the bits and the rate of the part, here mono, 16 bits and
    // 11,111 Hz.
    if (entry.path().filename().string().ends_with("_1_16_11111")) dumped.push_back(entry.path());
  }
  return dumped;
}

TEST_F(MixerTest, DumpFolderReceivesEveryPartThatIsNotSilence) {
  const std::filesystem::path folder =
      std::filesystem::path(processhost::CurrentProgramPath()).parent_path() / CSoundMixer::kSoundMixerDump;
  std::filesystem::create_directory(folder);
  // Dumps left by an earlier run would spoil the count below. They are gathered into a list first,
  // so no file is removed while the folder is being walked.
  for (const auto& stale : DumpsAtTellingRate(folder)) std::filesystem::remove(stale);
  {
    // The inner scope destroys the mixer before the folder is read.
    TestMixer mixer(1);
    mixer.InitialiseChannels();
    std::vector<int16_t> sound = Frames({1, 2, 3});
    std::vector<int16_t> silence(3);
    constexpr unsigned long kTellingRate = 11111;
    Queue(mixer, 0, silence, kTellingRate);
    Queue(mixer, 0, sound, kTellingRate);
    // Six samples at 11,111 Hz last about 24 output frames, so 40 frames play both sounds to their
    // end.
    Render(40);
  }
  const std::vector<std::filesystem::path> dumped = DumpsAtTellingRate(folder);
  ASSERT_EQ(dumped.size(), 1u);
  EXPECT_EQ(dumped[0].filename().string(), "1000_1_16_11111");
  // Three samples of 2 bytes make 6, so the file holds the bare samples without a header.
  EXPECT_EQ(std::filesystem::file_size(dumped[0]), 6u);
  std::error_code ignored;  // mixers of tests running beside this one may be writing there too
  std::filesystem::remove_all(folder, ignored);
}

// The output's thread completes blocks while the main thread queues and
// flushes: nothing freed is touched (the sanitizer build watches) and no
// lock is held for ever.
TEST_F(MixerTest, FlushingWhileBlocksCompleteIsSafe) {
  TestMixer mixer(2);
  mixer.InitialiseChannels();
  std::vector<int16_t> data = Ramp(3);
  std::atomic<bool> done{false};
  std::thread output([&done] {
    while (!done) Render(2);
  });
  for (int round = 0; round < 2000; ++round) {
    const unsigned long channel = round % 2;
    Queue(mixer, channel, data);
    Queue(mixer, channel, data, kRate, {1, 2, 0, 0, 1, 2});
    // The channel alternates with each round and the flush comes every third, so both channels are
    // flushed in turn: round 0 flushes channel 0, round 3 channel 1. In the other rounds the
    // sounds are left to finish by themselves or to pile up.
    if (round % 3 == 0) mixer.FlushChannel(channel, true);
    mixer.GetChannelPlayPosition(channel, true);
    mixer.UpdateChannelQueue(channel);
  }
  // The output thread leaves its loop only on this flag, so it must be set before the join. The
  // channels go only after that thread has ended.
  done = true;
  output.join();
  mixer.TerminateChannels();
}

TEST_F(MixerTest, SuppliedRecordIsNeverFreedAndOwnedOnesAreFreedOnRemoval) {
  TestMixer mixer(1);
  mixer.InitialiseChannels();
  std::vector<int16_t> data = Frames({1});
  QueuedSound supplied{};
  // The first sound uses a record on the test's stack, the second gets one from the mixer. Freeing
  // the wrong one would be an error that the memory checks of a sanitizer build report.
  Queue(mixer, 0, data, kRate, Once(), kSMNotificationNone, nullptr, nullptr, &supplied);
  Queue(mixer, 0, data);
  Render(3);
  mixer.UpdateChannelQueue(0);
  EXPECT_EQ(supplied.state, kQueuedSoundFinished);
  mixer.RemoveFromQueue(0, &supplied);  // already off the queue: nothing happens
  EXPECT_EQ(supplied.state, kQueuedSoundFinished);
}

}  // namespace
}  // namespace soundtest
