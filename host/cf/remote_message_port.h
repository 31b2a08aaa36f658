// A remote message port: a connection to a local port, for one-way sends
// from any thread.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "cf_time.h"
#include "message_port_base.h"

namespace cfhost {

class RemoteMessagePort final : public CFMessagePort {
 public:
  // Null, with errno set, when no live port has the name.
  static Ref<RemoteMessagePort> Connect(std::string_view name);

  bool IsLocal() const override { return false; }
  // Also notices that the local port has gone (its connection hung up).
  bool IsValid() override;
  // Shuts the connection down; the descriptor is closed with the port, so
  // that a send running on another thread never uses a reused number.
  void Invalidate() override;

  // Sends one message, waiting at most `timeout` for room; a
  // CFMessagePortSendRequest result.
  int32_t Send(int32_t msgid, const void* data, size_t length, Clock::duration timeout);

 private:
  explicit RemoteMessagePort(int fd) : fd_(fd) {}
  ~RemoteMessagePort() override;

  bool WaitWritable(Clock::time_point deadline) const;

  const int fd_;
  std::atomic<bool> valid_{true};
};

}  // namespace cfhost
