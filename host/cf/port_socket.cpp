/*
 * Opens the listening and connecting sockets and manages the socket files they leave on disk.
 * ListenAtPath binds first; only when the path is taken does it probe with ConnectToPath, clear a
 * dead socket and bind once more. It then records the identity of the file, which RemoveSocketFile
 * later compares before it unlinks. Failures travel through errno, so cleanup steps must preserve
 * it.
 */
#include "port_socket.h"

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstring>

namespace cfhost {
namespace {

void CloseKeepingErrno(int fd) {
  const int error = errno;
  close(fd);
  errno = error;
}

int NewSocket() { return socket(AF_UNIX, SOCK_SEQPACKET | SOCK_NONBLOCK | SOCK_CLOEXEC, 0); }

// Fills `address` for `path`; false (ENAMETOOLONG) when it does not fit.
bool MakeAddress(const std::string& path, sockaddr_un& address, socklen_t& length) {
  // A path of exactly the array's size is too long as well, because its NUL needs a byte.
  if (path.size() >= sizeof address.sun_path) {
    errno = ENAMETOOLONG;
    return false;
  }
  std::memset(&address, 0, sizeof address);
  address.sun_family = AF_UNIX;
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + path.size() + 1);
  return true;
}

bool BindAndListen(int fd, const std::string& path) {
  sockaddr_un address;
  socklen_t length;
  if (!MakeAddress(path, address, length)) return false;
  if (bind(fd, reinterpret_cast<const sockaddr*>(&address), length) != 0) return false;
  if (listen(fd, SOMAXCONN) == 0) return true;
  // bind has already created the file, so a failed listen must remove it, and unlink must not hide
  // the error of listen.
  const int error = errno;
  unlink(path.c_str());
  errno = error;
  return false;
}

// Clears `path` for a new port: 0 when the file there was a socket that
// answers no connection and is gone now, or was gone already; else why not.
int RemoveStaleSocket(const std::string& path) {
  // A socket file outlives the process that bound it, so only a connection attempt shows whether
  // anyone still listens.
  const int probe = ConnectToPath(path);
  if (probe >= 0) {
    close(probe);
    return EADDRINUSE;
  }
  if (errno == ENOENT) return 0;
  if (errno != ECONNREFUSED) return EADDRINUSE;  // alive but busy, or not a port of ours
  struct stat status;
  if (lstat(path.c_str(), &status) != 0) return errno == ENOENT ? 0 : errno;
  // Connecting to an ordinary file can also be refused, so the type is checked before anything is
  // deleted.
  if (!S_ISSOCK(status.st_mode)) return EADDRINUSE;
  if (unlink(path.c_str()) != 0 && errno != ENOENT) return errno;
  return 0;
}

SocketFileIdentity IdentityOf(const std::string& path) {
  struct stat status;
  if (lstat(path.c_str(), &status) != 0) return {};
  return {status.st_dev, status.st_ino};
}

}  // namespace

int ListenAtPath(const std::string& path, SocketFileIdentity& identity) {
  const int fd = NewSocket();
  if (fd < 0) return -1;
  bool listening = BindAndListen(fd, path);
  if (!listening && errno == EADDRINUSE) {
    if (const int error = RemoveStaleSocket(path)) {
      errno = error;
    } else {
      listening = BindAndListen(fd, path);
    }
  }
  if (!listening) {
    CloseKeepingErrno(fd);
    return -1;
  }
  identity = IdentityOf(path);
  return fd;
}

int ConnectToPath(const std::string& path) {
  sockaddr_un address;
  socklen_t length;
  if (!MakeAddress(path, address, length)) return -1;
  const int fd = NewSocket();
  if (fd < 0) return -1;
  // A non-blocking connect on a Unix-domain socket succeeds or fails at once, so there is no
  // pending state to wait for.
  if (connect(fd, reinterpret_cast<const sockaddr*>(&address), length) != 0) {
    CloseKeepingErrno(fd);
    return -1;
  }
  return fd;
}

void RemoveSocketFile(const std::string& path, const SocketFileIdentity& identity) {
  const SocketFileIdentity current = IdentityOf(path);
  // Inode numbers are unique only within one device, so both must match. Inode 0 marks a failed
  // lookup; without that test two failed lookups would count as the same file.
  if (current.inode == identity.inode && current.device == identity.device && identity.inode != 0) {
    unlink(path.c_str());
  }
}

}  // namespace cfhost
