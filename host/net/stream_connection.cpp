/*
 * Carries one stream socket's traffic in both directions. Arriving bytes go straight into the
 * frame reader, while outgoing messages are appended to one buffer that Flush sends from a moving
 * offset, with a queue of end positions to tell how many messages still wait. Once broken_ is set,
 * reading, queuing and sending do nothing, and Close only releases the descriptor.
 * DrainConnections drives Flush on many connections until a deadline, then closes them all.
 */
#include "stream_connection.h"

#include <poll.h>
#include <sys/socket.h>

#include <algorithm>
#include <cerrno>

namespace nethost {
namespace {

constexpr size_t kReadChunk = 64 * 1024;

}  // namespace

void StreamConnection::ReadAvailable(size_t budget) {
  uint8_t chunk[kReadChunk];
  size_t total = 0;
  // The budget is checked before each read, not within it: a budget of 1 can still take a whole 64
  // KiB chunk.
  while (!broken_ && total < budget) {
    const ssize_t got = recv(fd_.Get(), chunk, sizeof chunk, 0);
    if (got > 0) {
      frames_.Append({chunk, static_cast<size_t>(got)});
      total += static_cast<size_t>(got);
      lastArrival_ = Clock::now();
    } else if (got == 0) {
      broken_ = closedByPeer_ = true;
    } else if (errno == EINTR) {
      continue;
    } else {
      if (errno != EAGAIN && errno != EWOULDBLOCK) broken_ = true;
      return;
    }
  }
}

bool StreamConnection::Send(std::span<const uint8_t> bytes) {
  if (broken_) return false;
  if (outOffset_ == out_.size()) {
    out_.clear();
    outOffset_ = 0;
    lastOutputProgress_ = Clock::now();  // the wait starts now
  }
  out_.insert(out_.end(), bytes.begin(), bytes.end());
  // After messages of 10 and 5 bytes the ends are 10 and 15; with 12 bytes sent, one message still
  // counts as waiting.
  messageEnds_.push_back(out_.size());
  Flush();
  return true;
}

void StreamConnection::Flush() {
  while (!broken_ && HasPendingOutput()) {
    const ssize_t sent = send(fd_.Get(), out_.data() + outOffset_, out_.size() - outOffset_, MSG_NOSIGNAL);
    if (sent > 0) {
      outOffset_ += static_cast<size_t>(sent);
      lastOutputProgress_ = Clock::now();
    } else if (sent < 0 && errno == EINTR) {
      continue;
    } else {
      if (sent == 0 || (errno != EAGAIN && errno != EWOULDBLOCK)) broken_ = true;
      break;
    }
  }
  while (!messageEnds_.empty() && messageEnds_.front() <= outOffset_) messageEnds_.pop_front();
  if (!HasPendingOutput() && out_.capacity() > kReadChunk) {
    out_ = std::vector<uint8_t>();  // gives the block back, where "= {}" would keep it
    outOffset_ = 0;
  } else if (outOffset_ >= kReadChunk && outOffset_ >= out_.size() / 2) {
    CompactOutput();
  }
}

void StreamConnection::CompactOutput() {
  out_.erase(out_.begin(), out_.begin() + static_cast<std::ptrdiff_t>(outOffset_));
  // Flush has dropped the ends at or below the offset, so this subtraction cannot wrap.
  for (size_t& end : messageEnds_) end -= outOffset_;
  outOffset_ = 0;
  out_.shrink_to_fit();
}

void StreamConnection::Close() {
  if (!fd_.Valid()) return;
  if (!broken_) {
    shutdown(fd_.Get(), SHUT_WR);
    uint8_t chunk[kReadChunk];
    while (recv(fd_.Get(), chunk, sizeof chunk, 0) > 0) {
    }
  }
  fd_.Reset();
  broken_ = true;
}

void DrainConnections(std::span<StreamConnection* const> connections, Clock::time_point deadline) {
  std::vector<StreamConnection*> pending(connections.begin(), connections.end());
  for (;;) {
    for (StreamConnection* connection : pending) connection->Flush();
    std::erase_if(pending, [](auto* c) { return c->Broken() || !c->HasPendingOutput(); });
    if (pending.empty()) break;
    std::vector<pollfd> fds;
    for (StreamConnection* connection : pending) fds.push_back({connection->Fd(), POLLOUT, 0});
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 0 || poll(fds.data(), fds.size(), static_cast<int>(left)) <= 0) break;
  }
  // Goes over the full list, since pending has lost those that finished early.
  for (StreamConnection* connection : connections) connection->Close();
}

}  // namespace nethost
