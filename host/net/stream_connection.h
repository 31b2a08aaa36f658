// One framed TCP connection: what arrived, cut into messages, and what waits
// to go out.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <span>
#include <vector>

#include "net_socket.h"
#include "session_frames.h"

namespace nethost {

class StreamConnection {
 public:
  explicit StreamConnection(UniqueFd fd) : fd_(std::move(fd)) {}

  int Fd() const { return fd_.Get(); }
  bool Broken() const { return broken_; }
  // Whether it broke because the peer ended its side in order (it left),
  // rather than by an error, a stall or a fault of its own.
  bool ClosedByPeer() const { return closedByPeer_; }
  FrameReader& Frames() { return frames_; }
  const FrameReader& Frames() const { return frames_; }
  // When bytes last arrived (when the connection was made, before any).
  Clock::time_point LastArrival() const { return lastArrival_; }

  // Reads what has arrived, at most about `budget` bytes; marks the
  // connection broken at the end of the stream or on an error.
  void ReadAvailable(size_t budget);
  // Queues one message's bytes and sends what the socket takes; false
  // (nothing queued) when the connection is broken. What the peer has not
  // read yet stays queued, however much it is.
  bool Send(std::span<const uint8_t> bytes);
  void MarkBroken() { broken_ = true; }
  // Sends what the socket takes now.
  void Flush();
  bool HasPendingOutput() const { return outOffset_ < out_.size(); }
  // The messages that wait to go out (counting one that is partly sent)
  // and their bytes.
  size_t PendingMessages() const { return messageEnds_.size(); }
  size_t PendingBytes() const { return out_.size() - outOffset_; }
  // When output that waits took its last byte (or began to wait): a peer
  // that takes nothing for the time-out after that has stopped reading.
  Clock::time_point OutputDeadline(Clock::duration timeout) const { return lastOutputProgress_ + timeout; }
  bool OutputStalled(Clock::time_point now, Clock::duration timeout) const {
    return HasPendingOutput() && now >= OutputDeadline(timeout);
  }
  // The memory kept for output: a large block goes once it has been sent.
  size_t HeldOutput() const { return out_.capacity(); }
  // Ends the sending side (what is queued and not yet handed to the system is
  // given up), throws away what arrived unread, and closes.
  void Close();

 private:
  UniqueFd fd_;
  FrameReader frames_;
  // Gives back the memory of what went out while more still waits.
  void CompactOutput();

  std::vector<uint8_t> out_;
  size_t outOffset_ = 0;
  std::deque<size_t> messageEnds_;  // where each waiting message ends in out_
  bool broken_ = false;
  bool closedByPeer_ = false;
  Clock::time_point lastArrival_ = Clock::now();
  Clock::time_point lastOutputProgress_ = Clock::now();
};

// Gives every connection until `deadline` to hand its pending output to the
// system, then ends its sending side and throws away what arrived unread (so
// that closing it sends no reset that could cost the peer our last
// messages); used when a game ends.
void DrainConnections(std::span<StreamConnection* const> connections, Clock::time_point deadline);

}  // namespace nethost
