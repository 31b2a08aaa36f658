// chess.js's games played with the mouse on the 2D board as a user plays
// them: each move is dragged from square to square through the X server's
// test extension (press, five moves, release) on the board window shown on
// the X display, promotions answered with chess.js's piece; after every
// move the game's position must equal chess.js's, and after every game
// the screen must show what the renderer drew. Odd games are played on the
// turned board. Ten games of at most 30 plies start twice from each of
// the five starting positions, once on each side of the board, and still
// meet promotions, castling and en passant.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "board_window.h"
#include "board_window_standins.h"
#include "chessjs_games_support.h"
#include "forsythe_writer.h"
#include "game_moves.h"
#include "on_screen_board.h"
#include "promotion_answers.h"

namespace {

using chessjsgames::DraggedGame;
using chessjsgames::DraggedMove;
using chessjsgames::FirstFields;
using chessjsgames::PromotionKind;
using promotionanswers::AnswerPromotionsWith;


class DraggedGamesProgramTest : public boarddisplay::OnScreenBoard {
 protected:
  void Start(const std::string& fen, bool turned) {
    rendered_->Apply(std::string("black_on_bottom=") + (turned ? "1" : "0"));
    game_ = games_.keep(gametext::gameFromFen(fen));
    ASSERT_NE(game_, nullptr);
    setCurrentGame(game_);
    SendMessageA(Board().GetBoardWindow(), kGameChangedMessage, gamechange::kResumed, reinterpret_cast<LPARAM>(game_));
    Board().UpdateBoard();
  }
  std::string GameFen() { return eBoardToForsythe(game_->board, game_->side, 1); }
};

TEST_F(DraggedGamesProgramTest, ChessJsGamesDraggedSquareToSquareArePlayed) {
  // chess.js's games: 10 of at most 30 plies, their moves by squares.
  const std::vector<DraggedGame> games = chessjsgames::DraggedGames("dragged_moves", "10 112 30 squares");
  ASSERT_EQ(games.size(), 10u);
  int promotions = 0, castlings = 0, enPassants = 0;
  for (std::size_t index = 0; index < games.size(); ++index) {
    const DraggedGame& game = games[index];
    Start(game.start, index % 2 == 1);
    ASSERT_EQ(FirstFields(GameFen()), FirstFields(game.start)) << "game " << index + 1;
    for (const DraggedMove& move : game.moves) {
      const std::string where = "game " + std::to_string(index + 1) + " (" + game.start + ") " + move.from + "-" +
                                move.to;
      AnswerPromotionsWith(PromotionKind(move.promotion));
      const int before = gameMoveCurrentIndex(game_);
      boarddisplay::QuickDrag(display_, Screen(chessjsgames::SquareOf(move.from)), Screen(chessjsgames::SquareOf(move.to)));
      ASSERT_TRUE(Pump([&] { return gameMoveCurrentIndex(game_) == before + 1; })) << where << ": not played";
      ASSERT_EQ(FirstFields(GameFen()), FirstFields(move.fen)) << where;
      promotions += move.flags.find('p') != std::string::npos ? 1 : 0;
      castlings += move.flags.find_first_of("kq") != std::string::npos ? 1 : 0;
      enPassants += move.flags.find('e') != std::string::npos ? 1 : 0;
    }
    ExpectShownAsDrawn(("after game " + std::to_string(index + 1)).c_str());
  }
  promotionanswers::AskThroughTheDialog();
  EXPECT_GT(promotions, 0) << "the games meet promotions";
  EXPECT_GT(castlings, 0) << "the games meet castling";
  EXPECT_GT(enPassants, 0) << "the games meet en passant";
}

}  // namespace
