/*
 * Rewrites the open base without its deleted games, in two halves divided by a journal. Until the
 * journal is on the disk the originals are untouched and all new files can be thrown away; from
 * then on the work must be carried through, and each step can be repeated. writeTemporaries copies
 * the kept games and gathers the statistics of the deleted ones, which the journal carries over to
 * the second half. completeOptimise calls recoverInterruptedOptimise, the same function that
 * serves an interrupted base, so both take one path: renames, count, statistics, removal of the
 * journal.
 */
#include "base_optimise.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "RegularFiles.h"
#include "base_file.h"
#include "db_engine.h"
#include "key_tree.h"
#include "statistics_update.h"

namespace {
// A journal line may list one key more than this, so at most 101.
constexpr int kClassifiedPlies = 100;
constexpr const char* kJournal = ".djn";
// Temporaries and the files they replace, in the order of the renaming.
constexpr const char* kReplacements[3][2] = {{".mov", ".dbm"}, {".pos", ".dbp"}, {".hed", ".dbh"}};

std::string baseFile(const char* base, const char* extension) {
  char path[kMaxPathLength];
  dbFilePath(base, extension, path);
  return path;
}

bool fileExists(const std::string& path) { return ::access(path.c_str(), F_OK) == 0; }

// The journal holds the new count and the deleted games; then, appended as
// the statistics are taken out, the statistics of every node they touch as
// they were before ("snapshot", "node" lines, "saved") and the note that
// all were taken out ("applied"). An update interrupted after its snapshot
// is saved is undone from it and done again, so no game is taken out twice.
struct Journal {
  std::uint32_t gameCount = 0;
  std::vector<GameStatistics> deleted;
  std::vector<KeyNodeStatistics> snapshot;
  bool snapshotSaved = false;
  bool statisticsApplied = false;
};

// A game line reads like "game 1 [2500] [] 3 10 25 31": result code, both Elo texts, the number of
// keys, then the keys. The brackets keep an empty Elo visible as a word; without them the next
// field would be read in its place.
std::string journalText(const Journal& journal) {
  std::ostringstream text;
  text << "optimise " << journal.gameCount << '\n';
  for (const GameStatistics& game : journal.deleted) {
    text << "game " << game.resultCode << " [" << game.whiteElo << "] [" << game.blackElo << "] " << game.keys.size();
    for (long key : game.keys) text << ' ' << key;
    text << '\n';
  }
  return text.str();
}

// Takes the next word without its first and last character: "[2500]" gives "2500", while "[]" or a
// missing word gives an empty string. The text inside must hold no blanks, as reading stops at
// one.
std::string bracketed(std::istringstream& in) {
  std::string word;
  in >> word;
  return word.size() >= 2 ? word.substr(1, word.size() - 2) : std::string();
}

// False comes only from a bad first line or a bad game line. Those are written before any original
// is replaced, so the caller may then drop the journal; the notes appended later are simply passed
// over when they make no sense.
bool parseJournal(const std::string& path, Journal& journal) {
  std::vector<std::uint8_t> bytes;
  readRegularFile(path.c_str(), kNoSizeLimit, bytes);
  std::istringstream in(std::string(bytes.begin(), bytes.end()));
  std::string line, word;
  if (!std::getline(in, line)) return false;
  std::istringstream first(line);
  if (!(first >> word >> journal.gameCount) || word != "optimise") return false;
  while (std::getline(in, line)) {
    std::istringstream fields(line);
    word.clear();
    fields >> word;
    // Each snapshot starts afresh, so nodes from an earlier unfinished one do not mix with it, and
    // only a "saved" that follows makes it count.
    if (word == "snapshot") journal.snapshot.clear(), journal.snapshotSaved = false;
    KeyNodeStatistics node{};
    if (word == "node" && parseStatisticsLine(fields, node)) journal.snapshot.push_back(node);
    if (word == "saved") journal.snapshotSaved = true;
    if (word == "applied") journal.statisticsApplied = true;
    if (word != "game") continue;  // also a note cut short by an interruption
    GameStatistics game;
    std::size_t count = 0;
    fields >> game.resultCode;
    game.whiteElo = bracketed(fields);
    game.blackElo = bracketed(fields);
    // Checked before the resize, so a damaged number cannot ask for a huge amount of memory.
    if (!(fields >> count) || count > kClassifiedPlies + 1) return false;
    game.keys.resize(count);
    for (long& key : game.keys)
      if (!(fields >> key)) return false;
    journal.deleted.push_back(std::move(game));
  }
  return true;
}

bool writeGameCount(const char* base, std::uint32_t count) {
  if (basefile::failsAt(basefile::Step::kWrite)) return false;
  std::FILE* file = openRegularFileStream(base, "rb+");
  if (!file) return false;
  sDBHeader header;
  // The whole header is read and written back with only the count changed. The seek puts the write
  // over the old header, and C also requires one between reading and writing on the same stream.
  const bool written = basefile::readAt(file, 0, &header, sizeof header, 1, sDBHeader_ByteSwapFunc) &&
                       (header.gameCount = count, std::fseek(file, 0, SEEK_SET) == 0) &&
                       CByteSwap::fwrite(&header, sizeof header, 1, file, sDBHeader_ByteSwapFunc) == 1 &&
                       basefile::sync(file);
  return std::fclose(file) == 0 && written;
}

long deepestKey(const GameStatistics& game) { return game.keys.empty() ? 0 : game.keys.back(); }

// Notes the statistics of every node the deleted games touch, as they are now.
bool saveSnapshot(const std::string& journalPath, Journal& journal) {
  std::vector<KeyNodeStatistics> path;
  std::set<long> noted;
  journal.snapshot.clear();
  // All paths are read before any game is taken out. Games often share nodes, and the set keeps
  // each once: paths over 1, 2, 5 and 1, 2, 9 are noted as 1, 2, 5, 9.
  for (const GameStatistics& game : journal.deleted) {
    path.clear();
    if (!ReadKeyPathStatistics(deepestKey(game), path)) return false;
    for (const KeyNodeStatistics& node : path)
      if (noted.insert(node.key).second) journal.snapshot.push_back(node);
  }
  std::string text = "snapshot\n";
  for (const KeyNodeStatistics& node : journal.snapshot) text += statisticsLine(node);
  // "saved" comes last in the same append, so a snapshot cut short lacks it and is not used for
  // restoring.
  return basefile::appendDurably(journalPath, text + "saved\n");
}

// Takes the deleted games out of the statistics, from the saved snapshot
// when an earlier attempt may have taken some out already.
bool removeStatistics(const std::string& journalPath, Journal& journal) {
  if (journal.statisticsApplied) return true;
  const bool restored = journal.snapshotSaved ? RestoreKeyStatistics(journal.snapshot)
                                              : saveSnapshot(journalPath, journal);
  if (!restored) return false;
  for (const GameStatistics& deleted : journal.deleted)
    if (countGameStatistics(deleted, -1) != 0) return false;
  // The statistics must reach the disk before the note does. If "applied" were there first, an
  // interruption could lose the changes and the next run would skip them.
  return SyncKeyInfo() && basefile::appendDurably(journalPath, "applied\n");
}

// Carries out a journal: renames the temporaries still there, writes the
// count, takes the statistics out and removes the journal.
bool completeJournal(const char* base, const std::string& journalPath, Journal& journal) {
  // A temporary that is gone was already renamed by an earlier attempt. After a stop behind the
  // first rename, ".mov" is skipped and ".pos" and ".hed" are still moved.
  for (const auto& [temporary, original] : kReplacements) {
    const std::string from = baseFile(base, temporary);
    if (fileExists(from) && !basefile::rename(from.c_str(), baseFile(base, original).c_str())) return false;
  }
  // The renames are forced to the disk before the new count is written, so the count does not get
  // there ahead of the files it describes. journalPath only serves to name the folder.
  if (!basefile::syncFolder(journalPath) || !writeGameCount(base, journal.gameCount)) return false;
  if (!removeStatistics(journalPath, journal)) return false;
  // The journal goes last, since it is what lets an interrupted run continue. Its removal is
  // forced to the disk too: a journal that came back after later games were stored would set the
  // old count again.
  return std::remove(journalPath.c_str()) == 0 && basefile::syncFolder(journalPath);
}

void removeTemporaries(const char* base) {
  for (const auto& replacement : kReplacements) std::remove(baseFile(base, replacement[0]).c_str());
}
}  // namespace

bool recoverInterruptedOptimise(const char* path) {
  const std::string journalPath = baseFile(path, kJournal);
  // Without a journal no rename has begun, so temporaries found here are leftovers of a first half
  // that did not finish.
  if (!fileExists(journalPath)) {
    removeTemporaries(path);
    return true;
  }
  Journal journal;
  if (!parseJournal(journalPath, journal)) {
    // A journal cut short was being written: the originals are untouched.
    if (std::remove(journalPath.c_str()) != 0) return false;
    removeTemporaries(path);
    return true;
  }
  return completeJournal(path, journalPath, journal);
}

// ---- Compacting ----

namespace {
struct Temporaries {
  basefile::File moves = basefile::open(".mov", "wb");
  basefile::File positions = basefile::open(".pos", "wb");
  basefile::File headers = basefile::open(".hed", "wb");
  bool open() const { return moves && positions && headers; }
  // Needs all three streams open. The results are joined with synced last, so every file is still
  // flushed and closed after one has failed, and release lets the result of fclose be seen, which
  // the owner's closer would discard.
  bool syncAndClose() {
    bool synced = true;
    for (basefile::File* file : {&moves, &positions, &headers}) {
      synced = basefile::sync(file->get()) && synced;
      synced = std::fclose(file->release()) == 0 && synced;
    }
    return synced;
  }
};

struct Sources {
  basefile::File moves = basefile::open(".dbm", "rb");
  basefile::File positions = basefile::open(".dbp", "rb");
  basefile::File players = basefile::open(".dbj", "rb");
};

bool append(std::FILE* file, const void* items, std::size_t size, std::size_t count, ByteSwapTemplate itemTemplate) {
  if (basefile::failsAt(basefile::Step::kWrite)) return false;
  // A game without moves writes nothing and still succeeds.
  return count == 0 || CByteSwap::fwrite(items, size, count, file, itemTemplate) == count;
}

// Copies one kept game into the temporaries.
bool copyGame(Sources& sources, Temporaries& temporaries, sGameHeader header, const sMove* moves, int plies,
              std::uint32_t number, long& movesAt, long& positionsAt) {
  // header is a copy, so the new number and offsets go only into the temporaries.
  header.gameNumber = number;
  if (header.hasStartPosition) {
    sPosition start;
    if (!basefile::readAt(sources.positions.get(), header.positionOffset, &start, sizeof start, 1,
                          sPosition_ByteSwapFunc) ||
        !append(temporaries.positions.get(), &start, sizeof start, 1, sPosition_ByteSwapFunc))
      return false;
    // Offsets point into the new files, where the places of deleted games are closed up. The old
    // offset had to be used for reading the position first.
    header.positionOffset = static_cast<std::uint32_t>(positionsAt);
    positionsAt += sizeof start;
  }
  if (!append(temporaries.moves.get(), moves, sizeof(sMove), static_cast<std::size_t>(plies), sMove_ByteSwapFunc))
    return false;
  // The running offset is where these moves were just written: with two-byte moves, a game
  // following one of 40 plies starts at byte 80.
  header.moveOffset = static_cast<std::uint32_t>(movesAt);
  header.plyCount = static_cast<std::uint32_t>(plies);
  movesAt += plies * static_cast<long>(sizeof(sMove));
  return append(temporaries.headers.get(), &header, sizeof header, 1, sGameHeader_ByteSwapFunc);
}

enum class Pass { kDone, kCancelled, kFailed };

// Writes the kept games into the temporaries and collects the deleted ones.
Pass writeTemporaries(std::uint32_t count, int (*progress)(int, int, long), long user, Journal& journal) {
  Sources sources;
  Temporaries temporaries;
  if (!sources.moves || !sources.positions || !sources.players || !temporaries.open()) return Pass::kFailed;
  std::uint32_t number = 1;
  long movesAt = 0, positionsAt = 0;
  sMove moves[kMaxGamePlies];
  for (std::uint32_t index = 0; index < count; ++index) {
    if (progress && progress(0, 0, user) == 0) return Pass::kCancelled;
    sGameHeader header;
    int plies = 0;
    // One unreadable game ends the whole pass, so a game is never dropped merely because it could
    // not be read.
    if (!readStoredGame(sources.moves.get(), index, header, moves, plies)) return Pass::kFailed;
    if (header.flags & kGameDeletedFlag) {
      journal.deleted.push_back(
          statisticsOfStoredGame(sources.positions.get(), sources.players.get(), header, moves, plies));
    } else if (!copyGame(sources, temporaries, header, moves, plies, number++, movesAt, positionsAt)) {
      return Pass::kFailed;
    }
  }
  // number is one past the last number given, and deleted games do not advance it: of five games
  // with the second deleted, the kept ones become 1 to 4 and the count is 4.
  journal.gameCount = number - 1;
  return temporaries.syncAndClose() ? Pass::kDone : Pass::kFailed;
}

bool readGameCount(std::uint32_t& count) {
  sDBHeader header;
  if (!basefile::readAt(dbEngine().HFile, 0, &header, sizeof header, 1, sDBHeader_ByteSwapFunc)) return false;
  count = header.gameCount;
  return true;
}
}  // namespace

int prepareOptimise(int (*progress)(int, int, long), long user) {
  DatabaseEngine& engine = dbEngine();
  std::uint32_t count = 0;
  // Tested from left to right: an interrupted store is settled before the count is read, as the
  // count decides how many games are copied.
  if (!engine.HFile || !engine.HGame || !engine.damage.empty() || !recoverInterruptedStore() ||
      !readGameCount(count))
    return 1;
  const std::string base = engine.basePath;
  Journal journal;
  const Pass pass = writeTemporaries(count, progress, user, journal);
  const std::string journalPath = baseFile(base.c_str(), kJournal);
  // Writing the journal is the point of no return, so it happens only after writeTemporaries has
  // forced the new files to the disk. Syncing the folder then fixes the names of the journal and
  // the temporaries alike.
  if (pass != Pass::kDone || !basefile::writeDurably(journalPath, journalText(journal)) || !basefile::syncFolder(journalPath)) {
    // The journal must go before the temporaries. Left alone after a stop in between, it would
    // look as if the renames were done, and the smaller count would be written over the old files.
    std::remove(journalPath.c_str());
    removeTemporaries(base.c_str());
    return 1;
  }
  return 0;
}

int completeOptimise() {
  DatabaseEngine& engine = dbEngine();
  const std::string base = engine.basePath;
  // Closed before ".dbh" is replaced, as an open stream would stay on the old file after the
  // rename.
  if (engine.HGame) std::fclose(engine.HGame);
  engine.HGame = nullptr;
  const bool completed = recoverInterruptedOptimise(base.c_str());
  // The count was written through the path: the open base file drops what it had buffered.
  if (engine.HFile) std::fflush(engine.HFile);
  // Reopened even when completion failed, so that the engine again has a stream on whichever
  // header file is now at the path.
  engine.HGame = openRegularFileStream(baseFile(base.c_str(), ".dbh").c_str(), "rb+");
  // Done on failure too, since some statistics may already have changed by then.
  keyTreeForgetCache();
  return completed && engine.HGame && AllocGameBuffer() ? 0 : 1;
}

int OptimizeDataBaseDB(int (*progress)(int, int, long), long user) {
  return prepareOptimise(progress, user) == 0 ? completeOptimise() : 1;
}
