/*
 * Tests how an endgame position becomes a table name and an index within that table. A record of
 * letters and squares is put in table order, mirrored so that its first man lands in a small area
 * of the board, and packed into one number. The tests trace one example by hand, check the limits
 * of the packing and the en passant encoding, and compare random positions with their mirror
 * images.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>

#include "egtb_index.h"

namespace {

// Squares are given in the order of the letters. The material code also depends on the side to
// move, so it is derived here from the same two arguments.
tag_endgame_io Record(const char* letters, std::initializer_list<int> squares, bool whiteToMove, int ep = 0) {
  tag_endgame_io io{};
  std::strcpy(io.pieces, letters);
  int i = 0;
  for (int s : squares) io.squares[i++] = static_cast<uint8_t>(s);
  io.whiteToMove = whiteToMove;
  io.epSquare = ep;
  io.material = EgtbMaterialCode(letters, whiteToMove);
  return io;
}

// The order of steps matters: ordering decides which man is first, mirroring brings that man into
// the allowed area, and only then can the index be packed. The fault text is dropped, so a failure
// shows as -1.
double IndexOf(const tag_endgame_io& io) {
  EgtbPlacement placement = EgtbOrderPieces(io);
  EgioMirrorPceSqr(placement);
  const char* fault = nullptr;
  return EgtbIndexOf(placement, &fault);
}

std::string Name(const char* letters, bool whiteToMove) {
  char name[kEgtbNameLength + 1];
  EXPECT_TRUE(EgtbTableName(EgtbMaterialCode(letters, whiteToMove), name));
  return name;
}

constexpr int a1 = 0, e1 = 4, d5 = 35, d6 = 43, e8 = 60, e4 = 28, e3 = 20;

TEST(EgtbIndex, TheWorkedExampleMirrorsTheKingOffTheEFile) {
  const tag_endgame_io io = Record("RKk", {a1, e1, e8}, true);
  EXPECT_EQ(Name(io.pieces, true), "KRK____W");
  EgtbPlacement placement = EgtbOrderPieces(io);
  EXPECT_EQ(std::string(placement.letters, 3), "KRk");
  EgioMirrorPceSqr(placement);
  EXPECT_EQ(placement.squares[0], 3);   // d1
  EXPECT_EQ(placement.squares[1], 7);   // h1
  EXPECT_EQ(placement.squares[2], 59);  // d8
  // The king on e1 forces a left-right mirror of the whole board, so the rook and the black king
  // move too. The sum is 12288 + 448 + 59 = 12795.
  EXPECT_EQ(IndexOf(io), 3 * 4096 + 7 * 64 + 59);
}

TEST(EgtbIndex, NamesAndMaterialCodes) {
  EXPECT_EQ(Name("KRk", false), "KRK____B");
  EXPECT_EQ(Name("KQkr", false), "KQKR___B");
  EXPECT_EQ(Name("KPPkp", true), "KPPKP__W");
  // Each letter other than the kings adds one to its own count, and the counts lie three bits
  // apart, from P at 1 to q at 1 << 27. The bit at 1 << 30 stands for white to move.
  EXPECT_EQ(EgtbMaterialCode("PpNnBbRrQqKk", true),
            1u | 8u | 64u | 512u | (1u << 12) | (1u << 15) | (1u << 18) | (1u << 21) | (1u << 24) | (1u << 27) | (1u << 30));
  EXPECT_EQ(EgtbMaterialCode("Kkqrbnp", false) & kEgtbWhiteMask, 0u);
  char name[kEgtbNameLength + 1];
  // Names have seven places for men before the side letter, so eight men cannot be named.
  EXPECT_FALSE(EgtbTableName(EgtbMaterialCode("KQQQkqqq", true), name));
}

TEST(EgtbIndex, JustDoubledPawnGoesToTheFirstRank) {
  // Black has just played d7-d5; white's pawn on e5 could take it.
  const tag_endgame_io withEp = Record("KPkp", {a1, 36, e8, d5}, true, d6);
  // No pawn can really stand on the first rank, so a pawn there can carry the en passant right
  // without a field of its own: d5 (35) becomes d1 (3).
  EgtbPlacement placement = EgtbOrderPieces(withEp);
  EXPECT_EQ(std::string(placement.letters, 4), "KPkp");
  EXPECT_EQ(placement.squares[3], 3);  // d1
  // White has just played e2-e4 with black to move: the pawn goes to e1.
  const tag_endgame_io blackToMove = Record("KPkp", {a1, e4, e8, 29}, false, e3);
  placement = EgtbOrderPieces(blackToMove);
  // With black to move the black men come first here, which puts the doubled pawn last again.
  EXPECT_EQ(std::string(placement.letters, 4), "kpKP");
  EXPECT_EQ(placement.squares[3], 4);  // e1
  // Without the e.p. square nothing moves.
  placement = EgtbOrderPieces(Record("KPkp", {a1, 36, e8, d5}, true));
  EXPECT_EQ(placement.squares[3], d5);
}

TEST(EgtbIndex, FirstSquaresInvertThePacking) {
  // The squares of the triangle a1, d1, d4. With pawns the area is files a to d instead, so number
  // 5 means b1 + one rank, 1 * 8 + 1 = 9.
  const int triangle[10] = {0, 1, 2, 3, 9, 10, 11, 18, 19, 27};
  for (int s0 = 0; s0 < 10; ++s0) EXPECT_EQ(EgtbFirstSquare(s0, false), triangle[s0]);
  for (int s0 = 0; s0 < 32; ++s0) EXPECT_EQ(EgtbFirstSquare(s0, true), (s0 / 4) * 8 + s0 % 4);
  EXPECT_EQ(EgtbFirstSquare(10, false), -1);
  EXPECT_EQ(EgtbFirstSquare(32, true), -1);
}

TEST(EgtbIndex, SquaresOutsideTheNormalisedAreaAreErrors) {
  EgtbPlacement placement;
  placement.count = 2;
  std::memcpy(placement.letters, "Kk", 2);
  placement.squares[0] = 8;  // a2 is never a normalised first square without pawns
  placement.squares[1] = 60;
  const char* fault = nullptr;
  EXPECT_EQ(EgtbIndexOf(placement, &fault), -1);
  EXPECT_STREQ(fault, "EgioSetOffset: s0 >= 10");
  // With pawns the limit is the file: e1 (4) lies outside files a to d and is refused with the
  // other message.
  placement.pawns = true;
  placement.squares[0] = 4;
  EXPECT_EQ(EgtbIndexOf(placement, &fault), -1);
  EXPECT_STREQ(fault, "EgioSetOffset: s0 >= 32");
}

// The eight symmetries of the board (two with pawns) give every position of
// a class one index: the tables need only hold the normalised ones.
TEST(EgtbIndex, SymmetricPositionsShareTheirIndex) {
  std::mt19937 random(11);
  // The three bits of g mirror the files, mirror the ranks and swap the two, which gives all eight
  // symmetries. For g = 5, e1 goes to d1 and then to a4.
  auto transform = [](int square, int g) {
    int file = square & 7, rank = square >> 3;
    if (g & 1) file = 7 - file;
    if (g & 2) rank = 7 - rank;
    if (g & 4) std::swap(file, rank);
    return rank * 8 + file;
  };
  for (const char* letters : {"KQkr", "KRRk", "KBNk", "KQQk", "KNkn"}) {
    for (int trial = 0; trial < 2000; ++trial) {
      int squares[4];
      for (int i = 0; i < 4; ++i) {
        bool taken;
        // Squares are redrawn until distinct. Kings may still stand side by side, which does not
        // matter for a test of the index alone.
        do {
          squares[i] = static_cast<int>(random() % 64);
          taken = false;
          for (int j = 0; j < i; ++j) taken |= squares[j] == squares[i];
        } while (taken);
      }
      const bool white = trial % 2;
      double first = -1;
      for (int g = 0; g < 8; ++g) {
        const tag_endgame_io io = Record(letters,
                                         {transform(squares[0], g), transform(squares[1], g), transform(squares[2], g),
                                          transform(squares[3], g)},
                                         white);
        const double index = IndexOf(io);
        ASSERT_GE(index, 0);
        // g = 0 leaves the board as it is, so its index is the reference for the other seven.
        if (g == 0) first = index;
        ASSERT_EQ(index, first) << letters << " trial " << trial << " symmetry " << g;
      }
    }
  }
}

TEST(EgtbIndex, ColourSwapTurnsTheBoard) {
  const tag_endgame_io io = Record("Kkr", {e1, e8, a1}, true, 0);
  const tag_endgame_io swapped = EgtbSwapColours(io);
  EXPECT_STREQ(swapped.pieces, "kKR");
  // An exclusive or with 56 flips the rank and keeps the file: e1 (4) becomes e8 (60), and d6 (43)
  // becomes d3 (19).
  EXPECT_EQ(swapped.squares[0], e1 ^ 56);
  EXPECT_EQ(swapped.squares[2], 56);
  EXPECT_EQ(swapped.whiteToMove, 0);
  EXPECT_EQ(EgtbSwapColours(Record("KPkp", {a1, 36, e8, d5}, true, d6)).epSquare, d6 ^ 56);
}

}  // namespace
