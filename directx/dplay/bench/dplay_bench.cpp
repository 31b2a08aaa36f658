// 64-byte guaranteed messages from a joiner to its host over loopback, in
// one process: through DirectPlay 4 (SendEx and Receive; the sessions are
// served when their sockets wake the run loop, which the benchmark turns
// one wake-up at a time) and through the message server it stands on
// (polled directly). "items_per_second" counts delivered messages; the
// counters p50_ms and p99_ms are the median and 99th-percentile times from
// send to receipt.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <unistd.h>
#include <vector>

#include "CFRunLoop.h"
#include "CMessageServer.h"
#include "OpenPlay.h"
#include "dplay4_support.h"
#include "net_server_support.h"

namespace {

using Clock = std::chrono::steady_clock;
// Messages sent back to back before any are received, so a latency includes the wait behind
// earlier messages of the same batch.
constexpr int kBatch = 64;
constexpr size_t kMessageSize = 64;
constexpr MessageID kBenchMessage = 1000;

// A message carrying its sending time.
std::array<uint8_t, kMessageSize> Stamped() {
  // The clock count fills the first bytes and the rest stay zero. It can be compared because
  // sender and receiver share one process and its steady clock.
  std::array<uint8_t, kMessageSize> message{};
  const auto now = Clock::now().time_since_epoch().count();
  std::memcpy(message.data(), &now, sizeof now);
  return message;
}

double MillisecondsSince(const void* message) {
  Clock::rep sent = 0;
  // Copied out rather than read through a cast, as the payload need not be aligned for a clock
  // count.
  std::memcpy(&sent, message, sizeof sent);
  return std::chrono::duration<double, std::milli>(Clock::now().time_since_epoch() - Clock::duration(sent)).count();
}

void ReportLatencies(benchmark::State& state, std::vector<double>& latencies) {
  if (latencies.empty()) return;
  std::sort(latencies.begin(), latencies.end());
  // Indexes into the sorted samples: 6400 of them give 3200 for the median and 6336 for the 99th
  // percentile. Both stay below the size for any non-empty list.
  state.counters["p50_ms"] = latencies[latencies.size() / 2];
  state.counters["p99_ms"] = latencies[latencies.size() * 99 / 100];
}

void BM_MessageServerMessages(benchmark::State& state) {
  CMessageServer host, joiner;
  const unsigned short port = nettest::StartOnFreePort(host, 0, "");
  joiner.Connect(nettest::kLoopback, port, CString("bench"), CString(""), 0, 0, nullptr);
  bool joined = false;
  // Takes everything waiting but counts just the benchmark's own messages, so join notices don't
  // pass for deliveries. A null list means the times aren't wanted.
  auto drain = [](CMessageServer& server, std::vector<double>* latencies) {
    int count = 0;
    while (CNetworkMessage* message = server.GetNextMessage()) {
      if (message->GetMsgID() == kBenchMessage) {
        ++count;
        if (latencies != nullptr) latencies->push_back(MillisecondsSince(message->GetData()));
      }
      delete message;
    }
    return count;
  };
  // Both ends are polled in turn, since the host has to process the request before the joiner can
  // see its approval.
  nettest::PollUntil([&] { return joined; }, [&] {
    drain(host, nullptr);
    while (CNetworkMessage* message = joiner.GetNextMessage()) {
      joined = joined || message->GetMsgID() == kMsgIDJoinApproved;
      delete message;
    }
  });
  std::vector<double> latencies;
  for (auto _ : state) {
    for (int i = 0; i < kBatch; ++i) {
      const auto message = Stamped();
      joiner.SendMessageTo(kNSpHostOnly, kSendFlagGuaranteed | kSendFlagNotToSelf, kBenchMessage, message.size(),
                           message.data());
    }
    // The batch must arrive in full before the next is sent, so iterations don't overlap. The
    // joiner is drained too, to keep its own incoming messages from piling up.
    for (int received = 0; received < kBatch;) {
      received += drain(host, &latencies);
      drain(joiner, nullptr);
    }
  }
  state.SetItemsProcessed(state.iterations() * kBatch);
  ReportLatencies(state, latencies);
}

void BM_DirectPlay4Messages(benchmark::State& state) {
  using namespace dplay4test;
  // The discovery port depends on the process id, so runs side by side tend not to see each
  // other's sessions. It falls between 30000 and 59999; process 1000 gets 31021.
  NMSetDiscoveryScope(static_cast<uint16_t>(30000 + (getpid() + 21) % 30000), true);
  IDirectPlay4* host = Make<IDirectPlay4>(&Vexilon::MakeDirectPlay);
  IDirectPlay4* joiner = Make<IDirectPlay4>(&Vexilon::MakeDirectPlay);
  DPSESSIONDESC2 description{};
  description.dwSize = sizeof description;
  description.guidApplication = kApplication;
  description.dwMaxPlayers = 2;
  // Tries up to 100 ports, 23456 to 23555, and keeps the first on which the session opens.
  for (uint16_t port = 23456; port < 23556; ++port) {
    std::string address = CompoundAddress("127.0.0.1", port);
    host->InitializeConnection(address.data(), 0);
    if (host->Open(&description, DPOPEN_CREATE) == S_OK) break;
  }
  DPID hostPlayer = 0, joinerPlayer = 0;
  host->CreatePlayer(&hostPlayer, nullptr, nullptr, nullptr, 0, 0);
  GUID instance{};
  bool found = false;
  // The callback captures nothing, so it can be passed as a plain function pointer; its results
  // travel through this context.
  struct Found {
    GUID* instance;
    bool* found;
  } browse{&instance, &found};
  joiner->EnumSessions(&description, 0,
                       [](const DPSESSIONDESC2* session, DWORD*, DWORD, void* context) -> BOOL {
                         auto* seen = static_cast<Found*>(context);
                         *seen->instance = session->guidInstance;
                         *seen->found = true;
                         // TRUE lets the enumeration go on, so with several sessions the last one
                         // reported is chosen.
                         return TRUE;
                       },
                       &browse, 0);
  if (!RunUntil([&] { return found; })) {
    state.SkipWithError("no session found");
    return;
  }
  DPSESSIONDESC2 chosen{};
  chosen.dwSize = sizeof chosen;
  // The session is picked by its instance GUID alone, as learned from the enumeration.
  chosen.guidInstance = instance;
  joiner->Open(&chosen, 0);
  if (joiner->CreatePlayer(&joinerPlayer, nullptr, nullptr, nullptr, 0, 0) != S_OK) {
    state.SkipWithError("no player");
    return;
  }
  std::vector<double> latencies;
  for (auto _ : state) {
    for (int i = 0; i < kBatch; ++i) {
      auto message = Stamped();
      joiner->SendEx(joinerPlayer, DPID_SERVERPLAYER, DPSEND_GUARANTEED, message.data(), kMessageSize, 0, 0, nullptr,
                     nullptr);
    }
    for (int received = 0; received < kBatch;) {
      CFRunLoopRunOneTurn(1.0);  // returns once the host's socket has woken it
      uint8_t buffer[256];
      DPID from = 0, to = 0;
      // Receive uses size for both the buffer's capacity and the message's length, so it is reset
      // before each call, also after a skipped message.
      for (DWORD size = sizeof buffer; host->Receive(&from, &to, 0, buffer, &size) == S_OK; size = sizeof buffer) {
        // Sender 0 marks a system message, such as a player's arrival, which carries no sending
        // time.
        if (from == 0) continue;
        latencies.push_back(MillisecondsSince(buffer));
        ++received;
      }
    }
  }
  state.SetItemsProcessed(state.iterations() * kBatch);
  ReportLatencies(state, latencies);
  joiner->Release();
  host->Release();
  // Restores the default discovery port once both objects are released, so later code in this
  // process doesn't inherit the private one.
  NMSetDiscoveryScope(kNMDefaultDiscoveryPort, false);
}

}  // namespace

// Wall time is measured because this benchmark sleeps in the run loop while it waits, which CPU
// time would leave out.
BENCHMARK(BM_DirectPlay4Messages)->UseRealTime();
BENCHMARK(BM_MessageServerMessages)->UseRealTime();
BENCHMARK_MAIN();
