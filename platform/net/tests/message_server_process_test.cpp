// A host in this process and a client in another one.
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>

#include <string>

#include "CMessageServer.h"
#include "net_server_support.h"

// Spawns the peer program as a child process and drives the host's side of a short exchange: the
// peer joins and says hello, the host sends it 1001, and the peer returns the same data as 1002
// and leaves, each step being awaited in one log.
extern char** environ;

namespace {

TEST(MessageServerProcesses, AClientInAnotherProcessJoinsTalksAndLeaves) {
  CMessageServer host;
  const unsigned short port = nettest::StartOnFreePort(host, 0, "pw");
  ASSERT_NE(port, 0);
  const std::string portText = std::to_string(port);
  // The argument array must end with a null pointer, and the casts are there because posix_spawn
  // takes non-const strings.
  char* const arguments[] = {const_cast<char*>(NET_TEST_PEER_PATH), const_cast<char*>(portText.c_str()), nullptr};
  pid_t peer = 0;
  ASSERT_EQ(posix_spawn(&peer, NET_TEST_PEER_PATH, nullptr, nullptr, arguments, environ), 0);

  std::vector<nettest::Got> log;
  auto pump = [&] { nettest::Drain(host, log); };
  auto find = [&](MessageID id) -> const nettest::Got* {
    for (const nettest::Got& got : log) {
      if (got.id == id) return &got;
    }
    return nullptr;
  };
  ASSERT_TRUE(nettest::PollUntil([&] { return find(1000) != nullptr; }, pump));
  // A copy, because later pumping appends to the log and can move its elements.
  const nettest::Got hello = *find(1000);
  EXPECT_EQ(hello.Text(), "hello");
  ClientInfo info;
  ASSERT_EQ(host.GetClientInfo(hello.from, info), 0);
  EXPECT_TRUE(info.name == CString("peer"));
  EXPECT_EQ(info.type, 5u);

  ASSERT_EQ(host.SendMessageTo(hello.from, kSendFlagGuaranteed | kSendFlagNotToSelf, 1001, 4, "ping"), 0);
  ASSERT_TRUE(nettest::PollUntil([&] { return find(kMsgIDClientLeft) != nullptr; }, pump));
  // The peer sends 1002 before it disconnects, so no separate wait is needed.
  ASSERT_NE(find(1002), nullptr);
  EXPECT_EQ(find(1002)->Text(), "ping");
  EXPECT_EQ(static_cast<EntityID>(find(kMsgIDClientLeft)->Word(0)), hello.from);

  int status = 0;
  // Reaps the child; a nonzero exit code from 2 to 7 tells which of the peer's steps failed.
  ASSERT_EQ(waitpid(peer, &status, 0), peer);
  EXPECT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

}  // namespace
