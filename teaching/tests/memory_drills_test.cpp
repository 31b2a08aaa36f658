// Memory drills: the men and half-moves of each level, random positions,
// positions from the classic games (a fixture of 30 self-play games), files
// without a fitting game, and the judging of an answer.
#include "memory_drills.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <set>

#include "chess_rules.h"
#include "forsythe_writer.h"
#include "game_moves.h"
#include "game_record.h"
#include "game_status.h"
#include "game_test_support.h"
#include "pgn_game_index.h"
#include "pgn_import.h"
#include "teaching_test_services.h"

using namespace board88;

namespace {

// Checks the drills by drawing many positions from a seeded generator and testing each against
// rules or sets worked out here. Positions are compared as Forsythe strings, which fenOf writes
// for a drill's result and fixtureLines writes for the positions of the fixture's games. Tests on
// classic games therefore accept whichever game the drill picks, as long as its position is among
// those expected. Answers are judged by the exact wording of the report and by what reaches the
// fake services.
const std::string kClassicGames = std::string(TEACHING_FIXTURES) + "/classic_games.pgn";

class MemoryDrills : public ::testing::Test {
 protected:
  MemoryDrills() : random_(drillRandomFrom(generator_)) {}
  const DrillRandom& random() { return random_; }
  FakeTeachingServices services;

 private:
  // This must stay declared before random_, because members are initialised in declaration order
  // and random_ is built from the generator. The fixed seed gives each test the same draws on
  // every run.
  std::mt19937 generator_{42};
  DrillRandom random_;
};

int menOn(const Board88Type& board) {
  int men = 0;
  // The board array has 128 entries but only 64 are squares, so onBoard filters the rest; each
  // match adds 1 to the sum.
  for (int square = 0; square < 128; ++square) men += onBoard(square) && board[square] != 0;
  return men;
}

// The move number is fixed at 1, as in fixtureLines, so that equal positions from different points
// of a game give equal strings.
std::string fenOf(const MemoryPosition& position) { return eBoardToForsythe(position.board, position.side, 1); }

// Every game of the fixture as the positions of its main line, walked with
// the game model (the start position first).
std::vector<std::vector<std::string>> fixtureLines() {
  // In each line, index n is the position after n half-moves; the tests below use the index as a
  // half-move count.
  std::vector<std::vector<std::string>> lines;
  int count = 0;
  EXPECT_EQ(PrepMultiplePGNFileForImportAllAtOnce(kClassicGames.c_str(), &count), 0);
  for (int n = 0; n < count; ++n) {
    tag_GAME* game = gameCreate(0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, kWhite, 1, 0);
    EXPECT_EQ(ImportPGNFromPreppedFile(game, n), 0);
    gameMoveNth(game, 0);
    std::vector<std::string> line{eBoardToForsythe(game->board, game->side, 1)};
    while (gameMoveForward(game)) line.push_back(eBoardToForsythe(game->board, game->side, 1));
    lines.push_back(line);
    gameDestroy(game);
  }
  // The prepared file is state shared by the import calls, so it is released only after the last
  // game has been read.
  DoneWithPreppedPGNFile();
  return lines;
}

TEST_F(MemoryDrills, MenAndHalfMovesByLevel) {
  const struct {
    int level;
    int fewestMen, mostMen, fewestHalfMoves, mostHalfMoves;
  } cases[] = {{1, 4, 6, 3, 5}, {2, 7, 12, 6, 10}, {3, 13, 24, 11, 32}};
  for (const auto& c : cases) {
    std::set<int> men, halfMoves;
    // The widest range, 11 to 32 half-moves, has 22 values, so 400 draws leave ample room for both
    // ends to turn up.
    for (int i = 0; i < 400; ++i) {
      men.insert(memoryMenForLevel(c.level, random()));
      halfMoves.insert(blindfoldHalfMovesForLevel(c.level, random()));
    }
    EXPECT_EQ(*men.begin(), c.fewestMen);
    EXPECT_EQ(*men.rbegin(), c.mostMen);
    // With both ends already checked, the number of distinct values shows there is no gap: 13 to
    // 24 men must give 12 values.
    EXPECT_EQ(static_cast<int>(men.size()), c.mostMen - c.fewestMen + 1);
    EXPECT_EQ(*halfMoves.begin(), c.fewestHalfMoves);
    EXPECT_EQ(*halfMoves.rbegin(), c.mostHalfMoves);
  }
  // Levels outside 1 to 3 give zero men, and the drill itself fails with an error that mentions
  // the level.
  for (int level : {0, 4, -1}) {
    EXPECT_EQ(memoryMenForLevel(level, random()), 0);
    MemoryPosition position;
    std::string error;
    EXPECT_FALSE(positionMemoryDrill(level, kClassicGames, random(), position, error));
    EXPECT_NE(error.find("level"), std::string::npos);
  }
}

TEST_F(MemoryDrills, RandomPositionsAreLegalWithinTheLimits) {
  // The index is the kind bits of a man, so the order of these limits has to follow the values of
  // the kind constants.
  const int mostOfKind[6] = {1, 1, 2, 1, 2, 8};
  for (int men = 4; men <= memorydrill::kMostRandomMen; ++men) {
    for (int i = 0; i < 60; ++i) {
      MemoryPosition position;
      std::string error;
      ASSERT_TRUE(randomMemoryPosition(men, random(), position, error)) << error;
      const std::string fen = fenOf(position);
      EXPECT_EQ(menOn(position.board), men) << fen;
      EXPECT_EQ(gameStatusBoardIllegal(&position.board), 0u) << fen;
      // Flipping the colour bits gives the side that is not to move; its king may not stand in
      // check, since that side would have had to leave it there.
      EXPECT_FALSE(eKingInDanger(position.board, position.side ^ kColourMask)) << fen;
      for (std::uint8_t colour : {kWhite, kBlack}) {
        int count[6] = {};
        for (int square = 0; square < 128; ++square)
          if (onBoard(square) && position.board[square] && (position.board[square] & kColourMask) == colour)
            ++count[position.board[square] & kKindMask];
        for (int kind = 0; kind < 6; ++kind) EXPECT_LE(count[kind], mostOfKind[kind]) << fen << " kind " << kind;
        // A king and a pawn for each colour already make four men, which is why the loop starts at
        // 4.
        EXPECT_GE(count[kPawn], 1) << fen;
      }
    }
  }
}

// The position from a game follows the first position with N men by one
// move (or is that position at the game's end).
TEST_F(MemoryDrills, GamePositionFollowsTheFirstWithNMenByOneMove) {
  const auto lines = fixtureLines();
  ASSERT_EQ(lines.size(), 30u);
  for (int men : {10, 13, 18, 24}) {
    // The drill may pick any game that fits, so the set collects one acceptable position from each
    // game that reaches this number of men.
    std::set<std::string> expected;
    for (const auto& line : lines) {
      for (std::size_t ply = 1; ply < line.size(); ++ply) {
        Board88Type board{};
        std::uint8_t side = 0;
        int moveNumber = 0;
        eForsytheToBoard(line[ply].c_str(), board, side, moveNumber);
        if (menOn(board) != men) continue;
        // The clamp handles a game that ends on the matching position: with 41 positions, a match
        // at index 30 expects index 31, while a match at index 40 expects 40 itself.
        expected.insert(line[std::min(ply + 1, line.size() - 1)]);
        // Only the first match in a game counts; later positions with as many men must not widen
        // the expected set.
        break;
      }
    }
    for (int i = 0; i < 5; ++i) {
      MemoryPosition position;
      std::string error;
      ASSERT_TRUE(classicGameMemoryPosition(kClassicGames, men, random(), position, error)) << error;
      EXPECT_TRUE(expected.count(fenOf(position))) << men << " men: " << fenOf(position);
    }
  }
  // Level 3 plays 11 to 32 half-moves, so the result must equal a position at one of those indexes
  // in some game.
  for (int i = 0; i < 10; ++i) {
    MemoryPosition position;
    std::string error;
    ASSERT_TRUE(blindfoldMemoryDrill(3, kClassicGames, random(), position, error)) << error;
    bool found = false;
    for (const auto& line : lines)
      for (std::size_t ply = 11; ply <= 32 && ply < line.size(); ++ply) found = found || line[ply] == fenOf(position);
    EXPECT_TRUE(found) << fenOf(position);
  }
}

TEST_F(MemoryDrills, GamesFilesWithoutAFittingGame) {
  const gametest::ScratchFolder scratch;
  const auto& folder = scratch.path();
  std::ofstream(folder / "empty.pgn");
  // This game has three half-moves and no capture: too short for the 11 that level 3 needs at
  // least, and with 32 men throughout it never comes down to 20.
  std::ofstream(folder / "short.pgn") << "[Event \"x\"]\n\n1. e4 e5 2. Nf3 *\n";
  const struct {
    const char* name;
    std::string path;
    bool blindfold;
  } cases[] = {
      {"missing", (folder / "none.pgn").string(), false},
      {"empty", (folder / "empty.pgn").string(), true},
      {"too short for the blindfold drill", (folder / "short.pgn").string(), true},
      {"no position of that many men", (folder / "short.pgn").string(), false},
  };
  for (const auto& c : cases) {
    MemoryPosition position;
    std::string error;
    const bool found = c.blindfold ? blindfoldMemoryDrill(3, c.path, random(), position, error)
                                   : classicGameMemoryPosition(c.path, 20, random(), position, error);
    EXPECT_FALSE(found) << c.name;
    EXPECT_FALSE(error.empty()) << c.name;
  }
}

TEST_F(MemoryDrills, JudgingAnAnswer) {
  MemoryPosition remembered;
  std::uint8_t side = 0;
  int moveNumber = 0;
  ASSERT_EQ(eForsytheToBoard("4k3/8/8/3q4/8/8/4P3/4K3 w - - 0 1", remembered.board, side, moveNumber), 0);
  remembered.side = side;
  const struct {
    const char* name;
    const char* answer;
    const char* report;
  } cases[] = {
      {"all right", "4k3/8/8/3q4/8/8/4P3/4K3 w - - 0 1", "Well done: the position is right."},
      {"one wrong square", "4k3/8/8/3r4/8/8/4P3/4K3 w - - 0 1",
       "The position is not right:\nBlack Queen on d5 is missing or wrong."},
      {"a missing man", "4k3/8/8/3q4/8/8/8/4K3 w - - 0 1",
       "The position is not right:\nWhite Pawn on e2 is missing or wrong."},
      {"a man too many", "4k3/8/8/3q4/8/8/4P3/4KN2 w - - 0 1", "The position is not right:\nf1 should be empty."},
      {"only the side to move", "4k3/8/8/3q4/8/8/4P3/4K3 b - - 0 1", "The position is not right:\nWhite was to move."},
  };
  for (const auto& c : cases) {
    // The fake services collect reports across calls, so a right answer in an earlier case would
    // otherwise be counted again.
    services.reports.clear();
    Board88Type answer{};
    std::uint8_t answerSide = 0;
    ASSERT_EQ(eForsytheToBoard(c.answer, answer, answerSide, moveNumber), 0) << c.name;
    const MemoryJudgement judgement = judgeMemoryAnswer(remembered, answer, answerSide);
    EXPECT_EQ(judgement.report, c.report) << c.name;
    // The case name decides the expected verdict, so renaming "all right" means changing this
    // comparison too.
    EXPECT_EQ(judgement.right, std::string(c.name) == "all right") << c.name;
    // A right answer reports a single 1 to the services, and a wrong one reports nothing.
    EXPECT_EQ(services.reports, judgement.right ? std::vector<int>{1} : std::vector<int>{}) << c.name;
  }
  // Every square wrong: the report grows past any fixed buffer.
  Board88Type full{};
  for (int square = 0; square < 128; ++square)
    if (onBoard(square)) full[square] = kBlack | kPawn;
  const MemoryJudgement judgement = judgeMemoryAnswer(remembered, full, kBlack);
  // None of the remembered men is a black pawn, so all 64 squares are wrong, and so is the side to
  // move. The heading, 64 square lines and the side line make 66 lines, joined by 65 line ends.
  EXPECT_EQ(std::count(judgement.report.begin(), judgement.report.end(), '\n'), 65);
}

}  // namespace
