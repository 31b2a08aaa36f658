// Walking a game's move tree: after every step the board must be the start
// position plus the moves from the start to the tree's current node, which
// the chess library replays independently (each move found again among the
// legal moves of its position). Also the move texts and their cache, the
// main line as arrays, and the board kept when memory runs out.
#include "game_moves.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "game_test_support.h"
#include "move_notation.h"
#include "move_tree.h"

namespace {

using gametest::legalMove;
using gametest::legalMoves;

// The moves from the start to the current node, read from the nodes.
std::vector<const CHESSMOVE*> pathOf(const _LLIST* list) {
  std::vector<const CHESSMOVE*> path;
  for (const _MNODE* node = list->current; node != nullptr && node != &list->root; node = node->parent)
    path.insert(path.begin(), node->move);
  return path;
}

// The game's board and side against the start position with the path
// replayed by the chess library.
::testing::AssertionResult boardMatchesPath(const tag_GAME& game) {
  Board88Type board = game.startBoard;
  std::uint8_t side = game.startSide;
  const std::vector<const CHESSMOVE*> path = pathOf(game.moveList);
  if (static_cast<int>(path.size()) != MLgetCurMoveIndex(game.moveList))
    return ::testing::AssertionFailure() << "index " << MLgetCurMoveIndex(game.moveList) << ", path " << path.size();
  for (const CHESSMOVE* step : path) {
    bool found = false;
    for (CHESSMOVE legal : legalMoves(board, side)) {
      if (!MVcmpMoves(&legal, step)) continue;
      eMakeMove(legal, board);
      found = true;
      break;
    }
    if (!found) return ::testing::AssertionFailure() << "an illegal move on the path";
    side ^= 0x30;
  }
  if (side != game.side) return ::testing::AssertionFailure() << "side to move differs";
  if (std::memcmp(&board, &game.board, sizeof board) != 0) return ::testing::AssertionFailure() << "board differs";
  return ::testing::AssertionSuccess();
}

class GameMoves : public gametest::ServicesTest {
 protected:
  void SetUp() override { game = gameCreate(0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 0x10, 1, 0); }
  void TearDown() override { gameDestroy(game); }

  void play(std::initializer_list<const char*> moves) {
    for (const char* coordinates : moves) {
      CHESSMOVE move = legalMove(game->board, game->side, coordinates);
      ASSERT_NE(gameMoveAdd(game, &move), nullptr) << coordinates;
    }
  }

  tag_GAME* game = nullptr;
};

TEST_F(GameMoves, RandomWalksKeepTheBoardOnThePath) {
  std::mt19937 random(7);
  const auto pick = [&random](int bound) { return static_cast<int>(random() % static_cast<unsigned>(bound)); };
  for (int step = 0; step < 2500; ++step) {
    const int operation = pick(100);
    const std::vector<CHESSMOVE> legal = legalMoves(game->board, game->side);
    // Few candidate moves, so that equal moves meet often.
    CHESSMOVE move = legal.empty() ? CHESSMOVE{} : legal[static_cast<std::size_t>(pick(std::min<int>(3, legal.size())))];
    std::string name;
    if (operation < 20 && !legal.empty()) {
      name = "add", gameMoveAdd(game, &move);
    } else if (operation < 27 && !legal.empty()) {
      name = "appended", gameMoveAddAppended(game, &move);
    } else if (operation < 34) {
      name = "alternate";
      if (const CHESSMOVE* current = gameMoveGetLast(game)) {
        eUnMakeMove(*current, game->board);  // the caller's part: the current move taken back first
        game->side ^= 0x30;
      }
      const std::vector<CHESSMOVE> choices = legalMoves(game->board, game->side);
      CHESSMOVE alternate = choices[static_cast<std::size_t>(pick(std::min<int>(3, choices.size())))];
      gameMoveAddAlternate(game, &alternate);
    } else if (operation < 50) {
      name = "forward", gameMoveForward(game);
    } else if (operation < 68) {
      name = "back", gameMoveBack(game);
    } else if (operation < 76) {
      const int index = pick(gameMoveCurrentIndex(game) + 4);
      name = "nth";
      const bool reachable = index <= MLgetCurrentLine(game->moveList, nullptr, 0);
      EXPECT_EQ(gameMoveNth(game, index), reachable);
      if (reachable) {
        EXPECT_EQ(gameMoveCurrentIndex(game), index);
      }
    } else if (operation < 84) {
      name = "next alternate", gameMoveNextAlternate(game);
    } else if (operation < 92) {
      name = "ith alternate", gameMoveIthAlternate(game, pick(4));
    } else if (operation < 96) {
      name = "array";
      int count = 0;
      CHESSMOVE* line = gameMoveListArrayCreate(game, &count);
      ASSERT_NE(line, nullptr);
      EXPECT_TRUE(gameMoveAddFromArray(game, line, count / 2));
      gameMoveListArrayDestroy(&line);
    } else if (operation < 97) {
      name = "delete all";
      ASSERT_TRUE(gameMoveDeleteAll(game));
      game->side = game->startSide;
    } else {
      name = "delete", MLdelete(game->moveList);
      // The tree's own deletion moves the cursor to the parent: the caller
      // brings the board back itself, as the game flow does.
      game->board = game->startBoard;
      game->side = game->startSide;
      for (const CHESSMOVE* played : pathOf(game->moveList)) {
        CHESSMOVE copy = *played;
        eMakeMove(copy, game->board);
        game->side ^= 0x30;
      }
    }
    ASSERT_TRUE(boardMatchesPath(*game)) << "step " << step << ": " << name;
  }
  EXPECT_GT(gameMoveCount(game), 0);
}

TEST_F(GameMoves, AGameFromACopiedTreeStandsAtItsIndex) {
  play({"e2e4", "e7e5", "g1f3", "b8c6", "f1b5", "a7a6", "b5a4", "g8f6"});
  ASSERT_TRUE(gameMoveNth(game, 5));
  tag_GAME* copy = gameCreate(0, nullptr, nullptr, nullptr, nullptr, nullptr, game->moveList, 0x10, 1, 0);
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(gameMoveCurrentIndex(copy), 5);
  EXPECT_EQ(copy->side, 0x20);
  EXPECT_EQ(std::memcmp(&copy->board, &game->board, sizeof copy->board), 0);
  EXPECT_TRUE(boardMatchesPath(*copy));
  EXPECT_EQ(gameMoveCount(copy), 8);
  gameDestroy(copy);
}

TEST_F(GameMoves, MoveTextsAreCachedInTheGamesNotation) {
  play({"e2e4", "e7e5", "g1f3"});
  ASSERT_TRUE(gameMoveNth(game, 0));
  char text[kMoveTextSize];
  EXPECT_STREQ(gameMoveNotationString(game, 3, kShortAlgebraic, text), "Nf3");
  EXPECT_EQ(gameMoveCurrentIndex(game), 0);  // the cursor stays
  EXPECT_TRUE(boardMatchesPath(*game));
  CHESSMOVE* third = MLgetByIndex(game->moveList, 3);
  EXPECT_STREQ(third->notation, "Nf3");
  std::strcpy(third->notation, "cached");  // asked again, the cache answers
  EXPECT_STREQ(gameMoveNotationString(game, 3, kShortAlgebraic, text), "cached");
  EXPECT_STREQ(gameMoveNotationString(game, 3, kCoordinate, text), "g1-f3");  // another notation: not cached
  EXPECT_STREQ(third->notation, "cached");
  EXPECT_EQ(gameMoveNotationString(game, 4, kShortAlgebraic, text), nullptr);
  EXPECT_EQ(gameMoveNotationString(game, 0, kShortAlgebraic, text), nullptr);
  EXPECT_EQ(gameMoveNotationString(game, 1, kShortAlgebraic, nullptr), nullptr);
}

TEST_F(GameMoves, TextsFollowTheLineThroughTheCurrentMove) {
  play({"e2e4", "e7e5"});
  gameMoveBack(game);
  CHESSMOVE sicilian = legalMove(game->board, game->side, "c7c5");
  gameMoveAddAppended(game, &sicilian);  // current: the alternative 1...c5
  char text[kMoveTextSize];
  EXPECT_STREQ(gameMoveNotationString(game, 2, kShortAlgebraic, text), "c5");
  EXPECT_STREQ(gameMoveNotationString(game, 1, kShortAlgebraic, text), "e4");
  int count = 0;
  CHESSMOVE* line = gameMoveListArrayCreate(game, &count);  // the main line, read where the cursor is
  EXPECT_EQ(line[1].to, 0x34);
  gameMoveListArrayDestroy(&line);
  EXPECT_EQ(gameMoveGetLast(game)->to, sicilian.to);  // the cursor still on the alternative
  EXPECT_TRUE(boardMatchesPath(*game));
  EXPECT_EQ(gameMoveCount(game), 2);
  EXPECT_EQ(MLgetByIndex(game->moveList, 2)->to, sicilian.to);
  EXPECT_EQ(gameMoveAltCount(game), 0);
  EXPECT_EQ(gameMoveIthAlt(game, 0)->to, 0x34);  // e5 is still the main line
  ASSERT_TRUE(gameMoveIthAlternate(game, 0));
  EXPECT_STREQ(gameMoveNotationString(game, 2, kShortAlgebraic, text), "e5");
  EXPECT_EQ(gameMoveIthAlternate(game, 5), 0);  // beyond the chain: on its last move, the board with it
  EXPECT_EQ(gameMoveGetLast(game)->to, sicilian.to);
  EXPECT_TRUE(boardMatchesPath(*game));
}

TEST_F(GameMoves, WholeLinesAsArrays) {
  // 600 plies of knights going out and back.
  for (int i = 0; i < 150; ++i) play({"g1f3", "g8f6", "f3g1", "f6g8"});
  char comment[] = "a long game";
  MVaddAnno(MLgetByIndex(game->moveList, 600), comment, 0);
  std::vector<CHESSMOVE> fixed(512);
  int count = 0, index = 0;
  EXPECT_EQ(gameMoveListArrayCopy(game, fixed.data(), 512, &count, &index), 0);
  EXPECT_EQ(count, 600);
  EXPECT_EQ(index, 600);
  fixed.resize(600);
  EXPECT_EQ(gameMoveListArrayCopy(game, fixed.data(), 600, &count, &index), 1);
  EXPECT_EQ(fixed[599].annotations[0], nullptr);

  const std::size_t blocks = services.liveBlocks();
  CHESSMOVE* line = gameMoveListArrayCreate(game, &count);
  ASSERT_NE(line, nullptr);
  EXPECT_EQ(count, 600);
  EXPECT_EQ(line[599].to, fixed[599].to);
  ASSERT_NE(line[599].annotations[0], nullptr);
  EXPECT_NE(line[599].annotations[0], MLgetByIndex(game->moveList, 600)->annotations[0]);
  EXPECT_STREQ(line[599].annotations[0], "a long game");
  gameMoveListArrayDestroy(&line);
  EXPECT_EQ(line, nullptr);
  EXPECT_EQ(services.liveBlocks(), blocks);

  services.failAllocationsFrom(2);  // the array, then its one text
  EXPECT_EQ(gameMoveListArrayCreate(game, &count), nullptr);
  services.allowAllocations();
  EXPECT_EQ(services.liveBlocks(), blocks);
}

TEST_F(GameMoves, AFailedAddKeepsTheBoard) {
  play({"d2d4"});
  const Board88Type before = game->board;
  CHESSMOVE reply = legalMove(game->board, game->side, "d7d5");
  services.failAllocationsFrom(1);
  EXPECT_EQ(gameMoveAdd(game, &reply), nullptr);
  EXPECT_EQ(gameMoveAddAlternate(game, &reply), 0);
  services.allowAllocations();
  EXPECT_EQ(std::memcmp(&before, &game->board, sizeof before), 0);
  EXPECT_EQ(game->side, 0x20);
  EXPECT_EQ(gameMoveCount(game), 1);
}

TEST_F(GameMoves, HistoryArraysMergeAndTheBoardFollows) {
  play({"e2e4", "e7e5", "g1f3"});
  ASSERT_TRUE(gameMoveNth(game, 2));
  Board88Type board = game->startBoard;
  std::vector<CHESSMOVE> history;
  for (const char* coordinates : {"e2e4", "c7c5", "g1f3", "d7d6"}) {
    history.push_back(legalMove(board, history.size() % 2 ? 0x20 : 0x10, coordinates));
    eMakeMove(history.back(), board);
  }
  EXPECT_TRUE(gameMoveAddFromArray(game, history.data(), 4));
  EXPECT_EQ(gameMoveCurrentIndex(game), 2);
  EXPECT_EQ(gameMoveGetLast(game)->to, history[1].to);  // the cursor on the new main line
  EXPECT_TRUE(boardMatchesPath(*game));
  EXPECT_EQ(gameMoveCount(game), 4);
  EXPECT_EQ(gameMoveAltCount(game), 1);  // 1...e5 kept as the alternative
}

TEST_F(GameMoves, AdviceOfTheCurrentMoveOrOfTheGame) {
  char gameAdvice[] = "develop your pieces";
  game->info.annotations[4] = gameAdvice;
  EXPECT_STREQ(gameMoveAdviceGet(game), "develop your pieces");
  play({"e2e4"});
  EXPECT_EQ(gameMoveAdviceGet(game), nullptr);
  MVaddAnno(gameMoveGetLast(game), "a good start", 4);
  EXPECT_STREQ(gameMoveAdviceGet(game), "a good start");
  game->info.annotations[4] = nullptr;
}

}  // namespace
