// Fuzz target: FEN and EPD position text, then everything the core does
// with the position it yields.
#include <cstddef>
#include <cstdint>
#include <string>

#include "ccc.h"
#include "gamefile.h"

namespace {

void Exercise(const cccpos& pos) {
  CccMoveCode moves[kCccMoveListSize];
  const int count = CccGenLegal(&pos, moves);
  for (int i = 0; i < count; ++i) {
    CccSMoveShort(moves[i], &pos);
    CccSMoveLong(moves[i], &pos);
    CccSMoveXboard(moves[i]);
    cccpos next;
    CccMove(const_cast<cccpos*>(&pos), moves[i], &next);
    CccCheckDir(&next);
  }
  cccgame game;
  CccNewGame(&game);
  game.start = pos;
  CccEndOfGame(&game, nullptr);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static StOutErrorHandler errors_return(OutErrorThrowHandler);
  const std::string text(reinterpret_cast<const char*>(data), size);
  try {
    cccpos pos;
    CccFenToPos(text.c_str(), &pos);
    Exercise(pos);
  } catch (const CccFailure&) {
    // A reported error is the right answer to bad text.
  }
  return 0;
}
