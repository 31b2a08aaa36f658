/*
 * Loads sound files as QuickTime movies and plays one under a player, with a fake clock and
 * rendered output in place of real time and a device. Each step advances the clock, then runs the
 * event loop so that due timers fire.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <memory>

#include "CQuickTimeSoundMovie.h"
#include "CSoundPlayer.h"
#include "CarbonEvents.h"
#include "SoundOutput.h"
#include "fake_timer_clock.h"
#include "movie_fixtures.h"

namespace {

using namespace std::chrono_literals;

TEST(QuickTimeSoundMovieTest, ASoundFilePlaysToItsEndUnderThePlayer) {
  cftest::FakeTimerClock clock;
  ASSERT_EQ(SndHostUseRenderedOutput(44100), noErr);
  auto movie = std::make_unique<CQuickTimeSoundMovie>();
  ASSERT_EQ(movie->Load(CFile(CString(moviefixtures::PathOf("tone.wav").c_str()), kCFURLPOSIXPathStyle)), noErr);
  {
    // The inner scope destroys the player, and the movie it owns, before the output is switched
    // back to the device.
    CSoundPlayer player(std::move(movie));
    ASSERT_EQ(player.Play(500), 0);
    cftest::FakeTimerClock::Advance(1s);
    RunCurrentEventLoop(kEventDurationNoWait);
    EXPECT_TRUE(player.IsPlaying());
    // Started at 500 ms, plus one second on the fake clock.
    EXPECT_EQ(player.GetPosition(), 1500);
    cftest::FakeTimerClock::Advance(1s);
    RunCurrentEventLoop(kEventDurationNoWait);
    EXPECT_FALSE(player.IsPlaying());
  }
  SndHostUseDeviceOutput();
}

TEST(QuickTimeSoundMovieTest, AMissingFileLeavesNoMovie) {
  CQuickTimeSoundMovie movie;
  EXPECT_EQ(movie.Load(CFile(CString("/nonexistent/tone.wav"), kCFURLPOSIXPathStyle)), fnfErr);
  EXPECT_FALSE(movie.IsValid());
}

}  // namespace
