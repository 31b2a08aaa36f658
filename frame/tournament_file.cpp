/*
 * Turns a tournament into the bytes of its file and back. When loading, readTournamentImage checks
 * a byte buffer into a separate image, and LoadTournament then restores the adjourned game, moves
 * the image into the room and hands over to TournPlay. When saving, writeRecords fills a partial
 * file, which is renamed over the old one once the writes and the close have succeeded. Both
 * directions use the global current folder and file name, and saving takes the slot of a running
 * game from GameOffset.
 */
#include "tournament_file.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "CByteSwap.h"
#include "byte_swap_templates.h"
#include "game_flow.h"
#include "game_moves.h"
#include "game_record.h"
#include "saved_game.h"
#include "tournament_loop.h"
#include "tournament_room.h"

namespace {

// A text field holds its NUL within its width.
bool terminated(const char* field, std::size_t width) { return std::memchr(field, 0, width) != nullptr; }

// Must pass before the counts are used for sizes or loops. For example, a round robin of 6 players
// over 15 games allows nRound up to 15 / 3 = 5.
bool countsInRange(const _TOURNAMENT& t) {
  // Counts out of range give no number of games at all.
  const int games = tournGamesFor(t.bSwiss != 0, t.nPlayers, t.nRounds);
  if ((t.bSwiss != 0 && t.bSwiss != 1) || games == 0 || games != t.nGames) return false;
  // nRound counts games played in halves of the field, in a round robin too.
  return t.nGamesPlayed >= 0 && t.nGamesPlayed <= t.nGames && t.nRound >= 0 && t.nRound <= t.nGames / (t.nPlayers / 2) &&
         t.nRoundsPaired >= 0 && t.nRoundsPaired <= t.nRounds;
}

// Every number from 1 to nPlayers names exactly one player, and every name
// ends within its field.
bool playersSound(const _TOURNAMENT& t) {
  // Indexed by player number, so entry 0 stays unused. The range tests below come before the
  // lookup and keep the index inside the vector; nPlayers different numbers within 1 to nPlayers
  // leave none missing.
  std::vector<bool> seen(static_cast<std::size_t>(t.nPlayers) + 1, false);
  for (int i = 0; i < t.nPlayers; ++i) {
    const _TOURN_PLAYER& player = t.pPlayers[i];
    if (!terminated(player.szName, sizeof player.szName) || player.nId < 1 || player.nId > t.nPlayers ||
        seen[static_cast<std::size_t>(player.nId)])
      return false;
    seen[static_cast<std::size_t>(player.nId)] = true;
  }
  return true;
}

// A slot is unpaired (both 0) or names two different players of the
// tournament; its label ends within its 80 bytes.
bool slotsSound(const _TOURNAMENT& t) {
  for (int i = 0; i < t.nGames; ++i) {
    const _TOURN_GAME& game = t.pGames[i];
    // A half-filled slot, such as White 3 and Black 0, is neither unpaired nor paired and makes
    // the file damaged.
    const bool unpaired = game.nWhite == 0 && game.nBlack == 0;
    const bool paired = game.nWhite >= 1 && game.nWhite <= t.nPlayers && game.nBlack >= 1 &&
                        game.nBlack <= t.nPlayers && game.nWhite != game.nBlack;
    if ((!unpaired && !paired) || !terminated(t.pLabels[i], kTournLabelSize)) return false;
  }
  return true;
}

// An empty folder means the working directory.
std::string joinPath(const std::string& folder, const std::string& name) {
  return (std::filesystem::path(folder.empty() ? "." : folder) / name).string();
}

// The format must hold exactly two %s, for the message text and then the name. Text beyond 1023
// characters is cut.
void report(int id, const char* format, const std::string& name) {
  TournamentRoomService& room = tournamentRoom();
  char text[1024];
  std::snprintf(text, sizeof text, format, room.text(id).c_str(), name.c_str());
  room.messageBox(text, 0);
}

// Writes the parts in the order in which readTournamentImage expects them. The chain of && stops
// at the first short write, and the caller then throws the partial file away.
bool writeRecords(std::FILE* file, _TOURNAMENT& t) {
  char name[kTournFileNameField] = {};
  // At most 127 characters are copied into the zeroed field, so it always ends in a NUL, which the
  // reader insists on.
  std::memcpy(name, szCurrentTournFileName, strnlen(szCurrentTournFileName, sizeof name - 1));
  const std::uint8_t marks[2] = {kTournFileMarker, kTournFileVersion};
  const auto players = static_cast<unsigned long>(t.nPlayers);
  const auto games = static_cast<unsigned long>(t.nGames);
  return std::fwrite(name, 1, sizeof name, file) == sizeof name && std::fwrite(marks, 1, 2, file) == 2 &&
         CByteSwap::fwrite(&t, kTournamentStoredSize, 1, file, _TOURNAMENT_ByteSwapFunc) == 1 &&
         CByteSwap::fwrite(t.pPlayers, sizeof(_TOURN_PLAYER), players, file, _TOURN_PLAYER_ByteSwapFunc) == players &&
         CByteSwap::fwrite(t.pGames, sizeof(_TOURN_GAME), games, file, _TOURN_GAME_ByteSwapFunc) == games &&
         std::fwrite(t.pLabels, kTournLabelSize, games, file) == games;
}

// The adjourned game of the image, brought to its stored move without a
// result; null (reported) when it cannot be read.
tag_GAME* resumedGame(const std::uint8_t* bytes, const TournamentFileImage& image, const std::string& shownName) {
  tag_GAME* game = gameCreate(gameflag::kFlagFallLoses | gameflag::kTournament, nullptr, nullptr, nullptr, nullptr,
                              nullptr, nullptr, 0x10, 1, 0);
  if (game == nullptr) {
    report(tourn::kStringNoMemory, "%s %s", shownName);
    return nullptr;
  }
  // A negative return means that the game could not be read; otherwise it is the number of moves
  // to step forward from the start.
  const int current = xLoadV9Game(game, bytes + image.gameStart, image.gameSize);
  if (current < 0) {
    gameDestroy(game);
    report(tourn::kStringDamaged, "%s %s.", shownName);
    return nullptr;
  }
  for (int i = 0; i < current && gameMoveForward(game) != nullptr; ++i) {
  }
  // SaveTournamentFile ends the game with the adjourned code before storing it. Clearing the
  // result lets play go on.
  game->result = 0;
  return game;
}

}  // namespace

std::string tournNameLeaf(const std::string& name) {
  // For example "C:\CUPS\MAY.QVT" gives "MAY.QVT", and "C:MAY.QVT" gives the same.
  const std::size_t cut = name.find_last_of("\\/:");
  return cut == std::string::npos ? name : name.substr(cut + 1);
}

std::string tournPgnName(const std::string& name) {
  // The search is case-sensitive: "MAY.QVT" gives "MAY.PGN", but "may.qvt" gives "may.qvt.PGN".
  const std::size_t at = name.find(".QVT");
  return (at == std::string::npos ? name : name.substr(0, at)) + ".PGN";
}

std::string tournCurrentPath() { return joinPath(szCurrentTournDir, szCurrentTournFileName); }

int readTournamentImage(const std::uint8_t* bytes, std::size_t size, TournamentFileImage& image) {
  image = TournamentFileImage{};
  if (size < kTournamentStoredSize) return tourn::kStringDamaged;
  // The version byte is at offset 129, so at least 130 bytes must be there. Testing it before the
  // full header length reports a shorter file of another version as such, not as damaged.
  if (size > kTournFileNameField + 1 && bytes[kTournFileNameField + 1] != kTournFileVersion)
    return tourn::kStringWrongVersion;
  if (size < kTournFileHeaderSize || !terminated(reinterpret_cast<const char*>(bytes), kTournFileNameField))
    return tourn::kStringDamaged;
  image.storedName = tournNameLeaf(reinterpret_cast<const char*>(bytes));
  _TOURNAMENT& t = image.tournament;
  std::memcpy(&t, bytes + kTournFileNameField + 2, kTournamentStoredSize);
  // The numbers must be in the host's order before countsInRange looks at them.
  CByteSwap::ApplyTemplate(&t, _TOURNAMENT_ByteSwapFunc, 1, 0);
  std::memset(t.storedArrays, 0, sizeof t.storedArrays);
  if (!countsInRange(t)) {
    t = _TOURNAMENT{};
    return tourn::kStringDamaged;
  }
  const auto players = static_cast<std::size_t>(t.nPlayers);
  const auto games = static_cast<std::size_t>(t.nGames);
  // For 6 players and 15 games: 246 + 6 * 3188 + 15 * 88 = 20694 bytes. Whatever follows is the
  // adjourned game.
  const std::size_t recordsEnd = kTournFileHeaderSize + players * sizeof(_TOURN_PLAYER) +
                                 games * (sizeof(_TOURN_GAME) + kTournLabelSize);
  // The first test keeps the unsigned subtraction in the second from wrapping round.
  if (size < recordsEnd || size - recordsEnd > kTournFileLongestGame) {
    t = _TOURNAMENT{};
    return tourn::kStringDamaged;
  }
  // Allocation waits until the file is known to be long enough for its counts, so a short file
  // with large counts is refused first.
  if (!tournAllocateArrays(t)) {
    t = _TOURNAMENT{};
    return tourn::kStringNoMemory;
  }
  const std::uint8_t* at = bytes + kTournFileHeaderSize;
  std::memcpy(t.pPlayers, at, players * sizeof(_TOURN_PLAYER));
  CByteSwap::ApplyTemplate(t.pPlayers, _TOURN_PLAYER_ByteSwapFunc, static_cast<long>(players), 0);
  at += players * sizeof(_TOURN_PLAYER);
  std::memcpy(t.pGames, at, games * sizeof(_TOURN_GAME));
  CByteSwap::ApplyTemplate(t.pGames, _TOURN_GAME_ByteSwapFunc, static_cast<long>(games), 0);
  at += games * sizeof(_TOURN_GAME);
  std::memcpy(t.pLabels, at, games * kTournLabelSize);
  // From here on the arrays exist, so a refusal has to free them before the record is cleared.
  if (!playersSound(t) || !slotsSound(t)) {
    tournFreeArrays(t);
    t = _TOURNAMENT{};
    return tourn::kStringDamaged;
  }
  t.bGameInProgress = 0;
  image.gameStart = recordsEnd;
  image.gameSize = size - recordsEnd;
  return 0;
}

int SaveTournamentFile() {
  TournamentRoomService& room = tournamentRoom();
  _TOURNAMENT& t = room.tournament();
  const std::string path = tournCurrentPath();
  // The partial file lies in the same folder as the final one, so the rename does not cross to
  // another drive.
  const std::string partial = path + ".partial";
  std::FILE* file = std::fopen(partial.c_str(), "wb");
  if (file == nullptr) {
    report(tourn::kStringCannotCreate, "%s %s", szCurrentTournFileName);
    return 0;
  }
  // The record goes out as if no game were running, with its slot marked adjourned. The flag is
  // set again after the write, since the game itself still has to be ended and appended.
  const bool running = t.bGameInProgress != 0;
  if (running) {
    t.bGameInProgress = 0;
    if (GameOffset >= 0 && GameOffset < t.nGames) t.pGames[GameOffset].nResult = tourn::kAdjournedSlot;
  }
  bool written = writeRecords(file, t);
  if (running) {
    t.bGameInProgress = 1;
    tag_GAME* game = room.roomGame();
    // Ending the game before xSaveGame puts the adjourned code into the stored game.
    gameHandleGameOver(game, tourn::kAdjournedGame);
    written = written && game != nullptr && xSaveGame(nullptr, file, game) == 0;
  }
  // fclose stands first so that it runs even after a failed write. It can itself fail when
  // flushing the last data, and Windows needs the file closed for the rename.
  written = std::fclose(file) == 0 && written;
  std::error_code error;
  if (written) std::filesystem::rename(partial, path, error);
  // A failed write or rename leaves the previous tournament file in place and removes the partial
  // one.
  if (!written || error) {
    std::filesystem::remove(partial, error);
    report(tourn::kStringCannotCreate, "%s %s", szCurrentTournFileName);
    return 0;
  }
  return 1;
}

int LoadTournament(int bUseCurrentName) {
  TournamentRoomService& room = tournamentRoom();
  // Works on copies, so a cancelled chooser or a refused file leaves the current names as they
  // were.
  std::string folder = szCurrentTournDir;
  std::string name = szCurrentTournFileName;
  if (bUseCurrentName == 0 && !room.chooseTournamentFile(folder, name)) return 0;
  std::ifstream in(joinPath(folder, name), std::ios::binary);
  if (!in) {
    report(tourn::kStringCannotOpen, "%s %s", name);
    return 0;
  }
  const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  TournamentFileImage image;
  const int refused = readTournamentImage(bytes.data(), bytes.size(), image);
  if (refused != 0) {
    report(refused, refused == tourn::kStringDamaged ? "%s %s." : "%s %s", name);
    return 0;
  }
  tag_GAME* game = nullptr;
  // The image's arrays still belong to this function here, so a game that cannot be read must free
  // them.
  if (image.gameSize != 0 && (game = resumedGame(bytes.data(), image, name)) == nullptr) {
    tournFreeArrays(image.tournament);
    return 0;
  }
  image.tournament.bResume = game != nullptr ? 1 : 0;
  image.tournament.bOpen = 1;
  // The room's tournament takes over the image's arrays, which are not freed here afterwards. The
  // names are set next because TournPlay uses the file name as the event of the games it makes.
  tournReplace(room.tournament(), image.tournament);
  // Later saves go to the name the tournament was made under, in the folder
  // it was read from.
  const std::string stored = image.storedName.empty() ? name : image.storedName;
  std::snprintf(szCurrentTournFileName, sizeof szCurrentTournFileName, "%s", stored.c_str());
  std::snprintf(szCurrentTournDir, sizeof szCurrentTournDir, "%s", folder.c_str());
  TournPlay(game);
  // TournPlay destroys just the games it makes itself, so the loaded one is released here.
  gameDestroy(game);
  return 1;
}
