// The intro movies and the kids room's intro: the player program's command
// line, the windowed movie skipped or handed on (the sound device given up
// and taken back only when the player exists, the application asked to
// retake it), the kids intro without its file, the intro movies without an
// active window or their files.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "WinClasses.h"
#include "WinMessages.h"
#include "WinWindowCalls.h"
#include "WinWindows.h"
#include "environment.h"
#include "frame_test_support.h"
#include "intro_movies.h"
#include "sound.h"
#include "win_main.h"

namespace {

// How often the sound module gave the device up and took it back.
int gReleases = 0;
int gReacquires = 0;

class IntroMovieTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(initAppEnvironment(), 1);
    WNDCLASSA record{};
    record.lpfnWndProc = &DefWindowProcA;
    record.lpszClassName = "IntroMovieTest";
    RegisterClassA(&record);
    hWndApp = CreateWindowExA(0, "IntroMovieTest", "app", WS_OVERLAPPED, 0, 0, 200, 100, nullptr, nullptr, nullptr,
                              nullptr);
    gReleases = gReacquires = 0;
    soundSetDeviceCalls({nullptr, [](Wyndle::HDIGDRIVER) { return ++gReleases, Wyndle::S32{0}; },
                         [](Wyndle::HDIGDRIVER) { return ++gReacquires, Wyndle::S32{1}; }});
    ASSERT_EQ(soundInit(1), 1);
  }
  void TearDown() override {
    soundShutdown();
    soundSetDeviceCalls({});
    DestroyWindow(hWndApp);
    hWndApp = nullptr;
    UnregisterClassA("IntroMovieTest", nullptr);
    terminateAppEnvironment();
  }
  static std::string InData(const char* name) { return std::string(envGetExePath()) + "\\" + name; }
  // Whether the application was asked to retake the sound device (the
  // message taken off the queue).
  static bool RetakeAsked() {
    MSG message{};
    return PeekMessageA(&message, hWndApp, kRetakeSoundMessage, kRetakeSoundMessage, PM_REMOVE) != FALSE;
  }

  frametest::AppFolder folder_;
};

TEST_F(IntroMovieTest, TheSwitchesOfThePlayersCommandLine) {
  const int two = 2;
  const struct {
    char letter;
    const int* number;
    const char* text;
    const char* line;
  } cases[] = {
      {'u', nullptr, nullptr, "  /u "},
      {'s', &two, nullptr, "  /s:2 "},
      {'f', nullptr, "\"C:\\a b.mov\"", "  /f:\"C:\\a b.mov\" "},
  };
  for (const auto& c : cases) {
    char line[64] = "  ";
    EXPECT_STREQ(movieAddParam(line, c.letter, c.number, c.text), c.line);
  }
}

TEST_F(IntroMovieTest, AWindowedMovieIsHandedOnOnlyWhenItsFileExists) {
  EXPECT_EQ(moviePlayWindowed(InData("absent.mov").c_str(), 2), 0);
  EXPECT_FALSE(RetakeAsked());
  EXPECT_EQ(moviePlayWindowed(nullptr, 2), 0);
  // A file but no player program: the sound device is left alone and the
  // application is still asked to retake it.
  folder_.Write("Data/kids.MOV", "movie");
  EXPECT_EQ(moviePlayWindowed(InData("kids.MOV").c_str(), 2), 1);
  EXPECT_TRUE(RetakeAsked());
  EXPECT_EQ(gReleases, 0);
  // With the player program, which cannot start here: the device is given
  // up and taken back at once.
  folder_.Write("Data/QvMovie.exe", "program");
  EXPECT_EQ(moviePlayWindowed(InData("kids.MOV").c_str(), 2), 1);
  EXPECT_EQ(gReleases, 1);
  EXPECT_EQ(gReacquires, 1);
  EXPECT_TRUE(RetakeAsked());
}

TEST_F(IntroMovieTest, TheKidsIntroWithoutItsFileAnswersZeroAndTouchesNoSound) {
  EXPECT_EQ(moviePlayKidsIntro(hWndApp, 1), 0);
  EXPECT_EQ(gReleases, 0);
  EXPECT_FALSE(RetakeAsked());
}

TEST_F(IntroMovieTest, MissingAndDamagedMoviesAreSkipped) {
  SetActiveWindow(hWndApp);
  EXPECT_EQ(moviePlayIntroMovie(hWndApp, 0), 1);
  EXPECT_EQ(moviePlayIntroMovie(nullptr, 0), 1);
  // A damaged first movie and a second that is no movie at all.
  folder_.Write("Data/quillon.mov", std::string("\0\0\0\x20" "ftypqt  ") + std::string(3000, '\x7f'));
  folder_.Write("Data/qvxk.mov", "not a movie");
  EXPECT_EQ(moviePlayIntroMovie(hWndApp, 0), 1);
}

}  // namespace
