// The mentor's modes against a fake link (answers handed in as the link
// delivers them): the mode bookkeeping, hint, advice and blunder check, and
// the hint that gets no answer.
#include "mentor_test_support.h"

namespace {

using mentortest::MentorTest;

constexpr const char* kMentorIdle = "pane 2 Mentor: idle";

// Follows the mode bits and the user count together: a hint may join a running monitor, a further
// task may not, and the engine goes only when the last user stops.
TEST_F(MentorTest, OneModeBesidesTheMonitorAndTheLastUseQuitsTheEngine) {
  useFakeLink();
  services.maxBestLines = 3;
  tag_GAME* game = currentGame();
  ASSERT_EQ(gameEngineMonitorStart(game, 2), 1);
  EXPECT_EQ(game->mentorMode, mentormode::kMonitor);
  ASSERT_NE(game->third.engine, nullptr);
  EXPECT_EQ(sent(kEngineSeatThird).back(), "analyze 2");
  EXPECT_STREQ(game->third.name, "Quorvin");

  ASSERT_EQ(gameEngineHintStart(game), 1);
  EXPECT_EQ(game->mentorMode, mentormode::kMonitor | mentormode::kHint);
  // A refused start returns 0 and must leave the mode bits as they were, which is checked after
  // both attempts.
  EXPECT_EQ(gameEngineAdviceStart(game, 3, 0), 0) << "a second task besides the monitor";
  EXPECT_EQ(gameEngineBlunderCheckStart(game), 0);
  EXPECT_EQ(game->mentorMode, mentormode::kMonitor | mentormode::kHint);

  // The hint ends; the monitor goes on with the settings' number of lines.
  services.boxAnswers = {kAnswerNo};
  // The link's answer ends the hint. The box is answered with no, so e2e4 stays off the board and
  // only the hint's bit is cleared.
  mentorMoves(game, "e2e4");
  EXPECT_EQ(game->mentorMode, mentormode::kMonitor);
  // The monitor was started with 2 lines but resumes with 3, because the resumed analysis takes
  // its count from maxBestLines and not from the first call.
  EXPECT_EQ(sent(kEngineSeatThird).back(), "analyze 3");

  // A second user of the monitor; stopping one keeps the engine analysing.
  EXPECT_TRUE(gameEngineBlunderMonitorStart(game));
  // Both monitors share one engine and one mode bit, so only this count tells that the first stop
  // must not end the analysis.
  EXPECT_EQ(game->mentorUsers, 2);
  gameEngineMonitorStop(game);
  EXPECT_EQ(game->mentorMode, mentormode::kMonitor);
  EXPECT_NE(game->third.engine, nullptr);
  EXPECT_FALSE(called(kMentorIdle));
  EXPECT_EQ(gameEngineBlunderMonitorStop(game), 1);
  EXPECT_EQ(game->mentorMode, 0u);
  EXPECT_EQ(game->third.engine, nullptr);
  EXPECT_TRUE(called(kMentorIdle));
}

// Each case makes its own game and ends with the same clean-up: interface on, no mode, no engine.
// Only the number of moves and the question asked differ.
TEST_F(MentorTest, TheHintIsOfferedAndPlayedOnYes) {
  useFakeLink();
  const struct {
    const char* name;
    const char* answer;
    int box;
    bool movesFirst;  // the game moves on before the answer
    int expectedMoves;
  } cases[] = {
      {"yes plays the mentor's move", "e2e4", kAnswerYes, false, 1},
      {"no leaves the game", "e2e4", kAnswerNo, false, 0},
      {"an illegal answer is dropped", "e2e5", kAnswerYes, false, 0},
      {"an answer after the game moved is dropped", "e7e5", kAnswerYes, true, 1},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.name);
    tag_GAME* game = currentGame();
    services.calls.clear();
    ASSERT_EQ(gameEngineHintStart(game), 1);
    EXPECT_TRUE(called("interface off"));
    EXPECT_TRUE(called("hint timer 15000"));
    const std::vector<std::string> lines = sent(kEngineSeatThird);
    ASSERT_GE(lines.size(), 5u);
    // Only the last five lines are compared, since the engine's start-up lines come before them;
    // the size check above keeps end() - 5 inside the vector. The level line allows one second for
    // one move.
    EXPECT_EQ(std::vector<std::string>(lines.end() - 5, lines.end()),
              (std::vector<std::string>{"level 1 0:1 0", "white", "time 1", "otim 1", "go"}));
    // After d2d4 the answer e7e5 is a legal move for Black, so legality alone would not stop it.
    // The count must stay at 1; 2 would mean that a late answer had been played.
    if (test.movesFirst) play(game, "d2d4");
    services.boxAnswers = {test.box};
    mentorMoves(game, test.answer);
    EXPECT_TRUE(called("interface on"));
    EXPECT_EQ(game->mentorMode, 0u);
    EXPECT_EQ(game->third.engine, nullptr);
    EXPECT_EQ(gameMoveCount(game), test.expectedMoves);
    // The question appears just for the two e2e4 cases. The illegal and the late answer must be
    // dropped before the user is asked anything.
    EXPECT_EQ(callCount("box 4 The mentor suggests e4. Play it?"), test.answer == std::string("e2e4") ? 1u : 0u);
    destroyGame(game);
  }
}

TEST_F(MentorTest, NoHintForAnEngineToMoveOrWithoutLegalMoves) {
  useFakeLink();
  const tag_PLAYER engine = flowtest::makePlayer("Quorvin", kPlayerComputer, {});
  const tag_PLAYER human = flowtest::makePlayer("Human", kPlayerHuman, {});
  tag_GAME* game = currentGame(engine, human, nullptr, gameflag::kNoEngineOnActivation);
  EXPECT_EQ(gameEngineHintStart(game), 0);
  EXPECT_TRUE(called("pane 0 That is not possible now."));
  destroyGame(game);
  services.calls.clear();
  // The queen on b7 is covered by the king on b6 and attacks every square around a8, so Black has
  // no legal move.
  game = currentGame("k7/1Q6/1K6/8/8/8/8/8 b - - 0 1");  // black is mated
  EXPECT_EQ(gameEngineHintStart(game), 0);
  // Unlike the refusal above, this one is silent: not even a pane message is recorded.
  EXPECT_TRUE(services.calls.empty());
  EXPECT_EQ(game->third.engine, nullptr);
}

// A hint used to keep the interface disabled until the mentor answered;
// now it ends at its time limit, or when the user cancels it.
TEST_F(MentorTest, AHintWithoutAnswerEndsAtItsLimitOrOnCancel) {
  pipeSetEngineProgram(FakeEngine("silent").c_str());
  for (const bool cancel : {false, true}) {
    SCOPED_TRACE(cancel ? "cancelled" : "time limit");
    tag_GAME* game = currentGame();
    services.calls.clear();
    ASSERT_EQ(gameEngineHintStart(game), 1);
    ASSERT_TRUE(called("interface off"));
    if (cancel) {
      EXPECT_EQ(gameEngineHintCancel(game), 1);
    } else {
      // The timer is fired by hand, so the test does not wait out the 15 seconds.
      EXPECT_TRUE(services.fireHintTimer());
    }
    EXPECT_TRUE(called("interface on"));
    EXPECT_TRUE(called("pane 0 The mentor gave no hint."));
    EXPECT_EQ(game->mentorMode, 0u);
    EXPECT_EQ(game->third.engine, nullptr);
    // The timer must be gone after either ending; one left running could end a later hint.
    EXPECT_FALSE(services.fireHintTimer()) << "the timer ends with the hint";
    destroyGame(game);
  }
}

// Adds the phrase unit to the fake link, because the advice text is put together from the
// library's phrases.
class AdviceTest : public MentorTest {
 protected:
  void SetUp() override {
    MentorTest::SetUp();
    ASSERT_TRUE(unit_.loaded());
    useFakeLink();
  }
  // As a member it outlives TearDown, so workers that are still run there find the phrases loaded.
  mentortest::EnglishUnit unit_;
};

// Advice takes two steps: the mentor's answer ends the mode and queues a worker, then the worker
// writes the text and posts the result. With no move played, gameMoveAdviceGet gives the game's
// own text.
TEST_F(AdviceTest, TheLibrarysAdviceLandsOnTheMoveItWasAskedFor) {
  const struct {
    const char* name;
    const char* moves;
    const char* answer;
  } cases[] = {
      {"after two moves: the move's advice text", "e2e4 e7e5", "g1f3 b8c6"},
      {"at the start: the game's advice text", "", "e2e4 e7e5"},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.name);
    tag_GAME* game = currentGame();
    play(game, test.moves);
    services.calls.clear();
    ASSERT_EQ(gameEngineAdviceStart(game, 3, 0), 1);
    const std::vector<std::string> lines = sent(kEngineSeatThird);
    EXPECT_NE(std::find(lines.begin(), lines.end(), "level 0 0:2 0"), lines.end());
    EXPECT_EQ(lines.back(), "go");
    // The thinking line has to come before the move, because the move ends the search and with it
    // the chance to deliver a score and variation. The move sent is the first four characters of
    // that variation.
    mentorThinks(game, 6, 35, test.answer);
    mentorMoves(game, std::string(test.answer).substr(0, 4).c_str());
    EXPECT_EQ(game->mentorMode, 0u);
    EXPECT_TRUE(called("worker QVADVICE_THREAD"));
    // Workers wait in a queue until the test runs them, which lets the tests act between the
    // mentor's answer and the writing of the text.
    workerThreadsRunAll();
    EXPECT_TRUE(called("post 0x8106 1 0"));
    const char* advice = gameMoveAdviceGet(game);
    ASSERT_NE(advice, nullptr);
    EXPECT_GT(std::strlen(advice), 10u) << advice;
    destroyGame(game);
  }
}

TEST_F(AdviceTest, AdviceForAMoveLeftBehindOrAClosedGameIsNotStored) {
  tag_GAME* game = currentGame();
  play(game, "e2e4 e7e5");
  ASSERT_EQ(gameEngineAdviceStart(game, 3, 1), 1);
  // The takeback leaves Black to move, so the answer e7e5 is legal there. It is turned away
  // because the position asked about has been left, with a 3 in the post where stored advice has a
  // 1.
  ASSERT_EQ(gameHandleTakeback(game, 0), 0);
  mentorThinks(game, 6, 35, "e7e5 g1f3");
  mentorMoves(game, "e7e5");
  EXPECT_TRUE(called("post 0x8106 3 0"));
  EXPECT_FALSE(called("worker QVADVICE_THREAD"));

  // The game closes before the worker runs: nothing is stored or posted.
  play(game, "e7e5");
  services.calls.clear();
  ASSERT_EQ(gameEngineAdviceStart(game, 3, 1), 1);
  mentorThinks(game, 6, 35, "g1f3 b8c6");
  mentorMoves(game, "g1f3");
  ASSERT_TRUE(called("worker QVADVICE_THREAD"));
  // The id is copied before the game is destroyed, as the late message below needs it and mentorOf
  // would read the dead game.
  const GUID id = game->id;
  destroyGame(game);
  workerThreadsRunAll();
  EXPECT_EQ(callCount("post 0x8106"), 0u);
  // Late answers of the closed game's mentor are dropped.
  WB_ENGINEID identity{};
  identity.gameId = id;
  identity.side = kEngineSeatThird;
  const WB_MOVE late{'e', '2', 'e', '4', 0};
  // No expectation follows: the message names a game that no longer exists, and handling the queue
  // must simply get through it.
  gameEngineRcvMsg(&identity, &late, nullptr, nullptr, "move e2e4", 0);
  handleQueue();
}

TEST_F(AdviceTest, BookAdviceComesFromTheMainBook) {
  mentortest::SelfPlayBook book(folder.path());
  ASSERT_TRUE(book.made());
  tag_GAME* game = currentGame();
  CHESSMOVE first{};
  // The first move is taken from the book itself, so the game is certain to be in the book
  // whatever the self-play games contain.
  ASSERT_EQ(eCalcNextBookMove(nullptr, 0, false, first), 1);
  ASSERT_EQ(gameHandleNewMove(game, &first, 0, 0), 0);
  EXPECT_EQ(gameMoveBookAdvice(game), 1);
  ASSERT_NE(gameMoveAdviceGet(game), nullptr);
  EXPECT_GT(std::strlen(gameMoveAdviceGet(game)), 5u);
  // A game begun from a set-up position gets no book advice, although the book is still loaded.
  tag_GAME* fromPosition = currentGame("4k3/8/8/8/8/8/4P3/4K3 w - - 0 1");
  EXPECT_EQ(gameMoveBookAdvice(fromPosition), 0);
}

class BlunderCheckTest : public MentorTest {
 protected:
  void SetUp() override {
    MentorTest::SetUp();
    useFakeLink();
    // The alert settings are made before any game exists, because playing a move starts the check
    // by itself.
    services.blunderAlerts = true;
    services.blunderThreshold = 50;
  }
};

// The threshold is 50. From 600 to 520 is a loss of 80, yet White still wins, so there is no
// alert; 20 to -300 loses 320 and alerts, unless the move was the mentor's own best; 20 to -20
// loses only 40.
TEST_F(BlunderCheckTest, AnAlertNeedsABigChangeAndAMoveOtherThanTheMentorsBest) {
  const struct {
    const char* name;
    int before;     // the mentor's score before the move (white's view)
    const char* best;  // the mentor's best move there
    int after;
    bool alert;
  } cases[] = {
      {"600 then 520: both winning", 600, "d2d4", 520, false},
      {"20 then -300", 20, "d2d4", -300, true},
      {"20 then -300 after the mentor's own move", 20, "g1f3", -300, false},
      {"20 then -20: within the threshold", 20, "d2d4", -20, false},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.name);
    tag_GAME* game = currentGame(nullptr, gameflag::kBlunderChecks);
    play(game, "e2e4 e7e5");
    ASSERT_EQ(game->mentorMode, mentormode::kBlunderCheck);
    const std::vector<std::string> lines = sent(kEngineSeatThird);
    EXPECT_EQ(std::vector<std::string>(lines.end() - 5, lines.end()),
              (std::vector<std::string>{"level 1 0:3 0", "white", "time 1", "otim 1", "go"}));
    mentorMoves(game, "g1f3");  // the check of e7e5 ends: no scores, no alert
    CHESSMOVE* reply = gameMoveGetLast(game);
    const CHESSMOVE best = flowtest::moveOf(test.best);
    // The score before a move is kept on the move that led to the position, here e7e5.
    // gameMentorEval packs it with the from and to squares of the best move, so the test plants
    // both without a real search.
    reply->mentorEval = gameMentorEval(static_cast<std::int16_t>(test.before), best.from, best.to);
    services.calls.clear();
    play(game, "g1f3");
    ASSERT_EQ(game->mentorMode, mentormode::kBlunderCheck);
    // The engine reports for the side to move, now Black: for -300 the test sends 300, and the
    // stored score must come back as -300 from White's view.
    mentorThinks(game, 6, -test.after, "b8c6 d2d4");  // black to move: the engine's own view
    EXPECT_EQ(static_cast<std::int16_t>(gameMoveGetLast(game)->mentorEval & 0xFFFF), test.after);
    mentorMoves(game, "b8c6");
    EXPECT_EQ(game->mentorMode, 0u);
    EXPECT_EQ(called("blunder alert"), test.alert);
    if (test.alert) {
      const auto hold = std::find(services.calls.begin(), services.calls.end(), "queue hold");
      // The queue has to be held before the alert is shown. If no hold was recorded, find gives
      // end() and the comparison fails too.
      EXPECT_LT(hold, std::find(services.calls.begin(), services.calls.end(), "blunder alert"));
    }
    destroyGame(game);
  }
}

TEST_F(BlunderCheckTest, TakingBackOrJumpingCancelsTheCheck) {
  for (const bool jump : {false, true}) {
    tag_GAME* game = currentGame(nullptr, gameflag::kBlunderChecks);
    play(game, "e2e4 e7e5");
    ASSERT_EQ(game->mentorMode, mentormode::kBlunderCheck);
    mentorThinks(game, 6, 900, "g1f3");
    // Both ways of leaving the position must stop the search and release the engine, without an
    // alert from the score already delivered.
    if (jump) gameHandleSetMove(game, 0, 1);
    else gameHandleTakeback(game, 0);
    EXPECT_EQ(game->mentorMode, 0u);
    EXPECT_EQ(game->third.engine, nullptr);
    EXPECT_FALSE(called("blunder alert"));
    destroyGame(game);
  }
}

TEST_F(BlunderCheckTest, NoCheckBetweenTwoEnginesOrAfterTheFirstMove) {
  const tag_PLAYER engine = flowtest::makePlayer("Quorvin", kPlayerComputer, {});
  // The activation flag keeps the players' own engines from starting; the check is refused because
  // both sides are computers.
  tag_GAME* game = currentGame(engine, engine, nullptr, gameflag::kBlunderChecks | gameflag::kNoEngineOnActivation);
  play(game, "e2e4 e7e5");
  EXPECT_EQ(gameEngineBlunderCheckStart(game), 0);
  destroyGame(game);
  game = currentGame(nullptr, gameflag::kBlunderChecks);
  // The first move has no move before it to hold an earlier score, so there is nothing to compare
  // and no check starts.
  play(game, "e2e4");
  EXPECT_EQ(game->mentorMode, 0u);
}

}  // namespace
