// The key-tree statistics of stored games. A store or an import holds the
// statistics it changes in memory and writes each changed node once, at its
// end, under a journal beside the base (".djs"): before its first game is
// stored the journal notes the game count; at the end the new statistics of
// every changed node are appended to it and forced to the disk ("saved"),
// written into the key tree, and the journal removed. A base opened with a
// journal left by an interruption is completed: saved statistics are
// written again; without them, the games stored after the noted count are
// counted into the statistics (the key tree was not touched before the save).
#pragma once

#include <cstdint>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "db_records.h"
#include "key_tree.h"

// What one stored game puts into the statistics.
struct GameStatistics {
  std::vector<long> keys;  // the classification, deepest last
  std::uint32_t resultCode = 0;
  std::string whiteElo, blackElo;
};
// Classifies a stored game, its start read from positions and its players'
// Elo texts from players (".dbp" and ".dbj" of the open base).
GameStatistics statisticsOfStoredGame(std::FILE* positions, std::FILE* players, const sGameHeader& header,
                                      const sMove* moves, int plies);
// Adds (delta +1) or removes (-1) the game; UpdateKeyInfo's result.
int countGameStatistics(const GameStatistics& game, int delta);
// The header and move codes of the stored game at index (0-based) of the
// open base; moves that cannot be read count as none. False when the header
// cannot be read.
bool readStoredGame(std::FILE* moveFile, std::uint32_t index, sGameHeader& header, sMove* moves, int& plies);

// One node's statistics as a journal line ("node KEY WORD..."), and back; a
// line cut short is not taken.
std::string statisticsLine(const KeyNodeStatistics& node);
bool parseStatisticsLine(std::istringstream& fields, KeyNodeStatistics& node);

// The statistics of one store or import of the open base.
class StoreStatistics {
 public:
  StoreStatistics() = default;
  StoreStatistics(const StoreStatistics&) = delete;
  StoreStatistics& operator=(const StoreStatistics&) = delete;
  ~StoreStatistics() { releaseKeyStatistics(); }
  // Completes a journal left by an earlier store, notes the game count in a
  // new one and holds the statistics; false when any of it failed (then no
  // game may be stored).
  bool begin();
  // Writes the held statistics under the journal and removes it; false when
  // that failed (the journal is then completed on the next opening).
  bool commit();
};

// Completes a store interrupted on the open base (its header file open);
// true when there was none. False when the journal could not be carried
// out (it is then kept).
bool recoverInterruptedStore();
