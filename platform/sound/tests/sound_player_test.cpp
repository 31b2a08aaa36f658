/*
 * Tests a player that drives a movie, and the conversion between linear volumes and attenuations.
 * The movie is a scripted one that reads and writes a State held by the test, so a test sets the
 * time or validity there and sees what the player did to it. The player's task is run either
 * directly through DoTask or by turning the event loop, with a fake clock where the interval
 * matters. PauseAllPlayers, ResumeAllPlayers and the player list are static and shared by all
 * players of the program.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <memory>

#include "CSoundPlayer.h"
#include "CSoundUtilities.h"
#include "CarbonEvents.h"
#include "fake_timer_clock.h"

namespace {

using namespace std::chrono_literals;

// A movie whose time moves only when the test says so.
struct ScriptedMovie : CSoundPlayerMovie {
  // Kept outside the movie because the player takes ownership of the movie itself. The defaults
  // describe a valid, stopped movie of ten seconds: 6000 units at 600 a second.
  struct State {
    bool valid = true;
    int32_t time = 0;
    int32_t scale = 600;
    int32_t duration = 6000;
    bool running = false;
    int tasks = 0;
  };
  // Only a reference is kept, so the State must be declared before the player and outlive it.
  explicit ScriptedMovie(State& state) : state(state) {}
  bool IsValid() const override { return state.valid; }
  int32_t GetTime() const override { return state.time; }
  int32_t GetTimeScale() const override { return state.scale; }
  void SetTime(int64_t time) override { state.time = static_cast<int32_t>(time); }
  void Start() override { state.running = true; }
  void Stop() override { state.running = false; }
  bool IsDone() const override { return state.time >= state.duration; }
  void Task() override { ++state.tasks; }
  State& state;
};

// Hands the base class a scripted movie, and makes DoTask public so that a test can run the task
// without the event loop.
class TestPlayer : public CSoundPlayer {
 public:
  explicit TestPlayer(ScriptedMovie::State& state) : CSoundPlayer(std::make_unique<ScriptedMovie>(state)) {}
  using CSoundPlayer::DoTask;
};

TEST(SoundPlayerTest, PositionsConvertBetweenMillisecondsAndMovieTime) {
  ScriptedMovie::State state;
  TestPlayer player(state);
  EXPECT_EQ(player.SetPosition(2500), 0);
  // 2500 ms × 600 units a second / 1000 = 1500 units.
  EXPECT_EQ(state.time, 1500);
  EXPECT_EQ(player.GetPosition(), 2500);
  state.scale = 44100;  // a sound timed by its sample rate, far in
  // 200,000 × 44,100 is 8,820,000,000, which does not fit in 32 bits, although the result after
  // the division by 1000 does. The way back multiplies 8,820,000 by 1000 and passes the limit as
  // well, so both directions need a wider intermediate value.
  EXPECT_EQ(player.SetPosition(200000), 0);
  EXPECT_EQ(state.time, 8820000);
  EXPECT_EQ(player.GetPosition(), 200000);
}

TEST(SoundPlayerTest, WithoutAMovieCallsFail) {
  ScriptedMovie::State state;
  state.valid = false;
  TestPlayer player(state);
  // The position has no room for an error and reads as 0, whereas the calls that act on the movie
  // return the error code.
  EXPECT_EQ(player.GetPosition(), 0);
  EXPECT_EQ(player.SetPosition(10), -2010);
  EXPECT_EQ(player.Play(0), -2010);
  EXPECT_FALSE(player.IsPlaying());
}

TEST(SoundPlayerTest, PlayStartsFromThePositionAndTheTaskStopsAtTheEnd) {
  ScriptedMovie::State state;
  TestPlayer player(state);
  EXPECT_EQ(player.Play(1000), 0);
  EXPECT_EQ(state.time, 600);
  EXPECT_TRUE(state.running);
  EXPECT_TRUE(player.IsPlaying());
  player.DoTask();
  EXPECT_EQ(state.tasks, 1);
  EXPECT_TRUE(player.IsPlaying());
  // The player does not notice the end by itself. It finds it in the next task, which then stops
  // the movie.
  state.time = state.duration;
  player.DoTask();
  EXPECT_FALSE(player.IsPlaying());
  EXPECT_FALSE(state.running);
}

// The player's task runs on the main event loop at the update interval
// from the moment it plays, and ends with the movie.
TEST(SoundPlayerTest, TaskRunsOnTheEventLoopUntilTheMovieEnds) {
  cftest::FakeTimerClock clock;
  // Runs the timers that are due and returns without waiting, so the fake clock alone decides what
  // fires.
  auto turn = [] { RunCurrentEventLoop(kEventDurationNoWait); };
  ScriptedMovie::State state;
  TestPlayer player(state);
  ASSERT_EQ(player.Play(0), 0);
  // The first task is due as soon as the player plays, without an interval before it.
  turn();
  EXPECT_EQ(state.tasks, 1);
  cftest::FakeTimerClock::Advance(200ms);
  turn();
  // The interval is 250 ms: after 200 ms nothing may run, and the 50 ms that follow make the
  // second task due.
  EXPECT_EQ(state.tasks, 1);
  cftest::FakeTimerClock::Advance(50ms);
  turn();
  EXPECT_EQ(state.tasks, 2);
  state.time = state.duration;
  cftest::FakeTimerClock::Advance(250ms);
  turn();
  // The task that finds the end still serves the movie once, so the count reaches 3. It then ends
  // its own timer, and a whole second later the count is the same.
  EXPECT_EQ(state.tasks, 3);
  EXPECT_FALSE(player.IsPlaying());
  EXPECT_FALSE(state.running);
  cftest::FakeTimerClock::Advance(1s);
  turn();
  EXPECT_EQ(state.tasks, 3);
}

TEST(SoundPlayerTest, PauseAllAndResumeAllContinueWhereThePlayerWas) {
  ScriptedMovie::State playing, finished, idle;
  TestPlayer first(playing), second(finished), third(idle);
  first.Play(0);
  second.Play(0);
  // No task has run since, so this player has not yet seen its end. The pause and resume must not
  // start it again.
  finished.time = finished.duration;  // played to its end
  playing.time = 1200;

  EXPECT_EQ(CSoundPlayer::PauseAllPlayers(), 0);
  EXPECT_EQ(CSoundPlayer::PauseAllPlayers(), 0);  // a second pause changes nothing
  EXPECT_FALSE(playing.running);
  EXPECT_FALSE(first.IsPlaying());
  // A task is normally due on the first turn after Play, so a count of 0 shows that the pause
  // cancelled it.
  RunCurrentEventLoop(kEventDurationNoWait);
  EXPECT_EQ(playing.tasks, 0);  // its task went with the pause
  playing.time = 0;             // whatever the movie does meanwhile

  EXPECT_EQ(CSoundPlayer::ResumeAllPlayers(), 0);
  EXPECT_TRUE(first.IsPlaying());
  EXPECT_TRUE(playing.running);
  RunCurrentEventLoop(kEventDurationNoWait);
  EXPECT_EQ(playing.tasks, 1);
  // The resume goes back to the time noted at the pause, 1200, and not to the 0 that the movie
  // shows now.
  EXPECT_EQ(first.GetPosition(), 2000);  // 1200 / 600 s
  EXPECT_FALSE(second.IsPlaying());
  EXPECT_FALSE(third.IsPlaying());
}

TEST(SoundPlayerTest, ResumeAllReportsAPlayerThatLostItsMovie) {
  ScriptedMovie::State state;
  TestPlayer player(state);
  player.Play(0);
  CSoundPlayer::PauseAllPlayers();
  // The movie is lost between pause and resume. The player was playing when paused, so the resume
  // has to use the movie and passes the error on.
  state.valid = false;
  EXPECT_EQ(CSoundPlayer::ResumeAllPlayers(), -2010);
}

TEST(SoundPlayerTest, PlayersLeaveTheListWhenDestroyed) {
  // Compared with a count taken beforehand, because the list belongs to the whole program and need
  // not be empty. A new player joins at its end.
  const size_t before = CSoundPlayer::GetPlayerList().size();
  {
    ScriptedMovie::State state;
    TestPlayer player(state);
    EXPECT_EQ(CSoundPlayer::GetPlayerList().size(), before + 1);
    EXPECT_EQ(CSoundPlayer::GetPlayerList().back(), &player);
  }
  EXPECT_EQ(CSoundPlayer::GetPlayerList().size(), before);
}

struct LinearCase {
  float volume;
  long attenuation;
};

// 0.1f lies a hair above a tenth, so it truncates to -3499; the volume
// table's tenth (10 × 0.01f) lies a hair below and gives -3500.
class VolumeToAttenuationTest : public ::testing::TestWithParam<LinearCase> {};

TEST_P(VolumeToAttenuationTest, Converts) {
  EXPECT_EQ(CSoundUtilities::ConvertVolumeSMToDS(GetParam().volume), GetParam().attenuation);
}

INSTANTIATE_TEST_SUITE_P(Volumes, VolumeToAttenuationTest,
                         ::testing::Values(LinearCase{1.0f, 0}, LinearCase{0.5f, -1053}, LinearCase{0.1f, -3499}, LinearCase{10 * 0.01f, -3500},
                                           LinearCase{0.01f, -7000}, LinearCase{0.0001f, -14000},
                                           LinearCase{0.00009f, -10000}, LinearCase{0.0f, -10000},
                                           LinearCase{-1.0f, -10000}));

struct AttenuationCase {
  long attenuation;
  float volume;
};

class AttenuationToVolumeTest : public ::testing::TestWithParam<AttenuationCase> {};

// The result is the first hundredth whose own attenuation is not below the one given. The entries
// 0.45 and 0.46 lie at -1213 and -1180, so -1200 steps up to 0.46.
TEST_P(AttenuationToVolumeTest, StepsToTheNextTableEntry) {
  EXPECT_FLOAT_EQ(CSoundUtilities::ConvertVolumeDSToSM(GetParam().attenuation), GetParam().volume);
}

// The pairs around an entry pin down the step: -7000 is still 0.01, while -6999 is already 0.02.
// From -10000 down the volume is 0, and above 0 it stays at 1.
INSTANTIATE_TEST_SUITE_P(Attenuations, AttenuationToVolumeTest,
                         ::testing::Values(AttenuationCase{-20000, 0.0f}, AttenuationCase{-10000, 0.0f},
                                           AttenuationCase{-9999, 0.01f}, AttenuationCase{-7000, 0.01f},
                                           AttenuationCase{-6999, 0.02f}, AttenuationCase{-5946, 0.02f},
                                           AttenuationCase{-5330, 0.03f}, AttenuationCase{-3500, 0.1f},
                                           AttenuationCase{-2107, 0.25f}, AttenuationCase{-1200, 0.46f},
                                           AttenuationCase{-1053, 0.5f}, AttenuationCase{-437, 0.75f},
                                           AttenuationCase{-160, 0.9f}, AttenuationCase{-15, 0.99f},
                                           AttenuationCase{-14, 1.0f}, AttenuationCase{0, 1.0f},
                                           AttenuationCase{500, 1.0f}));

}  // namespace
