// The bit boards beside the mailbox: the board read into bit boards, and a
// slider's reach along each line, checked against walks over the mailbox.
#include "bitboards.h"

#include "board_test_util.h"

namespace {

using board_test::SpineFromFen;

// Walks from the square next to the start, so the start itself is not in the result. The rim ends
// the loop, which means the board must be readable outside its 80 squares: a step of -11 from a1
// (1) reads board[-10].
uint64_t MailboxReach(const uint8_t* board, int square, int step) {
  uint64_t reached = 0;
  for (int at = square + step; board[at] != kRim; at += step) {
    reached |= uint64_t{1} << BitOfSquare(at);
    // Tested after the bit is set, so the first blocker of either colour counts as reached.
    if (board[at] != kEmpty) break;
  }
  return reached;
}

// Tries all 64 squares whatever stands on them, so a start square that is itself occupied must not
// block its own line.
template <int d>
void ExpectReachOfEverySquare(const uint8_t* board, uint64_t occupied) {
  for (int bit = 0; bit < 64; ++bit)
    EXPECT_EQ(LineAttacks<d>(bit, occupied), MailboxReach(board, SquareOfBit(bit), kStep[d]))
        << "direction " << d << ", square " << SquareOfBit(bit);
}

TEST(BitBoards, MatchTheMailbox) {
  // The last board leaves long open lines: from a1 along the rank the walk collects b1 to h1,
  // seven squares, ending on the king.
  for (const char* fen : {board_test::kStartFen, board_test::kKiwipeteFen, board_test::kEndgameFen,
                          board_test::kPromotionFen, "8/8/8/8/8/8/8/K6k w - -"}) {
    SCOPED_TRACE(fen);
    const posi* p = SpineFromFen(fen);
    const uint8_t* board = p->board();
    const BoardBits white = ReadBoardBits<0x10>(board);
    const BoardBits black = ReadBoardBits<0x01>(board);
    for (int bit = 0; bit < 64; ++bit) {
      const uint8_t code = board[SquareOfBit(bit)];
      EXPECT_EQ((white.occupied >> bit) & 1, code != kEmpty) << SquareOfBit(bit);
      EXPECT_EQ((white.colour >> bit) & 1, (code & 0x10) != 0) << SquareOfBit(bit);
      EXPECT_EQ((black.colour >> bit) & 1, (code & 0x01) != 0) << SquareOfBit(bit);
    }
    // Occupancy must not depend on the colour mask, which is why white's copy alone serves the
    // line checks below.
    EXPECT_EQ(white.occupied, black.occupied);
    ExpectReachOfEverySquare<0>(board, white.occupied);
    ExpectReachOfEverySquare<1>(board, white.occupied);
    ExpectReachOfEverySquare<2>(board, white.occupied);
    ExpectReachOfEverySquare<3>(board, white.occupied);
    ExpectReachOfEverySquare<4>(board, white.occupied);
    ExpectReachOfEverySquare<5>(board, white.occupied);
    ExpectReachOfEverySquare<6>(board, white.occupied);
    ExpectReachOfEverySquare<7>(board, white.occupied);
  }
}

}  // namespace
