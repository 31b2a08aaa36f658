// The DirectPlay 8 server and client in one process over loopback: the
// advert found by browsing, accepted and denied joins, data both ways with
// the connection counters, and the end of the session. Each side records
// the messages its handler gets; the sequences are compared with tables.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <thread>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

#include "CFRunLoop.h"
#include "CInternetUtilities.h"
#include "CarbonEvents.h"
#include "DirectPlayIdentifiers.h"
#include "OpenPlay.h"
#include "VxnDirectPlayClient.h"
#include "VxnDirectPlayServer.h"
#include "discovery_port.h"

namespace {

using namespace Vexilon;

// Runs a real server and a real client against each other, with the tests themselves pumping the
// event loop. The fixture holds both ends and a Recorder for each; Record is the handler for both
// and tells them apart by its context pointer. A joining test calls Host, which leaves the chosen
// port in mPort, then Connect, which uses that port and returns while the join is still pending,
// then RunUntil until the wanted message is recorded. RawPeer connects to the same port to send
// hand-made frames.
constexpr GUID kApplication{0x6D1E5A01, 0x1111, 0x2222, {1, 2, 3, 4, 5, 6, 7, 8}};
WCHAR kSessionName[] = {'B', 'l', 'i', 't', 'z', 0};

// One message as a handler got it: id, then the fields that matter.
struct Seen {
  DWORD id;
  // Wide enough to hold an unsigned 32-bit result code as a positive number, so 0x80158260 in a
  // table equals what Record stored.
  long long a = 0;
  long long b = 0;
  // Lets whole vectors be compared with a table. A field left out of a table entry is zero, and
  // must then be zero in the recorded message too.
  bool operator==(const Seen&) const = default;
};

// GoogleTest finds this by argument lookup when it prints a failed comparison. The stream is set
// back to decimal after the id, so that a and b read as plain counts and player ids.
void PrintTo(const Seen& seen, std::ostream* out) { *out << std::hex << seen.id << std::dec << "(" << seen.a << "," << seen.b << ")"; }

// What one side's handler has seen, and how it is to answer. A test sets answer and reply before
// it calls Connect, since the join may be indicated as soon as the loop runs.
struct Recorder {
  std::vector<Seen> seen;
  // Record returns this for DPN_MSGID_INDICATE_CONNECT alone; other messages get S_OK whatever is
  // set here.
  HRESULT answer = S_OK;  // to joins and queries
  // When empty, Record leaves the reply fields of the indication as it found them.
  std::vector<uint8_t> reply;
  std::vector<std::string> received;
  std::string browsedHost;
  DWORD browsedPort = 0;
  std::vector<WCHAR> browsedName;
};

HRESULT Record(void* context, DWORD id, void* message) {
  auto& recorder = *static_cast<Recorder*>(context);
  switch (id) {
    case DPN_MSGID_CREATE_PLAYER:
      recorder.seen.push_back({id, static_cast<DPNMSG_CREATE_PLAYER*>(message)->dpnidPlayer});
      break;
    case DPN_MSGID_DESTROY_PLAYER: {
      auto* destroyed = static_cast<DPNMSG_DESTROY_PLAYER*>(message);
      recorder.seen.push_back({id, destroyed->dpnidPlayer, destroyed->dwReason});
      break;
    }
    case DPN_MSGID_TERMINATE_SESSION:
      // The cast to unsigned comes before the widening to long long. Without it a failure code,
      // whose top bit is set, would be stored as a negative number and match no table entry.
      recorder.seen.push_back({id, static_cast<uint32_t>(static_cast<DPNMSG_TERMINATE_SESSION*>(message)->hResultCode)});
      break;
    case DPN_MSGID_CONNECT_COMPLETE: {
      auto* complete = static_cast<DPNMSG_CONNECT_COMPLETE*>(message);
      recorder.seen.push_back({id, static_cast<uint32_t>(complete->hResultCode), complete->dwApplicationReplyDataSize});
      break;
    }
    case DPN_MSGID_INDICATE_CONNECT: {
      auto* indication = static_cast<DPNMSG_INDICATE_CONNECT*>(message);
      recorder.seen.push_back({id, indication->dwUserConnectDataSize});
      if (!recorder.reply.empty()) {
        // This hands out a pointer into the vector, not a copy, so reply must not be resized or
        // destroyed while the indication is in use.
        indication->pvReplyData = recorder.reply.data();
        indication->dwReplyDataSize = static_cast<DWORD>(recorder.reply.size());
      }
      // Returns here instead of breaking out, as this is the one message whose result the test
      // chooses: a failure denies the join.
      return recorder.answer;
    }
    case DPN_MSGID_RECEIVE: {
      auto* receive = static_cast<DPNMSG_RECEIVE*>(message);
      // Copies by the stated length, so the bytes outlive the message and need no terminator:
      // \"move\" arrives as 4 bytes.
      recorder.received.emplace_back(receive->pReceiveData, receive->pReceiveData + receive->dwReceiveDataSize);
      recorder.seen.push_back({id, receive->dpnidSender, receive->dwReceiveDataSize});
      break;
    }
    case DPN_MSGID_ENUM_HOSTS_RESPONSE: {
      auto* response = static_cast<DPNMSG_ENUM_HOSTS_RESPONSE*>(message);
      std::array<WCHAR, 64> host{};
      DWORD size = sizeof host, type = 0;
      response->pAddressSender->GetComponentByName(DPNA_KEY_HOSTNAME, host.data(), &size, &type);
      recorder.browsedHost = CString(host.data()).GetUTF8();
      // The size goes in as the buffer's capacity and comes back as the component's size, so it
      // has to be set again before the port is fetched.
      size = sizeof recorder.browsedPort;
      response->pAddressSender->GetComponentByName(DPNA_KEY_PORT, &recorder.browsedPort, &size, &type);
      const WCHAR* name = response->pApplicationDescription->pwszSessionName;
      // The units are copied without their terminator, because the name belongs to the message;
      // readers must pass the length along.
      recorder.browsedName.assign(name, name + CString(name).GetLength());
      recorder.seen.push_back({id, response->pApplicationDescription->dwMaxPlayers});
      break;
    }
    default:
      // Ids without a case of their own are kept with a and b zero, so an unexpected message still
      // shows up in a comparison. kMsgIdJoinApproval is recorded this way.
      recorder.seen.push_back({id});
  }
  return S_OK;
}

class DirectPlay8SessionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The scope is set before either side is initialized. It is not held by the fixture's objects,
    // so TearDown has to put the default back for whatever runs next in the process.
    NMSetDiscoveryScope(nettest::ReservedDiscoveryPort(), true);
    mServer.Initialize(&Record, &mHostSeen);
    mClient.Initialize(&Record, &mJoinerSeen);
  }
  void TearDown() override { NMSetDiscoveryScope(kNMDefaultDiscoveryPort, false); }

  // Hosts on a free port (tried at random).
  void Host(const WCHAR* password = nullptr) {
    std::mt19937 random(std::random_device{}());
    DPN_APPLICATION_DESC description{};
    description.dwSize = sizeof description;
    description.dwFlags = DPNSESSION_CLIENT_SERVER;
    description.guidApplication = kApplication;
    description.dwMaxPlayers = 4;
    description.pwszSessionName = kSessionName;
    description.pwszPassword = const_cast<WCHAR*>(password);
    for (int attempt = 0; attempt < 50; ++attempt) {
      // Gives a port from 20000 to 59999. It is stored before the attempt, so after a success
      // mPort already holds the port that Connect and RawPeer need.
      mPort = 20000 + random() % 40000;
      IDirectPlay8Address* device = MakeHostAddress(CString(), mPort);
      const HRESULT result = mServer.Host(description, *device);
      // The result is kept so that the address can be released on both paths, before the return
      // and before the next attempt.
      device->Release();
      if (result == S_OK) return;
    }
    FAIL() << "no free port";
  }

  // Needs a Host call first, for mPort. The return value only says whether the join was started;
  // its outcome comes later as DPN_MSGID_CONNECT_COMPLETE. The connect data is sent without its
  // terminator, so \"hello\" counts as 5 bytes.
  HRESULT Connect(const WCHAR* password = nullptr, const char* connectData = "") {
    DPN_APPLICATION_DESC description{};
    description.dwSize = sizeof description;
    description.pwszPassword = const_cast<WCHAR*>(password);
    IDirectPlay8Address* host = MakeHostAddress(CString("127.0.0.1"), mPort);
    const HRESULT result = mClient.Connect(description, *host, static_cast<DWORD>(std::strlen(connectData)),
                                           connectData, nullptr);
    host->Release();
    return result;
  }

  // Runs the event loop until `done` holds or a generous minute has passed.
  static bool RunUntil(const std::function<bool()>& done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    // The condition is tested before the deadline and before the loop runs, so one that already
    // holds returns at once without delivering further messages. Each pass runs the loop for 2 ms
    // at most before looking again.
    while (!done()) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      RunCurrentEventLoop(0.002);
    }
    return true;
  }
  // Hosts, connects, and waits until the joiner is connected and the host
  // has made both players.
  void HostAndJoin() {
    Host();
    ASSERT_EQ(Connect(), DPNSUCCESS_PENDING);
    // Both ends are awaited because either may finish first. The two players are the host's own
    // and the joiner; the joiner's message is the later one, so callers read its id from
    // mHostSeen.seen.back().
    ASSERT_TRUE(RunUntil([&] {
      return mClient.GetState() == VxnDirectPlayClient::kConnected &&
             std::count_if(mHostSeen.seen.begin(), mHostSeen.seen.end(),
                           [](const Seen& seen) { return seen.id == DPN_MSGID_CREATE_PLAYER; }) == 2;
    }));
  }
  // Looks through everything recorded so far, whatever the fields. To wait for a second message
  // with the same id, clear seen first, or an old entry satisfies the wait at once.
  static bool Has(const Recorder& recorder, DWORD id) {
    return std::any_of(recorder.seen.begin(), recorder.seen.end(), [&](const Seen& seen) { return seen.id == id; });
  }

  // The recorders are declared before the server and client and are therefore destroyed after
  // them, so a message sent during teardown still finds its Recorder alive.
  Recorder mHostSeen;
  Recorder mJoinerSeen;
  VxnDirectPlayServer mServer;
  VxnDirectPlayClient mClient;
  DWORD mPort = 0;
};

TEST_F(DirectPlay8SessionTest, BrowsingReportsTheAdvertWithHostNameAndPort) {
  Host();
  ASSERT_EQ(mClient.StartBrowsing(nullptr), DPNSUCCESS_PENDING);
  // A second start is refused while the first is still running, and leaves that one undisturbed:
  // the advert is still awaited below.
  EXPECT_EQ(mClient.StartBrowsing(nullptr), DPNERR_ALREADYCONNECTED);
  ASSERT_TRUE(RunUntil([&] { return Has(mJoinerSeen, DPN_MSGID_ENUM_HOSTS_RESPONSE); }));
  EXPECT_EQ(mJoinerSeen.browsedPort, mPort);
  EXPECT_EQ(CInternetUtilities::ConvertIPAddress(CString(mJoinerSeen.browsedHost.c_str()), false), LocalAddress());
  EXPECT_EQ(CString(mJoinerSeen.browsedName.data(), static_cast<long>(mJoinerSeen.browsedName.size())),
            CString("Blitz"));
  // Reported again at the next second.
  const size_t first = mJoinerSeen.seen.size();
  ASSERT_TRUE(RunUntil([&] { return mJoinerSeen.seen.size() > first; }));
  // The 4 is the dwMaxPlayers that Host put in its description.
  EXPECT_EQ(mJoinerSeen.seen.back(), (Seen{DPN_MSGID_ENUM_HOSTS_RESPONSE, 4}));
  EXPECT_EQ(mClient.StopBrowsing(), S_OK);
  EXPECT_EQ(mClient.StopBrowsing(), DPNERR_CANNOTCANCEL);
}

TEST_F(DirectPlay8SessionTest, AcceptedJoinCarriesReplyDataThenDataFlowsBothWays) {
  Host();
  // Only the size of the reply is checked at the joiner, as the second field of its
  // CONNECT_COMPLETE.
  mHostSeen.reply.assign(1280, 0x5A);
  ASSERT_EQ(Connect(nullptr, "hello"), DPNSUCCESS_PENDING);
  ASSERT_TRUE(RunUntil([&] { return Has(mJoinerSeen, DPN_MSGID_CONNECT_COMPLETE); }));
  EXPECT_EQ(mClient.GetState(), VxnDirectPlayClient::kConnected);
  EXPECT_EQ(mJoinerSeen.seen, (std::vector<Seen>{{kMsgIdJoinApproval}, {DPN_MSGID_CONNECT_COMPLETE, 0, 1280}}));

  ASSERT_TRUE(RunUntil([&] { return mHostSeen.seen.size() >= 2 && mServer.GetHostPlayer() != -2; }));
  // The joiner can be told of its success before the host has recorded the new player, so this
  // waits for the second CREATE_PLAYER. The host's list is then its own player, the
  // INDICATE_CONNECT with 5 bytes, and the joiner.
  ASSERT_TRUE(RunUntil([&] {
    return std::count_if(mHostSeen.seen.begin(), mHostSeen.seen.end(),
                         [](const Seen& seen) { return seen.id == DPN_MSGID_CREATE_PLAYER; }) >= 2;
  }));
  const DPNID joiner = static_cast<DPNID>(mHostSeen.seen.back().a);
  EXPECT_NE(joiner, mServer.GetHostPlayer());
  EXPECT_EQ(mHostSeen.seen.front(), (Seen{DPN_MSGID_CREATE_PLAYER, mServer.GetHostPlayer()})) << "the host's own";
  EXPECT_EQ(mHostSeen.seen[1], (Seen{DPN_MSGID_INDICATE_CONNECT, 5}));

  EXPECT_EQ(mClient.SendTo(-1, DPNSEND_GUARANTEED | DPNSEND_NOLOOPBACK, 4, "move"), S_OK);
  EXPECT_EQ(mServer.SendTo(joiner, DPNSEND_GUARANTEED | DPNSEND_NOLOOPBACK, 5, "reply"), S_OK);
  // Sent without DPNSEND_GUARANTEED and at high priority despite its text, so it counts as
  // non-guaranteed and as high priority below. It must still arrive after \"reply\".
  EXPECT_EQ(mServer.SendTo(joiner, DPNSEND_PRIORITY_HIGH | DPNSEND_NOLOOPBACK, 3, "low"), S_OK);
  ASSERT_TRUE(RunUntil([&] { return mHostSeen.received.size() == 1 && mJoinerSeen.received.size() == 2; }))
      << mHostSeen.received.size() << " " << mJoinerSeen.received.size();
  EXPECT_EQ(mHostSeen.received[0], "move");
  EXPECT_EQ(mHostSeen.seen.back(), (Seen{DPN_MSGID_RECEIVE, joiner, 4}));
  EXPECT_EQ(mJoinerSeen.received, (std::vector<std::string>{"reply", "low"}));

  DPN_CONNECTION_INFO info{};
  info.dwSize = sizeof info;
  ASSERT_EQ(mServer.GetConnectionInfo(joiner, info), S_OK);
  // The counters are the host's view of this one joiner: \"reply\" is 5 guaranteed bytes sent,
  // \"low\" 3 non-guaranteed bytes sent, and \"move\" 4 guaranteed bytes received.
  EXPECT_EQ(info.dwBytesSentGuaranteed, 5u);
  EXPECT_EQ(info.dwPacketsSentGuaranteed, 1u);
  EXPECT_EQ(info.dwBytesSentNonGuaranteed, 3u);
  EXPECT_EQ(info.dwMessagesTransmittedNormalPriority, 1u);
  EXPECT_EQ(info.dwMessagesTransmittedHighPriority, 1u);
  EXPECT_EQ(info.dwBytesReceivedGuaranteed, 4u);
  EXPECT_EQ(info.dwMessagesReceived, 1u);
  // The structure's size is checked on entry: the full size was accepted above, and 96 is refused.
  info.dwSize = 96;
  EXPECT_EQ(mServer.GetConnectionInfo(joiner, info), kResultInvalidArgument);

  DPN_PLAYER_INFO player{};
  DWORD size = 0;
  EXPECT_EQ(mServer.GetClientInfo(mServer.GetHostPlayer(), &player, size), DPNERR_INVALIDPLAYER);
  // A null buffer with size 0 asks for the size. That counts as success here, and the size written
  // back then serves as the capacity for the real call.
  EXPECT_EQ(mServer.GetClientInfo(joiner, nullptr, size), S_OK);
  EXPECT_EQ(size, sizeof(DPN_PLAYER_INFO));
  ASSERT_EQ(mServer.GetClientInfo(joiner, &player, size), S_OK);
  EXPECT_EQ(player.dwInfoFlags, DPNINFO_NAME | DPNINFO_DATA);

  // The host closes: each player is destroyed, then the session ends; the
  // joiner learns that its session was lost.
  mHostSeen.seen.clear();
  // Read before Close, while the session still has its host player, for use in the table below.
  const DPNID host = mServer.GetHostPlayer();
  ASSERT_EQ(mServer.Close(), S_OK);
  // Close delivers the host's messages before it returns, so they are compared without running the
  // loop. Players go in ascending order of id, hence min and max. The joiner hears of it over the
  // connection and does need the loop.
  std::vector<Seen> expected{{DPN_MSGID_DESTROY_PLAYER, std::min(host, joiner), 3},
                             {DPN_MSGID_DESTROY_PLAYER, std::max(host, joiner), 3},
                             {DPN_MSGID_TERMINATE_SESSION, 0x80158270}};
  EXPECT_EQ(mHostSeen.seen, expected);
  ASSERT_TRUE(RunUntil([&] { return Has(mJoinerSeen, DPN_MSGID_TERMINATE_SESSION); }));
  EXPECT_EQ(mJoinerSeen.seen.back(), (Seen{DPN_MSGID_TERMINATE_SESSION, 0x80158160}));
  EXPECT_EQ(mClient.GetState(), VxnDirectPlayClient::kIdle);
}

// Guaranteed sends far beyond what the sockets hold wait for a joiner that
// reads nothing meanwhile: the session goes on, the host's send queue says
// how much waits, and everything arrives once the joiner reads.
TEST_F(DirectPlay8SessionTest, AGuaranteedBacklogWaitsCountedAndArrives) {
  HostAndJoin();
  // An ASSERT that fails inside HostAndJoin leaves only that helper, so the test has to stop
  // itself before it uses a joiner that may not exist.
  if (HasFatalFailure()) return;
  const DPNID joiner = static_cast<DPNID>(mHostSeen.seen.back().a);
  const std::string large(1000 * 1000, 'g');
  constexpr size_t kMessages = 24;
  for (size_t count = 0; count < kMessages; ++count) {  // the event loop does not run: nobody reads
    ASSERT_EQ(mServer.SendTo(joiner, DPNSEND_GUARANTEED | DPNSEND_NOLOOPBACK, DWORD(large.size()), large.data()), S_OK);
  }
  DWORD messages = 0, bytes = 0;
  ASSERT_EQ(mServer.GetSendQueueInfo(joiner, &messages, &bytes), S_OK);
  // Of the 24,000,000 bytes sent, more than 4,194,304 must still be queued, well beyond what went
  // into the sockets.
  EXPECT_GT(bytes, 4u << 20);
  // Allows each queued message up to 64 bytes beyond its data. With 20,000,000 bytes waiting, for
  // example, at least 19 messages must be counted.
  EXPECT_GE(messages, bytes / (large.size() + 64));
  EXPECT_LE(messages, kMessages);
  EXPECT_EQ(mServer.GetSendQueueInfo(mServer.GetHostPlayer(), &messages, &bytes), S_OK);
  EXPECT_EQ(messages + bytes, 0u);
  // An id that no player in this session of two is expected to have.
  EXPECT_EQ(mServer.GetSendQueueInfo(joiner + 100, &messages, &bytes), DPNERR_INVALIDPLAYER);

  ASSERT_TRUE(RunUntil([&] { return mJoinerSeen.received.size() == kMessages; }));
  EXPECT_EQ(mJoinerSeen.received.back(), large);
  ASSERT_EQ(mServer.GetSendQueueInfo(joiner, &messages, &bytes), S_OK);
  EXPECT_EQ(messages + bytes, 0u);
  EXPECT_FALSE(Has(mJoinerSeen, DPN_MSGID_TERMINATE_SESSION));
  EXPECT_FALSE(Has(mHostSeen, DPN_MSGID_DESTROY_PLAYER));
  EXPECT_EQ(mClient.GetState(), VxnDirectPlayClient::kConnected);
}

// A hosted and a joined session with nothing to do leave the run loop
// asleep: over half a second it wakes at most for the network service's
// advert timer (once a second), where a poll of the sessions would have run
// some thirty times. A message then wakes the loop, which waits on it with
// a generous limit, and is delivered as soon as it wakes it.
TEST_F(DirectPlay8SessionTest, AnIdleSessionSleepsUntilAMessageWakesIt) {
  HostAndJoin();
  if (HasFatalFailure()) return;
  // A turn of 50 ms that times out has found no source to handle, so what the join left behind is
  // done and will not be counted as a wake-up.
  ASSERT_TRUE(RunUntil([] { return CFRunLoopRunOneTurn(0.05) == kCFRunLoopRunTimedOut; })) << "the join settles";

  int wakeUps = 0;
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(500);
  for (auto now = std::chrono::steady_clock::now(); now < end; now = std::chrono::steady_clock::now()) {
    // Each turn may sleep for all of the time left: after a wake-up at 200 ms the next turn gets
    // 0.3 seconds. Only turns that handled a source are counted.
    if (CFRunLoopRunOneTurn(std::chrono::duration<double>(end - now).count()) == kCFRunLoopRunHandledSource) {
      ++wakeUps;
    }
  }
  EXPECT_LE(wakeUps, 2);

  ASSERT_EQ(mClient.SendTo(-1, DPNSEND_GUARANTEED, 4, "move"), S_OK);
  // Several turns are allowed because one message may take more than one source to get through.
  // The 30 seconds are only a limit; a turn ends once a source is handled.
  for (int turn = 0; turn < 4 && mHostSeen.received.empty(); ++turn) CFRunLoopRunOneTurn(30);
  EXPECT_EQ(mHostSeen.received, std::vector<std::string>{"move"});
}

TEST_F(DirectPlay8SessionTest, DeniedJoinLeavesTheClientIdle) {
  Host();
  mHostSeen.answer = kResultFailure;
  ASSERT_EQ(Connect(), DPNSUCCESS_PENDING);
  ASSERT_TRUE(RunUntil([&] { return Has(mJoinerSeen, DPN_MSGID_CONNECT_COMPLETE); }));
  // The refusal reaches the client as a completed connect with a failure code and no reply data,
  // not as a failure of Connect itself.
  EXPECT_EQ(mJoinerSeen.seen.back(), (Seen{DPN_MSGID_CONNECT_COMPLETE, 0x80158260, 0}));
  EXPECT_EQ(mClient.GetState(), VxnDirectPlayClient::kIdle);
}

TEST_F(DirectPlay8SessionTest, ClosedClientCanBrowseAgain) {
  Host();
  ASSERT_EQ(Connect(), DPNSUCCESS_PENDING);
  ASSERT_TRUE(RunUntil([&] { return Has(mJoinerSeen, DPN_MSGID_CONNECT_COMPLETE); }));
  ASSERT_EQ(mClient.GetState(), VxnDirectPlayClient::kConnected);
  EXPECT_EQ(mClient.Close(), S_OK);
  // Follows Close directly, with no turn of the loop between, so Close must have left the client
  // ready for a new start by the time it returns.
  EXPECT_EQ(mClient.StartBrowsing(nullptr), DPNSUCCESS_PENDING);
  EXPECT_EQ(mClient.StopBrowsing(), S_OK);
}

TEST_F(DirectPlay8SessionTest, JoinerSendsItsOwnPasswordAndAWrongOneIsRefused) {
  const WCHAR password[] = {'k', 'n', 'i', 'g', 'h', 't', 0};
  const WCHAR wrong[] = {'r', 'o', 'o', 'k', 0};
  Host(password);
  ASSERT_EQ(Connect(wrong), DPNSUCCESS_PENDING);
  ASSERT_TRUE(RunUntil([&] { return Has(mJoinerSeen, DPN_MSGID_CONNECT_COMPLETE); }));
  EXPECT_EQ(mJoinerSeen.seen.back().a, 0x80158260);
  // A wrong password gives the joiner the same code as a denial by the handler. Only the absence
  // of INDICATE_CONNECT at the host tells the two apart.
  EXPECT_FALSE(Has(mHostSeen, DPN_MSGID_INDICATE_CONNECT)) << "the message server refused it first";

  // Without this the next wait would find the CONNECT_COMPLETE of the refused attempt and end at
  // once.
  mJoinerSeen.seen.clear();
  ASSERT_EQ(Connect(password), DPNSUCCESS_PENDING);
  ASSERT_TRUE(RunUntil([&] { return Has(mJoinerSeen, DPN_MSGID_CONNECT_COMPLETE); }));
  EXPECT_EQ(mJoinerSeen.seen.back().a, 0);
}

TEST_F(DirectPlay8SessionTest, ConnectToAnUnknownNameFailsAndStaysIdle) {
  // Names under .invalid are reserved and never resolve. The failure is returned by Connect
  // itself, so no host and no turn of the loop are needed.
  IDirectPlay8Address* host = MakeHostAddress(CString("no-such-host.invalid"), 2302);
  DPN_APPLICATION_DESC description{};
  EXPECT_EQ(mClient.Connect(description, *host, 0, nullptr, nullptr), DPERR_NONAMESERVERFOUND);
  host->Release();
  EXPECT_EQ(mClient.GetState(), VxnDirectPlayClient::kIdle);
}

// A frame header as the message server's stream carries it: seven
// big-endian words, the last the whole message's length.
std::vector<uint8_t> FrameHeader(uint32_t version, uint32_t length) {
  const uint32_t words[7] = {version, 0x80000001u, 0, 0, 1, 0, length};
  std::vector<uint8_t> bytes;
  for (const uint32_t word : words) {
    for (int shift = 24; shift >= 0; shift -= 8) bytes.push_back(static_cast<uint8_t>(word >> shift));
  }
  return bytes;
}

// A TCP connection of our own to the host, sending what we choose.
class RawPeer {
 public:
  explicit RawPeer(DWORD port) : mSocket(socket(AF_INET, SOCK_STREAM, 0)) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    mConnected = connect(mSocket, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  }
  ~RawPeer() { close(mSocket); }
  bool Connected() const { return mConnected; }
  bool Send(const std::vector<uint8_t>& bytes) const {
    // MSG_NOSIGNAL turns a send on a closed connection into an error; without it SIGPIPE could end
    // the whole test process. A partial send counts as failure.
    return send(mSocket, bytes.data(), bytes.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(bytes.size());
  }
  // True once the host has closed the connection.
  bool Dropped() const {
    uint8_t byte = 0;
    // Must not block: the host is served by the loop this thread runs, so waiting here would keep
    // it from ever closing the connection.
    const ssize_t got = recv(mSocket, &byte, 1, MSG_DONTWAIT);
    // Zero means an orderly close, and errors such as a reset count as closed too. EAGAIN and
    // EWOULDBLOCK only mean nothing has come yet. A byte that did arrive is consumed and reported
    // as not dropped.
    return got == 0 || (got < 0 && errno != EAGAIN && errno != EWOULDBLOCK);
  }

 private:
  int mSocket;
  bool mConnected = false;
};

TEST_F(DirectPlay8SessionTest, MalformedFramesDropTheirPeerAndTheHostGoesOn) {
  Host();
  constexpr uint32_t kWireVersion = 0x4E537031;
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
  };
  // Each entry breaks one rule: a length of over two billion, a length of 10 where the header
  // alone takes 28, and a correct length of 28 under a wrong version.
  const std::vector<Case> cases = {
      {"length far above any message", FrameHeader(kWireVersion, 0x7FFFFFF0)},
      {"length below the header's", FrameHeader(kWireVersion, 10)},
      {"unknown wire version", FrameHeader(0x12345678, 28)},
  };
  for (const Case& test : cases) {
    RawPeer peer(mPort);
    ASSERT_TRUE(peer.Connected()) << test.name;
    ASSERT_TRUE(peer.Send(test.bytes)) << test.name;
    EXPECT_TRUE(RunUntil([&] { return peer.Dropped(); })) << test.name;
  }
  {
    // A frame cut short by its sender leaving.
    RawPeer peer(mPort);
    ASSERT_TRUE(peer.Connected());
    // Announces 128 bytes but sends only 28 + 10 = 38 before the end of the block closes the
    // connection, leaving the host with an unfinished message.
    std::vector<uint8_t> cut = FrameHeader(kWireVersion, 28 + 100);
    cut.resize(cut.size() + 10, 0xAB);
    ASSERT_TRUE(peer.Send(cut));
  }
  // The same host, after four bad peers, must still take an ordinary join and deliver its data.
  ASSERT_EQ(Connect(nullptr, "after"), DPNSUCCESS_PENDING);
  ASSERT_TRUE(RunUntil([&] { return Has(mJoinerSeen, DPN_MSGID_CONNECT_COMPLETE); }));
  EXPECT_EQ(mJoinerSeen.seen.back().a, 0) << "the host still accepts players";
  EXPECT_EQ(mClient.SendTo(-1, DPNSEND_GUARANTEED | DPNSEND_NOLOOPBACK, 4, "move"), S_OK);
  ASSERT_TRUE(RunUntil([&] { return mHostSeen.received.size() == 1; }));
  EXPECT_EQ(mHostSeen.received[0], "move");
}

}  // namespace
