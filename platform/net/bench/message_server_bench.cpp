// Messages per second through the message server on the loopback network,
// all endpoints polled from one thread: clients sending guaranteed messages
// to the host, the host sending guaranteed messages to every client, and
// clients sending to each other through the host. Each message carries 32
// bytes. "items_per_second" counts delivered messages.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "CMessageServer.h"
#include "net_server_support.h"

namespace {

constexpr int kBatch = 64;
constexpr MessageID kBenchMessage = 1000;
// The 31 characters and the terminating zero fill the array, so sizeof gives the 32 bytes sent.
const char kPayload[32] = "thirty-one bytes of a chess mov";

// One host and its clients, all in this process. The constructor returns once each client has been
// approved, so the benchmarks start with a complete game.
struct Game {
  CMessageServer host;
  std::vector<std::unique_ptr<CMessageServer>> clients;
  std::vector<EntityID> ids;

  explicit Game(int count) {
    const unsigned short port = nettest::StartOnFreePort(host, 0, "");
    for (int index = 0; index < count; ++index) {
      clients.push_back(std::make_unique<CMessageServer>());
      clients.back()->Connect(nettest::kLoopback, port, CString("bench"), CString(""), 0, 0, nullptr);
    }
    ids.assign(count, 0);
    int joined = 0;
    nettest::PollUntil([&] { return joined == count; },
                       [&] {
                         // The host is polled along with the clients during the join; its own
                         // messages are taken and dropped, and the count is ignored.
                         Count(host, 0);
                         for (int index = 0; index < count; ++index) {
                           while (CNetworkMessage* message = clients[index]->GetNextMessage()) {
                             if (message->GetMsgID() == kMsgIDJoinApproved) {
                               // The receiver of the approval is the client's own id, which
                               // ClientToClient later uses as an address.
                               ids[index] = message->GetMsgTo();
                               ++joined;
                             }
                             delete message;
                           }
                         }
                       });
  }

  // Takes every waiting message; counts those of the benchmark.
  static int Count(CMessageServer& server, int) {
    int count = 0;
    // GetNextMessage passes ownership to the caller, so each message is deleted here, whether it
    // counts or not.
    while (CNetworkMessage* message = server.GetNextMessage()) {
      count += message->GetMsgID() == kBenchMessage;
      delete message;
    }
    return count;
  }
  // Polls everyone until `expected` benchmark messages have arrived.
  void Receive(int expected) {
    int received = 0;
    // There is no time limit, so `expected` must not exceed what was sent and the sends must be
    // guaranteed; one missing message would keep this loop running.
    while (received < expected) {
      received += Count(host, 0);
      for (auto& client : clients) received += Count(*client, 0);
    }
  }
};

void ClientsToHost(benchmark::State& state) {
  // Connecting happens before the timed loop, so joins are not part of the measurement.
  Game game(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    for (auto& client : game.clients) {
      for (int index = 0; index < kBatch; ++index) {
        client->SendMessageTo(kNSpHostOnly, kSendFlagGuaranteed | kSendFlagNotToSelf, kBenchMessage, sizeof kPayload,
                              kPayload);
      }
    }
    // Waiting for the whole batch keeps messages of one iteration out of the next. With 8 clients
    // that is 8 * 64 = 512.
    game.Receive(static_cast<int>(game.clients.size()) * kBatch);
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(game.clients.size()) * kBatch);
}

void HostToAll(benchmark::State& state) {
  Game game(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    for (int index = 0; index < kBatch; ++index) {
      game.host.SendMessageTo(kNSpAllPlayers, kSendFlagGuaranteed | kSendFlagNotToSelf, kBenchMessage,
                              sizeof kPayload, kPayload);
    }
    // One send reaches every client, so 64 sends to 8 clients count as 512 deliveries.
    game.Receive(static_cast<int>(game.clients.size()) * kBatch);
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(game.clients.size()) * kBatch);
}

void ClientToClient(benchmark::State& state) {
  Game game(static_cast<int>(state.range(0)));
  const size_t count = game.clients.size();
  for (auto _ : state) {
    for (size_t sender = 0; sender < count; ++sender) {
      for (int index = 0; index < kBatch; ++index) {
        // The clients form a ring: of 32, sender 0 writes to client 1 and sender 31 wraps round to
        // client 0.
        game.clients[sender]->SendMessageTo(game.ids[(sender + 1) % count], kSendFlagGuaranteed | kSendFlagNotToSelf,
                                            kBenchMessage, sizeof kPayload, kPayload);
      }
    }
    game.Receive(static_cast<int>(count) * kBatch);
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(count) * kBatch);
}

}  // namespace

// The argument is the number of clients. Real time makes the rate one per elapsed second instead
// of per second of processor time.
BENCHMARK(ClientsToHost)->Arg(1)->Arg(8)->Arg(32)->UseRealTime();
BENCHMARK(HostToAll)->Arg(1)->Arg(8)->Arg(32)->UseRealTime();
// The smallest game has two clients, since in a ring of one the sender would be its own receiver.
BENCHMARK(ClientToClient)->Arg(2)->Arg(32)->UseRealTime();
BENCHMARK_MAIN();
