#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "chess_rules.h"
#include "drill_builder.h"
#include "drill_checks.h"
#include "drill_test_support.h"
#include "egtb_verify.h"
#include "forsythe_writer.h"

using namespace board88;

namespace {

constexpr int kPositions = kSanitizedBuild ? 12 : 50;

struct EngineAnswer {
  int mate = 0;  // mates in this many moves; 0 when the engine reports none
  std::string bestMove;
};

// A mate search ("go mate N") bounded by a move time: once a depth-limited
// search is not enough, since a sacrificial first move is easily missed.
EngineAnswer mateSearch(UciEngine& engine, const std::string& fen, int moves, int milliseconds) {
  EngineAnswer answer;
  const std::string limit = "mate " + std::to_string(moves) + " movetime " + std::to_string(milliseconds);
  for (const std::string& line : engine.Search("fen " + fen, limit)) {
    std::istringstream words(line);
    std::string word;
    words >> word;
    if (word == "bestmove") {
      words >> answer.bestMove;
      continue;
    }
    while (words >> word) {
      if (word != "score") continue;
      std::string kind;
      int value = 0;
      words >> kind >> value;
      answer.mate = kind == "mate" ? value : 0;
    }
  }
  return answer;
}

std::string squareText(int square) {
  return {static_cast<char>('a' + fileOf(square)), static_cast<char>('8' - rowOf(square))};
}

class DrillStockfish : public testing::Test {
 protected:
  void SetUp() override {
    const std::string program = FindStockfish();
    if (program.empty()) GTEST_SKIP() << "stockfish is not installed";
    ASSERT_TRUE(engine_.Start(program));
  }

  // Finished positions of kind, any drill piece.
  std::vector<Board88Type> positions(int kind, std::uint32_t seed) {
    SeededDrillBuilder seeded(seed);
    std::vector<Board88Type> boards;
    while (boards.size() < static_cast<std::size_t>(kPositions)) {
      Board88Type board{};
      if (buildDrill(seeded.builder, kind, drill::kAnyPiece, board).result == drill::kComplete) boards.push_back(board);
    }
    return boards;
  }

  // The engine's mate search finds a mate in exactly moves, starting with
  // the solution, in every position of kind.
  void expectMateWithSolution(int kind, std::uint32_t seed, int moves, int milliseconds) {
    for (const Board88Type& board : positions(kind, seed)) {
      const std::string fen = drillPositionFen(board);
      const EngineAnswer answer = mateSearch(engine_, fen, moves, milliseconds);
      EXPECT_EQ(answer.mate, moves) << fen;
      EXPECT_EQ(answer.bestMove, drillSolutionText(board)) << fen;
    }
  }

  UciEngine engine_;
};

TEST_F(DrillStockfish, MateInOneIsFoundWithTheSolution) { expectMateWithSolution(drill::kMate, 31, 1, 2000); }

// A mate in two, not one, whose first move is the solution.
TEST_F(DrillStockfish, MateInTwoIsFoundWithTheSolutionAndNoneShorter) {
  expectMateWithSolution(drill::kMateInTwo, 32, 2, 5000);
}

// After the solution Black has no mate in one; after every other move it has.
TEST_F(DrillStockfish, OnlyTheSolutionStopsTheMate) {
  for (const Board88Type& board : positions(drill::kAvertMate, 33)) {
    CHESSMOVE moves[kMoveListCapacity];
    std::uint16_t count = 0;
    eGenerateOnlyLegalMoves(board, moves, count, kWhite);
    for (int i = 0; i < count; ++i) {
      Board88Type position = board;
      eMakeMove(moves[i], position);
      const std::string fen = eBoardToForsythe(position, kBlack, 1);
      const bool solution = squareText(moves[i].from) + squareText(moves[i].to) == drillSolutionText(board);
      const EngineAnswer answer = mateSearch(engine_, fen, 1, solution ? 100 : 2000);
      if (solution)
        EXPECT_NE(answer.mate, 1) << fen;
      else
        EXPECT_EQ(answer.mate, 1) << fen;
    }
  }
}

}  // namespace
