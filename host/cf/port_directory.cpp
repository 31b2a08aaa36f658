/*
 * Turns a port name into the path of its socket inside a directory private to the effective user.
 * MessagePortPath checks the name and the length before it touches the file system, makes the
 * directory if asked, and then checks the directory whether or not it was just made. The path is
 * set only when all steps pass.
 */
#include "port_directory.h"

#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

namespace cfhost {
namespace {

// The longest socket path: a socket address holds it with its NUL.
constexpr size_t kMaxSocketPath = sizeof(sockaddr_un::sun_path) - 1;

// The name becomes a single path component: a slash would lead into another directory, and a NUL
// would cut the path short in system calls.
bool IsValidPortName(std::string_view name) {
  return !name.empty() && name != "." && name != ".." && name.find('/') == std::string_view::npos &&
         name.find('\0') == std::string_view::npos;
}

int MakeMessagePortDirectory(const std::string& directory) {
  if (mkdir(directory.c_str(), 0700) == 0) {
    // The umask may have taken bits the owner needs.
    return chmod(directory.c_str(), 0700) == 0 ? 0 : errno;
  }
  // A path that already exists counts as success here, whatever it is, so
  // CheckMessagePortDirectory must run afterwards.
  return errno == EEXIST ? 0 : errno;
}

}  // namespace

std::string MessagePortDirectory() {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (runtime != nullptr && *runtime != '\0') return std::string(runtime) + "/msgports";
  return "/tmp/msgports-" + std::to_string(geteuid());
}

int CheckMessagePortDirectory(const std::string& directory) {
  struct stat status;
  if (lstat(directory.c_str(), &status) != 0) return errno;
  if (!S_ISDIR(status.st_mode)) return ENOTDIR;
  // The mask 077 covers the group and other bits: mode 0700 passes, 0750 gives EPERM.
  if (status.st_uid != geteuid() || (status.st_mode & 077) != 0) return EPERM;
  return 0;
}

int MessagePortPath(std::string_view name, bool create, std::string& path) {
  if (!IsValidPortName(name)) return EINVAL;
  const std::string directory = MessagePortDirectory();
  if (directory.size() + 1 + name.size() > kMaxSocketPath) return ENAMETOOLONG;
  if (create) {
    if (int error = MakeMessagePortDirectory(directory)) return error;
  }
  if (int error = CheckMessagePortDirectory(directory)) return error;
  path = directory;
  path += '/';
  path += name;
  return 0;
}

}  // namespace cfhost
