// Moves made on the 2D board as a user makes them: the pointer pressed on
// a piece, moved in five steps and released over another square (and two
// clicks), through the X server's test extension, with the window's
// messages pumped until the game has the move; then what the server shows
// of the board is read back and compared with the renderer's picture.
#include <gtest/gtest.h>

#include "on_screen_board.h"

namespace {

using BoardDragProgramTest = boarddisplay::OnScreenBoard;

TEST_F(BoardDragProgramTest, DraggedAndClickedMovesReachTheGameAndTheScreen) {
  const struct {
    const char* what;
    unsigned char from;
    unsigned char to;
    bool twoClicks;
    bool flipped;
  } moves[] = {
      {"e2-e4 dragged", 0x64, 0x44, false, false},
      {"e7-e5 dragged on the turned board", 0x14, 0x34, false, true},
      {"Ng1-f3 in two clicks", 0x76, 0x55, true, false},
  };
  ExpectShownAsDrawn("the initial position");
  for (const auto& move : moves) {
    rendered_->Apply(std::string("black_on_bottom=") + (move.flipped ? "1" : "0"));
    Board().GetSettings()->twoClickMoves = move.twoClicks ? 1 : 0;
    Board().UpdateBoard();
    const unsigned char piece = game_->board[move.from];
    if (move.twoClicks) {
      Click(move.from);
      Pump([] { return false; }, std::chrono::milliseconds(100));
      Click(move.to);
    } else {
      Drag(move.from, move.to);
    }
    ASSERT_TRUE(Pump([&] { return game_->board[move.to] == piece && game_->board[move.from] == 0; }))
        << move.what << ": the game did not get the move";
    EXPECT_EQ(Board().GetPieceOnSquare(move.to), piece) << move.what;
    EXPECT_EQ(Board().GetPieceOnSquare(move.from), 255) << move.what;
    ExpectShownAsDrawn(move.what);
  }
}

TEST_F(BoardDragProgramTest, AnIllegalDropReturnsThePiece) {
  Drag(0x64, 0x34);  // e2-e5
  Pump([] { return false; }, std::chrono::milliseconds(300));
  EXPECT_EQ(game_->board[0x64], 0x15) << "the pawn stays in the game";
  EXPECT_EQ(Board().GetPieceOnSquare(0x64), 0x15) << "and on the board";
  EXPECT_EQ(Board().GetPieceOnSquare(0x34), 255);
  EXPECT_EQ(services_.panes.count(0), 1u) << "the status pane explains";
  ExpectShownAsDrawn("after the illegal drop");
}

}  // namespace
