// The opening key tree of every base (".dki" nodes with statistics, ".dkm"
// moves, ".dkp" positions): its readers, the classification of games by
// looking their positions up in it, and the statistics update as games are
// stored and removed.
#pragma once

#include <cstdint>
#include <vector>

#include "db_records.h"

// Reads of one node's record, from the open base's key files; while no base
// is open, from the template. A key outside the tree, or a file too short
// for it, reads the neutral value (standard position, zero node, no move).
void GetKeyPosition(long key, sPosition* pos);
void GetKeyInfo(long key, sDBInfo* info);
// 1 when the key's move has distinct squares (0 for the root or nothing read).
int GetKeyMove(long key, COMPLETE_MOVE* move);
// Writes up to max child keys; returns the node's child count. A child
// range that leaves the tree gives none.
int GetChildKeys(long key, long* children, int max);

// Results of the classification and the statistics update besides counts.
namespace keytree {
inline constexpr int kPositionsUnreadable = -1;  // ".dkp" missing or shorter than the tree
inline constexpr int kNodesUnopenable = -4;      // ".dki" cannot be opened for update
inline constexpr int kNodesNotWritten = -5;      // a node could not be read or written back
}  // namespace keytree

// Classifies the buffered game: keys[i] is the node of the position after
// i plies (0 when not in the tree), at most max plies, looked up from
// startPly on. Returns n, the entries up to the deepest found position
// (keys[n - 1] is the game's key), or kPositionsUnreadable.
int MemClassifyMoves(long* keys, int max, const tag_PgnGame* game, int startPly);
// The same for the game of the current header, read from the base's files.
int ClassifyMoves(long* keys, int max);
// The engine's buffered game with at most 200 plies: its key, with n - 1 in
// depth; 0 with depth -1 when no position was found.
long ClassifyGame(int startPly, int* depth);
// Adds (delta +1) or removes (-1) the game in the statistics of its key and
// every ancestor; 0, or kNodesUnopenable, kNodesNotWritten.
int UpdateKeyInfo(int count, const long* keys, const tag_PgnGame* game, int delta);

// One node's statistics as stored, to be put back after an interrupted update.
struct KeyNodeStatistics {
  long key;
  DB_INFO stats;
};
// Appends the statistics of the nodes an update of the key touches (the key
// and its ancestors); false when the open base's nodes cannot be read.
bool ReadKeyPathStatistics(long key, std::vector<KeyNodeStatistics>& nodes);
// Writes the statistics back into the open base's nodes and forces them to
// the disk; false when one could not be written.
bool RestoreKeyStatistics(const std::vector<KeyNodeStatistics>& nodes);
// Forces the open base's node file to the disk.
bool SyncKeyInfo();

// Look-ups of one position's squares in a table of key positions: the plain
// scan (first equal key wins) and the open base's cached map, which gives
// the same keys. -1 when not in the tree.
long scanKeyPositions(const sPosition* table, long count, const sPosition& pos);
// Forgets the cached key positions (the base closes or changes).
void keyTreeForgetCache();

// The text of a key move (empty for the root's empty move); the style is
// passed on. gNotation 0 writes figurine piece glyphs, else letters.
extern int gNotation;
int DbKeyMoveToText(const COMPLETE_MOVE& move, int style, char* text);
// The key move of a move code played in a position, as the tree stores it.
COMPLETE_MOVE makeKeyMove(const sPosition& before, sMove move);

// Classification keeps the key positions of the open base in memory (the
// default); without, every classification reads and scans the table.
void keyTreeSetCaching(bool enabled);
