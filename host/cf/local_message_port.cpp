#include "local_message_port.h"

#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>

#include "message_wire.h"
#include "port_directory.h"

namespace cfhost {
namespace {

// The run-loop source of a local port; it keeps the port alive.
class MessagePortSource final : public CFRunLoopSource {
 public:
  explicit MessagePortSource(Ref<LocalMessagePort> port) : port_(std::move(port)) {}
  bool IsValid() const override { return port_->IsValid(); }
  void AppendPollFds(std::vector<pollfd>& fds) override { port_->AppendPollFds(fds); }
  void Dispatch(std::span<const pollfd> fds) override { port_->Service(fds); }
  Clock::time_point NextLook() override { return port_->NextLook(); }

 private:
  const Ref<LocalMessagePort> port_;
};

// How long a listening socket rests after accepting failed for want of a
// resource.
constexpr auto kAcceptPause = std::chrono::milliseconds(100);

}  // namespace

Ref<LocalMessagePort> LocalMessagePort::Create(std::string_view name, CFMessagePortCallBack callout, void* info) {
  std::string path;
  if (const int error = MessagePortPath(name, true, path)) {
    errno = error;
    return {};
  }
  SocketFileIdentity identity;
  const int fd = ListenAtPath(path, identity);
  if (fd < 0) return {};
  return Ref<LocalMessagePort>::Adopt(new LocalMessagePort(fd, std::move(path), identity, callout, info));
}

LocalMessagePort::LocalMessagePort(int listenFd, std::string path, SocketFileIdentity identity,
                                   CFMessagePortCallBack callout, void* info)
    : path_(std::move(path)), identity_(identity), callout_(callout), info_(info), listenFd_(listenFd) {}

LocalMessagePort::~LocalMessagePort() { Invalidate(); }

void LocalMessagePort::Invalidate() {
  {
    std::lock_guard guard(mutex_);
    if (!valid_.exchange(false)) return;
    RemoveSocketFile(path_, identity_);
    close(listenFd_);
    listenFd_ = -1;
    for (const int fd : connections_) close(fd);
    connections_.clear();
  }
  WakeAllRunLoops();
}

Ref<CFRunLoopSource> LocalMessagePort::CreateSource() {
  if (!valid_) return {};
  return Ref<CFRunLoopSource>::Adopt(new MessagePortSource(Ref<LocalMessagePort>::Share(this)));
}

void LocalMessagePort::AppendPollFds(std::vector<pollfd>& fds) {
  std::lock_guard guard(mutex_);
  if (!valid_) return;
  if (Clock::now() >= acceptPausedUntil_) fds.push_back(pollfd{listenFd_, POLLIN, 0});
  for (const int fd : connections_) fds.push_back(pollfd{fd, POLLIN, 0});
}

Clock::time_point LocalMessagePort::NextLook() {
  std::lock_guard guard(mutex_);
  return valid_ && Clock::now() < acceptPausedUntil_ ? acceptPausedUntil_ : Clock::time_point::max();
}

// A descriptor is looked up again before it is used: the port may have been
// invalidated since the wait began, and the number reused.
void LocalMessagePort::Service(std::span<const pollfd> fds) {
  for (const pollfd& fd : fds) {
    if (fd.revents == 0) continue;
    bool isListener;
    {
      std::lock_guard guard(mutex_);
      isListener = fd.fd == listenFd_;
    }
    if (isListener) {
      AcceptConnections();
    } else {
      ServiceConnection(fd.fd);
    }
  }
}

void LocalMessagePort::AcceptConnections() {
  std::lock_guard guard(mutex_);
  while (valid_) {
    const int fd = accept4(listenFd_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (fd >= 0) {
      connections_.push_back(fd);
      continue;
    }
    if (errno == EINTR || errno == ECONNABORTED) continue;
    // Out of descriptors or memory: the connection stays waiting, and the
    // socket with it readable, until the pause is over.
    if (errno != EAGAIN && errno != EWOULDBLOCK) acceptPausedUntil_ = Clock::now() + kAcceptPause;
    return;
  }
}

// Delivers the packets waiting on one connection, one callback each, with
// the lock released during the callback (which may invalidate the port).
void LocalMessagePort::ServiceConnection(int fd) {
  std::vector<uint8_t> packet;
  for (;;) {
    {
      std::lock_guard guard(mutex_);
      if (!valid_ || std::find(connections_.begin(), connections_.end(), fd) == connections_.end()) return;
      const Receipt receipt = ReceivePacketLocked(fd, packet);
      if (receipt == Receipt::kNothing) return;
      if (receipt == Receipt::kClosed) {
        CloseConnectionLocked(fd);
        return;
      }
    }
    Deliver(packet);
  }
}

// Reads the next packet whole: its size is peeked first. A read of 0 bytes
// is the end of the connection (senders never send empty packets).
LocalMessagePort::Receipt LocalMessagePort::ReceivePacketLocked(int fd, std::vector<uint8_t>& packet) {
  const ssize_t size = recv(fd, nullptr, 0, MSG_PEEK | MSG_TRUNC | MSG_DONTWAIT);
  if (size < 0) return errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR ? Receipt::kNothing : Receipt::kClosed;
  if (size == 0) return Receipt::kClosed;
  packet.resize(static_cast<size_t>(size));
  const ssize_t received = recv(fd, packet.data(), packet.size(), MSG_DONTWAIT);
  if (received <= 0) return Receipt::kClosed;
  packet.resize(static_cast<size_t>(received));
  return Receipt::kPacket;
}

void LocalMessagePort::CloseConnectionLocked(int fd) {
  close(fd);
  std::erase(connections_, fd);
}

// A packet too short to hold a message id is dropped.
void LocalMessagePort::Deliver(const std::vector<uint8_t>& packet) {
  if (packet.size() < kMessageHeaderSize) return;
  const size_t length = packet.size() - kMessageHeaderSize;
  const uint8_t* data = length != 0 ? packet.data() + kMessageHeaderSize : nullptr;
  callout_(this, DecodeMessageId(packet.data()), data, length, info_);
}

}  // namespace cfhost
