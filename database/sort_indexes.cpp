/*
 * Ranks the records of a base's value files and sorts games by those ranks, so that a sort
 * compares integers instead of texts. IndexCreateUpdate computes the rank arrays in a fixed order
 * and stores them behind the main file's header. IndexSort loads the array of its column and turns
 * the record number in a game's header into a rank. The places in rankArrayOf must agree with the
 * order in which IndexCreateUpdate adds the arrays. The header fields indexesBuilt and
 * storedSinceIndex decide whether stored ranks may be used.
 */
#include "sort_indexes.h"

#include <algorithm>
#include <cstring>
#include <numeric>
#include <string>
#include <vector>

#include "RegularFiles.h"
#include "base_file.h"
#include "db_engine.h"
#include "db_services.h"
#include "search_services.h"
#include "search_support.h"

using searchsupport::compareFolded;
using searchsupport::leadingNumber;

namespace {
using Ranks = std::vector<std::uint32_t>;

// Records of equal text keep their file order.
template <typename Less>
Ranks rankRecords(std::size_t count, Less less) {
  std::vector<std::uint32_t> order(count);
  std::iota(order.begin(), order.end(), 0u);
  std::stable_sort(order.begin(), order.end(), less);
  Ranks ranks(count);
  // Inverts the order: for the texts b, c, a the sorted order is 2, 0, 1 and the ranks become 1,
  // 2, 0. Equal texts still get different, consecutive ranks.
  for (std::size_t place = 0; place < count; ++place) ranks[order[place]] = static_cast<std::uint32_t>(place);
  return ranks;
}

Ranks rankTexts(const std::vector<std::string>& texts, bool numeric) {
  if (numeric) {
    std::vector<long> numbers(texts.size());
    // Parsed once ahead of the sort. Numeric order puts "9" before "10", which text order would
    // reverse.
    for (std::size_t i = 0; i < texts.size(); ++i) numbers[i] = leadingNumber(texts[i].c_str());
    return rankRecords(texts.size(), [&](std::uint32_t a, std::uint32_t b) { return numbers[a] < numbers[b]; });
  }
  return rankRecords(texts.size(), [&](std::uint32_t a, std::uint32_t b) {
    return compareFolded(texts[a].c_str(), texts[b].c_str()) < 0;
  });
}

// The positions are the codes of statusCode: 0 "C", 1 "D", 2 blank. The blank sorts first, so
// their ranks are 1, 2, 0.
std::vector<std::string> statusTexts() { return {"C", "D", " "}; }

std::vector<std::string> fileTexts(const char* path, std::size_t recordSize) {
  std::vector<std::string> texts;
  basefile::File file(openRegularFileStream(path, "rb"));
  if (!file) return texts;
  std::vector<char> record(recordSize);
  // A missing file gives no texts, and an incomplete last record is dropped.
  while (std::fread(record.data(), 1, recordSize, file.get()) == recordSize)
    texts.emplace_back(record.data(), strnlen(record.data(), recordSize));
  return texts;
}

std::vector<sPlayerInfo> readPlayers(const char* basePath) {
  char path[kMaxPathLength];
  dbFilePath(basePath, ".dbj", path);
  std::vector<sPlayerInfo> players;
  basefile::File file(openRegularFileStream(path, "rb"));
  sPlayerInfo player;
  while (file && CByteSwap::fread(&player, sizeof player, 1, file.get(), sPlayerInfo_ByteSwapFunc) == 1)
    players.push_back(player);
  return players;
}

std::string boundedText(const char* text, std::size_t size) { return std::string(text, strnlen(text, size)); }

// The value files ranked with makeStringsIndex, in stored order behind the
// players, countries and titles; null for the status texts.
struct RankedFile {
  const char* extension;
  std::size_t recordSize;
  bool numeric;
};
// The order of these rows is part of the stored format: they take places 4 to 12 in the block, and
// rankArrayOf relies on it.
constexpr RankedFile kRankedFiles[] = {{".dbt", kEventSize, false},     {".dbl", kSiteSize, false},
                                       {".dbr", kRoundSize, true},      {".dbf", kResultSize, false},
                                       {".dbd", kDateSize, false},      {".dbn", kRemarkSize, false},
                                       {".dba", kAnnotatorSize, false}, {".dbe", kKeyCodeSize, false},
                                       {nullptr, 3, false}};

bool readHeader(std::FILE* file, sDBHeader& header) {
  return std::fseek(file, 0, SEEK_SET) == 0 &&
         CByteSwap::fread(&header, sizeof header, 1, file, sDBHeader_ByteSwapFunc) == 1;
}

bool writeHeader(std::FILE* file, const sDBHeader& header) {
  // True only once the sync has succeeded, so the caller can order its next write after this one.
  return !basefile::failsAt(basefile::Step::kWrite) && std::fseek(file, 0, SEEK_SET) == 0 &&
         CByteSwap::fwrite(&header, sizeof header, 1, file, sDBHeader_ByteSwapFunc) == 1 && basefile::sync(file);
}

// The block is written while the header says "not indexed", so a stop part
// way never leaves ranks that the header vouches for.
bool writeIndexBlock(std::FILE* file, sDBHeader header, const std::vector<Ranks>& arrays) {
  // The pending copy differs from the header on disk just in its flag; the new counts go out with
  // the final header, after the block.
  sDBHeader pending = header;
  pending.indexesBuilt = 0;
  if (!writeHeader(file, pending) || std::fseek(file, sizeof(sDBHeader), SEEK_SET) != 0) return false;
  for (const Ranks& ranks : arrays) {
    // No swap function is passed here, nor in readRankArray; the two must stay alike or stored
    // ranks would be misread.
    if (basefile::failsAt(basefile::Step::kWrite) ||
        CByteSwap::fwrite(ranks.data(), sizeof(std::uint32_t), ranks.size(), file, nullptr) != ranks.size())
      return false;
  }
  if (!basefile::sync(file)) return false;
  // The counts are what readRankArray uses to find an array, so arrays must hold at least
  // kRankArrays entries in block order.
  for (int i = 0; i < kRankArrays; ++i) header.rankCounts[i] = static_cast<std::uint32_t>(arrays[i].size());
  header.storedSinceIndex = 0;
  header.indexesBuilt = 1;
  return writeHeader(file, header);
}
}  // namespace

// On entry *ranks must be null or a block of the database's allocator, because it is released
// first. The new block belongs to the caller.
int makeStringsIndex(const char* file, int recordSize, int** ranks, int numeric) {
  dbServices().release(*ranks);
  *ranks = nullptr;
  // A record size below 1 is raised to 1: with 0, fread would return 0, equal to the size, and the
  // loop in fileTexts would not end.
  const std::vector<std::string> texts =
      file ? fileTexts(file, static_cast<std::size_t>(std::max(recordSize, 1))) : statusTexts();
  const Ranks computed = rankTexts(texts, numeric != 0);
  *ranks = static_cast<int*>(dbServices().allocate(std::max<std::size_t>(computed.size(), 1) * sizeof(int)));
  // An empty file still gets one slot, so null means no memory and gives -1, while 0 means no
  // records.
  if (!*ranks) return -1;
  std::copy(computed.begin(), computed.end(), *ranks);
  return static_cast<int>(computed.size());
}

int IndexCreateUpdate(const char* basePath, int, int, int, int (*progress)(int, int, long), long context) {
  std::FILE* main = dbEngine().HFile;
  sDBHeader header;
  // A base with recorded damage is not indexed. The result is 0 for success and 1 for failure, the
  // reverse of the bool helpers.
  if (!main || !dbEngine().damage.empty() || !readHeader(main, header)) return 1;
  std::vector<Ranks> arrays;
  const std::vector<sPlayerInfo> players = readPlayers(basePath);
  std::vector<std::string> names, elos;
  for (const sPlayerInfo& player : players) {
    names.push_back(boundedText(player.name, sizeof player.name));
    elos.push_back(boundedText(player.elo, sizeof player.elo));
  }
  // Names take place 0 and Elo texts place 1, both indexed by player number.
  arrays.push_back(rankTexts(names, false));
  arrays.push_back(rankTexts(elos, false));
  char path[kMaxPathLength];
  // Countries take place 2 and titles place 3.
  for (const char* extension : {".dbc", ".dbo"}) {
    dbFilePath(basePath, extension, path);
    arrays.push_back(rankTexts(fileTexts(path, kCountrySize), false));
  }
  for (const RankedFile& ranked : kRankedFiles) {
    if (ranked.extension) dbFilePath(basePath, ranked.extension, path);
    arrays.push_back(rankTexts(ranked.extension ? fileTexts(path, ranked.recordSize) : statusTexts(), ranked.numeric));
    // A 0 from the callback gives up before anything is written, so an earlier index stays as it
    // was.
    if (progress && !progress(0, 0, context)) return 1;
  }
  return writeIndexBlock(main, header, arrays) ? 0 : 1;
}

// ---- Sorting ----

namespace {
// Marks a game without a usable key; such games come last in both directions.
constexpr std::uint32_t kBeyond = UINT32_MAX;

// Which rank array orders a column: its place in the block, -1 for the
// columns sorted by their own value, -2 for none.
int rankArrayOf(int column) {
  switch (column) {
    case 1: return 4;
    case 2: return 5;
    case 3: return 6;
    case 4: return 10;
    case 5: case 6: case 100: case 102: case 103: return 0;
    case 7: case 8: return 2;
    case 9: case 10: return 1;
    case 11: case 12: return 3;
    case 15: return 11;
    case 16: return 7;
    case 17: return 8;
    case 18: return 9;
    case 21: return 12;
    case 19: case 20: return -1;
    default: return -2;
  }
}

std::uint32_t statusCode(const sGameHeader& header) {
  // The deleted flag wins when bit 0x10 is set as well.
  if (header.flags & kGameDeletedFlag) return 1;
  return header.flags & 0x10 ? 0 : 2;
}

// The column's value of a game; kBeyond when it cannot be read.
std::uint32_t columnValue(int column, const sGameHeader& h, const std::vector<sPlayerInfo>& players) {
  const auto player = [&](std::uint32_t index) -> const sPlayerInfo* {
    return index < players.size() ? &players[index] : nullptr;
  };
  switch (column) {
    case 1: return h.event;
    case 2: return h.site;
    case 3: return h.round;
    case 4: return h.annotator;
    case 5: case 9: case 100: case 102: return h.white;
    case 6: case 10: case 103: return h.black;
    // Two steps lead to the value: the game names a player, and the player's record names the
    // country. Column 11 and 12 reach the title the same way, so players must be loaded for these
    // four columns.
    case 7: case 8: { const sPlayerInfo* p = player(column == 7 ? h.white : h.black); return p ? p->country : kBeyond; }
    case 11: case 12: { const sPlayerInfo* p = player(column == 11 ? h.white : h.black); return p ? p->title : kBeyond; }
    case 15: return h.keyCode;
    case 16: return h.result;
    case 17: return h.date;
    case 18: return h.remark;
    case 19: return h.gameNumber;
    case 20: return h.plyCount;
    case 21: return statusCode(h);
    default: return kBeyond;
  }
}

// The rank array at place `which` of the block; false when the block is
// shorter than the header's counts say.
bool readRankArray(std::FILE* file, const sDBHeader& header, int which, Ranks& ranks) {
  long offset = sizeof(sDBHeader);
  // Earlier arrays are skipped at 4 bytes a rank: with counts 100, 100 and 20, the array at place
  // 2 starts 800 bytes after the header.
  for (int i = 0; i < which; ++i) offset += static_cast<long>(header.rankCounts[i]) * 4;
  if (std::fseek(file, 0, SEEK_END) != 0) return false;
  const long size = std::ftell(file);
  const long bytes = static_cast<long>(header.rankCounts[which]) * 4;
  // Checked before the resize, so a count larger than the file can hold does not decide how much
  // memory is asked for.
  if (size < 0 || offset + bytes > size) return false;
  ranks.resize(header.rankCounts[which]);
  return std::fseek(file, offset, SEEK_SET) == 0 &&
         CByteSwap::fread(ranks.data(), sizeof(std::uint32_t), ranks.size(), file, nullptr) == ranks.size();
}

std::vector<sGameHeader> readGameHeaders(const char* basePath) {
  char path[kMaxPathLength];
  dbFilePath(basePath, ".dbh", path);
  basefile::File file(openRegularFileStream(path, "rb"));
  std::vector<sGameHeader> headers;
  searchsupport::HeaderReader reader(file.get());
  for (sGameHeader header; reader.next(header);) headers.push_back(header);
  return headers;
}

int sortGames(const char* basePath, std::FILE* main, const int* source, int* target, int count, int column,
              bool ascending) {
  sDBHeader header;
  if (!readHeader(main, header)) return indexsort::kNoBase;
  if (header.indexesBuilt == 0) return indexsort::kNotIndexed;
  if (header.storedSinceIndex != 0) return indexsort::kOutOfDate;
  const int which = rankArrayOf(column);
  // An unknown column shares its result code with an unreadable header.
  if (which == -2) return indexsort::kNoBase;
  Ranks ranks;
  // A block that is too short counts as not indexed.
  if (which >= 0 && !readRankArray(main, header, which, ranks)) return indexsort::kNotIndexed;
  const std::vector<sGameHeader> headers = readGameHeaders(basePath);
  const std::vector<sPlayerInfo> players =
      column == 7 || column == 8 || column == 11 || column == 12 ? readPlayers(basePath) : std::vector<sPlayerInfo>{};
  // Each game's sort key: its rank (or value); kBeyond for what cannot be ranked.
  std::vector<std::pair<std::uint32_t, int>> keyed(static_cast<std::size_t>(std::max(count, 0)));
  for (int i = 0; i < count; ++i) {
    const long n = source[i];
    std::uint32_t key = kBeyond;
    if (n >= 1 && static_cast<std::size_t>(n) <= headers.size()) {
      const std::uint32_t value = columnValue(column, headers[n - 1], players);
      // For column 1, a game whose event is record 3 gets ranks[3]; columns 19 and 20 use the
      // value itself. A record number past the array, as when a value file could not be read for
      // indexing, gives kBeyond.
      key = which < 0 ? value : value < ranks.size() ? ranks[value] : kBeyond;
    }
    keyed[i] = {key, source[i]};
  }
  // Rank columns ascending: lower rank first; value columns ascending: larger first.
  const bool lowerFirst = which >= 0 ? ascending : !ascending;
  // Stable, so games with equal keys keep their order from source, and sorting by one column and
  // then another combines the two. The first test puts kBeyond last whatever the direction.
  std::stable_sort(keyed.begin(), keyed.end(), [&](const auto& a, const auto& b) {
    if ((a.first == kBeyond) != (b.first == kBeyond)) return b.first == kBeyond;
    return lowerFirst ? a.first < b.first : a.first > b.first;
  });
  // Written after all of source has been read, so both may be the same array; on an earlier return
  // target is untouched.
  for (int i = 0; i < count; ++i) target[i] = keyed[i].second;
  return indexsort::kSorted;
}
}  // namespace

int IndexSort(const char* basePath, const int* source, int* target, int count, int column, int ascending) {
  std::FILE* main = dbEngine().HFile;
  if (!main) return indexsort::kNoBase;
  const SearchServices& services = dbSearchServices();
  if (services.waitCursor) services.waitCursor(true);
  // The result is held so that the cursor is put back whichever code comes out.
  const int result = sortGames(basePath, main, source, target, count, column, ascending != 0);
  if (services.waitCursor) services.waitCursor(false);
  return result;
}
