/*
 * Runs real programs through the runner and checks how arguments, output, exit status and failures
 * come back. Detached programs cannot be waited for, so they report through a named pipe, and
 * reading it to its end doubles as the wait. The remaining tests cover the private script and the
 * names derived from the running program.
 */
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "ProgramRunner.h"

namespace {

// Everything written into the named pipe; opening it waits for the writer.
std::string ReadFromPipe(const std::string& fifo) {
  std::string written;
  const int fd = open(fifo.c_str(), O_RDONLY);
  if (fd < 0) return written;
  char buffer[256];
  // A read of 0 means the last writer has closed the pipe, so the report is complete.
  ssize_t got;
  while ((got = read(fd, buffer, sizeof buffer)) > 0) written.append(buffer, static_cast<size_t>(got));
  close(fd);
  return written;
}

TEST(ProgramRunnerTest, ArgumentsReachTheProgramAsTheyAre) {
  std::string output;
  // printf repeats its arguments without interpreting them, so any shell expansion on the way
  // would change the output.
  ASSERT_TRUE(processhost::RunAndCapture({"printf", "%s|%s|", "a \"b\" $HOME; rm -rf x", "`id`"}, output));
  EXPECT_EQ(output, "a \"b\" $HOME; rm -rf x|`id`|");
}

TEST(ProgramRunnerTest, OnlyStandardOutputIsCaptured) {
  std::string output;
  ASSERT_TRUE(processhost::RunAndCapture({"sh", "-c", "echo out; echo err >&2"}, output));
  EXPECT_EQ(output, "out\n");
}

TEST(ProgramRunnerTest, ExitStatusIsReported) {
  std::string output;
  // Starts at a value none of the programs return, so a status that was never stored is noticed.
  int status = 99;
  ASSERT_TRUE(processhost::RunAndCapture({"sh", "-c", "exit 3"}, output, &status));
  EXPECT_EQ(status, 3);
  // A program ended by a signal has no exit status of its own and gives -1, unlike ChildProcess,
  // which would give 128 + 9 = 137.
  ASSERT_TRUE(processhost::RunAndCapture({"sh", "-c", "kill -9 $$"}, output, &status));
  EXPECT_EQ(status, -1);
  ASSERT_TRUE(processhost::RunAndCapture({"true"}, output, &status));
  EXPECT_EQ(status, 0);
}

TEST(ProgramRunnerTest, MissingProgramCannotStart) {
  // Old text shows that the output is cleared even when nothing starts.
  std::string output = "old";
  EXPECT_FALSE(processhost::RunAndCapture({"no-such-program-anywhere"}, output));
  EXPECT_TRUE(output.empty());
  EXPECT_FALSE(processhost::RunAndCapture({}, output));
  EXPECT_FALSE(processhost::StartDetached({"no-such-program-anywhere"}));
}

// The detached program writes into a named pipe, whose opening for reading
// waits for it: no sleeping, no polling.
TEST(ProgramRunnerTest, DetachedProgramRunsInASessionOfItsOwn) {
  std::string folder = (std::filesystem::temp_directory_path() / "runner-XXXXXX").string();
  ASSERT_NE(mkdtemp(folder.data()), nullptr);
  const std::string fifo = folder + "/fifo";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  // The pipe's path arrives as $0. The shell splits its own stat line into words, and the sixth is
  // its session id.
  ASSERT_TRUE(processhost::StartDetached({"sh", "-c", "f=$0; read -r l < /proc/$$/stat; set -- $l; echo $6 > \"$f\"", fifo}));
  const std::string written = ReadFromPipe(fifo);
  std::filesystem::remove_all(folder);
  EXPECT_NE(std::atol(written.c_str()), static_cast<long>(getsid(0)));
}

}  // namespace

namespace {

// Depends on the test executable being built under exactly this name.
TEST(ProcessNameTest, IsTheProgramFileName) { EXPECT_EQ(processhost::CurrentProcessName(), "host_process_tests"); }

}  // namespace

namespace {

// The script reports its own mode and whether its argument arrived whole,
// then deletes itself; the named pipe hands the report over.
TEST(PrivateScriptTest, RunsFromAPrivateFileThatItMayDelete) {
  std::string folder = (std::filesystem::temp_directory_path() / "script-XXXXXX").string();
  ASSERT_NE(mkdtemp(folder.data()), nullptr);
  const std::string fifo = folder + "/fifo";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  setenv("TMPDIR", folder.c_str(), 1);
  // The script removes itself before it writes the report, so once the pipe has been read to its
  // end the file is already gone.
  const std::string script = "#!/bin/sh\nmode=$(stat -c %a \"$0\")\nrm -f -- \"$0\"\necho \"$mode|$1|$2\" > \"$2\"";
  const bool started = processhost::StartPrivateScript("pl_test", script, {"a \"b\" $c", fifo});
  // Comes before the assertion, which would leave the test early and keep the variable set for
  // later tests.
  unsetenv("TMPDIR");
  ASSERT_TRUE(started);
  const std::string written = ReadFromPipe(fifo);
  // Mode 700 is what S_IRWXU gives: read, write and execute for the owner alone.
  EXPECT_EQ(written, "700|a \"b\" $c|" + fifo + "\n");
  size_t left = 0;
  // Each name other than the pipe's adds 1, so a script file left behind would make the count 1.
  for (const auto& entry : std::filesystem::directory_iterator(folder)) left += entry.path().filename() != "fifo";
  EXPECT_EQ(left, 0u);
  std::filesystem::remove_all(folder);
}

TEST(ProgramPathTest, IsTheRunningProgram) {
  EXPECT_EQ(std::filesystem::path(processhost::CurrentProgramPath()).filename(), "host_process_tests");
}

}  // namespace
