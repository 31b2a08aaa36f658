// The program's start-up times as a user meets them, on the X display of
// $DISPLAY (run it under xvfb-run): on a fresh account each run starts the
// program, waits until the options dialog is on screen, confirms it with
// Return and waits until the application window is on screen; meanwhile it
// measures the processor time the waiting dialog uses. Prints each run and
// the medians.
//
//   startup_timing [runs]   (5 runs when not given)
#include <signal.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <vector>

#include "running_program.h"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

constexpr auto kDeadline = 120s;
constexpr auto kSettle = 500ms;
constexpr auto kIdleWindow = 2s;

struct Run {
  double toDialog = 0;             // ms from the start to the dialog on screen
  double toApplicationWindow = 0;  // ms from OK to the application window on screen
  double idleProcessorTime = 0;    // ms of processor time while the dialog waited
};

double Milliseconds(Clock::duration duration) {
  return std::chrono::duration<double, std::milli>(duration).count();
}

bool MeasureOnce(programtest::Screen& screen, Run& run) {
  const programtest::ProgramScreen shown(screen);
  const Clock::time_point start = Clock::now();
  programtest::RunningProgram program(QUORVIN_APP_PROGRAM);
  if (!program.Started()) return false;
  if (!programtest::WaitUntil([&] { return shown.ShowsTheOptionsDialog(); }, kDeadline)) return false;
  run.toDialog = Milliseconds(Clock::now() - start);
  std::this_thread::sleep_for(kSettle);
  const std::chrono::milliseconds before = program.CpuTime();
  std::this_thread::sleep_for(kIdleWindow);
  run.idleProcessorTime = static_cast<double>((program.CpuTime() - before).count());
  const Clock::time_point confirmed = Clock::now();
  screen.PressReturnAt(shown.MiddleX(), shown.MiddleY());
  if (!programtest::WaitUntil([&] { return shown.ShowsTheApplicationWindow(); }, kDeadline)) return false;
  run.toApplicationWindow = Milliseconds(Clock::now() - confirmed);
  kill(program.Process(), SIGTERM);  // the application window takes the quit request
  return program.WaitForExit(kDeadline) == 0;
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  const int runs = argc > 1 ? std::atoi(argv[1]) : 5;
  if (runs <= 0) {
    std::fprintf(stderr, "usage: startup_timing [runs]\n");
    return 2;
  }
  programtest::Screen screen;
  if (!screen.IsOpen()) {
    std::fprintf(stderr, "startup_timing: no X display (run it under xvfb-run)\n");
    return 1;
  }
  std::vector<double> toDialog, toWindow, idle;
  for (int index = 1; index <= runs; ++index) {
    Run run;
    if (!MeasureOnce(screen, run)) {
      std::fprintf(stderr, "startup_timing: run %d did not reach the application window and end\n", index);
      return 1;
    }
    std::printf("run %d: start to dialog %.0f ms, OK to application window %.0f ms, "
                "processor time of the waiting dialog %.0f ms in %lld s\n",
                index, run.toDialog, run.toApplicationWindow, run.idleProcessorTime,
                static_cast<long long>(std::chrono::duration_cast<std::chrono::seconds>(kIdleWindow).count()));
    toDialog.push_back(run.toDialog);
    toWindow.push_back(run.toApplicationWindow);
    idle.push_back(run.idleProcessorTime);
  }
  std::printf("median: start to dialog %.0f ms, OK to application window %.0f ms, waiting dialog %.0f ms\n",
              Median(toDialog), Median(toWindow), Median(idle));
  return 0;
}
