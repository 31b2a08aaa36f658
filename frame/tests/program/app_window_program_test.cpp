// The application window of the built program, as a user sees it once
// logged in: the skinned frame titled "Quorvin" with its menu bar and
// status bar around the lobby, compared with its golden picture; the close box asks string 10147, No leaves the
// program running and Yes ends it with status 0.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "golden_frames.h"
#include "running_program.h"
#include "x_display.h"

namespace {

using namespace std::chrono_literals;

// The safe window of 800 x 600, centred on the 1280 x 1024 screen.
constexpr int kLeft = 240, kTop = 212, kWidth = 800, kHeight = 600;
// The glyph edges of the title, the menu bar and the status bar may differ
// by this many pixels in all.
constexpr long kTextPixelsAllowed = 400;

bool Reached(const std::filesystem::path& trace, const std::string& step) {
  std::ifstream in(trace);
  for (std::string line; std::getline(in, line);) {
    if (line.substr(0, line.find('\t')) == step) return true;
  }
  return false;
}

class AppWindowProgramTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(screen_.IsOpen()) << "the test needs an X display";
    trace_ = program_.Root() / "trace.txt";
    // The login step: the lobby shows without the login dialog.
    programtest::LogInAtStart(program_.Root());
    ASSERT_TRUE(program_.Start(QUORVIN_APP_PROGRAM, {{"QUORVIN_STEP_TRACE", trace_.string()}}));
    ASSERT_TRUE(programtest::WaitUntil([&] { return shown_.ShowsTheOptionsDialog(); }, 120s));
    screen_.PressReturnAt(shown_.MiddleX(), shown_.MiddleY());
    ASSERT_TRUE(programtest::WaitUntil([&] { return Reached(trace_, "mainExecutionLoop"); }, 120s));
    ASSERT_TRUE(programtest::WaitUntil([&] { return shown_.ShowsTheApplicationWindow(); }, 60s));
    // What the window draws after it is shown settles within a moment.
    std::this_thread::sleep_for(1s);
  }
  // The window's close box, at the left end of the desktop's caption.
  void ClickCloseBox() { screen_.Display().Click(kLeft + 12, kTop + 10); }

  programtest::Screen screen_;
  programtest::ProgramScreen shown_{screen_};
  programtest::RunningProgram program_;
  std::filesystem::path trace_;
};

TEST_F(AppWindowProgramTest, TheSkinnedWindowMatchesItsGoldenPicture) {
  const std::string shot = (std::filesystem::temp_directory_path() / "app_window.png").string();
  ASSERT_TRUE(screen_.Display().SavePng(shot, kLeft, kTop, kWidth, kHeight));
  if (const char* out = std::getenv("QUORVIN_GOLDEN_OUT")) {
    // The whole screen beside it, for the eye.
    screen_.Display().SavePng((std::filesystem::path(out) / "app_window_screen.png").string(), 0, 0, screen_.Width(),
                              screen_.Height());
    std::filesystem::copy_file(shot, std::filesystem::path(out) / "app_window.png",
                               std::filesystem::copy_options::overwrite_existing);
    return;
  }
  const long differing = d3dtest::DifferingPixels(QUORVIN_APP_WINDOW_GOLDEN, shot);
  EXPECT_GE(differing, 0);
  EXPECT_LE(differing, kTextPixelsAllowed);
}

TEST_F(AppWindowProgramTest, TheCloseBoxAsksAndOnlyYesEnds) {
  // Escape answers No, which leaves the program running.
  ClickCloseBox();
  ASSERT_TRUE(programtest::WaitUntil([&] { return shown_.ShowsTheCloseQuestion(); }, 60s)) << "the question";
  screen_.Display().Key("Escape");
  ASSERT_TRUE(programtest::WaitUntil([&] { return !shown_.ShowsTheCloseQuestion(); }, 60s)) << "No closes it";
  EXPECT_EQ(program_.WaitForExit(std::chrono::seconds(2)), -1) << "No ends nothing";
  // Yes ends the program with status 0.
  ClickCloseBox();
  ASSERT_TRUE(programtest::WaitUntil([&] { return shown_.ShowsTheCloseQuestion(); }, 60s)) << "asked again";
  screen_.Display().Click(shown_.YesX(), shown_.YesY());
  EXPECT_EQ(program_.WaitForExit(120s), 0);
}

}  // namespace
