// The sort indexes of a base: the alphabetical (or numerical) rank of every
// record of its value files, kept in the main file behind its header, and
// the sort of a list of game numbers by one column of the game list.
#pragma once

#include <cstdint>

// The rank arrays of the index block, in stored order.
inline constexpr int kRankArrays = 13;

// Reads the whole file of fixed-size records and computes its rank array
// into *ranks (a previous array is freed): ranks[i] is the place of record
// i when all are sorted, by leading number when numeric, else by text
// without regard to the case of ASCII letters. Without a file the three
// status texts "C", "D", " " are ranked. The record count; -1 when the
// memory cannot be had (*ranks then null).
int makeStringsIndex(const char* file, int recordSize, int** ranks, int numeric);

// Computes every rank array of the base and writes the block with its
// counts, the changed flag cleared and the indexed flag set. progress(0, 0,
// context) after each value file; 0 from it stops with nothing written.
// 0 when written; 1 when the main file is not open or the base read-only
// (dbBaseDamage), the progress stopped it or a write failed.
int IndexCreateUpdate(const char* basePath, int, int, int, int (*progress)(int, int, long), long context);

// Results of IndexSort.
namespace indexsort {
inline constexpr int kSorted = 0;
inline constexpr int kNoBase = 1;  // or a column without an order
inline constexpr int kNotIndexed = 3;
inline constexpr int kOutOfDate = 4;
}  // namespace indexsort
// Sorts count game numbers of source into target by the column: by rank
// (lower first when ascending), or for columns 19 (game number) and 20
// (moves) by value (larger first when ascending). Games whose value lies
// beyond its rank array, or that lie beyond the base, come last.
int IndexSort(const char* basePath, const int* source, int* target, int count, int column, int ascending);
