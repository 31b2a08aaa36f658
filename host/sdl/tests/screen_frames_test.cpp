// What OpenGL and movies draw into a window on the screen window reaches
// the X server's screen with each swap and each frame, without waiting for
// the window's next update.
#include <chrono>
#include <cstdlib>
#include <functional>

#include "AGL.h"
#include "MacWindows.h"
#include "Movies.h"
#include "SDLInput.h"
#include "SDLScreenWindow.h"
#include "carbon_test_support.h"
#include "movie_fixtures.h"
#include "shown_pixels.h"

namespace {

constexpr std::uint32_t kRed = 0xFF0000u, kBlue = 0x0000FFu, kWhite = 0xFFFFFFu;

class ScreenFramesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (std::getenv("DISPLAY") == nullptr) GTEST_SKIP() << "no X display";
    GLint major = 0;
    aglGetVersion(&major, nullptr);
    if (major == 0) GTEST_SKIP() << "no OpenGL";
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_EVENTS), 0) << SDL_GetError();
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    // SDL's X11 driver, started again soon after it was stopped, now and
    // then fails once to open the display; the second start opens it.
    if (SDL_VideoInit("x11") != 0 && SDL_VideoInit("x11") != 0) GTEST_SKIP() << SDL_GetError();
    screen_ = sdlhost::ScreenWindow::Open("Quorvin");
    ASSERT_NE(screen_, nullptr) << SDL_GetError();
    const Rect content{100, 100, 300, 400};
    ASSERT_EQ(CreateNewWindow(kDocumentWindowClass, kWindowStandardDocumentAttributes, &content, &window_), noErr);
    ShowWindow(window_);
    wshost::UpdateNow();
  }
  void TearDown() override {
    if (window_ != nullptr) DisposeWindow(window_);
    screen_.reset();
    sdlhost::InputSource::Stop();
    SDL_VideoQuit();
    SDL_QuitSubSystem(SDL_INIT_EVENTS);
    EventRef event = nullptr;
    while (ReceiveNextEvent(0, nullptr, kEventDurationNoWait, true, &event) == noErr) ReleaseEvent(event);
  }

  // Whether the screen comes to show the colour at the point, the event
  // loop running meanwhile (for at most five seconds).
  bool Shows(int x, int y, std::uint32_t colour) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (sdltest::ShownPixel(screen_->Window(), x, y) != colour) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      RunCurrentEventLoop(0.02);
    }
    return true;
  }

  std::unique_ptr<sdlhost::ScreenWindow> screen_;
  WindowRef window_ = nullptr;
};

TEST_F(ScreenFramesTest, EachGLSwapIsShown) {
  ASSERT_TRUE(Shows(150, 150, kWhite));
  const GLint attributes[] = {AGL_RGBA, AGL_DOUBLEBUFFER, AGL_NONE};
  AGLPixelFormat format = aglChoosePixelFormat(nullptr, 0, attributes);
  AGLContext context = aglCreateContext(format, nullptr);
  aglDestroyPixelFormat(format);
  ASSERT_NE(context, nullptr);
  ASSERT_TRUE(aglSetDrawable(context, GetWindowPort(window_)));
  ASSERT_TRUE(aglSetCurrentContext(context));
  for (const std::uint32_t colour : {kBlue, kRed}) {
    glClearColor(colour == kRed ? 1 : 0, 0, colour == kBlue ? 1 : 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    aglSwapBuffers(context);
    EXPECT_TRUE(Shows(150, 150, colour)) << std::hex << colour;
  }
  aglSetCurrentContext(nullptr);
  aglDestroyContext(context);
}

TEST_F(ScreenFramesTest, EachMovieFrameIsShown) {
  ASSERT_TRUE(Shows(280, 220, kWhite));
  Movie movie = nullptr;
  std::int16_t file = 0;
  ASSERT_EQ(OpenMovieFile(moviefixtures::PathOf("colours.mov"), &file, fsRdPerm), noErr);
  ASSERT_EQ(NewMovieFromFile(&movie, file, nullptr, nullptr, newMovieActive, nullptr), noErr);
  CloseMovieFile(file);
  SetMovieGWorld(movie, GetWindowPort(window_), nullptr);
  const Rect box{100, 150, 148, 214};  // in the port: the screen's (250, 200) to (314, 248)
  SetMovieBox(movie, &box);
  MoviesTask(movie, 0);
  const std::uint32_t shown = sdltest::ShownPixel(screen_->Window(), 280, 220);
  DisposeMovie(movie);
  EXPECT_GT(shown >> 16 & 0xFF, 200u) << std::hex << shown;  // red, as the codec gives it
  EXPECT_LT(shown & 0xFF, 60u) << std::hex << shown;
}

}  // namespace
