// The built program on a fresh account, on the X display: it shows the
// options dialog and, while the dialog waits for the user, uses no
// processor time; Escape cancels the dialog and the program ends with
// status 0.
#include <gtest/gtest.h>

#include <thread>

#include "running_program.h"

namespace {

using namespace std::chrono_literals;

TEST(ProgramTest, TheWaitingOptionsDialogUsesNoProcessorTimeAndCancelEndsTheProgram) {
  programtest::Screen screen;
  ASSERT_TRUE(screen.IsOpen()) << "the test needs an X display";
  const programtest::ProgramScreen shown(screen);
  programtest::RunningProgram program(QUORVIN_APP_PROGRAM);
  ASSERT_TRUE(program.Started());
  ASSERT_TRUE(programtest::WaitUntil([&] { return shown.ShowsTheOptionsDialog(); }, 120s));
  // What the first showing of the dialog still has to do is done at once;
  // after that nothing happens until the user acts.
  std::this_thread::sleep_for(500ms);
  const std::chrono::milliseconds before = program.CpuTime();
  std::this_thread::sleep_for(1s);
  const std::chrono::milliseconds used = program.CpuTime() - before;
  EXPECT_LE(used.count(), 30) << "the program worked while it waited";
  screen.PressEscapeAt(shown.MiddleX(), shown.MiddleY());
  EXPECT_EQ(program.WaitForExit(120s), 0);
}

}  // namespace
