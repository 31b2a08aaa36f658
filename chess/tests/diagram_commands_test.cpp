/*
 * Checks the text commands that the eDiagram builders write into a caller's buffer, and the
 * tracking behind them. A builder called with its tracking flag set marks its kind as active, and
 * eDiagramClearActive later turns the active kinds into clear commands. That tracking and the
 * notation language outlive a single call, so the fixture resets both around the tests.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

#include "chess_rules_test_support.h"
#include "diagram_commands.h"
#include "move_notation.h"

using namespace board88;

namespace {

class DiagramCommands : public testing::Test {
 protected:
  void SetUp() override { eDiagramResetState(); }
  void TearDown() override {
    eDiagramResetState();
    eSetNotationLanguage(kEnglish);
  }
  // The result is copied into a std::string, so the next builder may reuse out. With reset 0 the
  // active kinds stay set and a second call returns the same text; with 1 they are forgotten.
  std::string clearActive(int reset) { return eDiagramClearActive(reset, out, sizeof out); }
  char out[128];
};

TEST_F(DiagramCommands, EachBuilderWritesItsCommand) {
  const int e4 = squareFromName("e4");
  const int d5 = squareFromName("d5");
  // Columns and rows count from a8, so column 4 with rows 0 to 3 gives e8 down to e5. A reversed
  // range yields an empty list, and rows 6 to 12 stop at row 7, leaving a2a1.
  const struct {
    const char* expected;
    std::function<char*()> build;
  } cases[] = {
      {"{H:e4}", [&] { return eDiagramHighlightSquare(e4, 0, out, sizeof out); }},
      {"{H:e4d5}", [&] { return eDiagramHighlightSquareList("e4d5", 0, out, sizeof out); }},
      {"{H:e8e7e6e5}", [&] { return eDiagramHighlightCol(4, 0, 3, 0, out, sizeof out); }},
      {"{H:}", [&] { return eDiagramHighlightCol(4, 3, 0, 0, out, sizeof out); }},
      {"{H:a2a1}", [&] { return eDiagramHighlightCol(0, 6, 12, 0, out, sizeof out); }},
      {"{G:BNf6}", [&] { return eDiagramGhostPiece(kBlack | kKnight, squareFromName("f6"), 0, out, sizeof out); }},
      {"{P:WQe8}", [&] { return eDiagramShowPiece(kWhite | kQueen, squareFromName("e8"), out, sizeof out); }},
      {"{X:d5}", [&] { return eDiagramClearSquare(d5, 0, out, sizeof out); }},
      {"{A:We4d5}", [&] { return eDiagramArrow(e4, d5, kArrowWhite, 0, out, sizeof out); }},
      {"{A:\001e4d5}", [&] { return eDiagramArrow(e4, d5, kArrowOwnPieces, 0, out, sizeof out); }},
      {"{S:e4d5}", [&] { return eDiagramSlidePiece(e4, d5, out, sizeof out); }},
      {"{D:250}", [&] { return eDiagramDelay(250, out, sizeof out); }},
      {"{W:Delay200}", [&] { return eDiagramVoiceDelay(200, out, sizeof out); }},
  };
  for (const auto& c : cases) {
    // Old text in the buffer exposes a builder that appends or writes nothing.
    std::strcpy(out, "stale text");
    EXPECT_STREQ(c.build(), c.expected);
  }
}

TEST_F(DiagramCommands, PieceLettersAreEnglishInEveryLanguage) {
  eSetNotationLanguage(kFrench);
  EXPECT_STREQ(eDiagramGhostPiece(kBlack | kKnight, squareFromName("f6"), 1, out, sizeof out), "{G:BNf6}");
  EXPECT_STREQ(eDiagramShowPiece(kWhite | kBishop, squareFromName("c4"), out, sizeof out), "{P:WBc4}");
  EXPECT_EQ(eGetNotationLanguage(), kFrench);
  // The French labels must still be in place after the builders wrote English letters.
  EXPECT_STREQ(ePieceLabel, "RDTFCP");
}

TEST_F(DiagramCommands, ClearingWritesOnlyTheActiveKinds) {
  EXPECT_EQ(clearActive(1), "");
  eDiagramHighlightSquare(0, 1, out, sizeof out);
  EXPECT_EQ(clearActive(1), "{C}");
  EXPECT_EQ(clearActive(1), "");
  eDiagramGhostPiece(kWhite | kPawn, 0, 1, out, sizeof out);
  eDiagramArrow(0, 1, kArrowBlack, 1, out, sizeof out);
  eDiagramHighlightCol(0, 0, 7, 1, out, sizeof out);
  // The order is fixed: the highlight was made last, yet its {C} comes first.
  EXPECT_EQ(clearActive(0), "{C}{O}{R}");
  EXPECT_EQ(clearActive(1), "{C}{O}{R}");
  EXPECT_EQ(clearActive(1), "");
}

TEST_F(DiagramCommands, UntrackedCommandsNeedNoClearing) {
  eDiagramHighlightSquare(0, 0, out, sizeof out);
  eDiagramGhostPiece(kWhite | kPawn, 0, 0, out, sizeof out);
  eDiagramArrow(0, 1, kArrowBlack, 0, out, sizeof out);
  EXPECT_EQ(clearActive(1), "");
  eDiagramArrow(0, 1, kArrowBlack, 1, out, sizeof out);
  eDiagramResetState();
  EXPECT_EQ(clearActive(1), "");
}

TEST_F(DiagramCommands, CommandsAreCutToTheBuffer) {
  char small[6];
  std::memset(small, '#', sizeof small);
  // A size of 5 leaves room for four characters and the terminator, so small[5] must keep its '#'.
  eDiagramHighlightCol(0, 0, 7, 0, small, 5);
  EXPECT_STREQ(small, "{H:a");
  EXPECT_EQ(small[5], '#');
}

}  // namespace
