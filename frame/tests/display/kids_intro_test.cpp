// The kids room's intro on a real display: a Control key held down by the
// user (through the X server's test extension) skips the movie before the
// sound device is touched; once it is let go the movie is handed on.
#include <gtest/gtest.h>

#include <string>

#include "WinInput.h"
#include "environment.h"
#include "intro_movies.h"
#include "on_screen_frame.h"
#include "sound.h"

namespace {

// How often the sound module gave the device up.
int gReleases = 0;

class KidsIntroTest : public frametest::OnScreenFrame {
 protected:
  void SetUp() override {
    OnScreenFrame::SetUp();
    if (IsSkipped()) return;
    ASSERT_EQ(initAppEnvironment(), 1);
    gReleases = 0;
    soundSetDeviceCalls({nullptr, [](Wyndle::HDIGDRIVER) { return ++gReleases, Wyndle::S32{0}; },
                         [](Wyndle::HDIGDRIVER) { return Wyndle::S32{1}; }});
    ASSERT_EQ(soundInit(1), 1);
  }
  void TearDown() override {
    if (!IsSkipped()) {
      x_.KeyDown("Control_L", false);
      soundShutdown();
      soundSetDeviceCalls({});
      terminateAppEnvironment();
    }
    OnScreenFrame::TearDown();
  }
  static bool ControlSeen() { return (GetAsyncKeyState(VK_CONTROL) & 0x8000) != 0; }
};

TEST_F(KidsIntroTest, HoldingControlSkipsTheMovieAndLeavesTheSoundAlone) {
  app_->Write("Data/kids.mov", "movie");
  app_->Write("Data/QvMovie.exe", "program");
  const std::string movie = std::string(envGetExePath()) + "\\kids.mov";
  // The user holds Control over the application window, which has the
  // keyboard.
  Click(appWindow_);
  x_.KeyDown("Control_L", true);
  ASSERT_TRUE(PumpUntil(&ControlSeen)) << "the held key reaches the key state";
  EXPECT_EQ(moviePlayWindowed(movie.c_str(), 2), 0);
  EXPECT_EQ(gReleases, 0) << "the sound device was not touched";
  x_.KeyDown("Control_L", false);
  ASSERT_TRUE(PumpUntil([] { return !ControlSeen(); }));
  EXPECT_EQ(moviePlayWindowed(movie.c_str(), 2), 1);
  EXPECT_EQ(gReleases, 1) << "without Control the movie is handed on";
}

}  // namespace
