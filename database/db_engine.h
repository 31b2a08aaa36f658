// The open base: its header file (".dbg") and game-header file (".dbh")
// stay open while the base is in use; the game buffer through which every
// game is read and written; marking games deleted; removing a base's files
// and laying a new one down from the template.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include "db_records.h"

inline constexpr std::size_t kMaxPathLength = 260;

// The engine state: one for the application.
struct DatabaseEngine {
  std::FILE* HFile = nullptr;        // ".dbg", while a base is open
  std::FILE* HGame = nullptr;        // ".dbh", while a base is open
  sGameHeader* gameHeader = nullptr; // header of the buffered game; null until allocated
  tag_PgnGame* gameBuffer = nullptr;
  sPosition* currentPos = nullptr;
  std::int32_t currentMove = 0;
  char basePath[kMaxPathLength] = {};  // the ".dbg" path of the open base
  // Why the open base is read-only: its files disagree (base_check.h); empty
  // when they agree.
  std::string damage;
};
DatabaseEngine& dbEngine();

// The path of the base's file with the given extension.
void dbFilePath(const char* basePath, const char* extension, char* out);

// Opens the base file "rb+" into HFile and remembers its path; the stream, or
// null (nothing changed).
std::FILE* OpenGamefile(const char* path);
// Closes the stream; HFile becomes null. 1.
int CloseGamefile(std::FILE* file);
// Opens the ".dbh" of the path "rb+" into HGame and allocates the engine
// state; the stream or null. An optimisation that was interrupted is first
// completed or undone; null when that fails. A base whose files disagree is
// opened all the same, read-only (dbBaseDamage), and nothing is written to
// it, not even the completion of an interrupted store.
std::FILE* OpenDatabaseDB(const char* path);
// Why the open base is read-only because its files disagree, naming the
// file; empty when they agree (or no base is open).
const std::string& dbBaseDamage();
// Whether games may be written to the open base: it is open and undamaged.
// When not, why is given to the import's message box.
bool dbBaseWritable();
// Closes HGame; 1, or 0 when it was not open.
int CloseDatabaseDB();

// Status of the open base's ".dbg": 2 when it cannot be examined or is
// neither readable nor writable by its owner, 1 when its user cannot write
// it or its files disagree, 0 otherwise.
int FileStatus(int ignored);

// Allocates the engine state once; HGame.
std::FILE* AllocGameBuffer();
// Frees the engine state; 1, or 0 when nothing was allocated.
int FreeGameBuffer();

// Results of DeleteGame and UndeleteGame.
namespace markgame {
inline constexpr int kDone = 0;
inline constexpr int kNoBase = 1;
inline constexpr int kNoSuchGame = 2;  // nothing written
inline constexpr int kWriteFailed = 3;
inline constexpr int kReadOnly = 4;  // the base's files disagree: nothing written
}  // namespace markgame
// Sets or clears the deleted flag of game n (1-based) in ".dbh".
int DeleteGame(long n);
int UndeleteGame(long n);

// Mode 5 removes every file of the base (0 when all are gone, 1 when some
// could not be removed: the others are removed all the same); mode 2
// resets the base header to its game count (0 done, 1 no base open, the
// base read-only, or the header could not be read or written); other modes
// do nothing and give 0.
int DeleteDatabaseFiles(const char* path, int mode);

// Lays a new base down at basePath from the template: fifteen base files and
// the three key-tree files. The callback is told each file's path as it is
// made. 0 success; 1 failure, with every file made so far removed.
using ExtractCallback = int (*)(const char* path, void* data);
int ExtractFilesFromGroup(const char* templatePath, const char* basePath, ExtractCallback callback, void* data);

// Cuts the path after its last separator (which stays); a path without one
// becomes empty.
void StripNameFromPath(char* path);
// FileStatus mapped to the database room's bits: bit 1 stays, bit 0 becomes bit 2.
int GetFileStatus(void* owner, int which);
