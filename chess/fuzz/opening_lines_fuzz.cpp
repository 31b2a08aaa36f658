// The table of opening lines and the choice of codes: any text is read or
// refused with a message, and every line read replays as legal moves.
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "chess_rules.h"
#include "opening_lines.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  std::vector<OpeningLine> lines;
  std::string error;
  if (!readOpeningLines(text, lines, error) && error.empty()) __builtin_trap();  // a refusal says why
  for (const OpeningLine& line : lines) {
    if (line.moves.size() != line.weights.size() || !isOpeningCode(line.code)) __builtin_trap();
    Board88Type board;
    eSetupInitialBoard(board);
    std::uint8_t side = board88::kWhite;
    for (CHESSMOVE move : line.moves) {
      CHESSMOVE list[kMoveListCapacity];
      std::uint16_t count = 0;
      eGenerateOnlyLegalMoves(board, list, count, side);
      if (eFindMoveInList(move, list, count) >= count) __builtin_trap();  // every move read is legal
      eMakeMove(move, board);
      side ^= board88::kColourMask;
    }
  }
  OpeningCodeSelection selection;
  if (selection.parse(text.substr(0, 64), error)) (void)selection.contains(text.substr(0, 3));
  return 0;
}
