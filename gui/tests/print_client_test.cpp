// The game's print client: the job texts of a position, a move list and
// streamed lines, as they reach the print module.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "game_text_test_support.h"
#include "print_module_test_support.h"
#include "text_move_list.h"

namespace {

// The content byte packs colour and piece: the high digit is 1 for white and 2 for black, the low
// digit runs from 0 for the king to 5 for the pawn. So 0x24 is a black knight, expected as 0x97 on
// a light square and 0x98 on a dark one.
TEST(DiagramGlyphs, EachPieceHasItsGlyphOnLightAndDarkSquares) {
  struct Case {
    const char* name;
    std::uint8_t content;
    unsigned char light, dark;
  };
  const Case cases[] = {
      {"empty", 0x00, 0x80, 0xB7},        {"white king", 0x10, 0xB0, 0xB2},   {"black king", 0x20, 0xB3, 0xB4},
      {"white queen", 0x11, 0xAA, 0xAC},  {"black queen", 0x21, 0xAD, 0xAF},  {"white rook", 0x12, 0xA4, 0xA6},
      {"black rook", 0x22, 0xA7, 0xA8},   {"white bishop", 0x13, 0x9B, 0xB8}, {"black bishop", 0x23, 0x9E, 0xB9},
      {"white knight", 0x14, 0x95, 0x96}, {"black knight", 0x24, 0x97, 0x98}, {"white pawn", 0x15, 0xFD, 0xFF},
      {"black pawn", 0x25, 0x9F, 0x83},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(DiagramGlyph(c.content, true), c.light) << c.name;
    EXPECT_EQ(DiagramGlyph(c.content, false), c.dark) << c.name;
  }
}

TEST(DiagramJobText, TwoKingsOnTheirSquares) {
  const Board88Type board = gametext::rawBoard("4k3/8/8/8/8/8/8/4K3");
  const std::string light = "\x80\xB7\x80\xB7\x80\xB7\x80\xB7";
  const std::string dark = "\xB7\x80\xB7\x80\xB7\x80\xB7\x80";
  std::string expected = "\n.f Quorvin 24\n\n .D B\n";
  expected += "\x80\xB7\x80\xB7\xB3\xB7\x80\xB7\n.n l\n";  // a8 empty and light, the black king on e8
  // Rows count down from the eighth rank, so row 1 is the seventh rank, which starts on a dark
  // square. Even rows start light, odd rows dark.
  for (int row = 1; row < 7; ++row) expected += (row % 2 == 0 ? light : dark) + "\n.n l\n";
  expected += "\xB7\x80\xB7\x80\xB2\x80\xB7\x80\n.n l\n";  // the white king on dark e1
  expected += "\n .D E\n";
  EXPECT_EQ(DiagramJobText(board), expected);
}

class MoveListJob : public gametest::ServicesTest {
 protected:
  gametext::OwnedGames games_;
};

TEST_F(MoveListJob, TheHeaderCentresTheTitleAndSetsTheTabStops) {
  tag_GAME* game = games_.keep(gametext::gameFromFen(""));
  ASSERT_TRUE(gametext::play(game, {"e2e4", "e7e5"}));
  std::string moves;
  ASSERT_TRUE(GenerateASCIIMoveList(game, moves, 1, 0, 0));
  std::string expectedMoves;
  // The job drops each carriage return and follows each line feed with a line-break command, so
  // "1.\te4\te5\r\n" becomes "1.\te4\te5\n.n l\n".
  for (char c : moves) {
    if (c == '\r') continue;
    expectedMoves += c == '\n' ? std::string("\n.n l\n") : std::string(1, c);
  }
  const std::string title = services.stringResource(kMoveListTitleString);
  // Centring must be switched back to left before the moves, or they would be centred like the
  // title. Tab stops are distances from the stop before: 5, then 5 + 15 = 20 average character
  // widths.
  EXPECT_EQ(MoveListJobText(game, 0), "\n.f Quorvin 11\n\n.n l\n.j C\n.n l\n" + title +
                                          "\n.n l\n.j L\n.n l\n.t 5 15 10\n.n l\n" + expectedMoves);
  // Without this, an empty move list would satisfy the comparison above.
  EXPECT_NE(expectedMoves.find("1.\te4\te5"), std::string::npos) << expectedMoves;
}

TEST_F(MoveListJob, TheTextIsSizedFromTheListItself) {
  // Annotations past the size estimate's counting limit are printed whole.
  tag_GAME* game = games_.keep(gametext::gameFromFen(""));
  // After these four plies the knights are home again, so the cycle can repeat for a game of any
  // length.
  const std::vector<std::string> cycle = {"g1f3", "g8f6", "f3g1", "f6g8"};
  for (int i = 0; i < 100; ++i) {
    // One ply at a time, so that the annotation lands on the move just played.
    ASSERT_TRUE(gametext::play(game, {cycle[i % 4]}));
    std::string annotation = "note" + std::to_string(i);
    while (annotation.size() < 1000) annotation += " word";
    MVaddAnno(gameMoveGetLast(game), annotation.c_str(), 0);
  }
  // The premise of the test: the list must be larger than a 16-bit count can hold.
  ASSERT_GT(SizeofMoveList(game, 0), 65535);
  const std::string text = MoveListJobText(game, 0);
  // The annotations alone come to more than this, at 1000 or 1001 characters for each of the 100
  // plies.
  EXPECT_GT(text.size(), 100u * 1000u);
  EXPECT_NE(text.find("note99"), std::string::npos) << "the last annotation is there";
}

TEST_F(MoveListJob, ATwoThousandMoveGameIsLaidOutWholePageAfterPage) {
  tag_GAME* game = games_.keep(gametext::gameFromFen(""));
  const std::vector<std::string> cycle = {"g1f3", "g8f6", "f3g1", "f6g8"};
  for (int ply = 0; ply < 4000; ++ply) ASSERT_TRUE(gametext::play(game, {cycle[ply % 4]}));
  CSBUPrint builder([](const char* message) { ADD_FAILURE() << message; });
  builder.SetQVMoveList(MoveListJobText(game, 0).c_str(), true);
  printtest::RecordingPrintDevice device;
  const int pages = printtest::PrintAllPages(builder, device);
  // Lines of 11 points at 300 dots per inch, 34 pixels each, nine inches
  // of them a page.
  const int perPage = (printtest::kLetterHeight - 600) / 34;
  int lines = 0;
  // Indexed by move number, with slot 0 unused.
  std::vector<bool> numbered(2001, false);
  for (const printtest::DrawnText& text : device.drawn) {
    ++lines;
    EXPECT_LE(text.box.bottom, printtest::kLetterHeight - 300) << text.text;
    // Gives 0 for text without a leading number. "12.\tNf3\tNf6" gives 12, and the ".\t" test
    // below keeps out other text that starts with digits.
    const int number = std::atoi(text.text.c_str());
    if (number > 0 && number <= 2000 && text.text.find(".\t") != std::string::npos) numbered[number] = true;
  }
  // The division rounds up, as a part-filled page is still a page.
  EXPECT_NEAR(pages, (lines + perPage - 1) / perPage, 1) << "blank lines take room too";
  EXPECT_EQ(std::count(numbered.begin() + 1, numbered.end(), true), 2000) << "every move line printed";
  EXPECT_FALSE(device.OnPage(pages - 1).empty()) << "no empty last page";
}

class OutstringTest : public printtest::PrintModuleTest {};

TEST_F(OutstringTest, LinesAreCutTo127CharactersWithoutControlBytes) {
  LoadWithBuilder();
  EXPECT_EQ(outstring(nullptr, "START"), 1);
  EXPECT_EQ(prnDLL.builder->JobText(), "\n.f Quorvin 12\n");
  std::string line = "Round 1\x01: ";
  while (line.size() < 200) line += "Anna-Ben 1-0 ";
  EXPECT_EQ(outstring(nullptr, line.c_str()), 1);
  // The cut comes before the control byte is removed, so that byte uses up one of the 127 places
  // and 126 characters remain.
  std::string kept = line.substr(0, 127);
  kept.erase(kept.find('\x01'), 1);
  EXPECT_EQ(prnDLL.builder->JobText(), "\n.f Quorvin 12\n" + kept);
  EXPECT_EQ(PrintJobText(), kept) << "the client's buffer holds the last text handed over";
  // Line feeds pass through although they are control bytes. The stream adds none itself, so
  // without the leading one this text would run on from the line before.
  EXPECT_EQ(outstring(nullptr, "\nsecond line\n"), 1);
  EXPECT_EQ(prnDLL.builder->JobText(), "\n.f Quorvin 12\n" + kept + "\nsecond line\n");
  EXPECT_EQ(outstring(nullptr, "START"), 1);
  EXPECT_EQ(prnDLL.builder->JobText(), "\n.f Quorvin 12\n") << "a new stream";
}

}  // namespace
