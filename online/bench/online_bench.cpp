// Messages between two processes on loopback: this one hosts a session, an
// online_tool raw peer joins it and sends.
//
// A receiving client lets one sender pass at most 200 messages a second;
// the rest of that second is dropped. So the message benchmarks do not
// stream: every iteration is one burst of kBurst 64-byte messages, timed
// from the peer's order to send until the last one has been received, and
// between bursts the benchmark waits, untimed, until the sender's second
// has room again. "items_per_second" is then the rate at which the
// receiving side takes a burst in, which is what the client adds to
// DirectPlay:
//   BM_DirectPlay4Messages  a bare DirectPlay 4 host: Receive on the main
//                           thread when its socket has woken the run loop;
//   BM_OnlineMessages       the online client hosting: chats through the
//                           transport's receive thread, the owner message
//                           0x810A, the incoming queue and the checked
//                           switch, up to the chat handler.
// BM_OnlineMoveRoundTrip sends a move to the peer, which answers with a
// move of its own at once; the time until the answer has passed the whole
// receiving path. Counters p50_ms and p99_ms are the median and the 99th
// percentile of the round trips (of the bursts for the two others).
// BM_OnlineGameMoveRoundTrip: two online_tool copies play seeded random
// games through the game model; one round trip is white's move typed into
// the first copy until the second shows it, and the answer typed into the
// second at once until the first shows it (a game that ends is followed,
// untimed, by a new one).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "CFRunLoop.h"
#include "CarbonEvents.h"
#include "DirectPlay4Interfaces.h"
#include "DirectPlayIdentifiers.h"
#include "OpenPlay.h"
#include "WinClasses.h"
#include "WinKernel.h"
#include "WinMemory.h"
#include "WinMessages.h"
#include "WinWindowCalls.h"
#include "dplay4_support.h"
#include "online_challenges.h"
#include "online_client.h"
#include "online_events.h"
#include "online_inprocess_support.h"
#include "online_protocol.h"
#include "online_test_support.h"
#include "online_users.h"
#include "bench_game_moves.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr uint32_t kBurst = 50;
constexpr std::size_t kMessageSize = 64;
constexpr uint32_t kConnectTcpIp = 2;
constexpr int kBurstsPerRun = 40;
constexpr int kRoundTripsPerRun = 1000;

double Milliseconds(Clock::duration duration) { return std::chrono::duration<double, std::milli>(duration).count(); }

void ReportLatencies(benchmark::State& state, std::vector<double>& latencies) {
  if (latencies.empty()) return;
  std::sort(latencies.begin(), latencies.end());
  state.counters["p50_ms"] = latencies[latencies.size() / 2];
  state.counters["p99_ms"] = latencies[latencies.size() * 99 / 100];
}

// Keeps one sender within its messages of a second: a group of messages
// that would pass the limit waits (untimed) for the next second.
class RatePacer {
 public:
  void BeforeSending(uint32_t count) {
    const Clock::time_point now = Clock::now();
    // A margin for the messages' way: the receiver's second starts when
    // the first of them arrives.
    constexpr auto kSecond = std::chrono::milliseconds(1020);
    if (mSent + count > kQvlMaxMessagesPerSecond || now - mStart >= kSecond) {
      if (mSent != 0 && now - mStart < kSecond) RunCurrentEventLoop(Milliseconds(mStart + kSecond - now) / 1000.0);
      mStart = Clock::now();
      mSent = 0;
    }
    mSent += count;
  }

 private:
  Clock::time_point mStart{};
  uint32_t mSent = 0;
};

// What the client hands to the room: chats and moves counted.
struct CountingSink : OnlineEventSink {
  void HandlerCalled(const char* name, uint32_t, uint32_t) override {
    if (std::strcmp(name, "inetroomRcvMove") == 0) ++moves;
  }
  // The protocol's refusals; "other-game" is the game layer's, after the
  // protocol took the message: the move bench's game is no game the room
  // runs (a real game is timed by BM_OnlineGameMoveRoundTrip).
  void Refused(uint32_t, uint32_t, const char* reason) override {
    if (std::strcmp(reason, "other-game") == 0) {
      ++notRunning;
    } else {
      ++refused;
    }
  }
  void LoggedIn(uint32_t) override { loggedIn = true; }
  void UserAdded(const _USERDATA&) override { ++users; }
  void Chat(const char*, uint32_t, const char*) override { ++chats; }
  bool Box(UINT, const char*, bool) override { return true; }
  uint32_t chats = 0, moves = 0, refused = 0, notRunning = 0, users = 0;
  bool loggedIn = false;
};

LRESULT OwnerProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message != kQvlOwnerMessage) return DefWindowProcA(window, message, wParam, lParam);
  auto* block = reinterpret_cast<MPG_HDR*>(lParam);
  if (block != nullptr && qvlRecvMsg(wParam, block) != 0) GlobalFree(block);
  return 0;
}

HWND CreateOwner() {
  WNDCLASSA windowClass{};
  windowClass.lpfnWndProc = &OwnerProcedure;
  windowClass.lpszClassName = "OnlineBenchOwner";
  RegisterClassA(&windowClass);
  return CreateWindowExA(0, "OnlineBenchOwner", "", 0, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
}

// Runs the program's message loop until `done` holds; false after a
// generous minute.
bool PumpUntil(const std::function<bool()>& done) {
  const Clock::time_point deadline = Clock::now() + std::chrono::seconds(60);
  while (!done()) {
    if (Clock::now() > deadline) return false;
    MSG message{};
    if (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
      DispatchMessageA(&message);
    } else {
      Wyndle::WaitForMessage();
    }
  }
  return true;
}

// Serves the session until the peer says it joined.
bool PeerJoined(onlinetest::ToolProcess& peer) {
  return dplay4test::RunUntil([&] {
    peer.ReadAvailable();
    return !peer.LinesWith("joined").empty();
  });
}

// Times bursts of the peer's messages: `received` counts what has arrived
// so far, `pump` serves the session until its test holds. `sentBefore`
// messages of the peer already count in its current second.
void TimeBursts(benchmark::State& state, onlinetest::ToolProcess& peer, uint32_t sentBefore,
                const std::function<uint32_t()>& received,
                const std::function<bool(const std::function<bool()>&)>& pump) {
  RatePacer pacer;
  pacer.BeforeSending(sentBefore);
  std::vector<double> bursts;
  const std::string flood = "flood " + std::to_string(kMessageSize) + " " + std::to_string(kBurst);
  for (auto _ : state) {
    pacer.BeforeSending(kBurst);
    const uint32_t target = received() + kBurst;
    const Clock::time_point start = Clock::now();
    peer.Send(flood);
    if (!pump([&] { return received() >= target; })) {
      state.SkipWithError("messages lost");
      return;
    }
    const double seconds = Milliseconds(Clock::now() - start) / 1000.0;
    state.SetIterationTime(seconds);
    bursts.push_back(seconds * 1000.0);
  }
  state.SetItemsProcessed(state.iterations() * kBurst);
  ReportLatencies(state, bursts);
}

// A game between the bench ("Bench", white) and the peer ("Peer", black).
_GAMESTATE BenchGame(const char* writer) {
  _GAMESTATE game{};
  game.game = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
  game.flags = 1;
  game.firstTime = 5;
  game.white = NickFromName("Bench");
  game.black = NickFromName("Peer");
  game.writer = NickFromName(writer);
  return game;
}

// The online client hosting a session that the raw peer has joined and
// said hello in, as a user playing the bench's game.
class OnlineSession {
 public:
  OnlineSession() : mOwner(CreateOwner()) { qvlSetEventSink(&sink); }
  ~OnlineSession() {
    mPeer.reset();
    qvlClose();
    qvlSetEventSink(nullptr);
    DestroyWindow(mOwner);
  }

  const char* Open() {
    NMSetDiscoveryScope(static_cast<uint16_t>(mScene.discovery), true);
    if (qvlInit(mOwner, kQvlOwnerMessage, 0, "Bench", 0) != 0) return "qvlInit failed";
    const std::string address = "127.0.0.1:" + std::to_string(mScene.port);
    if (qvlConnect(mOwner, kQvlOwnerMessage, kConnectTcpIp, 1, address.c_str(), nullptr, nullptr) != 0 ||
        qvlLogin(mOwner, kQvlOwnerMessage, nullptr, TRUE, "Banc", nullptr, 0) != 0 ||
        !PumpUntil([&] { return sink.loggedIn; })) {
      return "no session";
    }
    mPeer = std::make_unique<onlinetest::ToolProcess>(mScene, "peer",
                                                      std::vector<std::string>{"rawpeer", "--address", "127.0.0.1"});
    if (!PeerJoined(*mPeer)) return "the peer did not join";
    _USERINFO peer{};
    peer.version = kQvlVersion;
    peer.state = 2;
    peer.nick = NickFromName("Peer");
    peer.game = BenchGame("Peer");
    const uint32_t usersBefore = sink.users;
    mPeer->Send("bytes " + onlinetest::Hex(qvlmpBuildMessage(kMsgHello, qvlmpUserInfoBody(peer))));
    if (!PumpUntil([&] { return sink.users > usersBefore; })) return "the peer's hello was not taken";
    return nullptr;
  }
  onlinetest::ToolProcess& Peer() { return *mPeer; }

  CountingSink sink;

 private:
  onlinetest::Scene mScene;
  HWND mOwner;
  std::unique_ptr<onlinetest::ToolProcess> mPeer;
};

void BM_OnlineMessages(benchmark::State& state) {
  OnlineSession session;
  if (const char* failure = session.Open()) {
    state.SkipWithError(failure);
    return;
  }
  TimeBursts(state, session.Peer(), 1, [&] { return session.sink.chats; }, &PumpUntil);
  if (qvlDroppedBlocks() != 0 || session.sink.refused != 0) state.SkipWithError("messages were dropped");
}

void BM_OnlineMoveRoundTrip(benchmark::State& state) {
  OnlineSession session;
  if (const char* failure = session.Open()) {
    state.SkipWithError(failure);
    return;
  }
  // The bench plays the game too, so that its moves are the peer's
  // opponent's; the peer answers every move with one of its own.
  qvlGetData()->own.info.game = BenchGame("Bench");
  _NETMOVE move{};
  move.from = 0x14;
  move.to = 0x34;
  const std::vector<uint8_t> answer = qvlmpBuildMessage(kMsgMove, qvlmpMoveBody(BenchGame("Peer"), move));
  session.Peer().Send("answer " + std::to_string(kMsgMove) + " " + onlinetest::Hex(answer));
  const std::vector<uint8_t> ours = qvlmpBuildMessage(kMsgMove, qvlmpMoveBody(BenchGame("Bench"), move));
  RatePacer pacer;
  pacer.BeforeSending(1);  // the peer's hello
  std::vector<double> roundTrips;
  for (auto _ : state) {
    pacer.BeforeSending(1);
    const uint32_t target = session.sink.moves + 1;
    const Clock::time_point start = Clock::now();
    if (qvlmpSendMsgToNick(ours, "Peer") != 0 || !PumpUntil([&] { return session.sink.moves >= target; })) {
      state.SkipWithError("no answer");
      return;
    }
    const double seconds = Milliseconds(Clock::now() - start) / 1000.0;
    state.SetIterationTime(seconds);
    roundTrips.push_back(seconds * 1000.0);
  }
  if (session.sink.refused != 0) state.SkipWithError("answers were refused");
  ReportLatencies(state, roundTrips);
}

// A bare DirectPlay 4 host of the program's sessions with one player.
class RawSession {
 public:
  ~RawSession() {
    mPeer.reset();
    if (mSession != nullptr) {
      mSession->Close();
      mSession->Release();
    }
    if (mReceived != nullptr) CloseHandle(mReceived);
  }
  const char* Open() {
    NMSetDiscoveryScope(static_cast<uint16_t>(mScene.discovery), true);
    void* object = nullptr;
    if (CoCreateInstance(CLSID_DirectPlay, nullptr, 0, IID_IDirectPlay4A, &object) != S_OK) return "no DirectPlay";
    mSession = static_cast<IDirectPlay4*>(object);
    std::string address = dplay4test::CompoundAddress("127.0.0.1", static_cast<uint16_t>(mScene.port));
    DPSESSIONDESC2 description{};
    description.dwSize = sizeof description;
    description.guidApplication = DPQVLXK_GUID;
    description.dwMaxPlayers = 2;
    mReceived = CreateEventA(nullptr, FALSE, FALSE, nullptr);
    DPID self = 0;
    if (mSession->InitializeConnection(address.data(), 0) != S_OK ||
        mSession->Open(&description, DPOPEN_CREATE) != S_OK ||
        mSession->CreatePlayer(&self, nullptr, mReceived, nullptr, 0, 0) != S_OK) {
      return "no session";
    }
    mPeer = std::make_unique<onlinetest::ToolProcess>(mScene, "peer",
                                                      std::vector<std::string>{"rawpeer", "--address", "127.0.0.1"});
    if (!PeerJoined(*mPeer)) return "the peer did not join";
    return nullptr;
  }
  // Takes in what arrives until `done` holds; false after a generous
  // minute.
  bool TakeUntil(const std::function<bool()>& done) {
    const Clock::time_point deadline = Clock::now() + std::chrono::seconds(60);
    while (!done()) {
      if (Clock::now() > deadline) return false;
      CFRunLoopRunOneTurn(1.0);  // returns once the host's socket has woken it
      uint8_t buffer[1024];
      DPID from = 0, to = 0;
      for (DWORD size = sizeof buffer; mSession->Receive(&from, &to, 0, buffer, &size) == S_OK; size = sizeof buffer) {
        if (from != 0) ++received;
      }
    }
    return true;
  }
  onlinetest::ToolProcess& Peer() { return *mPeer; }

  uint32_t received = 0;  // player messages so far

 private:
  onlinetest::Scene mScene;
  IDirectPlay4* mSession = nullptr;
  HANDLE mReceived = nullptr;
  std::unique_ptr<onlinetest::ToolProcess> mPeer;
};

void BM_DirectPlay4Messages(benchmark::State& state) {
  RawSession session;
  if (const char* failure = session.Open()) {
    state.SkipWithError(failure);
    return;
  }
  TimeBursts(state, session.Peer(), 0, [&] { return session.received; },
             [&](const std::function<bool()>& done) { return session.TakeUntil(done); });
}

}  // namespace

// The user list of a full session: adding the thousandth user (each add
// looks for his nick first) and finding one by nick and by id.
constexpr int kSessionUsers = 1000;

void FillUserList(int users) {
  qvlulInit(qvlGetData());
  for (int id = 1; id <= users; ++id) {
    _USERINFO info{};
    info.nick = NickFromName(("joueur" + std::to_string(id)).c_str());
    qvlulUserAdd(info, static_cast<uint32_t>(id));
  }
}

// Each iteration fills an empty list with the thousand users; the time per
// user is the items' rate, the last add costs the most (it looks through
// the other 999).
void BM_UserListAdd(benchmark::State& state) {
  for (auto _ : state) {
    FillUserList(kSessionUsers);
    state.PauseTiming();
    qvlulDestroy(qvlGetData());
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * kSessionUsers);
}

void BM_UserListFind(benchmark::State& state) {
  FillUserList(kSessionUsers);
  for (auto _ : state) {
    benchmark::DoNotOptimize(qvlulGetUserRecFromNick("joueur999"));
    benchmark::DoNotOptimize(qvlulGetUserRecFromID(998));
  }
  qvlulDestroy(qvlGetData());
}

// The challenge window's player box refilled from a thousand available
// users (goal: under 50 ms).
void BM_PlayerBoxRefill(benchmark::State& state) {
  FillUserList(kSessionUsers);
  for (auto _ : state) {
    qvlcdRefillPlayers();
    benchmark::DoNotOptimize(qvlcdState().players.size());
  }
  qvlulDestroy(qvlGetData());
  qvlcdReset();
}

BENCHMARK(BM_UserListAdd)->Iterations(20)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlayerBoxRefill)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UserListFind)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DirectPlay4Messages)->UseManualTime()->Iterations(kBurstsPerRun)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OnlineMessages)->UseManualTime()->Iterations(kBurstsPerRun)->Unit(benchmark::kMillisecond);
// Two copies, Ann hosting and playing white, Ben joining.
class GameCopies {
 public:
  const char* Open() {
    mAnn = std::make_unique<onlinetest::ToolProcess>(mScene, "Ann", std::vector<std::string>{"host", "--session", "Bench"});
    if (!mAnn->WaitForLine("logged-in 1")) return "Ann did not host";
    mBen = std::make_unique<onlinetest::ToolProcess>(mScene, "Ben",
                                                     std::vector<std::string>{"join", "--address", "127.0.0.1"});
    if (!mBen->WaitForPrefix("user-added Ann ") || !mAnn->WaitForPrefix("user-added Ben ")) return "Ben did not join";
    return nullptr;
  }
  bool NewGame() {
    mMoves = std::make_unique<RandomGameMoves>(++mSeed);
    const size_t annFrom = mAnn->Lines().size(), benFrom = mBen->Lines().size();
    mAnn->Send("challenge Ben 60 0 white");
    if (!mBen->WaitFor(Is("challenged-by Ann"), benFrom)) return false;
    mBen->Send("accept");
    return mBen->WaitFor(Begins("game-start "), benFrom) && mAnn->WaitFor(Begins("game-start "), annFrom);
  }
  // The next move typed into the mover until the other copy shows it;
  // false when the game is over.
  bool Move(bool white) {
    onlinetest::ToolProcess& mover = white ? *mAnn : *mBen;
    onlinetest::ToolProcess& other = white ? *mBen : *mAnn;
    const std::string move = mMoves->Next();
    if (move.empty()) return false;
    const size_t moverFrom = mover.Lines().size(), otherFrom = other.Lines().size();
    mover.Send("move " + move);
    if (!mover.WaitFor(Begins("move-result "), moverFrom)) return false;
    for (size_t i = moverFrom; i < mover.Lines().size(); ++i) {
      if (mover.Lines()[i] == "move-result -1") return false;
    }
    return other.WaitFor(Is("move " + move), otherFrom);
  }

 private:
  static std::function<bool(const std::string&)> Is(const std::string& text) {
    return [text](const std::string& line) { return line == text; };
  }
  static std::function<bool(const std::string&)> Begins(const std::string& text) {
    return [text](const std::string& line) { return line.rfind(text, 0) == 0; };
  }

  onlinetest::Scene mScene;
  std::unique_ptr<onlinetest::ToolProcess> mAnn, mBen;
  std::unique_ptr<RandomGameMoves> mMoves;
  uint32_t mSeed = 0;
};

void BM_OnlineGameMoveRoundTrip(benchmark::State& state) {
  GameCopies copies;
  if (const char* failure = copies.Open()) {
    state.SkipWithError(failure);
    return;
  }
  if (!copies.NewGame()) {
    state.SkipWithError("no game");
    return;
  }
  RatePacer pacer;
  std::vector<double> roundTrips;
  for (auto _ : state) {
    // Each copy sends a move a round trip, and a few changes a new game.
    pacer.BeforeSending(4);
    Clock::time_point start = Clock::now();
    while (!copies.Move(true) || !copies.Move(false)) {
      if (!copies.NewGame()) {
        state.SkipWithError("no new game");
        return;
      }
      pacer.BeforeSending(4);
      start = Clock::now();
    }
    const double seconds = Milliseconds(Clock::now() - start) / 1000.0;
    state.SetIterationTime(seconds);
    roundTrips.push_back(seconds * 1000.0);
  }
  ReportLatencies(state, roundTrips);
}

BENCHMARK(BM_OnlineMoveRoundTrip)->UseManualTime()->Iterations(kRoundTripsPerRun)->Unit(benchmark::kMillisecond);
// A game of 200 plies.
BENCHMARK(BM_OnlineGameMoveRoundTrip)->UseManualTime()->Iterations(100)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
