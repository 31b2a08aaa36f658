/*
 * Checks how the application shares out its time and how it pauses and resumes, with a fake clock
 * and a sound output the tests render themselves. Event tests post to the main queue, call a yield
 * or a pause, and compare the log that one handler function, Record, leaves in gSeen. Others count
 * the turns of a cooperative thread or the tasks of a movie, or compare samples. The pause state,
 * the yield mask and the log are shared by the whole process, so the fixture clears the log before
 * a test and removes handlers and unpauses after it.
 */
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "CProcessUtilities.h"
#include "CSoundMixer.h"
#include "CSoundPlayer.h"
#include "CThread.h"
#include "Movies.h"
#include "SoundOutput.h"
#include "platform_test_support.h"

namespace platformtest {
namespace {

using namespace std::chrono_literals;

// One log for all recorders, so that it also shows the order of events between different targets.
std::vector<std::string> gSeen;

// Logs the kind of each event it gets, as four characters, and answers as
// told.
struct Recorder {
  std::string where;
  // Zero tells the event system that the event was taken.
  OSStatus answer = 0;
  void (*then)() = nullptr;
};

// Small kinds become decimal and the rest four characters, high byte first: 9 gives "9",
// 0x74657374 gives "test".
std::string KindName(std::uint32_t kind) {
  if (kind < 0x20202020) return std::to_string(kind);
  return {static_cast<char>(kind >> 24), static_cast<char>(kind >> 16), static_cast<char>(kind >> 8),
          static_cast<char>(kind)};
}

OSStatus Record(EventHandlerCallRef, EventRef event, void* info) {
  auto* recorder = static_cast<Recorder*>(info);
  gSeen.push_back(recorder->where + " " + KindName(GetEventKind(event)));
  // The event is logged before this runs, so events sent from inside it come later in the log.
  if (recorder->then != nullptr) recorder->then();
  return recorder->answer;
}

constexpr std::uint32_t kTest = FourCC("test");

void Post(std::uint32_t eventClass, std::uint32_t kind) {
  EventRef event = nullptr;
  CreateEvent(nullptr, eventClass, kind, 0, 0, &event);
  PostEventToQueue(GetMainEventQueue(), event, kEventPriorityStandard);
  // The queue holds its own reference to a posted event; this gives up the creator's.
  ReleaseEvent(event);
}

class ProcessTest : public FakeClockTest {
 protected:
  void SetUp() override {
    FakeClockTest::SetUp();
    gSeen.clear();
  }
  void TearDown() override {
    // Handlers hold the addresses of recorders local to the test body, which are gone by now. They
    // must be removed before the unpause, which sends a resume event if a test ended while paused.
    for (EventHandlerRef handler : handlers_) RemoveEventHandler(handler);
    CProcessUtilities::UnpauseApplication();
    FakeClockTest::TearDown();
  }
  // The recorder is kept by address, so it must outlive every event the test sends. Only a handler
  // that was installed is remembered for removal.
  void Handle(EventTargetRef target, std::vector<EventTypeSpec> types, Recorder& recorder) {
    EventHandlerRef handler = nullptr;
    ASSERT_EQ(InstallEventHandler(target, Record, static_cast<std::uint32_t>(types.size()), types.data(), &recorder,
                                  &handler),
              0);
    handlers_.push_back(handler);
  }

 private:
  std::vector<EventHandlerRef> handlers_;
};

// A cooperative thread that counts its turns.
int gTurns = 0;
bool gStop = false;

void* CountTurns(void*) {
  while (!gStop) {
    ++gTurns;
    CProcessUtilities::Yield(CProcessUtilities::kYieldThreads);
  }
  return nullptr;
}

class Counter {
 public:
  Counter() : mThread(kThreadTypeCooperative) {
    // Both globals are reset before the thread exists, so it cannot see the stop flag of an
    // earlier counter.
    gTurns = 0;
    gStop = false;
    mThread.Create(CountTurns, nullptr, 0, 0);
  }
  // A cooperative thread ends only when it gets a turn, so the destructor keeps yielding until it
  // has seen the flag and returned.
  ~Counter() {
    gStop = true;
    while (mThread.IsRunning()) YieldToAnyThread();
  }

 private:
  CThread mThread;
};

TEST_F(ProcessTest, MinimumIntervalSkipsAYieldThatComesTooSoon) {
  Counter counter;
  ASSERT_EQ(CProcessUtilities::Yield(CProcessUtilities::kYieldThreads, 0.03), 0);
  Advance(10ms);
  ASSERT_EQ(CProcessUtilities::Yield(CProcessUtilities::kYieldThreads, 0.03), 0);
  EXPECT_EQ(gTurns, 1);
  // Now 35 ms after the first yield but 25 ms after the skipped one. The turn that follows shows
  // that the 30 ms count from the last yield that ran.
  Advance(25ms);
  CProcessUtilities::Yield(CProcessUtilities::kYieldThreads, 0.03);
  EXPECT_EQ(gTurns, 2);
}

TEST_F(ProcessTest, DurationRepeatsPassesUntilItHasGone) {
  struct Ticker : MovieType {
    void Task(long) override {
      // The movie itself moves the clock, which makes the number of passes exact: after four it
      // stands at 40 ms, short of 45, so a fifth is made.
      ++tasks;
      Advance(10ms);
    }
    int tasks = 0;
  } ticker;
  qthost::AddActiveMovie(&ticker);
  CProcessUtilities::Yield(CProcessUtilities::kYieldMovies, 0, 0, 0, 0.045);
  CProcessUtilities::Yield(CProcessUtilities::kYieldMovies);
  qthost::RemoveActiveMovie(&ticker);
  EXPECT_EQ(ticker.tasks, 6);  // five passes of 10 ms for 45 ms, one for no duration
}

TEST_F(ProcessTest, ProcessMaskNarrowsEveryYield) {
  struct Movie : MovieType {
    void Task(long) override { ++tasks; }
    int tasks = 0;
  } movie;
  qthost::AddActiveMovie(&movie);
  // The first argument adds bits and the second removes them, while the result is the mask before
  // the call: 0xF here, then 0xB with the movie bit 4 gone. The second call also restores the mask
  // for later tests.
  EXPECT_EQ(CProcessUtilities::YieldMask(0, CProcessUtilities::kYieldMovies), 0xFu);
  CProcessUtilities::Yield(0xF);
  EXPECT_EQ(movie.tasks, 0);
  EXPECT_EQ(CProcessUtilities::YieldMask(CProcessUtilities::kYieldMovies, 0), 0xBu);
  CProcessUtilities::Yield(0xF);
  EXPECT_EQ(movie.tasks, 1);
  qthost::RemoveActiveMovie(&movie);
}

TEST_F(ProcessTest, EventsGoToTheDispatcherUntilOneIsNotTaken) {
  Recorder taken{"taken"};
  Handle(GetApplicationEventTarget(), {{kTest, 1}, {kTest, 3}}, taken);
  Post(kTest, 1);
  Post(kTest, 2);  // nobody takes it: the rest waits for the next yield
  Post(kTest, 3);
  CProcessUtilities::Yield(CProcessUtilities::kYieldEvents);
  EXPECT_EQ(gSeen, (std::vector<std::string>{"taken 1"}));
  // Event 2 left the queue although nobody took it; otherwise it would stop this yield too, and 3
  // would never arrive.
  CProcessUtilities::Yield(CProcessUtilities::kYieldEvents);
  EXPECT_EQ(gSeen, (std::vector<std::string>{"taken 1", "taken 3"}));
}

TEST_F(ProcessTest, PauseWaitsForActivationWhileOtherEventsStayQueued) {
  Recorder pause{"dispatcher"};
  Recorder resume{"application"};
  Recorder activate{"application", 0, [] { CProcessUtilities::UnpauseApplication(); }};
  Recorder other{"application"};
  Handle(GetEventDispatcherTarget(), {{kEventClassPause, kEventPauseApplication}}, pause);
  Handle(GetApplicationEventTarget(), {{kEventClassPause, kEventResumeApplication}}, resume);
  Handle(GetApplicationEventTarget(), {{kEventClassApplication, kEventAppActivated}}, activate);
  Handle(GetApplicationEventTarget(), {{kTest, 9}}, other);
  Post(kTest, 9);
  // Activation must be queued beforehand, since the pause keeps this thread until the handler's
  // unpause ends it. The test event is ahead of it in the queue and is passed over.
  Post(kEventClassApplication, kEventAppActivated);
  CProcessUtilities::PauseApplication(nullptr);
  EXPECT_FALSE(CProcessUtilities::IsApplicationPaused());
  EXPECT_EQ(gSeen, (std::vector<std::string>{"dispatcher Pevq", "application 1", "application Pevr"}));
  EXPECT_EQ(GetNumEventsInQueue(GetMainEventQueue()), 1u);  // the other event waits
}

TEST_F(ProcessTest, PauseThatTimesOutStaysPaused) {
  // The nested call must not send a second pause event, which would run this handler again and add
  // another line to the log.
  Recorder pause{"dispatcher", 0, [] {
                   double noWait = 0;
                   CProcessUtilities::PauseApplication(&noWait);  // already paused: returns at once
                 }};
  Handle(GetEventDispatcherTarget(), {{kEventClassPause, kEventPauseApplication}}, pause);
  double timeout = 0;
  CProcessUtilities::PauseApplication(&timeout);
  EXPECT_TRUE(CProcessUtilities::IsApplicationPaused());
  EXPECT_EQ(gSeen, (std::vector<std::string>{"dispatcher Pevq"}));
  CProcessUtilities::UnpauseApplication();
  EXPECT_FALSE(CProcessUtilities::IsApplicationPaused());
}

// A sound file's movie that plays while it is started and never ends.
struct EndlessMovie : CSoundPlayerMovie {
  bool IsValid() const override { return true; }
  std::int32_t GetTime() const override { return 0; }
  std::int32_t GetTimeScale() const override { return 600; }
  void SetTime(std::int64_t) override {}
  void Start() override { running = true; }
  void Stop() override { running = false; }
  bool IsDone() const override { return false; }
  void Task() override {}
  bool running = false;
};

// The left side of the next frames of the sound output.
std::vector<std::int16_t> Heard(size_t frames) {
  // Left and right samples alternate, so 4 frames take 8 samples and the left side is at 0, 2, 4
  // and 6.
  std::vector<std::int16_t> stereo(2 * frames);
  SndHostRender(stereo.data(), frames);
  std::vector<std::int16_t> left(frames);
  for (size_t i = 0; i < frames; ++i) left[i] = stereo[2 * i];
  return left;
}

TEST_F(ProcessTest, PauseSilencesSoundsAndUnpausePlaysThemAgain) {
  ASSERT_EQ(SndHostUseRenderedOutput(44100), 0);
  CSoundMixer mixer(1, 22050, false, 0, true);
  ASSERT_EQ(mixer.InitialiseChannels(), 0);
  // All samples are equal, so the frames heard are the same wherever in the loop the sound
  // resumes.
  std::vector<std::int16_t> tone(8, 1000);
  const SoundLoop forever{1, -1, 0, 0, 0, 0};
  ASSERT_EQ(mixer.AddWaveToChannel(0, tone.data(), tone.size() * sizeof(std::int16_t), 1, 16, 44100, nullptr, forever,
                                   nullptr, nullptr, kSMNotificationNone, nullptr, 0),
            0);
  auto movie = std::make_unique<EndlessMovie>();
  // Taken before the move, which empties the pointer; it stays valid as long as the player keeps
  // the movie.
  const EndlessMovie& played = *movie;
  CSoundPlayer player(std::move(movie));
  ASSERT_EQ(player.Play(0), 0);
  const std::vector<std::int16_t> sounding(4, 1000), silent(4, 0);
  EXPECT_EQ(Heard(4), sounding);

  // With no time to wait, the call returns still paused, and the silence can be examined.
  double timeout = 0;
  CProcessUtilities::PauseApplication(&timeout);
  EXPECT_EQ(Heard(4), silent);
  EXPECT_FALSE(player.IsPlaying());
  EXPECT_FALSE(played.running);

  CProcessUtilities::UnpauseApplication();
  EXPECT_EQ(Heard(4), sounding);
  EXPECT_TRUE(player.IsPlaying());
  EXPECT_TRUE(played.running);
  mixer.TerminateChannels();
}

TEST_F(ProcessTest, UnpauseWithoutAPauseSendsNothing) {
  Recorder resume{"application"};
  Handle(GetApplicationEventTarget(), {{kEventClassPause, kEventResumeApplication}}, resume);
  CProcessUtilities::UnpauseApplication();
  EXPECT_TRUE(gSeen.empty());
}

// The ampersand lets the script go on to delete itself without waiting for the program, and the
// quotes keep paths with spaces whole.
TEST(RelaunchTest, ScriptWaitsStartsTheProgramAndDeletesItself) {
  EXPECT_EQ(std::string(CProcessUtilities::GetRelaunchScript(3).GetUTF8()),
            "#!/bin/sh\nsleep 3\n\"$1\" &\nrm -f -- \"$0\"");
}

}  // namespace
}  // namespace platformtest
