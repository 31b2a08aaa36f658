/*
 * Checks the sound channels sample by sample through the public calls, with the rendered output in
 * place of a device, so time passes only when a test asks for frames. The fixture selects that
 * output, hands out channels and disposes of them afterwards. Procedures run inside the render
 * call, on the thread that made it, and leave what they saw in globals. A test therefore reads
 * those results after the render has returned or its mixing thread has been joined. Tests that
 * must act while a procedure runs, or while the queue is full, put the render on a second thread.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <thread>
#include <vector>

#include "Sound.h"
#include "SoundOutput.h"

namespace {

constexpr uint32_t kRate = 44100;
// 1.0 in 16.16 fixed point, the form of both the header's sample rate and the rate multiplier.
constexpr uint32_t kFixed = 1u << 16;

std::vector<int16_t> Constant(size_t frames, int16_t value) { return std::vector<int16_t>(frames, value); }

// Counts frames, not samples: four samples of stereo are 2 frames. The header only points at the
// samples, so the caller keeps them alive while the block may play.
ExtSoundHeader HeaderFor(const void* samples, uint32_t frames, uint32_t channels = 1, uint32_t rate = kRate,
                         uint16_t bits = 16) {
  ExtSoundHeader header{};
  header.samplePtr = samples;
  header.numChannels = channels;
  // Fits 32 bits only for rates up to 65,535: 44,100 * 65,536 = 2,890,137,600.
  header.sampleRate = rate * kFixed;
  header.encode = extSH;
  header.numFrames = frames;
  header.sampleSize = bits;
  return header;
}

// Takes param2 before param1, the reverse of their order in SndCommand: Command(callBackCmd, 1234,
// 7) carries param1 7 and param2 1234.
SndCommand Command(uint16_t word, intptr_t param2 = 0, int16_t param1 = 0) { return {word, param1, param2}; }
// The command carries the header's address, so the header must be a variable that lives on, not a
// temporary.
SndCommand Buffer(const ExtSoundHeader& header) { return Command(bufferCmd, reinterpret_cast<intptr_t>(&header)); }

// Taking the command by value gives it an address to pass on, so that callers can write
// Command(...) in place.
OSErr Immediate(SndChannelPtr channel, SndCommand command) { return SndDoImmediate(channel, &command); }
OSErr Queue(SndChannelPtr channel, SndCommand command, bool noWait) { return SndDoCommand(channel, &command, noWait); }

// Renders stereo frames and returns the left samples (or the right ones).
std::vector<int16_t> Render(size_t frames, int side = 0) {
  // Each call moves the channels on by that many frames. A second call with the other side returns
  // the frames that follow, not the other half of the same ones.
  std::vector<int16_t> stereo(2 * frames);
  EXPECT_EQ(SndHostRender(stereo.data(), frames), frames);
  std::vector<int16_t> one(frames);
  // Frames are interleaved, left first: frame 3 has its left sample at index 6 and its right one
  // at 7.
  for (size_t i = 0; i < frames; ++i) one[i] = stereo[2 * i + side];
  return one;
}

// What a procedure saw: the commands it was called with, in order.
struct Calls {
  std::vector<SndCommand> commands;
};
// Atomic because the procedure may read it on another thread than the one that set it. The list
// behind it has no lock, so tests look at it only when no render is running.
std::atomic<Calls*> gCalls{nullptr};

// Keeps a copy, so a later change to the command behind the pointer does not alter the record.
void RecordCall(SndChannelPtr, SndCommand* command) { gCalls.load()->commands.push_back(*command); }

class SoundChannelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Refused while a channel exists, so each test depends on the one before having disposed of
    // all its channels.
    ASSERT_EQ(SndHostUseRenderedOutput(kRate), noErr);
    gCalls = &calls_;
  }
  void TearDown() override {
    // Comes before gCalls is cleared, since RecordCall follows that pointer without a check. A
    // channel the test has already disposed of must have been taken off the list with Forget, or
    // this expectation fails.
    for (SndChannelPtr channel : channels_) EXPECT_EQ(SndDisposeChannel(channel), noErr);
    gCalls = nullptr;
  }
  // Interpolation is off by default, so that expected samples can be written down exactly.
  SndChannelPtr NewChannel(SndCallBackUPP procedure = RecordCall, int32_t init = initStereo | initNoInterp) {
    SndChannelPtr channel = nullptr;
    EXPECT_EQ(SndNewChannel(&channel, sampledSynth, init, procedure), noErr);
    channels_.push_back(channel);
    return channel;
  }
  void Forget(SndChannelPtr channel) { std::erase(channels_, channel); }

  Calls calls_;
  std::vector<SndChannelPtr> channels_;
};

TEST_F(SoundChannelTest, ImmediateBufferPlaysItsSamplesOnceThenSilence) {
  SndChannelPtr channel = NewChannel();
  const std::vector<int16_t> samples = {100, -200, 300, -32768, 32767};
  const ExtSoundHeader header = HeaderFor(samples.data(), 5);
  ASSERT_EQ(Immediate(channel, Buffer(header)), noErr);
  const std::vector<int16_t> left = Render(8);
  EXPECT_EQ(left, (std::vector<int16_t>{100, -200, 300, -32768, 32767, 0, 0, 0}));
  EXPECT_EQ(Render(8, 1), std::vector<int16_t>(8, 0));  // the block has been used up
}

// 299 frames and then 1 end exactly on the block's last frame. Only the third render needs a frame
// the block cannot give, and that makes the channel turn to its queue.
TEST_F(SoundChannelTest, QueuedCallbackFiresWhenTheBlockEnds) {
  SndChannelPtr channel = NewChannel();
  const std::vector<int16_t> samples = Constant(300, 1000);
  const ExtSoundHeader header = HeaderFor(samples.data(), 300);
  ASSERT_EQ(Immediate(channel, Buffer(header)), noErr);
  ASSERT_EQ(Queue(channel, Command(callBackCmd, 1234, 7), false), noErr);
  Render(299);
  EXPECT_TRUE(calls_.commands.empty());
  Render(1);
  EXPECT_TRUE(calls_.commands.empty());  // the queue moves on when more is mixed
  Render(1);
  ASSERT_EQ(calls_.commands.size(), 1u);
  EXPECT_EQ(calls_.commands[0].cmd, callBackCmd);
  EXPECT_EQ(calls_.commands[0].param1, 7);
  EXPECT_EQ(calls_.commands[0].param2, 1234);
}

// The procedure starts the next block from the mixing thread: it follows the
// first without a gap, as a sound that continues itself needs.
struct Chain {
  const ExtSoundHeader* next;
  int calls = 0;
};
Chain* gChain = nullptr;

void PlayNextBlock(SndChannelPtr channel, SndCommand*) {
  // Only the first call starts a block; a further one would just be counted, and the test would
  // see it in `calls`.
  if (gChain->calls++ == 0) Immediate(channel, Buffer(*gChain->next));
}

TEST_F(SoundChannelTest, BlockStartedByTheProcedureFollowsWithoutAGap) {
  SndChannelPtr channel = NewChannel(PlayNextBlock);
  const std::vector<int16_t> first = Constant(100, 1000);
  const std::vector<int16_t> second = Constant(50, 2000);
  const ExtSoundHeader firstHeader = HeaderFor(first.data(), 100);
  const ExtSoundHeader secondHeader = HeaderFor(second.data(), 50);
  Chain chain{&secondHeader};
  gChain = &chain;
  Immediate(channel, Buffer(firstHeader));
  Queue(channel, Command(callBackCmd), false);
  const std::vector<int16_t> left = Render(200);
  std::vector<int16_t> expected = Constant(100, 1000);
  expected.insert(expected.end(), 50, 2000);
  expected.insert(expected.end(), 50, 0);
  EXPECT_EQ(left, expected);
  EXPECT_EQ(chain.calls, 1);
}

struct RateCase {
  const char* name;
  uint32_t blockRate;
  uint32_t multiplier;  // 16.16
  // 100 * output rate / (block rate * multiplier), rounded up. At 1.5 the frames read positions 0,
  // 1.5, 3 and so on: frame 66 is at 99, still inside the block, and frame 67 would be at 100.5,
  // so 67 frames sound.
  size_t expectedFrames;
};

class SoundChannelRateTest : public SoundChannelTest, public ::testing::WithParamInterface<RateCase> {};

// A block of 100 frames lasts as long as its rate and the multiplier say.
TEST_P(SoundChannelRateTest, BlockLastsItsDuration) {
  SndChannelPtr channel = NewChannel();
  const std::vector<int16_t> samples = Constant(100, 500);
  const ExtSoundHeader header = HeaderFor(samples.data(), 100, 1, GetParam().blockRate);
  Immediate(channel, Command(rateMultiplierCmd, GetParam().multiplier));
  Immediate(channel, Buffer(header));
  // Longer than the longest case (200 frames), so a block that plays on too long is counted in
  // full.
  const std::vector<int16_t> left = Render(500);
  const size_t played = std::count(left.begin(), left.end(), 500);
  EXPECT_EQ(played, GetParam().expectedFrames);
  // The count alone would accept gaps. When the first `played` frames are all 500, the block
  // sounded in one run from the start.
  EXPECT_EQ(std::count(left.begin(), left.begin() + played, 500), static_cast<long>(played));
}

INSTANTIATE_TEST_SUITE_P(Rates, SoundChannelRateTest,
                         ::testing::Values(RateCase{"OutputRate", kRate, kFixed, 100},
                                           RateCase{"HalfRate", kRate / 2, kFixed, 200},
                                           RateCase{"DoubledByMultiplier", kRate, 2 * kFixed, 50},
                                           RateCase{"HalfRateDoubled", kRate / 2, 2 * kFixed, 100},
                                           RateCase{"OneAndAHalf", kRate, kFixed + kFixed / 2, 67}),
                         [](const auto& info) { return std::string(info.param.name); });

// Each output frame moves half a sample on: positions 0, 0.5, 1, 1.5, 2 and 2.5, where a half
// position takes the earlier sample.
TEST_F(SoundChannelTest, NearestSampleRepeatsEachSampleAtHalfRate) {
  SndChannelPtr channel = NewChannel();
  const std::vector<int16_t> samples = {1000, 2000, 3000};
  const ExtSoundHeader header = HeaderFor(samples.data(), 3, 1, kRate / 2);
  Immediate(channel, Buffer(header));
  EXPECT_EQ(Render(7), (std::vector<int16_t>{1000, 1000, 2000, 2000, 3000, 3000, 0}));
}

TEST_F(SoundChannelTest, InterpolatingChannelBlendsNeighbours) {
  SndChannelPtr channel = NewChannel(RecordCall, initStereo);
  const std::vector<int16_t> samples = {1000, 2000, 3000};
  const ExtSoundHeader header = HeaderFor(samples.data(), 3, 1, kRate / 2);
  Immediate(channel, Buffer(header));
  EXPECT_EQ(Render(7), (std::vector<int16_t>{1000, 1500, 2000, 2500, 3000, 3000, 0}));
}

TEST_F(SoundChannelTest, VolumeScalesEachSide) {
  SndChannelPtr channel = NewChannel();
  const std::vector<int16_t> frames = {8000, -8000, 8000, -8000};  // left, right
  const ExtSoundHeader header = HeaderFor(frames.data(), 2, 2);
  // The high word is the right side and the low word the left, with 256 as full volume: 8000 * 64
  // / 256 = 2000 and -8000 * 512 / 256 = -16000.
  Immediate(channel, Command(volumeCmd, (512 << 16) | 64));  // right doubled, left a quarter
  Immediate(channel, Buffer(header));
  std::vector<int16_t> stereo(4);
  SndHostRender(stereo.data(), 2);
  EXPECT_EQ(stereo, (std::vector<int16_t>{2000, -16000, 2000, -16000}));
}

// Eight-bit samples have their zero at 128 and are scaled by 256: 192 gives 64 * 256 = 16384, and
// 255 gives 127 * 256 = 32512, a little below the 16-bit maximum.
TEST_F(SoundChannelTest, MonoBlockFeedsBothSidesAndEightBitIsUnsigned) {
  SndChannelPtr channel = NewChannel();
  const std::vector<uint8_t> samples = {128, 192, 64, 255};
  const ExtSoundHeader header = HeaderFor(samples.data(), 4, 1, kRate, 8);
  Immediate(channel, Buffer(header));
  std::vector<int16_t> stereo(8);
  SndHostRender(stereo.data(), 4);
  EXPECT_EQ(stereo, (std::vector<int16_t>{0, 0, 16384, 16384, -16384, -16384, 32512, 32512}));
}

TEST_F(SoundChannelTest, ChannelsAddUpAndTheSumIsClipped) {
  SndChannelPtr first = NewChannel();
  SndChannelPtr second = NewChannel();
  const std::vector<int16_t> loud = Constant(2, 30000);
  const std::vector<int16_t> quiet = Constant(2, -1000);
  const ExtSoundHeader loudHeader = HeaderFor(loud.data(), 2);
  const ExtSoundHeader quietHeader = HeaderFor(quiet.data(), 2);
  Immediate(first, Buffer(loudHeader));
  Immediate(second, Buffer(quietHeader));
  EXPECT_EQ(Render(1), std::vector<int16_t>{29000});
  // The first channel still has its second frame to play and the second now starts the loud block,
  // so the sum is 60000, which must clip to 32767 and not wrap around.
  Immediate(second, Buffer(loudHeader));
  EXPECT_EQ(Render(1), std::vector<int16_t>{32767});
}

TEST_F(SoundChannelTest, QuietStopsAtOnceAndFlushDropsTheQueue) {
  SndChannelPtr channel = NewChannel();
  const std::vector<int16_t> samples = Constant(100, 700);
  const ExtSoundHeader header = HeaderFor(samples.data(), 100);
  Immediate(channel, Buffer(header));
  Queue(channel, Command(callBackCmd), false);
  Render(10);
  // Flushing comes first: after quietCmd alone the queue goes on, so a mix between the two
  // commands could still run the callback.
  Immediate(channel, Command(flushCmd));
  Immediate(channel, Command(quietCmd));
  EXPECT_EQ(Render(200), std::vector<int16_t>(200, 0));
  EXPECT_TRUE(calls_.commands.empty());
}

TEST_F(SoundChannelTest, QuietAloneLetsTheQueueGoOn) {
  SndChannelPtr channel = NewChannel();
  const std::vector<int16_t> samples = Constant(100, 700);
  const ExtSoundHeader header = HeaderFor(samples.data(), 100);
  Immediate(channel, Buffer(header));
  Queue(channel, Command(callBackCmd), false);
  Immediate(channel, Command(quietCmd));
  // One frame is enough: with the block gone, the channel turns to its queue at once, not 100
  // frames later.
  Render(1);
  EXPECT_EQ(calls_.commands.size(), 1u);
}

TEST_F(SoundChannelTest, PauseHoldsTheQueueUntilResume) {
  SndChannelPtr channel = NewChannel();
  const std::vector<int16_t> samples = Constant(10, 700);
  const ExtSoundHeader header = HeaderFor(samples.data(), 10);
  Immediate(channel, Buffer(header));
  Queue(channel, Command(callBackCmd), false);
  Immediate(channel, Command(pauseCmd));
  // Ten frames of the block, then ten of silence in which the callback would be due but the pause
  // holds it back.
  EXPECT_EQ(Render(20), [] {
    std::vector<int16_t> expected = Constant(10, 700);  // what plays goes on
    expected.resize(20, 0);
    return expected;
  }());
  EXPECT_TRUE(calls_.commands.empty());
  Immediate(channel, Command(resumeCmd));
  Render(1);
  EXPECT_EQ(calls_.commands.size(), 1u);
}

TEST_F(SoundChannelTest, QueuedCommandsWaitForTheBlockAndRunInOrder) {
  SndChannelPtr channel = NewChannel();
  const std::vector<int16_t> first = Constant(4, 1000);
  const std::vector<int16_t> second = Constant(4, 1000);
  const ExtSoundHeader firstHeader = HeaderFor(first.data(), 4);
  const ExtSoundHeader secondHeader = HeaderFor(second.data(), 4);
  Queue(channel, Buffer(firstHeader), false);
  // Half volume, 128 of 256. It must wait behind the first block; run early, it would halve those
  // four samples too.
  Queue(channel, Command(volumeCmd, (128 << 16) | 128), false);
  Queue(channel, Buffer(secondHeader), false);
  Queue(channel, Command(callBackCmd, 2), false);
  EXPECT_EQ(Render(10), (std::vector<int16_t>{1000, 1000, 1000, 1000, 500, 500, 500, 500, 0, 0}));
  ASSERT_EQ(calls_.commands.size(), 1u);
  EXPECT_EQ(calls_.commands[0].param2, 2);
}

TEST_F(SoundChannelTest, ErrorsOfTheCalls) {
  SndChannelPtr channel = NewChannel();
  SndChannelPtr other = nullptr;
  EXPECT_EQ(SndNewChannel(&other, 1, initStereo, RecordCall), paramErr);
  EXPECT_EQ(SndNewChannel(nullptr, sampledSynth, initStereo, RecordCall), paramErr);
  EXPECT_EQ(Immediate(nullptr, Command(quietCmd)), badChannel);
  EXPECT_EQ(Queue(nullptr, Command(quietCmd), true), badChannel);
  EXPECT_EQ(SndDisposeChannel(nullptr), badChannel);
  EXPECT_EQ(SndDoImmediate(channel, nullptr), paramErr);
  const int16_t sample = 0;
  ExtSoundHeader header = HeaderFor(&sample, 1, 3);
  EXPECT_EQ(Immediate(channel, Buffer(header)), badFormat);
  header = HeaderFor(&sample, 1, 1, kRate, 12);
  // A queued block is checked by the call itself, not when its turn comes.
  EXPECT_EQ(Queue(channel, Buffer(header), false), badFormat);
  EXPECT_EQ(Immediate(channel, Command(bufferCmd)), badFormat);
  EXPECT_EQ(SndHostUseRenderedOutput(22050), paramErr);  // not while a channel exists
}

TEST_F(SoundChannelTest, FullQueueRefusesWithNoWait) {
  SndChannelPtr channel = NewChannel();
  // Nothing is rendered here, so no command leaves the queue and the 128 fill it.
  for (int i = 0; i < 128; ++i) ASSERT_EQ(Queue(channel, Command(nullCmd), true), noErr);
  EXPECT_EQ(Queue(channel, Command(nullCmd), true), queueFull);
}

TEST_F(SoundChannelTest, FullQueueWaitsForTheMixingThreadToMakeRoom) {
  SndChannelPtr channel = NewChannel();
  for (int i = 0; i < 128; ++i) Queue(channel, Command(nullCmd), true);
  // The waiting call below blocks this thread, so another one has to mix. Null commands start no
  // block, so a single frame works through all of them. If the mixer is done first, the call finds
  // room and does not wait.
  std::thread mixer([] { Render(1); });
  EXPECT_EQ(Queue(channel, Command(callBackCmd, 9), false), noErr);
  mixer.join();
  // The callback may have been queued after the mixer emptied the queue; this render runs it in
  // that case.
  Render(1);
  ASSERT_EQ(calls_.commands.size(), 1u);
  EXPECT_EQ(calls_.commands[0].param2, 9);
}

// A flush that comes while a procedure runs on the mixing thread withdraws
// that procedure's command.
std::promise<void>* gEntered = nullptr;
std::shared_future<void>* gGoOn = nullptr;
// The starting value means that no procedure has looked yet.
std::atomic<uint16_t> gWordSeen{0xFFFF};

// Reports that it is running, holds the mixing thread until the test lets go, and only then reads
// the command. A promise can be set only once, so a test may let this procedure run for one
// callback only.
void WaitThenLookAtTheWord(SndChannelPtr, SndCommand* command) {
  gEntered->set_value();
  gGoOn->wait();
  gWordSeen = command->cmd;
}

TEST_F(SoundChannelTest, FlushWithdrawsTheCallbackThatIsRunning) {
  SndChannelPtr channel = NewChannel(WaitThenLookAtTheWord);
  std::promise<void> entered, goOn;
  std::shared_future<void> goOnFuture = goOn.get_future().share();
  gEntered = &entered;
  gGoOn = &goOnFuture;
  Queue(channel, Command(callBackCmd), false);
  std::thread mixer([] { Render(1); });
  // From here the command has left the queue and is in the procedure's hands, so the flush has to
  // reach it there.
  entered.get_future().wait();
  EXPECT_EQ(Immediate(channel, Command(flushCmd)), noErr);
  // Must come before the join: the mixer cannot finish while the procedure waits.
  goOn.set_value();
  mixer.join();
  EXPECT_EQ(gWordSeen.load(), nullCmd);
}

TEST_F(SoundChannelTest, DisposeWaitsForTheRunningProcedure) {
  SndChannelPtr channel = NewChannel(WaitThenLookAtTheWord);
  Forget(channel);
  std::promise<void> entered, goOn;
  std::shared_future<void> goOnFuture = goOn.get_future().share();
  gEntered = &entered;
  gGoOn = &goOnFuture;
  // An earlier test may have left nullCmd here, which would make the last check pass without the
  // procedure having looked.
  gWordSeen = 0xFFFF;
  Queue(channel, Command(callBackCmd), false);
  std::thread mixer([] { Render(1); });
  entered.get_future().wait();
  // Runs on its own thread because it blocks until the procedure returns, which this thread has
  // yet to allow.
  std::future<OSErr> disposed = std::async(std::launch::async, [channel] { return SndDisposeChannel(channel); });
  // The disposal takes the channel out of use and flushes it at once (the
  // channel then refuses commands), then waits for the procedure to return.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  // Until the channel is refused, the disposal may not have begun, and letting the procedure go on
  // would then prove nothing. The null command serves as a harmless probe, and the deadline keeps
  // a failure from hanging the test.
  while (Immediate(channel, Command(nullCmd)) != badChannel && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::yield();
  }
  EXPECT_EQ(disposed.wait_for(std::chrono::milliseconds(20)), std::future_status::timeout);
  goOn.set_value();
  EXPECT_EQ(disposed.get(), noErr);
  mixer.join();
  EXPECT_EQ(gWordSeen.load(), nullCmd);  // disposal flushes
}

// Called on the mixing thread from inside the procedure, so this disposal cannot wait for the
// procedure to return as one from another thread does: it would wait for itself.
void DisposeMyself(SndChannelPtr channel, SndCommand*) { SndDisposeChannel(channel); }

TEST_F(SoundChannelTest, ProcedureMayDisposeItsOwnChannel) {
  SndChannelPtr channel = NewChannel(DisposeMyself);
  Forget(channel);
  Queue(channel, Command(callBackCmd), false);
  Queue(channel, Command(callBackCmd), false);  // dropped with the channel
  // The channel disappears in the middle of this render, which must still complete its four
  // frames.
  Render(4);
  EXPECT_EQ(Immediate(channel, Command(quietCmd)), badChannel);
}

}  // namespace
