// Text move lists: the ASCII diagram, the three layouts of a small annotated
// game as golden texts, wrapping and breaking of long annotations, lists
// past the clipboard's limit, the size estimate, and the result a last
// comment names.
#include "text_move_list.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "game_info.h"
#include "game_text_test_support.h"
#include "move_notation.h"
#include "pgn_export.h"

namespace {

using gametext::gameFromFen;
using gametext::play;

// The lines of a CR LF text, without their ends; fails on a lone CR or LF.
std::vector<std::string> crlfLines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  // Each pass ends just behind a CR LF. "a\r\nb" gives the line "a" and leaves start at 3 while
  // the size is 4, so the check below fails; an empty text gives no lines and passes.
  for (std::size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2)
    lines.push_back(text.substr(start, end - start));
  EXPECT_EQ(start, text.size()) << "text after the last line end";
  // The lines were cut at CR LF pairs, so a CR or LF still inside one stood alone.
  for (const std::string& line : lines) EXPECT_EQ(line.find_first_of("\r\n"), std::string::npos) << line;
  return lines;
}

class TextMoveList : public gametest::ServicesTest {
 protected:
  // The expected texts use short algebraic moves such as "Nf3", so the notation is fixed before
  // each test.
  void SetUp() override { services.notationKind = kShortAlgebraic; }

  tag_GAME* newGame(const std::vector<std::string>& moves = {}) {
    tag_GAME* game = games_.keep(gameFromFen(""));
    gametext::setTags(game, {"Club", "Paris", "3-5-2006", "2", "Anna", "Ben"});
    EXPECT_TRUE(play(game, moves));
    return game;
  }

  // 1.e4 (commented) e5 2.Nf3 Nc6 (commented) 3.Bb5, won by White, with a
  // comment on the game.
  tag_GAME* annotatedGame() {
    tag_GAME* game = newGame({"e2e4"});
    // The comment goes to the move played last, so it has to be added before the next moves are
    // played.
    MVaddAnno(gameMoveGetLast(game), "The king's pawn opening, the most popular first move of all", 0);
    play(game, {"e7e5", "g1f3", "b8c6"});
    MVaddAnno(gameMoveGetLast(game), "Defends e5.", 0);
    play(game, {"f1b5"});
    setGameInfoAnnotation(game, "A short game.");
    // 11 is a win for White and is printed as "1-0", in the header as well as after the last move.
    game->result = 11;
    return game;
  }

  // tabs and pgn choose the layout: 0, 0 gives columns with blanks, 1, 0 columns with tabs, and
  // pgn 1 the PGN-like text.
  std::string list(tag_GAME* game, int tabs, int pgn, int annotation = 0) {
    std::string text;
    EXPECT_TRUE(GenerateASCIIMoveList(game, text, tabs, pgn, annotation));
    return text;
  }

 private:
  gametext::OwnedGames games_;
};

// The Result line fits annotatedGame, whose result is 11; the other tags are those set by newGame.
const char kHeader[] =
    "[Event \"Club\"]\r\n"
    "[Site \"Paris\"]\r\n"
    "[Date \"3-5-2006\"]\r\n"
    "[Round \"2\"]\r\n"
    "[White \"Anna\"]\r\n"
    "[Black \"Ben\"]\r\n"
    "[Result \"1-0\"]\r\n";

// A comment on White's move splits the row: "..." fills Black's column, and e5 follows in a row of
// its own with "..." in White's. The comment on Nc6 comes after both moves and needs no split. The
// result takes Black's place after 3. Bb5.
TEST_F(TextMoveList, ColumnsWithBlanks) {
  EXPECT_EQ(list(annotatedGame(), 0, 0),
            std::string(kHeader) +
                ";A short game.\r\n"
                "\r\n"
                "  1. e4             ...           ;The king's pawn opening, the most \r\n"
                "                                   ;popular first move of all\r\n"
                "     ...            e5            \r\n"
                "  2. Nf3            Nc6           ;Defends e5.\r\n"
                "  3. Bb5             1-0\r\n"
                "\r\n");
}

// Three tabs lead to the comment column, past the number and the two moves, so a continued comment
// starts with three tabs and its own ";".
TEST_F(TextMoveList, ColumnsWithTabs) {
  EXPECT_EQ(list(annotatedGame(), 1, 0),
            std::string(kHeader) +
                ";A short game.\r\n"
                "\r\n"
                "1.\te4\t...\t;The king's pawn opening, the most \r\n"
                "\t\t\t;popular first move of all\r\n"
                "\t...\te5\t\r\n"
                "2.\tNf3\tNc6\t;Defends e5.\r\n"
                "3.\tBb5\t 1-0\r\n"
                "\r\n");
}

// After a comment on White's move the number is repeated as "1..." before Black's reply. Where a
// comment wraps, the blank at the break is dropped, while the column layouts keep it at the line's
// end.
TEST_F(TextMoveList, PGNLikeLayout) {
  tag_GAME* game = annotatedGame();
  EXPECT_EQ(list(game, 1, 1),
            std::string(kHeader) +
                "\r\n"
                "{A short game.}\r\n"
                "1. e4 {The king's pawn opening, the most\r\n"
                "popular first move of all}\r\n"
                "1... e5\r\n"
                "2. Nf3 Nc6 {Defends e5.}\r\n"
                "3. Bb5  1-0\r\n"
                "\r\n");
  EXPECT_STREQ(getGameInfoTitle(game), "Anna vs. Ben, Paris 3-5-2006");
}

TEST_F(TextMoveList, WithoutAnnotationsThereAreNoFillers) {
  // Without comments nothing splits a row, so e4 and e5 stand side by side; the comment on the
  // game is left out too.
  const std::string text = list(annotatedGame(), 0, 0, kAnnotationNone);
  EXPECT_EQ(text.find("..."), std::string::npos);
  EXPECT_EQ(text.find(';'), std::string::npos);
  EXPECT_NE(text.find("  1. e4             e5            \r\n  2. Nf3"), std::string::npos) << text;
}

TEST_F(TextMoveList, PGNLikeLinesNeitherStartNorEndWithABlank) {
  tag_GAME* game = newGame({"e2e4"});
  MVaddAnno(gameMoveGetLast(game), " spaced \t\r\n  out\ttext with {braces} \n", 0);
  play(game, {"e7e5"});
  // A comment of nothing but a line end still gets its pair of braces, hence the counts of 2
  // below.
  MVaddAnno(gameMoveGetLast(game), "\r", 0);
  std::strcpy(game->white.name, "Anna \"the rook\"");
  const std::string text = list(game, 1, 1);
  EXPECT_EQ(text.find('\t'), std::string::npos);
  for (const std::string& line : crlfLines(text))
    EXPECT_TRUE(line.empty() || (line.front() != ' ' && line.back() != ' ')) << "[" << line << "]";
  // A PGN comment ends at the first "}", so braces inside the text become parentheses. In the same
  // way, quotes in a tag value get a backslash.
  EXPECT_NE(text.find("(braces)"), std::string::npos) << text;
  EXPECT_EQ(std::count(text.begin(), text.end(), '{'), 2);
  EXPECT_EQ(std::count(text.begin(), text.end(), '}'), 2);
  EXPECT_NE(text.find("[White \"Anna \\\"the rook\\\"\"]"), std::string::npos) << text;
}

TEST_F(TextMoveList, ALongWordIsBrokenWithAHyphen) {
  tag_GAME* game = newGame({"e2e4"});
  const std::string word(100, 'w');
  MVaddAnno(gameMoveGetLast(game), ("see " + word + " end").c_str(), 0);
  const std::string text = list(game, 0, 0);
  const std::string indent(35, ' ');
  // The comment text has 44 characters a line, hyphen included: "see " + 39 + 1 in the first and
  // 43 + 1 in the second. The remaining 100 - 39 - 43 = 18 letters share the last line with "
  // end".
  EXPECT_NE(text.find("...           ;see " + std::string(39, 'w') + "-\r\n" + indent + ";" + std::string(43, 'w') +
                      "-\r\n" + indent + ";" + std::string(18, 'w') + " end\r\n"),
            std::string::npos)
      << text;
  std::string joined;
  for (const std::string& line : crlfLines(text)) {
    // The longest line is 35 blanks, ";", 43 letters and "-", which makes 80.
    EXPECT_LE(line.size(), 80u) << line;
    for (char c : line)
      if (c == 'w') joined += c;
  }
  EXPECT_EQ(joined, word);
}

TEST_F(TextMoveList, HugeAnnotationsStayBoundedInEveryLayout) {
  tag_GAME* game = newGame({"e2e4"});
  std::string huge(100000, 'x');
  // One word of 100000 characters offers no blank to break at; a control character and a closing
  // brace inside it must not upset the line lengths either.
  huge[5000] = '\x01';
  huge[7000] = '}';
  MVaddAnno(gameMoveGetLast(game), huge.c_str(), 0);
  setGameInfoAnnotation(game, huge.c_str());
  play(game, {"e7e5"});
  for (int layout = 0; layout < 3; ++layout) {
    // Layout 0 is columns with blanks, 1 columns with tabs and 2 the PGN-like text.
    const std::string text = list(game, layout == 1, layout == 2);
    // The game's own comment: ";", 79 characters and "-".
    for (const std::string& line : crlfLines(text)) EXPECT_LE(line.size(), 81u);
    // The last five characters are the open result "*" and two line ends, so the list runs on to
    // its end after the huge comments.
    EXPECT_EQ(text.substr(text.size() - 5), "*\r\n\r\n");
  }
}

TEST_F(TextMoveList, ListsPastTheClipboardLimitAreWrittenWhole) {
  tag_GAME* game = newGame();
  for (int i = 0; i < 100; ++i) {
    // Both knights go out and back, so the position recurs every four plies and all 100 moves are
    // legal.
    const std::vector<std::string> cycle = {"g1f3", "g8f6", "f3g1", "f6g8"};
    play(game, {cycle[i % 4]});
    MVaddAnno(gameMoveGetLast(game), std::string(1000, 'a' + i % 26).c_str(), 0);
  }
  const long estimate = SizeofMoveList(game, 0);
  EXPECT_GT(estimate, 65535);
  // The comments alone have 100 * 1000 characters. The estimate shows that the limit is passed,
  // but it is no buffer size for a list this long.
  EXPECT_LT(estimate, 100 * 1000);  // the counting stopped
  const std::string text = list(game, 0, 0);
  EXPECT_GT(text.size(), 100u * 1000u);
  EXPECT_EQ(text.substr(text.size() - 6), " *\r\n\r\n");
}

TEST_F(TextMoveList, SizeEstimate) {
  tag_GAME* plain = newGame({"e2e4", "e7e5", "g1f3"});
  // 40 for each move, 472 for the list and 4 for the comment on the game, counted even when there
  // is none: 120 + 472 + 4 = 596.
  EXPECT_EQ(SizeofMoveList(plain, 0), 3 * 40 + 472 + 4);
  tag_GAME* annotated = annotatedGame();
  std::string root, first, second;
  ASCIIRootMoveAnno(annotated, root, 1, 0);
  // The comment sizes come from the functions that format them, so the expected sum follows their
  // wrapping. Moves 1 and 4 are e4 and Nc6, the two with comments.
  ASCIIMoveAnno(gameMoveGetByIndex(annotated, 1), first, 1, 0, 0, 0, 0);
  ASCIIMoveAnno(gameMoveGetByIndex(annotated, 4), second, 4, 0, 0, 0, 0);
  EXPECT_EQ(root, "{A short game.}\r\n");
  EXPECT_EQ(SizeofMoveList(annotated, 0),
            static_cast<long>(5 * 40 + 472 + root.size() + 4 + first.size() + 4 + second.size() + 4));
  EXPECT_EQ(SizeofMoveList(nullptr, 0), -1);
}

TEST(ASCIIBoard, TheInitialPosition) {
  Board88Type board;
  eSetupInitialBoard(board);
  char text[kASCIIBoardSize];
  ASSERT_EQ(ASCIIFromBoard(&board, text), text);
  const std::string empty = "--  --  --  --  --  --  --  --  \r\n";
  // The size covers eight rows of 8 * 4 + 2 = 34 characters and the closing NUL, 273 in all, so
  // the NUL is compared too.
  EXPECT_EQ(std::string(text, kASCIIBoardSize),
            std::string("BR  BN  BB  BQ  BK  BB  BN  BR  \r\n"
                        "BP  BP  BP  BP  BP  BP  BP  BP  \r\n") +
                empty + empty + empty + empty +
                "WP  WP  WP  WP  WP  WP  WP  WP  \r\n"
                "WR  WN  WB  WQ  WK  WB  WN  WR  \r\n" + std::string(1, '\0'));
}

TEST(ASCIIBoard, ColourLettersStayWhileThePieceLettersFollowTheLanguage) {
  Board88Type board;
  eInitializeBoard(board);
  board[0x00] = 0x20 | 2;  // black rook a8
  board[0x01] = 0x10 | 3;  // white bishop b8
  // Both colour bits together, like none at all in the next square, give "?" as the colour letter,
  // while the piece letter is still printed.
  board[0x02] = 0x30 | 1;  // neither colour
  board[0x03] = 0x05;      // a pawn without colour
  eSetNotationLanguage(kGerman);
  char text[kASCIIBoardSize];
  ASCIIFromBoard(&board, text);
  // The language is a global setting, so it goes back to English before the checks and the tests
  // that follow.
  eSetNotationLanguage(kEnglish);
  EXPECT_EQ(std::string(text, 34), "BT  WL  ?D  ?B  --  --  --  --  \r\n");
  EXPECT_EQ(ASCIIFromBoard(nullptr, text), nullptr);
}

TEST_F(TextMoveList, TheResultALastCommentNames) {
  // The words may stand inside a longer text and in either case. "resigns" gives the win to the
  // other side, and a comment that names no result leaves the -1 set beforehand.
  const struct {
    const char* comment;
    int result;
  } cases[] = {
      {"1-0", 11},          {"and White wins", 11}, {"Black resigns.", 11},        {"0-1", 10},
      {"black wins", 10},   {"White resigns", 10},  {"1/2-1/2", 9},                {"Drawn by agreement", 9},
      {"a fine move", -1},  {"", -1},
  };
  for (const auto& c : cases) {
    tag_GAME* game = newGame({"e2e4", "e7e5", "g1f3"});
    MVaddAnno(gameMoveGetByIndex(game, 3), c.comment, 0);
    // The current move is put on the first ply, away from the commented third one; the conversion
    // must still read the last move's comment, and it leaves that move current.
    gameMoveSetByIndex(game, 1);
    game->result = -1;
    ConvertAnnotationToResult(game, game->moveList);
    EXPECT_EQ(game->result, c.result) << c.comment;
    EXPECT_EQ(gameMoveCurrentIndex(game), 3);
  }
  // With no moves there is no last comment to read, and the result stays as it was.
  tag_GAME* empty = newGame();
  empty->result = -1;
  ConvertAnnotationToResult(empty, empty->moveList);
  EXPECT_EQ(empty->result, -1);
}

}  // namespace
