// Test helper: the engine program as an ordinary xboard engine. Lines read
// from standard input go to the engine's port; the engine's reply lines are
// written to standard output. The bridge ends its engine as the application
// does ("quit", then "MacQVXK_Quit") when the GUI sends "quit", when its
// input ends, or on SIGTERM or SIGINT, and then ends itself: with status 0
// when the engine ended with status 0, else 1.
//
//   quorvin-xboard-bridge ENGINE_PROGRAM
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>
#include <thread>

#include "engine_host.h"

namespace {

constexpr double kPoll = 0.1;       // seconds between looks at the input's end and the signals
constexpr double kQuitWait = 10.0;  // seconds the engine may take to end

volatile std::sig_atomic_t gEndSignal = 0;

void OnEndSignal(int number) { gEndSignal = number; }

void CatchEndSignals() {
  struct sigaction action {};
  action.sa_handler = OnEndSignal;
  sigemptyset(&action.sa_mask);
  sigaction(SIGTERM, &action, nullptr);
  sigaction(SIGINT, &action, nullptr);
}

// Writes the next reply line to standard output; false when none came
// within kPoll.
bool PassReply(EngineHost& host) {
  const std::optional<std::string> reply = host.ReadLine(kPoll);
  if (!reply) return false;
  std::fputs(reply->c_str(), stdout);
  std::fputc('\n', stdout);
  std::fflush(stdout);
  return true;
}

// Ends the engine the way the application does and, once it has ended,
// passes on the replies it sent before; the bridge's exit status.
int EndEngine(EngineHost& host) {
  host.SendLine("quit");
  host.SendControl("MacQVXK_Quit");
  const std::optional<int> status = host.WaitExit(kQuitWait);
  if (status) {
    while (PassReply(host)) {
    }
  }
  return status == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s ENGINE_PROGRAM\n", argv[0]);
    return 2;
  }
  CatchEndSignals();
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
    while (std::getline(std::cin, line) && line != "quit") host.SendLine(line);
    input_ended = true;
  });
  while (!input_ended && gEndSignal == 0) PassReply(host);
  const int status = EndEngine(host);
  if (input_ended) {
    input.join();
    return status;
  }
  // A signal came while the input thread waits for a line that may never
  // come: end without it, the bridge's port removed.
  host.ClosePort();
  std::fflush(stdout);
  std::_Exit(status);
}
