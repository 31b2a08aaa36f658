/*
 * Loads one game of the open base into the engine's shared game buffer and current header, and
 * answers from that state. ReadGame takes the header and texts through ReadGameHeader, then the
 * move codes and start position, and sets currentPos and currentMove to the beginning; the field
 * getters, the stepping and the converters work on what it left there, so a read has to come first
 * and the next read replaces their game. Records that a file does not hold are collected in one
 * static text. The export chains it all: read, convert to the game model, append as PGN, number
 * after number.
 */
#include "game_reading.h"

#include <algorithm>
#include <cstdio>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <string>

#include "base_file.h"
#include "db_engine.h"
#include "game_info.h"
#include "game_record.h"
#include "move_tree.h"
#include "pgn_export.h"
#include "position_coding.h"

namespace {
// One string for all reads: ReadGameHeader clears it once it has found a buffer and header, and
// noteMissing adds to it. A call turned away before that leaves the earlier text standing.
std::string& readProblem() {
  static std::string problem;
  return problem;
}

// Notes a record of the buffered game that its file does not hold.
void noteMissing(const char* what, const char* extension) {
  // The separator goes between notes, not before the first, so two misses read as one line: "...
  // does not hold its event; ... does not hold its site".
  std::string& problem = readProblem();
  if (!problem.empty()) problem += "; ";
  problem += basefile::pathOf(extension) + " does not hold " + what;
}

// A record of up to 256 bytes into a 256-byte field (the last byte ends
// it); one that is not in the file leaves the field empty and is noted.
void readField(std::FILE* file, const char* extension, const char* what, std::uint32_t index, std::size_t size,
               char* field) {
  // The size asked for is capped at kPgnTextSize, so record has at least one byte more than the
  // largest read.
  char record[kPgnTextSize + 1];
  if (!basefile::readText(file, index, std::min(size, kPgnTextSize), record)) noteMissing(what, extension);
  // Clearing the whole field and then copying one byte less than its size keeps the last byte
  // zero, so a record that fills all 256 bytes still ends as a C string.
  std::memset(field, 0, kPgnTextSize);
  std::memcpy(field, record, kPgnTextSize - 1);
}

// The player record holds the name and Elo themselves but the title and country as indexes, so
// those two take a second lookup in their own files. Records are 48 bytes apart: index 2 starts at
// byte 96.
void readPlayer(basefile::ValueFiles& files, const char* colour, std::uint32_t index, char* name, char* elo,
                char* title, char* country) {
  // Emptied before the read, so that the early return for a missing player leaves four empty texts
  // and not those of the game read before.
  for (char* field : {name, elo, title, country}) std::memset(field, 0, kPgnTextSize);
  sPlayerInfo player;
  if (!basefile::readAt(files.players.get(), static_cast<long>(index) * 48, &player, sizeof player, 1,
                        sPlayerInfo_ByteSwapFunc))
    return noteMissing((colour + std::string(" player")).c_str(), ".dbj");
  std::memcpy(name, player.name, sizeof player.name);
  // The stored name may fill its field with no terminator, so the zero goes right after the copied
  // bytes; the Elo is ended the same way.
  name[sizeof player.name] = '\0';
  std::memcpy(elo, player.elo, sizeof player.elo);
  elo[sizeof player.elo] = '\0';
  readField(files.titles.get(), ".dbo", (colour + std::string(" title")).c_str(), player.title, kTitleSize, title);
  readField(files.countries.get(), ".dbc", (colour + std::string(" country")).c_str(), player.country, kCountrySize,
            country);
}

// Headers lie back to back from the start of the file, so index times the header size is the
// offset. A closed file or a negative index counts as not found.
bool readHeader(long index, sGameHeader& header) {
  header = sGameHeader{};
  std::FILE* file = dbEngine().HGame;
  if (file && index >= 0 &&
      basefile::readAt(file, index * static_cast<long>(sizeof header), &header, sizeof header, 1,
                       sGameHeader_ByteSwapFunc))
    return true;
  // A read that fails may have filled part of the struct; clearing it again gives the caller all
  // zeros and no mixture.
  header = sGameHeader{};
  return false;
}

// A neutral filler, not the opening position: apart from the en passant mark and the four castling
// rights everything is zero, the squares and the side to move included. standardStartPosition
// supplies the real one.
void resetStartPosition(sPosition& position) {
  position = sPosition{};
  position.enPassant = dbpiece::kNoEnPassant;
  position.whiteQueenSide = position.whiteKingSide = position.blackQueenSide = position.blackKingSide = 1;
}

// These three members point to separate blocks, so the sizes come from the constants; sizeof on
// the members would give the size of a pointer.
void clearAnnotations(tag_PgnGame& game) {
  std::memset(game.annotationTexts, 0, kAnnotationTextSize);
  std::memset(game.annotationLinks, 0, kAnnotationEntries * sizeof(std::uint16_t));
  std::memset(game.annotationOffsets, 0, kAnnotationEntries * sizeof(std::uint32_t));
}

// Every text field of the buffer emptied, the result code none.
void emptyTexts(tag_PgnGame& game) {
  // One sweep from event up to plyCount relies on the text fields lying together between those
  // members. A text field added elsewhere in the struct would not be emptied here, nor copied by
  // ConvertGameToPgn, which uses the same range.
  std::memset(game.event, 0, offsetof(tag_PgnGame, plyCount));
  game.resultCode = 0;
}
}  // namespace

const std::string& lastGameReadProblem() { return readProblem(); }

// The header comes first because its indexes select the text records. A missing text is noted but
// still gives 1; a missing header gives 0.
int ReadGameHeader(long index) {
  DatabaseEngine& engine = dbEngine();
  if (!engine.gameBuffer || !engine.gameHeader) return 0;
  tag_PgnGame& game = *engine.gameBuffer;
  readProblem().clear();
  sGameHeader header;
  const bool found = readHeader(index, header);
  *engine.gameHeader = header;
  // The engine's header is all zeros by now, so ReadGame, which carries on after this 0, finds no
  // plies and no start position to fetch.
  if (!found) {
    emptyTexts(game);
    noteMissing("its header", ".dbh");
    return 0;
  }
  basefile::ValueFiles files("rb");
  readField(files.events.get(), ".dbt", "its event", header.event, kEventSize, game.event);
  readField(files.sites.get(), ".dbl", "its site", header.site, kSiteSize, game.site);
  readField(files.dates.get(), ".dbd", "its date", header.date, kDateSize, game.date);
  readField(files.rounds.get(), ".dbr", "its round", header.round, kRoundSize, game.round);
  readPlayer(files, "its white", header.white, game.whiteName, game.whiteElo, game.whiteTitle, game.whiteCountry);
  readPlayer(files, "its black", header.black, game.blackName, game.blackElo, game.blackTitle, game.blackCountry);
  readField(files.keyCodes.get(), ".dbe", "its key code", header.keyCode, kKeyCodeSize, game.keyCode);
  readField(files.results.get(), ".dbf", "its result", header.result, kResultSize, game.resultText);
  readField(files.annotators.get(), ".dba", "its annotator", header.annotator, kAnnotatorSize, game.annotator);
  readField(files.remarks.get(), ".dbn", "its remark", header.remark, kRemarkSize, game.remark);
  // Taken from the header's index and not from the text just read, so the code holds even when the
  // result's text record is missing.
  game.resultCode = resultIndexToCode(header.result);
  std::memset(game.unfed1, 0, sizeof game.unfed1);
  std::memset(game.unfed2, 0, sizeof game.unfed2);
  return 1;
}

int ReadGame(long n) {
  DatabaseEngine& engine = dbEngine();
  if (!engine.gameBuffer || !engine.gameHeader) return 0;
  tag_PgnGame& game = *engine.gameBuffer;
  // The previous game is wiped before anything is read, so a read that fails part of the way
  // leaves none of its moves or annotations behind.
  resetStartPosition(*game.startPosition);
  std::memset(game.moves, 0, kMaxGamePlies * sizeof(sMove));
  clearAnnotations(game);
  // Games count from 1 and headers from 0: game 1 is header 0. Game 0 asks for index -1, which
  // readHeader refuses.
  bool whole = ReadGameHeader(n - 1) != 0;
  const sGameHeader& header = *engine.gameHeader;
  // The count comes from the file and may be any number; the limit keeps the read inside the moves
  // block, so a stored 600 is read as 512.
  const std::uint32_t plies = std::min<std::uint32_t>(header.plyCount, kMaxGamePlies);
  basefile::File moves = basefile::open(".dbm", "rb");
  game.plyCount = static_cast<std::int32_t>(plies);
  // With no plies the file is not touched, so a game without moves counts as whole even if the
  // moves file did not open.
  if (plies &&
      !basefile::readAt(moves.get(), header.moveOffset, game.moves, sizeof(sMove), plies, sMove_ByteSwapFunc)) {
    // A short read may have left some codes in place. They are cleared and the buffer's count set
    // to 0, so that stepping and conversion stop at the start.
    std::memset(game.moves, 0, kMaxGamePlies * sizeof(sMove));
    game.plyCount = 0;
    noteMissing("its moves", ".dbm");
    whole = false;
  }
  if (header.hasStartPosition) {
    basefile::File positions = basefile::open(".dbp", "rb");
    if (!basefile::readAt(positions.get(), header.positionOffset, game.startPosition, sizeof(sPosition), 1,
                          sPosition_ByteSwapFunc)) {
      resetStartPosition(*game.startPosition);
      noteMissing("its start position", ".dbp");
      whole = false;
    }
  } else {
    *game.startPosition = standardStartPosition();
  }
  *engine.currentPos = *game.startPosition;
  game.moveNumberOffset = header.moveNumberOffset;
  // Together with currentPos set above, this is the state from which GotoMoveDB replays; the
  // position and the ply count have to be reset as a pair.
  engine.currentMove = 0;
  game.previewEntryCount = 0;
  return whole ? 1 : 0;
}

// ---- Header fields ----

namespace {
// The size includes the terminator: with size 4, "1-0" fits whole and a longer text keeps its
// first three characters. A size of 0 or less writes nothing at all.
void copyText(char* text, int size, const std::string& value) {
  if (size <= 0) return;
  const std::size_t length = std::min(value.size(), static_cast<std::size_t>(size - 1));
  std::memcpy(text, value.data(), length);
  text[length] = '\0';
}

// The date cut before the character that precedes its first '?'.
std::string shownDate(const char* date) {
  const char* question = std::strchr(date, '?');
  if (!question) return date;
  return std::string(date, question == date ? 0 : static_cast<std::size_t>(question - date - 1));
}

// Without any detail the name stands alone, with no empty brackets after it.
std::string withDetails(const char* name, const char* country, const char* elo, const char* title) {
  std::string text = name;
  if (!*country && !*elo && !*title) return text;
  text += " (";
  bool first = true;
  for (const char* part : {country, elo, title}) {
    if (!*part) continue;
    // The pointer comparison tells whether the first part shown is the country. With one the text
    // runs "Name ( FRA, 2500, GM )"; without it two spaces follow the bracket: "Name (  2500, GM
    // )".
    text += first ? (part == country ? " " : "  ") : ", ";
    text += part;
    first = false;
  }
  return text + " )";
}

// The marks add up, so a game with both flags shows "DC"; the number form in GetHeaderInfoInt
// gives one value instead.
std::string deletedMarks(std::uint32_t flags) {
  std::string marks;
  if (flags & kGameDeletedFlag) marks += 'D';
  if (flags & 0x10) marks += 'C';
  return marks;
}

bool headerText(int field, const tag_PgnGame& game, const sGameHeader& header, std::string& text) {
  switch (field) {
    case 1: text = game.event; return true;
    case 2: text = game.site; return true;
    case 3: text = game.round; return true;
    case 4: text = game.annotator; return true;
    case 5: text = game.whiteName; return true;
    case 6: text = game.blackName; return true;
    case 7: text = game.whiteCountry; return true;
    case 8: text = game.blackCountry; return true;
    case 9: text = game.whiteElo; return true;
    case 10: text = game.blackElo; return true;
    case 11: text = game.whiteTitle; return true;
    case 12: text = game.blackTitle; return true;
    // Known fields without a text: empty like the default case, but true, so GetHeaderInfo reports
    // success for them.
    case 13: case 14: text.clear(); return true;
    case 15: text = game.keyCode; return true;
    case 16: text = game.resultText; return true;
    case 17: text = shownDate(game.date); return true;
    case 18: text = game.remark; return true;
    case 19: text = std::to_string(header.gameNumber); return true;
    // Plies become full moves, rounded up: 41 plies are 21 moves, 40 are 20. The number form of
    // this field gives the plies themselves.
    case 20: text = std::to_string((header.plyCount + 1) / 2); return true;
    case 21: text = deletedMarks(header.flags); return true;
    case 100: text = std::string(game.whiteName) + " - " + game.blackName; return true;
    case 101:
      text = withDetails(game.whiteName, game.whiteCountry, game.whiteElo, game.whiteTitle) + " - " +
             withDetails(game.blackName, game.blackCountry, game.blackElo, game.blackTitle);
      return true;
    case 102: text = withDetails(game.whiteName, game.whiteCountry, game.whiteElo, game.whiteTitle); return true;
    case 103: text = withDetails(game.blackName, game.blackCountry, game.blackElo, game.blackTitle); return true;
    default: text.clear(); return false;
  }
}
}  // namespace

int GetHeaderInfo(int field, char* text, int size) {
  const DatabaseEngine& engine = dbEngine();
  if (!engine.gameBuffer || !engine.gameHeader) return 1;
  std::string value;
  const bool known = headerText(field, *engine.gameBuffer, *engine.gameHeader, value);
  copyText(text, size, value);
  return known ? 0 : 1;
}

int GetHeaderInfoInt(int field, int* value) {
  const DatabaseEngine& engine = dbEngine();
  if (!engine.gameBuffer || !engine.gameHeader) return 0;
  const tag_PgnGame& game = *engine.gameBuffer;
  const sGameHeader& header = *engine.gameHeader;
  switch (field) {
    // strtol stops at the first character that is no digit and gives 0 for an empty text, so a
    // player without an Elo counts as 0.
    case 9: *value = static_cast<int>(std::strtol(game.whiteElo, nullptr, 10)); return 0;
    case 10: *value = static_cast<int>(std::strtol(game.blackElo, nullptr, 10)); return 0;
    // Here the field is the number of the key in the key tree, where the text form gives the
    // game's key code.
    case 15: *value = static_cast<int>(header.key); return 0;
    case 16: *value = static_cast<int>(game.resultCode); return 0;
    case 19: *value = static_cast<int>(header.gameNumber); return 0;
    case 20: *value = static_cast<int>(header.plyCount); return 0;
    // Deletion takes precedence: a game with both flags gives 1, not 17.
    case 21: *value = header.flags & kGameDeletedFlag ? 1 : header.flags & 0x10 ? 16 : 0; return 0;
    default: *value = 0; return 1;
  }
}

// ---- Stepping ----

int GotoMoveDB(int ply) {
  DatabaseEngine& engine = dbEngine();
  if (!engine.gameBuffer) return 0;
  const tag_PgnGame& game = *engine.gameBuffer;
  // A ply equal to plyCount is allowed: it is the position after the last move.
  if (ply == engine.currentMove || ply < 0 || ply > game.plyCount) return 0;
  // Moves are replayed forwards and not taken back, so going from ply 30 to 29 starts over and
  // replays 29 moves.
  if (ply < engine.currentMove) {
    *engine.currentPos = *game.startPosition;
    engine.currentMove = 0;
  }
  const bool whiteStarts = game.startPosition->whiteToMove != 0;
  // The side follows from parity and from who began. When White starts, plies 0, 2 and 4 are
  // White's; when Black starts, the comparison turns round and they are Black's.
  for (int i = engine.currentMove; i < ply; ++i)
    quickReplayMove(*engine.currentPos, game.moves[i], (i % 2 == 0) == whiteStarts);
  engine.currentMove = ply;
  return 1;
}

sMove GetNextMove() {
  DatabaseEngine& engine = dbEngine();
  if (!engine.gameBuffer || engine.currentMove < 0 || engine.currentMove >= engine.gameBuffer->plyCount) return 0;
  return engine.gameBuffer->moves[engine.currentMove++];
}

int GetCurrentPos(sPosition* pos) {
  const DatabaseEngine& engine = dbEngine();
  if (!engine.gameBuffer || !engine.currentPos) return 0;
  *pos = *engine.currentPos;
  return 1;
}

// ---- Conversion ----

namespace {
// An empty text counts as no result, just like "*". A text that matches nothing gives 99, which
// takeResult turns into no result when such a game is stored again.
std::int32_t resultStatus(const char* text) {
  if (std::strcmp(text, "1-0") == 0) return kResultWhiteWon;
  if (std::strcmp(text, "0-1") == 0) return kResultBlackWon;
  if (std::strcmp(text, kResultTexts[0]) == 0 || std::strcmp(text, "1/2-1/2") == 0) return kResultDraw;
  if (std::strcmp(text, "*") == 0 || !*text) return kResultNone;
  return 99;
}

// The record is reset whole, but its personality and engine pointers are carried across, since the
// reset would otherwise replace them with null. A name that is too long is cut to the field.
void setPlayer(tag_PLAYER& player, const char* name, std::int32_t role) {
  tag_PERSONALITY* personality = player.personality;
  void* link = player.engine;
  player = tag_PLAYER{};
  player.personality = personality;
  player.engine = link;
  std::snprintf(player.name, sizeof player.name, "%s", name);
  player.type = kPlayerHuman;
  player.role = role;
  player.clockType = 7;  // the word two places after the role
}

void setInformation(tag_GAME* game, const tag_PgnGame& buffer) {
  setGameInfoEvent(game, buffer.event);
  setGameInfoPlace(game, buffer.site);
  setGameInfoDate(game, buffer.date);
  setGameInfoRound(game, buffer.round);
  setGameInfoAnnotator(game, buffer.annotator);
  setGameInfoPlayerELO(game, kInfoWhite, buffer.whiteElo);
  setGameInfoPlayerELO(game, 0, buffer.blackElo);
  setGameInfoPlayerTitle(game, kInfoWhite, buffer.whiteTitle);
  setGameInfoPlayerTitle(game, 0, buffer.blackTitle);
  setGameInfoPlayerCountry(game, kInfoWhite, buffer.whiteCountry);
  setGameInfoPlayerCountry(game, 0, buffer.blackCountry);
  setGameInfoECO(game, buffer.keyCode);
  game->notation = 0;
}

// The flags come from three sources: the info byte gives en passant, capture, check and mate, the
// move code gives the promotion piece, and the legal move that was found gives castling.
std::uint16_t moveFlags(sMove code, std::uint8_t info, const CHESSMOVE& legal) {
  std::uint16_t flags = 0;
  const int kind = info & moveinfo::kKindMask;
  if (kind == moveinfo::kEnPassant) flags |= moveflags::kEnPassant;
  if (info & moveinfo::kCapture) flags |= moveflags::kCapture;
  // The piece is stored plus one, so that the first kind, 0, differs from an empty field: kind 2
  // is stored as 3. takeMoves subtracts the one again.
  if (kind == moveinfo::kPromotion) flags |= moveflags::kPromotion | static_cast<std::uint16_t>(movePromotion(code) + 1);
  flags |= legal.flags & moveflags::kCastle;
  const int end = info & moveinfo::kEndMask;
  // Mate sets the check flag as well as its own.
  if (end == moveinfo::kCheck || end == moveinfo::kMate) flags |= moveflags::kCheck;
  if (end == moveinfo::kMate) flags |= moveflags::kMate;
  return flags;
}

// Works on a copy of the start, moved along ply by ply. Legality, info and notation are all judged
// on the position before the move, so PlayMove has to stay last in the loop.
void addMoves(tag_GAME* game, const tag_PgnGame& buffer, const sPosition& start) {
  sPosition position = start;
  for (int ply = 0; ply < buffer.plyCount; ++ply) {
    const sMove code = buffer.moves[ply];
    CHESSMOVE legal{};
    // Once a code does not fit its position, the later ones would be judged against the wrong
    // board, so the moves before it are kept and the rest dropped.
    if (!findLegalMove(position, code, legal)) break;
    const std::uint8_t info = GetMoveInfo(position, code);
    CHESSMOVE move{};
    move.from = static_cast<std::uint8_t>(positionToBoardSquare(moveFrom(code)));
    move.to = static_cast<std::uint8_t>(positionToBoardSquare(moveTo(code)));
    MoveToText(code, info, move.notation, 0, kFrenchMoveSymbols);
    move.flags = moveFlags(code, info, legal);
    if (!MLadd(game->moveList, &move)) break;
    PlayMove(position, code, info);
  }
  // List indexes count from 1, so 0 puts the list before its first move.
  MLsetByIndex(game->moveList, 0);
}
}  // namespace

// A result of 1 says that the game was filled, not that every move was taken: addMoves may have
// stopped early.
int ConvertDBGameToGame(tag_GAME* game) {
  const DatabaseEngine& engine = dbEngine();
  if (!engine.gameBuffer || !engine.gameHeader || !game) return 0;
  const tag_PgnGame& buffer = *engine.gameBuffer;
  const sPosition& start = *buffer.startPosition;
  // The start board and side hold the game's own start, so that the game
  // replays and exports from where it began.
  const sPosition begin = engine.gameHeader->hasStartPosition ? start : standardStartPosition();
  game->side = begin.whiteToMove ? board88::kWhite : board88::kBlack;
  game->startSide = game->side;
  ConvertPosToBoard(game->startBoard, begin);
  ConvertPosToBoard(game->board, begin);
  game->result = resultStatus(buffer.resultText);
  setPlayer(game->white, buffer.whiteName, kRoleWhite);
  setPlayer(game->black, buffer.blackName, kRoleBlack);
  setInformation(game, buffer);
  // The old list goes before the new one is made. If that fails, moveList is null and does not
  // point to the destroyed list.
  if (game->moveList) MLdestroyList(game->moveList);
  game->moveList = MLcreateList();
  if (!game->moveList) return 0;
  addMoves(game, buffer, begin);
  return 1;
}

// The copy must come with its own blocks for moves, start position and annotations. Their contents
// are copied and the pointers left alone, so the two buffers stay independent.
int ConvertGameToPgn(tag_PgnGame* copy) {
  DatabaseEngine& engine = dbEngine();
  if (!engine.gameBuffer || !engine.gameHeader || !copy) return 0;
  const tag_PgnGame& game = *engine.gameBuffer;
  const int plies = std::clamp(game.plyCount, 0, kMaxGamePlies);
  // Just the plies in use are copied; codes beyond them in the copy stay as they were, and its
  // plyCount marks the end.
  std::memcpy(copy->moves, game.moves, static_cast<std::size_t>(plies) * sizeof(sMove));
  std::memcpy(copy->event, game.event, offsetof(tag_PgnGame, plyCount));
  copy->plyCount = plies;
  copy->previewEntryCount = game.previewEntryCount;
  copy->moveNumberOffset = game.moveNumberOffset;
  copy->resultCode = game.resultCode;
  std::memcpy(copy->annotationTexts, game.annotationTexts, kAnnotationTextSize);
  copy->annotationTexts[kAnnotationTextSize - 1] = '\0';
  std::memcpy(copy->annotationLinks, game.annotationLinks, kAnnotationEntries * sizeof(std::uint16_t));
  std::memcpy(copy->annotationOffsets, game.annotationOffsets, kAnnotationEntries * sizeof(std::uint32_t));
  *copy->startPosition = engine.gameHeader->hasStartPosition ? *game.startPosition : standardStartPosition();
  *engine.currentPos = *copy->startPosition;
  return 1;
}

// ---- Export ----

namespace {
std::vector<ExportProblem>& exportProblems() {
  static std::vector<ExportProblem> problems;
  return problems;
}
}  // namespace

const std::vector<ExportProblem>& lastExportProblems() { return exportProblems(); }

int ExportGamesDB(const char* path, long (*next)(long), int, long user) {
  exportProblems().clear();
  long number = next(user);
  // A failed allocation matters here only if there is no buffer at all; one that exists already is
  // used.
  if (!AllocGameBuffer() && !dbEngine().gameBuffer) return 1;
  int result = 0;
  while (number != 0 && result == 0) {
    tag_GAME* game = gameCreate(0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, board88::kWhite, 1, 0);
    if (!game) return 1;
    const bool whole = ReadGame(number) != 0;
    // Noted for both kinds of problem: a game that is not whole is left out, while one that lacks
    // texts alone is still whole and goes on to be written.
    if (!lastGameReadProblem().empty()) exportProblems().push_back({number, whole, lastGameReadProblem()});
    // A game left out keeps result at 0, so the export continues with the next number. A failed
    // conversion gives 1 and ends the loop, as an error of the writer does.
    if (whole) result = ConvertDBGameToGame(game) ? ExportPGNToFile(path, game, 1, kAnnotationNone) : 1;
    gameDestroy(game);
    if (result == 0) number = next(user);
  }
  return result;
}
