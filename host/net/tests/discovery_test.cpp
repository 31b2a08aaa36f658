// Advertising and browsing on the loopback network, and the discovery wire.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "OpenPlay.h"
#include "discovery_frames.h"
#include "net_test_support.h"
#include "discovery_port.h"

namespace {

using nettest::PollUntil;

constexpr uint32_t kGameID = NMFourCharCode("P0ly");

struct Event {
  NMEnumerationCommand command;
  std::string name;
  std::string data;
};

// Copies the item into an Event so that tests can compare it after the callback has returned. A
// null data pointer is taken as length 0, whatever length the item states.
void RecordEvent(void* context, NMEnumerationCommand command, const NMEnumerationItem* item) {
  const auto* bytes = reinterpret_cast<const char*>(item->customEnumData);
  static_cast<std::vector<Event>*>(context)->push_back(
      {command, item->name, std::string(bytes, bytes == nullptr ? 0 : item->customEnumDataLen)});
}

// The endpoint's callback: counts the answers, and rewrites the first data
// byte with the count when asked to.
struct Advertised {
  bool rewrite = false;
  int answers = 0;
  bool closed = false;
};

// The cookie is read as enumeration data only for kNMUpdateResponse, so the early return has to
// stay ahead of the cast. The count is raised before the rewrite, so the first answer writes '1'
// and the tenth writes '0'. Empty data is left alone because it has no first byte to change.
void AdvertiserCallback(PEndpointRef, void* context, int32_t code, OSStatus, void* cookie) {
  auto* advertised = static_cast<Advertised*>(context);
  if (code == kNMCloseComplete) advertised->closed = true;
  if (code != kNMUpdateResponse) return;
  ++advertised->answers;
  auto* data = static_cast<NMEnumerationData*>(cookie);
  if (advertised->rewrite && data->size > 0) data->bytes[0] = static_cast<uint8_t>('0' + advertised->answers % 10);
}

// Points discovery at the process's reserved port for each test and puts the default back
// afterwards. A test advertises, browses and then waits; the waiting idles the endpoints and the
// browser until RecordEvent has put enough events in events_. Tests that never browse call
// ProtocolIdle on their endpoint themselves.
class DiscoveryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    port_ = nettest::ReservedDiscoveryPort();
    NMSetDiscoveryScope(port_, true);
  }
  void TearDown() override {
    for (PEndpointRef endpoint : endpoints_) ProtocolCloseEndpoint(endpoint);
    // browser_ is still null in tests that did not call Browse.
    if (browser_ != nullptr) ProtocolDisposeConfig(browser_);
    NMSetDiscoveryScope(kNMDefaultDiscoveryPort, false);
  }

  // Opens an endpoint, starts advertising it and adds it to endpoints_, which Idle goes through.
  // The checks are EXPECT and not ASSERT because a fatal assertion can only return from a void
  // function.
  PEndpointRef Advertise(const char* name, const std::string& data, Advertised& state, uint32_t gameID = kGameID) {
    PConfigRef config = nullptr;
    EXPECT_EQ(ProtocolCreateConfig(kIPModuleType, gameID, name, data.data(), static_cast<uint32_t>(data.size()),
                                   &config),
              0);
    PEndpointRef endpoint = nullptr;
    EXPECT_EQ(ProtocolOpenEndpoint(config, AdvertiserCallback, &state, &endpoint), 0);
    ProtocolDisposeConfig(config);  // the endpoint keeps its own copy
    EXPECT_EQ(ProtocolStartAdvertising(endpoint), 0);
    endpoints_.push_back(endpoint);
    return endpoint;
  }
  void Browse() {
    ASSERT_EQ(ProtocolCreateConfig(kIPModuleType, kGameID, "browser", nullptr, 0, &browser_), 0);
    ASSERT_EQ(ProtocolStartEnumeration(browser_, RecordEvent, &events_), 0);
  }
  // Endpoints go first, so that an answer they send in this pass can already be read by the
  // browser in the same pass.
  void Idle() {
    for (PEndpointRef endpoint : endpoints_) ProtocolIdle(endpoint);
    ProtocolIdleEnumeration(browser_);
  }
  // Returns true once at least `count` events are there, so a test that needs an exact number has
  // to check the size itself. PollUntil idles before it first looks, and gives up after a minute.
  bool WaitForEvents(size_t count) {
    return PollUntil([&] { return events_.size() >= count; }, [&] { Idle(); });
  }

  uint16_t port_ = 0;
  std::vector<PEndpointRef> endpoints_;
  PConfigRef browser_ = nullptr;
  std::vector<Event> events_;
};

TEST_F(DiscoveryTest, BrowserFindsServicesOfItsGame) {
  Advertised first, second, other;
  Advertise("first", "one", first);
  Advertise("second", "", second);
  Advertise("other game", "x", other, kGameID + 1);
  Browse();
  ASSERT_TRUE(WaitForEvents(2));
  // One more pass gives a surplus event, such as the other game's service or a repeated one, a
  // chance to show up before the exact count is checked.
  Idle();
  ASSERT_EQ(events_.size(), 2u);
  for (const Event& event : events_) {
    EXPECT_EQ(event.command, kNMEnum_Add);
    // The two services may be reported in either order, so the expected data is picked by name.
    EXPECT_EQ(event.data, event.name == "first" ? "one" : "");
  }
  // The service of the other game must not even have its callback asked for an update. The
  // matching one may be asked more than once, hence the lower bound.
  EXPECT_EQ(other.answers, 0);
  EXPECT_GE(first.answers, 1);
}

// The callback changes the data at each answer. The first answer turns "-data" into "1data", which
// the browser adds; the second says "2data", which must come as a delete carrying the old data
// followed by an add carrying the new.
TEST_F(DiscoveryTest, RewrittenDataShowsAsDeleteAndAdd) {
  Advertised state;
  state.rewrite = true;
  Advertise("service", "-data", state);
  Browse();
  ASSERT_TRUE(WaitForEvents(3));
  EXPECT_EQ(events_[0].command, kNMEnum_Add);
  EXPECT_EQ(events_[0].data, "1data");
  EXPECT_EQ(events_[1].command, kNMEnum_Delete);
  EXPECT_EQ(events_[1].data, "1data");
  EXPECT_EQ(events_[2].command, kNMEnum_Add);
  EXPECT_EQ(events_[2].data, "2data");
}

TEST_F(DiscoveryTest, SilentServicesLeaveAndEndingClears) {
  Advertised state;
  Advertise("service", "data", state);
  Browse();
  ASSERT_TRUE(WaitForEvents(1));
  ASSERT_EQ(ProtocolCloseEndpoint(endpoints_.front()), 0);
  // Checked with no idle call in between: the close callback must have run by the time
  // ProtocolCloseEndpoint returns.
  EXPECT_TRUE(state.closed);
  // Keeps Idle and TearDown from using the endpoint that was just closed.
  endpoints_.clear();
  ASSERT_TRUE(WaitForEvents(2));  // three queries later
  EXPECT_EQ(events_[1].command, kNMEnum_Delete);
  EXPECT_EQ(events_[1].name, "service");
  ASSERT_EQ(ProtocolEndEnumeration(browser_), 0);
  // No idle call comes before this check, so the clear event has to be delivered from within
  // ProtocolEndEnumeration. The configuration itself stays valid until TearDown, which is why
  // idling it afterwards gives a state error and not a parameter error.
  ASSERT_EQ(events_.size(), 3u);
  EXPECT_EQ(events_[2].command, kNMEnum_Clear);
  EXPECT_EQ(ProtocolIdleEnumeration(browser_), kNMStateErr);
}

TEST_F(DiscoveryTest, OnlyAnswersToOurOwnQueriesCount) {
  // A stranger on the discovery port reads the browser's query and answers
  // it twice: once with another nonce, once with the right one.
  const int stranger = socket(AF_INET, SOCK_DGRAM, 0);
  // The port is already held by the reserving socket, so without this option the bind below would
  // fail.
  const int on = 1;
  setsockopt(stranger, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port_);
  // The stranger must be bound before Browse, or the first query would go out with nobody there to
  // read it.
  ASSERT_EQ(bind(stranger, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  Browse();
  uint8_t buffer[64];
  sockaddr_in browser{};
  socklen_t length = sizeof browser;
  // This call blocks, and nothing idles the browser meanwhile, so the test relies on
  // ProtocolStartEnumeration sending the first query itself.
  const ssize_t got = recvfrom(stranger, buffer, sizeof buffer, 0, reinterpret_cast<sockaddr*>(&browser), &length);
  nethost::DiscoveryQuery query;
  ASSERT_TRUE(nethost::DecodeQuery({buffer, static_cast<size_t>(got)}, query));
  const std::vector<uint8_t> data = {'d'};
  // The wrong nonce goes first: if the browser took it, "forged" would be the first event and the
  // name check below would fail.
  for (uint32_t nonce : {query.nonce + 1, query.nonce}) {
    const std::string name = nonce == query.nonce ? "answer" : "forged";
    const std::vector<uint8_t> answer = nethost::EncodeAnswer({kGameID, nonce, 7, name, data});
    sendto(stranger, answer.data(), answer.size(), 0, reinterpret_cast<sockaddr*>(&browser), length);
  }
  close(stranger);
  ASSERT_TRUE(WaitForEvents(1));
  EXPECT_EQ(events_.size(), 1u);
  EXPECT_EQ(events_[0].name, "answer");
}

// A UDP socket on the loopback network at `ip` that asks the discovery
// port directly and counts the answers it gets.
class Asker {
 public:
  // The local port is left at 0, so the kernel picks a free one and the answers come to this
  // socket alone. `ip` becomes the sender address that the service sees. The socket does not
  // block, which is what ends the loop in Answers once nothing is left.
  Asker(uint32_t ip, uint16_t port) : fd_(socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK, 0)) {
    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_addr.s_addr = htonl(ip);
    EXPECT_EQ(bind(fd_, reinterpret_cast<sockaddr*>(&local), sizeof local), 0);
    to_.sin_family = AF_INET;
    to_.sin_port = htons(port);
    to_.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  }
  ~Asker() { close(fd_); }
  void Send(const std::vector<uint8_t>& datagram) {
    EXPECT_EQ(sendto(fd_, datagram.data(), datagram.size(), 0, reinterpret_cast<sockaddr*>(&to_), sizeof to_),
              ssize_t(datagram.size()));
  }
  void Ask(uint32_t nonce) { Send(nethost::EncodeQuery({kGameID, nonce})); }
  // Answers that have arrived (loopback datagrams arrive while they are sent).
  int Answers() {
    // Counting takes the datagrams off the socket, so a second call reports only those that came
    // later.
    uint8_t buffer[nethost::kMaxDiscoveryDatagram];
    int count = 0;
    while (recv(fd_, buffer, sizeof buffer, 0) > 0) ++count;
    return count;
  }

 private:
  int fd_;
  sockaddr_in to_{};
};

// Strangers' datagrams ahead of a query (a flood between two idle calls)
// do not keep it waiting for later calls.
TEST_F(DiscoveryTest, OneIdleReadsPastEveryStrangersDatagram) {
  Advertised state;
  PEndpointRef endpoint = Advertise("service", "data", state);
  Asker asker(INADDR_LOOPBACK, port_);
  // The last two bytes number the datagrams. All 150 are queued ahead of the query, so the single
  // ProtocolIdle below has to get through 151 datagrams to answer it.
  for (uint32_t junk = 0; junk < 150; ++junk) asker.Send({0xDE, 0xAD, uint8_t(junk), uint8_t(junk >> 8)});
  asker.Ask(1);
  ASSERT_EQ(ProtocolIdle(endpoint), 0);
  EXPECT_EQ(asker.Answers(), 1);
}

// A query's sender address may be forged: one address gets a few answers
// a second however often it asks, and others are answered as before.
TEST_F(DiscoveryTest, AnswersToOneAddressAreLimited) {
  Advertised state;
  // The service carries the most data a configuration accepts, which makes its answers as large as
  // that data can make them.
  PEndpointRef endpoint = Advertise("service", std::string(kNMMaxEnumerationData, 'x'), state);
  Asker flooder(INADDR_LOOPBACK, port_);
  Asker other(INADDR_LOOPBACK + 1, port_);  // 127.0.0.2
  for (uint32_t nonce = 0; nonce < 40; ++nonce) flooder.Ask(nonce);
  // Asked after the flood's 40 queries, so a limit shared by all addresses would already be used
  // up and leave this one unanswered.
  other.Ask(99);
  ASSERT_EQ(ProtocolIdle(endpoint), 0);
  const int answered = flooder.Answers();
  EXPECT_GE(answered, 1);
  // If the idle call runs across the end of a window, eight answers can fall in the old one and
  // eight in the new.
  EXPECT_LE(answered, 16) << "eight a second, in at most two seconds' windows";
  EXPECT_EQ(other.Answers(), 1);
}

TEST(DiscoveryCalls, RefuseBadArguments) {
  PConfigRef config = nullptr;
  EXPECT_EQ(ProtocolCreateConfig(NMFourCharCode("AppT"), kGameID, "x", nullptr, 0, &config), kNMModuleNotFoundErr);
  // One byte above the limit, the smallest size that must be refused.
  const std::vector<uint8_t> tooMuch(kNMMaxEnumerationData + 1);
  EXPECT_EQ(ProtocolCreateConfig(kIPModuleType, kGameID, "x", tooMuch.data(), static_cast<uint32_t>(tooMuch.size()),
                                 &config),
            kNMTooMuchDataErr);
  // A null pointer is fine with length 0, as Browse passes it, but not with a length of 3.
  EXPECT_EQ(ProtocolCreateConfig(kIPModuleType, kGameID, "x", nullptr, 3, &config), kNMParameterErr);
  EXPECT_EQ(ProtocolIdleEnumeration(nullptr), kNMParameterErr);
}

TEST(DiscoveryFrames, AnswersAndQueriesCheckEveryLength) {
  const std::vector<uint8_t> data = {1, 2, 3};
  const std::vector<uint8_t> answer = nethost::EncodeAnswer({5, 6, 7, "name", data});
  nethost::DiscoveryAnswer back;
  ASSERT_TRUE(nethost::DecodeAnswer(answer, back));
  EXPECT_EQ(back.name, "name");
  EXPECT_EQ(std::vector<uint8_t>(back.data.begin(), back.data.end()), data);

  std::vector<uint8_t> longer = answer;
  longer.push_back(0);
  std::vector<uint8_t> nameBeyond = answer;
  nameBeyond[20] = 200;
  // The length must fit exactly: one byte missing and one byte too many are both refused, as are a
  // changed byte inside the answer and a cut after ten bytes.
  for (const auto& bad : {std::vector<uint8_t>(answer.begin(), answer.end() - 1), longer, nameBeyond,
                          std::vector<uint8_t>(answer.begin(), answer.begin() + 10)}) {
    EXPECT_FALSE(nethost::DecodeAnswer(bad, back));
  }
  nethost::DiscoveryQuery query;
  const std::vector<uint8_t> asked = nethost::EncodeQuery({1, 2});
  EXPECT_TRUE(nethost::DecodeQuery(asked, query));
  EXPECT_FALSE(nethost::DecodeQuery(std::vector<uint8_t>(asked.begin(), asked.end() - 1), query));
  // An intact answer must not pass for a query either.
  EXPECT_FALSE(nethost::DecodeQuery(answer, query));
}

}  // namespace
