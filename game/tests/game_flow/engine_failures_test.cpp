// Engines that fail in the middle of a game, played through the fake
// engines: one that never starts, one that dies, one that goes silent, and
// one that reports a fatal error. The game goes on without the engine: its
// flag falls, and the game stays whole and can be saved and opened again.
#include "flow_test_support.h"
#include "game_engine.h"
#include "game_open_save.h"
#include "game_status.h"
#include "injected_clock.h"
#include "pipe.h"

namespace {

using flowtest::Clock;
using flowtest::makePlayer;
using flowtest::moveOf;

constexpr Clock kFiveSeconds{clockkind::kWholeGame, 5000, 0, 0};
constexpr std::uint32_t kRoomTimerStep = 250;  // milliseconds

class EngineFailureTest : public flowtest::FlowTest {
 protected:
  void SetUp() override {
    FlowTest::SetUp();
    services.monitors = true;  // the monitor lines show what each engine sent
    ASSERT_NO_FATAL_FAILURE(writePersonality("Quick", 2));
  }

  static WB_ENGINE* linkOf(const tag_PLAYER& player) { return static_cast<WB_ENGINE*>(player.engine); }

  // The room timer's turns while the game's clock moves on.
  void letTimePass(std::uint32_t milliseconds) {
    for (std::uint32_t passed = 0; passed < milliseconds; passed += kRoomTimerStep) {
      clock_.advance(kRoomTimerStep);
      roomTimerTick(clock_.now());
    }
  }

  // Saves the game, opens the file again and compares the two.
  void expectSavedAndReopened(tag_GAME* game) {
    const std::string name = folder.gameFolder() + "\\after the engine failed.QVG";
    ASSERT_EQ(gameSave(name.c_str(), game), 1);
    tag_GAME* reopened = gameLoad(name.c_str());
    ASSERT_NE(reopened, nullptr);
    EXPECT_EQ(flowtest::legalMainLine(reopened), flowtest::legalMainLine(game));
    EXPECT_EQ(reopened->result, game->result);
    gameDestroy(reopened);
  }

  flowtest::InjectedClock clock_;
};

TEST_F(EngineFailureTest, AnEngineThatFailsLosesOnTimeAndTheGameStaysWhole) {
  const struct {
    const char* name;
    const char* program;
    bool killed;  // the engine is killed after the human's first move
  } cases[] = {
      {"never starts", "exit", false},
      {"dies in the game", "echo", true},
      {"goes silent", "silent", false},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.name);
    pipeSetEngineProgram(FakeEngine(test.program).c_str());
    services.calls.clear();
    tag_GAME* game = newGame(makePlayer("Human", kPlayerHuman, kFiveSeconds),
                             makePlayer("Quick", kPlayerComputer, kFiveSeconds), gameflag::kFlagFallLoses);
    gameActivate(game);
    CHESSMOVE move = moveOf("e2e4");
    ASSERT_EQ(gameHandleNewMove(game, &move, 0, 0), 0);
    if (test.killed) {
      ASSERT_NE(linkOf(game->black), nullptr);
      wbSendString(linkOf(game->black), "die");
      ASSERT_TRUE(RunUntil([&] { return !services.callsStartingWith("link ended 1").empty(); }));
    }
    letTimePass(1000);
    EXPECT_EQ(game->result, 0) << "time is left";
    letTimePass(kFiveSeconds.time);
    EXPECT_EQ(game->result, gamestatus::kBlackTimeOut);
    EXPECT_EQ(flowtest::legalMainLine(game), std::vector<std::string>{"e2e4"});
    EXPECT_EQ(services.callsStartingWith("link ended").size(), test.killed ? 1u : 0u);
    ASSERT_NO_FATAL_FAILURE(expectSavedAndReopened(game));
    destroyGame(game);
  }
}

TEST_F(EngineFailureTest, AFatalLineClosesOnlyItsOwnSeatsLink) {
  pipeSetEngineProgram(FakeEngine("echo").c_str());
  tag_GAME* game = newGame(makePlayer("Quick", kPlayerComputer, kFiveSeconds),
                           makePlayer("Quick", kPlayerComputer, kFiveSeconds), gameflag::kFlagFallLoses);
  roomTimerStart();
  gameActivate(game);
  WB_ENGINE* white = linkOf(game->white);
  WB_ENGINE* black = linkOf(game->black);
  ASSERT_NE(white, nullptr);
  ASSERT_NE(black, nullptr);
  // White's engine moves; black's is told the move and then fails.
  wbSendString(white, "say move e2e4\\n");
  ASSERT_TRUE(RunUntil([&] { return gameMoveCount(game) == 1; }));
  wbSendString(black, "say Engine Error: Out of memory\\n");
  ASSERT_TRUE(RunUntil([&] { return !services.callsStartingWith("link ended").empty(); }));
  EXPECT_FALSE(pipeIsOpen(black->pipe));
  ASSERT_TRUE(pipeIsOpen(white->pipe));
  // White's engine still hears and answers, and its link was never reported.
  wbSendString(white, "still there");
  EXPECT_TRUE(RunUntil([&] { return !services.callsStartingWith("monitor 0 -> got 13 still there").empty(); }));
  EXPECT_EQ(services.callsStartingWith("link ended"),
            std::vector<std::string>{"link ended 1 Engine Error: Out of memory\n"});
  roomTimerStop();
  // Black's clock runs on without its engine.
  letTimePass(kFiveSeconds.time + 1000);
  EXPECT_EQ(game->result, gamestatus::kBlackTimeOut);
  EXPECT_EQ(flowtest::legalMainLine(game), std::vector<std::string>{"e2e4"});
  ASSERT_NO_FATAL_FAILURE(expectSavedAndReopened(game));
}

}  // namespace
