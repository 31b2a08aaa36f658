// xclip, the desktop's own clipboard tool, as the referee of tests of the
// clipboard on a real X display.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

extern char** environ;

namespace wstest {

// xclip, the desktop's own clipboard tool: a process that holds text on
// the X server's clipboard (until another program takes it), or reads it.
class Xclip {
 public:
  // Holds the text on the clipboard.
  static Xclip Offer(const std::string& utf8) {
    char path[] = "/tmp/clipXXXXXX";
    const int fd = mkstemp(path);
    EXPECT_EQ(write(fd, utf8.data(), utf8.size()), static_cast<ssize_t>(utf8.size()));
    close(fd);
    Xclip xclip({"xclip", "-selection", "clipboard", "-quiet", "-i", path}, -1);
    xclip.file_ = path;
    return xclip;
  }
  // Reads the clipboard; `meanwhile` runs while xclip waits, so that a
  // program under test in this process can answer.
  static std::string Read(const std::function<void()>& meanwhile) {
    int out[2];
    if (pipe(out) != 0) return {};
    Xclip xclip({"xclip", "-selection", "clipboard", "-o"}, out[1]);
    close(out[1]);
    fcntl(out[0], F_SETFL, O_NONBLOCK);
    std::string text;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    for (;;) {
      char buffer[256];
      const ssize_t got = read(out[0], buffer, sizeof buffer);
      if (got > 0) text.append(buffer, static_cast<size_t>(got));
      if (got == 0 || std::chrono::steady_clock::now() > deadline) break;
      meanwhile();
    }
    close(out[0]);
    return text;
  }
  Xclip(Xclip&& other) noexcept : pid_(std::exchange(other.pid_, -1)), file_(std::move(other.file_)) {}
  ~Xclip() {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
    }
    if (!file_.empty()) std::remove(file_.c_str());
  }

 private:
  Xclip(std::vector<std::string> arguments, int stdoutFd) {
    std::vector<char*> argv;
    for (std::string& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (stdoutFd >= 0) posix_spawn_file_actions_adddup2(&actions, stdoutFd, STDOUT_FILENO);
    if (posix_spawnp(&pid_, "xclip", &actions, nullptr, argv.data(), environ) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
  }
  pid_t pid_ = -1;
  std::string file_;  // what the clipboard is given, removed at the end
};

}  // namespace wstest
