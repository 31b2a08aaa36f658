/*
 * Answers a request for the moves played from a position of a game, in two stages. The game is
 * loaded into the engine's shared buffer, cut at the asked ply and classified in the key tree; the
 * children of its node fill the caller's records at once. If games end their classification at
 * that node, a search is started that appends their next moves later. The base's files and the
 * game buffer belong to the request: they are closed here on every path that starts no search, and
 * by endCoachRequest once one has started. An earlier search must be stopped before the files are
 * opened again, because both use the same engine state.
 */
#include "coach_moves.h"

#include <cstring>

#include "db_engine.h"
#include "game_reading.h"
#include "game_writing.h"
#include "key_tree.h"
#include "search_support.h"

namespace {
DatabaseSearchState*& currentState() {
  static DatabaseSearchState* state = nullptr;
  return state;
}

constexpr int kMaxKeyChildren = 50;

// True for an empty path and for one ending in a separator, which names a folder but no base. The
// scan stops at the size of basePath even without a terminator.
bool noBaseChosen(const char* path) {
  const std::size_t length = strnlen(path, sizeof DatabaseSearchState::basePath);
  return length == 0 || path[length - 1] == '\\' || path[length - 1] == '/';
}

void closeRequestFiles() {
  FreeGameBuffer();
  CloseDatabaseDB();
  CloseGamefile(dbEngine().HFile);
}

// The coordinate text of a key move: squares, and the promotion letter of a
// promotion to a rook, bishop or knight.
void keyMoveText(const COMPLETE_MOVE& move, char text[8]) {
  // The word holds the from square in its top six bits, the to square in the next six and a piece
  // in the lowest three. Squares 12 and 28 give "e2e4": 12 % 8 = 4 is the e-file and 12 / 8 = 1
  // the second rank.
  const int from = move.word >> 10, to = (move.word >> 4) & 63, keyPiece = move.word & 7;
  const bool special = (move.info & 0x80) == 0, promotion = special && ((move.info >> 4) & 3) == 3;
  const char* letter = !promotion ? "" : keyPiece == 3 ? "R" : keyPiece == 2 ? "B" : keyPiece == 1 ? "N" : "";
  std::memset(text, 0, 8);
  std::snprintf(text, 8, "%c%c%c%c%s", 'a' + from % 8, '1' + from / 8, 'a' + to % 8, '1' + to / 8, letter);
}

// The continuations of the node, up to the capacity; the records filled.
int fillKeyContinuations(long node, tag_DATABASEMOVE* records, int capacity, std::uint32_t callerWord) {
  long children[kMaxKeyChildren];
  // The count returned is capped so that the loop stays within the array.
  const int count = std::min(GetChildKeys(node, children, kMaxKeyChildren), kMaxKeyChildren);
  int filled = 0;
  for (int i = 0; i < count && filled < capacity; ++i) {
    COMPLETE_MOVE move{};
    sDBInfo child;
    GetKeyMove(children[i], &move);
    GetKeyInfo(children[i], &child);
    const DB_INFO& s = child.stats;
    tag_DATABASEMOVE& record = records[filled++];
    // The size is read before the record is overwritten, which matters for record 0, where both
    // are the same record. The assignment also clears the move text, so the text is written
    // afterwards.
    record = tag_DATABASEMOVE{records[0].size, callerWord, 1, {}, s.gamesThrough, s.whiteWins, s.draws,
                              s.blackWins, s.whiteElo, s.blackElo};
    keyMoveText(move, record.move);
  }
  return filled;
}

long baseGameCount() {
  basefile::File headers = basefile::open(".dbh", "rb");
  return searchsupport::gameCount(headers.get());
}

// Starts the tally of the games ending at the node; false when it did not start.
bool startTally(DatabaseSearchState& state, DbWindow window, long node, const sPosition& pos,
                tag_DATABASEMOVE* records, int filled, int capacity, std::uint32_t callerWord) {
  DBQuery query{};
  query.kind = querykind::kDatabaseMoves;
  query.keyNode = static_cast<std::int32_t>(node);
  query.position = pos;
  // A search still running could write to the mask while it is being cleared.
  AbortSearch(state.window, &state.result, 0);
  ClearSearchMask(&state.result, baseGameCount());
  state.result.notifyWindow = window;
  auto* request = new CoachRequest{dbEngine().HFile, true, records, filled, capacity, callerWord, {}, false};
  // The request must hang on the mask before the search starts, because the callback finds it
  // there. If the start fails it is detached and deleted here, and the caller closes the files.
  state.result.coachRequest = request;
  const auto word = static_cast<unsigned int>(reinterpret_cast<std::uintptr_t>(request->gameFile));
  if (SearchForGames(&state.result, word, &query)) return true;
  state.result.coachRequest = nullptr;
  delete request;
  return false;
}

// The position after ply plies of the buffered game.
sPosition positionAt(int ply) {
  // The replay begins at the game's own start position, so the engine's position and move counter
  // are both reset first.
  DatabaseEngine& engine = dbEngine();
  *engine.currentPos = *engine.gameBuffer->startPosition;
  engine.currentMove = 0;
  GotoMoveDB(ply);
  sPosition pos;
  GetCurrentPos(&pos);
  return pos;
}
}  // namespace

DatabaseSearchState* dbSearchState() { return currentState(); }
void dbSetSearchState(DatabaseSearchState* state) { currentState() = state; }

int DbGetDatabaseMoves(DbWindow window, tag_GAME* game, int moveIndex, tag_DATABASEMOVE* records, int* count,
                       std::uint32_t callerWord) {
  if (!count) return coachmoves::kBadRequest;
  // Kept before the count is zeroed, so that every early return reports no records.
  const int capacity = *count;
  *count = 0;
  if (capacity < 1 || !records) return coachmoves::kBadRequest;
  for (int i = 0; i < capacity; ++i) records[i].callerWord = 0;
  DatabaseSearchState* state = currentState();
  if (moveIndex < 0 || !game || !state || records[0].size != sizeof(tag_DATABASEMOVE)) return coachmoves::kBadRequest;
  if (noBaseChosen(state->basePath)) return coachmoves::kNoBase;
  AbortSearch(state->window, &state->result, 0);
  std::FILE* gameFile = OpenGamefile(state->basePath);
  if (!gameFile) return coachmoves::kNoGameFile;
  if (!OpenDatabaseDB(state->basePath)) {
    CloseDatabaseDB();
    CloseGamefile(gameFile);
    return coachmoves::kNoHeaderFiles;
  }
  if (!AllocGameBuffer() || MemReadPgnGame(game, 0, const_cast<char*>("NBRQK"), 0) != 0) {
    closeRequestFiles();
    return coachmoves::kNoGameBuffer;
  }
  tag_PgnGame& buffer = *dbEngine().gameBuffer;
  // An index past the end means the final position: 60 in a game of 45 plies becomes 45.
  // Shortening the buffered game makes the classification see only the moves up to there.
  const int ply = std::min(moveIndex, static_cast<int>(buffer.plyCount));
  buffer.plyCount = ply;
  int nodePly = -1;
  const long node = ClassifyGame(0, &nodePly);
  sDBInfo info;
  GetKeyInfo(node, &info);
  // The node's children continue the asked position only if the node lies at that very ply; a
  // classification that stopped earlier adds no continuations.
  if (nodePly >= 0 && nodePly == ply) *count = fillKeyContinuations(node, records, capacity, callerWord);
  if (nodePly >= 0 && info.stats.gamesEndingHere > 0) {
    // On success the files and the buffer stay open, as the search now uses them.
    if (startTally(*state, window, node, positionAt(ply), records, *count, capacity, callerWord))
      return coachmoves::kSearching;
    closeRequestFiles();
    return coachmoves::kSearchNotStarted;
  }
  closeRequestFiles();
  return coachmoves::kDone;
}

int DbCancelGetDatabaseMoves() {
  DatabaseSearchState* state = currentState();
  if (!state) return 0;
  AbortSearch(state->window, &state->result, 1);
  return 1;
}

void endCoachRequest(tag_sSearchResult* mask) {
  // Without a request nothing happens, so a second call does no harm.
  CoachRequest* request = mask->coachRequest;
  if (!request) return;
  mask->coachRequest = nullptr;
  FreeGameBuffer();
  if (request->baseFilesOpened) CloseDatabaseDB();
  CloseGamefile(request->gameFile);
  delete request;
}

int CloseSearchedBase(DatabaseSearchState* state) {
  AbortSearch(state->window, &state->result, 0);
  ClearSearchMask(&state->result, 0);
  closeRequestFiles();
  return 1;
}
