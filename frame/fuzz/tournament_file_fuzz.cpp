// libFuzzer target: the tournament file reader over any bytes. The input
// holds a tournament file with each player's 3,104-byte personality left
// out (the reader copies it as it stands), so that whole files fit the
// fuzzer's input sizes; the target puts zeroed personalities back. A file
// that is read has counts in range and slots naming its players; one that
// is refused leaves no arrays behind.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "tournament_file.h"

namespace {

constexpr std::size_t kPlayerRest = sizeof(_TOURN_PLAYER) - sizeof(tag_PERSONALITY);

// The file the input stands for: the personalities put back for as many
// players as the header names (up to the reader's limit).
std::vector<std::uint8_t> Expanded(const std::uint8_t* data, std::size_t size) {
  std::vector<std::uint8_t> file(data, data + std::min(size, kTournFileHeaderSize));
  if (size < kTournFileHeaderSize) return file;
  std::int32_t players = 0;
  std::memcpy(&players, data + kTournFileNameField + 2, sizeof players);
  std::size_t at = kTournFileHeaderSize;
  for (std::int32_t i = 0; i < players && i < tourn::kMaxPlayers && at < size; ++i) {
    file.insert(file.end(), sizeof(tag_PERSONALITY), 0);
    const std::size_t taken = std::min(kPlayerRest, size - at);
    file.insert(file.end(), data + at, data + at + taken);
    at += taken;
  }
  file.insert(file.end(), data + at, data + size);
  return file;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::vector<std::uint8_t> file = Expanded(data, size);
  TournamentFileImage image;
  const int refused = readTournamentImage(file.data(), file.size(), image);
  const _TOURNAMENT& t = image.tournament;
  if (refused != 0) {
    if (t.pPlayers != nullptr || t.pGames != nullptr || t.pLabels != nullptr) __builtin_trap();
    return 0;
  }
  if (tournGamesFor(t.bSwiss != 0, t.nPlayers, t.nRounds) != t.nGames || t.bGameInProgress != 0 ||
      image.gameStart + image.gameSize != file.size())
    __builtin_trap();
  for (int slot = 0; slot < t.nGames; ++slot)
    if (t.pGames[slot].nWhite > t.nPlayers || t.pGames[slot].nBlack > t.nPlayers ||
        std::memchr(t.pLabels[slot], 0, kTournLabelSize) == nullptr)
      __builtin_trap();
  tournFreeArrays(image.tournament);
  return 0;
}
