// The end-of-game test: mate, stalemate and the draw rules with their texts.
#include <gtest/gtest.h>

#include <cstring>

#include "core_test_util.h"

namespace {

struct EndCase {
  const char* name;
  const char* fen;
  std::vector<std::string> moves;
  const char* text;  // null: the game goes on
  int sign;
};

std::vector<std::string> Shuffle(int times) {
  std::vector<std::string> moves;
  for (int i = 0; i < times; ++i) {
    const bool even = i % 2 == 0;
    moves.push_back(even ? "g1f3" : "f3g1");
    moves.push_back(even ? "g8f6" : "f6g8");
  }
  return moves;
}

const EndCase kCases[] = {
    {"black mated", "6k1/5ppp/8/8/8/8/8/R3K3 w - -", {"a1a8"}, "Checkmate", 1},
    {"white mated (fool's mate)", kStartFen, {"f2f3", "e7e5", "g2g4", "d8h4"}, "Checkmate", -1},
    {"stalemate after the move", "7k/8/5QK1/8/8/8/8/8 w - -", {"f6f7"}, "Stalemate", 0},
    {"third occurrence", kStartFen, Shuffle(4), "Draw 3 x position", 0},
    {"second occurrence goes on", kStartFen, Shuffle(2), nullptr, 0},
    {"king and bishop", "4k3/8/8/8/8/8/8/2B1K3 w - -", {}, "Draw lack of wood", 0},
    {"bare kings after a capture", "4k3/8/8/8/8/8/3n4/4K3 w - -", {"e1d2"}, "Draw lack of wood", 0},
    {"two knights play on", "4k3/8/8/8/8/8/8/1N2KN2 w - -", {}, nullptr, 0},
    {"a pawn plays on", "4k3/8/8/8/8/8/4P3/4K3 w - -", {}, nullptr, 0},
};

class CoreEndOfGame : public ::testing::TestWithParam<EndCase> {};

TEST_P(CoreEndOfGame, ReportsTheResult) {
  const EndCase& c = GetParam();
  const cccgame game = GameFromMoves(c.fen, c.moves);
  int sign = 99;
  const char* text = CccEndOfGame(&game, &sign);
  if (c.text == nullptr) {
    EXPECT_EQ(text, nullptr) << c.name << ": " << text;
  } else {
    ASSERT_NE(text, nullptr) << c.name;
    EXPECT_STREQ(text, c.text) << c.name;
  }
  EXPECT_EQ(sign, c.sign) << c.name;
}

INSTANTIATE_TEST_SUITE_P(Cases, CoreEndOfGame, ::testing::ValuesIn(kCases));

// The kings walk two loops of 16 and 14 squares, so no position comes back
// within 100 half-moves.
const std::vector<std::string> kWhiteLoop = {"a1b1", "b1c1", "c1d1", "d1e1", "e1f1", "f1g1", "g1h1", "h1h2",
                                             "h2g2", "g2f2", "f2e2", "e2d2", "d2c2", "c2b2", "b2a2", "a2a1"};
const std::vector<std::string> kBlackLoop = {"b8c8", "c8d8", "d8e8", "e8f8", "f8g8", "g8h8", "h8h7",
                                             "h7g7", "g7f7", "f7e7", "e7d7", "d7c7", "c7b7", "b7b8"};

TEST(CoreEndOfGame, HundredQuietHalfMovesDrawAtFiftyMoves) {
  std::vector<std::string> moves;
  for (int i = 0; i < 50; ++i) {
    moves.push_back(kWhiteLoop[i % kWhiteLoop.size()]);
    moves.push_back(kBlackLoop[i % kBlackLoop.size()]);
  }
  const cccgame game = GameFromMoves("1k6/8/8/R7/8/8/8/K7 w - -", moves);
  int sign = 99;
  EXPECT_STREQ(CccEndOfGame(&game, &sign), "Draw 50 moves");
  EXPECT_EQ(sign, 0);
  cccgame earlier = game;
  earlier.cur = 99;
  EXPECT_EQ(CccEndOfGame(&earlier, nullptr), nullptr);
}

TEST(CoreEndOfGame, RepetitionNeedsTheSameCastlingRights) {
  // The king's trip loses the castling rights: the later positions differ
  // from the first one by their rights, so only two of them count.
  const cccgame game = GameFromMoves("4k3/8/8/8/8/8/8/4K2R w K -",
                              {"e1f1", "e8d8", "f1e1", "d8e8", "e1f1", "e8d8", "f1e1", "d8e8"});
  EXPECT_EQ(CccEndOfGame(&game, nullptr), nullptr);
}

TEST(CoreEndOfGame, FullMoveListEndsTheGame) {
  // The kings walk their loops; every 80 half-moves a pawn steps, White and
  // Black in turn, so neither the move-count rule nor a repetition ends the
  // game before its 800th half-move.
  const char* files = "abcdefgh";
  std::vector<std::string> moves;
  size_t white_steps = 0, black_steps = 0;
  int white_pushes = 0, black_pushes = 0;
  for (int i = 0; i < kCccGameMoves; ++i) {
    const bool white = i % 2 == 0;
    if (white && i % 160 == 0) {
      moves.push_back(std::string(1, files[white_pushes]) + "3" + files[white_pushes] + "4");
      ++white_pushes;
    } else if (!white && i % 160 == 81) {
      moves.push_back(std::string(1, files[black_pushes]) + "6" + files[black_pushes] + "5");
      ++black_pushes;
    } else if (white) {
      moves.push_back(kWhiteLoop[white_steps++ % kWhiteLoop.size()]);
    } else {
      moves.push_back(kBlackLoop[black_steps++ % kBlackLoop.size()]);
    }
  }
  const cccgame game = GameFromMoves("1k6/8/pppppppp/8/8/PPPPPPPP/8/K7 w - -", moves);
  ASSERT_EQ(game.total, kCccGameMoves);
  EXPECT_STREQ(CccEndOfGame(&game, nullptr), "Movelist full");
}

}  // namespace
