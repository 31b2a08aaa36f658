// A program that speaks the xboard protocol on its standard input and
// output (an engine, or our engine through the xboard bridge), started as a
// child of the test.
#pragma once

#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "engine_host.h"
#include "xboard_game.h"

extern char** environ;

class PipePlayer : public XboardPlayer {
 public:
  // A socket pair rather than pipes: a line sent to a program that has
  // ended fails instead of raising SIGPIPE.
  explicit PipePlayer(std::vector<std::string> argv) {
    int ends[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, ends[1], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, ends[1], STDOUT_FILENO);
    std::vector<char*> args;
    for (std::string& word : argv) args.push_back(word.data());
    args.push_back(nullptr);
    if (posix_spawn(&pid_, args[0], &actions, nullptr, args.data(), environ) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
    close(ends[1]);
    fd_ = ends[0];
  }
  ~PipePlayer() override {
    if (fd_ >= 0) shutdown(fd_, SHUT_WR);  // the end of its input: the program quits
    if (pid_ > 0 && !WaitExit(10)) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    if (fd_ >= 0) close(fd_);
  }
  PipePlayer(const PipePlayer&) = delete;
  PipePlayer& operator=(const PipePlayer&) = delete;

  bool started() const { return pid_ > 0 && fd_ >= 0; }
  pid_t pid() const { return pid_; }

  bool SendLine(const std::string& line) override {
    const std::string text = line + "\n";
    return send(fd_, text.data(), text.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(text.size());
  }

  std::optional<std::string> ReadLine(double timeout) override {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(timeout);
    for (;;) {
      const size_t end = buffer_.find('\n');
      if (end != std::string::npos) {
        std::string line = buffer_.substr(0, end);
        buffer_.erase(0, end + 1);
        return line;
      }
      const auto left =
          std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
      pollfd fd{fd_, POLLIN, 0};
      if (left.count() <= 0 || poll(&fd, 1, static_cast<int>(left.count())) <= 0) return std::nullopt;
      char bytes[512];
      const ssize_t got = read(fd_, bytes, sizeof bytes);
      if (got <= 0) return std::nullopt;
      buffer_.append(bytes, static_cast<size_t>(got));
    }
  }

  // The program's exit status (128 + the signal when a signal ended it),
  // waiting up to `seconds`; none while it still runs.
  std::optional<int> WaitExit(double seconds) {
    if (pid_ > 0 && !status_) status_ = WaitForChildExit(pid_, seconds);
    return status_;
  }

 private:
  pid_t pid_ = -1;
  int fd_ = -1;
  std::string buffer_;
  std::optional<int> status_;
};
