// The move display commands: the texts of forward moves and take-backs, and
// their play on the current room's board (a board with the recording
// renderer): a table of known moves, every move of seeded random games shown
// forwards then backwards against the chess library's own board, no
// sliding when asked, and commands that do not fit the board.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "board_arrows.h"
#include "board_test_support.h"
#include "chess_move.h"
#include "environment.h"
#include "room_record.h"

namespace {

using boardtest::BoardFixture;
using boardtest::Position;
using boardtest::RecordingDisplayBoard;
using boardtest::Sq;

// Adds two helpers to the board fixture: a lookup of legal moves by square names, and a comparison
// of the shown board with a position from the chess library. The tests keep a library position and
// the shown board side by side and expect both to agree after each display.
class MoveDisplayTest : public BoardFixture {
 protected:
  // The legal move from-to (with that promotion kind) in the position.
  static CHESSMOVE LegalMove(const Board88Type& board, std::uint8_t side, const char* from, const char* to,
                             int promotion = 0) {
    CHESSMOVE list[kMoveListCapacity];
    std::uint16_t count = 0;
    eGenerateOnlyLegalMoves(board, list, count, side);
    for (int i = 0; i < count; ++i) {
      // Promotions of one pawn share their from and to squares, so the kind bits must match as
      // well: e7 to e8 with promotion 1 is the move whose text ends in DWQe8. For other moves the
      // promotion argument is ignored.
      const bool promotes = (list[i].flags & moveflags::kPromotion) != 0;
      if (list[i].from == Sq(from) && list[i].to == Sq(to) &&
          (!promotes || (list[i].flags & moveflags::kPromotionKindMask) == promotion))
        return list[i];
    }
    // ADD_FAILURE does not stop the test, so a zeroed move is still returned to the caller.
    ADD_FAILURE() << "no move " << from << to;
    return CHESSMOVE{};
  }
  // The board shows the same pieces as the position.
  void ExpectBoardShows(const Board88Type& position, const std::string& where) {
    for (int square = 0; square < 128; ++square) {
      // Squares are numbered row * 16 + file, so a set 0x08 or 0x80 bit means a file or row past
      // the eighth.
      if ((square & 0x88) != 0) continue;
      // An empty cell is 0 in the position but 255 in the board's answer.
      const unsigned char expected = position[square] != 0 ? position[square] : 255;
      ASSERT_EQ(board_->GetPieceOnSquare(static_cast<unsigned char>(square)), expected) << where << " square " << square;
    }
  }
};

TEST_F(MoveDisplayTest, KnownMovesGiveTheirTextsBothWays) {
  struct Case {
    const char* fen;
    const char* from;
    const char* to;
    int promotion;
    // Knights take the long leg first, so e4 to c5 turns at c4. An ordinary capture needs no
    // removal, but en passant clears e5 because the taken pawn is not on the target square.
    const char* forward;
    // Steps run in reverse order: the rook returns before the king, the pawn replaces the queen
    // before sliding back, and a captured rook reappears only once d8 is vacated.
    const char* backward;
  } cases[] = {
      {"", "e2", "e4", 0, "Se2e4", "Se4e2"},
      {"", "g1", "f3", 0, "Kg1g3f3", "Kf3g3g1"},
      {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "e1", "g1", 0, "Se1g1Sh1f1", "Sf1h1Sg1e1"},
      {"r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1", "e8", "c8", 0, "Se8c8Sa8d8", "Sd8a8Sc8e8"},
      {"k7/4P3/8/8/8/8/8/4K3 w - - 0 1", "e7", "e8", 1, "Se7e8DWQe8", "DWPe8Se8e7"},
      {"3rk3/4P3/8/8/8/8/8/4K3 w - - 0 1", "e7", "d8", 1, "Se7d8DWQd8", "DWPd8Sd8e7DBRd8"},
      {"4k3/8/8/3Pp3/8/8/8/4K3 w - e6 0 1", "d5", "e6", 0, "Sd5e6D--e5", "DBPe5Se6d5"},
      {"4k3/8/8/3p4/4N3/8/8/4K3 w - - 0 1", "e4", "d6", 0, "Ke4e6d6", "Kd6e6e4"},
      {"4k3/8/8/3p4/4N3/8/8/4K3 w - - 0 1", "e4", "c5", 0, "Ke4c4c5", "Kc5c4e4"},
  };
  for (const Case& c : cases) {
    std::uint8_t side = 0;
    Board88Type board = Position(c.fen, &side);
    // eMakeMove changes the position in place, so the start is kept for setting up the shown board
    // and for the final comparison.
    const Board88Type before = board;
    CHESSMOVE move = LegalMove(board, side, c.from, c.to, c.promotion);
    // The captured piece has to be stored in the move, since the take-back is built from it later,
    // as in DBRd8.
    move.capturedPiece = eMakeMove(move, board);
    board_->SetupBoard(before.cell);
    char text[kMoveDisplayTextSize] = {};
    // The position handed over is the one the display leads to: after the move going forwards,
    // before it going back. The side is the mover's in both directions.
    ASSERT_EQ(DisplayMove(&move, board.cell, side, 0, 0, text), 1) << c.forward;
    EXPECT_STREQ(text, c.forward);
    ExpectBoardShows(board, c.forward);
    eUnMakeMove(move, board);
    ASSERT_EQ(DisplayMove(&move, board.cell, side, 0, 1, text), 1) << c.backward;
    EXPECT_STREQ(text, c.backward);
    ExpectBoardShows(before, c.backward);
  }
}

TEST_F(MoveDisplayTest, RandomGamesShownForwardsThenBackwardsMatchTheBoard) {
  // With a fixed seed the generator gives the same numbers on every run, so a failing game number
  // can be reproduced.
  std::mt19937 random(111);
  for (int game = 0; game < 200; ++game) {
    Board88Type board = Position("");
    std::uint8_t side = board88::kWhite;
    board_->SetupBoard(board.cell);
    std::vector<CHESSMOVE> played;
    std::vector<std::uint8_t> movers;
    for (int ply = 0; ply < 60; ++ply) {
      CHESSMOVE list[kMoveListCapacity];
      std::uint16_t count = 0;
      eGenerateOnlyLegalMoves(board, list, count, side);
      // Mate or stalemate ends the game early, and leaving here also keeps the modulo below from
      // dividing by zero.
      if (count == 0) break;
      CHESSMOVE move = list[random() % count];
      move.capturedPiece = eMakeMove(move, board);
      ASSERT_EQ(DisplayMove(&move, board.cell, side, 1, 0, nullptr), 1);
      played.push_back(move);
      movers.push_back(side);
      // Exclusive-or with 0x30 swaps 0x10 and 0x20.
      side ^= 0x30;
    }
    ExpectBoardShows(board, "game " + std::to_string(game) + " forwards");
    // The index is unsigned, so it is tested before it is decremented: the body sees size - 1 down
    // to 0, and nothing if no move was played.
    for (std::size_t i = played.size(); i-- > 0;) {
      eUnMakeMove(played[i], board);
      ASSERT_EQ(DisplayMove(&played[i], board.cell, movers[i], 1, 1, nullptr), 1);
    }
    ExpectBoardShows(board, "game " + std::to_string(game) + " backwards");
  }
}

TEST_F(MoveDisplayTest, NoSlideNeverSlidesAndBadCommandsStop) {
  std::uint8_t side = 0;
  Board88Type board = Position("", &side);
  board_->SetupBoard(board.cell);
  CHESSMOVE move = LegalMove(board, side, "g1", "f3");
  move.capturedPiece = eMakeMove(move, board);
  // Clearing after the setup keeps the calls made by SetupBoard out of the count.
  Calls().clear();
  ASSERT_EQ(DisplayMove(&move, board.cell, side, 1, 0, nullptr), 1);
  EXPECT_EQ(RecordingDisplayBoard::Count("SlidePiece"), 0);
  // The first display has already put the knight on f3, so the start position is set up again
  // before the same move is shown with sliding.
  board_->SetupBoard(Position("").cell);
  Calls().clear();
  ASSERT_EQ(DisplayMove(&move, board.cell, side, 0, 0, nullptr), 1);
  EXPECT_EQ(RecordingDisplayBoard::Count("SlidePiece"), 2) << "a knight slides along both legs";

  board_->ClearBoard();
  EXPECT_EQ(DisplayMove(&move, board.cell, side, 0, 0, nullptr), 0) << "the from square is empty";
  EXPECT_EQ(board_->GetPieceOnSquare(Sq("f3")), 255) << "the board is left as it was";
  EXPECT_EQ(DisplayMove(nullptr, board.cell, side, 0, 0, nullptr), -1);
  EXPECT_EQ(DisplayMove(&move, nullptr, side, 0, 0, nullptr), -1);
  EXPECT_EQ(GetMoveDisplayCmd(nullptr, 0x14, 0, nullptr), nullptr);
  // A board that does not hold the move's pieces (a knight where the king
  // castled from) still gives a text within its 16 bytes.
  CHESSMOVE castling{};
  castling.from = Sq("e1");
  castling.to = Sq("g1");
  castling.flags = moveflags::kCastleKingSide;
  // The 8 spare bytes let a text that is slightly too long show up as a mismatch instead of
  // running past the array.
  char text[kMoveDisplayTextSize + 8] = {};
  GetTakebackDisplayCmd(&castling, 0x14, 0x22, text);
  // Three commands of 5 characters make 15, and the terminator fills the sixteenth byte.
  EXPECT_STREQ(text, "Sf1h1Sg1e1DBRg1");
  // In turn: an unknown colour letter, a slide without its target, a square off the board, and a
  // removal without its square.
  for (const char* bad : {"DXQe4", "Se2", "Si9e4", "D--"})
    EXPECT_EQ(PlayMoveDisplayCmd(board_.get(), bad, true), 0) << bad;
  EXPECT_EQ(PlayMoveDisplayCmd(board_.get(), "xEa1a2Gb1b2", true), 1) << "reserved and stray characters are skipped";
  // This comes last because DisplayMove finds the board through this pointer, while
  // PlayMoveDisplayCmd above is given its board directly.
  pAppEnv = nullptr;
  EXPECT_EQ(DisplayMove(&move, board.cell, side, 0, 0, nullptr), 0) << "no current board";
}

}  // namespace
