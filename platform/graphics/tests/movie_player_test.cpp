/*
 * Checks the movie holder and the player built on it: loading, timing, pausing and the message at
 * the end of a movie. Movies and timers read the shared gNow, so positions can be compared exactly
 * and no test really waits. Advance moves that clock and then runs the event loop, which lets the
 * player's timer task notice the end and tell its listeners. The clock and the sound output are
 * set for the whole process, so the fixture installs them before each test and undoes them
 * afterwards.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "CMoviePlayer.h"
#include "CMsgListener.h"
#include "CQuickTimeMovie.h"
#include "CSessionManager.h"
#include "CSystemUtilities.h"
#include "Movies.h"
#include "SoundOutput.h"
#include "cf_time.h"
#include "movie_fixtures.h"

namespace {

constexpr OSStatus kNoMovieLoaded = -2010;
constexpr unsigned long kWaveType = 0x57415645;  // 'WAVE'
constexpr unsigned long kTextType = 0x54455854;  // 'TEXT'

cfhost::Clock::time_point gNow;
cfhost::Clock::time_point FakeNow() { return gNow; }

CFile FixtureFile(const std::string& name) {
  return CFile(CString(moviefixtures::PathOf(name).c_str()), kCFURLPOSIXPathStyle);
}

// Movies, timers and the event loop run on a clock the test moves; sound
// goes to an output that nobody listens to.
class MoviesOnAFakeClock : public ::testing::Test {
 protected:
  void SetUp() override {
    gNow = cfhost::Clock::time_point{} + std::chrono::hours(1);
    cfhost::SetTimeSource(FakeNow);
    SndHostUseRenderedOutput(44100);
  }
  void TearDown() override {
    SndHostUseDeviceOutput();
    cfhost::SetTimeSource(nullptr);
  }

  // Moves the clock and runs the event loop once, so due timers fire.
  static void Advance(double seconds) {
    // The clock has to move before the event loop runs, or the loop would find no timer due.
    gNow += std::chrono::duration_cast<cfhost::Clock::duration>(std::chrono::duration<double>(seconds));
    RunCurrentEventLoop(kEventDurationNoWait);
  }
};

using QuickTimeMovieTest = MoviesOnAFakeClock;
using MoviePlayerTest = MoviesOnAFakeClock;

// Holders are counted: the first one enters QuickTime, the second raises the count to 2, and only
// the end of the last one leaves it. Bit 0 of mActiveSessions follows that state.
TEST_F(QuickTimeMovieTest, HoldersShareOneQuickTimeSession) {
  EXPECT_FALSE(qthost::IsMoviesEntered());
  {
    CQuickTimeMovie first;
    EXPECT_TRUE(qthost::IsMoviesEntered());
    EXPECT_EQ(CSessionManager::mActiveSessions & 1, 1u);
    {
      CQuickTimeMovie second;
      EXPECT_EQ(CSessionManager::mSessionsQuickTime, 2);
    }
    EXPECT_TRUE(qthost::IsMoviesEntered());
  }
  EXPECT_FALSE(qthost::IsMoviesEntered());
  EXPECT_EQ(CSessionManager::mActiveSessions & 1, 0u);
  CSessionManager::EnterSession(2);  // no other session is counted
  EXPECT_FALSE(qthost::IsMoviesEntered());
}

TEST_F(QuickTimeMovieTest, LoadsFromFileMemoryCopyAndImporter) {
  const std::vector<std::uint8_t> bytes = moviefixtures::BytesOf("colours.avi");
  const CString name("colours.avi");
  CQuickTimeMovie movie;
  struct Way {
    const char* what;
    std::function<OSErr()> load;
    // True when GetData returns the caller's own pointer. Those bytes then have to stay alive and
    // unchanged while the movie is loaded.
    bool readsCallersBytes;
  };
  CFile file = FixtureFile("colours.avi");
  const Way ways[] = {
      {"file", [&] { return movie.Load(file); }, false},
      {"memory", [&] { return movie.Load(bytes.data(), bytes.size(), name, true); },
       !CSystemUtilities::HasQuickTime5()},
      {"in place", [&] { return movie.CreateMovieFromData(bytes.data(), bytes.size(), name); }, true},
      {"copy", [&] { return movie.CreateMovieFromHandle(bytes.data(), bytes.size(), name); }, false},
      {"import file", [&] { return movie.ImportTrackFromFile(file, 0x56665720); }, false},  // 'VfW '
  };
  // All the ways run through one holder, so each pass also shows that Unload leaves it ready for
  // another load.
  for (const Way& way : ways) {
    SCOPED_TRACE(way.what);
    ASSERT_EQ(way.load(), noErr);
    EXPECT_TRUE(movie.IsValid());
    EXPECT_EQ(movie.GetMovieNumberOfFrames(), 20);
    EXPECT_NEAR(movie.GetMovieDurationMS(), 2000, 100);
    EXPECT_EQ(movie.GetMovieStartTime(), 0);
    EXPECT_EQ(movie.GetMovieEndTime(), GetMovieDuration(movie.GetMovie()));
    // Comparing addresses tells a movie that reads the caller's memory from one with a copy.
    // Loading from memory differs here with the QuickTime version.
    EXPECT_EQ(movie.GetData() == bytes.data(), way.readsCallersBytes);
    movie.Unload();
    EXPECT_FALSE(movie.IsValid());
    EXPECT_EQ(movie.GetData(), nullptr);
  }
  const std::vector<std::uint8_t> wave = moviefixtures::BytesOf("tone.wav");
  ASSERT_EQ(movie.ImportTrackFromData(wave.data(), wave.size(), kWaveType), noErr);
  // A sound has a duration but no pictures, so it counts no frames.
  EXPECT_EQ(movie.GetMovieNumberOfFrames(), 0);
  EXPECT_NEAR(movie.GetMovieDurationMS(), 2000, 20);
}

TEST_F(QuickTimeMovieTest, ErrorsLeaveTheHolderEmpty) {
  CQuickTimeMovie movie;
  // Bytes in no movie format, given under a movie's name below: the load has to fail on the
  // content although the extension fits.
  const std::string noise(2000, 'x');
  CFile missing(CString("/nonexistent/movie.mov"), kCFURLPOSIXPathStyle);
  CFile wave = FixtureFile("tone.wav");
  EXPECT_EQ(movie.Load(missing), fnfErr);
  EXPECT_EQ(movie.Load(noise.data(), noise.size(), CString("noise.mov"), false), noMovieFound);
  // The file itself is a good wave and only the requested type does not fit, which gives another
  // error than unreadable data does.
  EXPECT_EQ(movie.ImportTrackFromFile(wave, kTextType), memFullErr);
  EXPECT_EQ(movie.ImportTrackFromData(noise.data(), noise.size(), kWaveType), noMovieFound);
  EXPECT_FALSE(movie.IsValid());
  EXPECT_EQ(movie.GetMovieNumberOfFrames(), 0);
  EXPECT_EQ(movie.GetMovieDurationMS(), 0);
}

TEST_F(MoviePlayerTest, WithoutAMovieNothingPlays) {
  CMoviePlayer player;
  EXPECT_EQ(player.SetSource(CFile(CString("/nonexistent/movie.mov"), kCFURLPOSIXPathStyle)), fnfErr);
  EXPECT_FALSE(player.GetMovie().IsValid());
  // Calls that need a movie report its absence, while Stop further down succeeds, since nothing is
  // playing and there is nothing left to do.
  EXPECT_EQ(player.Play(0), kNoMovieLoaded);
  EXPECT_EQ(player.Pause(), kNoMovieLoaded);
  EXPECT_EQ(player.Resume(), kNoMovieLoaded);
  EXPECT_EQ(player.SetPosition(10), kNoMovieLoaded);
  EXPECT_EQ(player.Stop(), 0);
  EXPECT_EQ(player.GetPosition(), 0);
  EXPECT_EQ(player.GetDuration(), 0);
  EXPECT_FALSE(player.IsInstalled());
}

TEST_F(MoviePlayerTest, PlaysUnderATimerTaskAndStops) {
  CMoviePlayer player;
  EXPECT_EQ(player.GetTimerInterval(), CSystemUtilities::IsRunningOnX() ? 0.5 : 0.1);
  ASSERT_EQ(player.SetSource(FixtureFile("colours.mp4")), noErr);
  EXPECT_EQ(player.GetFrameCount(), 20);
  EXPECT_NEAR(player.GetDuration(), 2000, 100);
  EXPECT_EQ(player.Stop(), 0);  // not playing: nothing to do
  ASSERT_EQ(player.Play(500), 0);
  EXPECT_TRUE(player.IsPlaying());
  EXPECT_TRUE(player.IsInstalled());
  Advance(0.25);
  // Positions are in milliseconds: a start at 500 plus 0.25 s gives 750. The fake clock makes an
  // exact comparison possible.
  EXPECT_EQ(player.GetPosition(), 750);
  EXPECT_EQ(player.Stop(), 0);
  EXPECT_FALSE(player.IsPlaying());
  EXPECT_FALSE(player.IsInstalled());
  // A second passes after the stop, and the position must not follow it.
  Advance(1);
  EXPECT_EQ(player.GetPosition(), 750);
}

TEST_F(MoviePlayerTest, PauseKeepsThePositionForResume) {
  CMoviePlayer player;
  ASSERT_EQ(player.SetSource(FixtureFile("tone.wav")), noErr);
  ASSERT_EQ(player.SetPosition(300), 0);
  // Pausing a player that is not playing still succeeds, and the Resume after it starts from the
  // 300 set above.
  ASSERT_EQ(player.Pause(), 0);  // while stopped
  ASSERT_EQ(player.Resume(), 0);
  EXPECT_EQ(player.GetPosition(), 300);
  Advance(0.2);
  ASSERT_EQ(player.Pause(), 0);  // while playing
  EXPECT_FALSE(player.IsPlaying());
  Advance(1);
  ASSERT_EQ(player.Resume(), 0);
  // 300 plus the 0.2 s played makes 500. The second spent in the pause is not counted.
  EXPECT_EQ(player.GetPosition(), 500);
}

TEST_F(MoviePlayerTest, WithoutATimerTheMovieAdvancesOnlyWhereMoviesGetTime) {
  CMoviePlayer player;
  // With this option Play succeeds but installs no timer task, so giving the movie time is left to
  // the application.
  player.SetOptions(CMoviePlayer::kOptionRunsNoTimer);
  ASSERT_EQ(player.SetSource(FixtureFile("tone.wav")), noErr);
  ASSERT_EQ(player.Play(0), 0);
  EXPECT_FALSE(player.IsInstalled());
  EXPECT_EQ(player.Stop(), 0);
}

// Records the end messages; may destroy the player when one comes.
struct EndListener : CMsgListener {
  void DoMessage(unsigned long message, void* parameter) override {
    seen.push_back(message);
    if (message != kMoviePlayerEndMessage) return;  // a player going away says so too
    // This has to be read before the reset below, which may destroy the player that parameter
    // points to.
    inNotification = static_cast<CMoviePlayer*>(parameter)->IsInEndNotification();
    // Destroying the player sends another message into DoMessage, which returns above because it
    // is not the end message. Nothing may use parameter after this line.
    if (owned) owned.reset();
  }
  std::vector<unsigned long> seen;
  bool inNotification = false;
  // Set by a test that wants the player destroyed inside its own notification, and left empty by
  // the others.
  std::unique_ptr<CMoviePlayer> owned;
};

TEST_F(MoviePlayerTest, TellsItsListenersWhenTheMovieEnds) {
  CMoviePlayer player;
  EndListener listener;
  player.AddListener(&listener);
  ASSERT_EQ(player.SetSource(FixtureFile("colours.avi")), noErr);
  ASSERT_EQ(player.Play(1000), 0);
  // From 1000 the first step reaches 1600, short of the end near 2000, and the second reaches
  // 2200, past it.
  Advance(0.6);
  EXPECT_TRUE(listener.seen.empty());
  Advance(0.6);
  EXPECT_EQ(listener.seen, std::vector<unsigned long>{kMoviePlayerEndMessage});
  EXPECT_TRUE(listener.inNotification);
  // The flag holds during the notification only and must be down again once the listeners have
  // been told.
  EXPECT_FALSE(player.IsInEndNotification());
  // Playing again after the end has to arm the message anew: 1500 plus one second passes the end
  // once more.
  ASSERT_EQ(player.Play(1500), 0);
  Advance(1);
  EXPECT_EQ(listener.seen.size(), 2u);
}

TEST_F(MoviePlayerTest, AListenerMayDestroyThePlayerAtTheEnd) {
  EndListener listener;
  listener.owned = std::make_unique<CMoviePlayer>();
  listener.owned->AddListener(&listener);
  const std::vector<std::uint8_t> wave = moviefixtures::BytesOf("tone.wav");
  ASSERT_EQ(listener.owned->SetSource(wave.data(), wave.size(), CString("tone.wav")), noErr);
  ASSERT_EQ(listener.owned->Play(1900), 0);
  Advance(0.5);
  ASSERT_FALSE(listener.seen.empty());
  // Only the first message is compared, because the player's destruction adds another one to the
  // list.
  EXPECT_EQ(listener.seen.front(), kMoviePlayerEndMessage);
  EXPECT_EQ(listener.owned, nullptr);
}

TEST_F(MoviePlayerTest, PauseAllStopsThePlayingAndResumeAllGoesOn) {
  // One player that plays, one with a movie at rest and one without a movie, which must not make
  // the calls for all players fail.
  CMoviePlayer playing, stopped, empty;
  ASSERT_EQ(playing.SetSource(FixtureFile("tone.wav")), noErr);
  ASSERT_EQ(stopped.SetSource(FixtureFile("tone.aiff")), noErr);
  ASSERT_EQ(playing.Play(200), 0);
  Advance(0.1);
  EXPECT_EQ(CMoviePlayer::PauseAllPlayers(), 0);
  EXPECT_FALSE(playing.IsPlaying());
  EXPECT_FALSE(playing.IsInstalled());
  Advance(1);
  // The second call finds nothing playing, yet it must not forget which player the first one
  // stopped, or ResumeAllPlayers would start nothing.
  EXPECT_EQ(CMoviePlayer::PauseAllPlayers(), 0) << "a second pause changes nothing";
  EXPECT_EQ(CMoviePlayer::ResumeAllPlayers(), 0);
  EXPECT_TRUE(playing.IsPlaying());
  EXPECT_FALSE(stopped.IsPlaying());
  // 200 plus the 0.1 s played makes 300, so the second spent paused is left out.
  EXPECT_EQ(playing.GetPosition(), 300);
}

TEST_F(MoviePlayerTest, APlayerStartedAgainAfterAPauseAllIsPausedByTheNext) {
  CMoviePlayer player;
  ASSERT_EQ(player.SetSource(FixtureFile("tone.wav")), noErr);
  ASSERT_EQ(player.Play(100), 0);
  EXPECT_EQ(CMoviePlayer::PauseAllPlayers(), 0);
  // The player still counts as paused by the call above until it is started here. If that mark
  // stayed, the next pause could pass over it and leave it playing.
  ASSERT_EQ(player.Play(400), 0);  // the application plays it itself
  EXPECT_EQ(CMoviePlayer::PauseAllPlayers(), 0);
  EXPECT_FALSE(player.IsPlaying());
  EXPECT_EQ(CMoviePlayer::ResumeAllPlayers(), 0);
  EXPECT_TRUE(player.IsPlaying());
  // No time passes in this test, so the position is the 400 of the second Play and not the 100 of
  // the first.
  EXPECT_EQ(player.GetPosition(), 400);
}

}  // namespace
