// Games stored in the open base: from the engine's game buffer, from a game
// of the game model, and every game of a PGN file. A store writes the texts
// (de-duplicated), the move codes and the start position first, then the
// game's header, and the game count last: a store that fails leaves the
// base's games as they were (value records it wrote stay unused). The
// key-tree statistics of a store, or of all the games of an import, are
// written once at its end under a journal (see statistics_update.h), so a
// game counted is in the statistics even when the program stopped between.
#pragma once

#include <string>
#include <vector>

#include "db_records.h"

struct tag_GAME;

// Fills the game buffer and the current header from the game; without the
// info flag only the codes, Elo texts, result and start position. 0, or 1
// without a game buffer.
int MemReadPgnGame(tag_GAME* game, int ignored, char* ignored2, int withInfo);
// Stores the buffered game as a new game; 1, or 0 when there is no game
// buffer or open base, the base is read-only, or a write failed.
int WriteGame(unsigned int ignored, unsigned int ignored2, int* ignored3);
// Stores a game of the game model through a buffer of its own; 1 stored, 0
// not (no open base, a read-only base, memory or a failed write).
int SaveGameDB(tag_GAME* game);

// Results of PgnImport besides 0.
namespace pgnimport {
inline constexpr int kNotImported = 1;  // the file could not be prepared or no base is open
inline constexpr int kStoreFailed = 2;  // a game, or the mark of stored games, could not be written
inline constexpr int kReadOnly = 3;     // the base's files disagree: nothing written (dbBaseDamage)
}  // namespace pgnimport

// Why the last store or import wrote nothing, or stopped: the file that
// could not be opened or written, or the damage that makes the base
// read-only; empty after one that succeeded.
const std::string& lastStoreProblem();

// What the last import did: games read, games stored, games stored only as
// far as they read (a parse error part way) and games cut to 512 plies,
// with their 0-based indexes and, for the partial ones, the error.
struct PgnImportReport {
  long games = 0;
  long stored = 0;
  struct Problem {
    long index;
    std::string error;
  };
  std::vector<Problem> partial;
  std::vector<long> cut;
};
const PgnImportReport& lastPgnImportReport();

// Imports every game of the PGN file; progress(done, user) after each game,
// 0 from it cancels. 0 when the import ran to its end or was cancelled.
int PgnImport(const char* path, int ignored, char* ignored2, int (*progress)(long done, long user), long user);
