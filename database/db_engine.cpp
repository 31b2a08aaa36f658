/*
 * Keeps the one open base and its game buffer in a single shared state that the rest of the
 * database reads. OpenGamefile sets the base path and its stream, then OpenDatabaseDB recovers an
 * interrupted optimisation, opens the game headers, allocates the buffer and records whether the
 * files disagree. That damage text is the gate for the writes here: while it is not empty, marking
 * a game and resetting the base header are refused. Closing the streams and freeing the buffer are
 * separate steps, so a caller has to do both. Removing a base or laying one down works from a path
 * instead of the open streams.
 */
#include "db_engine.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "RegularFiles.h"
#include "base_check.h"
#include "base_optimise.h"
#include "db_services.h"
#include "key_tree.h"
#include "statistics_update.h"
#include "value_index.h"

// Built on first use. It holds raw streams and blocks, so nothing is closed or freed unless the
// close and free functions are called.
DatabaseEngine& dbEngine() {
  static DatabaseEngine engine;
  return engine;
}

// The out buffer must hold kMaxPathLength bytes. The copy is cut at 251 characters, which leaves
// room for a four-character extension and the terminator even when the path has no extension to
// replace.
void dbFilePath(const char* basePath, const char* extension, char* out) {
  std::snprintf(out, kMaxPathLength - 8, "%s", basePath);
  SetFileDB(out, extension, 1);
}

std::FILE* OpenGamefile(const char* path) {
  std::FILE* file = openRegularFileStream(path, "rb+");
  if (!file) return nullptr;
  DatabaseEngine& engine = dbEngine();
  // The state changes only once the open has succeeded, so a failed open leaves the former stream
  // and path in place.
  engine.HFile = file;
  std::snprintf(engine.basePath, sizeof engine.basePath, "%s", path);
  keyTreeForgetCache();
  return file;
}

int CloseGamefile(std::FILE* file) {
  if (file) std::fclose(file);
  dbEngine().HFile = nullptr;
  keyTreeForgetCache();
  return 1;
}

std::FILE* OpenDatabaseDB(const char* path) {
  if (!dbEngine().basePath[0]) std::snprintf(dbEngine().basePath, kMaxPathLength, "%s", path);
  // This must come before the header file is opened, so that the stream below sees the recovered
  // file.
  if (!recoverInterruptedOptimise(path)) return nullptr;
  char headerPath[kMaxPathLength];
  dbFilePath(path, ".dbh", headerPath);
  std::FILE* file = openRegularFileStream(headerPath, "rb+");
  if (!file) return nullptr;
  dbEngine().HGame = file;
  // AllocGameBuffer answers with HGame, so HGame has to be set first; a null here then means that
  // memory ran out.
  if (!AllocGameBuffer()) return nullptr;
  dbEngine().damage = checkBaseFiles(path).damage;
  // A store interrupted after some of its games were counted is completed.
  if (!dbBaseDamage().empty() || recoverInterruptedStore()) return file;
  FreeGameBuffer();
  CloseDatabaseDB();
  return nullptr;
}

int CloseDatabaseDB() {
  DatabaseEngine& engine = dbEngine();
  if (!engine.HGame) return 0;
  std::fclose(engine.HGame);
  engine.HGame = nullptr;
  // The damage text belongs to the base being closed; left in place, it would make the next one
  // look read-only until its own check.
  engine.damage.clear();
  keyTreeForgetCache();
  forgetValueIndexes();
  return 1;
}

const std::string& dbBaseDamage() { return dbEngine().damage; }

bool dbBaseWritable() {
  const DatabaseEngine& engine = dbEngine();
  return engine.HFile && engine.HGame && engine.damage.empty();
}

int FileStatus(int) {
  struct stat status;
  const char* path = dbEngine().basePath;
  if (stat(path, &status) != 0 || (status.st_mode & (S_IRUSR | S_IWUSR)) == 0) return 2;
  return access(path, W_OK) == 0 && dbBaseDamage().empty() ? 0 : 1;
}

namespace {
// The blocks arrive zero-filled by the contract of the services, and AllocGameBuffer sets only the
// fields that must differ from zero.
void* allocate(std::size_t size) { return dbServices().allocate(size); }
void release(void* block) { dbServices().release(block); }
}  // namespace

std::FILE* AllocGameBuffer() {
  DatabaseEngine& engine = dbEngine();
  // gameHeader marks the whole state as allocated, so a second call keeps the existing blocks.
  if (engine.gameHeader) return engine.HGame;
  auto* header = static_cast<sGameHeader*>(allocate(sizeof(sGameHeader)));
  auto* game = static_cast<tag_PgnGame*>(allocate(sizeof(tag_PgnGame)));
  auto* position = static_cast<sPosition*>(allocate(sizeof(sPosition)));
  auto* moves = static_cast<sMove*>(allocate(kMaxGamePlies * sizeof(sMove)));
  auto* texts = static_cast<char*>(allocate(kAnnotationTextSize));
  auto* links = static_cast<std::uint16_t*>(allocate(kAnnotationEntries * sizeof(std::uint16_t)));
  auto* offsets = static_cast<std::uint32_t*>(allocate(kAnnotationEntries * sizeof(std::uint32_t)));
  auto* current = static_cast<sPosition*>(allocate(sizeof(sPosition)));
  if (!header || !game || !position || !moves || !texts || !links || !offsets || !current) {
    // Some of these may be null, which release ignores. No engine field has been assigned yet, so
    // a failure leaves the state as it was.
    for (void* block : {static_cast<void*>(header), static_cast<void*>(game), static_cast<void*>(position),
                        static_cast<void*>(moves), static_cast<void*>(texts), static_cast<void*>(links),
                        static_cast<void*>(offsets), static_cast<void*>(current)})
      release(block);
    return nullptr;
  }
  // Zero would mean a1 as the en passant square, so the value for none has to be set explicitly.
  position->enPassant = dbpiece::kNoEnPassant;
  position->whiteQueenSide = position->whiteKingSide = position->blackQueenSide = position->blackKingSide = 1;
  game->startPosition = position;
  game->moves = moves;
  game->annotationTexts = texts;
  game->annotationLinks = links;
  game->annotationOffsets = offsets;
  engine.gameHeader = header;
  engine.gameBuffer = game;
  engine.currentPos = current;
  engine.currentMove = 0;
  return engine.HGame;
}

int FreeGameBuffer() {
  DatabaseEngine& engine = dbEngine();
  if (!engine.gameHeader) return 0;
  release(engine.gameHeader);
  // The blocks that the game points to go first, because their addresses are lost once the game
  // itself is released.
  if (tag_PgnGame* game = engine.gameBuffer) {
    release(game->annotationLinks);
    release(game->annotationOffsets);
    release(game->annotationTexts);
    release(game->moves);
    release(game->startPosition);
    release(game);
  }
  release(engine.currentPos);
  engine.gameHeader = nullptr;
  engine.gameBuffer = nullptr;
  engine.currentPos = nullptr;
  return 1;
}

namespace {
// The division drops a partial trailing header: 200 bytes count as 2 games. A failed seek gives 0,
// so that every game number is then refused.
long headerCount(std::FILE* file) {
  if (std::fseek(file, 0, SEEK_END) != 0) return 0;
  const long size = std::ftell(file);
  return size < 0 ? 0 : size / static_cast<long>(sizeof(sGameHeader));
}

// Works on a local copy of the stored header, so the buffered game header does not show the new
// flag. Game 3 lies at offset 2 * 80 = 160.
int markGame(long n, bool deleted) {
  DatabaseEngine& engine = dbEngine();
  if (!engine.gameHeader || !engine.HGame) return markgame::kNoBase;
  if (!engine.damage.empty()) return markgame::kReadOnly;
  if (n < 1 || n > headerCount(engine.HGame)) return markgame::kNoSuchGame;
  const long offset = (n - 1) * static_cast<long>(sizeof(sGameHeader));
  sGameHeader header;
  if (std::fseek(engine.HGame, offset, SEEK_SET) != 0 ||
      CByteSwap::fread(&header, sizeof header, 1, engine.HGame, sGameHeader_ByteSwapFunc) != 1)
    return markgame::kWriteFailed;
  // Only bit 0 changes: flags 0x10 become 0x11 when deleted and 0x10 again when undeleted.
  header.flags = deleted ? header.flags | kGameDeletedFlag : header.flags & ~kGameDeletedFlag;
  // The read moved the stream past the header, and C requires a seek between reading and writing
  // the same stream.
  if (std::fseek(engine.HGame, offset, SEEK_SET) != 0 ||
      CByteSwap::fwrite(&header, sizeof header, 1, engine.HGame, sGameHeader_ByteSwapFunc) != 1 ||
      std::fflush(engine.HGame) != 0)
    return markgame::kWriteFailed;
  return markgame::kDone;
}

// The extensions of a base in the order they are removed.
constexpr const char* kRemovalOrder[] = {".dbh", ".dbm", ".dbp", ".dbj", ".dbt", ".dbe", ".dbd", ".dbc", ".dbl",
                                         ".dbr", ".dbf", ".dbn", ".dbo", ".dba", ".dki", ".dkm", ".dkp",
                                         ".djn", ".djs"};

// A file that is already gone counts as removed.
bool removeFile(const char* path) { return std::remove(path) == 0 || errno == ENOENT; }

int removeBase(const char* path) {
  bool allRemoved = removeFile(path);
  char filePath[kMaxPathLength];
  for (const char* extension : kRemovalOrder) {
    dbFilePath(path, extension, filePath);
    // removeFile stands to the left of &&, so it still runs for the remaining files after one has
    // failed.
    allRemoved = removeFile(filePath) && allRemoved;
  }
  return allRemoved ? 0 : 1;
}

// Keeps the game count and zeroes the rest, so the indexes count as not built. The sort-index
// block behind the 64 bytes stays untouched.
int resetBaseHeader() {
  std::FILE* file = dbEngine().HFile;
  if (!file || !dbEngine().damage.empty()) return 1;
  sDBHeader header;
  if (std::fseek(file, 0, SEEK_SET) != 0 || CByteSwap::fread(&header, sizeof header, 1, file, sDBHeader_ByteSwapFunc) != 1)
    return 1;
  const sDBHeader reset{header.gameCount, {}, 0, 0};
  if (std::fseek(file, 0, SEEK_SET) != 0 || CByteSwap::fwrite(&reset, sizeof reset, 1, file, sDBHeader_ByteSwapFunc) != 1 ||
      std::fflush(file) != 0)
    return 1;
  return 0;
}
}  // namespace

int DeleteGame(long n) { return markGame(n, true); }
int UndeleteGame(long n) { return markGame(n, false); }

// Mode 2 ignores the path and acts on the open base, while mode 5 uses only the path.
int DeleteDatabaseFiles(const char* path, int mode) {
  if (mode == 5) return removeBase(path);
  if (mode == 2) return resetBaseHeader();
  return 0;
}

namespace {
// The files a lay-down has made, removed again when it fails.
class LaidDownFiles {
 public:
  // Every early return in ExtractFilesFromGroup relies on this for its clean-up.
  ~LaidDownFiles() {
    if (!mKept)
      for (const std::vector<char>& path : mPaths) std::remove(path.data());
  }
  // Creates the file and writes the bytes; false on any failure.
  bool write(const char* basePath, const char* extension, const void* bytes, std::size_t size, ExtractCallback callback,
             void* data) {
    char path[kMaxPathLength];
    dbFilePath(basePath, extension, path);
    std::FILE* file = openRegularFileStream(path, "wb+");
    if (!file) return false;
    // Recorded before the write, so that a partly written file is removed too. The copied range
    // includes the terminator, which lets the destructor use the bytes as a C string.
    mPaths.emplace_back(path, path + std::strlen(path) + 1);
    if (callback) callback(path, data);
    const bool written = size == 0 || std::fwrite(bytes, 1, size, file) == size;
    // fclose comes first so that the stream is closed even after a short write; it also reports
    // errors from flushing buffered bytes.
    return std::fclose(file) == 0 && written;
  }
  void keep() { mKept = true; }

 private:
  std::vector<std::vector<char>> mPaths;
  bool mKept = false;
};

bool readTemplate(const char* templatePath, std::vector<unsigned char>& bytes) {
  std::FILE* file = templatePath ? openRegularFileStream(templatePath, "rb") : nullptr;
  if (!file) return false;
  // One byte of extra room exposes a file that is too long: it reads as 3,800,662 bytes and fails
  // the comparison below.
  bytes.resize(static_cast<std::size_t>(kTemplateSize) + 1);
  const std::size_t got = std::fread(bytes.data(), 1, bytes.size(), file);
  std::fclose(file);
  bytes.resize(got);
  return got == static_cast<std::size_t>(kTemplateSize);
}

// Only the position and result files get content; the other twelve start empty. These fourteen are
// written without the callback, which first hears of the ".dbg".
bool writeBaseFiles(LaidDownFiles& files, const char* basePath, ExtractCallback callback, void* data) {
  sPosition start = standardStartPosition();
  CByteSwap::ApplyTemplate(&start, sPosition_ByteSwapFunc, 1, 0);
  for (const char* extension : {".dbh", ".dbm", ".dbp", ".dbj", ".dbt", ".dbe", ".dbd", ".dbc", ".dbl", ".dbr", ".dbf",
                                ".dbn", ".dbo", ".dba"}) {
    const bool isPositions = std::strcmp(extension, ".dbp") == 0;
    const bool isResults = std::strcmp(extension, ".dbf") == 0;
    // The result texts also serve as a non-null pointer for the empty files, where size 0 keeps
    // them from being read.
    const void* bytes = isPositions ? static_cast<const void*>(&start) : kResultTexts;
    const std::size_t size = isPositions ? sizeof start : isResults ? sizeof kResultTexts : 0;
    if (!files.write(basePath, extension, bytes, size, nullptr, nullptr)) return false;
  }
  const unsigned char emptyHeader[sizeof(sDBHeader)] = {};
  return files.write(basePath, ".dbg", emptyHeader, sizeof emptyHeader, callback, data);
}
}  // namespace

int ExtractFilesFromGroup(const char* templatePath, const char* basePath, ExtractCallback callback, void* data) {
  std::vector<unsigned char> tree;
  // Refuses paths of 252 characters or more, the length at which dbFilePath would start to cut
  // them. The template is read in full before the first file is made.
  if (!basePath || std::strlen(basePath) + 8 >= kMaxPathLength || !readTemplate(templatePath, tree)) return 1;
  LaidDownFiles files;
  if (!writeBaseFiles(files, basePath, callback, data)) return 1;
  const unsigned char* block = tree.data();
  // The template is cut into three consecutive slices of 2,578,422, 50,229 and 1,172,010 bytes,
  // copied as they are because they are already in file order.
  if (!files.write(basePath, ".dki", block, kTemplateMovesOffset, callback, data) ||
      !files.write(basePath, ".dkm", block + kTemplateMovesOffset, kTemplatePositionsOffset - kTemplateMovesOffset,
                   callback, data) ||
      !files.write(basePath, ".dkp", block + kTemplatePositionsOffset, kTemplateSize - kTemplatePositionsOffset,
                   callback, data))
    return 1;
  files.keep();
  return 0;
}

// For example, "bases/Main.dbg" becomes "bases/".
void StripNameFromPath(char* path) {
  char* cut = path;
  for (char* at = path; *at; ++at)
    if (*at == '\\' || *at == '/') cut = at + 1;
  *cut = '\0';
}

// Status 1 becomes 4, while 2 and 0 stay the same.
int GetFileStatus(void*, int which) {
  const int status = FileStatus(which);
  return (status & 2) | ((status & 1) << 2);
}
