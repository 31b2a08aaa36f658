/*
 * Checks the step-by-step drill builder: what a step answers to good and bad arguments, how level
 * budgets take placements back, and the reach and mate tests on a board. A build starts with a
 * step whose first argument is 0 and goes on with 1 while the answer is kStepDone, until it is
 * kComplete or kGivenUp. The builder carries the state between steps, the caller's board the
 * position. Seeds make the builds repeatable. Refusals are shown by passing in a patterned board
 * and comparing it afterwards.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

#include "drill_builder.h"
#include "drill_checks.h"
#include "drill_test_support.h"
#include "move_text_reading.h"
#include "teaching_services.h"

using namespace board88;

namespace {

// Gives the index on a board with 16 cells a row, row 0 being rank 8: e4 is 16 * 4 + 4 = 68, or
// 0x44.
int square(const char* name) { return 16 * ('8' - name[1]) + (name[0] - 'a'); }

// Drops the side to move and the move number, so the w or b in a test's FEN has no effect. A FEN
// that does not parse is reported, but the test goes on with the board as it stands.
Board88Type boardFromFen(const char* fen) {
  Board88Type board{};
  std::uint8_t side = 0;
  int moveNumber = 0;
  EXPECT_EQ(eForsytheToBoard(fen, board, side, moveNumber), 0) << fen;
  return board;
}

// Compares the whole cell array, so the cells kept beside the squares, such as kBlackKingCell,
// must match too.
bool sameBoard(const Board88Type& a, const Board88Type& b) { return std::memcmp(a.cell, b.cell, sizeof a.cell) == 0; }

// The 128 values all differ, as 7 is odd and the byte wraps at 256, and none of them is 0. A step
// that clears a cell or puts another value in it is therefore seen by sameBoard.
Board88Type patternedBoard() {
  Board88Type board;
  for (int i = 0; i < 128; ++i) board[i] = static_cast<std::uint8_t>(i * 7 + 3);
  return board;
}

TEST(DrillFramework, KindOutOfRangeAnswersZeroAndLeavesTheBoardUntouched) {
  SeededDrillBuilder seeded(1);
  for (int kind : {8, 9, 255, -1}) {
    for (int continueBuild : {0, 1}) {
      Board88Type board = patternedBoard();
      // kStepDone is also the answer of a build under way, so a caller that loops until the answer
      // changes must keep the kind in range itself.
      EXPECT_EQ(seeded.builder.step(continueBuild, kind, kWhite, 1, board), drill::kStepDone) << kind;
      EXPECT_EQ(sameBoard(board, patternedBoard()), true) << kind;
    }
  }
  Board88Type board = patternedBoard();
  EXPECT_EQ(MakeDrill(0, 8, kWhite, 5, &board), drill::kStepDone);
  EXPECT_EQ(sameBoard(board, patternedBoard()), true);
  EXPECT_EQ(MakeDrill(0, 0, kWhite, 5, nullptr), drill::kGivenUp);
}

TEST(DrillFramework, SolvingSideOtherThanWhiteOrBlackIsRefused) {
  SeededDrillBuilder seeded(1);
  Board88Type board = patternedBoard();
  EXPECT_EQ(seeded.builder.step(0, drill::kFork, 0x30, 1, board), drill::kGivenUp);
  EXPECT_EQ(sameBoard(board, patternedBoard()), true);
}

// Choices other than 1 to 4 draw the drill piece when a build starts: the
// pin a queen, rook or bishop, every other drill any of the four; the piece
// stays the same for every step of the build.
TEST(DrillFramework, AnyPieceIsDrawnAtTheStartAndKeptForTheBuild) {
  SeededDrillBuilder seeded(3);
  for (int kind = 0; kind < drill::kKindCount; ++kind) {
    std::set<int> drawn;
    for (int build = 0; build < 40; ++build) {
      for (int choice : {drill::kAnyPiece, 0, 9, -2}) {
        Board88Type board{};
        int result = seeded.builder.step(0, kind, kWhite, choice, board);
        const int piece = seeded.builder.drillPiece();
        drawn.insert(piece);
        // Fifty steps bound the loop; a build still unfinished then is dropped, as the next step
        // with 0 starts a new one on a fresh board.
        for (int step = 0; step < 50 && result == drill::kStepDone; ++step) {
          result = seeded.builder.step(1, kind, kWhite, choice, board);
          ASSERT_EQ(seeded.builder.drillPiece(), piece) << "kind " << kind;
        }
      }
    }
    // A pin needs a piece that moves along a line, so 4, the knight, is left out; kAvertMate draws
    // from the four like the rest.
    const std::set<int> expected = kind == drill::kPin ? std::set<int>{1, 2, 3} : std::set<int>{1, 2, 3, 4};
    EXPECT_EQ(drawn, expected) << "kind " << kind;
  }
  for (int choice = kQueen; choice <= kKnight; ++choice) {
    Board88Type board{};
    seeded.builder.step(0, drill::kFork, kWhite, choice, board);
    EXPECT_EQ(seeded.builder.drillPiece(), choice);
  }
}

// A builder on an empty board, its level bookkeeping driven by hand.
class DrillBudgets : public testing::Test {
 protected:
  void SetUp() override { eInitializeBoard(board); }

  SeededDrillBuilder seeded{1};
  DrillBuilder& builder = seeded.builder;
  Board88Type board;
};

// Level budgets {3, 1}: level 1 may fail once; a second attempt that
// exceeds its budget removes its piece and the level-0 king below it.
TEST_F(DrillBudgets, UsedUpBudgetRemovesTheLevelsPieceAndTheOneBelow) {
  builder.startLevels({3, 1});
  // Does by hand what a level's placement has to leave behind: the piece, the king cell for a
  // king, and the square the builder clears when the attempt fails.
  auto place = [&](int level, int at, std::uint8_t piece) {
    board[at] = piece;
    if (piece == (kBlack | kKing)) board[kBlackKingCell] = static_cast<std::uint8_t>(at);
    builder.setPlacedSquare(level, at);
  };
  place(0, square("e8"), kBlack | kKing);
  EXPECT_TRUE(builder.ProcessPlacedPiece(true, 1, board));
  EXPECT_EQ(builder.level(), 1);
  place(1, square("d4"), kWhite | kQueen);
  // The first failure at level 1 is within its budget of 1, so the level stays and the king placed
  // below it is left alone.
  EXPECT_FALSE(builder.ProcessPlacedPiece(false, drill::kComplete, board));
  EXPECT_EQ(builder.level(), 1);
  EXPECT_EQ(board[square("d4")], 0) << "a failed attempt takes its piece off";
  EXPECT_EQ(board[square("e8")], kBlack | kKing);
  place(1, square("d5"), kWhite | kQueen);
  // This is the second attempt at level 1, and 2 exceeds the budget of 1 whether or not the piece
  // is accepted. So d5 and e8 are cleared, the level falls to 0, and the king cell goes back to
  // kNoSquare rather than pointing at an empty square.
  EXPECT_FALSE(builder.ProcessPlacedPiece(true, drill::kComplete, board)) << "over budget even when accepted";
  EXPECT_EQ(builder.level(), 0);
  EXPECT_EQ(board[square("d5")], 0);
  EXPECT_EQ(board[square("e8")], 0);
  EXPECT_EQ(board[kBlackKingCell], kNoSquare);
}

// Level 0 may fail twice; the third failure exceeds its budget and the
// builder gives up until it is started afresh.
TEST_F(DrillBudgets, LevelZeroOutOfBudgetGivesUpUntilAFreshStart) {
  builder.startLevels({2, 1});
  EXPECT_FALSE(builder.ProcessPlacedPiece(false, 1, board));
  EXPECT_FALSE(builder.ProcessPlacedPiece(false, 1, board));
  EXPECT_EQ(builder.level(), 0);
  EXPECT_FALSE(builder.ProcessPlacedPiece(false, 1, board));
  // Giving up shows as the level itself; steps that continue the build then answer kGivenUp
  // without touching the board passed in.
  EXPECT_EQ(builder.level(), drill::kGivenUp);
  Board88Type untouched = patternedBoard();
  for (int step = 0; step < 3; ++step) {
    EXPECT_EQ(builder.step(1, drill::kHungPiece, kWhite, 1, untouched), drill::kGivenUp);
    EXPECT_EQ(sameBoard(untouched, patternedBoard()), true);
  }
  EXPECT_EQ(buildDrill(builder, drill::kHungPiece, 1, board).result, drill::kComplete);
}

TEST(DrillFramework, PinWithAKnightGivesUpAtTheFirstStep) {
  SeededDrillBuilder seeded(1);
  Board88Type board = patternedBoard();
  EXPECT_EQ(seeded.builder.step(0, drill::kPin, kWhite, kKnight, board), drill::kGivenUp);
  EXPECT_EQ(sameBoard(board, patternedBoard()), true);
  EXPECT_EQ(seeded.builder.step(1, drill::kPin, kWhite, kKnight, board), drill::kGivenUp);
}

TEST(DrillFramework, SteppingOnAfterCompletionKeepsThePosition) {
  SeededDrillBuilder seeded(2);
  for (int kind : {drill::kHungPiece, drill::kMate}) {
    Board88Type board{};
    ASSERT_EQ(buildDrill(seeded.builder, kind, 2, board).result, drill::kComplete);
    // The copy holds the solution and kind cells as well, so further steps may not alter those
    // either.
    const Board88Type finished = board;
    for (int step = 0; step < 3; ++step) {
      EXPECT_EQ(seeded.builder.step(1, kind, kWhite, 2, board), drill::kComplete);
      EXPECT_EQ(sameBoard(board, finished), true);
    }
  }
}

// Two builds stepped in turn, as the drill window's and the login puzzle's
// threads may, give the positions each gives alone.
TEST(DrillFramework, InterleavedBuildsDoNotDisturbEachOther) {
  auto alone = [](std::uint32_t seed, int kind) {
    SeededDrillBuilder seeded(seed);
    Board88Type board{};
    EXPECT_EQ(buildDrill(seeded.builder, kind, drill::kAnyPiece, board).result, drill::kComplete);
    return drillPositionFen(board);
  };
  SeededDrillBuilder first(11);
  SeededDrillBuilder second(12);
  Board88Type firstBoard{};
  Board88Type secondBoard{};
  int firstResult = first.builder.step(0, drill::kFork, kWhite, drill::kAnyPiece, firstBoard);
  int secondResult = second.builder.step(0, drill::kPin, kWhite, drill::kAnyPiece, secondBoard);
  // One build may end before the other, so each is stepped on its own answer. A random source or
  // level shared between the builders would shift the draws and could change the positions.
  while (firstResult == drill::kStepDone || secondResult == drill::kStepDone) {
    if (firstResult == drill::kStepDone)
      firstResult = first.builder.step(1, drill::kFork, kWhite, drill::kAnyPiece, firstBoard);
    if (secondResult == drill::kStepDone)
      secondResult = second.builder.step(1, drill::kPin, kWhite, drill::kAnyPiece, secondBoard);
  }
  EXPECT_EQ(drillPositionFen(firstBoard), alone(11, drill::kFork));
  EXPECT_EQ(drillPositionFen(secondBoard), alone(12, drill::kPin));
}

// MakeDrill draws from the program's random source.
TEST(DrillFramework, MakeDrillDrawsFromTheInstalledRandomSource) {
  auto build = [] {
    StandardTeachingServices services(77);
    teachingInstallServices(&services);
    Board88Type board{};
    int result = MakeDrill(0, drill::kMate, kWhite, drill::kAnyPiece, &board);
    while (result == drill::kStepDone) result = MakeDrill(1, drill::kMate, kWhite, drill::kAnyPiece, &board);
    // The services object is local to this lambda, so it has to be taken out again before the
    // return destroys it.
    teachingInstallServices(nullptr);
    EXPECT_EQ(result, drill::kComplete);
    return drillPositionFen(board) + " " + drillSolutionText(board);
  };
  // Both runs seed the source with 77; draws from elsewhere, or state carried over from the run
  // before, could make them differ.
  EXPECT_EQ(build(), build());
}

TEST(DrillFramework, RandomPlacementStaysInItsRectangleAndReportsAFullOne) {
  SeededDrillBuilder seeded(4);
  Board88Type board;
  eInitializeBoard(board);
  // Row 0 is full but for c8, so the call has to find the one free square wherever its draw falls
  // first.
  for (int file = 0; file < 8; ++file) board[squareAt(0, file)] = kBlack | kRook;
  board[square("c8")] = 0;
  EXPECT_EQ(seeded.builder.RandomlyPlacePiece(board, kBlack | kKing, 0, 0, 0, 7), square("c8"));
  EXPECT_EQ(board[kBlackKingCell], square("c8"));
  const Board88Type full = board;
  EXPECT_EQ(seeded.builder.RandomlyPlacePiece(board, kWhite | kQueen, 0, 0, 0, 7), kNoSquare);
  EXPECT_EQ(sameBoard(board, full), true);
  // Rows 2 to 3 and files 4 to 5 are e6, f6, e5 and f5. The fifth placement finds them taken and
  // returns kNoSquare, which ends the loop well before 30.
  for (int draw = 0; draw < 30; ++draw) {
    const int at = seeded.builder.RandomlyPlacePiece(board, kWhite | kPawn, 2, 3, 4, 5);
    if (at == kNoSquare) break;
    EXPECT_TRUE(rowOf(at) >= 2 && rowOf(at) <= 3 && fileOf(at) >= 4 && fileOf(at) <= 5) << at;
  }
  EXPECT_EQ(seeded.builder.RandomlyPlacePiece(board, kWhite | kPawn, 2, 3, 4, 5), kNoSquare) << "four squares filled";
}

struct ReachCase {
  const char* name;
  const char* fen;
  int piece;  // 0: the piece standing on from
  const char* from;
  const char* to;
  // With 1 a sliding piece passes over pieces of the other colour, while its own still block it;
  // with 0 the first piece in the way ends the line. The blocking piece's own square is reached in
  // both.
  int throughOpponent;
  int expected;
};

TEST(DrillFramework, ReachTests) {
  const ReachCase cases[] = {
      {"rook across a white piece when through", "r7/8/8/8/N7/8/8/8 w - - 0 1", 0, "a8", "a1", 1, 1},
      {"rook stops at a black piece even through", "r7/8/8/8/n7/8/8/8 w - - 0 1", 0, "a8", "a1", 1, 0},
      {"rook reaches the black piece in the way", "r7/8/8/8/n7/8/8/8 w - - 0 1", 0, "a8", "a4", 1, 1},
      {"plain rook reaches the first piece", "r7/8/8/8/N7/8/8/8 w - - 0 1", 0, "a8", "a4", 0, 1},
      {"plain rook reaches nothing behind it", "r7/8/8/8/N7/8/8/8 w - - 0 1", 0, "a8", "a1", 0, 0},
      {"rook not diagonally", "r7/8/8/8/8/8/8/8 w - - 0 1", 0, "a8", "b7", 0, 0},
      {"bishop along an open diagonal", "8/8/8/3b4/8/8/8/8 w - - 0 1", 0, "d5", "h1", 0, 1},
      {"bishop blocked", "8/8/8/3b4/4P3/8/8/8 w - - 0 1", 0, "d5", "h1", 0, 0},
      {"queen along the rank", "8/8/8/Q6k/8/8/8/8 w - - 0 1", 0, "a5", "h5", 0, 1},
      {"knight jump", "8/8/8/8/3N4/8/8/8 w - - 0 1", 0, "d4", "e6", 0, 1},
      {"knight not a step", "8/8/8/8/3N4/8/8/8 w - - 0 1", 0, "d4", "d5", 0, 0},
      {"king one step", "8/8/8/8/3K4/8/8/8 w - - 0 1", 0, "d4", "e5", 0, 1},
      {"king not two steps", "8/8/8/8/3K4/8/8/8 w - - 0 1", 0, "d4", "d6", 0, 0},
      {"white pawn diagonally forward left", "8/8/8/8/4P3/8/8/8 w - - 0 1", 0, "e4", "d5", 0, 1},
      {"white pawn diagonally forward right", "8/8/8/8/4P3/8/8/8 w - - 0 1", 0, "e4", "f5", 0, 1},
      {"white pawn not straight ahead", "8/8/8/8/4P3/8/8/8 w - - 0 1", 0, "e4", "e5", 0, 0},
      {"white pawn not backward", "8/8/8/8/4P3/8/8/8 w - - 0 1", 0, "e4", "d3", 0, 0},
      {"black pawn diagonally toward rank 1", "8/8/8/4p3/8/8/8/8 w - - 0 1", 0, "e5", "f4", 0, 1},
      {"black pawn not toward rank 8", "8/8/8/4p3/8/8/8/8 w - - 0 1", 0, "e5", "d6", 0, 0},
      {"imagined rook, the square not read", "8/8/8/8/8/8/8/8 w - - 0 1", kWhite | kRook, "c3", "c8", 0, 1},
      {"empty square reaches nothing", "8/8/8/8/8/8/8/8 w - - 0 1", 0, "c3", "c4", 0, 0},
      {"no such kind", "8/8/8/8/8/8/8/8 w - - 0 1", kWhite | 6, "c3", "c4", 0, 0},
      {"colourless rook on over an occupied square", "8/8/8/8/8/8/2n5/2N5 w - - 0 1", kRook, "c3", "c1", 1, 1},
      {"colourless rook stops at an empty square", "8/8/8/8/8/8/8/2N5 w - - 0 1", kRook, "c3", "c1", 1, 0},
  };
  for (const ReachCase& c : cases) {
    const Board88Type board = boardFromFen(c.fen);
    // Piece 0 takes the piece from the board; another value is tried as if it stood on the from
    // square, which may be empty, as c3 is for the imagined rook.
    const int got = c.piece == 0 ? SquareInfluencesSquare(board, square(c.from), square(c.to), c.throughOpponent)
                                 : PieceAtSquareInfluencesSquare(board, c.piece, square(c.from), square(c.to),
                                                                 c.throughOpponent);
    EXPECT_EQ(got, c.expected) << c.name;
  }
}

// The answer is 1 when the colour has a legal move but cannot escape mate: Ka7 is forced and Ra1
// mates. With a black rook on h1, Rxb1 makes it 0. Having no legal move gives 0 too, so a caller
// must test for stalemate separately.
TEST(DrillFramework, ColourThatCannotAvoidMate) {
  const struct {
    const char* name;
    const char* fen;
    int expected;
  } cases[] = {
      {"the king's only move walks into Ra1 mate", "k7/2K5/8/8/8/8/8/1R6 b - - 0 1", 1},
      {"the rook takes the mating piece", "k7/2K5/8/8/8/8/8/1R5r b - - 0 1", 0},
      {"no legal move at all", "k7/2Q5/1K6/8/8/8/8/8 b - - 0 1", 0},
      {"free king far from danger", "4k3/8/8/8/8/8/8/R3K3 b - - 0 1", 0},
  };
  for (const auto& c : cases) EXPECT_EQ(ColorCantAvoidMate(boardFromFen(c.fen), kBlack), c.expected) << c.name;
}

}  // namespace
