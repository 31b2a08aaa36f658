// Watching the main thread wait: a helper thread moves a clock of its own
// 50 ms at a time, each time only once it has seen the main thread asleep
// in the kernel, and wakes the run loop. A wait that never polls is asleep
// at every step.
#pragma once

#include <sys/types.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <functional>
#include <string>
#include <thread>

#include "CFRunLoop.h"
#include "cf_time.h"

namespace win32test {

using namespace std::chrono_literals;

inline std::atomic<cfhost::Clock::rep> gSteppedNow{0};
inline cfhost::Clock::time_point SteppedNow() { return cfhost::Clock::time_point(cfhost::Clock::duration(gSteppedNow.load())); }

// Whether the thread is asleep in the kernel (state S in its stat line).
inline bool IsAsleep(pid_t thread) {
  std::ifstream stat("/proc/self/task/" + std::to_string(thread) + "/stat");
  std::string line;
  std::getline(stat, line);
  const auto end = line.rfind(')');
  return end != std::string::npos && end + 2 < line.size() && line[end + 2] == 'S';
}

struct IdleCount {
  int steps = 0;
  int stepsWhileAsleep = 0;
};

inline IdleCount StepClockWhileWaiting(const std::function<void()>& wait) {
  gSteppedNow = cfhost::Clock::now().time_since_epoch().count();
  cfhost::SetTimeSource(&SteppedNow);
  const pid_t mainThread = gettid();
  CFRunLoopRef loop = CFRunLoopGetCurrent();
  std::atomic<bool> done{false};
  IdleCount count;
  std::thread stepper([&] {
    while (!done) {
      const auto giveUp = std::chrono::steady_clock::now() + 1s;
      while (!done && !IsAsleep(mainThread) && std::chrono::steady_clock::now() < giveUp) std::this_thread::yield();
      if (done) break;
      ++count.steps;
      if (IsAsleep(mainThread)) ++count.stepsWhileAsleep;
      gSteppedNow += std::chrono::duration_cast<cfhost::Clock::duration>(50ms).count();
      CFRunLoopWakeUp(loop);
    }
  });
  wait();
  done = true;
  stepper.join();
  cfhost::SetTimeSource(nullptr);
  return count;
}

}  // namespace win32test
