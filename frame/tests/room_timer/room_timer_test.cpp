// The room timer on the room window: a tick's one pass over the queue
// (held: nothing leaves; unknown games: drained harmlessly; one game's
// flush leaves the others), and two engine processes playing a game driven
// only by the room window's timer 1 in the real message pump, at most one
// move a tick, every move legal for the chess library, the clocks stopping
// while the queue is held. The median delay from the queue to the board is
// printed.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>

#include "WinClasses.h"
#include "WinKernel.h"
#include "WinMessages.h"
#include "WinWindowCalls.h"
#include "WinWindows.h"
#include "flow_test_support.h"
#include "game_allocator.h"
#include "game_engine.h"
#include "game_list.h"
#include "rooms.h"
#include "win_main.h"
#include "window_manager.h"

namespace {

constexpr double kGameWait = 240;  // seconds; reached only on a fault
constexpr int kPliesToPlay = 8;
constexpr DWORD kHoldMilliseconds = 1000;

using Clock = std::chrono::steady_clock;

// Headless services that time each engine move from its arrival in the
// room move queue to the board's new-move notification.
class QueueTimedServices : public HeadlessGameServices {
 public:
  bool queueEngineMessage(const GUID& game, int seat, CHESSMOVE* move, ENGINE_POST* post, ENGINE_STAT* stat,
                          char* text) override {
    if (move != nullptr) queued_ = Clock::now();
    return HeadlessGameServices::queueEngineMessage(game, seat, move, post, stat, text);
  }
  void notifyGameChanged(int code, tag_GAME* game, int windowId) override {
    if (code == gamechange::kNewMove && queued_ != Clock::time_point{}) {
      delays_.push_back(std::chrono::duration<double>(Clock::now() - queued_).count());
      queued_ = {};
    }
    HeadlessGameServices::notifyGameChanged(code, game, windowId);
  }
  double medianDelay() const {
    if (delays_.empty()) return 0;
    std::vector<double> sorted = delays_;
    std::sort(sorted.begin(), sorted.end());
    return sorted[sorted.size() / 2];
  }
  std::size_t delayCount() const { return delays_.size(); }

 private:
  Clock::time_point queued_{};
  std::vector<double> delays_;
};

LRESULT CALLBACK PlainWindow(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return DefWindowProcA(window, message, wParam, lParam);
}

char* Text(const char* text) {
  auto* copy = static_cast<char*>(gameAllocate(std::strlen(text) + 1));
  std::strcpy(copy, text);
  return copy;
}

GUID GameId(unsigned char n) {
  GUID id{};
  std::memset(&id, n, sizeof id);
  return id;
}

class RoomTimerTest : public flowtest::FlowTest {
 protected:
  void SetUp() override {
    FlowTest::SetUp();
    timed_.personalities = services.personalities;
    timed_.openingBooks = services.openingBooks;
    previous_ = setGameServices(&timed_);
    mwInitWindowManagement();
    WNDCLASSA record{};
    record.lpfnWndProc = &PlainWindow;
    record.lpszClassName = "RoomTimerTest";
    RegisterClassA(&record);
    hWndApp = CreateWindowExA(0, "RoomTimerTest", "app", WS_OVERLAPPED | WS_CAPTION, 0, 0, 640, 480, nullptr, nullptr,
                              nullptr, nullptr);
    ASSERT_TRUE(registerRoomWindow());
    room_ = createRoomWindow();
    ASSERT_NE(room_, nullptr);
  }
  void TearDown() override {
    DestroyWindow(room_);
    unregisterRoomWindow();
    DestroyWindow(hWndApp);
    hWndApp = nullptr;
    UnregisterClassA("RoomTimerTest", nullptr);
    FlowTest::TearDown();
    setGameServices(previous_);
  }

  // Pumps messages until the condition holds or the seconds pass; each
  // room-timer tick is offered to `tick` before and after its dispatch.
  template <class Done, class Tick>
  bool Pump(Done done, double seconds, Tick tick) {
    const auto end = Clock::now() + std::chrono::duration<double>(seconds);
    MSG msg{};
    while (!done()) {
      if (Clock::now() > end) return false;
      if (GetMessageA(&msg, nullptr, 0, 0) <= 0) return false;
      const bool roomTick = msg.hwnd == room_ && msg.message == WM_TIMER && msg.wParam == kRoomQueueTimer;
      if (roomTick) tick(true);
      DispatchMessageA(&msg);
      if (roomTick) tick(false);
    }
    return true;
  }

  QueueTimedServices timed_;
  GameServices* previous_ = nullptr;
  HWND room_ = nullptr;
};

TEST_F(RoomTimerTest, ATickPassesOverTheQueueOnce) {
  const GUID a = GameId(1), b = GameId(2);
  // Held: nothing leaves on the window's ticks.
  roomMoveQueueHold(1);
  for (int i = 0; i < 4; ++i) ASSERT_EQ(roomMoveQueueAdd(i % 2 ? &b : &a, 0, nullptr, nullptr, nullptr, Text("x")), 1);
  int ticks = 0;
  Pump([&] { return ticks >= 3; }, 10, [&](bool before) { ticks += before ? 0 : 1; });
  EXPECT_EQ(roomMoveQueueLength(), 4) << "held";
  // One game's flush keeps the other's entries.
  roomMoveQueueFlush(&a);
  EXPECT_EQ(roomMoveQueueLength(), 2);
  const GUID nobody{};
  roomMoveQueueFlush(&nobody);
  EXPECT_EQ(roomMoveQueueLength(), 2) << "an all-zero identifier is nobody's";
  // Released: entries of games nobody knows are drained in one tick.
  roomMoveQueueHold(0);
  ticks = 0;
  Pump([&] { return ticks >= 1; }, 10, [&](bool before) { ticks += before ? 0 : 1; });
  EXPECT_EQ(roomMoveQueueLength(), 0);
  // 10,000 posts of one game are flushed at once.
  for (int i = 0; i < 10000; ++i) roomMoveQueueAdd(&a, 1, nullptr, nullptr, nullptr, Text("post"));
  roomMoveQueueAdd(&b, 1, nullptr, nullptr, nullptr, Text("other"));
  roomMoveQueueFlush(&a);
  EXPECT_EQ(roomMoveQueueLength(), 1);
  roomMoveQueueFlush(nullptr);
  EXPECT_EQ(roomMoveQueueLength(), 0);
}

// While the mentor checks the player's moves the game model puts an engine
// move back at the end of the queue. A tick hands out what waits once: the
// texts around the move are handled, the move waits for a later tick, and
// the tick ends instead of spinning inside one timer message.
TEST_F(RoomTimerTest, AMovePutBackWaitsForALaterTick) {
  const flowtest::Clock noClock{};
  tag_GAME* game = newGame(flowtest::makePlayer("A", kPlayerHuman, noClock),
                           flowtest::makePlayer("B", kPlayerHuman, noClock));
  ASSERT_NE(game, nullptr);
  setCurrentGame(game);
  game->mentorMode |= kMentorBlunderCheck;
  auto* move = static_cast<CHESSMOVE*>(gameAllocate(sizeof(CHESSMOVE)));
  ASSERT_NE(move, nullptr);
  *move = flowtest::moveOf("e2e4");
  ASSERT_EQ(roomMoveQueueAdd(&game->id, kEngineSeatWhite, nullptr, nullptr, nullptr, Text("before")), 1);
  ASSERT_EQ(roomMoveQueueAdd(&game->id, kEngineSeatWhite, move, nullptr, nullptr, nullptr), 1);
  ASSERT_EQ(roomMoveQueueAdd(&game->id, kEngineSeatWhite, nullptr, nullptr, nullptr, Text("after")), 1);
  for (int tick = 0; tick < 2; ++tick) {
    SendMessageA(room_, WM_TIMER, kRoomQueueTimer, 0);
    EXPECT_EQ(roomMoveQueueLength(), 1) << "tick " << tick << ": the texts are handled, the move waits";
    EXPECT_EQ(gameMoveCount(game), 0);
  }
  game->mentorMode &= ~kMentorBlunderCheck;
  SendMessageA(room_, WM_TIMER, kRoomQueueTimer, 0);
  EXPECT_EQ(roomMoveQueueLength(), 0);
  EXPECT_EQ(gameMoveCount(game), 1) << "played once the mentor lets it through";
  setCurrentGame(nullptr);
}

TEST_F(RoomTimerTest, TwoEnginesPlayThroughTheRoomWindowsTimer) {
  ASSERT_NO_FATAL_FAILURE(writePersonality("Quick", 2));
  const flowtest::Clock tenMinutes{clockkind::kWholeGame, 600000, 0, 0};
  tag_GAME* game = newGame(flowtest::makePlayer("Quick", kPlayerComputer, tenMinutes),
                           flowtest::makePlayer("Quick", kPlayerComputer, tenMinutes));
  ASSERT_NE(game, nullptr);
  gameActivate(game);
  int movesBefore = 0;
  int mostInOneTick = 0;
  const auto countMoves = [&](bool before) {
    if (before) {
      movesBefore = gameMoveCount(game);
    } else {
      mostInOneTick = std::max(mostInOneTick, gameMoveCount(game) - movesBefore);
    }
  };
  const auto played = [&](int plies) { return [=] { return game->result != 0 || gameMoveCount(game) >= plies; }; };
  ASSERT_TRUE(Pump(played(kPliesToPlay / 2), kGameWait, countMoves)) << "moves " << gameMoveCount(game);

  // Held: no move is played and the clocks stand still.
  roomMoveQueueHold(1);
  const int heldAt = gameMoveCount(game);
  const std::uint32_t whiteElapsed = game->clockWhite.moveElapsed, blackElapsed = game->clockBlack.moveElapsed;
  const DWORD until = GetTickCount() + kHoldMilliseconds;
  Pump([&] { return GetTickCount() > until; }, kHoldMilliseconds / 1000.0 + 5, countMoves);
  EXPECT_EQ(gameMoveCount(game), heldAt);
  EXPECT_EQ(game->clockWhite.moveElapsed, whiteElapsed);
  EXPECT_EQ(game->clockBlack.moveElapsed, blackElapsed);
  roomMoveQueueHold(0);

  ASSERT_TRUE(Pump(played(kPliesToPlay), kGameWait, countMoves)) << "moves " << gameMoveCount(game);
  EXPECT_LE(mostInOneTick, 1) << "at most one engine move a tick";
  const std::vector<std::string> line = flowtest::legalMainLine(game);
  ASSERT_FALSE(line.empty());
  EXPECT_NE(line.back(), "") << "an illegal move after " << line.size() - 1 << " moves";
  std::printf("engine move from the room move queue to the board: median %.3f s over %zu moves\n",
              timed_.medianDelay(), timed_.delayCount());
  destroyGame(game);
}

}  // namespace
