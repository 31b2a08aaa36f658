// A PGN file with a sidecar index, both from the input (the first two bytes
// give the index's length): the file is prepared, every game's tags and
// title and every game are read. A hostile index must never make a read
// start anywhere but at the start of a line of the file.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "game_record.h"
#include "pgn_import.h"

namespace {

const std::filesystem::path& folder() {
  static const std::filesystem::path path = [] {
    auto made = std::filesystem::temp_directory_path() / ("quorvin-pgn-fuzz-" + std::to_string(::getpid()));
    std::filesystem::create_directories(made);
    return made;
  }();
  return path;
}

void write(const std::filesystem::path& path, const std::uint8_t* data, std::size_t size) {
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  const std::uint8_t* pgn = nullptr;
  const std::size_t indexSize = std::min<std::size_t>(size - 2, data[0] | data[1] << 8);
  write(folder() / "games.IDX", data + 2, indexSize);
  pgn = data + 2 + indexSize;
  const std::size_t pgnSize = size - 2 - indexSize;
  write(folder() / "games.pgn", pgn, pgnSize);
  int count = 0;
  if (PrepMultiplePGNFileForImportAllAtOnce((folder() / "games.pgn").c_str(), &count) == 0) {
    for (int n = 0; n < count && n < 64; ++n) {
      tag_GAME* game = gameCreate(0x100, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 0x10, 1, 0);
      // Every game starts at the start of a line of the file.
      const auto at = static_cast<std::size_t>(GetPGNGameFileposFromHeader(n + 1));
      if (at >= pgnSize || (at > 0 && pgn[at - 1] != '\n' && pgn[at - 1] != '\r')) __builtin_trap();
      char title[kPGNTitleSize];
      ImportPGNHeaderFromPreppedFile(game, title, n);
      gameDestroy(game);
      game = gameCreate(0x100, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 0x10, 1, 0);
      ImportPGNFromPreppedFile(game, n);
      gameDestroy(game);
    }
  }
  DoneWithPreppedPGNFile();
  return 0;
}
