// Helpers shared by the annotation writers.
#pragma once

#include <cstdint>

#include "board88.h"
#include "book_reader.h"
#include "chess_move.h"
#include "chess_rules.h"

namespace annotation {

// The main opening book, which the annotation texts consult.
inline constexpr int kMainBookSlot = 0;

// Makes a book slot active and sets the one active before back when it goes
// out of scope.
class ActiveBookSlot {
 public:
  explicit ActiveBookSlot(int slot) : saved_(eGetActiveBookNumber()) { eSetActiveBookNumber(slot); }
  ~ActiveBookSlot() { eSetActiveBookNumber(saved_); }
  ActiveBookSlot(const ActiveBookSlot&) = delete;
  ActiveBookSlot& operator=(const ActiveBookSlot&) = delete;

 private:
  int saved_;
};

// Replays a line of count moves on a copy of board, colour moving first:
// each move is looked up among the legal moves of its position and
// visit(generated record, index, position before the move) is called for
// it; the replay stops at the first move that is not legal there, or when
// visit returns false. Returns the number of moves visited.
template <class Visit>
int replayLine(const Board88Type& board, std::uint8_t colour, const CHESSMOVE* moves, int count, Visit&& visit) {
  Board88Type work = board;
  CHESSMOVE list[kMoveListCapacity];
  for (int i = 0; i < count; ++i) {
    std::uint16_t generated = 0;
    eGenerateOnlyLegalMoves(work, list, generated, colour);
    const int index = eFindMoveInList(moves[i], list, generated);
    if (index >= generated) return i;
    if (!visit(static_cast<const CHESSMOVE&>(list[index]), i, static_cast<const Board88Type&>(work))) return i + 1;
    eMakeMove(list[index], work);
    colour ^= board88::kColourMask;
  }
  return count;
}

}  // namespace annotation
