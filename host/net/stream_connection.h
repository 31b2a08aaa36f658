// One framed TCP connection: what arrived, cut into messages, and what waits
// to go out.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "net_socket.h"
#include "session_frames.h"

namespace nethost {

class StreamConnection {
 public:
  // Bytes allowed to wait for the peer before Queue refuses more.
  static constexpr size_t kMaxPendingOutput = 4u << 20;

  explicit StreamConnection(UniqueFd fd) : fd_(std::move(fd)) {}

  int Fd() const { return fd_.Get(); }
  bool Broken() const { return broken_; }
  FrameReader& Frames() { return frames_; }
  const FrameReader& Frames() const { return frames_; }
  // When bytes last arrived (when the connection was made, before any).
  Clock::time_point LastArrival() const { return lastArrival_; }

  // Reads what has arrived, at most about `budget` bytes; marks the
  // connection broken at the end of the stream or on an error.
  void ReadAvailable(size_t budget);
  // Queues bytes and sends what the socket takes; false (nothing queued)
  // when the connection is broken. A peer that leaves more than
  // kMaxPendingOutput bytes unread is taken as gone: the connection breaks.
  bool Send(std::span<const uint8_t> bytes);
  void MarkBroken() { broken_ = true; }
  // Sends what the socket takes now.
  void Flush();
  bool HasPendingOutput() const { return outOffset_ < out_.size(); }
  // The memory kept for output: a large block goes once it has been sent.
  size_t HeldOutput() const { return out_.capacity(); }
  // Ends the sending side (what is queued and not yet handed to the system is
  // given up), throws away what arrived unread, and closes.
  void Close();

 private:
  UniqueFd fd_;
  FrameReader frames_;
  std::vector<uint8_t> out_;
  size_t outOffset_ = 0;
  bool broken_ = false;
  Clock::time_point lastArrival_ = Clock::now();
};

// Gives every connection until `deadline` to hand its pending output to the
// system, then ends its sending side and throws away what arrived unread (so
// that closing it sends no reset that could cost the peer our last
// messages); used when a game ends.
void DrainConnections(std::span<StreamConnection* const> connections, Clock::time_point deadline);

}  // namespace nethost
