// The Unix-domain SOCK_SEQPACKET sockets under message ports. Every socket
// is non-blocking and close-on-exec.
#pragma once

#include <sys/types.h>

#include <string>

namespace cfhost {

// Which file a socket was bound to, so that a port removes only its own.
struct SocketFileIdentity {
  dev_t device = 0;
  ino_t inode = 0;
};

// A socket listening at `path`. A socket file there that answers no
// connection is replaced; one that answers, or a file that is not a socket,
// gives EADDRINUSE. -1 with errno on failure.
int ListenAtPath(const std::string& path, SocketFileIdentity& identity);

// A socket connected to the one listening at `path`; -1 with errno on
// failure (ENOENT, ECONNREFUSED: nobody listens; EAGAIN: its backlog is full).
int ConnectToPath(const std::string& path);

// Removes the socket file at `path` if it is still the one identified.
void RemoveSocketFile(const std::string& path, const SocketFileIdentity& identity);

}  // namespace cfhost
