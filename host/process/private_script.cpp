/*
 * Writes script text to a new temporary file and starts it with /bin/sh as a detached process.
 */
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "ProgramRunner.h"

namespace processhost {
namespace {

bool WriteAll(int fd, const std::string& text) {
  size_t written = 0;
  while (written < text.size()) {
    const ssize_t done = write(fd, text.data() + written, text.size() - written);
    if (done < 0 && errno == EINTR) continue;
    if (done <= 0) return false;
    // A write may take fewer bytes than asked: if 4 of 10 go out, the next call starts at offset 4
    // with 6 left.
    written += static_cast<size_t>(done);
  }
  return true;
}

}  // namespace

bool StartPrivateScript(const std::string& namePrefix, const std::string& scriptText,
                        const std::vector<std::string>& arguments) {
  const char* folder = std::getenv("TMPDIR");
  std::string path = std::string(folder != nullptr && *folder != '\0' ? folder : "/tmp") + "/" + namePrefix + "XXXXXX";
  // mkstemp makes a new file of its own (never one planted there before),
  // open to this user alone.
  const int fd = mkstemp(path.data());
  if (fd < 0) return false;
  const bool written = fchmod(fd, S_IRWXU) == 0 && WriteAll(fd, scriptText);
  const bool closed = close(fd) == 0;
  std::vector<std::string> command{"/bin/sh", path};
  command.insert(command.end(), arguments.begin(), arguments.end());
  if (written && closed && StartDetached(command)) return true;
  // Reached only when the script did not start; after a successful start the file must stay,
  // because the shell still has to open it.
  unlink(path.c_str());
  return false;
}

}  // namespace processhost
