// A framed connection over a socket pair: what it keeps for a peer that
// reads slowly.
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <vector>

#include "stream_connection.h"

namespace {

using nethost::StreamConnection;
using nethost::UniqueFd;

TEST(StreamConnection, OutputWaitingForASlowPeerIsGivenBackOnceSent) {
  int ends[2];
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK, 0, ends), 0);
  StreamConnection connection{UniqueFd(ends[0])};
  const UniqueFd peer(ends[1]);
  const std::vector<uint8_t> large(1u << 20, 'x');
  ASSERT_TRUE(connection.Send(large));
  ASSERT_TRUE(connection.HasPendingOutput()) << "the socket took all of it; the test needs a backlog";
  std::vector<uint8_t> chunk(64 * 1024);
  size_t received = 0;
  while (received < large.size()) {
    const ssize_t got = read(peer.Get(), chunk.data(), chunk.size());
    if (got > 0) received += static_cast<size_t>(got);
    connection.Flush();
    ASSERT_FALSE(connection.Broken());
  }
  EXPECT_FALSE(connection.HasPendingOutput());
  EXPECT_LE(connection.HeldOutput(), 64u * 1024);
}

// A queue that never empties while the peer reads on: the memory kept is
// what waits, not all that ever went out, and the count of waiting messages
// follows what the peer has taken.
TEST(StreamConnection, AQueueThatNeverEmptiesKeepsOnlyWhatWaits) {
  int ends[2];
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK, 0, ends), 0);
  StreamConnection connection{UniqueFd(ends[0])};
  const UniqueFd peer(ends[1]);
  const std::vector<uint8_t> message(256 * 1024, 'm');
  std::vector<uint8_t> chunk(message.size());
  size_t sent = 0, received = 0;
  for (int round = 0; round < 256; ++round) {  // 64 MiB through the queue
    ASSERT_TRUE(connection.Send(message));
    sent += message.size();
    const ssize_t got = read(peer.Get(), chunk.data(), chunk.size());
    if (got > 0) received += static_cast<size_t>(got);
    connection.Flush();
    ASSERT_LE(connection.PendingBytes(), sent - received);
    EXPECT_LE(connection.PendingMessages(), connection.PendingBytes() / message.size() + 1);
  }
  ASSERT_TRUE(connection.HasPendingOutput()) << "the test needs a queue that never emptied";
  // A block that doubles as it grows, compacted once half of it went out.
  EXPECT_LE(connection.HeldOutput(), 4 * connection.PendingBytes() + 2 * message.size());
  EXPECT_LT(connection.HeldOutput(), sent) << "what went out is not kept";
  EXPECT_FALSE(connection.OutputStalled(nethost::Clock::now(), std::chrono::seconds(30)));
  EXPECT_TRUE(connection.OutputStalled(nethost::Clock::now() + std::chrono::seconds(31), std::chrono::seconds(30)));
  while (connection.HasPendingOutput()) {
    if (read(peer.Get(), chunk.data(), chunk.size()) <= 0) continue;
    connection.Flush();
  }
  EXPECT_EQ(connection.PendingMessages(), 0u);
}

}  // namespace
