// Ending stray engine processes: this process's engines and orphans go,
// another running copy's engines stay.
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "ChildProcess.h"
#include "EngineCleanup.h"
#include "ProgramRunner.h"
#include "shell_test_support.h"

namespace {

using Clock = std::chrono::steady_clock;

std::string ProgramOf(pid_t id) {
  std::error_code error;
  return std::filesystem::read_symlink("/proc/" + std::to_string(id) + "/exe", error).string();
}

// Whether the process is gone or has ended (a zombie).
bool HasEnded(pid_t id) {
  std::ifstream status("/proc/" + std::to_string(id) + "/stat");
  std::string pid, name, state;
  if (!(status >> pid >> name >> state)) return true;
  return state == "Z" || state == "X";
}

// Waits (up to a generous deadline) until the condition holds.
template <class Condition>
bool WaitFor(Condition condition) {
  const Clock::time_point deadline = Clock::now() + std::chrono::seconds(20);
  while (!condition()) {
    if (Clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

pid_t ReadPid(const std::filesystem::path& fifo) {
  std::ifstream in(fifo);  // blocks until the writer has opened it
  pid_t id = 0;
  in >> id;
  return id;
}

TEST(EngineCleanup, OurEnginesAndOrphansEndAndAnotherCopysEnginesStay) {
  shelltest::ShellFixture fixture;
  const std::filesystem::path engine = fixture.Root() / "Quorvin_MT";
  const std::filesystem::path application = fixture.Root() / "Quorvin";
  std::filesystem::copy_file("/bin/sleep", engine);
  std::filesystem::copy_file("/bin/sh", application);
  const std::filesystem::path fifo = fixture.Root() / "pid";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);

  // This process's engine.
  std::unique_ptr<processhost::ChildProcess> own = processhost::ChildProcess::Start({engine.string(), "60"});
  ASSERT_NE(own, nullptr);
  // Another running copy of the application with its engine.
  std::unique_ptr<processhost::ChildProcess> otherCopy = processhost::ChildProcess::Start(
      {application.string(), "-c", "\"$0\" 60 & echo $! > \"$1\"; wait", engine.string(), fifo.string()});
  ASSERT_NE(otherCopy, nullptr);
  const pid_t othersEngine = ReadPid(fifo);
  // An engine whose application has gone.
  std::string output;
  ASSERT_TRUE(processhost::RunAndCapture(
      {application.string(), "-c", "\"$0\" 60 >/dev/null 2>&1 & echo $!", engine.string()}, output));
  const pid_t orphan = std::stoi(output);

  for (pid_t id : {pid_t(own->ProcessId()), othersEngine, orphan}) {
    ASSERT_TRUE(WaitFor([&] { return ProgramOf(id) == engine.string(); })) << id;
  }
  ASSERT_TRUE(WaitFor([&] { return ProgramOf(otherCopy->ProcessId()) == application.string(); }));

  EXPECT_EQ(shell::KillStrayEngines(engine.string(), application.string()), 2);
  EXPECT_TRUE(own->WaitForEnd(20));
  EXPECT_TRUE(WaitFor([&] { return HasEnded(orphan); }));
  EXPECT_FALSE(HasEnded(othersEngine));

  kill(othersEngine, SIGKILL);
  otherCopy->Kill();
}

TEST(EngineCleanup, NothingRunsTheEngineFileNothingEnds) {
  EXPECT_EQ(shell::KillStrayEngines("/nonexistent/Quorvin_MT", "/nonexistent/Quorvin"), 0);
}

}  // namespace
