/*
 * Connects to a named port's socket and sends each message as one packet. Send tries at once,
 * waits in WaitWritable only while the socket has no room, and repeats until its deadline. Threads
 * share valid_: Invalidate clears it and shuts the connection down, either on request or when
 * IsValid or Send finds the peer gone.
 */
#include "remote_message_port.h"

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "message_wire.h"
#include "port_directory.h"
#include "port_socket.h"

namespace cfhost {
namespace {

// Send errors that mean the receiving port has gone.
bool IsPeerGone(int error) {
  return error == EPIPE || error == ECONNRESET || error == ECONNREFUSED || error == ENOTCONN;
}

}  // namespace

Ref<RemoteMessagePort> RemoteMessagePort::Connect(std::string_view name) {
  std::string path;
  if (const int error = MessagePortPath(name, false, path)) {
    errno = error;
    return {};
  }
  const int fd = ConnectToPath(path);
  if (fd < 0) return {};
  return Ref<RemoteMessagePort>::Adopt(new RemoteMessagePort(fd));
}

RemoteMessagePort::~RemoteMessagePort() { close(fd_); }

bool RemoteMessagePort::IsValid() {
  if (!valid_) return false;
  // No events are requested because poll reports hang-ups and errors regardless; the zero timeout
  // keeps this from blocking.
  pollfd fd{fd_, 0, 0};
  if (poll(&fd, 1, 0) > 0 && (fd.revents & (POLLHUP | POLLERR)) != 0) Invalidate();
  return valid_;
}

void RemoteMessagePort::Invalidate() {
  // The exchange lets just one of several racing callers shut the socket down. The shutdown also
  // ends a wait in another thread's Send, whose next sendmsg then fails.
  if (valid_.exchange(false)) shutdown(fd_, SHUT_RDWR);
}

int32_t RemoteMessagePort::Send(int32_t msgid, const void* data, size_t length, Clock::duration timeout) {
  if (!valid_) return kCFMessagePortIsInvalid;
  if (data == nullptr && length != 0) return kCFMessagePortTransportError;
  uint8_t header[kMessageHeaderSize];
  EncodeMessageId(msgid, header);
  iovec parts[2] = {{header, sizeof header}, {const_cast<void*>(data), length}};
  msghdr message{};
  message.msg_iov = parts;
  message.msg_iovlen = 2;
  // The deadline is fixed once, so that retries do not extend the wait. A zero timeout still gets
  // one attempt.
  const Clock::time_point deadline = Clock::now() + timeout;
  for (;;) {
    // MSG_NOSIGNAL turns a vanished peer into EPIPE; otherwise SIGPIPE could end the process.
    const ssize_t sent = sendmsg(fd_, &message, MSG_NOSIGNAL | MSG_DONTWAIT);
    if (sent >= 0) {
      return static_cast<size_t>(sent) == sizeof header + length ? kCFMessagePortSuccess
                                                                 : kCFMessagePortTransportError;
    }
    if (errno == EINTR) continue;
    if (errno == EAGAIN || errno == EWOULDBLOCK) {
      if (Clock::now() >= deadline || !WaitWritable(deadline)) return kCFMessagePortSendTimeout;
      continue;
    }
    if (IsPeerGone(errno)) {
      Invalidate();
      return kCFMessagePortBecameInvalidError;
    }
    return kCFMessagePortTransportError;
  }
}

// Waits until the socket takes a packet (or reports an error); false when
// the deadline passes first.
bool RemoteMessagePort::WaitWritable(Clock::time_point deadline) const {
  for (;;) {
    pollfd fd{fd_, POLLOUT, 0};
    const int ready = poll(&fd, 1, PollTimeoutUntil(deadline));
    // An error on the socket also counts as ready: the next sendmsg fetches it and Send classifies
    // it.
    if (ready > 0) return true;
    if (ready == 0 || errno != EINTR) return false;
  }
}

}  // namespace cfhost
