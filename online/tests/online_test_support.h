// What the online tests share: online_tool processes on loopback, each
// with a home folder of its own, driven through their standard input and
// read line by line from their standard output.
#pragma once

#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "discovery_port.h"

extern char** environ;

namespace onlinetest {

// A home folder and ports of this test process's own.
struct Scene {
  Scene() {
    home = std::filesystem::temp_directory_path() / ("online-test-" + std::to_string(getpid()));
    std::filesystem::create_directories(home);
    std::mt19937 random(std::random_device{}());
    port = 20000 + random() % 40000;
    discovery = nettest::ReservedDiscoveryPort();
  }
  ~Scene() { std::filesystem::remove_all(home); }
  std::filesystem::path home;
  unsigned port = 0;
  unsigned discovery = 0;
};

class ToolProcess {
 public:
  // online_tool with the scene's ports, home DIR/<name>, then the words.
  ToolProcess(const Scene& scene, const std::string& name, std::vector<std::string> words) {
    std::vector<std::string> argv{QUORVIN_ONLINE_TOOL, "--home", (scene.home / name).string(), "--port",
                                  std::to_string(scene.port), "--discovery", std::to_string(scene.discovery)};
    if (words.empty() || words[0] != "rawpeer") argv.insert(argv.end(), {"--name", name});
    argv.insert(argv.end(), words.begin(), words.end());
    int ends[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, ends[1], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, ends[1], STDOUT_FILENO);
    std::vector<char*> args;
    for (std::string& word : argv) args.push_back(word.data());
    args.push_back(nullptr);
    if (posix_spawn(&mPid, args[0], &actions, nullptr, args.data(), environ) != 0) mPid = -1;
    posix_spawn_file_actions_destroy(&actions);
    close(ends[1]);
    mFd = ends[0];
  }
  ~ToolProcess() {
    Kill();
    if (mFd >= 0) close(mFd);
  }
  ToolProcess(const ToolProcess&) = delete;
  ToolProcess& operator=(const ToolProcess&) = delete;

  void Send(const std::string& line) {
    const std::string text = line + "\n";
    for (size_t sent = 0; sent < text.size();) {
      const ssize_t wrote = ::send(mFd, text.data() + sent, text.size() - sent, MSG_NOSIGNAL);
      if (wrote <= 0) return;
      sent += static_cast<size_t>(wrote);
    }
  }
  // Waits (a generous minute) until a line from the index on satisfies
  // the test; the lines read so far stay in Lines().
  bool WaitFor(const std::function<bool(const std::string&)>& test, size_t from = 0) {
    size_t checked = from;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    for (;;) {
      for (; checked < mLines.size(); ++checked) {
        if (test(mLines[checked])) return true;
      }
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
      if (left.count() <= 0 || !ReadSome(static_cast<int>(left.count()))) return false;
    }
  }
  bool WaitForLine(const std::string& line) {
    return WaitFor([&](const std::string& text) { return text == line; });
  }
  bool WaitForPrefix(const std::string& prefix, size_t from = 0) {
    return WaitFor([&](const std::string& text) { return text.rfind(prefix, 0) == 0; }, from);
  }
  // Sends the command and returns the first line of its answer, which
  // begins with the prefix ("" when none comes).
  std::string Ask(const std::string& command, const std::string& prefix) {
    const size_t from = mLines.size();
    Send(command);
    if (!WaitForPrefix(prefix, from)) return "";
    for (size_t i = from; i < mLines.size(); ++i) {
      if (mLines[i].rfind(prefix, 0) == 0) return mLines[i];
    }
    return "";
  }
  // The lines seen so far that begin with the prefix.
  std::vector<std::string> LinesWith(const std::string& prefix) const {
    std::vector<std::string> found;
    for (const std::string& line : mLines) {
      if (line.rfind(prefix, 0) == 0) found.push_back(line);
    }
    return found;
  }
  // Takes in the lines the process has written so far, without waiting.
  void ReadAvailable() {
    while (ReadSome(0)) {
    }
  }
  // Asks for the user list and returns its line.
  std::string Users() { return Ask("users", "users"); }
  void Kill() {
    if (mPid <= 0) return;
    kill(mPid, SIGKILL);
    waitpid(mPid, nullptr, 0);
    mPid = -1;
  }
  // Waits for the process to end by itself; its exit status, or -1.
  int WaitForExit() {
    int status = 0;
    if (mPid <= 0 || waitpid(mPid, &status, 0) != mPid) return -1;
    mPid = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  pid_t Pid() const { return mPid; }
  const std::vector<std::string>& Lines() const { return mLines; }

 private:
  bool ReadSome(int milliseconds) {
    pollfd input{mFd, POLLIN, 0};
    if (poll(&input, 1, milliseconds) <= 0) return false;
    char buffer[65536];
    const ssize_t got = read(mFd, buffer, sizeof buffer);
    if (got <= 0) return false;
    mPending.append(buffer, static_cast<size_t>(got));
    for (size_t end = mPending.find('\n'); end != std::string::npos; end = mPending.find('\n')) {
      mLines.push_back(mPending.substr(0, end));
      mPending.erase(0, end + 1);
    }
    return true;
  }

  pid_t mPid = -1;
  int mFd = -1;
  std::string mPending;
  std::vector<std::string> mLines;
};

}  // namespace onlinetest
