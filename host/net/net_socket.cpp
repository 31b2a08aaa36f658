/*
 * Wraps the socket calls for IPv4, taking addresses and ports in host order and keeping network
 * order inside sockaddr_in. New sockets are non-blocking and handed over as UniqueFd, whose
 * validity is the success test; where setup fails after creation, errno is kept for the caller.
 * Only ConnectTcp waits, through poll in FinishConnect.
 */
#include "net_socket.h"

#include <arpa/inet.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/random.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <random>

namespace nethost {
namespace {

UniqueFd NewSocket(int type) { return UniqueFd(socket(AF_INET, type | SOCK_NONBLOCK | SOCK_CLOEXEC, 0)); }

bool SetFlag(int fd, int level, int option) {
  const int on = 1;
  return setsockopt(fd, level, option, &on, sizeof on) == 0;
}

bool Bind(int fd, uint32_t ip, uint16_t port) {
  const sockaddr_in address = MakeAddress(ip, port);
  return bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
}

// Waits for a non-blocking connect to finish; 0 or the connect error.
int FinishConnect(int fd, std::chrono::milliseconds timeout) {
  pollfd entry{fd, POLLOUT, 0};
  const int ready = poll(&entry, 1, static_cast<int>(timeout.count()));
  if (ready < 0) return errno;
  if (ready == 0) return ETIMEDOUT;
  // Writability alone does not mean success: a refused connection also ends the poll, and SO_ERROR
  // holds the outcome.
  int error = 0;
  socklen_t length = sizeof error;
  if (getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) != 0) return errno;
  return error;
}

}  // namespace

UniqueFd& UniqueFd::operator=(UniqueFd&& other) noexcept {
  // Without this test a self-move would close the descriptor it is meant to keep.
  if (this != &other) {
    Reset();
    fd_ = std::exchange(other.fd_, -1);
  }
  return *this;
}

void UniqueFd::Reset() {
  if (fd_ >= 0) close(fd_);
  fd_ = -1;
}

sockaddr_in MakeAddress(uint32_t ip, uint16_t port) {
  sockaddr_in address;
  std::memset(&address, 0, sizeof address);
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(ip);
  address.sin_port = htons(port);
  return address;
}

uint32_t AddressIp(const sockaddr_in& address) { return ntohl(address.sin_addr.s_addr); }
uint16_t AddressPort(const sockaddr_in& address) { return ntohs(address.sin_port); }

std::string DottedText(uint32_t ip) {
  return std::to_string(ip >> 24) + "." + std::to_string(ip >> 16 & 0xFF) + "." + std::to_string(ip >> 8 & 0xFF) +
         "." + std::to_string(ip & 0xFF);
}

bool ParseDottedQuad(const char* text, uint32_t& ip) {
  if (text == nullptr) return false;
  uint32_t result = 0;
  for (int part = 0; part < 4; ++part) {
    if (part > 0 && *text++ != '.') return false;
    uint32_t value = 0;
    int digits = 0;
    // Stopping after four digits keeps value from overflowing, while still letting 1234 be seen as
    // too long and refused below.
    for (; *text >= '0' && *text <= '9' && digits < 4; ++text, ++digits) value = value * 10 + uint32_t(*text - '0');
    if (digits == 0 || digits > 3 || value > 255) return false;
    result = result << 8 | value;
  }
  if (*text != '\0') return false;
  ip = result;
  return true;
}

UniqueFd ListenTcp(uint16_t port) {
  UniqueFd fd = NewSocket(SOCK_STREAM);
  if (!fd.Valid()) return fd;
  if (!SetFlag(fd.Get(), SOL_SOCKET, SO_REUSEADDR) || !Bind(fd.Get(), INADDR_ANY, port) ||
      listen(fd.Get(), SOMAXCONN) != 0) {
    // Reset calls close, which may change errno, so the cause of the failure is saved across it.
    const int error = errno;
    fd.Reset();
    errno = error;
  }
  return fd;
}

UniqueFd AcceptTcp(int listenFd, sockaddr_in& peer) {
  socklen_t length = sizeof peer;
  UniqueFd fd(accept4(listenFd, reinterpret_cast<sockaddr*>(&peer), &length, SOCK_NONBLOCK | SOCK_CLOEXEC));
  // Small messages go out without waiting to be gathered into larger segments. A failure here is
  // ignored, since the connection works without the option.
  if (fd.Valid()) SetFlag(fd.Get(), IPPROTO_TCP, TCP_NODELAY);
  return fd;
}

UniqueFd ConnectTcp(uint32_t ip, uint16_t port, std::chrono::milliseconds timeout) {
  UniqueFd fd = NewSocket(SOCK_STREAM);
  if (!fd.Valid()) return fd;
  const sockaddr_in address = MakeAddress(ip, port);
  int error = 0;
  if (connect(fd.Get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
    // A non-blocking connect normally reports EINPROGRESS, which means wait; other errors are
    // final. An immediate success leaves error at 0.
    error = errno == EINPROGRESS ? FinishConnect(fd.Get(), timeout) : errno;
  }
  if (error != 0) {
    fd.Reset();
    errno = error;
    return fd;
  }
  SetFlag(fd.Get(), IPPROTO_TCP, TCP_NODELAY);
  return fd;
}

UniqueFd BindUdp(uint32_t ip, uint16_t port, bool shared, bool broadcast) {
  UniqueFd fd = NewSocket(SOCK_DGRAM);
  if (!fd.Valid()) return fd;
  // The options are set before Bind because SO_REUSEADDR has its effect at bind time. The chain
  // stops at the first failure, so errno belongs to that step.
  const bool ok = (!shared || SetFlag(fd.Get(), SOL_SOCKET, SO_REUSEADDR)) &&
                  (!broadcast || SetFlag(fd.Get(), SOL_SOCKET, SO_BROADCAST)) && Bind(fd.Get(), ip, port);
  if (!ok) {
    const int error = errno;
    fd.Reset();
    errno = error;
  }
  return fd;
}

bool ConnectUdp(int fd, uint32_t ip, uint16_t port) {
  const sockaddr_in address = MakeAddress(ip, port);
  return connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
}

uint16_t BoundPort(int fd) {
  sockaddr_in address;
  socklen_t length = sizeof address;
  if (getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) return 0;
  return AddressPort(address);
}

ssize_t ReceiveDatagram(int fd, std::span<uint8_t> buffer, sockaddr_in& source) {
  for (;;) {
    socklen_t length = sizeof source;
    const ssize_t got =
        recvfrom(fd, buffer.data(), buffer.size(), 0, reinterpret_cast<sockaddr*>(&source), &length);
    // A signal interrupting the call is no result, so the receive is retried. Size 0 is a valid
    // empty datagram, not an end.
    if (got >= 0 || errno != EINTR) return got;
  }
}

bool SendDatagram(int fd, const void* data, size_t size, const sockaddr_in* to) {
  // A null address is for a socket already connected by ConnectUdp, which has its destination.
  const ssize_t sent = sendto(fd, data, size, MSG_NOSIGNAL, reinterpret_cast<const sockaddr*>(to),
                              to != nullptr ? sizeof *to : 0);
  return sent == static_cast<ssize_t>(size);
}

bool SendDatagramFrom(int fd, const void* data, size_t size, const sockaddr_in& to, uint32_t fromIp) {
  if (fromIp == 0) return SendDatagram(fd, data, size, &to);
  iovec part{const_cast<void*>(data), size};
  // Room for one control message, aligned as cmsghdr because the header is written in place.
  alignas(cmsghdr) char control[CMSG_SPACE(sizeof(in_pktinfo))] = {};
  msghdr message{};
  message.msg_name = const_cast<sockaddr_in*>(&to);
  message.msg_namelen = sizeof to;
  message.msg_iov = &part;
  message.msg_iovlen = 1;
  message.msg_control = control;
  message.msg_controllen = sizeof control;
  cmsghdr* header = CMSG_FIRSTHDR(&message);
  header->cmsg_level = IPPROTO_IP;
  header->cmsg_type = IP_PKTINFO;
  header->cmsg_len = CMSG_LEN(sizeof(in_pktinfo));
  in_pktinfo info{};
  // ipi_spec_dst sets the source address of this datagram; the interface index stays 0, which
  // leaves the interface to the system.
  info.ipi_spec_dst.s_addr = htonl(fromIp);
  std::memcpy(CMSG_DATA(header), &info, sizeof info);
  return sendmsg(fd, &message, MSG_NOSIGNAL) == static_cast<ssize_t>(size);
}

uint32_t LocalIp(int fd) {
  sockaddr_in address;
  socklen_t length = sizeof address;
  if (getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) return 0;
  return AddressIp(address);
}

uint64_t RandomNumber() {
  uint64_t value = 0;
  // A short or failed read falls through to a generator that each thread seeds once for itself.
  if (getrandom(&value, sizeof value, 0) == static_cast<ssize_t>(sizeof value)) return value;
  static thread_local std::mt19937_64 fallback{std::random_device{}()};
  return fallback();
}

uint32_t NowMilliseconds() {
  const auto since = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now().time_since_epoch());
  // The value wraps to 0 after 2^32 ms, about 49.7 days, so times must be compared by unsigned
  // difference: 5 minus 0xFFFFFFFB is 10.
  return static_cast<uint32_t>(since.count());
}

}  // namespace nethost
