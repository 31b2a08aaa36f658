// Move notations and their round trip through the move readers.
#include <gtest/gtest.h>

#include <random>
#include <set>

#include "core_test_util.h"

namespace {

struct NotationCase {
  const char* name;
  const char* fen;
  const char* xboard;
  const char* short_text;
  const char* long_text;
  const char* bare;
};

// The long text is padded to 8 characters and the bare one to 7. The bare form marks castling with
// ":" and en passant with "%", but an ordinary capture keeps the ".". The short form adds the file
// if that is enough, else the rank, else both: with knights on b3, b5 and f5 the rank gives N3d4,
// while b3, b5 and f3 need Nb3d4.
const NotationCase kCases[] = {
    {"pawn push", kStartFen, "e2e4", "e4", " e2-e4  ", " e2.e4 "},
    {"knight", kStartFen, "g1f3", "Nf3", "Ng1-f3  ", " g1.f3 "},
    {"short castling", "r3k2r/8/8/8/8/8/8/R3K2R w KQkq -", "e1g1", "0-0", "  0-0   ", " e1:g1 "},
    {"long castling", "r3k2r/8/8/8/8/8/8/R3K2R b KQkq -", "e8c8", "0-0-0", " 0-0-0  ", " e8:c8 "},
    {"castling with check", "5k2/8/8/8/8/8/8/4K2R w K -", "e1g1", "0-0+", "  0-0 + ", " e1:g1 "},
    {"promotion by capture with check", "3r3k/4P3/8/8/8/8/8/4K3 w - -", "e7d8q", "exd8Q+", " e7xd8Q+", " e7.d8Q"},
    {"under-promotion", "7k/4P3/8/8/8/8/8/4K3 w - -", "e7e8n", "e8N", " e7-e8N ", " e7.e8N"},
    {"en passant", "4k3/8/8/3pP3/8/8/8/4K3 w - d6", "e5d6", "exd6", " e5xd6  ", " e5%d6 "},
    {"mate is written as check", "6k1/5ppp/8/8/8/8/8/R3K3 w - -", "a1a8", "Ra8+", "Ra1-a8+ ", " a1.a8 "},
    {"rooks on one rank", "4k3/8/8/8/8/8/4K3/R6R w - -", "a1d1", "Rad1", "Ra1-d1  ", " a1.d1 "},
    {"rooks on one file", "4k3/8/8/R7/8/8/8/R3K3 w - -", "a1a3", "R1a3", "Ra1-a3  ", " a1.a3 "},
    {"knights on one file", "4k3/8/8/1N3N2/8/1N6/8/4K3 w - -", "b3d4", "N3d4", "Nb3-d4  ", " b3.d4 "},
    {"knights needing file and rank", "4k3/8/8/1N6/8/1N3N2/8/4K3 w - -", "b3d4", "Nb3d4", "Nb3-d4  ", " b3.d4 "},
    {"knight check", "4k3/8/8/3p4/4N3/8/8/4K3 w - -", "e4d6", "Nd6+", "Ne4-d6+ ", " e4.d6 "},
    {"piece capture", "4k3/8/8/3p4/8/8/8/3RK3 w - -", "d1d5", "Rxd5", "Rd1xd5  ", " d1.d5 "},
};

class CoreNotation : public ::testing::TestWithParam<NotationCase> {};

TEST_P(CoreNotation, WritesEveryNotation) {
  const NotationCase& c = GetParam();
  const cccpos pos = PositionFromFen(c.fen);
  const CccMoveCode move = FindXboardMove(pos, c.xboard);
  // FindXboardMove returns 0 when the move is not legal, so a wrong table row stops here before
  // the writers get a code that is no move.
  ASSERT_NE(move, 0u) << c.name;
  EXPECT_STREQ(CccSMoveXboard(move), c.xboard) << c.name;
  // The position must be the one before the move: the writer needs the other pieces that could
  // reach the same square.
  EXPECT_STREQ(CccSMoveShort(move, &pos), c.short_text) << c.name;
  EXPECT_STREQ(CccSMoveLong(move, &pos), c.long_text) << c.name;
  EXPECT_STREQ(CccSMoveBare(move), c.bare) << c.name;
}

INSTANTIATE_TEST_SUITE_P(Cases, CoreNotation, ::testing::ValuesIn(kCases));

TEST(CoreNotation, NullMoveAndSquares) {
  cccpos pos;
  CccStartPos(&pos);
  EXPECT_STREQ(CccSMoveShort(kMoveNull, &pos), "...");
  EXPECT_STREQ(CccSMoveLong(kMoveNull, &pos), "X00X00XX");
  EXPECT_STREQ(CccSMoveBare(kMoveNull), "X00X00X");
  // A square number is ten times the rank, from 0, plus the file, from 1: a1 is 1 and h8 is 78. 0
  // means no square and has its own text, while 10 and 79 fall beside the board.
  EXPECT_STREQ(CccSSquare(0), "..");
  EXPECT_STREQ(CccSSquare(1), "a1");
  EXPECT_STREQ(CccSSquare(78), "h8");
  EXPECT_STREQ(CccSSquare(79), "xy");
  EXPECT_STREQ(CccSSquare(10), "xy");
}

TEST(CoreNotation, FlagCharacters) {
  struct FlagCase {
    CccMoveCode bits;
    int plain;
    int ansi;
  };
  // Codes 3 and 4 at bit 16 share "+" in plain text and differ in the other set. The last row sets
  // two bits at once, and bit 22 wins over the ":" of bit 20.
  const FlagCase cases[] = {
      {0, 0, 0},          {1u << 16, '-', 248}, {2u << 16, '=', 167},  {3u << 16, '+', 166},
      {4u << 16, '+', 252}, {1u << 19, '~', 126}, {1u << 20, ':', 174}, {(1u << 22) | (1u << 20), '"', 247},
  };
  for (const FlagCase& c : cases) {
    CccAnsiOn = 0;
    EXPECT_EQ(CccFlagChar(c.bits), c.plain) << std::hex << c.bits;
    CccAnsiOn = 1;
    EXPECT_EQ(CccFlagChar(c.bits), c.ansi) << std::hex << c.bits;
  }
  // CccAnsiOn is global and outlives this test, so it goes back to 0 for the tests that run after
  // it.
  CccAnsiOn = 0;
}

// Plays random games; in every position each legal move must come back from
// its coordinate text and its long text, and its short text must tell it
// apart from every other legal move.
TEST(CoreNotation, EveryMoveRoundTripsThroughTheReaders) {
  // The fixed seed repeats the same games on each run, so a failure can be reproduced.
  std::mt19937 random(20261214);
  for (int game = 0; game < 40; ++game) {
    cccpos pos = PositionFromFen(game % 2 ? kKiwipeteFen : kStartFen);
    for (int ply = 0; ply < 120; ++ply) {
      const std::vector<CccMoveCode> moves = LegalMoves(pos);
      // Mate or stalemate ends a game early; draws by rule are not looked at, so play goes on
      // through them.
      if (moves.empty()) break;
      std::set<std::string> short_texts;
      for (CccMoveCode move : moves) {
        EXPECT_EQ(FindXboardMove(pos, CccSMoveXboard(move)), move);
        const char* word = CccSMoveLong(move, &pos);
        while (*word == ' ') ++word;
        // The long text of castling is the same for both colours, so the side to move has to be
        // passed along.
        const char* canon = JgnCanonMove(word, pos.side);
        ASSERT_NE(canon, nullptr) << CccSMoveLong(move, &pos);
        std::string coordinate = CccSMoveXboard(move);
        // The reader's form has "=" before the promotion letter: e7e8q becomes e7e8=q.
        if (CccMovePromo(move)) coordinate.insert(4, "=");
        EXPECT_EQ(canon, coordinate);
        // insert reports false for a text that is already in the set, which means two legal moves
        // share one short text.
        EXPECT_TRUE(short_texts.insert(CccSMoveShort(move, &pos)).second) << CccSMoveShort(move, &pos);
      }
      // With a null third argument the move is played in pos itself.
      CccMove(&pos, moves[random() % moves.size()], nullptr);
    }
  }
}

}  // namespace
