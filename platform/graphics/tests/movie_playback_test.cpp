/*
 * Plays short movies into an offscreen window and judges the playback by the pixels it leaves
 * there, through QuickDraw and through OpenGL. Time stands still unless a test moves gNow, so in
 * most tests the keep-playing callback drives the movie: each call samples the chosen points into
 * the shared gWatch and then steps the clock. The fixture has to install the clock, the sound
 * output and the watch before a movie is played, and a test sets its points before the playback
 * starts. The last test uses a player instead, whose timer fires when the test runs the event
 * loop.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "CMoviePlayer.h"
#include "CQuickTimeUtilities.h"
#include "HostInput.h"
#include "SoundOutput.h"
#include "cf_time.h"
#include "gl_test_support.h"
#include "movie_fixtures.h"

namespace {

cfhost::Clock::time_point gNow;
cfhost::Clock::time_point FakeNow() { return gNow; }

// Moves the clock and nothing more: a test that waits for timers or callbacks still has to run the
// event loop or call MoviesTask. The cast cuts the seconds to whole clock ticks.
void Advance(double seconds) {
  gNow += std::chrono::duration_cast<cfhost::Clock::duration>(std::chrono::duration<double>(seconds));
}

// The bounds leave room for the small colour errors of lossy video, while IsBlack below wants
// exact zeros and ignores alpha.
bool IsRed(std::uint32_t argb) { return (argb >> 16 & 0xFF) > 200 && (argb >> 8 & 0xFF) < 60 && (argb & 0xFF) < 60; }
bool IsBlue(std::uint32_t argb) { return (argb >> 16 & 0xFF) < 60 && (argb >> 8 & 0xFF) < 60 && (argb & 0xFF) > 200; }
bool IsBlack(std::uint32_t argb) { return (argb & 0xFFFFFF) == 0; }

CFile FixtureFile(const std::string& name) {
  return CFile(CString(moviefixtures::PathOf(name).c_str()), kCFURLPOSIXPathStyle);
}

// What the keep-playing test saw at each pass of the playback loop: it
// moves the clock on by a tenth of a second and reads a few pixels.
struct Watch {
  // Set by the fixture to read its canvas, so that the callback needs no access to the fixture
  // itself.
  std::function<std::uint32_t(int, int)> pixel;
  // The order matters: Saw and AlwaysSaw take an index into this list, and each entry of seen
  // keeps the same order.
  std::vector<std::pair<int, int>> points;
  std::vector<std::vector<std::uint32_t>> seen;  // per pass, a pixel per point
  int passes = 0;
};
// The keep-playing callback takes no arguments, so it reaches its data through this pointer, which
// is set between SetUp and TearDown.
Watch* gWatch = nullptr;

bool WatchAndGoOn() {
  ++gWatch->passes;
  // The pixels are read before the clock moves, so each entry shows what was drawn for the time
  // already reached. Returning true asks for the playback to go on.
  std::vector<std::uint32_t> pixels;
  for (auto [x, y] : gWatch->points) pixels.push_back(gWatch->pixel(x, y));
  gWatch->seen.push_back(pixels);
  Advance(0.1);
  return true;
}

// A window over a 32-bit world of 128 × 96 pixels; movies play on a fake
// clock, their sound to an output nobody listens to.
class MoviePlaybackTest : public gltest::OpenGLTest {
 protected:
  void SetUp() override {
    gltest::OpenGLTest::SetUp();
    gNow = cfhost::Clock::time_point{} + std::chrono::hours(1);
    cfhost::SetTimeSource(FakeNow);
    SndHostUseRenderedOutput(44100);
    watch_.pixel = [this](int x, int y) { return canvas_.Pixel(x, y); };
    gWatch = &watch_;
  }
  // Clock, input and sound output belong to the whole process. A key left down or a click left
  // waiting would otherwise end a playback in a later test.
  void TearDown() override {
    gWatch = nullptr;
    carbonhost::ResetInputState();
    SndHostUseDeviceOutput();
    cfhost::SetTimeSource(nullptr);
    gltest::OpenGLTest::TearDown();
  }

  // Whether some pass saw the colour at the point.
  bool Saw(std::size_t point, bool (*colour)(std::uint32_t)) const {
    for (const auto& pixels : watch_.seen) {
      if (colour(pixels[point])) return true;
    }
    return false;
  }
  // With no passes recorded this is true, so the tests that use it also check Saw at another
  // point, which needs at least one pass.
  bool AlwaysSaw(std::size_t point, bool (*colour)(std::uint32_t)) const {
    for (const auto& pixels : watch_.seen) {
      if (!colour(pixels[point])) return false;
    }
    return true;
  }

  // A Rect lists top, left, bottom, right, so this is 128 wide and 96 high, the reverse of the
  // canvas's order.
  static constexpr Rect kWindowRect{0, 0, 96, 128};
  gltest::Canvas canvas_{128, 96};
  Watch watch_;
};

TEST_F(MoviePlaybackTest, QuickDrawPlaysToTheEndFillingTheWindow) {
  CQuickTimeMovie movie;
  ASSERT_EQ(movie.Load(FixtureFile("colours.avi")), noErr);
  watch_.points = {{0, 0}, {127, 95}, {64, 48}};
  CQuickTimeUtilities::PlayMovie(movie.GetMovie(), canvas_.Window(), kWindowRect, false, WatchAndGoOn, nullptr);
  EXPECT_TRUE(IsMovieDone(movie.GetMovie()));
  // The movie lasts about two seconds and each pass adds a tenth, which makes about 20 passes.
  EXPECT_NEAR(watch_.passes, 20, 2);
  for (std::size_t point = 0; point < 3; ++point) {
    EXPECT_TRUE(Saw(point, IsRed)) << point;
    EXPECT_TRUE(Saw(point, IsBlue)) << point;
  }
  EXPECT_TRUE(IsBlack(canvas_.Pixel(64, 48)));  // painted black at the end
}

// The movie is 64 × 48, so in 128 × 96 it starts at column (128 - 64) / 2 = 32 and row (96 - 48) /
// 2 = 24. Its last column is 95, and columns 31 and 96 and row 23 have to stay black.
TEST_F(MoviePlaybackTest, WithoutScalingUpASmallMovieIsCentred) {
  CQuickTimeMovie movie;
  ASSERT_EQ(movie.Load(FixtureFile("colours.mp4")), noErr);
  // Left of the box, its first and last column, right of it.
  watch_.points = {{31, 48}, {32, 48}, {95, 48}, {96, 48}, {64, 23}, {64, 24}};
  CQuickTimeUtilities::PlayMovie(movie.GetMovie(), canvas_.Window(), kWindowRect, true, WatchAndGoOn, nullptr);
  EXPECT_TRUE(AlwaysSaw(0, IsBlack));
  EXPECT_TRUE(Saw(1, IsRed));
  EXPECT_TRUE(Saw(2, IsBlue));
  EXPECT_TRUE(AlwaysSaw(3, IsBlack));
  EXPECT_TRUE(AlwaysSaw(4, IsBlack));
  EXPECT_TRUE(Saw(5, IsRed));
}

TEST_F(MoviePlaybackTest, ASmallerRectangleIsCentredInThePort) {
  CQuickTimeMovie movie;
  ASSERT_EQ(movie.Load(FixtureFile("colours.mov")), noErr);
  const Rect small{10, 10, 34, 42};  // 32 × 24: the movie shrinks to it
  // Only the size of the rectangle counts, not its place at (10, 10). Centred, it covers columns
  // 48 to 79 and rows 36 to 59, and the points lie just inside and just outside two of its
  // corners.
  watch_.points = {{47, 35}, {48, 36}, {79, 59}, {80, 60}};
  CQuickTimeUtilities::PlayMovie(movie.GetMovie(), canvas_.Window(), small, false, WatchAndGoOn, nullptr);
  EXPECT_TRUE(AlwaysSaw(0, IsBlack));
  EXPECT_TRUE(Saw(1, IsRed));
  EXPECT_TRUE(Saw(2, IsRed));
  EXPECT_TRUE(AlwaysSaw(3, IsBlack));
}

TEST_F(MoviePlaybackTest, AKeyOrAClickEndsIt) {
  CQuickTimeMovie movie;
  ASSERT_EQ(movie.Load(FixtureFile("colours.avi")), noErr);
  carbonhost::TranslateKeyInput({carbonhost::KeyAction::kDown, 49});
  // False means stop, as the keep-playing argument of PlayMovie expects. The key is still held
  // down, so the playback that follows ends as well.
  EXPECT_FALSE(CQuickTimeUtilities::StopMovieOnMouseOrKeyboard());
  // This callback does not move the clock, so the movie cannot reach its end and the held key is
  // what stops it.
  CQuickTimeUtilities::PlayMovie(movie.GetMovie(), canvas_.Window(), kWindowRect, false,
                                 CQuickTimeUtilities::StopMovieOnMouseOrKeyboard, nullptr);
  EXPECT_FALSE(IsMovieDone(movie.GetMovie()));
  carbonhost::TranslateKeyInput({carbonhost::KeyAction::kUp, 49});
  EXPECT_TRUE(CQuickTimeUtilities::StopMovieOnMouseOrKeyboard());
  carbonhost::TranslateMouseInput({carbonhost::MouseAction::kDown, CGPoint{1, 1}, CGPoint{}});
  EXPECT_FALSE(CQuickTimeUtilities::StopMovieOnMouseOrKeyboard());
  // The click waiting in the queue is discarded with the playback.
  CQuickTimeUtilities::PlayMovie(movie.GetMovie(), canvas_.Window(), kWindowRect, false,
                                 CQuickTimeUtilities::StopMovieOnMouseOrKeyboard, nullptr);
  EventRef event = nullptr;
  const EventTypeSpec mouseDown{kEventClassMouse, kEventMouseDown};
  // Any result but noErr means that no mouse-down was left. With no wait, the call returns at
  // once.
  EXPECT_NE(ReceiveNextEvent(1, &mouseDown, kEventDurationNoWait, true, &event), noErr);
}

TEST_F(MoviePlaybackTest, AFileThatCannotBeOpenedPlaysNothing) {
  const Rect bounds{0, 0, 8, 8};
  GWorldPtr other = nullptr;
  ASSERT_EQ(NewGWorld(&other, 32, &bounds, nullptr, nullptr, 0), noErr);
  // Another port is made current first, so that both the failed and the successful playback can be
  // seen to put it back.
  SetPort(other);
  watch_.points = {{0, 0}};
  CQuickTimeUtilities::PlayMovie(CFile(CString("/nonexistent/movie.mov"), kCFURLPOSIXPathStyle), canvas_.Window(),
                                 kWindowRect, false, WatchAndGoOn, nullptr);
  EXPECT_EQ(watch_.passes, 0);
  GrafPtr current = nullptr;
  GetPort(&current);
  EXPECT_EQ(current, other);
  CQuickTimeUtilities::PlayMovie(FixtureFile("colours.avi"), canvas_.Window(), kWindowRect, false, WatchAndGoOn,
                                 nullptr);
  EXPECT_NEAR(watch_.passes, 20, 2);
  GetPort(&current);
  EXPECT_EQ(current, other);
  DisposeGWorld(other);
}

int gEnded = 0;
void CountAndDispose(QTCallBack callBack, long refCon) {
  // Adding refCon instead of 1 checks two things at once: a total of 3 means one call with the
  // right value.
  gEnded += static_cast<int>(refCon);
  DisposeCallBack(callBack);
}

TEST_F(MoviePlaybackTest, PlayingWithAnEndCallback) {
  CQuickTimeMovie movie;
  ASSERT_EQ(movie.Load(FixtureFile("tone.wav")), noErr);
  gEnded = 0;
  // A start away from zero makes it visible that PlayMovie rewinds the movie.
  SetMovieTimeValue(movie.GetMovie(), 600);
  CQuickTimeUtilities::PlayMovie(movie, CountAndDispose, 3);
  EXPECT_EQ(GetMovieTime(movie.GetMovie(), nullptr), 0);
  // The first step stops at 1.9 of the two seconds and the second passes the end at 2.1.
  // MoviesTask gives the movie the time in which it can call back.
  Advance(1.9);
  MoviesTask(nullptr, 0);
  EXPECT_EQ(gEnded, 0);
  Advance(0.2);
  MoviesTask(nullptr, 0);
  EXPECT_EQ(gEnded, 3);
}

TEST_F(MoviePlaybackTest, ImagesAreKnownByTheirNames) {
  EXPECT_FALSE(CQuickTimeUtilities::CanOpenFileAsImage(CFile(CString("/nonexistent/a.png"), kCFURLPOSIXPathStyle)));
  const std::filesystem::path picture = moviefixtures::ScratchFolder() / "picture.PNG";
  // The content is no picture, so the answer comes from the extension, whatever its case. The
  // first check shows that a fitting name is not enough when the file does not exist.
  std::ofstream(picture) << "not read";
  EXPECT_TRUE(CQuickTimeUtilities::CanOpenFileAsImage(CFile(CString(picture.c_str()), kCFURLPOSIXPathStyle)));
  EXPECT_FALSE(CQuickTimeUtilities::CanOpenFileAsImage(FixtureFile("tone.wav")));
}

TEST_F(MoviePlaybackTest, OpenGLStreamsThePicturesIntoTheContext) {
  QUORVIN_REQUIRE_OPENGL();
  gltest::ContextPointer context = canvas_.NewContext();
  CQuickTimeMovie movie;
  ASSERT_EQ(movie.Load(FixtureFile("colours.avi")), noErr);
  // No context is current beforehand, so the check after the playback can tell whether that state
  // was restored.
  COpenGLUtilities::SetCurrentContext(nullptr);
  watch_.points = {{0, 0}, {127, 95}, {64, 48}};
  CQuickTimeUtilities::PlayMovie(movie.GetMovie(), canvas_.Window(), kWindowRect, false, WatchAndGoOn,
                                 context.get());
  EXPECT_TRUE(IsMovieDone(movie.GetMovie()));
  for (std::size_t point = 0; point < 3; ++point) {
    EXPECT_TRUE(Saw(point, IsRed)) << point;
    EXPECT_TRUE(Saw(point, IsBlue)) << point;
  }
  EXPECT_TRUE(IsBlack(canvas_.Pixel(64, 48)));  // cleared and swapped at the end
  EXPECT_EQ(COpenGLUtilities::GetCurrentContext(), nullptr);
  // The quad reaches the movie's own width in the 16-pixel-aligned texture.
  EXPECT_EQ(CQuickTimeUtilities::vert_array[2][3], 64.0f);
  // These two values are counted in pixels and not from 0 to 1: they are the movie's 64 × 48.
  EXPECT_EQ(CQuickTimeUtilities::vert_array[2][4], 48.0f);
}

}  // namespace

namespace {

// A player presenting into the canvas's context under its timer task.
TEST_F(MoviePlaybackTest, APlayerPresentsItsPicturesIntoAContext) {
  QUORVIN_REQUIRE_OPENGL();
  gltest::ContextPointer context = canvas_.NewContext();
  COpenGLUtilities::SetCurrentContext(nullptr);
  CMoviePlayer player;
  // A movie has to be loaded before a context can be given.
  EXPECT_EQ(player.PresentToContext(context.get(), 128, 96), -2010);
  ASSERT_EQ(player.SetSource(FixtureFile("colours.avi")), noErr);
  ASSERT_EQ(player.PresentToContext(context.get(), 128, 96), 0);
  // The present options are read and kept, since SetOptions would otherwise replace them with this
  // one.
  player.SetOptions(player.GetOptions() | CMoviePlayer::kOptionClearContextOnUnload);
  ASSERT_EQ(player.Play(0), 0);
  bool sawRed = false, sawBlue = false;
  for (int step = 0; step < 10; ++step) {
    // Ten half intervals make five timer periods. The event loop has to run after each step,
    // because this Advance fires no timers.
    Advance(player.GetTimerInterval() / 2);
    RunCurrentEventLoop(kEventDurationNoWait);
    sawRed = sawRed || IsRed(canvas_.Pixel(64, 48));
    sawBlue = sawBlue || IsBlue(canvas_.Pixel(64, 48));
  }
  EXPECT_TRUE(sawRed);
  EXPECT_TRUE(sawBlue);
  EXPECT_TRUE(IsBlue(canvas_.Pixel(0, 0)));
  EXPECT_EQ(COpenGLUtilities::GetCurrentContext(), nullptr);

  // Into a destination rectangle only.
  const CRect destination(32, 24, 96, 72);
  // The canvas was filled by the movie, so black at (10, 10) shows that the area outside the
  // rectangle is cleared.
  player.PresentCurrentFrameToContext(true, true, &destination);
  EXPECT_TRUE(IsBlack(canvas_.Pixel(10, 10)));
  EXPECT_TRUE(IsBlue(canvas_.Pixel(64, 48)));

  // Unloading blackens the canvas because of the option set above, and it also ends the
  // presenting.
  player.Unload();
  EXPECT_TRUE(IsBlack(canvas_.Pixel(64, 48)));
  EXPECT_EQ(player.GetOptions() & CMoviePlayer::kOptionPresentToContext, 0u);
}

}  // namespace
