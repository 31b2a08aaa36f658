/*
 * Plays a random legal game on its own board and spells each move in coordinates; the seed fixes
 * the generator's sequence.
 */
#include "bench_game_moves.h"

#include <random>

#include "board88.h"
#include "chess_rules.h"

struct RandomGameMoves::State {
  Board88Type board{};
  std::uint8_t side = board88::kWhite;
  std::mt19937 random;
};

RandomGameMoves::RandomGameMoves(uint32_t seed) : mState(std::make_unique<State>()) {
  eSetupInitialBoard(mState->board);
  mState->random.seed(seed);
}

RandomGameMoves::~RandomGameMoves() = default;

std::string RandomGameMoves::Next() {
  CHESSMOVE list[kMoveListCapacity];
  std::uint16_t count = 0;
  eGenerateOnlyLegalMoves(mState->board, list, count, mState->side);
  if (count == 0) return {};
  CHESSMOVE move = list[std::uniform_int_distribution<int>(0, count - 1)(mState->random)];
  eMakeMove(move, mState->board);
  mState->side ^= board88::kColourMask;
  // Rows count down from the eighth rank in the high nibble: 0x64 gives column 4 and row 6, so
  // "e2".
  std::string text{char('a' + (move.from & 7)), char('8' - (move.from >> 4)), char('a' + (move.to & 7)),
                   char('8' - (move.to >> 4))};
  // Flags 0x41 append "q".
  if ((move.flags & 0x40) != 0) text += "?qrbn???"[move.flags & 7];
  return text;
}
