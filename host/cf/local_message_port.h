// A local message port: a listening socket, the connections it accepted,
// and the callback that receives their messages.
#pragma once

#include <poll.h>

#include <atomic>
#include <cstdint>
#include <mutex>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "cf_time.h"
#include "message_port_base.h"
#include "port_socket.h"
#include "run_loop_internal.h"

namespace cfhost {

class LocalMessagePort final : public CFMessagePort {
 public:
  // Null, with errno set, when the port cannot be made.
  static Ref<LocalMessagePort> Create(std::string_view name, CFMessagePortCallBack callout, void* info);

  bool IsLocal() const override { return true; }
  bool IsValid() override { return valid_; }
  // Stops listening, removes the socket file and closes the connections,
  // then wakes the run loops so that they drop the port's sources.
  void Invalidate() override;

  // A run-loop source servicing this port.
  Ref<CFRunLoopSource> CreateSource();
  // For the source: the descriptors to wait on, servicing them, and when to
  // look again at a listening socket left out of the wait.
  void AppendPollFds(std::vector<pollfd>& fds);
  void Service(std::span<const pollfd> fds);
  Clock::time_point NextLook();

 private:
  enum class Receipt { kPacket, kNothing, kClosed };

  LocalMessagePort(int listenFd, std::string path, SocketFileIdentity identity, CFMessagePortCallBack callout,
                   void* info);
  ~LocalMessagePort() override;

  void AcceptConnections();
  void ServiceConnection(int fd);
  Receipt ReceivePacketLocked(int fd, std::vector<uint8_t>& packet);
  void CloseConnectionLocked(int fd);
  void Deliver(const std::vector<uint8_t>& packet);

  const std::string path_;
  const SocketFileIdentity identity_;
  const CFMessagePortCallBack callout_;
  void* const info_;
  std::atomic<bool> valid_{true};
  std::mutex mutex_;  // guards the descriptors and the pause
  int listenFd_;
  std::vector<int> connections_;
  // Accepting failed for want of a resource (descriptors, memory): the
  // listening socket, still readable, is left out of the wait until then,
  // so that the run loop does not spin on it.
  Clock::time_point acceptPausedUntil_{};
};

}  // namespace cfhost
