#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "ProgramRunner.h"

namespace {

TEST(ProgramRunnerTest, ArgumentsReachTheProgramAsTheyAre) {
  std::string output;
  ASSERT_TRUE(processhost::RunAndCapture({"printf", "%s|%s|", "a \"b\" $HOME; rm -rf x", "`id`"}, output));
  EXPECT_EQ(output, "a \"b\" $HOME; rm -rf x|`id`|");
}

TEST(ProgramRunnerTest, OnlyStandardOutputIsCaptured) {
  std::string output;
  ASSERT_TRUE(processhost::RunAndCapture({"sh", "-c", "echo out; echo err >&2"}, output));
  EXPECT_EQ(output, "out\n");
}

TEST(ProgramRunnerTest, MissingProgramCannotStart) {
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
  ASSERT_TRUE(processhost::StartDetached({"sh", "-c", "f=$0; read -r l < /proc/$$/stat; set -- $l; echo $6 > \"$f\"", fifo}));
  std::string written;
  {
    const int fd = open(fifo.c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);
    char buffer[64];
    ssize_t got;
    while ((got = read(fd, buffer, sizeof buffer)) > 0) written.append(buffer, static_cast<size_t>(got));
    close(fd);
  }
  std::filesystem::remove_all(folder);
  EXPECT_NE(std::atol(written.c_str()), static_cast<long>(getsid(0)));
}

}  // namespace

namespace {

TEST(ProcessNameTest, IsTheProgramFileName) { EXPECT_EQ(processhost::CurrentProcessName(), "host_process_tests"); }

}  // namespace
