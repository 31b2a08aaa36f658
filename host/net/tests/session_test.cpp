// Hosted and joined games on the loopback network: joining, messages to one,
// to all and to the host, normal and registered delivery, players leaving,
// the game ending, and peers that break the protocol.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <functional>
#include <memory>
#include <span>

#include "NetSprocket.h"
#include "net_test_support.h"
#include "net_wire.h"
#include "session_frames.h"

namespace {

using nettest::PollUntil;
using nettest::Received;

constexpr uint32_t kGameID = 0x51565251;

std::vector<uint8_t> Bytes(const std::string& text) { return {text.begin(), text.end()}; }

// The join handler of the tests: approves "letmein", attaches the custom
// data reversed as the response, and counts its calls.
struct JoinPolicy {
  int calls = 0;
  std::vector<uint8_t> seenCustom;
};

bool TestJoinHandler(NSpGameReference, const NSpJoinRequestMessage& request, void* context,
                     NSpJoinResponseMessage& response) {
  auto* policy = static_cast<JoinPolicy*>(context);
  ++policy->calls;
  policy->seenCustom = request.customData;
  response.data.assign(request.customData.rbegin(), request.customData.rend());
  return request.password == "letmein";
}

class SessionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    NSpInitialize(0, kGameID);
    NSpInstallJoinRequestHandler(nullptr, nullptr);
    host_ = nettest::HostOnFreePort(0, "pw", port_);
    ASSERT_NE(host_, nullptr);
    logs_.Log(host_);
  }
  void TearDown() override {
    for (NSpGameReference client : clients_) NSpGame_Dispose(client, 0);
    if (host_ != nullptr) NSpGame_Dispose(host_, kNSpGameFlag_ForceTerminateGame);
    NSpInstallJoinRequestHandler(nullptr, nullptr);
    NSpInitialize(0, 0);
  }

  NSpGameReference Joining(const std::string& name, const std::string& password,
                           const std::vector<uint8_t>& custom = {}) {
    NSpGameReference client = nettest::Join(port_, name, password, custom);
    clients_.push_back(client);
    logs_.Log(client);
    return client;
  }
  // A client that has joined and heard of the players before it.
  NSpGameReference Joined(const std::string& name) {
    NSpGameReference client = Joining(name, "pw");
    const Received approved = logs_.WaitFor(client, kNSpJoinApproved);
    EXPECT_EQ(approved.to, NSpPlayer_GetMyID(client));
    logs_.WaitFor(client, kNSpPlayerJoined, clients_.size() + 1);
    return client;
  }
  void Leave(NSpGameReference client) {
    NSpGame_Dispose(client, 0);
    std::erase(clients_, client);
    logs_.Forget(client);
  }

  nettest::GameLogs logs_;
  NSpGameReference host_ = nullptr;
  uint16_t port_ = 0;
  std::vector<NSpGameReference> clients_;
};

TEST_F(SessionTest, HostHearsOfItsOwnPlayerFirst) {
  logs_.Pump();
  ASSERT_FALSE(logs_.Log(host_).empty());
  EXPECT_EQ(logs_.Log(host_)[0].what, kNSpPlayerJoined);
  NSpPlayerInfo self;
  ASSERT_EQ(NSpPlayer_GetInfo(host_, kNSpHostID, self), 0);
  EXPECT_EQ(self.name, "host");
  EXPECT_EQ(self.type, 7u);
  EXPECT_EQ(NSpPlayer_GetMyID(host_), kNSpHostID);
}

TEST_F(SessionTest, JoinWithPasswordIsApprovedAndEveryoneHearsOfIt) {
  NSpGameReference alice = Joined("Alice");
  const NSpPlayerID aliceId = NSpPlayer_GetMyID(alice);
  EXPECT_EQ(aliceId, 2);
  logs_.WaitFor(host_, kNSpPlayerJoined, 2);

  NSpPlayerInfo seen;
  ASSERT_EQ(NSpPlayer_GetInfo(host_, aliceId, seen), 0);
  EXPECT_EQ(seen.name, "Alice");
  EXPECT_EQ(seen.type, 3u);
  ASSERT_EQ(NSpPlayer_GetInfo(alice, kNSpHostID, seen), 0);
  EXPECT_EQ(seen.name, "host");
  std::string address;
  ASSERT_EQ(NSpPlayer_GetIPAddress(host_, aliceId, address), 0);
  EXPECT_EQ(address, "127.0.0.1");
  NSpGameInfo info;
  ASSERT_EQ(NSpGame_GetInfo(host_, info), 0);
  EXPECT_EQ(info.currentPlayers, 2u);

  NSpMessageHeader empty{};
  empty.what = kNSpPlayerJoined;
  empty.messageLen = 28;
  EXPECT_FALSE(NSpReadPlayerJoined(&empty, seen)) << "a joined message without a body is refused";
}

TEST_F(SessionTest, WrongPasswordIsDenied) {
  NSpGameReference wrongPassword = Joining("Mallory", "PW");
  EXPECT_EQ(logs_.WaitFor(wrongPassword, kNSpJoinDenied).what, kNSpJoinDenied);
  EXPECT_EQ(NSpMessage_SendTo(wrongPassword, kNSpAllPlayers, 1000, nullptr, 0, kNSpSendFlag_Registered),
            kNSpGameTerminatedErr);

}

TEST_F(SessionTest, AFullGameDeniesJoins) {
  uint16_t port = 0;
  NSpGameReference small = nettest::HostOnFreePort(2, "pw", port);
  logs_.Log(small);
  NSpGameReference first = nettest::Join(port, "first", "pw");
  NSpGameReference second = nettest::Join(port, "second", "pw");
  EXPECT_EQ(logs_.WaitFor(first, kNSpJoinApproved).what, kNSpJoinApproved);
  EXPECT_EQ(logs_.WaitFor(second, kNSpJoinDenied).what, kNSpJoinDenied) << "the host's player and one client fill it";
  NSpGame_Dispose(second, 0);
  NSpGame_Dispose(first, 0);
  NSpGame_Dispose(small, kNSpGameFlag_ForceTerminateGame);
}

TEST_F(SessionTest, JoinHandlerDecidesAndItsResponseComesFirst) {
  JoinPolicy policy;
  NSpInstallJoinRequestHandler(TestJoinHandler, &policy);
  NSpGameReference carol = Joining("Carol", "letmein", {1, 2, 3});
  ASSERT_EQ(logs_.WaitFor(carol, kNSpJoinApproved).what, kNSpJoinApproved);
  EXPECT_EQ(policy.calls, 1);
  EXPECT_EQ(policy.seenCustom, (std::vector<uint8_t>{1, 2, 3}));
  const std::vector<Received>& log = logs_.Log(carol);
  EXPECT_EQ(log[0].what, kNSpJoinResponseWithData);
  EXPECT_EQ(log[0].body, (std::vector<uint8_t>{0, 0, 0, 3, 3, 2, 1}));
  EXPECT_EQ(log[1].what, kNSpJoinApproved);

  NSpGameReference dave = Joining("Dave", "nope", {9});
  EXPECT_EQ(logs_.WaitFor(dave, kNSpJoinDenied).what, kNSpJoinDenied);
  EXPECT_EQ(logs_.Log(dave)[0].what, kNSpJoinResponseWithData) << "the response comes with a denial too";
}

TEST_F(SessionTest, MessagesReachTheirAddresseesAndTheSenderOnlyWithSelfSend) {
  NSpGameReference a = Joined("A");
  NSpGameReference b = Joined("B");
  logs_.WaitFor(a, kNSpPlayerJoined, 3);
  const NSpPlayerID aId = NSpPlayer_GetMyID(a), bId = NSpPlayer_GetMyID(b);

  const std::vector<uint8_t> one = Bytes("to b"), all = Bytes("to all"), host = Bytes("to host");
  ASSERT_EQ(NSpMessage_SendTo(a, bId, 1001, one.data(), 4, kNSpSendFlag_Registered), 0);
  ASSERT_EQ(NSpMessage_SendTo(a, kNSpAllPlayers, 1002, all.data(), 6, kNSpSendFlag_Registered | kNSpSendFlag_SelfSend),
            0);
  ASSERT_EQ(NSpMessage_SendTo(b, kNSpHostOnly, 1003, host.data(), 7, kNSpSendFlag_Registered), 0);
  ASSERT_EQ(NSpMessage_SendTo(host_, kNSpAllPlayers, 1004, nullptr, 0, kNSpSendFlag_Registered), 0);
  logs_.WaitFor(b, 1002);
  logs_.WaitFor(b, 1004);
  logs_.WaitFor(a, 1004);
  logs_.WaitFor(host_, 1003);

  auto sorted = [](std::vector<uint32_t> types) {
    std::sort(types.begin(), types.end());
    return types;
  };
  EXPECT_EQ(sorted(logs_.Types(b)), (std::vector<uint32_t>{1001, 1002, 1004}));
  std::vector<uint32_t> fromA = logs_.Types(b);
  std::erase(fromA, 1004u);
  EXPECT_EQ(fromA, (std::vector<uint32_t>{1001, 1002})) << "one sender's messages keep their order";
  EXPECT_EQ(sorted(logs_.Types(a)), (std::vector<uint32_t>{1002, 1004})) << "A gets its broadcast back (self-send)";
  EXPECT_EQ(sorted(logs_.Types(host_)), (std::vector<uint32_t>{1002, 1003})) << "the host sent without self-send";
  EXPECT_EQ(logs_.WaitFor(b, 1001).from, aId);
  EXPECT_EQ(logs_.WaitFor(b, 1001).Text(), "to b");
  EXPECT_EQ(logs_.WaitFor(host_, 1003).from, bId);
  EXPECT_EQ(logs_.WaitFor(b, 1004).from, kNSpHostID);

  EXPECT_EQ(NSpMessage_SendTo(a, 99, 1000, nullptr, 0, 0), kNSpInvalidPlayerIDErr);
  EXPECT_EQ(NSpMessage_SendTo(a, bId, kNSpPlayerLeft, nullptr, 0, 0), kNSpInvalidParameterErr)
      << "system types are the kit's own";
}

TEST_F(SessionTest, NormalDeliveryArrivesSmallAndLarge) {
  NSpGameReference a = Joined("A");
  NSpGameReference b = Joined("B");
  logs_.WaitFor(a, kNSpPlayerJoined, 3);
  const std::vector<uint8_t> small = Bytes("datagram"), large(5000, 'x');
  // The first normal messages may go over the stream until the host knows
  // where the client's datagrams come from; either way they arrive.
  for (int round = 0; round < 3; ++round) {
    ASSERT_EQ(NSpMessage_SendTo(a, NSpPlayer_GetMyID(b), 1100, small.data(), 8, kNSpSendFlag_Normal), 0);
    ASSERT_EQ(NSpMessage_SendTo(host_, NSpPlayer_GetMyID(a), 1101, large.data(), 5000, kNSpSendFlag_Normal), 0);
  }
  const Received got = logs_.WaitFor(b, 1100, 3);
  EXPECT_EQ(got.Text(), "datagram");
  EXPECT_EQ(got.from, NSpPlayer_GetMyID(a));
  EXPECT_EQ(logs_.WaitFor(a, 1101, 3).body.size(), 5000u);
}

TEST_F(SessionTest, LeavingRemovingAndEndingAreAnnounced) {
  NSpGameReference a = Joined("A");
  NSpGameReference b = Joined("B");
  NSpGameReference c = Joined("C");
  const NSpPlayerID aId = NSpPlayer_GetMyID(a), bId = NSpPlayer_GetMyID(b);

  Leave(a);
  const Received left = logs_.WaitFor(host_, kNSpPlayerLeft);
  EXPECT_EQ(left.body, (std::vector<uint8_t>{0, 0, 0, static_cast<uint8_t>(aId), 0, 0, 0, kNSpLeftNormally}));
  logs_.WaitFor(c, kNSpPlayerLeft);
  NSpPlayerInfo gone;
  EXPECT_EQ(NSpPlayer_GetInfo(c, aId, gone), kNSpInvalidPlayerIDErr);

  ASSERT_EQ(NSpPlayer_Remove(host_, bId), 0);
  EXPECT_EQ(NSpPlayer_Remove(host_, bId), kNSpInvalidPlayerIDErr);
  EXPECT_EQ(logs_.WaitFor(b, kNSpGameTerminated).what, kNSpGameTerminated);
  EXPECT_EQ(logs_.WaitFor(c, kNSpPlayerLeft, 2).body,
            (std::vector<uint8_t>{0, 0, 0, static_cast<uint8_t>(bId), 0, 0, 0, kNSpLeftRemoved}));

  NSpGame_Dispose(host_, kNSpGameFlag_ForceTerminateGame);
  logs_.Forget(host_);
  host_ = nullptr;
  EXPECT_EQ(logs_.WaitFor(c, kNSpGameTerminated).what, kNSpGameTerminated);
}

// Thirty-two messages of 1 MiB for a client that reads nothing meanwhile
// wait in its send queue (beyond what the sockets hold), which says how much
// waits, and reach the client once it reads.
TEST_F(SessionTest, ABacklogOfManyMegabytesWaitsCountedUntilTheClientReadsIt) {
  NSpGameReference slow = Joined("slow");
  const NSpPlayerID slowId = NSpPlayer_GetMyID(slow);
  logs_.Forget(slow);  // nobody reads for it for now
  const std::vector<uint8_t> large(kNSpMaxMessageBody, 'x');
  constexpr int kMessages = 32;
  for (int count = 0; count < kMessages; ++count) {
    ASSERT_EQ(NSpMessage_SendTo(host_, slowId, 1000, large.data(), uint32_t(large.size()), kNSpSendFlag_Registered),
              0);
  }
  uint32_t messages = 0, bytes = 0;
  ASSERT_EQ(NSpPlayer_GetSendQueue(host_, slowId, messages, bytes), 0);
  EXPECT_GT(bytes, 4u << 20);
  EXPECT_LE(messages, uint32_t{kMessages}) << "what the sockets took is no longer counted";
  EXPECT_GT(bytes, (messages - 1) * kNSpMaxMessageBody);
  EXPECT_EQ(NSpPlayer_GetSendQueue(host_, kNSpHostID, messages, bytes), 0);
  EXPECT_EQ(messages + bytes, 0u) << "nothing waits for the host's own player";
  EXPECT_EQ(NSpPlayer_GetSendQueue(host_, 99, messages, bytes), kNSpInvalidPlayerIDErr);

  EXPECT_EQ(logs_.WaitFor(slow, 1000, kMessages).body.size(), large.size());
  ASSERT_EQ(NSpPlayer_GetSendQueue(host_, slowId, messages, bytes), 0);
  EXPECT_EQ(messages + bytes, 0u);
  EXPECT_EQ(logs_.Count(host_, kNSpPlayerLeft), 0u);
}

// A client that takes nothing of what waits for it for the time-out is
// lost: the host says why, and the others hear that its connection was lost.
TEST_F(SessionTest, AClientThatTakesNothingForTheTimeOutIsLost) {
  NSpGame_Dispose(host_, kNSpGameFlag_ForceTerminateGame);
  logs_.Forget(host_);
  NSpInitialize(0, kGameID, 300);
  host_ = nettest::HostOnFreePort(0, "pw", port_);
  ASSERT_NE(host_, nullptr);
  logs_.Log(host_);
  NSpGameReference other = Joined("other");
  NSpGameReference idle = Joined("idle");
  const NSpPlayerID idleId = NSpPlayer_GetMyID(idle);
  logs_.Forget(idle);  // from now on nobody reads for it
  const std::vector<uint8_t> large(kNSpMaxMessageBody, 'x');
  for (int count = 0; count < 16; ++count) {
    ASSERT_EQ(NSpMessage_SendTo(host_, idleId, 1000, large.data(), uint32_t(large.size()), kNSpSendFlag_Registered),
              0);
  }
  const Received left = logs_.WaitFor(host_, kNSpPlayerLeft);
  EXPECT_EQ(left.body,
            (std::vector<uint8_t>{0, 0, 0, static_cast<uint8_t>(idleId), 0, 0, 0, kNSpLeftConnectionLost}));
  EXPECT_NE(logs_.WaitFor(host_, kNSpPeerFault).Text().find("took nothing"), std::string::npos);
  EXPECT_EQ(logs_.WaitFor(other, kNSpPlayerLeft).body, left.body);
  EXPECT_EQ(NSpMessage_SendTo(host_, idleId, 1000, nullptr, 0, kNSpSendFlag_Registered), kNSpInvalidPlayerIDErr);
}

// A peer that speaks the wire by hand, from `localIp` on the loopback
// network (127.0.0.1 unless given).
class RawPeer {
 public:
  explicit RawPeer(uint16_t port, uint32_t localIp = INADDR_LOOPBACK) : fd_(socket(AF_INET, SOCK_STREAM, 0)) {
    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_addr.s_addr = htonl(localIp);
    EXPECT_EQ(bind(fd_, reinterpret_cast<sockaddr*>(&local), sizeof local), 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    EXPECT_EQ(connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  }
  ~RawPeer() { close(fd_); }
  RawPeer(const RawPeer&) = delete;
  RawPeer& operator=(const RawPeer&) = delete;
  void Send(const std::vector<uint8_t>& bytes) {
    EXPECT_EQ(send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL), ssize_t(bytes.size()));
  }
  // Sends bytes that may be more than the connection holds, running `pump`
  // (the host) whenever it is full; false when the host closed it.
  bool SendAll(std::span<const uint8_t> bytes, const std::function<void()>& pump) {
    while (!bytes.empty()) {
      const ssize_t sent = send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
      if (sent > 0) {
        bytes = bytes.subspan(static_cast<size_t>(sent));
      } else if (sent < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
        pump();
      } else {
        return false;
      }
    }
    return true;
  }
  // True once the host has closed the connection; what it sent goes to
  // `received` when given.
  bool Closed(std::vector<uint8_t>* received = nullptr) {
    uint8_t buffer[4096];
    ssize_t got;
    while ((got = recv(fd_, buffer, sizeof buffer, MSG_DONTWAIT)) > 0) {
      if (received != nullptr) received->insert(received->end(), buffer, buffer + got);
    }
    return got == 0 || (got < 0 && errno != EAGAIN);
  }

 private:
  int fd_;
};

std::vector<uint8_t> JoinRequestBytes(uint32_t gameID = kGameID) {
  NSpMessageHeader header{};
  header.what = kNSpJoinRequest;
  return nethost::EncodeMessage(header, nethost::EncodeJoinRequest({"raw", "pw", 0, {}}, gameID));
}

TEST_F(SessionTest, JoinsForAnotherGameAreDenied) {
  RawPeer peer(port_);
  peer.Send(JoinRequestBytes(kGameID + 1));
  std::vector<uint8_t> answer;
  EXPECT_TRUE(PollUntil([&] { return peer.Closed(&answer); }, [&] { logs_.Pump(); }));
  ASSERT_EQ(answer.size(), 28u);
  EXPECT_EQ(nethost::LoadHeader(answer.data()).what, kNSpJoinDenied);
}

TEST_F(SessionTest, MalformedStreamsAreReportedAndDropped) {
  struct Case {
    const char* name;
    bool joinFirst;
    std::vector<uint8_t> bytes;
  };
  std::vector<uint8_t> shortLength = JoinRequestBytes();
  nethost::StoreBE32(shortLength.data() + 24, 20);
  std::vector<uint8_t> badNameField = JoinRequestBytes();
  badNameField[28] = 200;  // name length beyond its field
  std::vector<uint8_t> tooLongToJoin = JoinRequestBytes();
  nethost::StoreBE32(tooLongToJoin.data() + 24, 1u << 20);  // refused at its header, not read to its end
  const Case cases[] = {
      {"length below the header", false, shortLength},
      {"join request with a bad name field", false, badNameField},
      {"first message longer than any join request", false, tooLongToJoin},
      {"garbage after joining", true, std::vector<uint8_t>(64, 0xEE)},
  };
  size_t faults = 0, joins = 1;
  for (const Case& c : cases) {
    RawPeer peer(port_);
    if (c.joinFirst) {
      peer.Send(JoinRequestBytes());
      logs_.WaitFor(host_, kNSpPlayerJoined, ++joins);
    }
    peer.Send(c.bytes);
    EXPECT_EQ(logs_.WaitFor(host_, kNSpPeerFault, ++faults).what, kNSpPeerFault) << c.name;
    EXPECT_TRUE(PollUntil([&] { return peer.Closed(); }, [&] { logs_.Pump(); })) << c.name;
  }
  EXPECT_EQ(logs_.WaitFor(host_, kNSpPlayerLeft).what, kNSpPlayerLeft) << "the joined peer left";
}

// Connections that send nothing, or a few bytes and then nothing, are held
// from many addresses: a client that sends its request joins at once, while
// they are still held.
TEST_F(SessionTest, AClientJoinsWhileIdleConnectionsHoldTheJoinPlaces) {
  std::vector<std::unique_ptr<RawPeer>> idle;
  for (uint32_t index = 0; index < 200; ++index) {
    idle.push_back(std::make_unique<RawPeer>(port_, INADDR_LOOPBACK + 1 + index % 50));  // 127.0.0.2 on
    idle.back()->Send(std::vector<uint8_t>(10, 0));
  }
  logs_.Pump();  // the host takes them in
  const auto start = std::chrono::steady_clock::now();
  NSpGameReference client = Joining("real", "pw");
  EXPECT_EQ(logs_.WaitFor(client, kNSpJoinApproved).what, kNSpJoinApproved);
  const auto waited = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  const auto held = std::count_if(idle.begin(), idle.end(), [](const auto& peer) { return !peer->Closed(); });
  EXPECT_GT(held, 0) << "the client joined only when the idle connections had gone (" << waited << " s)";
}

TEST_F(SessionTest, AConnectionThatSendsNothingIsGivenUpFirst) {
  RawPeer silent(port_);
  RawPeer slow(port_);
  slow.Send(std::vector<uint8_t>(10, 0));
  EXPECT_TRUE(PollUntil([&] { return silent.Closed(); }, [&] { logs_.Pump(); }));
  EXPECT_FALSE(slow.Closed()) << "a request on its way gets longer";
}

// Players that send most of a large message and then stall cannot hold
// more than a bound together: past it, the player whose message has waited
// longest for its next bytes is dropped, and the others go on.
TEST_F(SessionTest, StalledMessagesHoldBoundedMemory) {
  constexpr size_t kPeers = 24;  // each holding about 1 MiB; the bound is 16 MiB
  std::vector<std::unique_ptr<RawPeer>> peers;
  for (size_t index = 0; index < kPeers; ++index) {
    peers.push_back(std::make_unique<RawPeer>(port_));
    peers.back()->Send(JoinRequestBytes());
    logs_.WaitFor(host_, kNSpPlayerJoined, index + 2);
  }
  NSpMessageHeader header{};
  header.what = 1000;
  header.to = kNSpHostOnly;
  const std::vector<uint8_t> message = nethost::EncodeMessage(header, std::vector<uint8_t>(kNSpMaxMessageBody, 'm'));
  const std::span<const uint8_t> allButLast(message.data(), message.size() - 1);
  for (const auto& peer : peers) peer->SendAll(allButLast, [&] { logs_.Pump(); });
  EXPECT_EQ(logs_.WaitFor(host_, kNSpPlayerLeft, kPeers - 16).what, kNSpPlayerLeft);
  const auto open = [&] {
    return std::count_if(peers.begin(), peers.end(), [](const auto& peer) { return !peer->Closed(); });
  };
  EXPECT_TRUE(PollUntil([&] { return open() <= 16; }, [&] { logs_.Pump(); }));
  const auto survivor = std::find_if(peers.begin(), peers.end(), [](const auto& peer) { return !peer->Closed(); });
  ASSERT_NE(survivor, peers.end());
  (*survivor)->Send({message.back()});
  EXPECT_EQ(logs_.WaitFor(host_, 1000).body.size(), kNSpMaxMessageBody) << "a player within the bound goes on";
}

TEST_F(SessionTest, ForgedSendersAndSystemTypesFromClientsAreRefused) {
  RawPeer peer(port_);
  peer.Send(JoinRequestBytes());
  logs_.WaitFor(host_, kNSpPlayerJoined, 2);

  NSpMessageHeader forged{};
  forged.what = kNSpGameTerminated;
  forged.to = kNSpAllPlayers;
  peer.Send(nethost::EncodeMessage(forged, {}));
  EXPECT_EQ(logs_.WaitFor(host_, kNSpPeerFault).what, kNSpPeerFault);

  forged.what = 1234;
  forged.from = kNSpHostID;  // claims to be the host
  forged.to = kNSpHostOnly;
  peer.Send(nethost::EncodeMessage(forged, {}));
  EXPECT_EQ(logs_.WaitFor(host_, 1234).from, 2) << "the host sets the sender";
  EXPECT_FALSE(peer.Closed()) << "a refused message leaves the connection open";
}

TEST_F(SessionTest, DatagramsWithoutAPlayersTokenAreIgnored) {
  NSpGameReference a = Joined("A");
  const int fd = socket(AF_INET, SOCK_DGRAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port_);
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  NSpMessageHeader header{};
  header.what = 1500;
  header.to = kNSpHostOnly;
  const std::vector<uint8_t> datagram = nethost::EncodeDatagram(12345, header, {});
  sendto(fd, datagram.data(), datagram.size(), 0, reinterpret_cast<sockaddr*>(&address), sizeof address);
  const std::vector<uint8_t> junk(40, 1);
  sendto(fd, junk.data(), junk.size(), 0, reinterpret_cast<sockaddr*>(&address), sizeof address);
  close(fd);
  // A registered message sent after them arrives; they never do.
  NSpMessage_SendTo(a, kNSpHostOnly, 1501, nullptr, 0, kNSpSendFlag_Registered);
  logs_.WaitFor(host_, 1501);
  logs_.Pump();
  EXPECT_EQ(logs_.Count(host_, 1500), 0u);
  EXPECT_EQ(logs_.Count(host_, kNSpPeerFault), 0u) << "strangers' datagrams are not worth a report";
}

TEST(SessionAddresses, AddressReferencesNeedWellFormedText) {
  struct Case {
    const char* address;
    const char* port;
    bool ok;
  };
  const Case cases[] = {{"127.0.0.1", "80", true},    {"255.255.255.255", "65535", true}, {"127.0.0.1", "0", false},
                        {"127.0.0.1", "65536", false}, {"127.0.0.1", "8x", false},        {"127.0.0", "80", false},
                        {"256.0.0.1", "80", false},    {"1.2.3.4.5", "80", false},        {"", "80", false},
                        {nullptr, "80", false}};
  for (const Case& c : cases) {
    NSpAddressReference address = NSpCreateIPAddressReference(c.address, c.port);
    EXPECT_EQ(address != nullptr, c.ok) << (c.address ? c.address : "null") << ":" << c.port;
    NSpReleaseAddressReference(address);
  }
}

TEST(SessionAddresses, JoiningWhereNobodyHostsFails) {
  uint16_t port = 0;
  NSpGameReference host = nettest::HostOnFreePort(0, "", port);
  NSpGame_Dispose(host, kNSpGameFlag_ForceTerminateGame);
  NSpAddressReference address = NSpCreateIPAddressReference("127.0.0.1", std::to_string(port).c_str());
  NSpGameReference game = nullptr;
  EXPECT_EQ(NSpGame_Join(&game, address, "x", "", 0, nullptr, 0, 0), kNSpConnectFailedErr);
  NSpReleaseAddressReference(address);
}

TEST(SessionAddresses, TwoHostsCannotShareAPort) {
  uint16_t port = 0;
  NSpGameReference first = nettest::HostOnFreePort(0, "", port);
  NSpProtocolListReference list = nullptr;
  NSpProtocolList_New(NSpProtocol_CreateIP(port, 0, 0), &list);
  NSpGameReference second = nullptr;
  EXPECT_EQ(NSpGame_Host(&second, list, 0, "g", "", "h", 0, kNSpClientServer, 0), kNSpAddressInUseErr);
  NSpProtocolList_Dispose(list);
  NSpGame_Dispose(first, kNSpGameFlag_ForceTerminateGame);
}

// What the owner of some games would sleep on.
struct WaitSet {
  std::vector<pollfd> fds;
  double lookWithin = -1;
};
WaitSet WaitSetOf(std::initializer_list<NSpGameReference> games) {
  WaitSet wait;
  for (NSpGameReference game : games) EXPECT_EQ(NSpGame_AppendWaitSet(game, wait.fds, wait.lookWithin), 0);
  return wait;
}
int PollFor(WaitSet& wait, int milliseconds) {
  return poll(wait.fds.data(), wait.fds.size(), milliseconds);
}

// Once the games have taken in what the join brought, nothing in their wait
// set is ready and nothing asks for a look: the owner sleeps. A message
// wakes the wait, and one poll of the game then finds it.
TEST_F(SessionTest, IdleGamesLeaveNothingToWaitForUntilAMessageComes) {
  NSpGameReference alice = Joined("Alice");
  ASSERT_TRUE(PollUntil(
      [&] {
        WaitSet wait = WaitSetOf({host_, alice});
        return wait.lookWithin < 0 && PollFor(wait, 0) == 0;
      },
      [&] { logs_.Pump(); }));
  WaitSet idle = WaitSetOf({host_, alice});
  EXPECT_GE(idle.fds.size(), 4u) << "the host's listener, datagram socket and player, the client's stream";
  EXPECT_EQ(PollFor(idle, 50), 0);

  ASSERT_EQ(NSpMessage_SendTo(alice, kNSpHostOnly, 1000, "ping", 4, kNSpSendFlag_Registered), 0);
  WaitSet wait = WaitSetOf({host_});
  EXPECT_GT(PollFor(wait, 60'000), 0);
  logs_.Pump();
  EXPECT_EQ(logs_.Count(host_, 1000), 1u);
}

// Messages that wait already, and a connection's time limit, ask for a look
// without any socket turning ready.
TEST_F(SessionTest, WaitingMessagesAndTimeLimitsAskForALook) {
  EXPECT_EQ(WaitSetOf({host_}).lookWithin, 0.0) << "the host's own player's message waits";
  logs_.Pump();
  EXPECT_LT(WaitSetOf({host_}).lookWithin, 0.0);
  RawPeer silent(port_);
  ASSERT_TRUE(PollUntil([&] { return WaitSetOf({host_}).lookWithin >= 0; }, [&] { logs_.Pump(); }));
  const double lookWithin = WaitSetOf({host_}).lookWithin;
  EXPECT_GT(lookWithin, 0.0);
  EXPECT_LE(lookWithin, 1.0) << "a silent connection has a second to speak";
}

// An owner that takes one message each time its wait set wakes it; the
// messages of type 1000 it took before the wait set left it asleep with
// nothing to wake it (or before all `expected` came).
size_t TakeOnePerWake(NSpGameReference game, size_t expected) {
  size_t taken = 0;
  while (taken < expected) {
    WaitSet wait = WaitSetOf({game});
    const int timeout = wait.lookWithin < 0 ? 30'000 : static_cast<int>(wait.lookWithin * 1000);
    if (PollFor(wait, timeout) == 0 && wait.lookWithin < 0) break;
    if (NSpMessageHeader* message = NSpMessage_Get(game)) {
      if (message->what == 1000) ++taken;
      NSpMessage_Release(game, message);
    }
  }
  return taken;
}

// A burst larger than the receiver's queue is read from the stream at once,
// and what the full queue left unread in the stream's buffer asks for a look
// by itself once the queue has been emptied: no socket wakes the owner for it.
TEST_F(SessionTest, ABurstLargerThanTheQueueReachesAnOwnerTakingOneMessageAWake) {
  constexpr size_t kBurst = 12;
  NSpInitialize(4, kGameID);
  uint16_t port = 0;
  NSpGameReference host = nettest::HostOnFreePort(0, "pw", port);
  NSpGameReference client = nettest::Join(port, "Bob", "pw");
  logs_.Log(host);
  logs_.WaitFor(client, kNSpPlayerJoined, 2);
  logs_.WaitFor(host, kNSpPlayerJoined, 2);
  logs_.Forget(host);
  logs_.Forget(client);
  const struct {
    const char* direction;
    NSpGameReference from, to;
    NSpPlayerID address;
  } cases[] = {{"client to host", client, host, kNSpHostOnly},
               {"host to client", host, client, NSpPlayer_GetMyID(client)}};
  for (const auto& burst : cases) {
    for (size_t i = 0; i < kBurst; ++i) {
      ASSERT_EQ(NSpMessage_SendTo(burst.from, burst.address, 1000, "m", 1, kNSpSendFlag_Registered), 0);
    }
    EXPECT_EQ(TakeOnePerWake(burst.to, kBurst), kBurst) << burst.direction;
  }
  NSpGame_Dispose(client, 0);
  NSpGame_Dispose(host, kNSpGameFlag_ForceTerminateGame);
}

// Output that the peer has not taken yet is waited on until it has gone.
TEST_F(SessionTest, OutputThatWaitsIsWaitedOnUntilItGoes) {
  RawPeer peer(port_);
  peer.Send(JoinRequestBytes());
  logs_.WaitFor(host_, kNSpPlayerJoined, 2);
  const auto waitsForOutput = [&] {
    WaitSet wait = WaitSetOf({host_});
    return std::any_of(wait.fds.begin(), wait.fds.end(), [](const pollfd& fd) { return (fd.events & POLLOUT) != 0; });
  };
  EXPECT_FALSE(waitsForOutput());
  const std::vector<uint8_t> large(kNSpMaxMessageBody, 'o');
  for (int sent = 0; sent < 32 && !waitsForOutput(); ++sent) {  // until the socket is full
    ASSERT_EQ(NSpMessage_SendTo(host_, 2, 1000, large.data(), uint32_t(large.size()), kNSpSendFlag_Registered), 0);
  }
  ASSERT_TRUE(waitsForOutput()) << "the peer reads nothing: the socket fills";
  EXPECT_TRUE(PollUntil([&] { return !waitsForOutput(); }, [&] {
    peer.Closed();  // reads what arrived
    logs_.Pump();
  }));
}

TEST(SessionPasswords, CompareWholeFieldsOf31Bytes) {
  EXPECT_TRUE(NSpPasswordsMatch("", ""));
  EXPECT_TRUE(NSpPasswordsMatch("secret", "secret"));
  EXPECT_FALSE(NSpPasswordsMatch("secret", "Secret"));
  EXPECT_FALSE(NSpPasswordsMatch("secret", "secret "));
  EXPECT_FALSE(NSpPasswordsMatch("", "x"));
  EXPECT_TRUE(NSpPasswordsMatch(std::string(31, 'a') + "b", std::string(31, 'a') + "c"))
      << "only 31 bytes travel";
}

}  // namespace
