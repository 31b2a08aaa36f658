// What the engine link's tests share: the engine programs they start, the
// run loop driven turn by turn, a recorder of what pipes and drivers
// deliver, and the counts of child processes and port files left behind.
#pragma once

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "CFRunLoop.h"
#include "pipe.h"
#include "runtime_dir.h"
#include "xboard.h"

inline constexpr double kGenerousWait = 30;  // seconds; reached only on a fault

inline std::string FakeEngine(const std::string& mode) { return std::string(FAKE_ENGINE_DIR) + "/fake_engine_" + mode; }

// The run loop's turns so far: lines delivered in one turn came in one tick.
inline int gTurn = 0;

// Runs the run loop turn by turn until done() or the time is up; whether
// done() came true. A turn lasts at most a twentieth of a second, for
// conditions that the loop does not see change.
template <class Done>
bool RunUntil(Done done, double seconds = kGenerousWait) {
  using Clock = std::chrono::steady_clock;
  const Clock::time_point deadline = Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                                        std::chrono::duration<double>(seconds));
  while (!done()) {
    const double left = std::chrono::duration<double>(deadline - Clock::now()).count();
    if (left <= 0) return false;
    CFRunLoopRunOneTurn(std::min(left, 0.05));
    ++gTurn;
  }
  return true;
}

// Runs the run loop for a short window in which nothing is expected.
inline void RunFor(double seconds) {
  RunUntil([] { return false; }, seconds);
}

// No child of the test process is left, running or unreaped.
inline bool NoChildLeft() { return waitpid(-1, nullptr, WNOHANG) == -1 && errno == ECHILD; }

// Port socket files in the private port folder.
inline int PortFileCount(const RuntimeDir& ports) {
  std::error_code error;
  int count = 0;
  for (const auto& entry : std::filesystem::directory_iterator(ports.path() + "/msgports", error)) {
    (void)entry;
    ++count;
  }
  return count;
}

// What a pipe delivered and reported, in order.
struct PipeRecorder {
  struct Line {
    std::string text;
    int turn;
  };
  struct End {
    PipeEndKind kind;
    std::string text;
    int exitStatus;
    std::size_t linesBefore;  // lines delivered before the report
  };

  static void OnLine(const char* line, void* context) {
    static_cast<PipeRecorder*>(context)->lines.push_back({line, gTurn});
  }
  static void OnEnd(PipeEndKind kind, const char* text, int exitStatus, void* context) {
    auto* recorder = static_cast<PipeRecorder*>(context);
    recorder->ends.push_back({kind, text, exitStatus, recorder->lines.size()});
  }

  bool WaitForLines(std::size_t count) {
    return RunUntil([&] { return lines.size() >= count; });
  }
  bool WaitForEnd() {
    return RunUntil([&] { return !ends.empty(); });
  }

  std::vector<Line> lines;
  std::vector<End> ends;
};

// A test in a private port folder, checking at its end that no engine
// process and no port file is left.
class EngineLinkTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(ports_.ok());
    pipeSetEngineProgram(FakeEngine("echo").c_str());
    pipeSetStartWait(10000);
  }
  void TearDown() override {
    while (!GetPipeList().empty()) pipeDestroy(GetPipeList().back());
    EXPECT_TRUE(NoChildLeft()) << "an engine process is left";
    EXPECT_EQ(PortFileCount(ports_), 0) << "a port file is left";
  }

  // Starts a pipe to the engine program set, delivering to the recorder.
  PIPE* Start(PipeRecorder& recorder) {
    PIPE* pipe = nullptr;
    EXPECT_EQ(pipeCreate("", "", PipeRecorder::OnLine, &recorder, &pipe, 0, PipeRecorder::OnEnd), kPipeOk);
    return pipe;
  }

  RuntimeDir ports_;
};
