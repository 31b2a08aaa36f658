// Square geometry of the search board used by the evaluation: rank and
// file of a square number (rank * 10 + file), the mirrors, the square
// colour, king distance and the line test.
#pragma once

#include <cstdlib>

// Rank index 0 (rank 1) to 7 (rank 8).
constexpr int Rank(int square) { return square / 10; }
// File 1 (a) to 8 (h).
constexpr int File(int square) { return square % 10; }
// The square mirrored by rank (a1 <-> a8) and by file (a1 <-> h1).
constexpr int Mirror18(int square) { return (7 - Rank(square)) * 10 + File(square); }
constexpr int MirrorAH(int square) { return Rank(square) * 10 + 9 - File(square); }
// 1 on dark squares (a1 is dark).
constexpr int Dark(int square) { return (Rank(square) + File(square)) & 1; }
// Index into the 64-entry tables written rank 8 first, files a to h.
constexpr int TableIndex(int square) { return (7 - Rank(square)) * 8 + File(square) - 1; }

// King steps between two squares.
inline int Distance(int a, int b) {
  const int ranks = std::abs(Rank(a) - Rank(b));
  const int files = std::abs(File(a) - File(b));
  return ranks > files ? ranks : files;
}

// Nonzero when the squares share a rank, a file or a diagonal (blockers
// are not looked at).
inline int RangeQ(int a, int b) {
  const int ranks = std::abs(Rank(a) - Rank(b));
  const int files = std::abs(File(a) - File(b));
  return ranks == 0 || files == 0 || ranks == files;
}

// Steps (in king moves over ranks and files together) between two squares:
// the rank distance plus the file distance.
inline int StepsApart(int a, int b) { return std::abs(Rank(a) - Rank(b)) + std::abs(File(a) - File(b)); }
