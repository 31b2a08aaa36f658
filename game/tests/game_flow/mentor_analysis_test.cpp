// Game analysis, blunder analysis, the evaluation texts and the mate
// search: fake links where the scores must be exact, the engine program for
// the mate search.
#include <cstdlib>

#include "embedded_commands.h"
#include "game_status.h"
#include "auto_annotator.h"
#include "position_evaluation.h"
#include "mentor_test_support.h"

namespace {

using mentortest::MentorTest;

// A made-up handle: the tests only pass it in and then look at the messages the headless services
// recorded.
void* const kWindow = reinterpret_cast<void*>(0x51);

class AnalysisTest : public MentorTest {
 protected:
  void SetUp() override {
    MentorTest::SetUp();
    // Several tests compare exact English texts, so a missing language unit ends the test here
    // instead of failing later in each text.
    ASSERT_TRUE(unit_.loaded());
    // A link that reads every line and answers none: the test answers.
    pipeSetEngineProgram(FakeEngine("silent").c_str());
  }

  // Coordinates of the side to move's first legal move and its first reply.
  static std::string legalLine(const tag_GAME* game) {
    CHESSMOVE list[kMoveListCapacity];
    std::uint16_t count = 0;
    eGenerateOnlyLegalMoves(game->board, list, count, game->side);
    Board88Type after = game->board;
    // The reply is generated on a copy, so the game's own board is not touched. The side to move
    // must have a legal move, since the first list entry is used as it is.
    eMakeMove(list[0], after);
    CHESSMOVE replies[kMoveListCapacity];
    std::uint16_t replyCount = 0;
    eGenerateOnlyLegalMoves(after, replies, replyCount, game->side ^ board88::kColourMask);
    std::string line = flowtest::uci(list[0]);
    // When the first move mates or stalemates there is no reply, and the line is that one move.
    if (replyCount > 0) line += " " + flowtest::uci(replies[0]);
    return line;
  }

  // The mentor answers each position of the running analysis with the
  // score; stops after `positions` answers (all when negative).
  void answerPositions(tag_GAME* game, std::uint32_t mode, int score, int positions = -1) {
    // Evaluated again before each answer, because an answer can finish the analysis and hand the
    // task to the annotator. The task pointer is fetched anew each time for the same reason.
    const auto running = [&] {
      const auto* task = static_cast<const AnalysisTask*>(game->mentorTask);
      return (game->mentorMode & mode) != 0 && task != nullptr && !task->annotating;
    };
    // A negative `positions` never equals the counter, so the loop then runs until the analysis
    // stops by itself.
    for (int answered = 0; running() && answered != positions; ++answered) {
      const std::string line = legalLine(game);
      // `score` is meant from White's side while the engine reports for the side to move, so it is
      // negated on Black's turns. With 40, White's positions are answered with 40 and Black's with
      // -40, one steady judgement for the whole game.
      mentorThinks(game, 1005, game->side == board88::kBlack ? -score : score, line.c_str());
      // The move has to come after the thinking line, since it closes the position and the
      // analysis goes on to the next. Only the first four characters, the from and to squares, are
      // sent.
      mentorMoves(game, line.substr(0, 4).c_str());
      // Far above the 600 plies of the longest game analysed here, so it is reached only when the
      // analysis fails to advance.
      if (answered > 2000) FAIL() << "the analysis does not end";
    }
  }

  // The progress values posted to the window.
  std::vector<int> progress() const {
    std::vector<int> values;
    // The prefix `post 0x8107 2 ` is 14 characters long, so the conversion starts at the progress
    // number.
    for (const std::string& call : services.callsStartingWith("post 0x8107 2 ")) values.push_back(std::atoi(call.c_str() + 14));
    return values;
  }

  mentortest::EnglishUnit unit_;
};

// Twelve plies: four from the main book, then eight of the first legal move.
tag_GAME* playBookThenOwnMoves(tag_GAME* game) {
  for (int ply = 0; ply < 12; ++ply) {
    CHESSMOVE move{};
    std::vector<CHESSMOVE> line = gameMovesToCurrent(*game);
    if (ply < 4) {
      // The book is asked with the whole line so far, not the position, which is why `line` is
      // rebuilt from the game on every ply. EXPECT is used because a function that returns a value
      // cannot contain a fatal ASSERT.
      EXPECT_EQ(eCalcNextBookMove(line.data(), static_cast<int>(line.size()), false, move), 1);
    } else {
      CHESSMOVE list[kMoveListCapacity];
      std::uint16_t count = 0;
      eGenerateOnlyLegalMoves(game->board, list, count, game->side);
      // The first move, from the end of the list, that leaves the book.
      for (int i = count - 1; i >= 0; --i) {
        // Each candidate is appended, looked up and removed again, so the next one is tried on the
        // same line. If none leaves the book, the last one tried stays in `move`.
        move = list[i];
        line.push_back(move);
        const bool inBook = eIsSequenceInBook(line.data(), static_cast<int>(line.size()), nullptr, nullptr, nullptr);
        line.pop_back();
        if (!inBook) break;
      }
    }
    EXPECT_EQ(gameHandleNewMove(game, &move, 0, 0), 0);
  }
  return game;
}

TEST_F(AnalysisTest, ATwelvePlyGameIsAnalysedAndAnnotated) {
  // The book has to be in place before the game is built, because the first four plies are drawn
  // from it.
  mentortest::SelfPlayBook book(folder.path());
  ASSERT_TRUE(book.made());
  // Thresholds unlike the values restored at the end, so the closing check can tell that the
  // analysis read the profile.
  services.profile["annotator/slightly"] = "40";
  services.profile["annotator/better"] = "150";
  services.profile["annotator/much"] = "500";
  tag_GAME* game = playBookThenOwnMoves(currentGame());
  const std::vector<CHESSMOVE> line = gameMovesToCurrent(*game);
  ASSERT_EQ(eIsSequenceInBook(line.data(), 5, nullptr, nullptr, nullptr), 0) << "the fifth ply leaves the book";
  game->result = gamestatus::kBlackTimeOut;
  services.calls.clear();
  ASSERT_EQ(gameEngineAnalysisStart(game, 3, kWindow), 1);
  EXPECT_EQ(game->mentorMode, mentormode::kGameAnalysis);
  // Plies 1 to 4 are book moves, so the position at index 4 is the first one the engine must
  // judge.
  EXPECT_EQ(gameMoveCurrentIndex(game), 4) << "the game shows the first position after the book";
  const auto* task = static_cast<const AnalysisTask*>(game->mentorTask);
  ASSERT_NE(task, nullptr);
  EXPECT_EQ(task->firstIndex, 0);
  // Book positions are marked by a special value in the line length instead of a real length; no
  // engine answer is needed for them.
  for (int index = 0; index < 4; ++index) EXPECT_EQ(task->evaluations[index].lineLength, kAnalysisBookPosition);
  const std::vector<std::string> sentLines = sent(kEngineSeatThird);
  EXPECT_NE(std::find(sentLines.begin(), sentLines.end(), "easy"), sentLines.end());
  EXPECT_EQ(std::vector<std::string>(sentLines.end() - 4, sentLines.end()),
            (std::vector<std::string>{"white", "time 12000", "otim 12000", "go"}));

  answerPositions(game, mentormode::kGameAnalysis, 40, 1);
  // One answer fills the slot of the position shown, index 4, where White is to move and the score
  // arrives unchanged. The line length of 2 is the move and its reply.
  EXPECT_EQ(task->evaluations[4].score, 40);
  EXPECT_EQ(task->evaluations[4].lineLength, 2);
  EXPECT_EQ(task->evaluations[4].depth, 1005u);
  answerPositions(game, mentormode::kGameAnalysis, 40);
  EXPECT_TRUE(called("worker QVANAL_THREAD"));
  // The values are the position index times 100 over 12 plies, rounded down: 1 gives 8, 2 gives
  // 16, 5 gives 41 and 12 gives 100. The lone 0 comes between the book positions and the searched
  // ones.
  EXPECT_EQ(progress(), (std::vector<int>{8, 16, 25, 33, 0, 41, 50, 58, 66, 75, 83, 91, 100}));
  // Until this call the annotator is only recorded as started. Annotations, the closing post and
  // the return to index 12 can be checked only after it has run.
  workerThreadsRunAll();
  EXPECT_TRUE(called("post 0x8107 5 0"));
  EXPECT_EQ(game->mentorMode, 0u);
  EXPECT_EQ(gameMoveCurrentIndex(game), 12) << "back where the analysis began";
  int automatic = 0;
  for (int index = 1; index <= 12; ++index) {
    const CHESSMOVE* move = gameMoveGetByIndex(game, index);
    ASSERT_NE(move->annotations[2], nullptr) << index;
    // Move i carries the evaluation of position i, the one it leads to. Positions 0 to 3 are in
    // the book, so moves 1 to 3 say so and move 4 is the first with a score.
    if (index < 4) {
      EXPECT_STREQ(move->annotations[2], "Book move.");
    } else if (index < 12) {
      EXPECT_EQ(std::string(move->annotations[2]).rfind("0.40", 0), 0u) << move->annotations[2];
    }
    if (move->annotations[1] != nullptr) {
      ++automatic;
      EXPECT_EQ(std::string(move->annotations[1]).find('{'), std::string::npos) << "commands filtered out";
    }
    // Slot 3 holds the embedded commands apart from the words in slot 1, so when it is filled it
    // has to begin with a brace.
    if (move->annotations[3] != nullptr) {
      EXPECT_EQ(move->annotations[3][0], '{');
    }
  }
  EXPECT_GT(automatic, 0);
  EXPECT_NE(game->info.annotations[1], nullptr) << "the game's automatic annotation";
  EXPECT_EQ((std::vector<int>{AnalysisSlightBetter, AnalysisBetter, AnalysisMuchBetter}),
            (std::vector<int>{40, 150, 500}))
      << "the annotator judged with the [annotator] thresholds";
  // The analysis changed thresholds that outlive this test, so they are set again here; otherwise
  // later tests in the same run would judge by 40, 150 and 500.
  eOverrideAnalysisThresholds(65, 135, 450);
}

TEST(AnalysisWinnerTest, TheResultNamesTheWinnerTheAnnotatorIsTold) {
  const struct {
    const char* name;
    std::int32_t result;
    int winner;
  } cases[] = {
      {"in progress", gamestatus::kInProgress, ::kOutcomeNone},
      {"ended without a result", gamestatus::kNoResult, ::kOutcomeNone},
      {"black mated", gamestatus::kBlackMated, board88::kWhite},
      {"black's flag fell", gamestatus::kBlackTimeOut, board88::kWhite},
      {"white's flag fell", gamestatus::kWhiteTimeOut, board88::kBlack},
      {"white mated", gamestatus::kWhiteMated, board88::kBlack},
      {"draw agreed", gamestatus::kDrawAgreed, ::kOutcomeDrawn},
      {"stalemate", gamestatus::kStalemate, ::kOutcomeDrawn},
  };
  // A result that names a beaten colour must give the other one as the winner, while open games
  // and draws have their own values that are not colours.
  for (const auto& c : cases) EXPECT_EQ(gameAnalysisWinner(c.result), c.winner) << c.name;
  EXPECT_EQ(gamestatus::kBlackTimeOut, 13);
}

TEST_F(AnalysisTest, CancelOrAClosedGameEndsTheAnalysis) {
  tag_GAME* game = currentGame();
  play(game, "e2e4 e7e5 g1f3 b8c6 f1b5 a7a6");
  ASSERT_EQ(gameHandleSetMove(game, 4, 0), 2);
  ASSERT_EQ(gameEngineAnalysisStart(game, 1, kWindow), 1);
  EXPECT_EQ(static_cast<const AnalysisTask*>(game->mentorTask)->firstIndex, 3) << "standing at 4 it begins at 3";
  // Two answers leave positions still to be judged, so the cancel below arrives in the middle of
  // the analysis.
  answerPositions(game, mentormode::kGameAnalysis, 10, 2);
  EXPECT_EQ(gameEngineAnalysisCancel(game), 1);
  // Cancelling puts the game back where the analysis was started, not at the position it had
  // reached, and gives up the third seat's engine.
  EXPECT_EQ(gameMoveCurrentIndex(game), 4);
  EXPECT_EQ(game->mentorMode, 0u);
  EXPECT_EQ(game->third.engine, nullptr);

  // Closed while the engine thinks: the task goes with the game.
  ASSERT_EQ(gameEngineAnalysisStart(game, 1, kWindow), 1);
  answerPositions(game, mentormode::kGameAnalysis, 10, 1);
  destroyGame(game);
  game = currentGame();
  play(game, "e2e4 e7e5 g1f3");

  services.calls.clear();
  ASSERT_EQ(gameEngineAnalysisStart(game, 1, kWindow), 1);
  answerPositions(game, mentormode::kGameAnalysis, 10);
  ASSERT_TRUE(called("worker QVANAL_THREAD"));
  mentorMoves(game, legalLine(game).substr(0, 4).c_str());  // a late answer starts no second annotator
  EXPECT_EQ(callCount("worker QVANAL_THREAD"), 1u);
  // The game goes away after the annotator was started but before it runs. The worker then has to
  // notice this by itself and closes with a 0 post instead of the 5 of a finished analysis.
  destroyGame(game);
  workerThreadsRunAll();
  EXPECT_TRUE(called("post 0x8107 0 0"));
}

// The task once held 512 moves; a longer game is analysed whole.
TEST_F(AnalysisTest, AGameOf600PliesIsAnalysedWhole) {
  constexpr int kPlies = 600;
  tag_GAME* game = currentGame();
  for (int ply = 0; ply < kPlies; ++ply) {
    CHESSMOVE move = flowtest::moveOf(flowtest::kShuffle[ply % 4]);
    // These moves bypass `gameHandleNewMove`, so their flags are validated here against the
    // current position before they are stored.
    eValidateMoveFlags(game->board, game->side, &move, 1);
    ASSERT_NE(gameMoveAdd(game, &move), nullptr);
  }
  ASSERT_EQ(gameEngineAnalysisStart(game, 1, kWindow), 1);
  EXPECT_EQ(static_cast<const AnalysisTask*>(game->mentorTask)->lastIndex, 600);
  answerPositions(game, mentormode::kGameAnalysis, 25);
  workerThreadsRunAll();
  EXPECT_TRUE(called("post 0x8107 5 0"));
  // Looks near the far end of the game, so an analysis cut short at a smaller capacity would leave
  // this move without a text.
  ASSERT_NE(gameMoveGetByIndex(game, 599)->annotations[2], nullptr);
  EXPECT_EQ(gameMoveCurrentIndex(game), 600);
}

TEST_F(AnalysisTest, ABlunderIsAnalysedIntoTheBlunderDialog) {
  tag_GAME* game = currentGame();
  play(game, "e2e4 d7d5 d1g4");
  // Analyses the last move played, Qg4, which Black's bishop on c8 can take.
  ASSERT_EQ(gameEngineBlunderAnalysisStart(game, 1, kWindow), 1);
  EXPECT_EQ(gameMoveCurrentIndex(game), 2) << "the position before the blunder";
  const std::string before = legalLine(game);
  // A blunder takes two answers. The first judges the position before the queen move, and the mode
  // must still be on afterwards; the second judges Black's reply, and only then does the annotator
  // start.
  mentorThinks(game, 6, 20, "d1g4 c8g4");
  mentorMoves(game, "d1g4");
  ASSERT_EQ(game->mentorMode, mentormode::kBlunderAnalysis);
  mentorThinks(game, 6, 900, "c8g4 g1f3");
  mentorMoves(game, "c8g4");
  ASSERT_TRUE(called("worker QVANAL_THREAD"));
  workerThreadsRunAll();
  EXPECT_EQ(game->mentorMode, 0u);
  EXPECT_EQ(gameMoveCurrentIndex(game), 3);
  const std::vector<std::string> texts = services.callsStartingWith("blunder text ");
  ASSERT_FALSE(texts.empty());
  // The recorded call begins with a fixed prefix, so being longer than it means the dialog
  // received a text that is not empty.
  EXPECT_GT(texts.back().size(), std::string("blunder text ").size());
  EXPECT_FALSE(services.callsStartingWith("blunder hidden ").empty());
  EXPECT_EQ(services.calls.back(), "queue hold");
  EXPECT_FALSE(called("post 0x8107 2 50")) << "no progress for a blunder";
}

TEST_F(AnalysisTest, EvaluationTexts) {
  tag_GAME* game = currentGame();
  play(game, "e2e4 e7e5");
  const struct {
    const char* name;
    int score;
    const char* line;  // empty: a book position
    const char* expected;
  } cases[] = {
      {"a mate in 3", 9995, "g1f3", "Mate in 3.  2.Nf3 (0:12, depth 7)"},
      {"-45: the second form", -45, "g1f3 b8c6", "-0.45 2.Nf3 Nc6 (0:12, depth 7)"},
      {"pawns and hundredths", 130, "g1f3", "1.30 2.Nf3 (0:12, depth 7)"},
      {"a book position", 0, "", "Book move."},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.name);
    AnalysisType evaluation{};
    evaluation.score = static_cast<std::int16_t>(test.score);
    evaluation.thinkingTime = 1234;
    evaluation.depth = 7;
    // Passes the room in the array in and the number of converted moves out, so it is reset for
    // every row.
    int count = kAnalysisLineSize;
    if (test.line[0] != '\0') {
      gameEngineConvPostToArray(evaluation.line, &count, test.line, &game->board, game->side, 1);
      evaluation.lineLength = static_cast<std::int16_t>(count);
    } else {
      evaluation.lineLength = kAnalysisBookPosition;
    }
    char text[1024];
    // The 2 is the number of plies played, which makes the line start at White's second move,
    // `2.Nf3`. A thinking time of 1234 hundredths prints as 0:12, and a score of 9995 is a mate in
    // (10001 - 9995) / 2 = 3.
    ASSERT_EQ(gameEngineAnalysisAnnotateEval(&evaluation, &game->board, game->side, 2, 0, text, sizeof text), 1);
    EXPECT_STREQ(text, test.expected);
  }
  char text[64];
  EXPECT_EQ(gameEngineAnalysisAnnotateEval(nullptr, &game->board, game->side, 2, 0, text, sizeof text), 0);
}

TEST_F(MentorTest, MateSearchFindsTheMateAndReportsToTheSolveWindow) {
  tag_GAME* game = currentGame("k7/8/2K5/8/8/8/8/7R w - - 0 1");
  // This test waits for a running engine program, so the room's timer has to run to bring its
  // output into the game.
  roomTimerStart();
  ASSERT_EQ(gameEngineMateSolveStart(game, kWindow), 1);
  EXPECT_NE(game->flags & kGameFlagMateSearch, 0u);
  EXPECT_EQ(sent(kEngineSeatThird).back(), "qv_solve");
  ASSERT_TRUE(RunUntil([&] { return called("send 0x8108 1"); })) << "the mate search did not finish";
  roomTimerStop();
  const std::vector<std::string> posts = services.callsStartingWith("send 0x8108 4 ");
  ASSERT_FALSE(posts.empty());
  // The best line must reach the window before the notice that the search is over, because the
  // window is expected to have its solution by then.
  EXPECT_LT(std::find(services.calls.begin(), services.calls.end(), posts.back()),
            std::find(services.calls.begin(), services.calls.end(), "send 0x8108 1"));
  const ENGINE_POST& best = game->third.engine == nullptr ? game->third.lastPost : game->third.lastPost;
  EXPECT_GE(best.score, kEnginePostMateScore);
  // Mate scores fall by one for each ply of distance: 9997 gives (10001 - 9997) / 2 = 2 moves,
  // which is three plies and matches the line length checked below.
  EXPECT_EQ((10001 - best.score) / 2, 2) << "a mate in 2: score " << best.score;
  CHESSMOVE line[kAnalysisLineSize];
  int count = kAnalysisLineSize;
  ASSERT_NE(gameEngineConvPostToArray(line, &count, best.pv, &game->board, game->side, 1), nullptr);
  ASSERT_EQ(count, 3) << best.pv;
  Board88Type board = game->board;
  std::uint8_t side = game->side;
  // Plays the reported line on a copy of the board and changes sides after each ply, so after
  // three plies Black is to move.
  for (int i = 0; i < count; ++i) {
    eMakeMove(line[i], board);
    side ^= board88::kColourMask;
  }
  CHESSMOVE replies[kMoveListCapacity];
  std::uint16_t replyCount = 0;
  eGenerateOnlyLegalMoves(board, replies, replyCount, side);
  EXPECT_EQ(replyCount, 0);
  // No legal reply alone could also be stalemate; only together with the attacked king does it
  // prove mate.
  EXPECT_TRUE(eKingInDanger(board, side)) << "the line ends in mate";
  EXPECT_EQ(game->mentorMode, 0u);
  // The finished search has already cleared the mentor mode, but the game's mate search flag stays
  // on until this call removes it.
  EXPECT_EQ(gameEngineMateSolveCancel(game, 1), 1);
  EXPECT_EQ(game->flags & kGameFlagMateSearch, 0u);
}

TEST_F(MentorTest, MateSearchStatusLinesAndCancelGiveTheTurnBack) {
  useFakeLink();
  const flowtest::Clock clock{clockkind::kWholeGame, 60000, 0, 0};
  const tag_PLAYER engine = flowtest::makePlayer("Quorvin", kPlayerComputer, clock);
  const tag_PLAYER human = flowtest::makePlayer("Human", kPlayerHuman, clock);
  // The engine has White and White is to move, so the game is waiting for it while the mate search
  // runs; the end of the test depends on that.
  tag_GAME* game = currentGame(engine, human, "k7/8/2K5/8/8/8/8/7R w - - 0 1", gameflag::kNoEngineOnActivation);
  ASSERT_EQ(gameEngineMateSolveStart(game, kWindow), 1);
  mentorThinks(game, 3, 9997, "h1h7 a8b8 h7h8");
  const WB_ENGINEID identity = mentorOf(game);
  WB_STAT stat{};
  stat.ply = 3;
  gameEngineRcvMsg(&identity, nullptr, nullptr, &stat, "stat01", 0);
  // The status line is queued like any engine message, and the window hears of it only once the
  // queue is handled.
  handleQueue();
  EXPECT_TRUE(called("send 0x8108 4 9997 h1h7 a8b8 h7h8"));
  EXPECT_TRUE(called("send 0x8108 3"));
  services.calls.clear();
  EXPECT_EQ(gameEngineMateSolveCancel(game, 1), 1);
  EXPECT_EQ(game->flags & kGameFlagMateSearch, 0u);
  EXPECT_EQ(game->mentorMode, 0u);
  // While the search ran the engine had not been asked for its move. Cancelling must send `go`, or
  // the game would stand still on its turn.
  EXPECT_EQ(sent(kEngineSeatWhite).back(), "go") << "the engine to move is told to move";
}

}  // namespace

namespace {

TEST(EmbeddedCommandsTest, WordsAndBraceGroupsAreSplit) {
  const struct {
    const char* text;
    const char* words;
    const char* commands;
    int found;
  } cases[] = {
      {"Good {H:f7} move.", "Good  move.", "{H:f7}", 1},
      {"plain", "plain", "", 0},
      {"a {outer {inner} still} b", "a  b", "{outer {inner} still}", 1},
      {"open {never closed", "open ", "{never closed", 1},
      {"{x}{y}", "", "{x}{y}", 1},
  };
  // The two filters split the same text into complementary parts. Nested braces belong to their
  // outer group, an unclosed brace runs to the end of the text, and the spaces on both sides of a
  // removed group stay, hence the double space.
  for (const auto& test : cases) {
    SCOPED_TRACE(test.text);
    char out[64];
    // The result only says whether there was a command: `{x}{y}` holds two groups and still gives
    // 1.
    EXPECT_EQ(FilterAnnotation(test.text, out), test.found);
    EXPECT_STREQ(out, test.words);
    EXPECT_EQ(FilterEmbeddedCommands(test.text, out), test.found);
    EXPECT_STREQ(out, test.commands);
  }
  EXPECT_EQ(FilterAnnotation(nullptr, nullptr), 0);
}

}  // namespace
