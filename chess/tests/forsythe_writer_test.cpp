// The FEN writer: what the reader reads it writes back, the fields it cannot
// know, other piece letters, and boards whose en-passant cell names no pawn.
#include "forsythe_writer.h"

#include <gtest/gtest.h>

#include <string>

#include "chess_rules_test_support.h"
#include "move_notation.h"

namespace {

using namespace board88;

// Side and move number are passed separately because the board alone does not give them. The
// half-move clock is not passed either, and the cases carry 0 there, so each string can come back
// unchanged.
TEST(ForsytheWriter, WritesBackWhatTheReaderRead) {
  const char* const cases[] = {
      "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
      "rnbqkbnr/pppp1ppp/8/4p3/4P3/8/PPPP1PPP/RNBQKBNR w KQkq e6 0 2",
      "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1",
      "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w Kq - 0 1",
      "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 37",
      "4k3/8/8/8/8/8/8/4K3 b - - 0 120",
      "8/8/8/8/8/8/8/8 w - - 0 1",
  };
  for (const char* fen : cases) {
    const TestPosition position = positionFromFen(fen);
    EXPECT_EQ(eBoardToForsythe(position.board, position.side, position.moveNumber), fen);
  }
}

// The caller supplies the move number, here 2 and then 3. A full FEN would show clock 1 after
// h8g8, a rook move without capture, yet the expected text keeps 0. That move also drops d3 and
// Black's "k" right.
TEST(ForsytheWriter, AfterMovesTheClockIsZeroAndTheEnPassantSquareIsThePassedOne) {
  TestPosition position = positionFromFen("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
  playMoves(position, {"g1f3", "g8f6", "d2d4"});
  EXPECT_EQ(eBoardToForsythe(position.board, position.side, 2),
            "rnbqkb1r/pppppppp/5n2/8/3P4/5N2/PPP1PPPP/RNBQKB1R b KQkq d3 0 2");
  playMoves(position, {"h8g8"});
  EXPECT_EQ(eBoardToForsythe(position.board, position.side, 3),
            "rnbqkbr1/pppppppp/5n2/8/3P4/5N2/PPP1PPPP/RNBQKB1R w KQq - 0 3");
}

TEST(ForsytheWriter, PieceLettersOfAnotherLanguage) {
  const TestPosition position = positionFromFen("r3k2r/8/8/8/8/8/8/R3KN1R w KQkq - 0 1");
  // Just the placement field changes letters (r to t, n to s); the castling rights stay KQkq.
  EXPECT_EQ(eBoardToForsythe(position.board, position.side, 1, ePieceLabelLanguage[kGerman]),
            "t3k2t/8/8/8/8/8/8/T3KS1T w KQkq - 0 1");
  EXPECT_EQ(eBoardToForsythe(position.board, position.side, 1, nullptr), "r3k2r/8/8/8/8/8/8/R3KN1R w KQkq - 0 1");
}

TEST(ForsytheWriter, AnEnPassantCellWithoutItsPawnWritesNoSquare) {
  TestPosition position = positionFromFen("4k3/8/8/8/4P3/8/8/4K3 b - e3 0 1");
  // The cell holds the square of the pawn that made the double step, e4 here, while the FEN names
  // the passed square e3.
  position.board[kEnPassantCell] = static_cast<std::uint8_t>(squareFromName("d4"));  // empty
  EXPECT_EQ(eBoardToForsythe(position.board, position.side, 1), "4k3/8/8/8/4P3/8/8/4K3 b - - 0 1");
  // On a 0x88 board, 0x7F & 0x88 is 0x08, not zero, so the index has no square to look up.
  position.board[kEnPassantCell] = 0x7F;  // off the board
  EXPECT_EQ(eBoardToForsythe(position.board, position.side, 1), "4k3/8/8/8/4P3/8/8/4K3 b - - 0 1");
}

}  // namespace
