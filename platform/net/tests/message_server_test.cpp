// The message server on the loopback network: hosting and joining with a
// password and the join callback, the library's message ids, send flags,
// players leaving, the game ending, and the load of 32 clients.
#include <gtest/gtest.h>

#include <algorithm>

#include "CMessageServer.h"
#include "net_server_support.h"

namespace {

using nettest::Got;
using nettest::kLoopback;

// The host's join callback of the tests: approves custom data that does not
// start with 'x', answers with the custom data reversed (or with the size
// the test asks for), and counts its calls.
struct JoinPolicy {
  // Stays 0 when a join is refused before the callback is asked, which tells a password denial
  // from one made here.
  int calls = 0;
  uint32_t answerSize = 0;  // when not 0, the size word to answer with
};

// `data` is the JoinPolicy that was given to Start. The answer is written whatever the decision,
// so a refused player gets one too: "abc" is answered with "cba" and approved, "xyz" with "zyx"
// and denied. Empty custom data is approved without looking at its first byte.
bool PolicyCallback(void* data, unsigned long size, const void* custom, MsgDataJoinResponse& response) {
  auto* policy = static_cast<JoinPolicy*>(data);
  ++policy->calls;
  const auto* bytes = static_cast<const uint8_t*>(custom);
  std::reverse_copy(bytes, bytes + size, response.data);
  // Changes the size word alone. The copy above still writes `size` bytes, so a test can claim
  // 5000 bytes without writing that many.
  response.size = policy->answerSize != 0 ? policy->answerSize : static_cast<uint32_t>(size);
  return size == 0 || bytes[0] != 'x';
}

// Gives each test a host that is already running and clients made on demand. Messages reach the
// logs only through Pump, which drains the host and every client; WaitFor pumps until an id has
// come often enough. The fixture does not clear its logs, so counts run from the start of the
// test.
class MessageServerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    port_ = nettest::StartOnFreePort(host_, 0, "pw", PolicyCallback, &policy_);
    // A fatal failure in SetUp keeps the test body from running without a host.
    ASSERT_NE(port_, 0);
  }

  // A client that has asked to join; its log is kept by the fixture.
  CMessageServer& Connecting(const char* name, const char* password, const std::string& custom = "") {
    // The clients are held by pointer, so the returned references and the addresses used as log
    // keys stay good when the vector grows.
    clients_.push_back(std::make_unique<CMessageServer>());
    CMessageServer& client = *clients_.back();
    // A result of 0 means only that the request went out; approval or denial comes later as a
    // message. EXPECT is used because ASSERT cannot be used in a function that returns a value.
    EXPECT_EQ(client.Connect(kLoopback, port_, CString(name), CString(password), 3, custom.size(), custom.data()), 0);
    return client;
  }
  CMessageServer& Joined(const char* name) {
    CMessageServer& client = Connecting(name, "pw");
    // WaitFor gives a message with id 0 when the time runs out, so a nonzero id means the approval
    // came.
    EXPECT_NE(WaitFor(client, kMsgIDJoinApproved).id, 0u);
    return client;
  }

  // The first use for a server creates its empty log, so asking before anything was received is
  // fine.
  std::vector<Got>& Log(CMessageServer& server) { return logs_[&server]; }
  void Pump() {
    nettest::Drain(host_, logs_[&host_]);
    for (auto& client : clients_) nettest::Drain(*client, logs_[client.get()]);
  }
  size_t Count(CMessageServer& server, MessageID id) {
    return static_cast<size_t>(std::count_if(Log(server).begin(), Log(server).end(), [id](const Got& g) { return g.id == id; }));
  }
  // The last of `count` messages `id` that `server` received (id 0 when
  // they did not come).
  Got WaitFor(CMessageServer& server, MessageID id, size_t count = 1) {
    // Messages already in the log count as well. To wait for a further message of an id seen
    // before, pass a higher count; otherwise the call is satisfied by the old one.
    if (!nettest::PollUntil([&] { return Count(server, id) >= count; }, [&] { Pump(); })) return {};
    const auto& log = Log(server);
    // Searching from the back gives the newest match, which may be later than number `count` if
    // more have come.
    return *std::find_if(log.rbegin(), log.rend(), [id](const Got& g) { return g.id == id; });
  }
  // Sorted because messages from different senders may arrive in any order. Duplicates stay in the
  // list, so a message delivered twice makes a comparison fail. With the default `from`, the
  // library's own notices are left out.
  std::vector<MessageID> Ids(CMessageServer& server, MessageID from = kMsgIDFirstApplication) {
    std::vector<MessageID> ids;
    for (const Got& got : Log(server)) {
      if (got.id >= from) ids.push_back(got.id);
    }
    std::sort(ids.begin(), ids.end());
    return ids;
  }

  CMessageServer host_;
  JoinPolicy policy_;
  unsigned short port_ = 0;
  std::vector<std::unique_ptr<CMessageServer>> clients_;
  std::map<CMessageServer*, std::vector<Got>> logs_;
};

TEST_F(MessageServerTest, AnIdleServerHasNothingToGive) {
  CMessageServer idle;
  EXPECT_EQ(idle.GetNextMessage(), nullptr);
  EXPECT_EQ(idle.GetState(), CMessageServer::kStateIdle);
  EXPECT_EQ(host_.GetState(), CMessageServer::kStateHosting);
}

TEST_F(MessageServerTest, JoiningPlayersAreAnnouncedWithTheirIds) {
  CMessageServer& alice = Joined("Alice");
  const Got approved = WaitFor(alice, kMsgIDJoinApproved);
  // The approval is addressed to the new player, which is how a client learns its own id.
  const EntityID aliceId = approved.to;
  EXPECT_GT(aliceId, 1);
  const Got hostSelf = WaitFor(host_, kMsgIDClientJoined);
  // The second announcement is Alice's, since the first one at the host is about the host's own
  // player.
  const Got hostAlice = WaitFor(host_, kMsgIDClientJoined, 2);
  EXPECT_EQ(Log(host_)[0].id, kMsgIDClientJoined) << "the host hears of its own player first";
  EXPECT_EQ(static_cast<EntityID>(Log(host_)[0].Word(0)), kNSpHostID);
  // The announcement carries a single four-byte word, the id of the player who joined.
  ASSERT_EQ(hostAlice.data.size(), 4u);
  EXPECT_EQ(static_cast<EntityID>(hostAlice.Word(0)), aliceId);

  ClientInfo info;
  ASSERT_EQ(host_.GetClientInfo(aliceId, info), 0);
  EXPECT_EQ(info.id, aliceId);
  // 3 is the type that Connecting passes for every client.
  EXPECT_EQ(info.type, 3u);
  EXPECT_TRUE(info.name == CString("Alice"));
  EXPECT_TRUE(info.ipAddress == CString("127.0.0.1"));
  EXPECT_EQ(policy_.calls, 1);
}

TEST_F(MessageServerTest, AWrongPasswordIsDeniedBeforeTheCallbackRuns) {
  // Differs from the host's password only in case, so the comparison has to be case sensitive. The
  // custom data would have been approved, which leaves the password as the only ground for denial.
  CMessageServer& mallory = Connecting("Mallory", "PW", "data");
  EXPECT_EQ(WaitFor(mallory, kMsgIDJoinDenied).id, kMsgIDJoinDenied);
  EXPECT_EQ(policy_.calls, 0);
  EXPECT_EQ(Count(mallory, kMsgIDJoinResponse), 0u);
}

TEST_F(MessageServerTest, TheCallbacksAnswerArrivesBeforeItsDecision) {
  CMessageServer& carol = Connecting("Carol", "pw", "abc");
  ASSERT_EQ(WaitFor(carol, kMsgIDJoinApproved).id, kMsgIDJoinApproved);
  ASSERT_EQ(Log(carol)[0].id, kMsgIDJoinResponse);
  const Got& answer = Log(carol)[0];
  // The whole structure arrives however short the answer is; its first word tells how much of it
  // counts.
  ASSERT_EQ(answer.data.size(), sizeof(MsgDataJoinResponse));
  EXPECT_EQ(answer.Word(0), 3u);
  // The answer's bytes follow the four-byte size word, so the three of them lie at offsets 4 to 6.
  EXPECT_EQ(std::string(answer.data.begin() + 4, answer.data.begin() + 7), "cba");

  // The leading 'x' makes the callback refuse, and the answer must still come ahead of the denial.
  CMessageServer& dave = Connecting("Dave", "pw", "xyz");
  EXPECT_EQ(WaitFor(dave, kMsgIDJoinDenied).id, kMsgIDJoinDenied);
  EXPECT_EQ(Log(dave)[0].id, kMsgIDJoinResponse);
}

TEST_F(MessageServerTest, AnAnswerSizeBeyondTheAreaIsCut) {
  // The callback claims 5000 bytes but writes three; the size that reaches the client must be
  // limited to the area's capacity.
  policy_.answerSize = 5000;
  CMessageServer& erin = Connecting("Erin", "pw", "abc");
  const Got answer = WaitFor(erin, kMsgIDJoinResponse);
  ASSERT_EQ(answer.id, kMsgIDJoinResponse);
  EXPECT_EQ(answer.Word(0), kMaxJoinResponseData);
}

TEST_F(MessageServerTest, SendFlagsChooseTheAddresseesAndTheSendersCopy) {
  CMessageServer& a = Joined("A");
  CMessageServer& b = Joined("B");
  // Three announcements at A stand for the host, A itself and B, so everybody is known before the
  // sends start.
  WaitFor(a, kMsgIDClientJoined, 3);
  const EntityID bId = WaitFor(b, kMsgIDJoinApproved).to;

  struct Case {
    CMessageServer* sender;
    EntityID to;
    unsigned long flags;
    MessageID id;
  };
  const Case cases[] = {
      {&a, bId, kSendFlagGuaranteed, 1001},                          // to one, with a copy to A
      {&a, kNSpAllPlayers, kSendFlagGuaranteed | kSendFlagNotToSelf, 1002},  // to all but A
      {&b, kNSpHostOnly, 0, 1003},                                   // normal delivery, copy to B
      {&host_, kNSpAllPlayers, kSendFlagNotToSelf, 1004},            // the host to every client
  };
  for (const Case& c : cases) ASSERT_EQ(c.sender->SendMessageTo(c.to, c.flags, c.id, 2, "hi"), 0) << c.id;
  // The results are not checked here: a message that fails to come uses up its wait and is then
  // absent from the lists below.
  WaitFor(b, 1004);
  WaitFor(a, 1004);
  WaitFor(host_, 1003);
  WaitFor(b, 1003);
  WaitFor(b, 1002);
  WaitFor(a, 1001);
  // A has its own copy of 1001 but not of 1002, which it sent with the not-to-self flag. B has
  // 1003 as the sender's copy although it was meant for the host alone. The host has no 1004,
  // because it excluded itself.
  EXPECT_EQ(Ids(a), (std::vector<MessageID>{1001, 1004}));
  EXPECT_EQ(Ids(b), (std::vector<MessageID>{1001, 1002, 1003, 1004}));
  EXPECT_EQ(Ids(host_), (std::vector<MessageID>{1002, 1003}));
}

TEST_F(MessageServerTest, OnlyApplicationIdsAreHandedOver) {
  CMessageServer& a = Joined("A");
  // 999 lies just below the first application id. Sending it succeeds; it is the receiving side
  // that passes over it.
  ASSERT_EQ(a.SendMessageTo(kNSpHostOnly, kSendFlagGuaranteed | kSendFlagNotToSelf, 999, 1, "x"), 0);
  ASSERT_EQ(a.SendMessageTo(kNSpHostOnly, kSendFlagGuaranteed | kSendFlagNotToSelf, 1000, 1, "y"), 0);
  const Got got = WaitFor(host_, 1000);
  EXPECT_EQ(got.Text(), "y");
  // Starting at 2 takes in the library's notices too: the two 5s are the join announcements of the
  // host and of A.
  EXPECT_EQ(Ids(host_, 2), (std::vector<MessageID>{5, 5, 1000})) << "type 999 is skipped";
}

TEST_F(MessageServerTest, LeavingAndEndingAreHandedOver) {
  CMessageServer& a = Joined("A");
  CMessageServer& b = Joined("B");
  const EntityID aId = WaitFor(a, kMsgIDJoinApproved).to;
  a.Disconnect();
  EXPECT_EQ(a.GetState(), CMessageServer::kStateIdle);
  const Got left = WaitFor(host_, kMsgIDClientLeft);
  // Two words: the id of the player who left and the reason, which is 0 for leaving of one's own
  // accord and 3 for removal by the host.
  ASSERT_EQ(left.data.size(), 8u);
  EXPECT_EQ(static_cast<EntityID>(left.Word(0)), aId);
  EXPECT_EQ(left.Word(1), 0u);
  WaitFor(b, kMsgIDClientLeft);

  host_.Stop();
  // A stopped host hands over nothing more. The wait below still pumps it, which is harmless
  // because it just gets null.
  EXPECT_EQ(host_.GetNextMessage(), nullptr);
  EXPECT_EQ(WaitFor(b, kMsgIDGameTerminated).id, kMsgIDGameTerminated);
}

TEST_F(MessageServerTest, RemovedClientsAreToldTheGameEnded) {
  CMessageServer& a = Joined("A");
  const EntityID aId = WaitFor(a, kMsgIDJoinApproved).to;
  ASSERT_EQ(host_.RemoveClient(aId), 0);
  EXPECT_EQ(WaitFor(a, kMsgIDGameTerminated).id, kMsgIDGameTerminated);
  const Got left = WaitFor(host_, kMsgIDClientLeft);
  ASSERT_EQ(left.data.size(), 8u);
  EXPECT_EQ(left.Word(1), 3u) << "removed by the host";
  // The id no longer belongs to a player, so removing it a second time must report an error.
  EXPECT_NE(host_.RemoveClient(aId), 0);
}

TEST_F(MessageServerTest, DisconnectLeavesAHostedGameRunning) {
  // Disconnect ends a client's connection but not a hosted game; Stop is what ends that. The late
  // join shows that the host still answers.
  host_.Disconnect();
  EXPECT_EQ(host_.GetState(), CMessageServer::kStateHosting);
  Joined("late");
}

TEST(MessageServerTable, GamesBeyondTheTableStillCheckPasswords) {
  std::vector<std::unique_ptr<CMessageServer>> hosts;
  unsigned short lastPort = 0;
  // The bound is inclusive, so one game more than the table holds is started. All of them stay
  // alive in the vector, and the last is the one without a place in the table.
  for (size_t count = 0; count <= CMessageServer::kMaxRecordedGames; ++count) {
    hosts.push_back(std::make_unique<CMessageServer>());
    lastPort = nettest::StartOnFreePort(*hosts.back(), 0, "secret");
    ASSERT_NE(lastPort, 0);
  }
  CMessageServer client;
  ASSERT_EQ(client.Connect(kLoopback, lastPort, CString("x"), CString("guess"), 0, 0, nullptr), 0);
  std::vector<Got> log, ignored;
  EXPECT_TRUE(nettest::PollUntil([&] { return !log.empty(); },
                                 [&] {
                                   // Only the last host is pumped, since the client talks to no
                                   // other.
                                   nettest::Drain(*hosts.back(), ignored);
                                   nettest::Drain(client, log);
                                 }));
  ASSERT_FALSE(log.empty());
  EXPECT_EQ(log[0].id, kMsgIDJoinDenied);
}

TEST(MessageServerErrors, ConnectAndStartReportThePartsErrors) {
  CMessageServer server;
  EXPECT_EQ(server.Connect(kLoopback, 0, CString("x"), CString(""), 0, 0, nullptr), -30365) << "no address for port 0";
  CMessageServer first, second;
  const unsigned short port = nettest::StartOnFreePort(first, 0, "");
  // The port is still held by `first`, so this start must fail and leave the server idle, not half
  // started.
  EXPECT_NE(second.Start(port, 0, CString("g"), CString(""), 0, nullptr, nullptr), 0);
  EXPECT_EQ(second.GetState(), CMessageServer::kStateIdle);
}

// 32 clients: each sends 160 numbered messages to its neighbour (through
// the host), and the host sends 160 numbered messages to all: 10,240
// deliveries, every one of them guaranteed. Each receiver must see each
// sender's numbers complete and in order.
TEST(MessageServerLoad, ThirtyTwoClientsExchangeTenThousandMessagesInOrder) {
  // Deliveries: 32 clients times 160 to a neighbour is 5,120, and 160 from the host to 32 clients
  // is another 5,120.
  constexpr int kClients = 32, kPerSender = 160;
  constexpr MessageID kNumbered = 2000;
  CMessageServer host;
  const unsigned short port = nettest::StartOnFreePort(host, 0, "");
  ASSERT_NE(port, 0);
  std::vector<std::unique_ptr<CMessageServer>> clients;
  std::vector<EntityID> ids(kClients, 0);
  std::vector<std::vector<Got>> logs(kClients);
  std::vector<Got> hostLog;
  for (int index = 0; index < kClients; ++index) {
    clients.push_back(std::make_unique<CMessageServer>());
    ASSERT_EQ(clients[index]->Connect(kLoopback, port, CString("c"), CString(""), 0, 0, nullptr), 0);
  }
  auto pump = [&] {
    nettest::Drain(host, hostLog);
    for (int index = 0; index < kClients; ++index) nettest::Drain(*clients[index], logs[index]);
  };
  // Everybody joined and has heard of everybody.
  ASSERT_TRUE(nettest::PollUntil(
      [&] {
        return std::all_of(logs.begin(), logs.end(), [&](const std::vector<Got>& log) {
          // Each client hears of 33 players: the 32 clients, itself included, and the host.
          return std::count_if(log.begin(), log.end(), [](const Got& g) { return g.id == kMsgIDClientJoined; }) ==
                 kClients + 1;
        });
      },
      pump));
  for (int index = 0; index < kClients; ++index) {
    ids[index] = std::find_if(logs[index].begin(), logs[index].end(), [](const Got& g) {
                   return g.id == kMsgIDJoinApproved;
                 })->to;
    // Drops the join traffic, so that the count and the id check below deal with numbered messages
    // alone.
    logs[index].clear();
  }

  for (uint32_t number = 0; number < kPerSender; ++number) {
    for (int index = 0; index < kClients; ++index) {
      // The neighbours form a ring: client 0 sends to client 1, and client 31 wraps round to
      // client 0.
      ASSERT_EQ(clients[index]->SendMessageTo(ids[(index + 1) % kClients], kSendFlagGuaranteed | kSendFlagNotToSelf,
                                              kNumbered, sizeof number, &number),
                0);
    }
    ASSERT_EQ(host.SendMessageTo(kNSpAllPlayers, kSendFlagGuaranteed | kSendFlagNotToSelf, kNumbered, sizeof number,
                                 &number),
              0);
    // Draining after each round keeps received messages from piling up until all the sending is
    // done.
    pump();
  }
  ASSERT_TRUE(nettest::PollUntil(
      [&] {
        // 320 messages are due per client, 160 from the host and 160 from the neighbour. Accepting
        // more lets a surplus fail in the comparisons below.
        return std::all_of(logs.begin(), logs.end(),
                           [&](const std::vector<Got>& log) { return log.size() >= 2 * kPerSender; });
      },
      pump));
  for (int index = 0; index < kClients; ++index) {
    // The sender is one step back in the ring; adding 31 instead of subtracting 1 keeps the index
    // from going negative, so client 0 expects client 31.
    const EntityID neighbour = ids[(index + kClients - 1) % kClients];
    // Split by sender, because order is expected within one sender's messages but not between the
    // two.
    std::map<EntityID, std::vector<uint32_t>> bySender;
    for (const Got& got : logs[index]) {
      ASSERT_EQ(got.id, kNumbered);
      bySender[got.from].push_back(got.Word(0));
    }
    std::vector<uint32_t> expected(kPerSender);
    for (uint32_t number = 0; number < kPerSender; ++number) expected[number] = number;
    // Exactly two senders, the host and the neighbour; a message that went to the wrong client
    // would add a third.
    EXPECT_EQ(bySender.size(), 2u) << "client " << index;
    EXPECT_EQ(bySender[kNSpHostID], expected) << "client " << index << " from the host";
    EXPECT_EQ(bySender[neighbour], expected) << "client " << index << " from its neighbour";
  }
}

}  // namespace
