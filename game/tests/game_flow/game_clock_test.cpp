// The chess clocks on a hand-set clock: remaining time under each kind of
// time control, charging and refunding moves, stops, flag falls and the
// periodic check.
#include "flow_test_support.h"
#include "game_status.h"
#include "injected_clock.h"

namespace {

using flowtest::Clock;
using flowtest::makePlayer;

using flowtest::kShuffle;
using flowtest::moveOf;

// Adds two ways of putting plies into a game. addTimedPlies writes finished moves straight into
// the move list, so the clocks must be rebuilt with GTCresetClocks afterwards. playPly goes
// through gameHandleNewMove, which does the charging itself.
class ClockTest : public flowtest::FlowTest {
 protected:
  // Both sides get the same clock, so differing results come only from the moves and the time
  // used.
  tag_GAME* gameWith(const Clock& clock, std::uint32_t flags = 0) {
    return newGame(makePlayer("White", kPlayerHuman, clock), makePlayer("Black", kPlayerHuman, clock), flags);
  }
  // Adds plies of the knight shuffle, each already timed.
  static void addTimedPlies(tag_GAME* game, int plies, std::uint32_t moveTime) {
    for (int i = 0; i < plies; ++i) {
      // Indexing by the current position in the game, not by i, lets the shuffle continue after
      // earlier plies or a takeback. After four plies all knights are home again, so the line
      // stays legal at any length.
      CHESSMOVE move = moveOf(kShuffle[gameMoveCurrentIndex(game) % 4]);
      move.moveTime = moveTime;
      ASSERT_NE(gameMoveAdd(game, &move), nullptr);
    }
  }
  // A ply played through the game flow after `think` milliseconds.
  void playPly(tag_GAME* game, std::uint32_t think) {
    // Time passes before the move is handed over, so it counts for the side making this move.
    // moveTime stays 0, which leaves the measuring to the clock.
    clock_.advance(think);
    CHESSMOVE move = moveOf(kShuffle[gameMoveCurrentIndex(game) % 4]);
    ASSERT_EQ(gameHandleNewMove(game, &move, 0, 0), 0);
  }

  flowtest::InjectedClock clock_;
};

TEST_F(ClockTest, RemainingTimeUnderEachKind) {
  constexpr std::uint32_t kTwoHours = 7200000;
  // The expected values are sums over 1000 ms plies. With 80 plies each side has made 40 moves and
  // used 40000 ms, so a new period is already added; with 78 plies it is 39 moves and no new
  // period. In the hourglass row white made 2 of 3 plies: 60000 - 2000 + 1000 = 59000, and black
  // gets 61000. For Fischer the moves field holds the increment: 15000 - 2000 + 2 * 100 = 13200.
  const struct {
    const char* name;
    Clock clock;
    int plies;
    std::int32_t white;
    std::int32_t black;
  } cases[] = {
      {"40 moves in 2 h: a second period after the 40th move", {0, kTwoHours, 40, 0}, 80, 2 * kTwoHours - 40000,
       2 * kTwoHours - 40000},
      {"40 moves in 2 h, then one hour", {1, kTwoHours, 40, 3600000}, 80, kTwoHours + 3600000 - 40000,
       kTwoHours + 3600000 - 40000},
      {"40 moves in 2 h before the 40th move", {0, kTwoHours, 40, 0}, 78, kTwoHours - 39000, kTwoHours - 39000},
      {"moves in time never above the cap", {0, 30000000, 1, 0}, 2, kClockMovesInTimeCap, kClockMovesInTimeCap},
      {"a moves count of 0 counts as 1", {0, 60000, 0, 0}, 3, 3 * 60000 - 2000, 2 * 60000 - 1000},
      {"fixed time per move", {2, 5000, 0, 0}, 7, 5000, 5000},
      {"whole game", {3, 60000, 0, 0}, 4, 58000, 58000},
      {"Fischer: 100 ms a move made", {5, 15000, 100, 0}, 4, 15000 - 2000 + 200, 15000 - 2000 + 200},
      {"hourglass", {6, 60000, 0, 0}, 3, 60000 - 2000 + 1000, 60000 - 1000 + 2000},
      {"no limit", {7, 0, 0, 0}, 2, kClockNoLimitRemaining, kClockNoLimitRemaining},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.name);
    tag_GAME* game = gameWith(test.clock);
    addTimedPlies(game, test.plies, 1000);
    // The plies bypassed the game flow, so the used time has to be worked out anew from the
    // moveTime of the listed moves.
    GTCresetClocks(game);
    EXPECT_EQ(gamePlayerTimeRemaining(game, 1), test.white);
    EXPECT_EQ(gamePlayerTimeRemaining(game, 0), test.black);
    destroyGame(game);
  }
}

TEST_F(ClockTest, HourglassGivesTheOpponentWhatOneSideUses) {
  tag_GAME* game = gameWith({clockkind::kHourglass, 60000, 0, 0});
  GTCstartGameClocks(game);
  const std::int32_t blackBefore = gamePlayerTimeRemaining(game, 0);
  clock_.advance(1000);
  // No move is made here: the check alone records white's running 1000 ms, and both remaining
  // times must already reflect it.
  GTCtimeCheck(game, clock_.now());
  EXPECT_EQ(gamePlayerTimeRemaining(game, 0), blackBefore + 1000);
  EXPECT_EQ(gamePlayerTimeRemaining(game, 1), 59000);
}

TEST_F(ClockTest, MovesAreChargedTheirOwnTimeOrTheWallClockLessStops) {
  tag_GAME* game = gameWith({clockkind::kWholeGame, 600000, 0, 0});
  gameActivate(game);
  // Activation leaves the clocks stopped, so this call sets white's time running.
  GTCtimeOutEnd(game);
  clock_.advance(3000);
  GTCtimeOutStart(game);  // a stop of 5 s is not charged
  clock_.advance(5000);
  GTCtimeOutEnd(game);
  clock_.advance(1000);
  // With moveTime 0 the wall clock decides: 3000 + 5000 + 1000 ms passed, less the 5000 ms stop,
  // gives 4000.
  CHESSMOVE human = moveOf("e2e4");
  ASSERT_EQ(gameHandleNewMove(game, &human, 0, 0), 0);
  EXPECT_EQ(gameMoveGetLast(game)->moveTime, 4000u);
  EXPECT_EQ(game->clockWhite.used, 4000u);
  // An engine's move carries its time: that is charged, not the clock's.
  clock_.advance(9000);
  CHESSMOVE engine = moveOf("e7e5");
  engine.moveTime = 4321;
  ASSERT_EQ(gameHandleNewMove(game, &engine, 0, 0), 0);
  EXPECT_EQ(game->clockBlack.used, 4321u);
  // White's next move is timed from the moment black's move was handled.
  EXPECT_EQ(game->clockWhite.moveStart, clock_.now());
}

TEST_F(ClockTest, TakeBackRefundsExactlyTheMovesTime) {
  tag_GAME* game = gameWith({clockkind::kWholeGame, 600000, 0, 0});
  gameActivate(game);
  GTCtimeOutEnd(game);
  playPly(game, 2500);
  playPly(game, 700);
  playPly(game, 1300);
  EXPECT_EQ(game->clockWhite.used, 3800u);
  EXPECT_EQ(game->clockBlack.used, 700u);
  // Black is to move and has been thinking for 10 s. That unfinished time must not leak into the
  // refund: the first takeback returns only white's 1300 (3800 to 2500), the second black's 700.
  clock_.advance(10000);
  ASSERT_EQ(gameHandleTakeback(game, 0), 0);
  EXPECT_EQ(game->clockWhite.used, 2500u);
  ASSERT_EQ(gameHandleTakeback(game, 0), 0);
  EXPECT_EQ(game->clockBlack.used, 0u);
  EXPECT_EQ(game->clockWhite.used, 2500u);
  EXPECT_TRUE(GTCAreClocksStopped(game));
}

TEST_F(ClockTest, QuietGamesAddAndAnnounceMovesWithoutClockOrResult) {
  for (const std::uint32_t flag : {gameflag::kQuietMoves, gameflag::kQuietMovesKeepClock}) {
    SCOPED_TRACE(flag);
    tag_GAME* game = gameWith({clockkind::kWholeGame, 1000, 0, 0}, flag | gameflag::kFlagFallLoses);
    gameActivate(game);
    // Drops the calls made during activation, so the comparison below sees only what the move
    // itself announces.
    services.calls.clear();
    clock_.advance(5000);  // far beyond white's second
    CHESSMOVE move = moveOf("e2e4");
    ASSERT_EQ(gameHandleNewMove(game, &move, 0, 0), 0);
    EXPECT_EQ(gameMoveCount(game), 1);
    EXPECT_EQ(game->result, 0);
    EXPECT_EQ(game->clockWhite.used, 0u);
    EXPECT_EQ(gameMoveGetLast(game)->moveTime, 0u);
    EXPECT_EQ(services.callsStartingWith("notify"), std::vector<std::string>{"notify 9"});
    destroyGame(game);
  }
}

TEST_F(ClockTest, FlagFallEndsTheGameOrIsReportedOncePerClock) {
  // The lone-king position has a white knight on g1 because playPly opens with g1f3. Black could
  // not mate with a bare king, so white's overrun gives a draw instead of a loss.
  const struct {
    const char* name;
    std::uint32_t flags;
    const char* fen;
    std::int32_t result;
  } cases[] = {
      {"flag fall loses", gameflag::kFlagFallLoses, nullptr, gamestatus::kWhiteTimeOut},
      {"against a lone king it is a draw", gameflag::kFlagFallLoses, "4k3/8/8/8/8/8/4P3/4K1N1 w - - 0 1",
       gamestatus::kInsufficientMaterial},
      {"reported only", 0, nullptr, 0},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.name);
    const Clock clock{clockkind::kWholeGame, 10000, 0, 0};
    tag_GAME* game = newGame(makePlayer("White", kPlayerHuman, clock), makePlayer("Black", kPlayerHuman, clock),
                             test.flags, test.fen);
    gameActivate(game);
    GTCtimeOutEnd(game);
    services.calls.clear();
    playPly(game, 11000);  // white runs out on its move
    EXPECT_EQ(game->result, test.result);
    if (test.result == 0) {
      // Black, white and black move again. White is still over its 10000 ms on its second move,
      // yet the count below must stay at one report.
      for (int ply = 0; ply < 3; ++ply) playPly(game, 100);
    }
    const std::vector<std::string> reports = services.callsStartingWith("modeless 0 120 White's time has run out.");
    EXPECT_EQ(reports.size(), test.result == 0 ? 1u : 0u);
    EXPECT_EQ(services.callsStartingWith("notify 1").size(), test.result == 0 ? 0u : 1u);
    destroyGame(game);
  }
}

TEST_F(ClockTest, PeriodicCheckEndsTheGameOnTheSideToMove) {
  tag_GAME* game = gameWith({clockkind::kWholeGame, 10000, 0, 0}, gameflag::kFlagFallLoses);
  gameActivate(game);
  GTCtimeOutEnd(game);
  playPly(game, 1000);
  // One millisecond past the 10000 allowed. No move follows, so the periodic check has to find the
  // fall by itself.
  clock_.advance(10001);  // black thinks too long
  GTCtimeCheck(game, clock_.now());
  EXPECT_EQ(game->clockBlack.moveElapsed, 10001u);
  EXPECT_EQ(game->result, gamestatus::kBlackTimeOut);
  // Over: no more checks.
  clock_.advance(500);
  GTCtimeCheck(game, clock_.now());
  // Still 10001 and not 10501, since a game with a result is no longer updated.
  EXPECT_EQ(game->clockBlack.moveElapsed, 10001u);
}

TEST_F(ClockTest, AStoppedClockCountsItsStopInstead) {
  tag_GAME* game = gameWith({clockkind::kWholeGame, 10000, 0, 0});
  gameActivate(game);  // stopped at the start position
  clock_.advance(4000);
  GTCtimeCheck(game, clock_.now());
  // While stopped, the 4000 ms go to the pause and leave the thinking time at 0; after the restart
  // only the next 1000 ms count as move time.
  EXPECT_EQ(game->clockWhite.pauseLength, 4000u);
  EXPECT_EQ(game->clockWhite.moveElapsed, 0u);
  GTCtimeOutEnd(game);
  clock_.advance(1000);
  EXPECT_EQ(GTCcurrentMoveTime(game), 1000u);
}

TEST_F(ClockTest, AWrappedTickResetsTheChecks) {
  // Without the flag-fall flag a long overrun sets no result, which would otherwise stop the
  // checks this test relies on.
  tag_GAME* game = gameWith({clockkind::kWholeGame, 600000, 0, 0});
  gameActivate(game);
  GTCtimeOutEnd(game);
  clock_.set(4000000000u);
  // Close below the 32-bit limit of 4294967296, so the small ticks used later look like a counter
  // that has started over.
  GTCtimerProc(clock_.now());
  GTCtimerProc(clock_.now() + 200);
  const std::uint32_t elapsed = game->clockWhite.moveElapsed;
  EXPECT_GT(elapsed, 0u);
  // The tick counter wraps: the check waits its interval from the new count.
  game->clockWhite.moveStart = 0;
  // A plain unsigned difference from the last tick would be 294967596 ms and would let the check
  // run at once. The smaller tick must only restart the wait.
  GTCtimerProc(500);
  EXPECT_EQ(game->clockWhite.moveElapsed, elapsed);
  // 50 ms after the restart is still too early; at 650, 150 ms after it, the check runs and
  // measures 650 from the moveStart of 0.
  GTCtimerProc(550);
  EXPECT_EQ(game->clockWhite.moveElapsed, elapsed);
  GTCtimerProc(650);
  EXPECT_EQ(game->clockWhite.moveElapsed, 650u);
}

}  // namespace
