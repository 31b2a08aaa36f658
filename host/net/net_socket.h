// IPv4 sockets for the kit: non-blocking, close-on-exec, owned by UniqueFd.
#pragma once

#include <netinet/in.h>
#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <span>
#include <string>
#include <utility>

namespace nethost {

using Clock = std::chrono::steady_clock;

class UniqueFd {
 public:
  UniqueFd() = default;
  explicit UniqueFd(int fd) : fd_(fd) {}
  UniqueFd(UniqueFd&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  UniqueFd& operator=(UniqueFd&& other) noexcept;
  UniqueFd(const UniqueFd&) = delete;
  UniqueFd& operator=(const UniqueFd&) = delete;
  ~UniqueFd() { Reset(); }

  int Get() const { return fd_; }
  bool Valid() const { return fd_ >= 0; }
  void Reset();

 private:
  int fd_ = -1;
};

// Host-order IPv4 address and port to a socket address, and back.
sockaddr_in MakeAddress(uint32_t ip, uint16_t port);
uint32_t AddressIp(const sockaddr_in& address);
uint16_t AddressPort(const sockaddr_in& address);
// "a.b.c.d", high byte first.
std::string DottedText(uint32_t ip);
// Strict dotted-quad text ("1.2.3.4", each part 0 to 255, nothing else).
bool ParseDottedQuad(const char* text, uint32_t& ip);

// A TCP socket listening on every address at `port` (0: any free port);
// invalid with errno set on failure.
UniqueFd ListenTcp(uint16_t port);
// The next waiting connection (invalid when none), with the peer's address.
UniqueFd AcceptTcp(int listenFd, sockaddr_in& peer);
// A TCP connection to ip:port, waiting until `timeout` has passed; invalid
// with errno set on failure.
UniqueFd ConnectTcp(uint32_t ip, uint16_t port, std::chrono::milliseconds timeout);
// A UDP socket bound to ip:port; `shared` lets several sockets of the machine
// bind the same port (each gets every broadcast), `broadcast` allows sending
// broadcasts.
UniqueFd BindUdp(uint32_t ip, uint16_t port, bool shared, bool broadcast);
// Makes a UDP socket send to, and receive only from, ip:port.
bool ConnectUdp(int fd, uint32_t ip, uint16_t port);
// The port a socket is bound to (0 when unknown).
uint16_t BoundPort(int fd);

// Receives the next waiting datagram into the buffer, with its sender; its
// size, or -1 when none waits (or on an error). A datagram larger than the
// buffer is cut to it.
ssize_t ReceiveDatagram(int fd, std::span<uint8_t> buffer, sockaddr_in& source);

// Sends a whole datagram; false when it could not be sent at once.
bool SendDatagram(int fd, const void* data, size_t size, const sockaddr_in* to);
// The same from the given local address (0: the system's choice), so that a
// peer that connected to that address accepts it on a machine with several.
bool SendDatagramFrom(int fd, const void* data, size_t size, const sockaddr_in& to, uint32_t fromIp);
// The local address of a connected socket (0 when unknown).
uint32_t LocalIp(int fd);

// A random number for session tokens and query nonces.
uint64_t RandomNumber();

// Milliseconds on the monotonic clock, as the low 32 bits.
uint32_t NowMilliseconds();

}  // namespace nethost
