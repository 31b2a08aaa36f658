// A discovery port of this process's own for tests that advertise and
// browse on the loopback network.
//
// Tests run many processes at once. A port computed from the process id
// can equal another process's, and then each browses the other's sessions.
// Here the kernel picks a port no socket holds, and a socket keeps it for
// the life of the process, so that no other process is given it. The socket
// shares the port (SO_REUSEADDR) with the advertisers bound to it later, in
// this process or in a child it hands the number to.
#pragma once

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstdio>

namespace nettest {

inline uint16_t ReservedDiscoveryPort() {
  static const uint16_t port = [] {
    const int fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    const int on = 1;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_ANY);
    socklen_t length = sizeof address;
    if (fd < 0 || setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on) != 0 ||
        bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
        getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
      std::perror("reserving a discovery port");
      std::abort();
    }
    return ntohs(address.sin_port);  // fd stays open: it holds the port
  }();
  return port;
}

}  // namespace nettest
