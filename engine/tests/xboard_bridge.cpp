// Test helper: the engine program as an ordinary xboard engine. Lines read
// from standard input go to the engine's port; the engine's reply lines are
// written to standard output. At the end of the input the engine gets
// "quit" and "MacQVXK_Quit", and the bridge ends with the engine.
//
//   quorvin-xboard-bridge ENGINE_PROGRAM
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <iostream>
#include <string>
#include <thread>

#include "engine_host.h"

namespace {

constexpr double kPoll = 0.1;       // seconds between looks at the input's end
constexpr double kQuitWait = 10.0;  // seconds the engine may take to end

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s ENGINE_PROGRAM\n", argv[0]);
    return 2;
  }
  EngineHost host("bridge_" + std::to_string(getpid()));
  if (!host.Start(argv[1])) {
    std::fprintf(stderr, "cannot start the engine %s\n", argv[1]);
    return 1;
  }
  std::atomic<bool> input_ended{false};
  // Message ports may be used from any thread: the input thread sends, the
  // main thread's run loop receives.
  std::thread input([&] {
    std::string line;
    while (std::getline(std::cin, line)) host.SendLine(line);
    host.SendLine("quit");
    host.SendControl("MacQVXK_Quit");
    input_ended = true;
  });
  while (!input_ended) {
    while (const std::optional<std::string> reply = host.ReadLine(kPoll)) {
      std::fputs(reply->c_str(), stdout);
      std::fputc('\n', stdout);
      std::fflush(stdout);
    }
  }
  input.join();
  const std::optional<int> status = host.WaitExit(kQuitWait);
  return status == 0 ? 0 : 1;
}
