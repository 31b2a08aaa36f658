// Reading saved games: the whole file into memory, then the reader of its
// version over a bounded view of that image.
#include <cstring>
#include <string>

#include "game_files.h"
#include "game_moves.h"
#include "game_records.h"
#include "game_services.h"
#include "personality.h"
#include "saved_game.h"
#include "saved_game_image.h"
#include "stored_numbers.h"

namespace {

using savedgame::ImageReader;
using savedgame::MoveRecordForm;
using savedgame::ReadError;

// Every version keeps its number at byte 33.
constexpr std::size_t kVersionOffset = 33;
constexpr std::size_t kHeaderCheckSize = kVersionOffset + 1;

// The information block's texts, which lie where the stored block has them.
constexpr std::size_t kInfoTextBytes = offsetof(GAME_INFO, annotations);
constexpr std::size_t kV7InfoBlockSize = 784;  // one annotation slot fewer
constexpr int kV7AnnotationCount = 4;

constexpr std::size_t kStartBoardSize = sizeof(Board88Type);

std::size_t minimumSize(std::uint8_t version) {
  switch (version) {
    case 4: return 382;
    case 5: return 302;
    case 6: return 388;
    default: return kStoredGameInfoSize;
  }
}

template <std::size_t Size>
void endText(char (&field)[Size]) {
  field[Size - 1] = '\0';
}

// Every text field of the block ends within its field, whatever the file
// held.
void endInfoTexts(GAME_INFO& info) {
  endText(info.signature);
  endText(info.eco);
  endText(info.title);
  endText(info.site);
  endText(info.event);
  endText(info.round);
  endText(info.date);
  endText(info.scoring);
  endText(info.annotator);
  endText(info.whiteElo);
  endText(info.blackElo);
  endText(info.whiteTitle);
  endText(info.blackTitle);
  endText(info.whiteCountry);
  endText(info.blackCountry);
}

// The stored block (its texts byte for byte, its annotation slots skipped)
// and the text entries of the block's annotations that follow it.
void readInfoBlock(ImageReader& reader, tag_GAME& game, std::size_t blockSize, int texts) {
  const std::uint8_t* block = reader.take(blockSize);
  if (block == nullptr) return;
  gameInfoAnnotationFree(&game);
  std::memcpy(&game.info, block, kInfoTextBytes);
  endInfoTexts(game.info);
  for (int i = 0; i < texts && !reader.failed(); ++i) game.info.annotations[i] = reader.textEntry();
}

// A seat takes a stored player: the personality it held is freed first.
template <class Load>
void readPlayer(ImageReader& reader, tag_PLAYER& seat, std::size_t size, Load load) {
  const std::uint8_t* stored = reader.take(size);
  if (stored == nullptr) return;
  freePersonality(seat.personality);
  seat.personality = nullptr;
  load(stored, seat);
  seat.engine = nullptr;
}

// The start side and board; a position no game can start from fails the
// reading.
void readStartPosition(ImageReader& reader, tag_GAME& game) {
  game.startSide = reader.u8();
  const std::uint8_t* board = reader.take(kStartBoardSize);
  if (board == nullptr) return;
  std::memcpy(game.startBoard.cell, board, kStartBoardSize);
  const bool sideKnown = game.startSide == board88::kWhite || game.startSide == board88::kBlack;
  if (!sideKnown || !savedgame::isPlayableStartBoard(game.startBoard)) reader.fail(ReadError::kDamaged);
}

// The current move index and the move records; the index, or -1.
int readIndexAndMoves(ImageReader& reader, tag_GAME& game, MoveRecordForm form) {
  const auto index = static_cast<std::int32_t>(reader.u32());
  if (!reader.failed()) savedgame::readMoveTree(reader, game, form);
  return reader.failed() ? -1 : index;
}

// Versions 8 and 9 differ only in their player records.
int readVersion8Or9(ImageReader& reader, tag_GAME& game, bool version9) {
  readInfoBlock(reader, game, kStoredGameInfoSize, kMoveAnnotationCount);
  reader.skip(1);  // the version byte
  game.flags = reader.u32();
  for (tag_PLAYER* seat : {&game.white, &game.black}) {
    if (version9) readPlayer(reader, *seat, kStoredPlayerSize, loadPlayer);
    else readPlayer(reader, *seat, kStoredPlayerV8Size, loadPlayerV8);
  }
  game.result = static_cast<std::int32_t>(reader.u32());
  readStartPosition(reader, game);
  return readIndexAndMoves(reader, game, MoveRecordForm::kVersion8);
}

// The words of a version-7 clock that the players keep.
constexpr std::size_t kV7ClockTypeWord = 0;
constexpr std::size_t kV7ClockTimeWord = 7;
constexpr std::size_t kV7ClockMovesWord = 8;
constexpr std::size_t kV7UnreadAfterPlayers = 5168;
constexpr std::size_t kV7UnreadAfterClocks = 8;
constexpr std::size_t kV7UnreadAfterBoard = 128;

void readClockV7(ImageReader& reader, tag_PLAYER& seat) {
  const std::uint8_t* clock = reader.take(kStoredTimeControlV7Size);
  if (clock == nullptr) return;
  seat.clockType = loadLittle32(clock + 4 * kV7ClockTypeWord);
  seat.clockTime = loadLittle32(clock + 4 * kV7ClockTimeWord);
  seat.clockMoves = loadLittle32(clock + 4 * kV7ClockMovesWord);
}

int readVersion7(ImageReader& reader, tag_GAME& game) {
  readInfoBlock(reader, game, kV7InfoBlockSize, kV7AnnotationCount);
  reader.skip(1);  // the version byte
  game.flags = reader.u32();
  for (tag_PLAYER* seat : {&game.white, &game.black}) {
    readPlayer(reader, *seat, kStoredPlayerV7Size, loadPlayerV7);
    seat->blindfold = 0;
  }
  reader.skip(kV7UnreadAfterPlayers);
  readClockV7(reader, game.white);
  readClockV7(reader, game.black);
  reader.skip(kV7UnreadAfterClocks);
  game.result = static_cast<std::int32_t>(reader.u32());
  readStartPosition(reader, game);
  reader.skip(kV7UnreadAfterBoard);
  return readIndexAndMoves(reader, game, MoveRecordForm::kVersion7);
}

int readGame(ImageReader& reader, tag_GAME& game, std::uint8_t version, const char* name) {
  switch (version) {
    case 9: return readVersion8Or9(reader, game, true);
    case 8: return readVersion8Or9(reader, game, false);
    case 7: return readVersion7(reader, game);
    default: return savedgame::readOldVersionGame(reader, game, version, name);
  }
}

// 0, or the code of a file that is too short or of no known version.
int checkHeader(const std::uint8_t* header, std::size_t fileSize) {
  if (fileSize < kHeaderCheckSize) return kSavedGameTooShort;
  const std::uint8_t version = header[kVersionOffset];
  if (version < kOldestSavedGameVersion || version > kSavedGameVersion) return kSavedGameDamaged;
  return fileSize < minimumSize(version) ? kSavedGameDamaged : 0;
}

// The whole file in memory from the game allocator (null when the file
// cannot be read whole); error receives the code of a failure.
std::uint8_t* readWholeFile(const std::string& name, std::size_t size, int& error) {
  auto* image = static_cast<std::uint8_t*>(gameAllocate(size));
  if (image == nullptr) {
    error = kSavedGameNoMemory;
    return nullptr;
  }
  std::size_t got = 0;
  if (!gameReadFileStart(name, image, size, got) || got != size) {
    gameRelease(image);
    error = kSavedGameDamaged;
    return nullptr;
  }
  return image;
}

// The largest saved game read: a game with every move commented at length
// stays far below it, and a larger file is refused before it is read.
constexpr long long kLargestSavedGame = 64LL << 20;

// Reads the file into the game: 0, -1 for a file that does not open, or
// the code of the failure and whether the game's reader found it.
int loadFile(const std::string& name, tag_GAME* game, bool& readerFailed) {
  readerFailed = false;
  const long long size = gameFileSize(name);
  if (size < 0) return -1;
  if (size > kLargestSavedGame) return kSavedGameDamaged;
  std::uint8_t header[kHeaderCheckSize] = {};
  std::size_t got = 0;
  if (static_cast<unsigned long long>(size) >= kHeaderCheckSize &&
      (!gameReadFileStart(name, header, sizeof header, got) || got != sizeof header))
    return kSavedGameDamaged;
  if (const int error = checkHeader(header, static_cast<std::size_t>(size))) return error;
  int error = 0;
  std::uint8_t* image = readWholeFile(name, static_cast<std::size_t>(size), error);
  if (image == nullptr) return error;
  error = loadSavedGameImage(game, image, static_cast<std::size_t>(size), name.c_str());
  gameRelease(image);
  readerFailed = error != 0;
  return error;
}

}  // namespace

int xLoadV9Game(tag_GAME* game, const std::uint8_t* data, std::size_t size) {
  if (game == nullptr || data == nullptr) return -1;
  ImageReader reader(data, size);
  return readVersion8Or9(reader, *game, true);
}

int xLoadV8Game(tag_GAME* game, const std::uint8_t* data, std::size_t size) {
  if (game == nullptr || data == nullptr) return -1;
  ImageReader reader(data, size);
  return readVersion8Or9(reader, *game, false);
}

int xLoadV7Game(tag_GAME* game, const std::uint8_t* data, std::size_t size) {
  if (game == nullptr || data == nullptr) return -1;
  ImageReader reader(data, size);
  return readVersion7(reader, *game);
}

int loadSavedGameImage(tag_GAME* game, const std::uint8_t* data, std::size_t size, const char* name) {
  if (game == nullptr || (data == nullptr && size != 0)) return kSavedGameDamaged;
  if (const int error = checkHeader(data, size)) return error;
  ImageReader reader(data, size);
  const int index = readGame(reader, *game, data[kVersionOffset], name != nullptr ? name : "");
  if (index < 0) return reader.error() == ReadError::kNoMemory ? kSavedGameNoMemory : kSavedGameDamaged;
  game->info.version = kSavedGameVersion;
  gameMoveSetByIndex(game, 0);
  game->side = game->startSide;
  for (int i = 0; i < index && gameMoveForward(game) != nullptr; ++i) {
  }
  return 0;
}

int LoadGameFile(const char* name, tag_GAME* game) {
  if (name == nullptr || game == nullptr) return 0;
  GameServices& services = gameServices();
  services.showWaitCursor(true);
  bool readerFailed = false;
  const int error = loadFile(name, game, readerFailed);
  if (error > 0) {
    // A game the reader could not make sense of names its file in quotes.
    const bool quoted = readerFailed && error == kSavedGameDamaged;
    services.reportError(error, quoted ? "\"" + std::string(name) + "\"" : std::string(name));
  }
  services.showWaitCursor(false);
  return error == 0;
}
