/*
 * Renders positions as chess-font text and checks glyph codes, line ends and termination, then
 * checks the in-place conversion of diagrams written in an older font. diagram turns a FEN into
 * the text and bytes spells expected text as character codes. olderInitialDiagram derives its
 * input from the current diagram, so both fonts are compared over the same position.
 */
#include <gtest/gtest.h>

#include <string>

#include "chess_font_diagrams.h"
#include "chess_rules_test_support.h"

using namespace board88;

namespace {

std::string diagram(const char* fen) {
  // The buffer has to hold 8 lines of 8 glyphs plus CR LF, 80 characters, and the terminator,
  // which a test below reads at index 80.
  char out[kChessFontBoardSize];
  return eChessFontBoardStr(positionFromFen(fen).board, out, sizeof out);
}

// The codes are int because a value such as 0xA7 does not fit a signed char and would be a
// narrowing error in a braced list of char.
std::string bytes(std::initializer_list<int> codes) {
  std::string text;
  for (int code : codes) text += static_cast<char>(code);
  return text;
}

TEST(ChessFontDiagrams, InitialPositionLineByLine) {
  const std::string text = diagram("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
  ASSERT_EQ(text.size(), 80u);
  // a8 is a light square.
  EXPECT_EQ(text.substr(0, 10), bytes({0xA7, 0x98, 0x9E, 0xAF, 0xB3, 0xB9, 0x97, 0xA8, '\r', '\n'}));
  // A line takes 10 characters, so row r starts at 10 * r; offset 60 is row 6, rank 2. The two
  // codes alternate with the colour of the square.
  EXPECT_EQ(text.substr(10, 10), bytes({0x83, 0x9F, 0x83, 0x9F, 0x83, 0x9F, 0x83, 0x9F, '\r', '\n'}));
  EXPECT_EQ(text.substr(20, 10), bytes({0x80, 0xB7, 0x80, 0xB7, 0x80, 0xB7, 0x80, 0xB7, '\r', '\n'}));
  EXPECT_EQ(text.substr(30, 10), bytes({0xB7, 0x80, 0xB7, 0x80, 0xB7, 0x80, 0xB7, 0x80, '\r', '\n'}));
  EXPECT_EQ(text.substr(60, 10), bytes({0xFD, 0xFF, 0xFD, 0xFF, 0xFD, 0xFF, 0xFD, 0xFF, '\r', '\n'}));
  EXPECT_EQ(text.substr(70, 10), bytes({0xA6, 0x95, 0xB8, 0xAA, 0xB2, 0x9B, 0x96, 0xA4, '\r', '\n'}));
}

TEST(ChessFontDiagrams, CellThatHoldsNoPieceEndsTheText) {
  Board88Type board = positionFromFen("4k3/8/8/8/8/8/8/4K3 w - - 0 1").board;
  board[squareAt(0, 2)] = 0x16;  // a white piece of no kind
  char out[kChessFontBoardSize];
  eChessFontBoardStr(board, out, sizeof out);
  // The NUL written for c8 ends the string after a8 and b8, while index 3, d8, still gets its
  // glyph.
  EXPECT_EQ(std::string(out), bytes({0x80, 0xB7}));
  EXPECT_EQ(static_cast<unsigned char>(out[3]), 0xB7);  // the rest is still written
  EXPECT_EQ(out[80], '\0');
}

TEST(ChessFontDiagrams, ShortBufferIsCutAndTerminated) {
  // Five bytes hold four glyphs and the terminator, so the king on e8, the fifth square, is
  // already cut off.
  char out[5];
  eChessFontBoardStr(positionFromFen("4k3/8/8/8/8/8/8/4K3 w - - 0 1").board, out, sizeof out);
  EXPECT_EQ(std::string(out), bytes({0x80, 0xB7, 0x80, 0xB7}));
}

// The initial position in the older font: only pawns, white bishops on dark
// squares and the empty squares have other codes.
std::string olderInitialDiagram() {
  std::string text = diagram("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
  for (char& c : text) {
    // Without the cast a signed char holding 0x80 would be -128 and match no case.
    switch (static_cast<unsigned char>(c)) {
      case 0x80: c = static_cast<char>(0x8F); break;
      case 0xB7: c = static_cast<char>(0x90); break;
      case 0xFD: c = static_cast<char>(0x91); break;
      case 0xFF: c = static_cast<char>(0x92); break;
      case 0x9F: c = static_cast<char>(0x93); break;
      case 0x83: c = static_cast<char>(0x94); break;
      case 0xB8: c = static_cast<char>(0x9D); break;
      default: break;
    }
  }
  return text;
}

TEST(ChessFontDiagrams, OneOlderDiagramIsConverted) {
  const std::string current = diagram("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
  std::string annotation = "Start:\r\n" + olderInitialDiagram() + "White to move.";
  // The conversion works in the string's own buffer and swaps code for code, so the length and the
  // text around the diagram must stay the same.
  eMaybeCorrectOldChessFontInAnnotation(annotation.data());
  EXPECT_EQ(annotation, "Start:\r\n" + current + "White to move.");
}

TEST(ChessFontDiagrams, TwoOlderDiagramsStayAsTheyAre) {
  const std::string twice = olderInitialDiagram() + olderInitialDiagram();
  std::string annotation = twice;
  eMaybeCorrectOldChessFontInAnnotation(annotation.data());
  EXPECT_EQ(annotation, twice);
}

TEST(ChessFontDiagrams, CurrentDiagramsAndPlainTextStayAsTheyAre) {
  const std::string current = diagram("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
  std::string annotation = current;
  eMaybeCorrectOldChessFontInAnnotation(annotation.data());
  EXPECT_EQ(annotation, current);
  std::string plain = "A quiet move.";
  eMaybeCorrectOldChessFontInAnnotation(plain.data());
  EXPECT_EQ(plain, "A quiet move.");
}

}  // namespace
