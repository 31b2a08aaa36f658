#include "ProgramRunner.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <thread>

extern char** environ;

namespace processhost {
namespace {

// An argument vector for the exec family, pointing into `arguments`.
std::vector<char*> ArgumentVector(const std::vector<std::string>& arguments) {
  std::vector<char*> vector;
  for (const std::string& argument : arguments) vector.push_back(const_cast<char*>(argument.c_str()));
  vector.push_back(nullptr);
  return vector;
}

class FileActions {
 public:
  FileActions() { posix_spawn_file_actions_init(&actions_); }
  ~FileActions() { posix_spawn_file_actions_destroy(&actions_); }
  FileActions(const FileActions&) = delete;
  FileActions& operator=(const FileActions&) = delete;
  posix_spawn_file_actions_t* get() { return &actions_; }

 private:
  posix_spawn_file_actions_t actions_;
};

// Starts the program with standard input from /dev/null and standard
// output to `outputFd` (inherited when -1); the process id, or -1.
pid_t Spawn(const std::vector<std::string>& arguments, int outputFd, bool newSession) {
  if (arguments.empty()) return -1;
  FileActions actions;
  posix_spawn_file_actions_addopen(actions.get(), STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  if (outputFd >= 0) posix_spawn_file_actions_adddup2(actions.get(), outputFd, STDOUT_FILENO);
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  if (newSession) posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID);
  std::vector<char*> argv = ArgumentVector(arguments);
  pid_t pid = -1;
  const int failed = posix_spawnp(&pid, argv[0], actions.get(), &attributes, argv.data(), environ);
  posix_spawnattr_destroy(&attributes);
  return failed == 0 ? pid : -1;
}

// Waits for the process to end; its exit status, or -1.
int Reap(pid_t pid) {
  int status = 0;
  while (waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return -1;
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

bool RunAndCapture(const std::vector<std::string>& arguments, std::string& output, int* exitStatus) {
  output.clear();
  int ends[2];
  if (pipe2(ends, O_CLOEXEC) != 0) return false;
  const pid_t pid = Spawn(arguments, ends[1], false);
  close(ends[1]);
  if (pid < 0) {
    close(ends[0]);
    return false;
  }
  char buffer[4096];
  for (;;) {
    const ssize_t got = read(ends[0], buffer, sizeof buffer);
    if (got > 0) {
      output.append(buffer, static_cast<size_t>(got));
    } else if (got == 0 || errno != EINTR) {
      break;
    }
  }
  close(ends[0]);
  const int status = Reap(pid);
  if (exitStatus != nullptr) *exitStatus = status;
  return true;
}

bool StartDetached(const std::vector<std::string>& arguments) {
  const pid_t pid = Spawn(arguments, -1, true);
  if (pid < 0) return false;
  // Nobody waits for it here; a thread of its own collects its end.
  std::thread([pid] { Reap(pid); }).detach();
  return true;
}

bool OpenWithPreferredApplication(const std::string& pathOrAddress) {
  return StartDetached({"xdg-open", pathOrAddress});
}

}  // namespace processhost
