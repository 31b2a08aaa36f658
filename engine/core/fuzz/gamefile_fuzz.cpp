// Fuzz target: JGN and EPD files. A game read from a JGN file must come
// back unchanged after writing it and reading it again.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "ccc.h"
#include "gamefile.h"

namespace {

// The process id keeps fuzz processes running side by side off each other's files.
std::string TempPath(const char* suffix) { return "/tmp/quorvin-fuzz-" + std::to_string(getpid()) + suffix; }

void WriteFile(const std::string& path, const uint8_t* data, size_t size) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) __builtin_trap();
  std::fwrite(data, 1, size, file);
  std::fclose(file);
}

void CheckRoundTrip(const cccgame& game) {
  const std::string copy = TempPath("-copy.jgn");
  if (!CccJgnWrite(&game, copy.c_str())) __builtin_trap();
  cccgame back;
  CccJgnRead(copy.c_str(), &back);
  // The totals are compared before the moves, so the length of the last comparison holds for both
  // games. The names are left out, since they contain the differing paths.
  if (std::memcmp(&back.start, &game.start, sizeof game.start) != 0 || back.total != game.total ||
      std::memcmp(back.moves, game.moves, sizeof(CccMoveCode) * static_cast<size_t>(game.total)) != 0)
    __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Static, so the throwing handler stays installed between inputs and OutError unwinds to the
  // catches below instead of ending the process.
  static StOutErrorHandler errors_return(OutErrorThrowHandler);
  const std::string path = TempPath(".jgn");
  WriteFile(path, data, size);
  cccgame game;
  try {
    CccJgnRead(path.c_str(), &game);
    CccEndOfGame(&game, nullptr);
    CheckRoundTrip(game);
  } catch (const CccFailure&) {
  }
  try {
    CccEpdRead((path + "/1").c_str(), &game);
  } catch (const CccFailure&) {
  }
  return 0;
}
