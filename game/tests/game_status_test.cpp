// The status judgements: mate, stalemate, repetition, the reversible-ply
// rules and mating material on small positions; the illegal-position bits
// of set-up boards; quick and typed move entry; results, texts and the
// status bar. Every judgement must leave board, side and tree cursor as it
// found them.
#include "game_status.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>
#include <vector>

#include "book_reader.h"
#include "game_text_test_support.h"
#include "move_tree.h"
#include "opening_book_file.h"
#include "personality.h"

namespace {

using gametext::gameFromFen;
using gametext::GameSnapshot;
using gametext::play;
using gametext::rawBoard;

// Fixture for the status tests: a test builds a game from FEN text and coordinate moves, asks for
// a judgement and often compares a snapshot taken before with one taken after. Room, board
// settings and status panes come from the services of RoomTest, installed for the length of each
// test. Games made through newGame belong to the fixture and are destroyed before those services
// go, because members of a derived class are destroyed before those of its base. StatusBar builds
// on the same helpers.
class GameStatus : public gametext::RoomTest {
 protected:
  // An empty FEN text gives the initial position. The game is handed to games_ before the moves
  // are played, so it is destroyed even when a move turns out illegal; a caller must not destroy
  // it again. An illegal move fails the test but still returns the game, with the moves before it
  // played.
  tag_GAME* newGame(const std::string& fen = "", const std::vector<std::string>& moves = {}) {
    tag_GAME* game = games_.keep(gameFromFen(fen));
    EXPECT_TRUE(play(game, moves));
    return game;
  }

  // Plays moves that neither capture nor move a pawn and never reach a
  // position twice (the first such move the generator lists).
  void playReversible(tag_GAME* game, int plies) {
    // The present position is entered first, so the walk can't return to it. Side to move is part
    // of the key, since the same placement with the other side to move is a different position.
    // The set lasts for one call only: positions of earlier calls are not excluded.
    std::set<std::pair<std::uint32_t, std::uint8_t>> seen = {{eRepeatSignature(game->board), game->side}};
    for (int ply = 0; ply < plies; ++ply) {
      bool played = false;
      for (CHESSMOVE move : gametest::legalMoves(game->board, game->side)) {
        // Captures and pawn moves would restart the reversible count that the callers are building
        // up.
        if ((move.flags & moveflags::kCapture) || (game->board[move.from] & board88::kKindMask) == board88::kPawn)
          continue;
        // The move is tried on copies of board and move, so the game is untouched if the position
        // proves old, and gameMoveAdd gets the move just as it was generated.
        Board88Type after = game->board;
        CHESSMOVE copy = move;
        eMakeMove(copy, after);
        // The exclusive or with 0x30 turns 0x10 into 0x20 and back, which gives the side to move
        // after the move. An insert that adds nothing means the position was seen, and the next
        // move in the list is tried.
        if (!seen.insert({eRepeatSignature(after), game->side ^ 0x30}).second) continue;
        // A failed ASSERT leaves only this helper, not the test that called it; the caller goes on
        // with fewer plies than it asked for.
        ASSERT_NE(gameMoveAdd(game, &move), nullptr);
        played = true;
        break;
      }
      ASSERT_TRUE(played) << "no new reversible move at ply " << ply;
    }
  }

 private:
  gametext::OwnedGames games_;
};

// Four plies that put both knights back with the same side to move. Each round therefore adds one
// occurrence of the position it began from: with the start counted, two rounds make the third.
const std::vector<std::string> kKnightsOutAndBack = {"g1f3", "g8f6", "f3g1", "f6g8"};

std::vector<std::string> repeated(const std::vector<std::string>& moves, int times) {
  std::vector<std::string> all;
  for (int i = 0; i < times; ++i) all.insert(all.end(), moves.begin(), moves.end());
  return all;
}

// The first list is taken by value, so the append changes a copy and the shared constants stay as
// they are.
std::vector<std::string> joined(std::vector<std::string> first, const std::vector<std::string>& second) {
  first.insert(first.end(), second.begin(), second.end());
  return first;
}

// One game and the number gameStatus must give for it. As the cases show, 0 is a game still going
// on, 1 White mated, 2 Black mated, 3 stalemate, 4 threefold repetition and 8 too little material;
// the 100-ply draw, 6, has its own test.
struct StatusCase {
  const char* name;
  const char* fen;
  std::vector<std::string> moves;
  int status;
};

// Most judgements are paired with a near miss. A threefold still counts after the quiet b1c3 but
// not after the capture e4d5, so only the current reversible stretch matters. In the king walks
// the first occurrence still has castling rights: two rounds give only two equal positions after
// it, and the third round gives the third.
TEST_F(GameStatus, PositionsAndGamesByTheirStatus) {
  const StatusCase cases[] = {
      {"initial position", "", {}, 0},
      {"white mated", "", {"f2f3", "e7e5", "g2g4", "d8h4"}, 1},
      {"black mated", "", {"e2e4", "e7e5", "d1h5", "b8c6", "f1c4", "g8f6", "h5f7"}, 2},
      {"stalemate set up", "7k/5Q2/6K1/8/8/8/8/8 b - - 0 1", {}, 3},
      {"stalemate played", "7k/8/5Q2/6K1/8/8/8/8 w - - 0 1", {"f6f7"}, 3},
      {"check is no mate", "4k3/8/8/8/8/8/8/R3K3 w - - 0 1", {"a1a8"}, 0},
      {"third occurrence", "", joined({"e2e4", "d7d5"}, repeated(kKnightsOutAndBack, 2)), 4},
      {"second occurrence only", "", joined({"e2e4", "d7d5"}, kKnightsOutAndBack), 0},
      {"threefold earlier in the same reversible stretch",
       "",
       joined(joined({"e2e4", "d7d5"}, repeated(kKnightsOutAndBack, 2)), {"b1c3"}),
       4},
      {"threefold before a capture",
       "",
       joined(joined({"e2e4", "d7d5"}, repeated(kKnightsOutAndBack, 2)), {"e4d5"}),
       0},
      {"the start position counts as an occurrence", "", repeated(kKnightsOutAndBack, 2), 4},
      {"castling rights differ from the first occurrence",
       "",
       joined({"e2e4", "e7e5"}, repeated({"e1e2", "e8e7", "e2e1", "e7e8"}, 2)),
       0},
      {"castling rights equal in three occurrences",
       "",
       joined({"e2e4", "e7e5"}, repeated({"e1e2", "e8e7", "e2e1", "e7e8"}, 3)),
       4},
      {"bare kings", "8/8/8/4k3/8/8/8/4K3 w - - 0 1", {}, 8},
      {"knight against bare king", "8/8/8/4k3/8/8/8/4KN2 w - - 0 1", {}, 8},
      {"bishops on one shade", "8/8/8/4kb2/8/8/8/4KB2 w - - 0 1", {}, 8},
      {"bishops on different shades", "8/8/8/4kb2/8/8/8/4K1B1 w - - 0 1", {}, 0},
      {"a knight each", "8/8/8/4kn2/8/8/8/4K1N1 w - - 0 1", {}, 0},
      {"two bishops", "8/8/8/4k3/8/8/8/3BKB2 w - - 0 1", {}, 0},
      {"a pawn", "8/8/8/4k3/8/8/4P3/4K3 w - - 0 1", {}, 0},
  };
  for (const StatusCase& c : cases) {
    SCOPED_TRACE(c.name);
    tag_GAME* game = newGame(c.fen, c.moves);
    // Taken after the moves and before any judgement, so the comparison at the end covers
    // gameStatus and gameStatusGameOver together.
    const GameSnapshot before(*game);
    EXPECT_EQ(gameStatus(game), c.status);
    EXPECT_EQ(gameStatusGameOver(game), c.status != 0);
    EXPECT_TRUE(GameSnapshot(*game) == before);
  }
}

// Kings and a knight each keep enough material on the board, so no material draw hides the ply
// count. The calls add up: 39, then 40 for the short rule, 99 after 59 more, and 100 for the
// fifty-move rule.
TEST_F(GameStatus, ReversiblePlyRules) {
  tag_GAME* game = newGame("n3k3/8/8/8/8/8/8/N3K3 w - - 0 1");
  playReversible(game, 39);
  EXPECT_EQ(gameStatusDrawCheck(game, 1), drawcheck::kNone);
  playReversible(game, 1);
  EXPECT_EQ(gameStatusDrawCheck(game, 1), drawcheck::kShortRule);
  // The second argument switches the short rule on: the same 40 plies give kShortRule with 1 and
  // nothing with 0.
  EXPECT_EQ(gameStatusDrawCheck(game, 0), drawcheck::kNone);
  EXPECT_EQ(gameStatus(game), 0);  // the short rule is never judged by itself
  playReversible(game, 59);
  EXPECT_EQ(gameStatus(game), 0) << "99 reversible plies";
  playReversible(game, 1);
  EXPECT_EQ(gameStatus(game), 6) << "100 reversible plies";
  EXPECT_EQ(gameStatusDrawCheck(game, 0), drawcheck::kFiftyMoves);
  const GameSnapshot after(*game);
  gameStatus(game);
  EXPECT_TRUE(GameSnapshot(*game) == after);
}

// 60 reversible plies, one pawn move, then 99 more must still give 0, although 160 plies have been
// played. Only the hundredth ply after the pawn move gives 6.
TEST_F(GameStatus, APawnMoveOrACaptureStartsTheCountAgain) {
  tag_GAME* game = newGame("n3k3/p7/8/8/8/8/P7/N3K3 w - - 0 1");
  playReversible(game, 60);
  bool pawnMoved = false;
  // playReversible skips pawn moves, so the one that restarts the count is played here: the first
  // the generator lists.
  for (CHESSMOVE move : gametest::legalMoves(game->board, game->side)) {
    if ((game->board[move.from] & board88::kKindMask) != board88::kPawn) continue;
    pawnMoved = gameMoveAdd(game, &move) != nullptr;
    break;
  }
  ASSERT_TRUE(pawnMoved);
  playReversible(game, 99);
  EXPECT_EQ(gameStatus(game), 0);
  playReversible(game, 1);
  EXPECT_EQ(gameStatus(game), 6);
}

// The judgement counts positions up to the cursor, not those further along the line. The tree has
// eight knight plies followed by two alternatives, e2e4 and d2d4, and the cursor ends up after ply
// 7.
TEST_F(GameStatus, WalksInsideAVariationLeaveTheCursorWhereItWas) {
  tag_GAME* game = newGame("", joined(repeated(kKnightsOutAndBack, 2), {"e2e4"}));
  // An alternative to the last move, then back into the middle of the line.
  gameMoveBack(game);
  ASSERT_TRUE(play(game, {"d2d4"}));
  gameMoveBack(game);
  gameMoveBack(game);
  const GameSnapshot before(*game);
  // At ply 7 no position has occurred more than twice: the present one stood at plies 3 and 7, the
  // initial one at 0 and 4. The third occurrence at ply 8 lies ahead of the cursor and must not
  // count.
  EXPECT_FALSE(gameStatus3FoldRep(game));
  gameStatusDrawCheck(game, 1);
  EXPECT_EQ(gameStatus(game), 0);
  EXPECT_TRUE(GameSnapshot(*game) == before);
  // One step forward reaches ply 8, where the initial position stands for the third time, after
  // plies 0 and 4.
  gameMoveForward(game);
  EXPECT_TRUE(gameStatus3FoldRep(game));
}

// Bishops count as drawn material only when they share a shade and nothing else is on the board:
// f5 and f1 share one, f5 and g1 do not, and a knight added to the f5 and f1 pair makes it mating
// material again.
TEST_F(GameStatus, MaterialAnalysis) {
  const std::pair<const char*, int> cases[] = {
      {"8/8/8/4k3/8/8/8/4K3", material::kBareKings},
      {"8/8/8/4k3/8/8/8/4KB2", material::kSingleMinorPiece},
      {"8/8/8/4k1n1/8/8/8/4K3", material::kSingleMinorPiece},
      {"8/8/8/4kb2/8/8/8/4KB2", material::kSameShadeBishops},
      {"8/8/8/4kb2/8/8/8/4K1B1", material::kMatingMaterial},
      {"8/8/8/4kb2/8/8/8/3NKB2", material::kMatingMaterial},
      {"8/8/8/4k3/8/8/8/4K2q", material::kMatingMaterial},
  };
  for (const auto& [placement, expected] : cases) {
    const Board88Type board = rawBoard(placement);
    EXPECT_EQ(gameStatusMaterialAnalysis(&board), expected) << placement;
  }
  EXPECT_EQ(gameStatusMaterialAnalysis(nullptr), -1);
}

// Promotions are judged by the pieces beyond the starting set against the missing pawns. Three
// queens with seven pawns are two extra for one missing pawn, so the bit is set; two queens with
// seven pawns are possible. Bishops count by shade: a1 and c1 share one, so with eight pawns one
// of them can't be explained.
TEST_F(GameStatus, IllegalSetUpsGiveTheirBitsAndUpsetNoOtherJudgement) {
  using namespace illegalboard;
  const std::pair<const char*, unsigned> cases[] = {
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR", 0},
      {"4k3/8/8/8/8/8/8/8", kWhiteKingCount},
      {"4k3/8/8/8/8/8/8/2K1K3", kWhiteKingCount},
      {"8/8/8/8/8/8/8/4K3", kBlackKingCount},
      {"P3k3/8/8/8/8/8/8/4K3", kPawnOnEighthRank},
      {"4k3/8/8/8/8/8/8/p3K3", kPawnOnFirstRank},
      {"4k3/8/8/8/8/PPPP4/PPPPP3/4K3", kWhitePawnCount | kWhitePromotions},
      {"1QQQk3/8/8/8/8/8/1PPPPPPP/4K3", kWhitePromotions},
      {"2QQk3/8/8/8/8/8/1PPPPPPP/4K3", 0},
      {"rrrrk3/pppppppp/8/8/8/8/8/4K3", kBlackPromotions},
      {"4k3/8/8/8/8/8/PPPPPPPP/B1B1K3", kWhitePromotions},
      {"rrrrkrrr/pppppppp/n7/8/8/8/8/4K3", kBlackMenCount | kBlackPromotions},
  };
  for (const auto& [placement, bits] : cases) {
    SCOPED_TRACE(placement);
    const Board88Type board = rawBoard(placement);
    EXPECT_EQ(gameStatusBoardIllegal(&board), bits);
    for (std::uint8_t side : {std::uint8_t{0x10}, std::uint8_t{0x20}}) {
      // Made directly from the raw board, since newGame would send it through the FEN reader. The
      // game is not in games_, so the loop destroys it itself; the checks in between are EXPECTs,
      // which don't leave early.
      tag_GAME* game = gameCreate(0x100, nullptr, nullptr, nullptr, nullptr, &board, nullptr, side, 1, 0);
      const GameSnapshot before(*game);
      const int status = gameStatus(game);
      // Without a proper pair of kings no particular status is demanded, only one within the known
      // range.
      EXPECT_TRUE(status >= 0 && status <= 8) << status;
      EXPECT_GE(gameStatusLegalMoveCount(&board, side), 0);
      CHESSMOVE move;
      // 0x74 is e1. Whether a move is found doesn't matter here, only that the game stays
      // unchanged.
      gameStatusQuickEntryMove(&move, game, 0x74);
      EXPECT_TRUE(GameSnapshot(*game) == before);
      gameDestroy(game);
    }
  }
  EXPECT_EQ(gameStatusBoardIllegal(nullptr), 0u);
}

// A square picks a move when it is the start or the target of exactly one legal move. The four
// promotions from a7 to a8 count as one choice and give the queen, kind 1.
TEST_F(GameStatus, QuickEntryBySquare) {
  struct Case {
    const char* fen;
    const char* square;
    const char* move;  // "" when no single move is picked
    int promotion;
  };
  const Case cases[] = {
      {"4k3/P7/8/8/8/8/8/4K3 w - - 0 1", "a8", "a7a8", 1},  // the promotion square: the queen
      {"4k3/P7/8/8/8/8/8/4K3 w - - 0 1", "a7", "a7a8", 1},  // the pawn's square
      {"4k3/P7/8/8/8/8/8/4K3 w - - 0 1", "d1", "e1d1", 0},
      {"4k3/P7/8/8/8/8/8/4K3 w - - 0 1", "e1", "", 0},     // five king moves
      {"", "f3", "", 0},                                     // a pawn and a knight go there
      {"", "e4", "e2e4", 0},
      {"", "b1", "", 0},                                     // two knight moves
      {"", "g1", "", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.fen) + " " + c.square);
    tag_GAME* game = newGame(c.fen);
    // Rows count down from the eighth rank: "a8" is row 0, file 0, and "e1" is row 7, file 4.
    const int square = board88::squareAt('8' - c.square[1], c.square[0] - 'a');
    CHESSMOVE move{};
    const int found = gameStatusQuickEntryMove(&move, game, square);
    EXPECT_EQ(found, c.move[0] != '\0');
    if (!found) continue;
    EXPECT_EQ(move.from, board88::squareAt('8' - c.move[1], c.move[0] - 'a'));
    EXPECT_EQ(move.to, board88::squareAt('8' - c.move[3], c.move[2] - 'a'));
    EXPECT_EQ(move.flags & moveflags::kPromotionKindMask, c.promotion);
  }
}

// The text buffer carries the entry from call to call, so each new entry needs its own empty
// buffer. The completed move is only returned, not played: the second entry still finds a White
// knight move from the initial position.
TEST_F(GameStatus, TypedCharactersCompleteAMove) {
  tag_GAME* game = newGame();
  char text[16] = "";
  int status = -1;
  CHESSMOVE move{};
  EXPECT_EQ(gameStatusCharCompletesMove(game, 'N', text, sizeof text, &status, &move), 0);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(gameStatusCharCompletesMove(game, 'f', text, sizeof text, &status, &move), 0);
  // A character that fits no move sets status to 1 but doesn't spoil the entry: the next '3' still
  // completes Nf3, from 0x76 (g1) to 0x55 (f3).
  EXPECT_EQ(gameStatusCharCompletesMove(game, 'z', text, sizeof text, &status, &move), 0);
  EXPECT_EQ(status, 1);
  EXPECT_EQ(gameStatusCharCompletesMove(game, '3', text, sizeof text, &status, &move), 1);
  EXPECT_EQ(move.from, 0x76);
  EXPECT_EQ(move.to, 0x55);

  char typed[16] = "";
  EXPECT_EQ(gameStatusCharCompletesMove(game, 'N', typed, sizeof typed, &status, &move), 0);
  EXPECT_EQ(gameStatusCharCompletesMove(game, 'h', typed, sizeof typed, &status, &move), 0);
  // Enter completes an entry that is still short when one move fits: only the knight on g1 can go
  // to the h-file, so "Nh" gives h3, 0x57.
  EXPECT_EQ(gameStatusCharCompletesMove(game, 13, typed, sizeof typed, &status, &move), 1);
  EXPECT_EQ(move.to, 0x57);

  services.room = roommode::kNone;
  char outside[16] = "";
  EXPECT_EQ(gameStatusCharCompletesMove(game, 'e', outside, sizeof outside, &status, &move), 0);
  EXPECT_STREQ(outside, "");
}

// The second argument of gameStatusResult is 1 for White and 0 for Black. A decided code must give
// opposite answers to the two, while draws, no result and other codes give both the same.
TEST_F(GameStatus, WhatAResultMeansForEachPlayer) {
  using namespace playerresult;
  const struct {
    int code, white, black;
  } cases[] = {
      {0, kOther, kOther},   {1, kLost, kWon},      {2, kWon, kLost},      {3, kDraw, kDraw},   {8, kDraw, kDraw},
      {9, kDraw, kDraw},     {10, kLost, kWon},     {11, kWon, kLost},     {12, kLost, kWon},   {13, kWon, kLost},
      {14, kOther, kOther},  {15, kNoResult, kNoResult}, {16, kOther, kOther}, {-1, kOther, kOther},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(gameStatusResult(c.code, 1), c.white) << c.code;
    EXPECT_EQ(gameStatusResult(c.code, 0), c.black) << c.code;
  }
}

TEST_F(GameStatus, ResultTexts) {
  const std::pair<int, const char*> cases[] = {
      {1, "Checkmate: Black wins."}, {2, "Checkmate: White wins."},  {3, "Stalemate: the game is drawn."},
      {9, "Draw agreed."},           {10, "White resigns: Black wins."}, {13, "Black's time has run out: White wins."},
      {15, "The game ended without a result."}, {-1, "The game ended without a result."}, {16, "Game over: White wins."},
      {17, "Game over: Black wins."}, {-2, "Game over."},
  };
  char text[128];
  for (const auto& [code, expected] : cases) EXPECT_STREQ(gameStatusMessage(code, text, sizeof text), expected);
  // Codes without a text return a null pointer, so a caller must check before showing the result.
  for (int code : {0, 14, 18, -3}) EXPECT_EQ(gameStatusMessage(code, text, sizeof text), nullptr) << code;
  // Six bytes hold five characters and the closing zero, so a long text is cut rather than written
  // past the end.
  char shortBuffer[6];
  EXPECT_STREQ(gameStatusMessage(9, shortBuffer, sizeof shortBuffer), "Draw ");
}

// Side to move and castling rights count as well as placement: Black to move, or White without the
// queen's side right, is not the default. The game's start is judged, not its present position, so
// a game stays default after e2e4.
TEST_F(GameStatus, StartPositions) {
  EXPECT_TRUE(gameStatusDefaultStartPosition(newGame()));
  EXPECT_FALSE(gameStatusDefaultStartPosition(newGame("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR b KQkq - 0 1")));
  EXPECT_FALSE(gameStatusDefaultStartPosition(newGame("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w Kkq - 0 1")));
  EXPECT_TRUE(gameStatusDefaultStartPosition(newGame("", {"e2e4"})));
  EXPECT_FALSE(gameStatusDefaultStartingBoard(nullptr));
}

// The status bar after moves, as the board's settings ask.
class StatusBar : public GameStatus {
 protected:
  // Reading a pane that was never written adds an empty entry to the map. A test that nothing was
  // written must look at services.panes itself.
  std::string pane() { return services.panes[0]; }

  // A computer player of the program's own engine whose last thinking line
  // had this score.
  void giveEngine(tag_PLAYER& player, int score, int ply = 7, std::int32_t personalityType = 129) {
    // Only the personality's type is filled in here. The player holds the record afterwards, and
    // the tests don't free it themselves.
    player.type = kPlayerComputer;
    player.personality = static_cast<tag_PERSONALITY*>(gameAllocate(sizeof(tag_PERSONALITY)));
    player.personality->type = personalityType;
    player.lastPost.ply = ply;
    player.lastPost.score = score;
  }
};

TEST_F(StatusBar, ChecksMatesAndStalemates) {
  services.settings["announce_check"] = 1;
  const struct {
    const char* fen;
    std::vector<std::string> moves;
    const char* text;
  } cases[] = {
      {"", {"e2e4", "f7f6", "d1h5"}, "Check!"},
      {"", {"f2f3", "e7e5", "g2g4", "d8h4"}, "Checkmate: Black wins."},
      {"7k/8/5Q2/6K1/8/8/8/8 w - - 0 1", {"f6f7"}, "Stalemate: the game is drawn."},
      {"", {"e2e4"}, "(cleared)"},
  };
  for (const auto& c : cases) {
    tag_GAME* game = newGame(c.fen, c.moves);
    gameUpdateStatusBar(game, kStatusReasonNewMove);
    EXPECT_EQ(pane(), c.text);
  }
  services.settings["announce_check"] = 0;
  gameUpdateStatusBar(newGame("", {"e2e4", "f7f6", "d1h5"}), kStatusReasonNewMove);
  EXPECT_EQ(pane(), "(cleared)");
  services.board = false;
  // The text of the earlier calls is removed first, so an empty map proves that nothing was set or
  // cleared without a board.
  services.panes.clear();
  gameUpdateStatusBar(newGame("", {"e2e4", "f7f6", "d1h5"}), kStatusReasonNewMove);
  EXPECT_TRUE(services.panes.empty());
}

// The announcement follows the stored score of the player who has just moved, not a search: no
// mate for Black stands on the board in the second game. Scores are kept from White's side, so a
// winning Black engine has a negative one.
TEST_F(StatusBar, TheMatingEngineAnnouncesItsMate) {
  services.settings["announce_check"] = 1;
  tag_GAME* white = newGame();
  giveEngine(white->white, 9997);  // mate in 2 for White
  play(white, {"e2e4"});
  gameUpdateStatusBar(white, kStatusReasonNewMove);
  EXPECT_EQ(pane(), "Mate in 2.");

  tag_GAME* black = newGame("", {"e2e4", "f7f6", "d2d4"});
  giveEngine(black->black, -9999);  // stored from White's side: mate in 1 for Black
  play(black, {"g7g5"});
  gameUpdateStatusBar(black, kStatusReasonNewMove);
  EXPECT_EQ(pane(), "Mate in 1.");

  tag_GAME* checking = newGame("", {"e2e4", "f7f6"});
  giveEngine(checking->white, 9999);
  play(checking, {"d1h5"});
  gameUpdateStatusBar(checking, kStatusReasonNewMove);
  EXPECT_EQ(pane(), "Check! Mate in 1.");

  // Each row changes one value of the 9997, 7, 129 that announced a mate above: a score that is no
  // mate, ply 0, the Xboard engine type, and a mate against the engine itself.
  const struct {
    int score, ply;
    std::int32_t personalityType;
  } silent[] = {{9000, 7, 129}, {9997, 0, 129}, {9997, 7, kPersonalityXboardEngine}, {-9997, 7, 129}};
  for (const auto& s : silent) {
    tag_GAME* game = newGame();
    giveEngine(game->white, s.score, s.ply, s.personalityType);
    play(game, {"e2e4"});
    gameUpdateStatusBar(game, kStatusReasonNewMove);
    EXPECT_EQ(pane(), "(cleared)") << s.score << " " << s.ply << " " << s.personalityType;
  }
}

TEST_F(StatusBar, TheOpeningIsNamedInOrdinaryGamesFromTheInitialPosition) {
  // A book of 1.e4 e5 whose second move begins the named variation.
  const BOOKMOVE words[] = {
      static_cast<BOOKMOVE>(makeBookMove(0x64, 0x44, OBK_LAST_ALTERNATIVE, 3)),
      static_cast<BOOKMOVE>(makeBookMove(0x14, 0x34, OBK_LAST_ALTERNATIVE | OBK_NO_CONTINUATION, 3)),
  };
  std::vector<std::uint8_t> comments;
  // Both comments hang on word 1, the reply e7e5, so the opening is named once that move is
  // reached. The bar puts the code before the name, whatever their order here.
  appendBookComment(comments, 1, OBK_COMMENT_NAME, "Open Game");
  appendBookComment(comments, 1, OBK_COMMENT_CODE, "C20");
  eSetActiveBookNumber(0);
  ASSERT_TRUE(eLoadBookImage(encodeOpeningBook(words, comments)));
  services.settings["announce_openings"] = 1;
  services.settings["announce_check"] = 1;

  gameUpdateStatusBar(newGame("", {"e2e4", "e7e5"}), kStatusReasonNewMove);
  EXPECT_EQ(pane(), "C20 Open Game");
  gameUpdateStatusBar(newGame("", {"e2e4", "e7e5"}), 10);
  EXPECT_EQ(pane(), "C20 Open Game");
  gameUpdateStatusBar(newGame("", {"d2d4"}), kStatusReasonNewMove);
  EXPECT_EQ(pane(), "(cleared)");

  // Made with flags 0 instead of the usual 0x100 and outside newGame, so it must be destroyed by
  // hand below. The same game goes unnamed in the default room and is named in the library.
  tag_GAME* notOrdinary = gameFromFen("", 0);
  play(notOrdinary, {"e2e4", "e7e5"});
  gameUpdateStatusBar(notOrdinary, kStatusReasonNewMove);
  EXPECT_EQ(pane(), "(cleared)");
  services.room = roommode::kLibrary;
  gameUpdateStatusBar(notOrdinary, kStatusReasonNewMove);
  EXPECT_EQ(pane(), "C20 Open Game");
  gameDestroy(notOrdinary);
  // The loaded book is not part of the fixture, so the test has to unload it or later tests would
  // find it.
  eUnloadBookData();
}

TEST_F(StatusBar, EngineTextsOnlyInTheGameRoom) {
  char text[64];
  EXPECT_STREQ(gameEngineStatusString(kEngineStatusMentor, 290, text, sizeof text), "Mentor: analysing the game");
  EXPECT_STREQ(gameEngineStatusString(kEngineStatusWhite, 287, text, sizeof text), "White's engine: idle");
  EXPECT_STREQ(gameEngineStatusString(kEngineStatusBlack, 287, text, sizeof text), "Black's engine: idle");
  services.room = roommode::kLibrary;
  // Outside the game room the answer is an empty string, not a null pointer.
  EXPECT_STREQ(gameEngineStatusString(kEngineStatusMentor, 290, text, sizeof text), "");
}

// A missing game counts as over, in line with its status of -1, which is not 0. The last call has
// no result to compare; it only has to return.
TEST_F(GameStatus, NullGamesGetTheNeutralAnswers) {
  EXPECT_EQ(gameStatus(nullptr), -1);
  EXPECT_TRUE(gameStatusGameOver(nullptr));
  EXPECT_EQ(gameStatusDrawCheck(nullptr, 1), 0);
  EXPECT_FALSE(gameStatus3FoldRep(nullptr));
  EXPECT_EQ(gameStatusLegalMoveCount(nullptr, 0x10), -1);
  CHESSMOVE move;
  EXPECT_EQ(gameStatusQuickEntryMove(&move, nullptr, 0), 0);
  gameUpdateStatusBar(nullptr, kStatusReasonNewMove);
}

}  // namespace
