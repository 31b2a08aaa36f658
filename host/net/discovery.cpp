// Advertising endpoints and browsers.
#include <sys/socket.h>

#include <algorithm>
#include <atomic>
#include <deque>
#include <map>
#include <memory>
#include <new>
#include <set>
#include <unordered_map>
#include <utility>
#include <vector>

#include "OpenPlay.h"
#include "discovery_frames.h"
#include "interfaces.h"
#include "net_socket.h"

namespace nethost {
namespace {

constexpr uint32_t kLoopbackBroadcast = 0x7FFFFFFF;  // 127.255.255.255
constexpr auto kQueryInterval = std::chrono::milliseconds(500);
// A service that answered query 1 and then falls silent is counted 1, 2 and 3 before queries 2, 3
// and 4, and reported gone just before query 5, about two seconds after its last answer when idle
// calls come often.
constexpr int kUnansweredQueriesToLeave = 3;
// A late answer still counts while its nonce is remembered: the answer to query 1 is accepted
// until query 5 pushes that nonce out, at least two seconds later.
constexpr size_t kRememberedNonces = 4;
constexpr size_t kMaxServices = 256;
// Each idle call reads what waits on its socket, all of it: strangers'
// datagrams must not leave the queries (or answers) behind them for later
// calls while more arrive. The bound, far above what a socket's receive
// buffer holds, only keeps a flood from holding the caller forever.
constexpr int kMaxDatagramsPerIdle = 4096;
// Answers to one address in one second: enough for several browsers on one
// machine, each asking twice a second; beyond that a forged sender address
// would turn small queries into a stream of large answers to someone else.
constexpr int kAnswersPerSourceAndSecond = 8;
constexpr auto kAnswerWindow = std::chrono::seconds(1);
// Addresses counted in one window; later ones wait for the next window.
constexpr size_t kMaxCountedSources = 16384;

std::atomic<uint16_t> discoveryPort{kNMDefaultDiscoveryPort};
std::atomic<bool> discoveryLoopbackOnly{false};

// The loopback broadcast is a target in both cases, so that advertisers on this machine are asked
// even without a network. The set drops duplicates: two interfaces sharing one broadcast address
// cost one query, not two.
std::set<uint32_t> QueryTargets(bool loopbackOnly) {
  std::set<uint32_t> targets{kLoopbackBroadcast};
  if (loopbackOnly) return targets;
  for (const InterfaceAddress& address : ListInterfaces()) {
    if (!address.loopback && address.broadcast != 0) targets.insert(address.broadcast);
  }
  return targets;
}

// How many answers each address has had in the current window.
class AnswerLimit {
 public:
  // The window is fixed, not sliding: the first call a second or more after its start clears the
  // counts and opens a new one at that moment. Within a window an address gets eight true results,
  // then false.
  bool Allow(uint32_t ip, Clock::time_point now) {
    if (now - windowStart_ >= kAnswerWindow) {
      counts_.clear();
      windowStart_ = now;
    }
    const auto found = counts_.find(ip);
    if (found == counts_.end()) {
      if (counts_.size() >= kMaxCountedSources) return false;
      counts_.emplace(ip, 1);
      return true;
    }
    if (found->second >= kAnswersPerSourceAndSecond) return false;
    ++found->second;
    return true;
  }

 private:
  Clock::time_point windowStart_;
  std::unordered_map<uint32_t, int> counts_;
};

// One browser: what answered lately, and the queries it is waiting on.
class Browser {
 public:
  Browser(uint32_t gameID, NMEnumerationCallbackPtr callback, void* context, UniqueFd socket, uint16_t port,
          bool loopbackOnly)
      : gameID_(gameID), callback_(callback), context_(context), socket_(std::move(socket)), port_(port),
        loopbackOnly_(loopbackOnly) {}

  // Waiting answers are read first, so that they reset the silence counters before
  // ForgetSilentServices looks at them. Forgetting and asking go together, at most once per
  // interval, because the counter stands for queries sent since the last answer.
  void Idle() {
    ReadAnswers();
    const auto now = Clock::now();
    // asked_ lets the first call send at once, since lastQuery_ holds no real time yet.
    if (asked_ && now - lastQuery_ < kQueryInterval) return;
    ForgetSilentServices();
    Ask(now);
  }

  void End() {
    known_.clear();
    Report(kNMEnum_Clear, 0, {}, {});
  }

 private:
  using Key = std::pair<uint32_t, uint64_t>;  // answering address, endpoint instance
  struct Known {
    uint32_t itemId = 0;
    std::string name;
    std::vector<uint8_t> data;
    int unanswered = 0;
  };

  void ReadAnswers() {
    // The extra byte makes an oversized datagram, which is cut to the buffer, still come out too
    // long for DecodeAnswer instead of passing for a complete one.
    std::vector<uint8_t> buffer(kMaxDiscoveryDatagram + 1);
    for (int count = 0; count < kMaxDatagramsPerIdle; ++count) {
      sockaddr_in source;
      const ssize_t got = ReceiveDatagram(socket_.Get(), buffer, source);
      if (got < 0) return;
      DiscoveryAnswer answer;
      if (!DecodeAnswer({buffer.data(), static_cast<size_t>(got)}, answer) || answer.gameID != gameID_ ||
          std::find(nonces_.begin(), nonces_.end(), answer.nonce) == nonces_.end()) {
        continue;  // not an answer to one of our queries
      }
      // answer.data points into buffer, which the next receive overwrites, so Take must copy what
      // it keeps.
      Take(Key{AddressIp(source), answer.instance}, answer);
    }
  }

  void Take(const Key& key, const DiscoveryAnswer& answer) {
    const auto found = known_.find(key);
    if (found == known_.end()) {
      // When the table is full, new services are ignored until a silent one is dropped; known ones
      // go on being updated.
      if (known_.size() >= kMaxServices) return;
      Known& added = known_[key];
      Fill(added, answer);
      Report(kNMEnum_Add, added.itemId, added.name, added.data);
      return;
    }
    Known& known = found->second;
    known.unanswered = 0;
    if (known.name == answer.name && std::equal(known.data.begin(), known.data.end(), answer.data.begin(),
                                                answer.data.end())) {
      return;
    }
    // A changed service is reported as a Delete of the old item and an Add under a new id, for
    // example Delete 1, then Add 2. The Delete must come before Fill, which overwrites the id,
    // name and data it reports.
    Report(kNMEnum_Delete, known.itemId, known.name, known.data);
    Fill(known, answer);
    Report(kNMEnum_Add, known.itemId, known.name, known.data);
  }

  void Fill(Known& known, const DiscoveryAnswer& answer) {
    // Ids start at 1 and go up with each Add, which leaves 0 to the Clear report.
    known.itemId = nextItemId_++;
    known.name = answer.name;
    known.data.assign(answer.data.begin(), answer.data.end());
    known.unanswered = 0;
  }

  void ForgetSilentServices() {
    for (auto entry = known_.begin(); entry != known_.end();) {
      Known& known = entry->second;
      if (known.unanswered >= kUnansweredQueriesToLeave) {
        Report(kNMEnum_Delete, known.itemId, known.name, known.data);
        entry = known_.erase(entry);
      } else {
        ++known.unanswered;
        ++entry;
      }
    }
  }

  void Ask(Clock::time_point now) {
    const DiscoveryQuery query{gameID_, static_cast<uint32_t>(RandomNumber())};
    nonces_.push_back(query.nonce);
    if (nonces_.size() > kRememberedNonces) nonces_.pop_front();
    const std::vector<uint8_t> datagram = EncodeQuery(query);
    for (uint32_t target : QueryTargets(loopbackOnly_)) {
      const sockaddr_in address = MakeAddress(target, port_);
      SendDatagram(socket_.Get(), datagram.data(), datagram.size(), &address);
    }
    lastQuery_ = now;
    asked_ = true;
  }

  // The item lives on the stack and its data pointer leads into the caller's vector, so the
  // callback can rely on them only until it returns. Empty data is passed as a null pointer with
  // length 0.
  void Report(NMEnumerationCommand command, uint32_t id, const std::string& name, const std::vector<uint8_t>& data) {
    NMEnumerationItem item;
    item.id = id;
    item.name = name;
    item.customEnumDataLen = static_cast<uint32_t>(data.size());
    item.customEnumData = data.empty() ? nullptr : data.data();
    callback_(context_, command, &item);
  }

  const uint32_t gameID_;
  const NMEnumerationCallbackPtr callback_;
  void* const context_;
  UniqueFd socket_;
  const uint16_t port_;
  const bool loopbackOnly_;
  std::map<Key, Known> known_;
  std::deque<uint32_t> nonces_;
  Clock::time_point lastQuery_;
  bool asked_ = false;
  uint32_t nextItemId_ = 1;
};

}  // namespace
}  // namespace nethost

// What to advertise or search for. A set browser is the mark of a running enumeration, tested by
// the start, idle and end calls.
struct PConfig {
  uint32_t gameID = 0;
  std::string name;
  std::vector<uint8_t> data;
  std::unique_ptr<nethost::Browser> browser;
};

// Holds its own copies of the config's fields, so the config can be disposed of while the endpoint
// lives.
struct PEndpoint {
  PEndpointCallbackProcPtr callback = nullptr;
  void* context = nullptr;
  uint32_t gameID = 0;
  std::string name;
  std::vector<uint8_t> data;
  uint64_t instance = 0;
  nethost::UniqueFd socket;  // valid while advertising
  nethost::AnswerLimit answerLimit;
};

void NMSetDiscoveryScope(uint16_t port, bool loopbackOnly) {
  nethost::discoveryPort = port;
  nethost::discoveryLoopbackOnly = loopbackOnly;
}

OSStatus ProtocolCreateConfig(uint32_t moduleType, uint32_t gameID, const char* name, const void* enumData,
                              uint32_t enumDataLen, PConfigRef* config) {
  if (config == nullptr || (enumData == nullptr && enumDataLen != 0)) return kNMParameterErr;
  if (moduleType != kIPModuleType) return kNMModuleNotFoundErr;
  if (enumDataLen > kNMMaxEnumerationData) return kNMTooMuchDataErr;
  auto* made = new (std::nothrow) PConfig;
  if (made == nullptr) return kNMOutOfMemoryErr;
  made->gameID = gameID;
  // A null name becomes an empty one, and a long name is cut, where enumeration data over its
  // limit is refused.
  made->name = std::string(name != nullptr ? name : "").substr(0, kNMMaxServiceName);
  const auto* bytes = static_cast<const uint8_t*>(enumData);
  made->data.assign(bytes, bytes + enumDataLen);
  *config = made;
  return 0;
}

OSStatus ProtocolDisposeConfig(PConfigRef config) {
  if (config == nullptr) return kNMParameterErr;
  // This also destroys a running browser and closes its socket, without the Clear report that
  // ProtocolEndEnumeration makes.
  delete config;
  return 0;
}

OSStatus ProtocolOpenEndpoint(PConfigRef config, PEndpointCallbackProcPtr callback, void* context,
                              PEndpointRef* endpoint) {
  if (config == nullptr || callback == nullptr || endpoint == nullptr) return kNMParameterErr;
  auto* made = new (std::nothrow) PEndpoint;
  if (made == nullptr) return kNMOutOfMemoryErr;
  made->callback = callback;
  made->context = context;
  made->gameID = config->gameID;
  made->name = config->name;
  made->data = config->data;
  // Chosen once per endpoint, so that browsers can tell two endpoints at one address apart and
  // recognise the same one in later answers.
  made->instance = nethost::RandomNumber();
  *endpoint = made;
  return 0;
}

OSStatus ProtocolStartAdvertising(PEndpointRef endpoint) {
  if (endpoint == nullptr) return kNMParameterErr;
  if (endpoint->socket.Valid()) return kNMStateErr;
  // Sharing the port lets several endpoints on one machine advertise at the same time. After a
  // failed bind the socket stays invalid, so the call can be repeated.
  endpoint->socket = nethost::BindUdp(INADDR_ANY, nethost::discoveryPort, true, false);
  return endpoint->socket.Valid() ? 0 : kNMSocketErr;
}

OSStatus ProtocolIdle(PEndpointRef endpoint) {
  if (endpoint == nullptr) return kNMParameterErr;
  if (!endpoint->socket.Valid()) return kNMStateErr;
  std::vector<uint8_t> buffer(nethost::kMaxDiscoveryDatagram + 1);
  for (int count = 0; count < nethost::kMaxDatagramsPerIdle; ++count) {
    sockaddr_in source;
    const ssize_t got = nethost::ReceiveDatagram(endpoint->socket.Get(), buffer, source);
    if (got < 0) break;
    nethost::DiscoveryQuery query;
    // The order matters: Allow is reached only for a well-formed query for this game, so other
    // datagrams use up none of the sender's allowance.
    if (!nethost::DecodeQuery({buffer.data(), static_cast<size_t>(got)}, query) || query.gameID != endpoint->gameID ||
        !endpoint->answerLimit.Allow(nethost::AddressIp(source), nethost::Clock::now())) {
      continue;
    }
    NMEnumerationData data{endpoint->data.data(), endpoint->data.size()};
    endpoint->callback(endpoint, endpoint->context, kNMUpdateResponse, 0, &data);
    const nethost::DiscoveryAnswer answer{endpoint->gameID, query.nonce, endpoint->instance, endpoint->name,
                                          endpoint->data};
    const std::vector<uint8_t> datagram = nethost::EncodeAnswer(answer);
    nethost::SendDatagram(endpoint->socket.Get(), datagram.data(), datagram.size(), &source);
  }
  return 0;
}

OSStatus ProtocolCloseEndpoint(PEndpointRef endpoint) {
  if (endpoint == nullptr) return kNMParameterErr;
  // The socket is closed first, then the callback hears of it while the endpoint still exists; the
  // pointer is invalid once this returns.
  endpoint->socket.Reset();
  endpoint->callback(endpoint, endpoint->context, kNMCloseComplete, 0, nullptr);
  delete endpoint;
  return 0;
}

OSStatus ProtocolStartEnumeration(PConfigRef config, NMEnumerationCallbackPtr callback, void* context) {
  if (config == nullptr || callback == nullptr) return kNMParameterErr;
  if (config->browser) return kNMStateErr;
  nethost::UniqueFd socket = nethost::BindUdp(INADDR_ANY, 0, false, true);
  if (!socket.Valid()) return kNMSocketErr;
  config->browser = std::make_unique<nethost::Browser>(config->gameID, callback, context, std::move(socket),
                                                       nethost::discoveryPort, nethost::discoveryLoopbackOnly);
  // No nonce is remembered yet, so this first call can accept no answer and report nothing; it
  // sends the first query.
  config->browser->Idle();
  return 0;
}

OSStatus ProtocolIdleEnumeration(PConfigRef config) {
  if (config == nullptr) return kNMParameterErr;
  if (!config->browser) return kNMStateErr;
  config->browser->Idle();
  return 0;
}

OSStatus ProtocolEndEnumeration(PConfigRef config) {
  if (config == nullptr) return kNMParameterErr;
  if (!config->browser) return kNMStateErr;
  config->browser->End();
  config->browser.reset();
  return 0;
}
