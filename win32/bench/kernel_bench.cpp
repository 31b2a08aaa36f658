// The cost of handing the processor between the main thread and a worker
// through two events, beside the bare process yield it is made of, and of
// queueing and taking messages.
#include <benchmark/benchmark.h>

#include "CEventManager.h"
#include "CProcessUtilities.h"
#include "CThread.h"
#include "WinKernel.h"
#include "WinMessages.h"

namespace {

bool gStop = false;

void* YieldBack(void*) {
  while (!gStop) CProcessUtilities::Yield(CProcessUtilities::kYieldThreads);
  return nullptr;
}

// Two of these make the yardstick of a round trip: the main thread yields
// to a thread that yields straight back, twice.
void BM_TwoBareYields(benchmark::State& state) {
  gStop = false;
  CThread partner(kThreadTypeCooperative);
  if (partner.Create(YieldBack, nullptr, 0, 0) != 0) {
    state.SkipWithError("no thread");
    return;
  }
  for (auto _ : state) {
    CProcessUtilities::Yield(CProcessUtilities::kYieldThreads);
    CProcessUtilities::Yield(CProcessUtilities::kYieldThreads);
  }
  gStop = true;
  while (partner.IsRunning()) CProcessUtilities::Yield(CProcessUtilities::kYieldThreads);
}
BENCHMARK(BM_TwoBareYields);

struct PingPong {
  HANDLE ping = CreateEventA(nullptr, FALSE, FALSE, nullptr);
  HANDLE pong = CreateEventA(nullptr, FALSE, FALSE, nullptr);
  bool stop = false;
};

DWORD WINAPI Answer(LPVOID param) {
  auto* game = static_cast<PingPong*>(param);
  for (;;) {
    WaitForSingleObject(game->ping, INFINITE);
    if (game->stop) return 0;
    SetEvent(game->pong);
  }
}

// One round trip: the main thread sets the worker's event and waits for
// the worker's answer.
void BM_EventPingPongRoundTrip(benchmark::State& state) {
  PingPong game;
  const HANDLE worker = CreateThread(nullptr, 0, Answer, &game, 0, nullptr);
  for (auto _ : state) {
    SetEvent(game.ping);
    WaitForSingleObject(game.pong, INFINITE);
  }
  game.stop = true;
  SetEvent(game.ping);
  WaitForSingleObject(worker, INFINITE);
  for (HANDLE handle : {worker, game.ping, game.pong}) CloseHandle(handle);
}
BENCHMARK(BM_EventPingPongRoundTrip);

// 10,000 thread messages posted, then taken from the front one by one.
void BM_QueueAndTake10000Messages(benchmark::State& state) {
  CMessageQueue* queue = nullptr;
  CEventManager::GetQueue(queue, 0);
  Wyndle::tagMSG msg{};
  for (auto _ : state) {
    for (int index = 0; index < 10'000; ++index) PostThreadMessageA(0, WM_USER, index, 0);
    while (queue->GetMessageA(0, msg)) queue->RemoveMessage(0);
    benchmark::DoNotOptimize(msg);
  }
}
BENCHMARK(BM_QueueAndTake10000Messages)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
