// Saved-game files of every version. The first byte chooses what the rest
// is: 0 a whole file image; 1, 2, 3 the part after the fixed records of a
// version-9, -8 or -7 game (the current move index, the move records and
// the end mark), put behind fixed records of that version, so that inputs
// of a few kilobytes reach the move trees of games whose fixed part alone
// is longer. A game that loads is saved again and loaded back; saving that
// gives the same bytes.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "byte_swap_templates.h"
#include "chess_rules.h"
#include "game_info.h"
#include "game_services.h"
#include "saved_game.h"

namespace {

constexpr std::size_t kBoardSize = 128;

// The records of a version before its move index: an information block
// with empty texts, players of zeros, no result, White to move in the
// initial position.
std::vector<std::uint8_t> fixedRecords(std::uint8_t version) {
  const bool version7 = version == 7;
  std::vector<std::uint8_t> bytes(version7 ? 784 : kStoredGameInfoSize, 0);
  bytes[32] = kGameInfoEofMark;
  bytes[33] = version;
  bytes.resize(bytes.size() + 4 * (version7 ? 4 : 5) + 1 + 4, 0);  // texts of length 0, version byte, flags
  if (version7) {
    bytes.resize(bytes.size() + 2 * kStoredPlayerV7Size + 5168 + 2 * kStoredTimeControlV7Size + 8 + 4, 0);
  } else {
    const std::size_t player = version == 9 ? kStoredPlayerSize : kStoredPlayerV8Size;
    bytes.resize(bytes.size() + 2 * player + 4, 0);
  }
  bytes.push_back(0x10);
  Board88Type board;
  eSetupInitialBoard(board);
  bytes.insert(bytes.end(), board.cell, board.cell + kBoardSize);
  if (version7) bytes.resize(bytes.size() + kBoardSize, 0);
  return bytes;
}

std::vector<std::uint8_t> imageOf(const std::uint8_t* data, std::size_t size) {
  static const std::vector<std::uint8_t> kFixed[] = {fixedRecords(9), fixedRecords(8), fixedRecords(7)};
  const int form = data[0] % 4;
  std::vector<std::uint8_t> image;
  if (form > 0) image = kFixed[form - 1];
  image.insert(image.end(), data + 1, data + size);
  return image;
}

// The game saved into memory.
std::vector<std::uint8_t> saved(tag_GAME* game) {
  char* buffer = nullptr;
  std::size_t size = 0;
  std::FILE* stream = open_memstream(&buffer, &size);
  if (stream == nullptr) std::abort();
  if (xSaveGame(nullptr, stream, game) != 0) __builtin_trap();
  std::fclose(stream);
  std::vector<std::uint8_t> bytes(buffer, buffer + size);
  std::free(buffer);
  return bytes;
}

tag_GAME* newGame() { return gameCreate(0x100, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 0x10, 1, 0); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::vector<std::uint8_t> image = imageOf(data, size);
  tag_GAME* game = newGame();
  if (loadSavedGameImage(game, image.data(), image.size(), "fuzz.qvg") == 0) {
    const std::vector<std::uint8_t> first = saved(game);
    tag_GAME* again = newGame();
    if (loadSavedGameImage(again, first.data(), first.size(), "fuzz.qvg") != 0) __builtin_trap();
    if (saved(again) != first) __builtin_trap();
    gameDestroy(again);
  }
  gameDestroy(game);
  return 0;
}
