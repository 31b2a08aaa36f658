/*
 * Runs eAutoAnnotator over short games with made-up analysis and checks the text of each move, the
 * summary at index -1, the scores written back and the return value. A game has one record more
 * than it has moves, and a score is seen from the side to move, so the value of a played move is
 * the negated score of the next record. A test sets up the records, calls annotate() and looks for
 * message triples in the collected texts. The thresholds, books, diagram state and cancel callback
 * are global, so the fixture restores or checks them.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "annotation_test_support.h"
#include "auto_annotator.h"
#include "book_reader.h"
#include "book_test_support.h"
#include "chess_font_diagrams.h"
#include "diagram_commands.h"
#include "nla_globals.h"
#include "position_evaluation.h"
#include "text_fixture.h"

using namespace board88;

namespace {

constexpr const char* kInitial = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";
// Eight half-moves, so the game has the records 0 to 8, and white's moves have the even indices.
const std::vector<std::string> kItalian = {"e2e4", "e7e5", "g1f3", "b8c6", "f1c4", "g8f6", "d2d3", "f8c5"};

// The arguments of a run besides the game.
struct RunSettings {
  int outcome = kOutcomeNone;
  // When set, the run hands out the move's text without the closing summary and does not write the
  // scores into the records.
  int blunderMode = 0;
  // Whether the game starts at the initial position; if it is 0, leaving the book is not
  // mentioned.
  int fromInitial = 1;
  // The index under which the first move's text is handed out: with 4, a game of one move delivers
  // text 4.
  int firstIndex = 0;
  // Printed in the first line of the summary. The value 1 has a text of its own.
  int setting = 5;
  EnglishCancelCallback cancel = nullptr;
};

class AutoAnnotator : public testing::Test {
 protected:
  // The thresholds are saved in the initialiser, before the body runs, because
  // OverriddenThresholds changes them for the whole program.
  AutoAnnotator() : saved_{AnalysisSlightBetter, AnalysisBetter, AnalysisMuchBetter} {
    eInitializeNLAGlobals();
    for (unsigned id : {9u, 44u, 47u, 49u, 52u, 53u, 56u, 61u, 63u, 64u, 66u, 67u, 70u, 90u}) texts.setFormat(id);
    texts.set(145, 0, 0, "[book %s %s]");
    texts.set(153, 0, 0, "setting %d");
    texts.set(153, 1, 0, "one setting %d");
    // A summary row takes two numbers, white's before black's. Rows 5 and 6 are set again below,
    // because they print scores as pawns and hundredths: a loss of 200 becomes 2.00.
    for (int row = 0; row <= 8; ++row) texts.set(187, row, 0, "row" + std::to_string(row) + " %d %d");
    texts.set(187, 5, 0, "row5 %d.%02d %d.%02d");
    texts.set(187, 6, 0, "row6 %d.%02d %d.%02d");
    texts.set(187, 99, 0, "head");
  }
  ~AutoAnnotator() override {
    AnalysisSlightBetter = saved_[0];
    AnalysisBetter = saved_[1];
    AnalysisMuchBetter = saved_[2];
    // A book left in a slot would turn the opening moves of later tests into book moves. Unloading
    // works on the active slot, so each slot is made active in turn and slot 0 again at the end.
    for (int slot = 0; slot < kBookSlotCount; ++slot) {
      eSetActiveBookNumber(slot);
      eUnloadBookData();
    }
    eSetActiveBookNumber(0);
    eDiagramResetState();
  }

  // Clears the collector, runs the annotator and checks every text for paired braces and leftover
  // placeholders. The run writes into the game's own records, so a second run on the same game
  // starts from the records the first one left.
  int annotate(AnalysedGame& game, RunSettings run = {}) {
    collected = CollectedTexts{};
    const int result =
        eAutoAnnotator(game.board(), game.side(), game.moves().data(), static_cast<std::uint16_t>(game.moves().size()),
                       static_cast<std::uint16_t>(run.firstIndex), game.records().data(), CollectedTexts::collect,
                       0, run.setting, run.outcome, run.fromInitial, run.blunderMode, run.cancel, &collected);
    for (const auto& [index, text] : collected.byIndex) EXPECT_TRUE(WellFormedText(text)) << "text " << index;
    // The annotator installs the callback globally during a run and has to remove it however the
    // run ends, cancelled runs included.
    EXPECT_EQ(eEnglishCancelCallback, nullptr);
    return result;
  }
  const std::string& text(int index) const { return collected.text(index); }
  bool contains(int index, const std::string& part) const { return text(index).find(part) != std::string::npos; }

  FixtureTexts texts;
  CollectedTexts collected;

 private:
  std::int16_t saved_[3];
};

// The three scores are from the view of the side that moves. The prepare functions capture
// nothing, which lets the lambdas in the table convert to plain function pointers.
struct ScoreCase {
  const char* name;
  void (*prepare)(AnalysedGame& game);
  int best, played, loss;
};

class AnnotatorScores : public AutoAnnotator, public testing::WithParamInterface<ScoreCase> {};

TEST_P(AnnotatorScores, ScoresOfTheFirstMove) {
  AnalysedGame game(kInitial, kItalian);
  game.records()[0].scoreLoss = 77;  // written over
  GetParam().prepare(game);
  annotate(game);
  const AnalysisType& r = game.records()[0];
  EXPECT_EQ(r.bestScore, GetParam().best);
  EXPECT_EQ(r.playedScore, GetParam().played);
  EXPECT_EQ(r.scoreLoss, GetParam().loss);
}

// weak(0, "d2d4", 100, 80) gives the next record 80 - 100 = -20, so the played move is worth 20
// and loses 80. The loss is 0 if the mover is still clearly winning (600 to 500), was already lost
// (-450 to -550) or mates either way. Without a next record the played move takes the best score,
// here 70.
INSTANTIATE_TEST_SUITE_P(
    Moves, AnnotatorScores,
    testing::Values(
        ScoreCase{"MatchedMoveLosesNothing",
                  [](AnalysedGame& g) {
                    g.record(0, 50, {"e2e4"});
                    g.record(1, -30, {"e7e5"});
                  },
                  50, 30, 0},
        ScoreCase{"LossAgainstTheBestMove", [](AnalysedGame& g) { g.weak(0, "d2d4", 100, 80); }, 100, 20, 80},
        ScoreCase{"WinningAfterTheMove", [](AnalysedGame& g) { g.weak(0, "d2d4", 600, 100); }, 600, 500, 0},
        ScoreCase{"LostBeforeTheMove", [](AnalysedGame& g) { g.weak(0, "d2d4", -450, 100); }, -450, -550, 0},
        ScoreCase{"BothMates", [](AnalysedGame& g) { g.weak(0, "d2d4", 9500, 200); }, 9500, 9300, 0},
        ScoreCase{"NextPositionNotAnalysed",
                  [](AnalysedGame& g) {
                    g.record(0, 70, {"d2d4"});
                    g.unanalysed(1);
                  },
                  70, 70, 0},
        ScoreCase{"NotAnalysed", [](AnalysedGame& g) { g.unanalysed(0); }, 0, 0, 0},
        // The game model marks book positions with a line length of -1.
        ScoreCase{"BookMark",
                  [](AnalysedGame& g) {
                    g.record(0, 70, {"d2d4"});
                    g.records()[0].lineLength = kAnalysisBookPosition;
                  },
                  0, 0, 0}),
    [](const testing::TestParamInfo<ScoreCase>& info) { return std::string(info.param.name); });

// An empty present text means that nothing is required, just that the absent text does not occur.
struct SeverityCase {
  const char* name;
  int loss;
  const char* present;
  const char* absent;
};

class AnnotatorSeverity : public AutoAnnotator, public testing::WithParamInterface<SeverityCase> {};

TEST_P(AnnotatorSeverity, LossAgainstTheThresholds) {
  AnalysedGame game(kInitial, kItalian);
  // Move 2 is g1f3. Naming d2d4 as the engine's choice makes it a different move, without which no
  // loss would be counted.
  game.weak(2, "d2d4", 100, GetParam().loss);
  annotate(game);
  if (*GetParam().present) {
    EXPECT_TRUE(contains(2, GetParam().present)) << text(2);
  }
  EXPECT_FALSE(contains(2, GetParam().absent)) << text(2);
}

// The first selector of message 154 is the grade of the mistake. A loss of 65 gives no message, 66
// gives grade 0, 135 grade 1 and 450 grade 2; in the two lower cases message 87 has to stay away.
INSTANTIATE_TEST_SUITE_P(Losses, AnnotatorSeverity,
                         testing::Values(SeverityCase{"SixtyFiveIsGood", 65, "", "[m 154"},
                                         SeverityCase{"SixtySixIsWeak", 66, "[m 154 0 0]", "[m 87"},
                                         SeverityCase{"BetterThreshold", 135, "[m 154 1 0]", "[m 87"},
                                         SeverityCase{"MuchBetterThreshold", 450, "[m 154 2 0]", "[m 154 1"}),
                         [](const testing::TestParamInfo<SeverityCase>& info) { return std::string(info.param.name); });

TEST_F(AutoAnnotator, SevereMoveSaysWhatIsWrongAndShowsBothLines) {
  AnalysedGame game(kInitial, kItalian);
  game.record(2, 100, {"d2d4", "e5d4", "f1c4"});
  // Black stands at 350 after the move, so white's move is worth -350 against a best of 100. The
  // loss is 450, which reaches the highest grade.
  game.record(3, 350, {"b8c6", "f1c4", "g8f6"});
  annotate(game);
  const std::string& move = text(2);
  EXPECT_EQ(move.rfind("[m 191 4 1][m 194 85 2][m 87 16 0] ", 0), 0u) << move;
  for (const char* part : {"{W:Delay250}[m 136 0 0]", "[m 154 2 0]", "[m 138 0 0][m 139 0 0]"})
    EXPECT_NE(move.find(part), std::string::npos) << part << " in " << move;
  EXPECT_EQ(game.records()[2].scoreLoss, 450);
}

TEST_F(AutoAnnotator, OverriddenThresholds) {
  AnalysedGame game(kInitial, kItalian);
  game.weak(2, "d2d4", 100, 80);
  // The loss of 80 is above the usual 65 but below the new first threshold of 100, so the move is
  // no longer called weak. The fixture puts the old thresholds back.
  eOverrideAnalysisThresholds(100, 0, 0);
  annotate(game);
  EXPECT_FALSE(contains(2, "[m 154")) << text(2);
}

TEST_F(AutoAnnotator, MissedMateInOne) {
  AnalysedGame game("6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1", {"a1a7", "g8f8"});
  // A mate score is 10000 less the half-moves to mate, so 9999 is a mate with this move. The
  // played move is worth 100, and the difference of 9899 is far over the highest threshold, yet a
  // missed mate gets grade 1.
  game.record(0, 9999, {"a1a8"});
  game.record(1, -100, {"g8f8"});
  annotate(game);
  const std::string& move = text(0);
  EXPECT_NE(move.find("[m 81 16 0] "), std::string::npos) << move;
  EXPECT_NE(move.find("[m 154 1 0]{S:a1a8}"), std::string::npos) << move;
  EXPECT_NE(move.find(", [m 35 0 0] [m 41 32 22]."), std::string::npos) << move;
  EXPECT_TRUE(contains(-1, "row7 1 0")) << text(-1);
}

TEST_F(AutoAnnotator, MissedLongerMate) {
  AnalysedGame game("7k/8/6K1/8/8/8/8/1R6 w - - 0 1", {"b1b2", "h8g8"});
  // Three half-moves to the mate give 9997. Unlike the mate in one, this line is long enough for
  // the continuation messages 138 and 139.
  game.record(0, 9997, {"b1b7", "h8g8", "b7b8"});
  game.record(1, -50, {"h8g8"});
  annotate(game);
  const std::string& move = text(0);
  for (const char* part : {"[m 82 16 0] ", "[m 138 0 0][m 139 0 0]"})
    EXPECT_NE(move.find(part), std::string::npos) << part << " in " << move;
  // The line ends in mate: no "with mate to follow" after it.
  EXPECT_EQ(move.find("[m 137 0 0]"), std::string::npos) << move;
  EXPECT_NE(move.find("Rb8#[m 191 2 1][m 194 1 1]."), std::string::npos) << move;
  EXPECT_TRUE(contains(-1, "row7 1 0")) << text(-1);
}

TEST_F(AutoAnnotator, WalkingIntoMate) {
  AnalysedGame game(kInitial, {"f2f3", "e7e5", "g2g4", "d8h4"});
  game.record(2, 0, {"d2d4"});
  // The record belongs to black, so his mate in one counts as -9999 for white's g2g4, against a
  // best score of 0.
  game.record(3, 9999, {"d8h4"});
  annotate(game, {.outcome = kBlack});
  const std::string& move = text(2);
  EXPECT_NE(move.find("[m 83 16 0] "), std::string::npos) << move;
  // The move played is the subject of the sentence that shows the mate.
  EXPECT_NE(move.find("g4[m 136 1 0]{S:d8h4}"), std::string::npos) << move;
  EXPECT_EQ(move.find("[m 137 0 0]"), std::string::npos) << move;
  EXPECT_TRUE(contains(-1, "row8 1 0")) << text(-1);
  // The mate comes on the board: black won and white is mated.
  EXPECT_TRUE(contains(3, "[m 84 5 0]")) << text(3);
}

TEST_F(AutoAnnotator, SlowerMateIsNoMistake) {
  AnalysedGame game("7k/8/6K1/8/8/8/8/1R6 w - - 0 1", {"b1b2", "h8g8", "b2b8"});
  game.record(0, 9997, {"b1b7", "h8g8", "b7b8"});
  // The played move still mates, with 9995 against 9997. Both scores are mates, so the two points
  // are no loss and the text announces the mate instead of a mistake.
  game.record(1, -9995, {"h8g8", "b2b8"});
  annotate(game);
  EXPECT_FALSE(contains(0, "[m 154")) << text(0);
  EXPECT_TRUE(contains(0, "[m 80 16 1] ")) << text(0);
  // The line that follows the announcement begins after one shown space
  // (brace groups are not shown); it ends with its mate.
  std::string shown;
  int depth = 0;
  for (const char c : text(0)) {
    if (c == '{') ++depth;
    else if (c == '}') --depth;
    else if (depth == 0) shown += c;
  }
  EXPECT_EQ(shown.find("  "), std::string::npos) << shown;
  EXPECT_FALSE(contains(0, "[m 137")) << text(0);
}

// The verdict is the kind of turn the worst move brought about. It appears in the text as the tens
// of message 85's last selector, so verdict 3 is looked for as 30.
struct VerdictCase {
  const char* name;
  std::vector<int> scores;  // of the records 0 to 8 of the Italian game
  int verdict;
};

class AnnotatorVerdicts : public AutoAnnotator, public testing::WithParamInterface<VerdictCase> {};

TEST_P(AnnotatorVerdicts, OnTheWorstMove) {
  AnalysedGame game(kInitial, kItalian);
  // Gives the first move a different engine choice, so it alone can lose anything; the later
  // records keep the played move as their best. The loop then replaces the scores and leaves the
  // lines as they are.
  game.record(0, 0, {"d2d4"});
  for (std::size_t i = 0; i < GetParam().scores.size(); ++i)
    game.records()[i].score = static_cast<std::int16_t>(GetParam().scores[i]);
  annotate(game);
  // One bad move of white's: selector 1 is the colour plus one.
  EXPECT_TRUE(contains(0, " [m 85 17 " + std::to_string(GetParam().verdict * 10) + "]")) << text(0);
}

// Scores that are not listed stay 0. With 500 and -500 in turn black remains winning to the end,
// so the move turned the game lost (4); with 500 alone the advantage is gone one move later (5).
// The same difference separates WalkedIntoMate (1) from MateDidNotCome (2).
INSTANTIATE_TEST_SUITE_P(
    Classes, AnnotatorVerdicts,
    testing::Values(VerdictCase{"MissedMate", {9500, -100}, 3},
                    VerdictCase{"WalkedIntoMate", {100, 9500, -9500, 9500, -9500, 9500, -9500, 9500, -9500}, 1},
                    VerdictCase{"MateDidNotCome", {100, 9500}, 2},
                    VerdictCase{"WinLetGo", {600, -100}, 6},
                    VerdictCase{"SameClass", {300, -100}, 7},
                    VerdictCase{"TurnedLost", {0, 500, -500, 500, -500, 500, -500, 500, -500}, 4},
                    VerdictCase{"TurnedAgain", {0, 500}, 5},
                    VerdictCase{"OtherChange", {450, 449}, 0}),
    [](const testing::TestParamInfo<VerdictCase>& info) { return std::string(info.param.name); });

// Both moves lose 200, so a later move has to lose more than the worst one so far to replace it.
TEST_F(AutoAnnotator, EarlierOfEqualLossesIsTheWorst) {
  AnalysedGame game(kInitial, kItalian);
  game.weak(2, "d2d4", 100, 200);
  game.weak(4, "f1b5", 100, 200);
  annotate(game);
  // Two bad moves: selector 1 is the colour alone.
  EXPECT_TRUE(contains(2, "[m 85 16 ")) << text(2);
  EXPECT_FALSE(contains(4, "[m 85")) << text(4);
  // The worst move is followed by the position as a diagram.
  char diagram[kChessFontBoardSize];
  eChessFontBoardStr(game.positionBefore(3), diagram, sizeof diagram);
  // The ending is 82 characters long: a line break of two and the diagram of 80. The position
  // before move 3 is the one that white's move 2 led to.
  EXPECT_EQ(text(2).substr(text(2).size() - 82), std::string("\r\n") + diagram);
}

TEST_F(AutoAnnotator, SideWithoutBadMovesGetsNoVerdict) {
  AnalysedGame game(kInitial, kItalian);
  game.weak(2, "d2d4", 100, 100);  // weak, but under the bad-move threshold
  annotate(game);
  for (const auto& [index, annotation] : collected.byIndex)
    EXPECT_EQ(annotation.find("[m 85"), std::string::npos) << index << ": " << annotation;
}

// The same mating move is annotated four times with a different outcome: a win for white gives
// selector 3, a draw 1, a win for black 4 and no result 0. A win for black gives 5 in
// WalkingIntoMate, where white is the side that is mated.
TEST_F(AutoAnnotator, ResultAfterTheLastMove) {
  AnalysedGame game("6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1", {"a1a8"});
  annotate(game, {.outcome = kWhite});
  EXPECT_TRUE(contains(0, "[m 84 3 0]")) << text(0);
  char diagram[kChessFontBoardSize];
  eChessFontBoardStr(positionFromFen("R5k1/5ppp/8/8/8/8/8/6K1 b - - 0 1").board, diagram, sizeof diagram);
  EXPECT_EQ(text(0).substr(text(0).size() - 80), diagram);
  annotate(game, {.outcome = kOutcomeDrawn});
  EXPECT_TRUE(contains(0, "[m 84 1 0]")) << text(0);
  annotate(game, {.outcome = kBlack});
  EXPECT_TRUE(contains(0, "[m 84 4 0]")) << text(0);
  annotate(game);
  EXPECT_TRUE(contains(0, "[m 84 0 0]")) << text(0);
}

// The unanalysed moves 0 and 1 make row 0. Of white's other three moves two match the engine, so
// row 2 has 2 and row 4 has 67 percent; all three of black's match. White's one loss of 200
// appears as 2.00.
TEST_F(AutoAnnotator, ClosingSummaryCountsBothSides) {
  AnalysedGame game(kInitial, kItalian);
  game.unanalysed(0).unanalysed(1);
  game.weak(4, "d2d4", 100, 200);
  EXPECT_EQ(annotate(game), kAnnotationFinished);
  // The summary comes after the texts of all the moves, so a receiver may take index -1 as the end
  // of the run.
  EXPECT_EQ(collected.order.back(), -1);
  EXPECT_EQ(text(-1),
            "setting 5\r\n\r\nhead\r\nrow0 1 1\r\nrow1 1 0\r\nrow2 2 3\r\nrow3 1 0\r\nrow4 67 100\r\n"
            "row5 2.00 0.00\r\nrow6 2.00 0.00\r\nrow7 0 0\r\nrow8 0 0\r\n\r\n");
  // The game leaves the book at its third move.
  EXPECT_TRUE(contains(2, "[m 141 0 0] ")) << text(2);
  annotate(game, {.setting = 1});
  EXPECT_EQ(text(-1).rfind("one setting 1\r\n", 0), 0u);
}

TEST_F(AutoAnnotator, BookMovesOnly) {
  TestBook book;
  // add returns the new entry, and passing it as the parent of the next add makes e7e5 the book's
  // answer to e2e4. The 0 stands for the starting position.
  const int e4 = book.add(0, "e2e4");
  book.name(e4, "King's Pawn").code(e4, "B00").comment(e4, "Best by test.");
  book.add(e4, "e7e5");
  eSetActiveBookNumber(0);
  ASSERT_EQ(eLoadBookImage(book.image()), 1);
  AnalysedGame game(kInitial, {"e2e4", "e7e5", "g1f3"});
  // Three moves have four records, and the one after the last move is cleared too.
  for (int i = 0; i <= 3; ++i) game.unanalysed(i);
  annotate(game);
  EXPECT_EQ(text(0), "[m 194 68 2]B00 King's Pawn[m 10 0 0]. Best by test.");
  // The entry for e7e5 has no name or code of its own, so the text carries on with those of e2e4.
  EXPECT_EQ(text(1).rfind("[m 194 52 2]B00 King's Pawn[m 10 0 0].", 0), 0u) << text(1);
  EXPECT_EQ(text(2).rfind("[m 191 4 1][m 194 85 2][m 134 0 0][m 84 0 0]", 0), 0u) << text(2);
  // White's count is 2 although g1f3 is not in the book, so row 0 counts moves without analysis.
  // With no analysed move there is nothing to divide by, and the percentages in row 4 are 0.
  EXPECT_TRUE(contains(-1, "row0 2 1\r\nrow1 0 0\r\nrow2 0 0\r\nrow3 0 0\r\nrow4 0 0")) << text(-1);
}

TEST_F(AutoAnnotator, BookExitNamesTheBooksMove) {
  TestBook book;
  // line adds both moves and returns the last entry, under which d2d4 is stored. The game goes on
  // with g1f3 instead, so the text at index 2 names the book's move and its opening.
  const int e5 = book.line(0, {"e2e4", "e7e5"});
  book.name(book.add(e5, "d2d4"), "Centre Game");
  eSetActiveBookNumber(0);
  ASSERT_EQ(eLoadBookImage(book.image()), 1);
  AnalysedGame game(kInitial, kItalian);
  game.unanalysed(0).unanalysed(1);
  annotate(game);
  EXPECT_TRUE(contains(2, "[m 141 0 0] [book d4[m 194 67 1] Centre Game] ")) << text(2);
  // Not from the initial position: no book exit.
  annotate(game, {.fromInitial = 0});
  EXPECT_FALSE(contains(2, "[m 141")) << text(2);
}

TEST_F(AutoAnnotator, ExchangeSummaryAfterItsLastCapture) {
  AnalysedGame win("4k3/8/8/3n4/8/2N5/8/4K3 w - - 0 1", {"c3d5", "e8d7", "e1e2"});
  // Black's king cannot retake on d5, so the exchange is over after one capture and its summary
  // belongs to move 0.
  annotate(win);
  // One space before the summary, on the shown side of the voice's pause.
  EXPECT_TRUE(contains(0, "[m 141 0 0] {W:Delay200}[m 52 4 116 <")) << text(0);
  // A knight up after the capture: the balance names it.
  EXPECT_TRUE(contains(0, " [m 52 5 216 <")) << text(0);
  // Here the knight on e7 takes back. The first capture gets no summary because the exchange is
  // still going on, and the even trade is stated after the second one.
  AnalysedGame trade("4k3/4n3/8/3n4/8/2N5/8/1N2K3 w - - 0 1", {"c3d5", "e7d5", "e1e2", "e8e7"});
  annotate(trade);
  EXPECT_FALSE(contains(0, "[m 52")) << text(0);
  EXPECT_TRUE(contains(1, " [m 142 0 0].")) << text(1);
}

// Answers yes from its second question after the fourth move's text.
CollectedTexts* stopWatched = nullptr;
// The callback receives nothing but an int, so the collector it watches and its count of questions
// are globals, which the test has to set before the run.
int stopCalls = 0;
int stopWhenAskedTwiceAfterTheFourthMove(int) {
  if (stopWatched->order.size() < 4) return 0;
  return ++stopCalls >= 2;
}

TEST_F(AutoAnnotator, CancelFinishesTheMoveAndStops) {
  AnalysedGame game(kInitial, kItalian);
  game.weak(6, "d2d4", 100, 300);
  annotate(game);
  // A copy, because the next call of annotate empties the collector that text() refers to.
  const std::string fifthMove = text(4);
  stopCalls = 0;
  // annotate assigns a new value to collected but the object stays the same, so this pointer
  // remains valid through the run.
  stopWatched = &collected;
  EXPECT_EQ(annotate(game, {.cancel = stopWhenAskedTwiceAfterTheFourthMove}), kAnnotationCancelled);
  // Asked first after the fourth move (no), then while the fifth is written
  // (yes): the fifth move's text is whole, the sixth gets the note.
  EXPECT_EQ(collected.order, (std::vector<int>{0, 1, 2, 3, 4, 5, -1}));
  EXPECT_EQ(text(4), fifthMove);
  EXPECT_EQ(text(5), "[m 143 0 0]");
  // The summary covers the five moves that were written: three of white's and two of black's, all
  // matching the engine.
  EXPECT_TRUE(contains(-1, "row2 3 2\r\n")) << text(-1);
  EXPECT_EQ(game.records()[6].scoreLoss, 300);  // the scores of every move were made
}

int alwaysStop(int) { return 1; }

TEST_F(AutoAnnotator, StopDuringTheLastMoveLeavesTheRunWhole) {
  // Stopped after the first of two moves: the second gets the note.
  AnalysedGame game(kInitial, {"e2e4", "e7e5"});
  EXPECT_EQ(annotate(game, {.cancel = alwaysStop}), kAnnotationCancelled);
  EXPECT_EQ(collected.order, (std::vector<int>{0, 1, -1}));
  EXPECT_EQ(text(1), "[m 143 0 0]");

  // Asked to stop during the only move: nothing is left out.
  AnalysedGame single(kInitial, {"e2e4"});
  annotate(single);
  const std::string onlyMove = text(0);
  EXPECT_EQ(annotate(single, {.cancel = alwaysStop}), kAnnotationFinished);
  EXPECT_EQ(collected.order, (std::vector<int>{0, -1}));
  EXPECT_EQ(text(0), onlyMove);

  // A blunder check keeps its move's text.
  AnalysedGame checked("r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq - 2 3", {"f1c4"});
  checked.record(0, 60, {"f1b5"});
  checked.record(1, 40, {"g8f6", "d2d3"});
  // The blunder check delivers index 4 alone, with no note and no summary, and counts as finished
  // although every question was answered with stop.
  EXPECT_EQ(annotate(checked, {.blunderMode = 1, .firstIndex = 4, .cancel = alwaysStop}), kAnnotationFinished);
  EXPECT_EQ(collected.order, std::vector<int>{4});
  EXPECT_NE(text(4).find("[m 154 1 0]"), std::string::npos) << text(4);
}

TEST_F(AutoAnnotator, BlunderCheckOfOneMove) {
  AnalysedGame game("r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq - 2 3", {"f1c4"});
  game.record(0, 60, {"f1b5"});
  // The line has five moves, but the text shows three of them: black's f8c5 is there and c2c3 is
  // not. The move {S:c5f8} shows that the line is taken back on the board afterwards.
  game.record(1, 40, {"g8f6", "d2d3", "f8c5", "c2c3", "d7d6"});
  EXPECT_EQ(annotate(game, {.blunderMode = 1, .firstIndex = 4}), kAnnotationFinished);
  EXPECT_EQ(collected.order, std::vector<int>{4});
  const std::string& move = text(4);
  EXPECT_NE(move.find("[m 154 1 0]"), std::string::npos) << move;
  EXPECT_NE(move.find("{S:f8c5}"), std::string::npos) << move;
  EXPECT_NE(move.find("{S:c5f8}"), std::string::npos) << move;
  EXPECT_EQ(move.find("{S:c2c3}"), std::string::npos) << move;
  EXPECT_EQ(move.find("[m 138"), std::string::npos) << move;
  EXPECT_EQ(game.records()[0].scoreLoss, 0);  // the scores are not made in a blunder check
}

// The annotator is called directly because annotate() would pass the game's own legal moves. The
// illegal fourth move ends the run as if the game had three moves: index 2 gets the result message
// and the summary follows.
TEST_F(AutoAnnotator, IllegalGameMoveEndsTheGame) {
  AnalysedGame game(kInitial, kItalian);
  std::vector<CHESSMOVE> moves = game.moves();
  moves[3] = moves[1];  // black's e7e5 again
  collected = CollectedTexts{};
  eAutoAnnotator(game.board(), kWhite, moves.data(), static_cast<std::uint16_t>(moves.size()), 0,
                 game.records().data(), CollectedTexts::collect, 0, 5, kOutcomeNone, 1, 0, nullptr, &collected);
  EXPECT_EQ(collected.order, (std::vector<int>{0, 1, 2, -1}));
  EXPECT_TRUE(contains(2, "[m 84 0 0]")) << text(2);
}

TEST_F(AutoAnnotator, IllegalMoveInsideTheAnalysisEndsTheLine) {
  AnalysedGame game(kInitial, kItalian);
  game.weak(2, "d2d4", 100, 200);
  AnalysisType& r = game.records()[2];
  r.line[1] = r.line[0];  // d2d4 again, for black
  // The record claims two moves, but the second cannot be played, so the line counts as one move
  // long.
  r.lineLength = 2;
  annotate(game);
  // A one-move better line: no continuation is shown.
  EXPECT_TRUE(contains(2, "[m 154 1 0]")) << text(2);
  EXPECT_FALSE(contains(2, "[m 138")) << text(2);
}

// The comment is built from blocks of 51 characters, 40 letters and a command of 11, and stops at
// 138 blocks or 7038 characters. A command is thus near any place where the text may be cut, and a
// cut inside one would fail the brace check in annotate().
TEST_F(AutoAnnotator, LongBookCommentIsCutWithoutHalfCommands) {
  std::string comment;
  while (comment.size() < 7000) comment += std::string(40, 'c') + "{W:0 0 say}";
  TestBook book;
  book.comment(book.add(0, "e2e4"), comment);
  eSetActiveBookNumber(0);
  ASSERT_EQ(eLoadBookImage(book.image()), 1);
  AnalysedGame game(kInitial, {"e2e4"});
  game.unanalysed(0).unanalysed(1);
  annotate(game);
  const std::string& move = text(0);
  EXPECT_LT(move.size(), kAnnotationTextSize);
  // The lower bound shows that the comment was shortened close to the limit and not dropped as a
  // whole.
  EXPECT_GT(move.size(), kAnnotationTextSize - 200);
  // The last move's diagram still follows whole.
  char diagram[kChessFontBoardSize];
  eChessFontBoardStr(game.positionBefore(1), diagram, sizeof diagram);
  // The diagram comes after the comment, so the cut has to leave room for its 82 characters.
  EXPECT_EQ(move.substr(move.size() - 82), std::string("\r\n") + diagram);
}

// Missing moves, missing records and a first move that the side to move cannot play are refused
// before anything is handed out. These calls bypass annotate(), which has no way to pass a null
// pointer.
TEST_F(AutoAnnotator, NothingToAnnotate) {
  AnalysedGame game(kInitial, kItalian);
  EXPECT_EQ(eAutoAnnotator(game.board(), kWhite, nullptr, 8, 0, game.records().data(), CollectedTexts::collect, 0, 5,
                           0, 1, 0, nullptr, &collected),
            kAnnotationRefused);
  EXPECT_EQ(eAutoAnnotator(game.board(), kWhite, game.moves().data(), 8, 0, nullptr, CollectedTexts::collect, 0, 5, 0,
                           1, 0, nullptr, &collected),
            kAnnotationRefused);
  // Black to move in a position where white's first move is given.
  EXPECT_EQ(eAutoAnnotator(game.board(), kBlack, game.moves().data(), 8, 0, game.records().data(),
                           CollectedTexts::collect, 0, 5, 0, 1, 0, nullptr, &collected),
            kAnnotationRefused);
  EXPECT_TRUE(collected.order.empty());
  EXPECT_EQ(eEnglishCancelCallback, nullptr);
}

}  // namespace
