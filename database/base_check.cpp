/*
 * Compares the files of a base with what its own game headers refer to, opening them only for
 * reading or asking just their sizes. checkBaseFiles runs the tests in order and stops at the
 * first one that finds something, so damage holds a single message. The passes over the headers
 * and the players feed one Needs, which turns record indexes into byte counts; only at the end are
 * these compared with the real sizes. The order matters: the count must be read, and must agree
 * with ".dbh", before that many headers are read.
 */
#include "base_check.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "base_file.h"
#include "db_engine.h"

namespace {
// Headers are read in batches, so the memory used stays the same however many games the base
// counts.
constexpr std::size_t kHeaderBatch = 512;

struct ValueFile {
  const char* extension;
  std::uint64_t recordSize;
};
// The files a game header refers to by record index, in header order of the fields.
constexpr ValueFile kEvents{".dbt", kEventSize}, kSites{".dbl", kSiteSize}, kDates{".dbd", kDateSize},
    kRounds{".dbr", kRoundSize}, kPlayers{".dbj", sizeof(sPlayerInfo)}, kKeyCodes{".dbe", kKeyCodeSize},
    kResults{".dbf", kResultSize}, kAnnotators{".dba", kAnnotatorSize}, kRemarks{".dbn", kRemarkSize},
    kTitles{".dbo", kTitleSize}, kCountries{".dbc", kCountrySize};
// The last three are only looked for: no needed size is worked out for them here.
constexpr const char* kBaseFiles[] = {".dbg", ".dbh", ".dbm", ".dbp", ".dbj", ".dbt", ".dbe", ".dbd", ".dbc",
                                      ".dbl", ".dbr", ".dbf", ".dbn", ".dbo", ".dba", ".dki", ".dkm", ".dkp"};

std::string fileOf(const char* basePath, const char* extension) {
  char path[kMaxPathLength];
  dbFilePath(basePath, extension, path);
  return path;
}

// On failure size keeps its old value, so a caller that ignores the result must have set it
// beforehand.
bool sizeOf(const std::string& path, std::uint64_t& size) {
  struct stat status {};
  if (::stat(path.c_str(), &status) != 0) return false;
  size = static_cast<std::uint64_t>(status.st_size);
  return true;
}

// The bytes each file must hold for the records the counted games use.
class Needs {
 public:
  // Keeps one entry per extension with the greatest demand so far: needs of 300, 900 and 500 bytes
  // for one file leave 900.
  void need(const char* extension, std::uint64_t bytes) {
    for (auto& [name, most] : mNeeds)
      if (name == extension) return void(most = std::max(most, bytes));
    mNeeds.emplace_back(extension, bytes);
  }
  // Indexes count from 0, so index 4 needs five whole records. Widening to 64 bits before adding 1
  // keeps the highest 32-bit index from wrapping round to 0.
  void needRecord(const ValueFile& file, std::uint32_t index) {
    need(file.extension, (static_cast<std::uint64_t>(index) + 1) * file.recordSize);
  }
  // The first file shorter than its games need, as a message; empty when none.
  std::string shortFile(const char* basePath) const {
    // Files are tried in the order they were first needed. One whose size cannot be read is passed
    // over, as missingFile has looked for absent files before.
    for (const auto& [extension, bytes] : mNeeds) {
      const std::string path = fileOf(basePath, extension.c_str());
      std::uint64_t size = 0;
      if (sizeOf(path, size) && size < bytes)
        return path + " is shorter than the base's games need (" + std::to_string(size) + " of " +
               std::to_string(bytes) + " bytes)";
    }
    return {};
  }

 private:
  std::vector<std::pair<std::string, std::uint64_t>> mNeeds;
};

void needGame(Needs& needs, const sGameHeader& header) {
  for (const auto& [file, index] : {std::pair{kEvents, header.event}, {kSites, header.site}, {kDates, header.date},
                                    {kRounds, header.round}, {kPlayers, header.white}, {kPlayers, header.black},
                                    {kKeyCodes, header.keyCode}, {kResults, header.result},
                                    {kAnnotators, header.annotator}, {kRemarks, header.remark}})
    needs.needRecord(file, index);
  // Moves take two bytes each: a game at offset 1000 with 80 plies needs 1160 bytes. The ply count
  // is capped, so a damaged header cannot ask for more than the longest game allowed.
  needs.need(".dbm", header.moveOffset + 2ull * std::min<std::uint32_t>(header.plyCount, kMaxGamePlies));
  if (header.hasStartPosition) needs.need(".dbp", header.positionOffset + std::uint64_t{sizeof(sPosition)});
}

// The first count headers; false when they cannot all be read.
bool needGames(Needs& needs, const std::string& path, std::uint32_t count) {
  // A file that does not open skips the loop and gives false at the end; a count of 0 with an open
  // file gives true.
  basefile::File file(std::fopen(path.c_str(), "rb"));
  std::vector<sGameHeader> batch(kHeaderBatch);
  for (std::uint32_t done = 0; file && done < count;) {
    // The last batch is cut to what is left: 1300 games are read as 512, 512 and 276. Headers
    // after the counted ones are never looked at.
    const std::size_t wanted = std::min<std::size_t>(kHeaderBatch, count - done);
    if (CByteSwap::fread(batch.data(), sizeof(sGameHeader), wanted, file.get(), sGameHeader_ByteSwapFunc) != wanted)
      return false;
    for (std::size_t i = 0; i < wanted; ++i) needGame(needs, batch[i]);
    done += static_cast<std::uint32_t>(wanted);
  }
  return file != nullptr;
}

// Every player record's title and country.
bool needPlayerValues(Needs& needs, const std::string& path) {
  basefile::File file(std::fopen(path.c_str(), "rb"));
  if (!file) return false;
  sPlayerInfo player;
  // No count of players is consulted, so records are read until one is not whole. A cut-off last
  // record ends the loop just like the end of the file; only a stream error makes the result
  // false.
  while (CByteSwap::fread(&player, sizeof player, 1, file.get(), sPlayerInfo_ByteSwapFunc) == 1) {
    needs.needRecord(kTitles, player.title);
    needs.needRecord(kCountries, player.country);
  }
  return !std::ferror(file.get());
}

// readAt refuses a null stream, so a base header that cannot be opened and one that is too short
// both give false, with count left as it was.
bool readCount(const char* basePath, std::uint32_t& count) {
  basefile::File file(std::fopen(basePath, "rb"));
  sDBHeader header;
  if (!basefile::readAt(file.get(), 0, &header, sizeof header, 1, sDBHeader_ByteSwapFunc)) return false;
  count = header.gameCount;
  return true;
}

std::string missingFile(const char* basePath) {
  std::uint64_t size = 0;
  for (const char* extension : kBaseFiles) {
    const std::string path = fileOf(basePath, extension);
    if (!sizeOf(path, size)) return path + " is missing";
  }
  return {};
}

// Whether the count and the header file agree: a store that failed may have
// left one header (whole or cut short) after the counted ones.
std::string countDisagreement(const char* basePath, const BaseFilesCheck& check, std::uint64_t headerBytes) {
  const std::uint64_t counted = check.countedGames;
  // Both ends are allowed: with 10 counted games, ".dbh" may hold anything from exactly 10 to
  // exactly 11 headers' worth of bytes.
  if (counted * sizeof(sGameHeader) <= headerBytes && headerBytes <= (counted + 1) * sizeof(sGameHeader)) return {};
  return "the base header of " + std::string(basePath) + " counts " + std::to_string(counted) + " games, but " +
         fileOf(basePath, ".dbh") + " holds " + std::to_string(check.headerRecords) + " game headers";
}
}  // namespace

BaseFilesCheck checkBaseFiles(const char* basePath) {
  BaseFilesCheck check;
  check.damage = missingFile(basePath);
  if (!check.damage.empty()) return check;
  if (!readCount(basePath, check.countedGames)) {
    check.damage = std::string(basePath) + " is shorter than a base header";
    return check;
  }
  const std::string headers = fileOf(basePath, ".dbh");
  std::uint64_t headerBytes = 0;
  sizeOf(headers, headerBytes);
  // The division drops a header cut short, and the limit keeps the result within the 32-bit field.
  check.headerRecords = static_cast<std::uint32_t>(
      std::min<std::uint64_t>(headerBytes / sizeof(sGameHeader), UINT32_MAX));
  check.damage = countDisagreement(basePath, check, headerBytes);
  if (!check.damage.empty()) return check;
  Needs needs;
  if (!needGames(needs, headers, check.countedGames) || !needPlayerValues(needs, fileOf(basePath, ".dbj"))) {
    check.damage = "the game headers of " + headers + " cannot be read";
    return check;
  }
  check.damage = needs.shortFile(basePath);
  return check;
}
