// Endgame exercise positions, judged with the chess library and our own
// endgame tables (written by the build), and the verdict rule.
#include "endgame_exercises.h"

#include <gtest/gtest.h>

#include <random>

#include "chess_rules.h"
#include "drill_test_support.h"
#include "egtb_probe.h"
#include "forsythe_writer.h"
#include "move_text_reading.h"
#include "game_status.h"
#include "teaching_test_services.h"

using namespace board88;

namespace {

// This count holds for each kind, so the nine kinds make 4500 positions in a plain run and 900 in
// a sanitized one.
const int kPositions = kSanitizedBuild ? 100 : 500;

// The table path is set through free functions and outlasts a single test, so it is cleared before
// it is set and again afterwards, once the tables are closed. A test that needs no tables still
// fails here if the path is refused.
class EndgameExercises : public ::testing::Test {
 protected:
  void SetUp() override {
    EgioSetPath(nullptr);
    ASSERT_TRUE(EgioSetPath(EXERCISE_TABLES)) << EgioErrorText();
  }
  void TearDown() override {
    EgioCloseTables();
    EgioSetPath(nullptr);
  }
  // Whether the build wrote the table of the material (the sanitizer build
  // leaves out KPPK).
  static bool tableWritten(const std::string& material) {
    // The added spaces make a name match only as a whole word, at either end of the list too: in "
    // KPK KRKN " the search finds " KRKN " but not " RKN ".
    return (" " + std::string(EXERCISE_TABLE_MATERIALS) + " ").find(" " + material + " ") != std::string::npos;
  }
  FakeTeachingServices services;
};

// The men of a colour, by kind.
std::array<int, 6> menOf(const Board88Type& board, std::uint8_t colour) {
  // The kind bits serve directly as the index, so the order is king, queen, rook, bishop, knight,
  // pawn. Empty squares are ruled out before the colour is compared, since their colour bits are 0
  // and would match a colour coded as 0.
  std::array<int, 6> men{};
  for (int square = 0; square < 128; ++square)
    if (onBoard(square) && board[square] != 0 && (board[square] & kColourMask) == colour) ++men[board[square] & kKindMask];
  return men;
}

// Gives the first match in board order, or -1 when there is none, so it suits only pieces that
// stand on the board once, such as a king or the lone defender.
int squareOf(const Board88Type& board, std::uint8_t piece) {
  for (int square = 0; square < 128; ++square)
    if (onBoard(square) && board[square] == piece) return square;
  return -1;
}

// The number of king steps between two squares, as a diagonal step covers a row and a file at
// once: c3 to e4 is one row and two files, so 2. Touching squares give 1.
int distance(int a, int b) { return std::max(std::abs(rowOf(a) - rowOf(b)), std::abs(fileOf(a) - fileOf(b))); }

// White's legal moves: none mates, and none gives check while it attacks
// the square of the black piece.
void expectNoMateAndNoForkingCheck(const Board88Type& board, int defender, const std::string& fen) {
  CHESSMOVE moves[kMoveListCapacity];
  std::uint16_t count = 0;
  eGenerateOnlyLegalMoves(board, moves, count, kWhite);
  for (int i = 0; i < count; ++i) {
    // eMakeMove changes the board it is given, so each move is played on a fresh copy. The
    // defender's square stays valid, because only White has moved.
    Board88Type after = board;
    eMakeMove(moves[i], after);
    // A move without check can be neither a mate nor a forking check, so it is passed over; this
    // also keeps stalemates from being counted as mates below.
    if (!eKingInDanger(after, kBlack)) continue;
    EXPECT_NE(gameStatusLegalMoveCount(&after, kBlack), 0) << fen << ": a mate in one";
    EXPECT_EQ(eSquareThreatCount(after, defender, kWhite, 1, nullptr), 0) << fen << ": a check that attacks it";
  }
}

// One row of the table below: the exact men each side must have, and the table to probe where the
// material alone does not settle the win.
struct Material {
  int kind;
  std::array<int, 6> white;  // king queen rook bishop knight pawn
  std::array<int, 6> black;
  const char* table;  // the table that must not call it drawn, or null
};

TEST_F(EndgameExercises, PositionsOfEveryKind) {
  const Material materials[] = {
      {exercise::kKQvsK, {1, 1, 0, 0, 0, 0}, {1, 0, 0, 0, 0, 0}, nullptr},
      {exercise::kKRvsK, {1, 0, 1, 0, 0, 0}, {1, 0, 0, 0, 0, 0}, nullptr},
      {exercise::kKBNvsK, {1, 0, 0, 1, 1, 0}, {1, 0, 0, 0, 0, 0}, nullptr},
      {exercise::kKQvsKN, {1, 1, 0, 0, 0, 0}, {1, 0, 0, 0, 1, 0}, nullptr},
      {exercise::kKRvsKN, {1, 0, 1, 0, 0, 0}, {1, 0, 0, 0, 1, 0}, "KRKN"},
      {exercise::kKQvsKR, {1, 1, 0, 0, 0, 0}, {1, 0, 1, 0, 0, 0}, nullptr},
      {exercise::kKBBvsK, {1, 0, 0, 2, 0, 0}, {1, 0, 0, 0, 0, 0}, nullptr},
      {exercise::kKPvsK, {1, 0, 0, 0, 0, 1}, {1, 0, 0, 0, 0, 0}, "KPK"},
      {exercise::kKPPvsK, {1, 0, 0, 0, 0, 2}, {1, 0, 0, 0, 0, 0}, "KPPK"},
  };
  // One generator serves all the kinds in turn, so a new row or another position count changes the
  // positions drawn for the kinds after it. The fixed seed makes a failure repeatable.
  std::mt19937 generator(90);
  const DrillRandom random = drillRandomFrom(generator);
  for (const Material& m : materials) {
    SCOPED_TRACE("kind " + std::to_string(m.kind));
    // Without the table only the proof of the win is left out; the other checks still run.
    const bool probe = m.table && tableWritten(m.table);
    // A failure ends the loop for this kind and, as it stays recorded for the test, keeps the
    // later kinds from building any position.
    for (int i = 0; i < kPositions && !HasFailure(); ++i) {
      Board88Type board{};
      std::string error;
      ASSERT_TRUE(buildExercisePosition(m.kind, random, board, error)) << error;
      const std::string fen = eBoardToForsythe(board, kWhite, 1);
      EXPECT_EQ(gameStatusBoardIllegal(&board), 0u) << fen;
      // White is to move, so a black king in check would mean that Black had left it there.
      EXPECT_FALSE(eKingInDanger(board, kBlack)) << fen;
      EXPECT_EQ(menOf(board, kWhite), m.white) << fen;
      EXPECT_EQ(menOf(board, kBlack), m.black) << fen;
      const int blackKing = squareOf(board, kBlack | board88::kKing);
      const int whiteKing = squareOf(board, kWhite | board88::kKing);
      EXPECT_GT(distance(blackKing, whiteKing), 1) << fen;
      // This comparison relies on the numbering of the kinds, with both pawn endings after the two
      // bishops. Rows count down from the eighth rank, so rows 2 to 5 are ranks 6 to 3, and files
      // 2 to 5 are c to f.
      if (m.kind <= exercise::kKBBvsK) {
        EXPECT_TRUE(rowOf(blackKing) >= 2 && rowOf(blackKing) <= 5 && fileOf(blackKing) >= 2 && fileOf(blackKing) <= 5)
            << fen << ": the defending king off c3-f6";
      }
      if (m.kind == exercise::kKBBvsK) {
        // a8 has row 0 and file 0, an even sum, and is light. Of the two bishops exactly one must
        // stand on such a square; 0 or 2 would put both on one colour.
        int light = 0;
        for (int square = 0; square < 128; ++square)
          if (onBoard(square) && board[square] == (kWhite | board88::kBishop)) light += (rowOf(square) + fileOf(square)) % 2 == 0;
        EXPECT_EQ(light, 1) << fen << ": bishops of one colour";
      }
      if (m.kind == exercise::kKQvsKN || m.kind == exercise::kKQvsKR) {
        const int defender = squareOf(board, kBlack | (m.kind == exercise::kKQvsKN ? board88::kKnight : board88::kRook));
        EXPECT_NE(rowOf(defender), rowOf(blackKing)) << fen;
        EXPECT_NE(fileOf(defender), fileOf(blackKing)) << fen;
        EXPECT_NE(rowOf(defender) + fileOf(defender), rowOf(blackKing) + fileOf(blackKing)) << fen;
        // Equal sums cover only the diagonals parallel to a1-h8, so neighbours on the other
        // diagonals need this test: d5 is row 3, file 3 and e4 is row 4, file 4, with sums 6 and
        // 8, yet they touch.
        EXPECT_FALSE(std::abs(rowOf(defender) - rowOf(blackKing)) == 1 && std::abs(fileOf(defender) - fileOf(blackKing)) == 1)
            << fen << ": diagonally beside its king";
        expectNoMateAndNoForkingCheck(board, defender, fen);
      }
      if (m.kind >= exercise::kKPvsK) {
        for (int square = 0; square < 128; ++square)
          if (onBoard(square) && board[square] == (kWhite | board88::kPawn)) {
            EXPECT_EQ(rowOf(square), 6) << fen << ": a pawn off White's second rank";
          }
      }
      if (probe) {  // a search one ply deep over the tables proves White's win
        cccpos position;
        tag_fatvalue bounds{};
        ASSERT_TRUE(EgioImportTablePosition(fen.c_str(), &position)) << fen << EgioErrorText();
        ASSERT_TRUE(DemoSearch(&position, 1, &bounds)) << fen << EgioErrorText();
        // Any lower bound above zero will do, as the length of the win is not judged.
        EXPECT_GT(bounds.lower, 0) << fen << ": not won for White by the tables";
      }
    }
  }
}

TEST_F(EndgameExercises, KindsOutOfRangeAreRefused) {
  std::mt19937 generator(1);
  const DrillRandom random = drillRandomFrom(generator);
  // The values just outside either end of the range, and one far beyond it.
  for (int kind : {-1, 9, 1000}) {
    Board88Type board{};
    std::string error;
    EXPECT_FALSE(buildExercisePosition(kind, random, board, error));
    EXPECT_NE(error.find("not one of 0 to 8"), std::string::npos);
  }
}

TEST_F(EndgameExercises, VerdictRule) {
  // The mate rows fit 10000 minus the value as a count of plies, halved and rounded up: 9997
  // leaves 3 plies, so 2 moves, and 9100 leaves 900, so 450. From 9099 down only 0 has a text, and
  // a missing value gives none.
  const struct {
    std::optional<std::int32_t> value;
    const char* text;
  } cases[] = {
      {9999, "Mate in 1"}, {9998, "Mate in 1"}, {9997, "Mate in 2"}, {9100, "Mate in 450"},
      {9099, ""},          {0, "Draw"},         {-9998, ""},         {5, ""},
      {std::nullopt, ""},
  };
  // The -1 only labels the missing value in a failure message; no row uses it as a real one.
  for (const auto& c : cases) EXPECT_EQ(exerciseVerdictText(c.value), c.text) << c.value.value_or(-1);

  // The same rule from board to text, through the tables. The first and third rows differ only in
  // the side to move, which is read from the FEN and passed on: White mates with Ra8, while Black,
  // who is losing, gets no text.
  const struct {
    const char* fen;
    const char* text;
  } positions[] = {
      {"7k/8/6K1/8/8/8/8/R7 w - - 0 1", "Mate in 1"},
      {"8/8/8/8/8/2k5/8/K5N1 w - - 0 1", "Draw"},
      {"7k/8/6K1/8/8/8/8/R7 b - - 0 1", ""},  // lost for the side to move
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", ""},
  };
  for (const auto& p : positions) {
    Board88Type board{};
    std::uint8_t side = 0;
    int moveNumber = 0;
    ASSERT_EQ(eForsytheToBoard(p.fen, board, side, moveNumber), 0);
    EXPECT_EQ(exerciseVerdict(board, side), p.text) << p.fen;
  }
}

}  // namespace
