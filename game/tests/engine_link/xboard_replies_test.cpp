// Engine lines read by the xboard driver into move, thinking and statistics
// records, and logged.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "xboard.h"
#include "xboard_test_support.h"

namespace {

// A driver without a link: what it reads goes to the recorder.
WB_ENGINE Driver(std::int32_t side, WbMoveParser parser = nullptr) {
  // The side decides the castling squares and what the parser is told about the colour. With a
  // null parser only the driver's own reading of moves is left.
  WB_ENGINE engine{};
  engine.identity.side = side;
  engine.callback = DriverRecorder::Callback;
  engine.parser = parser;
  return engine;
}

// Captures, hyphens, capitals and the ways to write a promotion all come down to the same
// coordinate text. Castling is turned into king squares by the engine's side: White's O-O is e1g1,
// Black's e8g8, and an engine of neither side castles on the eighth rank like Black.
TEST(XboardRepliesTest, MoveLines) {
  struct Case {
    const char* line;
    std::int32_t side;
    const char* move;  // the record's coordinate text
  };
  const Case cases[] = {
      {"move e7e8q\n", kWbSideWhite, "e7e8q"},
      {"move e7e8=N\n", kWbSideWhite, "e7e8n"},
      {"move e7e8(r)\n", kWbSideWhite, "e7e8r"},
      {"move e2-e4\n", kWbSideWhite, "e2e4"},
      {"move e2xe4\n", kWbSideWhite, "e2e4"},
      {"move E2E4\n", kWbSideWhite, "e2e4"},
      {"move O-O\n", kWbSideBlack, "e8g8"},
      {"move O-O\n", kWbSideWhite, "e1g1"},
      {"move 0-0-0\n", kWbSideBlack, "e8c8"},
      {"move o-o-o\n", kWbSideNeither, "e8c8"},
      {"1. ... e7e5\n", kWbSideBlack, "e7e5"},
      {"12. ... O-O\n", kWbSideBlack, "e8g8"},
      {"Move e2e4\n", kWbSideWhite, "e2e4"},
      {"MOVE e2e4\n", kWbSideWhite, "e2e4"},
      {"\a\amove g1f3\n", kWbSideWhite, "g1f3"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    DriverRecorder recorder;
    WB_ENGINE engine = Driver(c.side);
    wbHandleMessage(c.line, &engine);
    // The count is asserted first, since the checks below index into the records.
    ASSERT_EQ(recorder.records.size(), 1u);
    ASSERT_TRUE(recorder.records[0].move);
    EXPECT_EQ(MoveText(*recorder.records[0].move), c.move);
    EXPECT_EQ(recorder.records[0].engine, &engine.identity);
    // For the line with two bells strspn gives 2, so the text must begin at "move"; its line feed
    // stays in the record.
    EXPECT_EQ(recorder.records[0].text, c.line + std::strspn(c.line, "\a")) << "the line after its bells";
  }
}

// File i lies off the board, and "e2" names one square only. The line is still logged, with the
// note placed before its line feed.
TEST(XboardRepliesTest, UnreadableMoveIsOnlyLogged) {
  DriverRecorder recorder;
  WB_ENGINE engine = Driver(kWbSideWhite);
  wbHandleMessage("move i2i4\n", &engine);
  wbHandleMessage("move e2\n", &engine);
  EXPECT_TRUE(recorder.records.empty());
  ASSERT_EQ(recorder.logs.size(), 2u);
  EXPECT_EQ(recorder.logs[0], "-> move i2i4 <- unreadable move\n");
  EXPECT_EQ(recorder.logs[1], "-> move e2 <- unreadable move\n");
}

TEST(XboardRepliesTest, TheDriversParserReadsWhatCoordinatesDoNot) {
  // A static variable can be used in the lambda without a capture, which keeps the lambda
  // convertible to a plain function pointer. The -1 would show that the parser was never called.
  static int whiteSeen = -1;
  const WbMoveParser knightToF3 = [](WB_MOVE* move, const char* text, int white) {
    whiteSeen = white;
    // The exact comparison succeeds only if the driver hands over the move alone, without "move "
    // and the line feed.
    if (std::strcmp(text, "Nf3") != 0) return 0;
    *move = WB_MOVE{'g', '1', 'f', '3', 0};
    return 1;
  };
  DriverRecorder recorder;
  WB_ENGINE engine = Driver(kWbSideBlack, knightToF3);
  wbHandleMessage("move Nf3\n", &engine);
  ASSERT_EQ(recorder.records.size(), 1u);
  EXPECT_EQ(MoveText(*recorder.records[0].move), "g1f3");
  // The driver plays Black, so the parser is told 0 for white.
  EXPECT_EQ(whiteSeen, 0);
  wbHandleMessage("move Nh9\n", &engine);
  // The parser returned 0 for Nh9, so the line counts as unreadable and adds no record.
  EXPECT_EQ(recorder.records.size(), 1u);
}

TEST(XboardRepliesTest, ThinkingLines) {
  struct Case {
    const char* line;
    const char* plyText;
    std::int32_t ply, score, time;
    std::uint32_t nodes;
    const char* variation;
  };
  // The four numbers are ply, score, time and nodes. The ply's text is kept only when something
  // other than a digit belongs to it: "10." and "4:30" are kept and read as 10 and 4, ".5" reads
  // as 0, and a plain 9 leaves the text empty. At most seven characters are kept, as in "1234567".
  // Numbers too large stop at the end of their type's range: 99999999999 nodes become 4294967295.
  // Blanks at the end of the variation stay.
  const Case cases[] = {
      {"9 25 130 45012 e2e4 e7e5\n", "", 9, 25, 130, 45012, "e2e4 e7e5"},
      {"10. 31 200 90000 d2d4\n", "10.", 10, 31, 200, 90000, "d2d4"},
      {"  3001    +8      0       642 Nf3 Nf6\n", "", 3001, 8, 0, 642, "Nf3 Nf6"},
      {" 12  -45  17  99 (Nc6) Nc3 Nf6  \n", "", 12, -45, 17, 99, "(Nc6) Nc3 Nf6  "},
      {".5 1 2 3 e2e4\n", ".5", 0, 1, 2, 3, "e2e4"},
      {"4:30 1 2 3 e2e4\n", "4:30", 4, 1, 2, 3, "e2e4"},
      {"123456789012. 1 2 3 pv\n", "1234567", 2147483647, 1, 2, 3, "pv"},
      {"99999999999 -99999999999 1 99999999999 pv\n", "", 2147483647, -2147483647 - 1, 1, 4294967295u, "pv"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    DriverRecorder recorder;
    WB_ENGINE engine = Driver(kWbSideWhite);
    wbHandleMessage(c.line, &engine);
    ASSERT_EQ(recorder.records.size(), 1u);
    ASSERT_TRUE(recorder.records[0].thinking);
    const WB_THINKING& thinking = *recorder.records[0].thinking;
    EXPECT_STREQ(thinking.plyText, c.plyText);
    EXPECT_EQ(thinking.ply, c.ply);
    EXPECT_EQ(thinking.score, c.score);
    EXPECT_EQ(thinking.time, c.time);
    EXPECT_EQ(thinking.nodes, c.nodes);
    EXPECT_STREQ(thinking.variation, c.variation);
  }
}

// The five numbers are time, nodes, ply, moves left and total moves. What follows them is the
// current move, which may hold several words and is empty when the line ends after the numbers.
TEST(XboardRepliesTest, StatisticsLines) {
  DriverRecorder recorder;
  WB_ENGINE engine = Driver(kWbSideWhite);
  wbHandleMessage("stat01: 123 4567 5 12 30\n", &engine);
  wbHandleMessage("  stat01:    95    1000448  7004  24  27 Bb5 Nf6\n", &engine);
  ASSERT_EQ(recorder.records.size(), 2u);
  ASSERT_TRUE(recorder.records[0].stat);
  const WB_STAT& first = *recorder.records[0].stat;
  EXPECT_EQ(first.time, 123);
  EXPECT_EQ(first.nodes, 4567u);
  EXPECT_EQ(first.ply, 5);
  EXPECT_EQ(first.movesLeft, 12);
  EXPECT_EQ(first.totalMoves, 30);
  EXPECT_STREQ(first.currentMove, "");
  EXPECT_STREQ(first.unused, "");
  ASSERT_TRUE(recorder.records[1].stat);
  EXPECT_EQ(recorder.records[1].stat->ply, 7004);
  EXPECT_STREQ(recorder.records[1].stat->currentMove, "Bb5 Nf6");
}

TEST(XboardRepliesTest, OtherLinesComeWithoutRecord) {
  // Some of these nearly fit a record: thinking numbers without a variation, statistics with three
  // numbers instead of five, and "move" with nothing after it. The last is passed on as text,
  // unlike "move e2", which is unreadable and gives no record.
  const char* lines[] = {
      "Hint: e2e4\n",  "resign\n", "offer draw\n", "qv_solve\n", "9 25 130 45012\n", "stat01: 1 2 3\n",
      "move\n",        "\x01\xff garbage\n", "",
  };
  for (const char* line : lines) {
    SCOPED_TRACE(line);
    DriverRecorder recorder;
    WB_ENGINE engine = Driver(kWbSideWhite);
    wbHandleMessage(line, &engine);
    ASSERT_EQ(recorder.records.size(), 1u);
    // The text still comes through the callback, so that its receiver can act on lines such as
    // "resign" or a hint.
    EXPECT_FALSE(recorder.records[0].move || recorder.records[0].thinking || recorder.records[0].stat);
    EXPECT_EQ(recorder.records[0].text, line);
  }
}

TEST(XboardRepliesTest, EveryLineIsLoggedOnceWithoutItsLineEnd) {
  DriverRecorder recorder;
  WB_ENGINE engine = Driver(kWbSideWhite);
  // This line has a bell in front and a carriage return at its end; neither may reach the log.
  wbHandleMessage("\amove e2e4\r\n", &engine);
  wbHandleMessage("9 25 130 45012 e2e4\n", &engine);
  wbHandleMessage("no line end", &engine);
  ASSERT_EQ(recorder.logs.size(), 3u);
  EXPECT_EQ(recorder.logs[0], "-> move e2e4\n");
  EXPECT_EQ(recorder.logs[1], "-> 9 25 130 45012 e2e4\n");
  EXPECT_EQ(recorder.logs[2], "-> no line end\n");
}

TEST(XboardRepliesTest, LongLinesAreCutInTheRecordsAndTheLog) {
  DriverRecorder recorder;
  WB_ENGINE engine = Driver(kWbSideWhite);
  // Ten thousand characters are well beyond both the word size of the records and the line size of
  // the log.
  const std::string longVariation(10 * 1024, 'v');
  const std::string longWord(10 * 1024, 'e');
  wbHandleMessage(("1 2 3 4 " + longVariation + "\n").c_str(), &engine);
  wbHandleMessage(("move " + longWord + "\n").c_str(), &engine);
  wbHandleMessage(("stat01: 1 2 3 4 5 " + longVariation + "\n").c_str(), &engine);
  // Three lines give two records, because the long word is no move and is only logged.
  ASSERT_EQ(recorder.records.size(), 2u);
  // One place of the kWbWordSize characters is taken by the terminating NUL.
  EXPECT_EQ(std::string(recorder.records[0].thinking->variation), longVariation.substr(0, kWbWordSize - 1));
  EXPECT_EQ(std::string(recorder.records[1].stat->currentMove), longVariation.substr(0, kWbWordSize - 1));
  ASSERT_EQ(recorder.logs.size(), 3u);
  for (const std::string& log : recorder.logs) {
    // The cut log fills its buffer exactly: kWbLogLineSize less the NUL, with the line feed as the
    // last character kept.
    EXPECT_EQ(log.size(), kWbLogLineSize - 1);
    EXPECT_EQ(log.back(), '\n');
  }
  EXPECT_NE(recorder.logs[1].find(" <- unreadable move\n"), std::string::npos) << "the note survives the cut";
}

TEST(XboardRepliesTest, MissingDriverCallbackOrLineDoesNothing) {
  DriverRecorder recorder;
  WB_ENGINE engine = Driver(kWbSideWhite);
  wbHandleMessage(nullptr, &engine);
  wbHandleMessage("move e2e4\n", nullptr);
  // The driver itself is still there, so this tries the missing callback apart from the missing
  // driver.
  engine.callback = nullptr;
  wbHandleMessage("move e2e4\n", &engine);
  EXPECT_TRUE(recorder.records.empty());
  EXPECT_TRUE(recorder.logs.empty());
}

TEST(XboardRepliesTest, MoveTextBothWays) {
  WB_MOVE move{};
  char text[kWbMoveTextSize];
  // Success is shown by returning the caller's own record, and failure by null.
  EXPECT_EQ(wbStringToMove(&move, "h7h8n", 1), &move);
  EXPECT_STREQ(wbMoveToString(text, &move), "h7h8n");
  // Rank 9 is off the board, so the text is refused although its form is right.
  EXPECT_EQ(wbStringToMove(&move, "a1a9", 1), nullptr);
  EXPECT_EQ(wbStringToMove(&move, "", 1), nullptr);
  EXPECT_EQ(wbStringToMove(nullptr, "e2e4", 1), nullptr);
  move = WB_MOVE{'b', '7', 'b', '8', 9};
  EXPECT_STREQ(wbMoveToString(text, &move), "b7b8") << "no letter for an unknown promotion";
  // Either null argument gives null instead of a text.
  EXPECT_EQ(wbMoveToString(nullptr, &move), nullptr);
  EXPECT_EQ(wbMoveToString(text, nullptr), nullptr);
}

}  // namespace
