// The coach asks the open base what was played from a position of a game:
// the continuations of the opening key tree at once, and, from a search of
// the base on the search thread, the moves that the games ending their
// classification at that node played next.
#pragma once

#include <cstdint>
#include <cstdio>
#include <vector>

#include "db_records.h"
#include "search_results.h"

struct tag_GAME;

// One candidate move, filled into the caller's array.
struct tag_DATABASEMOVE {
  std::uint32_t size;        // 44 (the caller sets it in the first record)
  std::uint32_t callerWord;  // the request's word; 0 in a record not filled
  std::uint32_t filled;      // 1 for a continuation of the key tree
  char move[8];              // "e2e4", "e7e8N"; no letter for a queen
  std::uint32_t games;
  std::uint32_t whiteWins;
  std::uint32_t draws;
  std::uint32_t blackWins;
  std::int32_t whiteElo;     // average, 0 when no game had one
  std::int32_t blackElo;
};
static_assert(sizeof(tag_DATABASEMOVE) == 44);

// What the database keeps of the database room while the coach asks: the
// base's path, the one result mask of the open base, the database window.
struct DatabaseSearchState {
  char basePath[260] = {};
  tag_sSearchResult result;
  DbWindow window = 0;
};
// The state in use, null while the database has none.
DatabaseSearchState* dbSearchState();
void dbSetSearchState(DatabaseSearchState* state);

// The moves that games of the base played next, counted during the search.
struct MoveTally {
  sMove move = 0;
  std::uint32_t games = 0, whiteWins = 0, draws = 0, blackWins = 0;
  std::uint32_t whiteEloGames = 0, blackEloGames = 0;
  std::uint64_t whiteEloSum = 0, blackEloSum = 0;
};

// A request while its search runs: owned by the search, which frees it.
struct CoachRequest {
  std::FILE* gameFile = nullptr;  // the base's main file, opened for the request
  bool baseFilesOpened = false;   // the header and key-tree files too
  tag_DATABASEMOVE* records = nullptr;
  int inUse = 0;
  int capacity = 0;
  std::uint32_t callerWord = 0;
  std::vector<MoveTally> tallies;  // records from inUse on, written when the tally ends
  bool ended = false;
};

// Results of DbGetDatabaseMoves.
namespace coachmoves {
inline constexpr int kDone = 0;
inline constexpr int kSearching = 1;
inline constexpr int kBadRequest = 10;
inline constexpr int kNoBase = 11;
inline constexpr int kNoGameFile = 12;
inline constexpr int kNoHeaderFiles = 13;
inline constexpr int kNoGameBuffer = 14;
inline constexpr int kSearchNotStarted = 15;
}  // namespace coachmoves

// count: the array's capacity on entry, the records filled from the key
// tree on return.
int DbGetDatabaseMoves(DbWindow window, tag_GAME* game, int moveIndex, tag_DATABASEMOVE* records, int* count,
                       std::uint32_t callerWord);
// Stops the background search and waits for it, its progress messages left
// queued; 1, or 0 without a database state.
int DbCancelGetDatabaseMoves();
// Closes the request's files, frees the game buffer and the request.
void endCoachRequest(tag_sSearchResult* mask);

// Closes the base of the state: a running search is stopped first (its
// queued progress messages dispatched), then the mask shows no games and
// the base's files and game buffer are closed. 1.
int CloseSearchedBase(DatabaseSearchState* state);
