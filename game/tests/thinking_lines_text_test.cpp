// The thinking windows' row texts: times, depths, scores, lines read from
// the current position in the user's notation, the current-move column and
// the copied text with its broken long lines.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game_record.h"
#include "game_services.h"
#include "game_test_support.h"
#include "thinking_lines_text.h"

namespace {

// The table values sit on both sides of the points where the format changes: a minute, an hour,
// minus one pawn and the mate threshold.
TEST(ThinkingLinesTextTest, TimesDepthsAndScoresReadAsTheWindowsShowThem) {
  // Fractions of a second are dropped, so 6150 is 61 whole seconds and reads 1:01. 360000 is the
  // first value with an hour figure.
  const struct {
    std::int32_t hundredths;
    const char* text;
  } times[] = {{0, "0:00"}, {5900, "0:59"}, {6150, "1:01"}, {359999, "59:59"}, {360000, "1:00:00"}, {-5, "0:00"}};
  for (const auto& time : times) EXPECT_EQ(thinkTimeText(time.hundredths), time.text) << time.hundredths;
  // 9999 is two below 10001 and so mate in 1; -9997 is four below and mate in 2 for the other
  // side. 9099 is the highest score still read as pawns, and with mates off even 12000 is.
  const struct {
    std::int32_t score;
    bool mates;
    const char* text;
  } scores[] = {{-5, true, "-0.05"},  {125, true, "1.25"},      {-250, true, "-2.50"},     {0, true, "0.00"},
                {9999, true, "Mate01"}, {-9997, true, "-Mate02"}, {9099, true, "90.99"},  {12000, false, "120.00"},
                {-99, false, "-0.99"},  {-100, false, "-1.00"}};
  for (const auto& score : scores) EXPECT_EQ(thinkScoreText(score.score, score.mates), score.text) << score.score;
  // The remainder by 1000 stands first and the quotient second.
  EXPECT_EQ(thinkDepthText(12007), "7/12");
  EXPECT_EQ(thinkDepthText(5), "5/0");
  EXPECT_EQ(thinkMovesToMate(9995), 3);
}

// Swapping the two lines must flip the sign, and at equal depth side 0x20 prefers the lower score.
TEST(ThinkingLinesTextTest, TheMentorRanksDeeperLinesFirstThenTheBetterScoreForTheSideToMove) {
  EXPECT_LT(thinkCompareLines(8, -50, 7, 300, 0x10), 0);
  EXPECT_GT(thinkCompareLines(7, 300, 8, -50, 0x20), 0);
  EXPECT_LT(thinkCompareLines(7, 30, 7, 10, 0x10), 0);
  EXPECT_GT(thinkCompareLines(7, 30, 7, 10, 0x20), 0);
  EXPECT_EQ(thinkCompareLines(7, 10, 7, 10, 0x20), 0);
}

class ThinkingLineMovesTest : public testing::Test {
 protected:
  void SetUp() override {
    // The test services are in place before the game is created and are replaced only after it is
    // destroyed.
    previous_ = setGameServices(&services_);
    game_ = gameCreate(0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 0x10, 1, 0);
    ASSERT_NE(game_, nullptr);
  }
  void TearDown() override {
    gameDestroy(game_);
    setGameServices(previous_);
  }
  gametest::TestServices services_;
  GameServices* previous_ = nullptr;
  tag_GAME* game_ = nullptr;
};

TEST_F(ThinkingLineMovesTest, ALineReadsAsNumberedMovesAndStopsAtTheFirstWordThatIsNoMove) {
  EXPECT_EQ(thinkLineText(game_, nullptr, "e2e4 e7e5 g1f3", 0), "1.e4 e5 2.Nf3");
  // The hint becomes the first move, so the line itself starts with Black's reply.
  EXPECT_EQ(thinkLineText(game_, "e4", "e7e5 g1f3", 0), "1.e4 e5 2.Nf3");
  EXPECT_EQ(thinkLineText(game_, nullptr, "e2e4 banana g1f3", 0), "1.e4");
  EXPECT_EQ(thinkLineText(game_, nullptr, "banana", 0), "");
  EXPECT_EQ(thinkLineText(game_, nullptr, "", 0), "");
  // A 10 KB line is read no further than the window's 63 moves.
  std::string longLine;
  for (int i = 0; i < 1200; ++i) longLine += i % 2 == 0 ? "g1f3 " : "g8f6 ";
  for (int i = 0; i < 1200; ++i) longLine += "xxxx ";
  CHESSMOVE moves[kThinkLineMoves];
  EXPECT_EQ(thinkLineMoves(game_, nullptr, longLine.c_str(), moves, kThinkLineMoves), 2)
      << "the second g1f3 is no move: the line stops there";
  std::string shuffle;
  // Four knight moves restore the starting position, so the words stay playable and only the limit
  // of 63 ends the reading.
  for (int i = 0; i < 500; ++i) shuffle += (i % 4 == 0) ? "g1f3 " : (i % 4 == 1) ? "g8f6 " : (i % 4 == 2) ? "f3g1 " : "f6g8 ";
  EXPECT_EQ(thinkLineMoves(game_, nullptr, shuffle.c_str(), moves, kThinkLineMoves), kThinkLineMoves);
}

TEST_F(ThinkingLineMovesTest, TheCurrentMoveStopsBeforeNullAndShowsDashesWithoutAMove) {
  EXPECT_EQ(thinkCurrentMoveText(game_, nullptr, "e2e4 null", 0), "1.e4");
  // The cut takes everything from "null" on, including the playable move behind it.
  EXPECT_EQ(thinkCurrentMoveText(game_, nullptr, "null e2e4", 0), "----");
  EXPECT_EQ(thinkCurrentMoveText(game_, nullptr, "zz", 0), "----");
  EXPECT_EQ(thinkCurrentMoveText(game_, nullptr, nullptr, 0), "----");
}

TEST(ThinkingLinesTextTest, CopiedRowsAreTabSeparatedAndLongLinesContinueBelowTheLineColumn) {
  const std::string line = "1.e4 e5 2.Nf3 Nc6 3.Bb5 a6 4.Ba4 Nf6 5.O-O Be7 6.Re1 b5 7.Bb3 d6";
  // The first row breaks at the blank after 4.Ba4, 32 characters in; the remaining 31 fit. Its
  // six-digit node count gets a second tab, the eight-digit one does not.
  const std::string text = thinkCopyText("Heading", {{"0:01", "7/12", "0.25", "123456", line},
                                                     {"0:02", "8/14", "-1.00", "12345678", "1.d4"}});
  EXPECT_EQ(text,
            "Heading\r\n"
            "0:01\t7/12\t0.25\t123456\t\t1.e4 e5 2.Nf3 Nc6 3.Bb5 a6 4.Ba4\r\n"
            "\t\t\t\t\tNf6 5.O-O Be7 6.Re1 b5 7.Bb3 d6\r\n"
            "0:02\t8/14\t-1.00\t12345678\t1.d4\r\n");
  // Fifty long rows are copied whole.
  std::vector<ThinkRow> rows(50, ThinkRow{"0:01", "7/12", "0.25", "1", std::string(3000, 'x')});
  const std::string many = thinkCopyText("H", rows);
  // The 3 is the heading with its line end. Each row adds four cells with their tabs, the extra
  // tab for a short node count, the unbroken 3000 characters and CR LF.
  EXPECT_EQ(many.size(), 3u + 50 * (5 + 5 + 5 + 2 + 1 + 3000 + 2));
}

}  // namespace
