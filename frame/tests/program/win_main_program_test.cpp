// The built program on a fresh account, as a user starts it: after the
// options dialog it reaches its message loop through WinMain, shows its
// window with the login dialog, idles without using the processor once the
// dialog's puzzles are built, and an end asked from outside
// (SIGTERM) closes it through the shut-down in order, with status 0. A
// start whose mentor book is missing says so and ends with a failure
// status.
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "running_program.h"
#include "start_steps.h"

namespace {

using namespace std::chrono_literals;

std::vector<std::string> StepsOf(const std::filesystem::path& trace) {
  std::ifstream in(trace);
  std::vector<std::string> steps;
  for (std::string line; std::getline(in, line);) steps.push_back(line.substr(0, line.find('\t')));
  return steps;
}

// The milliseconds the trace gives the step; -1 when it has none.
long MillisecondsOf(const std::filesystem::path& trace, const std::string& step) {
  std::ifstream in(trace);
  for (std::string line; std::getline(in, line);) {
    if (line.substr(0, line.find('\t')) == step) return std::stol(line.substr(line.find('\t') + 1));
  }
  return -1;
}

bool Reached(const std::filesystem::path& trace, const std::string& step) {
  const std::vector<std::string> steps = StepsOf(trace);
  return std::find(steps.begin(), steps.end(), step) != steps.end();
}

class WinMainTest : public testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(screen_.IsOpen()) << "the test needs an X display"; }
  // Starts the program with the trace and answers its options dialog.
  void StartPastTheOptionsDialog() {
    trace_ = program_.Root() / "trace.txt";
    ASSERT_TRUE(program_.Start(QUORVIN_APP_PROGRAM, {{"QUORVIN_STEP_TRACE", trace_.string()}}));
    ASSERT_TRUE(programtest::WaitUntil([&] { return shown_.ShowsTheOptionsDialog(); }, 120s));
    screen_.PressReturnAt(shown_.MiddleX(), shown_.MiddleY());
  }

  programtest::Screen screen_;
  programtest::ProgramScreen shown_{screen_};
  programtest::RunningProgram program_;
  std::filesystem::path trace_;
};

TEST_F(WinMainTest, TheProgramReachesItsLoopIdlesAndEndsInOrderWhenToldFromOutside) {
  StartPastTheOptionsDialog();
  ASSERT_TRUE(programtest::WaitUntil([&] { return Reached(trace_, "mainExecutionLoop"); }, 120s));
  ASSERT_TRUE(programtest::WaitUntil([&] { return shown_.ShowsTheApplicationWindow(); }, 60s));
  // On a fresh account the login dialog's puzzle is built and the next one
  // saved for the next start; after that nothing is left to do.
  ASSERT_TRUE(programtest::WaitUntil(
      [&] { return std::filesystem::exists(programtest::WritableDataFolder(program_.Root()) / "Puzzle.drill"); }, 120s))
      << "the next puzzle saved";
  RecordProperty("milliseconds_from_WinMain_to_the_pump", static_cast<int>(MillisecondsOf(trace_, "mainExecutionLoop")));
  // Nothing happens while the user does nothing.
  std::this_thread::sleep_for(500ms);
  const std::chrono::milliseconds before = program_.CpuTime();
  std::this_thread::sleep_for(5s);
  EXPECT_LE((program_.CpuTime() - before).count(), 50) << "the idle program used the processor";
  kill(program_.Process(), SIGTERM);
  EXPECT_EQ(program_.WaitForExit(120s), 0);
  EXPECT_EQ(frametest::FirstDifference(StepsOf(trace_), frametest::WholeRun()), "");
}

TEST_F(WinMainTest, AStartWithoutItsMentorBookSaysSoAndEndsWithAFailure) {
  // The user's copy of the data ini names a book that does not exist.
  const std::filesystem::path ini = program_.Root() / "config" / "Brevane" / "Quorvin" / "Utilisateurs" / "fr_qv.ini";
  std::filesystem::create_directories(ini.parent_path());
  std::ofstream(ini) << "[language]\nNLA=ENGMESS\n\n[engine]\nbook=absent.obk\n";
  StartPastTheOptionsDialog();
  ASSERT_TRUE(programtest::WaitUntil([&] { return Reached(trace_, "eLoadBookData"); }, 120s));
  // The message box (in the middle of the screen) is answered with Return.
  std::this_thread::sleep_for(1s);
  screen_.PressReturnAt(shown_.MiddleX(), shown_.MiddleY());
  EXPECT_EQ(program_.WaitForExit(120s), 1);
  const std::vector<std::string> steps = StepsOf(trace_);
  ASSERT_FALSE(steps.empty());
  EXPECT_EQ(steps.back(), "CloseHandle");
  EXPECT_EQ(std::find(steps.begin(), steps.end(), "mainExecutionLoop"), steps.end());
}

}  // namespace
