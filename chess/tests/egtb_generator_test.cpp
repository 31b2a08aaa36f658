/*
 * Tests the endgame table generator against the chess core and against known mate lengths. Sampled
 * positions are turned into FEN for the core, whose legal move count must equal the generator's,
 * and each generated move is then followed backwards and forwards again through table indices. The
 * second half reads finished tables from ScratchTables and checks their longest mates, their sizes
 * and the materials that cannot win.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>
#include <string>

#include "ccc.h"
#include "egtb_board.h"
#include "egtb_index.h"
#include "egtb_test_tables.h"
#include "gamefile.h"

namespace {

// The position as FEN text for the chess core.
std::string Fen(const GenMaterial& material, const GenPosition& position) {
  // Squares count from a1 = 0 as rank * 8 + file, while FEN starts at the eighth rank, hence the
  // descending rank loop below.
  char board[64];
  std::fill(board, board + 64, '.');
  for (int man = 0; man < material.count; ++man) board[position.square[man]] = material.men[man].letter;
  std::string fen;
  for (int rank = 7; rank >= 0; --rank) {
    int empty = 0;
    for (int file = 0; file < 8; ++file) {
      const char c = board[rank * 8 + file];
      if (c == '.') {
        ++empty;
        continue;
      }
      if (empty) fen += static_cast<char>('0' + empty);
      empty = 0;
      fen += c;
    }
    if (empty) fen += static_cast<char>('0' + empty);
    if (rank) fen += '/';
  }
  fen += position.whiteToMove ? " w - " : " b - ";
  if (position.justDoubled >= 0) {
    // justDoubled is the number of a man, not a square. FEN wants the square the pawn passed over:
    // with white to move the pawn is black, so a pawn on d5 (35) gives 35 + 8 = 43, written as d6.
    const int square = position.square[position.justDoubled] + (position.whiteToMove ? 8 : -8);
    fen += static_cast<char>('a' + (square & 7));
    fen += static_cast<char>('1' + (square >> 3));
  } else {
    fen += "-";
  }
  return fen;
}

// Random positions that can occur, several of them with a pawn that has just
// made its double step.
std::vector<GenPosition> Sample(const GenBoard& board, const GenMaterial& material, int count, uint32_t seed) {
  std::mt19937 random(seed);
  std::vector<GenPosition> positions;
  while (static_cast<int>(positions.size()) < count) {
    GenPosition position;
    // Decode refuses numbers that stand for no usable position, so drawing goes on until count
    // positions are found. A material without any such position would loop forever.
    if (board.Decode(static_cast<uint32_t>(random() % material.positions), random() % 2, &position))
      positions.push_back(position);
  }
  return positions;
}

// A key is the index times two plus the side to move, because the index alone does not tell the
// side. The multiset keeps duplicates, so its size still counts moves. Moves reported as GenExit
// have no key here and are just counted.
struct Children {
  std::multiset<uint32_t> inTable;
  int exits = 0;
};

Children ChildrenOf(const GenBoard& board, const GenPosition& position) {
  Children children;
  board.ForEachMove(position, [&](const GenPosition& child) { children.inTable.insert(board.Encode(child) * 2 + child.whiteToMove); },
                    [&](const GenExit&) { ++children.exits; });
  return children;
}

// The generator's moves agree with the chess core's, and every move can be
// found again backwards from the position it leads to.
TEST(EgtbGenerator, MovesMatchTheCoreAndRunBackwards) {
  StOutErrorHandler errors(OutErrorThrowHandler);
  for (const auto& [white, black] :
       {std::pair<std::string, std::string>{"Q", "R"}, {"P", "P"}, {"R", "P"}, {"PP", ""}, {"BN", ""}, {"P", "Q"}}) {
    const GenMaterial material = GenMaterial::Of(white, black);
    const GenBoard board(material);
    int doubled = 0;
    for (const GenPosition& position : Sample(board, material, 3000, 7)) {
      SCOPED_TRACE(Fen(material, position));
      doubled += position.justDoubled >= 0;
      const Children children = ChildrenOf(board, position);
      cccpos pos;
      CccFenToPos(Fen(material, position).c_str(), &pos);
      CccMoveCode moves[kCccMoveListSize];
      // Each legal move is either a child in the table or an exit, so the two counts together must
      // match the core's list.
      ASSERT_EQ(static_cast<int>(children.inTable.size()) + children.exits, CccGenLegal(&pos, moves));

      const uint32_t self = board.Encode(position) * 2 + position.whiteToMove;
      board.ForEachMove(position, [&](const GenPosition& child) {
        int found = 0;
        // The count must be exactly one: zero means the backward step misses this move, two that
        // it would be counted twice.
        board.ForEachPredecessor(child, [&](const GenPosition& parent) { found += board.Encode(parent) * 2 + parent.whiteToMove == self; });
        EXPECT_EQ(found, 1) << "back from " << Fen(material, child);
      }, [](const GenExit&) {});
      board.ForEachPredecessor(position, [&](const GenPosition& parent) {
        GenPosition decoded;
        // A backward step can reach a parent that Decode rejects; it is skipped, since no forward
        // moves can be checked from it.
        if (!board.Decode(board.Encode(parent), parent.whiteToMove, &decoded)) return;
        EXPECT_EQ(ChildrenOf(board, decoded).inTable.count(self), 1u) << "forward from " << Fen(material, decoded);
      });
    }
    // Of the pairs above, this holds for P against P. Without a double step in the sample, the en
    // passant cases would go untested there.
    if (material.white.find('P') != std::string::npos && material.black == "P") {
      EXPECT_GT(doubled, 0);
    }
  }
}

int LongestMate(const std::vector<uint8_t>& table) {
  int longest = 0;
  // No-win entries are skipped, so a table without wins gives 0.
  for (uint8_t v : table)
    if (v != kEgtbNoWin) longest = std::max<int>(longest, v);
  return longest;
}

const std::vector<uint8_t>& TableOf(const char* letters, bool whiteToMove) {
  const std::vector<uint8_t>* table = ScratchTables::Generator().Table(EgtbMaterialCode(letters, whiteToMove));
  EXPECT_NE(table, nullptr);
  // The static empty vector keeps the returned reference valid when the table is missing: the
  // expectation has failed by then, but the caller can still read a table.
  static const std::vector<uint8_t> none;
  return table ? *table : none;
}

TEST(EgtbGenerator, ThreeManTablesHoldTheKnownLongestMates) {
  EXPECT_EQ(LongestMate(TableOf("KQk", true)), 10);
  EXPECT_EQ(LongestMate(TableOf("KRk", true)), 16);
  EXPECT_EQ(LongestMate(TableOf("KPk", true)), 28);
  EXPECT_EQ(LongestMate(TableOf("KBk", true)), 0);
  EXPECT_EQ(LongestMate(TableOf("KNk", false)), 0);
  for (const char* letters : {"KBk", "KNk"})
    for (bool white : {true, false}) {
      for (uint8_t v : TableOf(letters, white)) ASSERT_EQ(v, kEgtbNoWin);
    }
  // The first square has 10 possible values without pawns and 32 with them, the other two men 64
  // each: 40960 and 131072 entries.
  EXPECT_EQ(TableOf("KQk", true).size(), 10u * 64 * 64);
  EXPECT_EQ(TableOf("KPk", false).size(), 32u * 64 * 64);
}

}  // namespace
