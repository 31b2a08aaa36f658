// The flow of a game with human players and fake engines: what each turn
// announces, how it keeps the clocks and the engines in step, and the
// turns that end a game.
#include "flow_test_support.h"
#include "game_engine.h"
#include "game_status.h"
#include "injected_clock.h"

namespace {

using flowtest::Clock;
using flowtest::makePlayer;

using flowtest::kShuffle;
using flowtest::moveOf;

// Headless services whose allocations can be made to fail.
class FailingServices : public HeadlessGameServices {
 public:
  // Falls through to the headless allocator until `failing` is set, so a test can build its game
  // normally and then have a single step run out of memory.
  void* allocate(std::size_t size) override { return failing ? nullptr : HeadlessGameServices::allocate(size); }
  bool failing = false;
};

class GameFlowTest : public flowtest::FlowTest {
 protected:
  void SetUp() override {
    FlowTest::SetUp();
    pipeSetEngineProgram(FakeEngine("echo").c_str());
  }
  // Both seats get the same clock. Times are in milliseconds, so the default of 600000 gives each
  // player ten minutes for the whole game.
  tag_GAME* humanGame(std::uint32_t flags = 0, const Clock& clock = {clockkind::kWholeGame, 600000, 0, 0}) {
    return newGame(makePlayer("White", kPlayerHuman, clock), makePlayer("Black", kPlayerHuman, clock), flags);
  }
  // The hand-set clock moves on before the move is handed in, so `think` is time that passes on
  // the mover's turn. The ASSERT leaves only this helper when it fails; the calling test goes on
  // with its next line.
  void play(tag_GAME* game, const char* text, std::uint32_t think = 0) {
    clock_.advance(think);
    CHESSMOVE move = moveOf(text);
    ASSERT_EQ(gameHandleNewMove(game, &move, 1, 0), 0) << text;
  }

  // Built anew for each test, which puts the time back to 1000, and its destructor takes the
  // injected time source out again. Time passes in these games only when a test advances it.
  flowtest::InjectedClock clock_;
};

TEST_F(GameFlowTest, NewMovesAnnounceAndStampThemselves) {
  services.board = true;
  services.timeStamps = true;
  tag_GAME* game = humanGame();
  gameActivate(game);
  GTCtimeOutEnd(game);
  // Drops what creation and activation recorded, so the lists compared below hold only what the
  // move itself causes.
  services.calls.clear();
  play(game, "e2e4", 65000);
  EXPECT_EQ(services.callsStartingWith("notify"), std::vector<std::string>{"notify 9"});
  EXPECT_EQ(services.callsStartingWith("move sound").size(), 1u);
  ASSERT_NE(gameMoveGetLast(game)->annotations[0], nullptr);
  // 65000 ms of thinking is 65 seconds, stamped as one minute and five seconds in the first
  // annotation slot.
  EXPECT_STREQ(gameMoveGetLast(game)->annotations[0], "01:05");
  CHESSMOVE dropped = moveOf("e7e5");
  // Differs from `play` only in the last two arguments, 0 and 1 instead of 1 and 0, and the
  // closing notice changes from 9 to 10 with them.
  ASSERT_EQ(gameHandleNewMove(game, &dropped, 0, 1), 0);
  EXPECT_EQ(services.calls.back(), "notify 10");
}

TEST_F(GameFlowTest, ATreeThatRefusesTheMoveLeavesTheBoardAsItWas) {
  FailingServices failing;
  // The replacement services start without personalities of their own, so they take over the
  // fixture's set before they are installed.
  failing.personalities = services.personalities;
  ScopedGameServices installed(failing);
  tag_GAME* game = humanGame();
  gameActivate(game);
  const Board88Type before = game->board;
  // Set only after the game exists and is active, so the refused allocation falls inside the
  // handling of the move.
  failing.failing = true;
  CHESSMOVE move = moveOf("e2e4");
  // The move must fail as a whole: -1 comes back, and the board, the side to move and the move
  // count are all as they were. A board changed before the allocation failed would show in the
  // byte comparison below.
  EXPECT_EQ(gameHandleNewMove(game, &move, 0, 0), -1);
  failing.failing = false;
  EXPECT_EQ(std::memcmp(&game->board, &before, sizeof before), 0);
  EXPECT_EQ(game->side, board88::kWhite);
  EXPECT_EQ(gameMoveCount(game), 0);
  // The game was made under the local services, which are destroyed at the end of this body,
  // before the fixture's TearDown. It therefore leaves the list here, while they are still
  // installed.
  removeGameFromGameList(game);
}

TEST_F(GameFlowTest, TakeBacksReplayAndJumps) {
  tag_GAME* game = humanGame();
  gameActivate(game);
  GTCtimeOutEnd(game);
  // Each move takes a second, so the clocks have used time on them by the end. Without that, the
  // later check for zero after the jump to the start would prove nothing.
  for (const char* move : {"e2e4", "e7e5", "g1f3", "b8c6"}) play(game, move, 1000);
  services.calls.clear();
  // The result is the number of plies travelled, not the new index: from 4 to 2 gives 2, and the
  // later jumps between 0 and 4 give 4 in either direction.
  EXPECT_EQ(gameHandleSetMove(game, 2, 1), 2);
  // The two plies taken back show as two 11 notices, enclosed by a single 14 and a single 15.
  EXPECT_EQ(services.callsStartingWith("notify"),
            (std::vector<std::string>{"notify 14", "notify 11", "notify 11", "notify 15"}));
  services.calls.clear();
  // Replay goes one ply forward. From 2 it reaches 3 with a move still ahead, so the clocks stay
  // stopped; the next call reaches 4, the end, and starts them; a third finds nothing to replay
  // and returns -1.
  ASSERT_EQ(gameHandleReplayMove(game, 0, 0), 0);
  EXPECT_EQ(services.callsStartingWith("notify"), std::vector<std::string>{"notify 12"});
  EXPECT_TRUE(GTCAreClocksStopped(game)) << "the clock runs only at the end of the line";
  ASSERT_EQ(gameHandleReplayMove(game, 0, 0), 0);
  EXPECT_FALSE(GTCAreClocksStopped(game));
  EXPECT_EQ(gameHandleReplayMove(game, 0, 0), -1);
  EXPECT_EQ(gameHandleSetMove(game, 0, 0), 4);
  EXPECT_EQ(std::memcmp(&game->board, &game->startBoard, sizeof game->board), 0);
  EXPECT_TRUE(GTCAreClocksStopped(game));
  EXPECT_EQ(game->clockWhite.used + game->clockBlack.used, 0u);
  // The game stands at index 0 here, so there is no move to take back.
  EXPECT_EQ(gameHandleTakeback(game, 0), -1);
  // Take-back with deletion removes the move and clears the result.
  EXPECT_EQ(gameHandleSetMove(game, 4, 0), 4);
  // Set by hand on an unfinished game, so that the deletion has a result to clear.
  game->result = gamestatus::kDrawAgreed;
  ASSERT_EQ(gameHandleTakebackAndDelete(game, 0), 0);
  EXPECT_EQ(gameMoveCount(game), 3);
  EXPECT_EQ(game->result, 0);
  EXPECT_EQ(services.callsStartingWith("notify window 6 0").size(), 1u);
}

TEST_F(GameFlowTest, JumpToTheStartResynchronisesTheEngines) {
  ASSERT_NO_FATAL_FAILURE(writePersonality("Quick", 2));
  services.monitors = true;
  const Clock clock{clockkind::kWholeGame, 600000, 0, 0};
  tag_GAME* game = newGame(makePlayer("Human", kPlayerHuman, clock), makePlayer("Quick", kPlayerComputer, clock));
  gameActivate(game);
  play(game, "e2e4", 1000);
  services.calls.clear();
  // Only one ply was played, so going to the start travels one.
  EXPECT_EQ(gameHandleSetMove(game, 0, 1), 1);
  const std::vector<std::string> lines = services.callsStartingWith("monitor 1 <- ");
  // Has to stop the test on failure, because the first, second and last lines are read directly
  // below.
  ASSERT_GE(lines.size(), 3u);
  EXPECT_EQ(lines[0], "monitor 1 <- force\n");
  EXPECT_EQ(lines[1], "monitor 1 <- new\n");
  // In the engine protocol `new` also sets the engine to play Black, so a further `force` has to
  // follow or it could start moving by itself. The first `force` quiets it before the reset.
  EXPECT_EQ(lines.back(), "monitor 1 <- force\n");
  EXPECT_TRUE(GTCAreClocksStopped(game));
}

TEST_F(GameFlowTest, ActivationTellsTheEngineTheWholeLongGame) {
  // An engine that answers nothing: the lines go out without waiting on it.
  pipeSetEngineProgram(FakeEngine("silent").c_str());
  ASSERT_NO_FATAL_FAILURE(writePersonality("Quick", 2));
  services.monitors = true;
  const Clock clock{clockkind::kWholeGame, 600000, 0, 0};
  tag_GAME* game = newGame(makePlayer("Human", kPlayerHuman, clock), makePlayer("Quick", kPlayerComputer, clock));
  for (int ply = 0; ply < 600; ++ply) {
    CHESSMOVE move = moveOf(kShuffle[ply % 4]);
    // The moves go straight into the move list, before activation, so the engine has been told
    // none of them yet. The four shuffling moves are repeated 150 times to make 600 plies.
    ASSERT_NE(gameMoveAdd(game, &move), nullptr);
  }
  gameActivate(game);
  int moves = 0;
  for (const std::string& line : services.callsStartingWith("monitor 1 <- ")) {
    // Compares whole lines including the newline, so clock settings and other commands sent to the
    // engine are not counted as moves.
    for (const char* move : kShuffle) moves += line == std::string("monitor 1 <- ") + move + "\n";
  }
  EXPECT_EQ(moves, 600);
}

TEST_F(GameFlowTest, DeactivationHoldsAndFlushesTheQueue) {
  tag_GAME* game = humanGame();
  gameActivate(game);
  const WB_THINKING thinking{};
  WB_ENGINEID identity{};
  identity.gameId = game->id;
  // An engine's move is not played on arrival. It waits in the room's queue, tied to the game by
  // the id in `identity`, which is what gives deactivation something to flush.
  gameEngineRcvMsg(&identity, nullptr, &thinking, nullptr, "1 0 0 0 e2e4", 0);
  ASSERT_EQ(roomMoveQueueLength(), 1);
  services.calls.clear();
  gameDeActivate(game);
  EXPECT_EQ(roomMoveQueueLength(), 0);
  // The order matters: the queue is held first so nothing is handled while it is emptied, and
  // released last so that later messages can pass. The final check makes sure the hold was not
  // left on.
  EXPECT_EQ(services.callsStartingWith("queue"),
            (std::vector<std::string>{"queue hold", "queue flush", "queue release"}));
  EXPECT_FALSE(roomMoveQueueHeld());
}

TEST_F(GameFlowTest, APauseIsNotCharged) {
  tag_GAME* game = humanGame();
  gameActivate(game);
  GTCtimeOutEnd(game);
  play(game, "e2e4", 1000);
  clock_.advance(2000);
  // The pause's box: a long time passes while it is shown.
  struct LongBox : FailingServices {
    int messageBox(const std::string& text, int style) override {
      // Time moves on before the base class answers, as if the player had left the box open for a
      // minute.
      flowtest::gNow += 60000;
      return HeadlessGameServices::messageBox(text, style);
    }
  } box;
  box.personalities = services.personalities;
  {
    // The inner scope puts the fixture's services back before Black's move is played, while `box`
    // lives on so its recorded calls can still be read.
    ScopedGameServices installed(box);
    ASSERT_EQ(gameHandlePause(game), 0);
  }
  clock_.advance(500);
  play(game, "e7e5");
  // Black thinks 2000 ms before the pause and 500 ms after it. The 60000 ms in the box are left
  // out, so 2500 is charged, not 62500.
  EXPECT_EQ(game->clockBlack.used, 2500u);
  EXPECT_EQ(box.callsStartingWith("board").size(), 2u);
  EXPECT_EQ(box.calls.back(), "notify 0");
}

TEST_F(GameFlowTest, ResignationAndDrawOffers) {
  ASSERT_NO_FATAL_FAILURE(writePersonality("Stubborn", 2, 0));
  ASSERT_NO_FATAL_FAILURE(writePersonality("Keen", 2, -300));
  const Clock clock{clockkind::kWholeGame, 600000, 0, 0};
  tag_GAME* engines = newGame(makePlayer("Keen", kPlayerComputer, clock), makePlayer("Keen", kPlayerComputer, clock),
                              gameflag::kNoEngineOnActivation);
  services.calls.clear();
  // With an engine in both seats there is no human to resign, so the request ends in a message and
  // the result stays 0.
  gameHandleResign(engines);
  EXPECT_EQ(services.calls, std::vector<std::string>{"pane 0 That is not possible now."});
  EXPECT_EQ(engines->result, 0);

  // The built-in engine declines any draw in the first 30 plies.
  tag_GAME* game = newGame(makePlayer("Human", kPlayerHuman, clock), makePlayer("Keen", kPlayerComputer, clock),
                           gameflag::kNoEngineOnActivation);
  game->black.lastPost.score = 900;  // black is far behind
  // Black would gain from a draw at this score, yet declines: in a game from the normal start the
  // ply limit decides before the score is looked at.
  gameHandleOfferDraw(game);
  EXPECT_EQ(game->result, 0);
  EXPECT_EQ(services.callsStartingWith("box 0 Keen declines").size(), 1u);
  // From a set-up position it goes by its contempt: Keen (-300) takes a
  // draw unless it sees itself more than 3 pawns up.
  tag_GAME* endgame = newGame(makePlayer("Human", kPlayerHuman, clock), makePlayer("Keen", kPlayerComputer, clock),
                              gameflag::kNoEngineOnActivation, "4k3/8/8/8/8/8/4P3/4K3 w - - 0 1");
  // Turned to Black's view this is 301 up, one more than the 300 its contempt allows, so it
  // declines. At -300 Black is exactly 300 up, which is not more than the limit, and the same
  // offer is accepted.
  endgame->black.lastPost.score = -301;  // scores are kept from white's side
  gameHandleOfferDraw(endgame);
  EXPECT_EQ(endgame->result, 0);
  endgame->black.lastPost.score = -300;
  gameHandleOfferDraw(endgame);
  EXPECT_EQ(endgame->result, gamestatus::kDrawAgreed);

  // A human resigns when the box says yes.
  tag_GAME* humans = humanGame();
  // The answers are used in order, one for each box: the first resignation is called off and the
  // second goes through. White is to move, so White is the one who loses.
  services.boxAnswers = {kAnswerNo, kAnswerYes};
  gameHandleResign(humans);
  EXPECT_EQ(humans->result, 0);
  gameHandleResign(humans);
  EXPECT_EQ(humans->result, gamestatus::kWhiteLost);
}

TEST_F(GameFlowTest, MessageBoxesAnswerFromTheScriptOnlyWhenTheyAsk) {
  services.boxAnswers = {kAnswerYes};
  const struct {
    const char* name;
    int style;
    int answer;
  } boxes[] = {
      {"an OK box leaves the script alone", kBoxOk, kAnswerOk},
      {"a question takes the script's answer", kBoxYesNo, kAnswerYes},
      {"then yes/no/cancel accepts nothing", kBoxQuestionYesNoCancel, kAnswerCancel},
      {"and yes/no says no", kBoxYesNo, kAnswerNo},
  };
  // The rows share a script with one answer, so their order is part of the test. The OK box leaves
  // the answer for the question after it; from then on the script is empty and each box falls back
  // to its own refusal, Cancel or No.
  for (const auto& box : boxes) EXPECT_EQ(services.messageBox(box.name, box.style), box.answer) << box.name;
  // The shorthands are message boxes of those styles.
  services.boxAnswers = {kAnswerYes, kAnswerNo};
  EXPECT_TRUE(services.askYesNo("replace?"));
  EXPECT_EQ(services.askYesNoCancel("append?"), kAnswerNo);
  services.showMessage("done");
  // Each entry reads as style, text and returned answer. The shorthands must record the same
  // styles as the direct calls, 4 for yes/no and 35 for yes/no/cancel.
  EXPECT_EQ(services.callsStartingWith("box"),
            (std::vector<std::string>{"box 0 an OK box leaves the script alone -> 1",
                                      "box 4 a question takes the script's answer -> 6",
                                      "box 35 then yes/no/cancel accepts nothing -> 2", "box 4 and yes/no says no -> 7",
                                      "box 4 replace? -> 6", "box 35 append? -> 7", "box 0 done -> 1"}));
}

TEST_F(GameFlowTest, RatedResultsWaitForTheSpokenInstruction) {
  tag_GAME* game = humanGame(gameflag::kRated);
  gameActivate(game);
  services.speaking = true;
  gameHandleGameOver(game, gamestatus::kBlackLost);
  EXPECT_EQ(services.callsStartingWith("end-of-game timer").size(), 1u);
  EXPECT_TRUE(services.callsStartingWith("modeless").empty());
  // The timer fires while the instruction is still being spoken, so nothing is shown yet and the
  // results have to come from a later tick.
  gameHandleGameOverAudioTimeout();
  EXPECT_TRUE(services.callsStartingWith("rated results").empty());
  services.speaking = false;
  ASSERT_TRUE(RunUntil([&] { return !services.callsStartingWith("rated results").empty(); }));
  // Keeps the timers going a little longer after the results appear, so a timer that had not
  // stopped would show them a second time.
  RunFor(0.6);
  EXPECT_EQ(services.callsStartingWith("rated results").size(), 1u) << "the timer stops after showing them";
}

TEST_F(GameFlowTest, DrawsPlayTheirSound) {
  tag_GAME* game = newGame(makePlayer("W", kPlayerHuman, {}), makePlayer("B", kPlayerHuman, {}), 0,
                           "7k/8/8/8/8/8/8/6qK w - - 0 1");
  gameActivate(game);
  services.calls.clear();
  play(game, "h1g1");  // the king takes the queen: bare kings
  EXPECT_EQ(game->result, gamestatus::kInsufficientMaterial);
  // Matches only entries that begin with `sound`; the sound of the move itself is recorded as
  // `move sound` and is not counted.
  EXPECT_EQ(services.callsStartingWith("sound").size(), 1u);
  EXPECT_EQ(services.callsStartingWith("sound")[0], "sound 7");
}

TEST_F(GameFlowTest, AnAlternativeBecomesTheMainLineAndItsEndDecidesTheResult) {
  tag_GAME* game = humanGame();
  gameActivate(game);
  play(game, "f2f3");
  play(game, "e7e5");
  play(game, "g2g4");
  play(game, "d8h4");  // mate
  EXPECT_EQ(game->result, gamestatus::kWhiteMated);
  // Steps back to the position after f2f3, so that the next move competes with e7e5 instead of
  // following the mate.
  gameHandleSetMove(game, 1, 0);
  play(game, "d7d5");  // a new main line at ply 2
  // The result follows the line now in front. That line ends at d7d5 with the game still open, so
  // the mate no longer counts.
  EXPECT_EQ(game->result, 0);
  gameHandleSetMove(game, 2, 0);
  // The swap is made while standing on the move that has the alternative. The old line returns
  // with its continuation, so the count grows from 2 to 4.
  gameMoveAltSet(game, 1);  // e7e5 with its mate again
  EXPECT_EQ(flowtest::uci(*gameMoveGetLast(game)), "e7e5");
  EXPECT_EQ(gameMoveCount(game), 4);
  // The result is taken from the end of the restored line although the game still stands at ply 2.
  EXPECT_EQ(game->result, gamestatus::kWhiteMated);
  EXPECT_EQ(gameMoveCurrentIndex(game), 2);
}

}  // namespace
