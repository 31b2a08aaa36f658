/*
 * Stores games in the open base: the texts, players, moves and any special start position go into
 * their files, then a header that refers to them, and last the raised game count, so a store that
 * fails before that leaves the count as it was. SaveGameDB and PgnImport turn a game of the game
 * model into a buffer of its own with fillBuffer and pass it to storeGame; WriteGame passes the
 * engine's buffer. Stores run between the begin and commit of a statistics update, and afterwards
 * the base is marked as changed since its index was built. One static text keeps the last problem.
 */
#include "game_writing.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>

#include "base_file.h"
#include "db_engine.h"
#include "db_services.h"
#include "game_info.h"
#include "game_record.h"
#include "game_status.h"
#include "key_tree.h"
#include "move_tree.h"
#include "pgn_game_index.h"
#include "pgn_import.h"
#include "position_coding.h"
#include "statistics_update.h"
#include "value_index.h"

namespace {
// The most plies given to the classification. The key arrays are one longer, because a depth of
// 100 comes with 101 keys.
constexpr int kClassifiedPlies = 100;

// A null text leaves the field empty. The limit has to stay below kPgnTextSize, because the zero
// left after the copied bytes is the terminator.
void setText(char* field, const char* text, std::size_t limit = kPgnTextSize - 1) {
  std::memset(field, 0, kPgnTextSize);
  if (text) std::memcpy(field, text, std::min(std::strlen(text), limit));
}

// The main line as codes, at most 512; true when the game had more.
bool takeMoves(tag_GAME* game, tag_PgnGame& buffer) {
  // A game without a move list is taken as a game without moves.
  const int count = game->moveList ? MLgetCount(game->moveList) : 0;
  const int taken = std::min(count, kMaxGamePlies);
  int plies = 0;
  for (int index = 1; index <= taken; ++index) {
    const CHESSMOVE* move = MLgetByIndex(game->moveList, index);
    if (!move) break;
    // The flags hold the promotion piece plus one, so a stored 3 gives kind 2. The clamp below
    // turns an empty field, -1, into 0 and keeps the kind within the four that the code is given.
    const int promotion = move->flags & moveflags::kPromotion ? (move->flags & moveflags::kPromotionKindMask) - 1 : 0;
    buffer.moves[plies++] =
        makeMove(boardToPositionSquare(move->from), boardToPositionSquare(move->to), std::clamp(promotion, 0, 3));
  }
  buffer.plyCount = plies;
  // Judged by the length of the list and not by the plies taken, so 513 moves report a cut and 512
  // do not.
  return count > kMaxGamePlies;
}

// Any start side other than Black counts as White.
void takeStart(tag_GAME* game, tag_PgnGame& buffer, sGameHeader& header) {
  const bool whiteStarts = game->startSide != board88::kBlack;
  if (gameStatusDefaultStartPosition(game)) {
    *buffer.startPosition = standardStartPosition();
    header.hasStartPosition = 0;
    header.positionOffset = 0;
  } else {
    *buffer.startPosition = ConvertBoardToPos(game->startBoard, whiteStarts);
    // The offset is not known yet; storeMovesAndStart fills it in once the position has been
    // written.
    header.hasStartPosition = 1;
  }
  // Set after both branches, so that the position and the header agree on who begins whichever way
  // the position was made.
  buffer.startPosition->whiteToMove = whiteStarts ? 1 : 0;
  header.whiteToMove = whiteStarts ? 1 : 0;
}

// Several statuses of the game model share one result code: 12 gives 2, 13 gives 1 and 5 gives 3.
// A status outside the listed ones gives 0, whose text is left empty and not taken from the table.
void takeResult(std::int32_t status, tag_PgnGame& buffer, sGameHeader& header) {
  std::uint32_t code = 0;
  if (status == 1 || status == 10 || status == 12) code = 2;
  else if (status == 2 || status == 11 || status == 13) code = 1;
  else if (status >= 3 && status <= 9) code = 3;
  buffer.resultCode = code;
  header.result = resultCodeToIndex(code);
  setText(buffer.resultText, code ? kResultTexts[header.result] : "");
}

// The Elo texts are not set here: fillBuffer takes them itself, also when the other texts are not
// wanted.
void takeTexts(tag_GAME* game, tag_PgnGame& buffer) {
  const GAME_INFO& info = game->info;
  setText(buffer.event, info.event);
  setText(buffer.site, info.site);
  setText(buffer.date, info.date);
  setText(buffer.round, info.round);
  setText(buffer.whiteTitle, info.whiteTitle);
  setText(buffer.blackTitle, info.blackTitle);
  setText(buffer.whiteCountry, info.whiteCountry);
  setText(buffer.blackCountry, info.blackCountry);
  setText(buffer.whiteName, game->white.name);
  setText(buffer.blackName, game->black.name);
  setText(buffer.keyCode, info.eco);
  setText(buffer.annotator, info.annotator);
  setText(buffer.remark, getGameInfoAnnotation(game), 255);
}

// The game's key and depth from its classification; the key's code becomes
// the game's when it has none.
void classifyInto(tag_PgnGame& buffer, sGameHeader& header) {
  // The last key found is the game's: with 5 keys it is keys[4], at depth 4. A count of 0 or less
  // leaves both key and depth at 0.
  long keys[kClassifiedPlies + 1] = {};
  const int found = MemClassifyMoves(keys, kClassifiedPlies, &buffer, 0);
  header.key = found > 0 ? static_cast<std::uint32_t>(keys[found - 1]) : 0;
  header.keyDepth = found > 0 ? static_cast<std::uint32_t>(found - 1) : 0;
  // A code that the game brought along wins over the one from the key tree, and key 0 is not
  // looked up.
  if (!buffer.keyCode[0] && header.key != 0) {
    sDBInfo node;
    GetKeyInfo(header.key, &node);
    setText(buffer.keyCode, node.keyCode);
  }
}

// Fills a buffer from the game; true when its moves were cut to 512.
bool fillBuffer(tag_GAME* game, tag_PgnGame& buffer, sGameHeader& header, bool withInfo) {
  *buffer.startPosition = standardStartPosition();
  buffer.plyCount = 0;
  const bool cut = takeMoves(game, buffer);
  // Without withInfo the buffer keeps the other texts it had, and the header its key and depth.
  if (withInfo) takeTexts(game, buffer);
  setText(buffer.whiteElo, game->info.whiteElo);
  setText(buffer.blackElo, game->info.blackElo);
  takeResult(game->result, buffer, header);
  takeStart(game, buffer, header);
  // The number is provisional: storeHeader gives the real one when the game is stored.
  header.flags = 0;
  header.gameNumber = 0;
  header.plyCount = static_cast<std::uint32_t>(buffer.plyCount);
  buffer.moveNumberOffset = header.moveNumberOffset;
  buffer.previewEntryCount = 0;
  // The classification reads the buffer, so the moves and the start position have to be in it by
  // now; the key code from takeTexts must be there too, or classifyInto would replace it.
  if (withInfo) classifyInto(buffer, header);
  std::memset(buffer.annotationTexts, 0, kAnnotationTextSize);
  std::memset(buffer.annotationLinks, 0, kAnnotationEntries * sizeof(std::uint16_t));
  std::memset(buffer.annotationOffsets, 0, kAnnotationEntries * sizeof(std::uint32_t));
  return cut;
}

// ---- Storing ----

bool readBaseHeader(sDBHeader& header) {
  std::FILE* file = dbEngine().HFile;
  return basefile::readAt(file, 0, &header, sizeof header, 1, sDBHeader_ByteSwapFunc);
}

bool writeBaseHeader(const sDBHeader& header) {
  std::FILE* file = dbEngine().HFile;
  // The flush is part of the result: a write may sit in the stream's buffer, and its error would
  // otherwise appear after success had been reported. failsAt returning true counts as a failed
  // step here and in the other writes.
  return file && !basefile::failsAt(basefile::Step::kWrite) && std::fseek(file, 0, SEEK_SET) == 0 &&
         CByteSwap::fwrite(&header, sizeof header, 1, file, sDBHeader_ByteSwapFunc) == 1 && std::fflush(file) == 0;
}

std::string& storeProblem() {
  static std::string problem;
  return problem;
}

// The files a store writes, opened for update.
struct StoreFiles : basefile::ValueFiles {
  // Mode "rb+" neither creates nor empties a file, so a missing one shows up as unopened and
  // existing records are kept.
  StoreFiles() : ValueFiles("rb+") {}
  basefile::File moves = basefile::open(".dbm", "rb+");
  basefile::File positions = basefile::open(".dbp", "rb+");

  // The first file that did not open, as the store's problem; true when all did.
  bool allOpen() const {
    // The inherited value files are asked first, then the two that this struct adds.
    const char* unopened = firstUnopened();
    if (!unopened && !moves) unopened = ".dbm";
    if (!unopened && !positions) unopened = ".dbp";
    if (unopened) storeProblem() = basefile::pathOf(unopened) + " cannot be opened for writing";
    return unopened == nullptr;
  }
  bool flushAll() const {
    // The list is kept by hand, so a file that a store begins to write has to be added here. The
    // results file is absent because storeValues does not write to it: the header's result index
    // is computed from the code.
    for (const basefile::File* file : {&events, &sites, &dates, &rounds, &players, &countries, &titles, &keyCodes,
                                       &moves, &annotators, &remarks, &positions})
      if (basefile::failsAt(basefile::Step::kFlush) || std::fflush(file->get()) != 0) return false;
    return true;
  }
};

// A text stored once: its record index, or false.
bool storeText(std::FILE* file, const char* extension, const char* text, std::size_t size, std::uint32_t& index) {
  // Padded with zeros to the full record size, so that equal texts give equal bytes. A text as
  // long as the record is stored without a terminator, which readField allows for.
  char record[kPgnTextSize] = {};
  std::memcpy(record, text, std::min(std::strlen(text), size));
  const long at = storeValueRecord(file, extension, record, static_cast<int>(size));
  // Assigned before the check, so the index means something only when the function returns true.
  index = static_cast<std::uint32_t>(at);
  return at >= 0;
}

bool storePlayer(StoreFiles& files, const char* name, const char* elo, const char* title, const char* country,
                 std::uint32_t& index) {
  // Title and country are stored first because their indexes are part of the player record. The
  // rest starts as zeros, so the same player again gives the same bytes.
  sPlayerInfo player{};
  if (!storeText(files.titles.get(), ".dbo", title, kTitleSize, player.title) ||
      !storeText(files.countries.get(), ".dbc", country, kCountrySize, player.country))
    return false;
  std::memcpy(player.name, name, std::min(std::strlen(name), sizeof player.name));
  std::memcpy(player.elo, elo, std::min(std::strlen(elo), sizeof player.elo));
  // storeValueRecord gets plain bytes and no swap function, so the record must be in file order
  // before it is handed over.
  CByteSwap::ApplyTemplate(&player, sPlayerInfo_ByteSwapFunc, 1, 0);  // to file order
  const long at = storeValueRecord(files.players.get(), ".dbj", &player, sizeof player);
  index = static_cast<std::uint32_t>(at);
  return at >= 0;
}

// Fills the header's indexes as it goes and stops at the first failure. Values stored until then
// stay in their files, with no header referring to them yet.
bool storeValues(StoreFiles& files, const tag_PgnGame& game, sGameHeader& header) {
  return storeText(files.events.get(), ".dbt", game.event, kEventSize, header.event) &&
         storeText(files.sites.get(), ".dbl", game.site, kSiteSize, header.site) &&
         storeText(files.dates.get(), ".dbd", game.date, kDateSize, header.date) &&
         storeText(files.rounds.get(), ".dbr", game.round, kRoundSize, header.round) &&
         storePlayer(files, game.whiteName, game.whiteElo, game.whiteTitle, game.whiteCountry, header.white) &&
         storePlayer(files, game.blackName, game.blackElo, game.blackTitle, game.blackCountry, header.black) &&
         storeText(files.keyCodes.get(), ".dbe", game.keyCode, kKeyCodeSize, header.keyCode) &&
         storeText(files.annotators.get(), ".dba", game.annotator, kAnnotatorSize, header.annotator) &&
         storeText(files.remarks.get(), ".dbn", game.remark, kRemarkSize, header.remark);
}

bool storeMovesAndStart(StoreFiles& files, const tag_PgnGame& game, sGameHeader& header) {
  const int plies = std::clamp(game.plyCount, 0, kMaxGamePlies);
  if (basefile::failsAt(basefile::Step::kWrite)) return false;
  const long movesAt = AppendSearchingFile(files.moves.get(), game.moves, plies * static_cast<int>(sizeof(sMove)),
                                           plies, sMove_ByteSwapFunc, true);
  // A negative offset means failure, so it is tested before it is turned into the header's
  // unsigned field.
  if (movesAt < 0) return false;
  header.moveOffset = static_cast<std::uint32_t>(movesAt);
  header.plyCount = static_cast<std::uint32_t>(plies);
  // A game from the standard position is complete here; its positionOffset stays as the caller
  // left it.
  if (!header.hasStartPosition) return true;
  if (basefile::failsAt(basefile::Step::kWrite)) return false;
  const long positionAt = AppendSearchingFile(files.positions.get(), game.startPosition, sizeof(sPosition), 1,
                                              sPosition_ByteSwapFunc, true);
  header.positionOffset = static_cast<std::uint32_t>(positionAt);
  return positionAt >= 0;
}

// Writes the header as the game after the counted ones (a header left
// beyond the count by a failed store is overwritten), then the count.
bool storeHeader(sGameHeader& header, sDBHeader& base) {
  // With 7 games counted, the new one gets number 8 and lies at 7 times the header size, where
  // ReadGame(8) looks for it.
  std::FILE* headers = dbEngine().HGame;
  header.gameNumber = base.gameCount + 1;
  const long offset = static_cast<long>(base.gameCount) * static_cast<long>(sizeof header);
  // The header is flushed before the count is written, so a header that could not be written is
  // not counted.
  if (basefile::failsAt(basefile::Step::kWrite) || std::fseek(headers, offset, SEEK_SET) != 0 ||
      CByteSwap::fwrite(&header, sizeof header, 1, headers, sGameHeader_ByteSwapFunc) != 1 || std::fflush(headers) != 0)
    return false;
  base.gameCount = header.gameNumber;
  return writeBaseHeader(base);
}

// The whole store of a filled buffer; the header words that the store does
// not set are the caller's. With classified, the header's key is the
// buffer's classification.
bool storeGame(const tag_PgnGame& game, sGameHeader& header, StoreFiles& files, bool classified) {
  sDBHeader base;
  if (!dbEngine().HGame || !readBaseHeader(base)) return false;
  if (!files.allOpen()) return false;
  header.result = resultCodeToIndex(game.resultCode);
  // The order matters: the values and moves put their indexes and offsets into the header, the
  // flush confirms them, and then storeHeader makes the game part of the base.
  if (!storeValues(files, game, header) || !storeMovesAndStart(files, game, header) || !files.flushAll() ||
      !storeHeader(header, base)) {
    storeProblem() = "a write to the base " + std::string(dbEngine().basePath) + " failed";
    return false;
  }
  // With classified, the header's key is the one key passed on. Otherwise the classification
  // overwrites the array with the keys it finds, and a negative count is taken as none.
  long keys[kClassifiedPlies + 1] = {static_cast<long>(header.key)};
  const int found = classified ? 1 : std::max(MemClassifyMoves(keys, kClassifiedPlies, &game, 0), 0);
  // Comes after the count was raised, so the statistics gain a game only when the base holds it.
  return UpdateKeyInfo(found, keys, &game, +1) == 0;
}

bool markStoredSinceIndex() {
  sDBHeader base;
  // Read anew from the file, because storeHeader has changed the count there; writing back an
  // older copy would undo that.
  if (!readBaseHeader(base)) return false;
  // A mark already set needs no second write.
  if (base.storedSinceIndex == 1) return true;
  base.storedSinceIndex = 1;
  return writeBaseHeader(base);
}

// A game buffer with blocks of its own.
struct OwnBuffer {
  tag_PgnGame game{};
  sPosition start{};
  sMove moves[kMaxGamePlies] = {};
  std::unique_ptr<char[]> texts{new char[kAnnotationTextSize]()};
  std::unique_ptr<std::uint16_t[]> links{new std::uint16_t[kAnnotationEntries]()};
  std::unique_ptr<std::uint32_t[]> offsets{new std::uint32_t[kAnnotationEntries]()};
  // The buffer's pointers lead into this very object, so a copied or moved one would still point
  // at the old. saveGame therefore makes it in place on the heap.
  OwnBuffer() {
    game.startPosition = &start;
    game.moves = moves;
    game.annotationTexts = texts.get();
    game.annotationLinks = links.get();
    game.annotationOffsets = offsets.get();
  }
};

// Whether a store may begin: the base is open and its files agree. Forgets
// the last store's problem, or notes why not.
bool storeMayBegin() {
  storeProblem().clear();
  const DatabaseEngine& engine = dbEngine();
  // A base that is not open gives false without a text, while a base that may not be written gives
  // one; PgnImport tells the two cases apart.
  if (!engine.HFile || !engine.HGame) return false;
  if (!dbBaseWritable())
    storeProblem() = "the base " + std::string(engine.basePath) + " is read-only: " + dbBaseDamage();
  return storeProblem().empty();
}

bool beginStatistics(StoreStatistics& statistics) {
  if (statistics.begin()) return true;
  storeProblem() = "the key-tree statistics of the base " + std::string(dbEngine().basePath) + " cannot be written";
  return false;
}

// One store under a statistics update of its own.
template <typename Store>
bool storeAlone(Store store) {
  StoreStatistics statistics;
  if (!beginStatistics(statistics)) return false;
  const bool stored = store();
  // The commit stands first so that it runs even when the store failed; with the operands swapped,
  // a failed store would skip it.
  return statistics.commit() && stored;
}

bool saveGame(tag_GAME* game, StoreFiles& files, bool& cut) {
  // Tested for each game, since an import comes here directly and not through SaveGameDB.
  if (!game || !dbEngine().HFile || !dbEngine().HGame) return false;
  auto buffer = std::make_unique<OwnBuffer>();
  sGameHeader header{};
  cut = fillBuffer(game, buffer->game, header, true);
  // fillBuffer has just classified the game, so storeGame is told to use the header's key and not
  // classify again.
  return storeGame(buffer->game, header, files, true);
}
}  // namespace

// Fills the engine's buffer and header without storing the game; WriteGame can do that afterwards.
// Success is 0 here, but 1 in WriteGame and SaveGameDB.
int MemReadPgnGame(tag_GAME* game, int, char*, int withInfo) {
  DatabaseEngine& engine = dbEngine();
  if (!engine.gameBuffer || !engine.gameHeader || !game) return 1;
  fillBuffer(game, *engine.gameBuffer, *engine.gameHeader, withInfo != 0);
  *engine.currentPos = *engine.gameBuffer->startPosition;
  engine.currentMove = 0;
  return 0;
}

int WriteGame(unsigned int, unsigned int, int*) {
  DatabaseEngine& engine = dbEngine();
  if (!engine.gameBuffer || !engine.gameHeader || !storeMayBegin()) return 0;
  // The store works on a copy, so a failed one leaves the engine's current header as it was; the
  // new number and offsets are taken over on success.
  sGameHeader header = *engine.gameHeader;
  StoreFiles files;
  if (!storeAlone([&] { return storeGame(*engine.gameBuffer, header, files, false); })) return 0;
  *engine.gameHeader = header;
  return markStoredSinceIndex() ? 1 : 0;
}

int SaveGameDB(tag_GAME* game) {
  bool cut = false;
  if (!storeMayBegin()) return 0;
  StoreFiles files;
  // A stored game makes the sort indexes out of date, as WriteGame does.
  return storeAlone([&] { return saveGame(game, files, cut); }) && markStoredSinceIndex() ? 1 : 0;
}

// ---- PGN import ----

namespace {
PgnImportReport& importReport() {
  static PgnImportReport report;
  return report;
}

void showMessage(int stringId, const std::string& details) {
  // The message service is optional; without it the problems remain in the report.
  if (dbServices().showMessage) dbServices().showMessage(stringId, details.c_str());
}

// Lets importGame leave by any of its returns with the game destroyed.
struct GameDestroyer {
  void operator()(tag_GAME* game) const { gameDestroy(game); }
};
using GameHandle = std::unique_ptr<tag_GAME, GameDestroyer>;

GameHandle newGame() {
  return GameHandle(gameCreate(0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, board88::kWhite, 1, 0));
}

// Reads and stores game index; false when it could not be stored.
bool importGame(long index, bool single, StoreFiles& files) {
  PgnImportReport& report = importReport();
  GameHandle game = newGame();
  if (!game) return false;
  const int error = ImportPGNFromPreppedFile(game.get(), static_cast<int>(index));
  // Counts games tried, before the error is looked at, so games and stored differ by those that
  // were not stored.
  ++report.games;
  if (error != 0) {
    // The index counts from 0 but the message from 1: index 4 is shown as "Game 5". A file with a
    // single game gets no such line.
    showMessage(kPGNErrorMessageBase + error, (single ? "" : "Game " + std::to_string(index + 1) + "\n") +
                                                  PGNLastErrorText());
    // True, because nothing went wrong with the base: the import ends without a store failure,
    // with one game tried and none stored.
    if (single) return true;  // a single game with an error is not stored
    // Among several games, one with an error is still stored with what was read of it, and listed
    // here.
    report.partial.push_back({index, PGNLastErrorText()});
  }
  bool cut = false;
  if (!saveGame(game.get(), files, cut)) return false;
  ++report.stored;
  // Noted after the store succeeded, so the list names stored games only.
  if (cut) report.cut.push_back(index);
  return true;
}
}  // namespace

const PgnImportReport& lastPgnImportReport() { return importReport(); }

const std::string& lastStoreProblem() { return storeProblem(); }

int PgnImport(const char* path, int, char*, int (*progress)(long done, long user), long user) {
  importReport() = PgnImportReport{};
  // A damage text means that the base is read-only; without one there was no open base to store
  // into.
  if (!storeMayBegin()) return dbBaseDamage().empty() ? pgnimport::kNotImported : pgnimport::kReadOnly;
  int count = 0;
  const int prepared = PrepMultiplePGNFileForImportAllAtOnce(path, &count);
  if (prepared != 0) {
    showMessage(kPGNErrorMessageBase + prepared, path);
    return pgnimport::kNotImported;
  }
  // The statistics of all the games are written once, at the end.
  StoreFiles files;
  StoreStatistics statistics;
  // The files are checked before the statistics begin, so a file that did not open leaves no
  // update under way. The prepared PGN has to be released on this path too.
  if (!files.allOpen() || !beginStatistics(statistics)) {
    DoneWithPreppedPGNFile();
    return pgnimport::kStoreFailed;
  }
  int result = 0;
  for (long index = 0; index < count; ++index) {
    // The first failed store ends the import, but the games stored before it stay in the base.
    if (!importGame(index, count == 1, files)) {
      result = pgnimport::kStoreFailed;
      break;
    }
    // Called after the game is dealt with, so done is the number handled so far. A 0 from it stops
    // the import without making it an error.
    if (progress && progress(index + 1, user) == 0) break;
  }
  DoneWithPreppedPGNFile();
  // Committed also after a failure or a stop, because the games already stored need their
  // statistics. An earlier error is not overwritten.
  if (!statistics.commit() && result == 0) result = pgnimport::kStoreFailed;
  // The mark is written once games are stored; failing to, the import fails.
  if (!markStoredSinceIndex() && result == 0) result = pgnimport::kStoreFailed;
  return result;
}
