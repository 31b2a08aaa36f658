// db_tool: the game database from the command line.
//   db_tool create BASE          lays a new base down from the template
//   db_tool info BASE            "games N deleted D indexed I changed C"
//   db_tool key BASE|- N         node N of the base's key tree (- the template)
//   db_tool classify BASE MOVE...  the key of a game given in coordinate moves
//   db_tool import BASE PGN      "games N partial P cut C seconds S"
//   db_tool export BASE PGN [FIRST LAST]  games (all, or FIRST to LAST) appended to PGN
//   db_tool read BASE N          header fields and coordinate moves of game N
//   db_tool delete|undelete BASE N...
//   db_tool optimise BASE        removes the deleted games for good
//   db_tool check BASE           recounts the key-tree statistics (exit 1 on a difference)
//   db_tool search BASE [--deleted] --fen FEN | --key N | --query "FIELD OP TEXT"...
//                                the matching game numbers, one a line (each --query is one row;
//                                FIELD a code 1-22, OP an operator 1-6)
//   db_tool index BASE           builds the sort indexes
//   db_tool sort BASE COLUMN [--desc]  every game number in the column's order
//   db_tool moves BASE --fen FEN what the key tree and the games played from the position:
//                                "MOVE games G white W draws D black B elo WE BE tree|games"
// The template is the build's NewBase.dat, or QUORVIN_NEW_BASE_TEMPLATE.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "CString.h"
#include "base_file.h"
#include "base_optimise.h"
#include "db_engine.h"
#include "db_services.h"
#include "game_files.h"
#include "game_reading.h"
#include "game_writing.h"
#include "key_tree.h"
#include "position_coding.h"
#include "coach_moves.h"
#include "game_record.h"
#include "move_text_reading.h"
#include "pgn_import.h"
#include "search_results.h"
#include "search_support.h"
#include "sort_indexes.h"

namespace {
// Runs one database command per process: main picks a handler from the first word and the argument
// count, and the handler's return value becomes the exit code. A handler that uses openBase checks
// its arguments, opens the base, works through the shared state of dbEngine(), closes the base and
// reports. Commands that change an existing base open it through openBaseToWrite, which refuses a
// damaged one, while reading commands may go on with the games still held. Results go to standard
// output and problems to standard error, so that a list of game numbers can be piped. Failures
// return 1 through fail, and a command line that fits no command returns 2.
int fail(const std::string& message) {
  std::fprintf(stderr, "db_tool: %s\n", message.c_str());
  return 1;
}

// The game files come first, and when they fail the database side is not tried. The handles in
// dbEngine() and readableGames() are meant for use after this has returned true.
bool openBase(const char* path) {
  return OpenGamefile(path) && OpenDatabaseDB(path);
}

// The game buffer goes first, so whatever a handler still needs from dbEngine().gameBuffer must be
// used or copied before this call.
void closeBase() {
  FreeGameBuffer();
  CloseDatabaseDB();
  CloseGamefile(dbEngine().HFile);
}

int create(const char* path) {
  const char* templatePath = dbServices().templatePath();
  if (ExtractFilesFromGroup(templatePath, path, nullptr, nullptr) != 0)
    return fail(std::string("cannot lay a base down at ") + path + " from " + (templatePath ? templatePath : "?"));
  return 0;
}

// The games of the open base that its header file holds (no more than it counts).
long readableGames() { return searchsupport::gameCount(dbEngine().HGame); }

// Tells of a base opened read-only because its files disagree, and of the
// counted games its header file does not hold; true when it is damaged.
bool reportDamage(const char* path) {
  const std::string& damage = dbBaseDamage();
  if (damage.empty()) return false;
  std::fprintf(stderr, "db_tool: %s is damaged and can only be read: %s\n", path, damage.c_str());
  // Zeroed and read afresh. If the header cannot be read, the line about missing games is left
  // out, but the base still counts as damaged.
  sDBHeader header{};
  // Compares the count the base claims with the headers really there: a claim of 120 with 100
  // readable gives "games 101 to 120 are missing".
  if (basefile::readAt(dbEngine().HFile, 0, &header, sizeof header, 1, sDBHeader_ByteSwapFunc) &&
      header.gameCount > readableGames())
    std::fprintf(stderr, "db_tool: games %ld to %u are missing\n", readableGames() + 1, header.gameCount);
  return true;
}

int info(const char* path) {
  if (!openBase(path)) return fail(std::string("cannot open the base ") + path);
  sDBHeader header{};
  // Opening may have left the file position anywhere, and the header lies at the start.
  std::fseek(dbEngine().HFile, 0, SEEK_SET);
  // The outcome is kept rather than acted on here, so that the base is closed before the failure
  // is returned.
  const bool haveHeader = CByteSwap::fread(&header, sizeof header, 1, dbEngine().HFile, sDBHeader_ByteSwapFunc) == 1;
  const long games = readableGames();
  long deleted = 0;
  sGameHeader game;
  searchsupport::HeaderReader headers(dbEngine().HGame);
  // The headers are read in sequence. The count is tested before each read, and the loop also ends
  // at the first header that cannot be read, leaving the later ones uncounted.
  for (long n = 0; n < games && headers.next(game); ++n) deleted += (game.flags & kGameDeletedFlag) ? 1 : 0;
  const bool damaged = reportDamage(path);
  closeBase();
  if (!haveHeader) return fail(std::string("the base header of ") + path + " is short");
  // The number of games is the readable count, not the header's own gameCount, so on a damaged
  // base the two can differ.
  std::printf("games %ld deleted %ld indexed %u changed %u\n", games, deleted, header.indexesBuilt,
              header.storedSinceIndex);
  // A damaged base still gets its line of figures, but a script can tell it by the exit code.
  return damaged ? 1 : 0;
}

void printNode(long key) {
  sDBInfo node;
  GetKeyInfo(key, &node);
  COMPLETE_MOVE move;
  // Stays "-" when GetKeyMove reports no move for the node.
  char text[32] = "-";
  gNotation = 1;
  if (GetKeyMove(key, &move)) DbKeyMoveToText(move, 0, text);
  const DB_INFO& s = node.stats;
  // The children are printed as first child and count, not as a sum: 57+3 means that the first
  // child is node 57 and that there are three.
  std::printf("key %ld move %s parent %u children %u+%u code %s name %s variation %s\n", key, text, s.parent,
              s.firstChild, s.childCount, node.keyCode, node.text1, node.text2);
  std::printf("games %u through %u ending %u white %u draws %u black %u elo %d %d\n", s.fixedCount, s.gamesThrough,
              s.gamesEndingHere, s.whiteWins, s.draws, s.blackWins, s.whiteElo, s.blackElo);
}

int key(const char* path, const char* number) {
  char* end = nullptr;
  const long key = std::strtol(number, &end, 10);
  // Text after the digits, as in "12x", is refused, and so is a number outside 0 to kKeyNodeCount
  // - 1. This comes before opening, so there is nothing to close on this path.
  if (*end || key < 0 || key >= kKeyNodeCount) return fail(std::string("no key ") + number);
  // With "-" no base is opened, so the node is looked up without one and closeBase must be skipped
  // too.
  const bool fromTemplate = std::strcmp(path, "-") == 0;
  if (!fromTemplate && !openBase(path)) return fail(std::string("cannot open the base ") + path);
  printNode(key);
  if (!fromTemplate) closeBase();
  return 0;
}

int classify(const char* path, int count, char** moves) {
  // Must come before the loop, which writes one entry of game.moves for each argument. The bound
  // also fits the keys array, which has one entry more than the longest game has plies.
  if (count > kMaxGamePlies) return fail("too many moves");
  if (!openBase(path)) return fail(std::string("cannot open the base ") + path);
  tag_PgnGame& game = *dbEngine().gameBuffer;
  *game.startPosition = standardStartPosition();
  // A working copy that moves forward with the game. The start position in the buffer has to stay
  // as it was, because MemClassifyMoves is handed the whole game.
  sPosition position = *game.startPosition;
  for (int i = 0; i < count; ++i) {
    CHESSMOVE legal;
    // Each move is parsed straight into the game and then tested in the position reached so far,
    // so a move that would be legal only earlier or later in the line is refused.
    if (!parseCoordinateMove(moves[i], game.moves[i]) || !findLegalMove(position, game.moves[i], legal)) {
      closeBase();
      return fail(std::string("illegal move ") + moves[i]);
    }
    // GetMoveInfo needs the position before the move. As an argument it is evaluated before
    // PlayMove changes anything.
    PlayMove(position, game.moves[i], GetMoveInfo(position, game.moves[i]));
  }
  game.plyCount = count;
  long keys[kMaxGamePlies + 1] = {};
  // Negative means the key positions could not be read, and zero that no key was found. Otherwise
  // the last entry filled is the deepest key: with 3 found, keys[2] is printed at depth 2.
  const int found = MemClassifyMoves(keys, count, &game, 0);
  closeBase();
  if (found < 0) return fail(std::string("cannot read the key positions of ") + path);
  if (found == 0) return std::printf("key 0 depth -1\n"), 0;
  sDBInfo node;
  GetKeyInfo(keys[found - 1], &node);
  std::printf("key %ld depth %d code %s\n", keys[found - 1], found - 1, node.keyCode);
  return 0;
}
// Accepts whole numbers from 1 up; "", "0", "-3" and "12x" are refused. The empty text needs its
// own test, because strtol leaves the end pointer on the terminator there as well. A number too
// large comes back as LONG_MAX, so callers still compare it with the games in the base. The number
// is written even when the answer is false.
bool gameNumber(const char* text, long& number) {
  char* end = nullptr;
  number = std::strtol(text, &end, 10);
  return *text && !*end && number > 0;
}

void printMessage(int stringId, const char* details) { std::fprintf(stderr, "message %d: %s\n", stringId, details); }

// Opens the base for a command that writes; false (told) when it cannot be
// opened or is damaged.
bool openBaseToWrite(const char* path) {
  // The comma drops the exit code that fail returns, as this function answers with a bool. The
  // caller returns 1 itself.
  if (!openBase(path)) return fail(std::string("cannot open the base ") + path), false;
  if (!reportDamage(path)) return true;
  closeBase();
  return false;
}

int import(const char* path, const char* pgn) {
  if (!openBaseToWrite(path)) return 1;
  const auto start = std::chrono::steady_clock::now();
  // The clock runs around this call alone, so opening and closing the base are not in the seconds
  // printed.
  const int result = PgnImport(gameNameOfHostPath(pgn).c_str(), 0, nullptr, nullptr, 0);
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  closeBase();
  const PgnImportReport& report = lastPgnImportReport();
  // Indexes count from 0 and the messages from 1, so index 0 is reported as game 1.
  for (const PgnImportReport::Problem& problem : report.partial)
    std::fprintf(stderr, "game %ld stored as far as it read: %s\n", problem.index + 1, problem.error.c_str());
  for (long index : report.cut) std::fprintf(stderr, "game %ld cut to %d plies\n", index + 1, kMaxGamePlies);
  // Printed before the result is looked at, so that a failed import also shows how many games it
  // had stored.
  std::printf("games %ld partial %zu cut %zu seconds %.3f\n", report.stored, report.partial.size(), report.cut.size(),
              seconds);
  if (result == 0) return 0;
  const std::string& problem = lastStoreProblem();
  return fail(std::string("the import of ") + pgn + " failed" + (problem.empty() ? "" : ": " + problem));
}

// The numbers still to be exported, with last included. The range is used up once next is greater
// than last.
struct Range {
  long next, last;
};
// Called for one game number after another: a range of 3 to 5 gives 3, 4, 5 and then 0. Zero can
// mark the end because game numbers start at 1. The argument is the address of the caller's Range,
// which is advanced in place and must therefore live until the export returns.
long nextInRange(long user) {
  Range& range = *reinterpret_cast<Range*>(user);
  return range.next <= range.last ? range.next++ : 0;
}

// Tells what the export left out or wrote incomplete; true when a game was left out.
bool reportExportProblems() {
  bool leftOut = false;
  for (const ExportProblem& problem : lastExportProblems()) {
    std::fprintf(stderr, "db_tool: game %ld %s: %s\n", problem.game, problem.written ? "written incomplete" : "missing",
                 problem.problem.c_str());
    // A game written incomplete is told of but does not count as left out, so it does not change
    // the exit code.
    leftOut = leftOut || !problem.written;
  }
  return leftOut;
}

int exportGames(const char* path, const char* pgn, const char* first, const char* last) {
  if (!openBase(path)) return fail(std::string("cannot open the base ") + path);
  const bool damaged = reportDamage(path);
  Range range{1, readableGames()};
  // main passes both bounds or neither, so testing first is enough to know that last is not null.
  // Without them the range stays at all readable games.
  if (first && (!gameNumber(first, range.next) || !gameNumber(last, range.last))) {
    closeBase();
    return fail("bad game numbers");
  }
  // With 100 readable games, 90 to 120 reports 101 to 120 and exports 90 to 100. For 110 to 120
  // the report starts at 110, and cutting last to 100 leaves an empty range, so nextInRange gives
  // 0 at once.
  if (range.last > readableGames()) {
    std::fprintf(stderr, "db_tool: games %ld to %ld are not in the base\n", std::max(range.next, readableGames() + 1),
                 range.last);
    range.last = readableGames();
  }
  const int result = ExportGamesDB(gameNameOfHostPath(pgn).c_str(), nextInRange, 0, reinterpret_cast<long>(&range));
  // Gathered whatever the result was, so the games left out are named even when the export as a
  // whole failed.
  const bool leftOut = reportExportProblems();
  closeBase();
  if (result != 0) return fail(std::string("cannot write ") + pgn + " (error " + std::to_string(result) + ")");
  return damaged || leftOut ? 1 : 0;
}

int read(const char* path, const char* number) {
  long n = 0;
  if (!gameNumber(number, n)) return fail(std::string("no game ") + number);
  if (!openBase(path)) return fail(std::string("cannot open the base ") + path);
  // Damage is only told here. A game that can still be read is printed, and the exit code stays 0.
  reportDamage(path);
  if (n > readableGames()) return closeBase(), fail(std::string("no game ") + number);
  if (!ReadGame(n)) {
    // Copied before closing, so that the message does not depend on what closing does to the
    // reader's state.
    const std::string problem = lastGameReadProblem();
    closeBase();
    return fail(std::string("game ") + number + " is missing: " + problem);
  }
  // A game can be read and still carry a problem. It is told on standard error and the game is
  // printed all the same.
  if (!lastGameReadProblem().empty()) std::fprintf(stderr, "db_tool: game %ld: %s\n", n, lastGameReadProblem().c_str());
  char text[600];
  // The order of this list is the order of the output, and each line starts with its field code.
  for (int field : {19, 1, 2, 17, 3, 101, 16, 15, 4, 18, 20, 21}) {
    GetHeaderInfo(field, text, sizeof text);
    std::printf("%d: %s\n", field, text);
  }
  const tag_PgnGame& game = *dbEngine().gameBuffer;
  std::printf("start %s\n", dbEngine().gameHeader->hasStartPosition ? "stored" : "initial");
  sPosition position = *game.startPosition;
  for (int ply = 0; ply < game.plyCount; ++ply) {
    const sMove move = game.moves[ply];
    // Taken before PlayMove, since it describes the move in the position it is played from. The
    // same value then serves the promotion test and the playing of the move.
    const std::uint8_t info = GetMoveInfo(position, move);
    const bool promotes = (info & moveinfo::kKindMask) == moveinfo::kPromotion;
    // Squares run from 0 to 63 along the ranks: 12 % 8 is 4, giving the file e, and 12 / 8 + 1 is
    // 2, so square 12 prints as e2.
    std::printf("%s%c%d%c%d", ply ? " " : "", 'a' + moveFrom(move) % 8, moveFrom(move) / 8 + 1, 'a' + moveTo(move) % 8,
                moveTo(move) / 8 + 1);
    // The promotion code is an index into this string: 0 prints q and 3 prints n.
    if (promotes) std::printf("%c", "qrbn"[movePromotion(move)]);
    PlayMove(position, move, info);
  }
  std::printf("\n");
  closeBase();
  return 0;
}

// Stops at the first number that is malformed or cannot be marked. Games marked earlier in the
// list are not put back, so a failed command may have done part of its work.
int mark(const char* path, int count, char** numbers, bool deleted) {
  if (!openBaseToWrite(path)) return 1;
  for (int i = 0; i < count; ++i) {
    long n = 0;
    if (!gameNumber(numbers[i], n) || (deleted ? DeleteGame(n) : UndeleteGame(n)) != markgame::kDone) {
      closeBase();
      return fail(std::string("cannot mark game ") + numbers[i]);
    }
  }
  closeBase();
  return 0;
}

int optimise(const char* path) {
  if (!openBaseToWrite(path)) return 1;
  const int result = OptimizeDataBaseDB(nullptr, 0);
  closeBase();
  return result == 0 ? 0 : fail(std::string("cannot optimise ") + path);
}

// The statistics the games of the base give, node by node.
struct Recount {
  // One entry for each key node, all starting at zero.
  std::vector<DB_INFO> nodes = std::vector<DB_INFO>(kKeyNodeCount);
  // Counts a game as ending at one node and as passing through that node and each of its
  // ancestors. If node 7 has parent 2 and node 2 has parent 0, gamesEndingHere rises at 7 only,
  // while gamesThrough and the result rise at 7, 2 and 0. The parent links come from the stored
  // tree; only the counts are worked out anew.
  void add(const tag_PgnGame& game, long key, const std::vector<DB_INFO>& stored) {
    ++nodes[key].gamesEndingHere;
    // The step limit ends the walk if the stored parent links form a loop, and the range test ends
    // it if a link points outside the tree.
    for (long steps = 0; steps < kKeyNodeCount && key >= 0 && key < kKeyNodeCount; ++steps) {
      DB_INFO& node = nodes[key];
      ++node.gamesThrough;
      // Each comparison adds 0 or 1. A game with any other result code raises gamesThrough without
      // raising wins or draws.
      node.whiteWins += game.resultCode == 1;
      node.draws += game.resultCode == 3;
      node.blackWins += game.resultCode == 2;
      // The root is counted like the others, and the walk must end there, whatever its parent
      // field holds.
      if (key == 0) break;
      key = stored[key].parent;
    }
  }
};

int check(const char* path) {
  if (!openBase(path)) return fail(std::string("cannot open the base ") + path);
  const bool damaged = reportDamage(path);
  // The whole stored tree is copied first, because the recount needs its parent links and the
  // comparison runs after the base is closed.
  std::vector<DB_INFO> stored(kKeyNodeCount);
  for (long key = 0; key < kKeyNodeCount; ++key) {
    sDBInfo node;
    GetKeyInfo(key, &node);
    stored[key] = node.stats;
  }
  Recount recount;
  const long count = readableGames();
  long missing = 0;
  for (long n = 1; n <= count; ++n) {
    if (!ReadGame(n)) {
      std::fprintf(stderr, "db_tool: game %ld missing: %s\n", n, lastGameReadProblem().c_str());
      ++missing;
      // A game that cannot be read adds nothing to the recount, so it may also show up as
      // differences. It makes the check fail in either case.
      continue;
    }
    // Deleted games are left out of the recount, though the games figure at the end includes them.
    if (dbEngine().gameHeader->flags & kGameDeletedFlag) continue;
    long keys[101] = {};
    const int found = MemClassifyMoves(keys, 100, dbEngine().gameBuffer, 0);
    // A game for which no key is found is counted at the root, node 0.
    recount.add(*dbEngine().gameBuffer, found > 0 ? keys[found - 1] : 0, stored);
  }
  closeBase();
  long differences = 0;
  for (long key = 0; key < kKeyNodeCount; ++key) {
    const DB_INFO &a = stored[key], &b = recount.nodes[key];
    // Only the five counts are compared; differing Elo figures do not show up here.
    if (a.gamesThrough != b.gamesThrough || a.gamesEndingHere != b.gamesEndingHere || a.whiteWins != b.whiteWins ||
        a.draws != b.draws || a.blackWins != b.blackWins) {
      // Only the first ten differing nodes are printed, but all of them are counted for the total.
      if (++differences <= 10)
        std::printf("key %ld stored %u/%u/%u/%u/%u counted %u/%u/%u/%u/%u\n", key, a.gamesThrough, a.gamesEndingHere,
                    a.whiteWins, a.draws, a.blackWins, b.gamesThrough, b.gamesEndingHere, b.whiteWins, b.draws,
                    b.blackWins);
    }
  }
  std::printf("games %ld differences %ld\n", count, differences);
  return differences == 0 && missing == 0 && !damaged ? 0 : 1;
}

// ---- Searches, indexes and the coach's moves ----

bool positionFromFen(const char* fen, sPosition& pos) {
  // Leaves pos untouched when the FEN cannot be read. The move number is parsed because the reader
  // gives it, and is then dropped.
  Board88Type board;
  std::uint8_t side = 0;
  int moveNumber = 0;
  if (eForsytheToBoard(fen, board, side, moveNumber) != 0) return false;
  pos = ConvertBoardToPos(board, side == board88::kWhite);
  return true;
}

// A query row "FIELD OP TEXT".
bool parseQueryRow(const char* text, DBQueryField& field) {
  int code = 0, op = 0, used = 0;
  // The last conversion notes how far the text was read and does not add to sscanf's result, so 2
  // means that both numbers were there. The blank before it skips the spaces: "3 1 Smith" gives
  // code 3, operator 1 and an offset of 4, where Smith starts.
  if (std::sscanf(text, "%d %d %n", &code, &op, &used) < 2 || code < 1 || code > 22 || op < 1 || op > 6) return false;
  field.code = code;
  field.op = op;
  // Text too long for the field is cut to fit and still ends with a terminator.
  std::snprintf(field.text, sizeof field.text, "%s", text + used);
  return true;
}

// A search has one kind. A position or a key must come while the kind is still empty, so neither
// can be repeated or combined with another; only query rows may repeat, up to kQueryRows. Anything
// else, a bad FEN included, makes the whole command line invalid.
bool parseSearch(int count, char** args, DBQuery& query) {
  int row = 0;
  for (int i = 0; i < count; ++i) {
    const std::string option = args[i];
    // The one option without a value, so it has to be handled before the next argument is taken.
    // It may stand anywhere among the others.
    if (option == "--deleted") {
      query.includeDeleted = 1;
      continue;
    }
    if (i + 1 >= count) return false;
    const char* value = args[++i];
    if (option == "--fen" && query.kind == querykind::kEmpty && positionFromFen(value, query.position)) {
      query.kind = querykind::kPosition;
    } else if (option == "--key" && query.kind == querykind::kEmpty) {
      query.kind = querykind::kKey;
      query.keyNode = std::atoi(value);
    } else if (option == "--query" && row < kQueryRows && (query.kind == querykind::kEmpty || query.kind == querykind::kHeader) &&
               parseQueryRow(value, query.rows[row++][0])) {
      query.kind = querykind::kHeader;
    } else {
      return false;
    }
  }
  // Refuses a command that gave nothing to search for, such as --deleted alone.
  return query.kind != querykind::kEmpty;
}

int search(const char* path, int count, char** args) {
  DBQuery query{};
  if (!parseSearch(count, args, query)) return fail("bad search options");
  if (!openBase(path)) return fail(std::string("cannot open the base ") + path);
  tag_sSearchResult mask;
  // Sized by the games of the open base, so it cannot be done before openBase.
  ClearSearchMask(&mask, readableGames());
  const int completed = SearchGamesNow(&mask, &query);
  closeBase();
  // The matches are held in the mask, so they can be listed after closing. A search that stopped
  // early still prints what it found before the command fails.
  for (long item = 0; item < NumSearchItems(&mask); ++item) std::printf("%ld\n", ItemToGameNr(&mask, item));
  ClearSearchMask(&mask, 0);
  return completed ? 0 : fail("the search stopped before the end");
}

int progressToTool(int, int, long) { return 1; }

int index(const char* path) {
  if (!openBaseToWrite(path)) return 1;
  const int result = IndexCreateUpdate(path, 0, 0, 0, progressToTool, 0);
  closeBase();
  return result == 0 ? 0 : fail(std::string("cannot index ") + path);
}

int sort(const char* path, const char* columnText, bool descending) {
  if (!openBase(path)) return fail(std::string("cannot open the base ") + path);
  std::vector<int> games(static_cast<std::size_t>(readableGames())), sorted(games.size());
  // Hands the sort every game number in natural order: index 0 holds game 1.
  for (std::size_t i = 0; i < games.size(); ++i) games[i] = static_cast<int>(i + 1);
  // Passes the opposite of the --desc flag, as the last argument asks for ascending order.
  const int result =
      IndexSort(path, games.data(), sorted.data(), static_cast<int>(games.size()), std::atoi(columnText), !descending);
  closeBase();
  // A missing index and one that is out of date are told apart from other failures, because
  // running the index command is the answer to both.
  if (result == indexsort::kNotIndexed) return fail("the base has no sort index (db_tool index)");
  if (result == indexsort::kOutOfDate) return fail("the sort index is out of date (db_tool index)");
  if (result != indexsort::kSorted) return fail(std::string("cannot sort by column ") + columnText);
  for (int n : sorted) std::printf("%d\n", n);
  return 0;
}

// Set by noteMovesReady and read by moves. At -1, when no message has come, the printing loop has
// nothing to do.
long gMovesInUse = -1;
void noteMovesReady(DbWindow, std::uint32_t message, std::uintptr_t, std::intptr_t inUse) {
  if (message == kDatabaseMovesReadyMessage) gMovesInUse = inUse;
}

int moves(const char* path, const char* fen) {
  // The position is passed on as a game without moves: the two tags set the start and the lone *
  // ends the game. A bad FEN therefore shows up as a failed import.
  const std::string pgn = std::string("[SetUp \"1\"]\n[FEN \"") + fen + "\"]\n\n*\n";
  tag_GAME* game = gameCreate(0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, board88::kWhite, 1, 0);
  if (!game || ImportPGNFromBuffer(pgn.c_str(), game) != 0) {
    if (game) gameDestroy(game);
    return fail(std::string("bad position ") + fen);
  }
  DatabaseSearchState state;
  std::snprintf(state.basePath, sizeof state.basePath, "%s", path);
  // The search state is registered by address, so it must be taken back before this function
  // returns and the local object is gone.
  dbSetSearchState(&state);
  SearchServices services = dbDefaultSearchServices();
  // Has to be in place before the request, since a background search reports its number of moves
  // through this message.
  services.postMessage = noteMovesReady;
  dbSetSearchServices(services);
  std::vector<tag_DATABASEMOVE> records(256);
  // The first record carries the structure size for the callee, and count goes in as the room
  // available, 256 records.
  records[0].size = sizeof(tag_DATABASEMOVE);
  int count = static_cast<int>(records.size());
  const int result = DbGetDatabaseMoves(0, game, 0, records.data(), &count, 1);
  // A search still running is working with the game and the records, so it must finish before the
  // game is destroyed and the records are printed.
  if (result == coachmoves::kSearching) services.waitThread(state.result.thread);
  gameDestroy(game);
  dbSetSearchState(nullptr);
  ClearSearchMask(&state.result, 0);
  if (result != coachmoves::kDone && result != coachmoves::kSearching)
    return fail(std::string("cannot ask the base ") + path + " (" + std::to_string(result) + ")");
  // The number of records comes from one of two places: count when the answer was ready at once,
  // or the message when a thread had to finish it.
  const long inUse = result == coachmoves::kSearching ? gMovesInUse : count;
  for (long i = 0; i < inUse; ++i) {
    const tag_DATABASEMOVE& r = records[i];
    std::printf("%s games %u white %u draws %u black %u elo %d %d %s\n", r.move, r.games, r.whiteWins, r.draws,
                r.blackWins, r.whiteElo, r.blackElo, r.filled ? "tree" : "games");
  }
  return 0;
}
}  // namespace

int main(int argc, char** argv) {
  // The environment variable wins over the path fixed in the build. This is set before any command
  // runs, because create asks for the template path.
  const char* templatePath = std::getenv("QUORVIN_NEW_BASE_TEMPLATE");
  dbUseTemplateFile(templatePath ? templatePath : QUORVIN_NEW_BASE_TEMPLATE);
  const std::string command = argc > 1 ? argv[1] : "";
  if (command == "create" && argc == 3) return create(argv[2]);
  if (command == "info" && argc == 3) return info(argv[2]);
  if (command == "key" && argc == 4) return key(argv[2], argv[3]);
  if (command == "classify" && argc >= 3) return classify(argv[2], argc - 3, argv + 3);
  // The current services are copied, changed in one member and set again, so the others stay as
  // they were. The commands above this point run without the replacement.
  DatabaseServices services = dbServices();
  services.showMessage = printMessage;
  dbSetServices(services);
  if (command == "import" && argc == 4) return import(argv[2], argv[3]);
  // Takes both bounds or neither; a FIRST without a LAST ends at the usage text.
  if (command == "export" && (argc == 4 || argc == 6))
    return exportGames(argv[2], argv[3], argc == 6 ? argv[4] : nullptr, argc == 6 ? argv[5] : nullptr);
  if (command == "read" && argc == 4) return read(argv[2], argv[3]);
  if ((command == "delete" || command == "undelete") && argc >= 4)
    return mark(argv[2], argc - 3, argv + 3, command == "delete");
  if (command == "optimise" && argc == 3) return optimise(argv[2]);
  if (command == "check" && argc == 3) return check(argv[2]);
  if (command == "search" && argc >= 4) return search(argv[2], argc - 3, argv + 3);
  if (command == "index" && argc == 3) return index(argv[2]);
  if (command == "sort" && (argc == 4 || (argc == 5 && std::strcmp(argv[4], "--desc") == 0)))
    return sort(argv[2], argv[3], argc == 5);
  if (command == "moves" && argc == 5 && std::strcmp(argv[3], "--fen") == 0) return moves(argv[2], argv[4]);
  std::fprintf(stderr,
               "usage: db_tool create BASE | info BASE | key BASE|- N | classify BASE MOVE... | import BASE PGN |\n"
               "       export BASE PGN [FIRST LAST] | read BASE N | delete|undelete BASE N... | optimise BASE |\n"
               "       check BASE | search BASE [--deleted] --fen FEN|--key N|--query \"FIELD OP TEXT\"... |\n"
               "       index BASE | sort BASE COLUMN [--desc] | moves BASE --fen FEN\n");
  // Reached by an unknown command and also by a known one with the wrong number of arguments. The
  // code differs from the 1 of a command that ran and failed.
  return 2;
}
