// An engine's thinking line read as moves from a position: the first bytes
// choose the position and the options, the rest is the line. Words over 19
// characters and lines over 2,048 are cut; nothing may overrun.
#include <cstddef>
#include <cstdint>
#include <string>

#include "chess_rules.h"
#include "game_engine.h"
#include "move_text_reading.h"

namespace {

constexpr const char* kPositions[] = {
    nullptr,
    "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
    "n1n5/PPPk4/8/8/8/8/4Kppp/5N1N b - - 0 1",
    "rnbqkbnr/pp1p1ppp/8/2pPp3/8/8/PPP1PPPP/RNBQKBNR w KQkq c6 0 3",
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  const char* fen = kPositions[data[0] % 4];
  const int capacity = data[1] % 64;
  const int allOrNothing = data[1] >> 7;
  Board88Type board{};
  std::uint8_t side = board88::kWhite;
  int moveNumber = 1;
  if (fen == nullptr) eSetupInitialBoard(board);
  else eForsytheToBoard(fen, board, side, moveNumber);
  const std::string text(reinterpret_cast<const char*>(data + 2), size - 2);
  CHESSMOVE moves[64];
  int count = capacity;
  gameEngineConvPostToArray(moves, &count, text.c_str(), &board, side, allOrNothing);
  if (count < 0 || count > capacity) __builtin_trap();
  CHESSMOVE single{};
  gameMoveWBConvAlgebraicToMove(&single, text.c_str(), &board, side);
  return 0;
}
