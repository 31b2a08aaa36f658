// The generator against the published perft counts of the standard test
// positions, and its flags against the published counts of captures, en
// passant, castling, checks and mates at the last ply.
#include <gtest/gtest.h>

#include "chess_rules.h"
#include "chess_rules_test_support.h"

namespace {

struct PerftCase {
  const char* name;
  const char* fen;
  int depth;
  std::uint64_t leaves;
};

// The mirrored position 4 swaps the colours and the side to move, so it must give the same 422333
// leaves; a difference would point to code that treats one colour unlike the other.
const PerftCase kPerftCases[] = {
    {"initial", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", 4, 197281},
    {"kiwipete", "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1", 3, 97862},
    {"position3", "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1", 5, 674624},
    {"position4", "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1", 4, 422333},
    {"position4 mirrored", "r2q1rk1/pP1p2pp/Q4n2/bbp1p3/Np6/1B3NBn/pPPP1PPP/R3K2R b KQ - 0 1", 4, 422333},
    {"position5", "rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8", 3, 62379},
    {"position6", "r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - - 0 10", 3, 89890},
};

TEST(ChessRulesPerft, PublishedLeafCounts) {
  for (const PerftCase& c : kPerftCases) {
    const TestPosition position = positionFromFen(c.fen);
    EXPECT_EQ(chessRulesPerft(position.board, position.side, c.depth), c.leaves) << c.name;
  }
}

// The order of the fields matters, as the cases below fill them by position: {1576, 0, 0, 469, 8}
// means 1576 captures, 469 checks and 8 mates.
struct LastPlyCounts {
  std::uint64_t captures = 0;
  std::uint64_t enPassant = 0;
  std::uint64_t castles = 0;
  std::uint64_t checks = 0;
  std::uint64_t mates = 0;
};

// Plays every line in place on board and undoes it, so the board is as before on return. depth
// must be 1 or more, because the descent ends at depth 1.
void countLastPly(Board88Type& board, std::uint8_t colour, int depth, LastPlyCounts& counts) {
  // Each ply needs a list of its own: eUnMakeMove gets the same record that eMakeMove was given,
  // and deeper plies must not overwrite it.
  CHESSMOVE list[kMoveListCapacity];
  std::uint16_t count = 0;
  eGenerateOnlyLegalMoves(board, list, count, colour);
  for (int i = 0; i < count; ++i) {
    const std::uint16_t flags = list[i].flags;
    if (depth == 1) {
      // One move can count in several fields; an en passant capture also carries kCapture, and a
      // mating move also carries kCheck.
      counts.captures += (flags & moveflags::kCapture) != 0;
      counts.enPassant += (flags & moveflags::kEnPassant) != 0;
      counts.castles += (flags & moveflags::kCastle) != 0;
      counts.checks += (flags & moveflags::kCheck) != 0;
      counts.mates += (flags & moveflags::kMate) != 0;
      continue;
    }
    eMakeMove(list[i], board);
    countLastPly(board, colour ^ board88::kColourMask, depth - 1, counts);
    eUnMakeMove(list[i], board);
  }
}

TEST(ChessRulesPerft, PublishedFlagCounts) {
  struct Case {
    const char* name;
    const char* fen;
    int depth;
    LastPlyCounts counts;
  };
  const Case cases[] = {
      {"initial", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", 4, {1576, 0, 0, 469, 8}},
      {"kiwipete", "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1", 3,
       {17102, 45, 3162, 993, 1}},
      {"position3", "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1", 4, {3348, 123, 0, 1680, 17}},
  };
  for (const Case& c : cases) {
    // A mutable copy, since countLastPly plays its moves on this board.
    TestPosition position = positionFromFen(c.fen);
    LastPlyCounts counts;
    countLastPly(position.board, position.side, c.depth, counts);
    EXPECT_EQ(counts.captures, c.counts.captures) << c.name;
    EXPECT_EQ(counts.enPassant, c.counts.enPassant) << c.name;
    EXPECT_EQ(counts.castles, c.counts.castles) << c.name;
    EXPECT_EQ(counts.checks, c.counts.checks) << c.name;
    EXPECT_EQ(counts.mates, c.counts.mates) << c.name;
  }
}

}  // namespace
