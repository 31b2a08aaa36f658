/*
 * Turns stored games into key-tree statistics and keeps a store's changes recoverable through its
 * journal. A game is read back through the open base's header and move files, classified from its
 * start position, and passed with its result and Elo texts to UpdateKeyInfo. A store calls begin,
 * which settles any earlier journal, writes a new one and then holds the statistics, and later
 * commit, which appends the held nodes, writes the tree and removes the journal. Recovery recounts
 * the games if the journal lacks "saved", and otherwise only repeats the last steps.
 */
#include "statistics_update.h"

#include <unistd.h>

#include <cstring>
#include <memory>

#include "RegularFiles.h"
#include "base_file.h"
#include "db_engine.h"

namespace {
constexpr int kClassifiedPlies = 100;
constexpr const char* kJournal = ".djs";
// The journal carries the statistics as 32-bit words, so the structure must divide evenly into
// them; otherwise its tail would be missing from each line.
constexpr std::size_t kStatsWords = sizeof(DB_INFO) / 4;
static_assert(sizeof(DB_INFO) == kStatsWords * 4);
}  // namespace

// The temporary game borrows the local start position and the caller's moves, while the result
// owns copies of the keys and texts, so nothing returned points into either.
GameStatistics statisticsOfStoredGame(std::FILE* positions, std::FILE* players, const sGameHeader& header,
                                      const sMove* moves, int plies) {
  auto game = std::make_unique<tag_PgnGame>();
  sPosition start = standardStartPosition();
  // The standard position is set again after a failed read, so the classification does not depend
  // on what that read left in start.
  if (header.hasStartPosition &&
      !basefile::readAt(positions, header.positionOffset, &start, sizeof start, 1, sPosition_ByteSwapFunc))
    start = standardStartPosition();
  game->startPosition = &start;
  game->moves = const_cast<sMove*>(moves);
  game->plyCount = plies;
  long keys[kClassifiedPlies + 1] = {};
  // A negative result counts as no keys, which keeps the range copied below valid.
  const int found = std::max(MemClassifyMoves(keys, kClassifiedPlies, game.get(), 0), 0);
  GameStatistics statistics;
  statistics.keys.assign(keys, keys + found);
  statistics.resultCode = resultIndexToCode(header.result);
  for (auto [index, elo] :
       {std::pair{header.white, &statistics.whiteElo}, std::pair{header.black, &statistics.blackElo}}) {
    // A player record that cannot be read leaves that Elo text empty. An Elo that fills its whole
    // field has no terminator, hence strnlen.
    sPlayerInfo player;
    if (basefile::readAt(players, static_cast<long>(index) * static_cast<long>(sizeof player), &player,
                         sizeof player, 1, sPlayerInfo_ByteSwapFunc))
      elo->assign(player.elo, strnlen(player.elo, sizeof player.elo));
  }
  return statistics;
}

int countGameStatistics(const GameStatistics& game, int delta) {
  tag_PgnGame counted{};
  counted.resultCode = game.resultCode;
  std::snprintf(counted.whiteElo, sizeof counted.whiteElo, "%s", game.whiteElo.c_str());
  std::snprintf(counted.blackElo, sizeof counted.blackElo, "%s", game.blackElo.c_str());
  return UpdateKeyInfo(static_cast<int>(game.keys.size()), game.keys.data(), &counted, delta);
}

bool readStoredGame(std::FILE* moveFile, std::uint32_t index, sGameHeader& header, sMove* moves, int& plies) {
  if (!basefile::readAt(dbEngine().HGame, static_cast<long>(index) * static_cast<long>(sizeof header), &header,
                        sizeof header, 1, sGameHeader_ByteSwapFunc))
    return false;
  // The caller's array must hold kMaxGamePlies moves; a larger stored count is cut to that before
  // the read.
  plies = static_cast<int>(std::min<std::uint32_t>(header.plyCount, kMaxGamePlies));
  if (plies && !basefile::readAt(moveFile, header.moveOffset, moves, sizeof(sMove), static_cast<std::size_t>(plies),
                                 sMove_ByteSwapFunc))
    plies = 0;
  return true;
}

// For key 7 with words 3, 1, 0 and so on, the line is "node 7 3 1 0 ...".
std::string statisticsLine(const KeyNodeStatistics& node) {
  std::uint32_t words[kStatsWords];
  std::memcpy(words, &node.stats, sizeof words);
  std::string line = "node " + std::to_string(node.key);
  for (std::uint32_t word : words) line += ' ' + std::to_string(word);
  return line + '\n';
}

// The caller has already taken the word "node" from the stream. The statistics are copied only
// once every word has been read, so a short line leaves node.stats as it was.
bool parseStatisticsLine(std::istringstream& fields, KeyNodeStatistics& node) {
  std::uint32_t words[kStatsWords];
  if (!(fields >> node.key)) return false;
  for (std::uint32_t& word : words)
    if (!(fields >> word)) return false;
  std::memcpy(&node.stats, words, sizeof words);
  return true;
}

// ---- The journal of a store ----

namespace {
// "store COUNT" (the games the statistics held when the store began), then
// at the end the new statistics ("node" lines) and "saved".
struct StoreJournal {
  std::uint32_t countedGames = 0;
  std::vector<KeyNodeStatistics> nodes;
  bool saved = false;
};

// False when the journal's first line is not whole: it was being written
// when the program stopped, before any game was stored.
bool parseJournal(const std::string& path, StoreJournal& journal) {
  std::vector<std::uint8_t> bytes;
  readRegularFile(path.c_str(), kNoSizeLimit, bytes);
  const std::string text(bytes.begin(), bytes.end());
  std::istringstream lines(text);
  std::string line, word;
  // The newline proves the count is complete: "store 12" without one could be the beginning of
  // "store 1200".
  if (text.find('\n') == std::string::npos || !std::getline(lines, line)) return false;
  std::istringstream first(line);
  if (!(first >> word >> journal.countedGames) || word != "store") return false;
  while (std::getline(lines, line)) {
    std::istringstream fields(line);
    word.clear();
    fields >> word;
    KeyNodeStatistics node{};
    if (word == "node" && parseStatisticsLine(fields, node)) journal.nodes.push_back(node);
    if (word == "saved") journal.saved = true;
  }
  return true;
}

bool readGameCount(std::uint32_t& count) {
  basefile::File base(openRegularFileStream(dbEngine().basePath, "rb"));
  sDBHeader header;
  if (!basefile::readAt(base.get(), 0, &header, sizeof header, 1, sDBHeader_ByteSwapFunc)) return false;
  count = header.gameCount;
  return true;
}

// Counts the games after the first counted ones into the held statistics.
bool countStoredGames(std::uint32_t counted, std::uint32_t count) {
  basefile::File moveFile = basefile::open(".dbm", "rb");
  basefile::File positions = basefile::open(".dbp", "rb");
  basefile::File players = basefile::open(".dbj", "rb");
  sGameHeader header;
  sMove moves[kMaxGamePlies];
  int plies = 0;
  // The noted count is also the 0-based index of the first uncounted game: with 5 noted and 7
  // stored, indexes 5 and 6 are counted.
  for (std::uint32_t index = counted; index < count; ++index) {
    if (!readStoredGame(moveFile.get(), index, header, moves, plies) ||
        countGameStatistics(statisticsOfStoredGame(positions.get(), players.get(), header, moves, plies), +1) != 0)
      return false;
  }
  return true;
}

// Writes saved statistics into the key tree and removes the journal.
bool carryOut(const std::string& journalPath, const std::vector<KeyNodeStatistics>& nodes) {
  // The order matters: the journal is removed only after the tree has been written, so a failure
  // before that leaves it for another attempt. Without nodes only the removal remains.
  return (nodes.empty() || RestoreKeyStatistics(nodes)) && std::remove(journalPath.c_str()) == 0 &&
         basefile::syncFolder(journalPath);
}

// Saves the held statistics in the journal, then carries it out.
bool saveAndCarryOut(const std::string& journalPath) {
  // The held statistics are copied out before the release gives them up.
  const std::vector<KeyNodeStatistics> nodes = heldKeyStatistics();
  releaseKeyStatistics();
  if (nodes.empty()) return carryOut(journalPath, nodes);
  std::string lines;
  for (const KeyNodeStatistics& node : nodes) lines += statisticsLine(node);
  // "saved" comes last in the append, after all node lines, and the tree is touched only if that
  // append succeeded.
  return basefile::appendDurably(journalPath, lines + "saved\n") && carryOut(journalPath, nodes);
}
}  // namespace

bool recoverInterruptedStore() {
  const std::string journalPath = basefile::pathOf(kJournal);
  if (::access(journalPath.c_str(), F_OK) != 0) return true;
  StoreJournal journal;
  if (!parseJournal(journalPath, journal)) return carryOut(journalPath, {});
  // The lines hold each node's new statistics, not differences, so writing them a second time
  // gives the same tree.
  if (journal.saved) return carryOut(journalPath, journal.nodes);
  std::uint32_t count = 0;
  if (!readGameCount(count) || !holdKeyStatistics()) return false;
  if (!countStoredGames(journal.countedGames, count)) {
    releaseKeyStatistics();
    return false;
  }
  return saveAndCarryOut(journalPath);
}

// The earlier journal is settled first, because the new one uses the same path and the count must
// include what was recovered. The chain stops at the first failure.
bool StoreStatistics::begin() {
  std::uint32_t count = 0;
  const std::string journalPath = basefile::pathOf(kJournal);
  return recoverInterruptedStore() && readGameCount(count) &&
         basefile::writeDurably(journalPath, "store " + std::to_string(count) + "\n") &&
         basefile::syncFolder(journalPath) && holdKeyStatistics();
}

bool StoreStatistics::commit() { return saveAndCarryOut(basefile::pathOf(kJournal)); }
