// Moves made on the 2D board as a user makes them: the pointer pressed on
// a piece, moved in five steps and released over another square (and two
// clicks), through the X server's test extension, with the window's
// messages pumped until the game has the move; then what the server shows
// of the board is read back and compared with the renderer's picture.
#include <gtest/gtest.h>

#include "game_moves.h"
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

// Quick entry: one click on a square that a single legal move reaches (or
// leaves) plays that move; a square several moves reach plays nothing.
TEST_F(BoardDragProgramTest, QuickEntryPlaysTheOnlyMoveOfAClickedSquare) {
  Board().GetSettings()->quickEntry = 1;
  const struct {
    const char* what;
    unsigned char clicked;
    unsigned char from;  // the move played, 0xFF none
    unsigned char to;
    bool flipped;
  } clicks[] = {
      {"e4: only e2-e4 reaches it", 0x44, 0x64, 0x44, false},
      {"c5: only c7-c5 reaches it", 0x32, 0x12, 0x32, false},
      {"f3: three moves reach it", 0x55, 0xFF, 0xFF, false},
      {"g3 on the turned board: only g2-g3", 0x56, 0x66, 0x56, true},
  };
  for (const auto& click : clicks) {
    rendered_->Apply(std::string("black_on_bottom=") + (click.flipped ? "1" : "0"));
    Board().UpdateBoard();
    Pump([] { return false; }, std::chrono::milliseconds(100));
    const int before = gameMoveCurrentIndex(game_);
    const unsigned char piece = click.from != 0xFF ? game_->board[click.from] : 0;
    Click(click.clicked);
    if (click.from == 0xFF) {
      Pump([] { return false; }, std::chrono::milliseconds(400));
      EXPECT_EQ(gameMoveCurrentIndex(game_), before) << click.what;
      ExpectShownAsDrawn(click.what);
      continue;
    }
    ASSERT_TRUE(Pump([&] { return gameMoveCurrentIndex(game_) == before + 1; })) << click.what << ": not played";
    EXPECT_EQ(game_->board[click.to], piece) << click.what;
    EXPECT_EQ(game_->board[click.from], 0) << click.what;
    EXPECT_EQ(Board().GetPieceOnSquare(click.to), piece) << click.what;
    ExpectShownAsDrawn(click.what);
  }
}

}  // namespace
