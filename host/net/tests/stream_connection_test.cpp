// A framed connection over a socket pair: what it keeps for a peer that
// reads slowly.
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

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

}  // namespace
