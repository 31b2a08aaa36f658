// A test of the built program over several starts on one fresh account, as
// a user starts it again and again: each start answers the options dialog
// and waits for the application window; a start ends from outside, as the
// system ends a program; screenshots go to $QUORVIN_SCREENSHOTS when set.
#pragma once

#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "running_program.h"
#include "x_display.h"

namespace programtest {

class ProgramSessionTest : public testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(screen_.IsOpen()) << "the test needs an X display"; }

  // Starts the program in the home and answers its options dialog.
  std::unique_ptr<RunningProgram> Start() {
    using namespace std::chrono_literals;
    auto program = std::make_unique<RunningProgram>(home_);
    EXPECT_TRUE(program->Start(QUORVIN_APP_PROGRAM));
    EXPECT_TRUE(WaitUntil([&] { return shown_.ShowsTheOptionsDialog(); }, 120s));
    screen_.PressReturnAt(shown_.MiddleX(), shown_.MiddleY());
    EXPECT_TRUE(WaitUntil([&] { return shown_.ShowsTheApplicationWindow(); }, 120s));
    return program;
  }
  void EndFromOutside(RunningProgram& program) {
    using namespace std::chrono_literals;
    kill(program.Process(), SIGTERM);
    EXPECT_EQ(program.WaitForExit(120s), 0);
  }
  void Shot(const std::string& name) {
    const char* folder = std::getenv("QUORVIN_SCREENSHOTS");
    if (folder != nullptr)
      screen_.Display().SavePng((std::filesystem::path(folder) / (name + ".png")).string(), 0, 0, screen_.Width(),
                                screen_.Height());
  }
  static bool IsWhite(std::uint32_t colour) {
    return (colour >> 16 & 0xFF) > 0xF0 && (colour >> 8 & 0xFF) > 0xF0 && (colour & 0xFF) > 0xF0;
  }

  Screen screen_;
  ProgramScreen shown_{screen_};
  ProgramHome home_;
};

}  // namespace programtest
