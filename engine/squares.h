// Square geometry of the search board used by the evaluation: rank and
// file of a square number (rank * 10 + file), the mirrors, the square
// colour, king distance and the line test.
#pragma once

#include <array>
#include <cstdint>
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

// A 64-entry table written rank 8 first from white's view, spread over the
// square numbers for both colours: [colour][square] is the entry of the
// square seen from that colour's side (black's squares mirrored by rank),
// 0 on the rim squares. Built once, at compile time, so the hot paths read
// one byte instead of working out ranks and files.
template <typename T>
using ColourSquareTable = std::array<std::array<T, 80>, 2>;

template <typename T>
constexpr ColourSquareTable<T> ByColourAndSquare(const T (&table)[64]) {
  ColourSquareTable<T> spread{};
  for (int square = 0; square < 80; ++square) {
    if (File(square) < 1 || File(square) > 8) continue;
    spread[0][square] = table[TableIndex(square)];
    spread[1][square] = table[TableIndex(Mirror18(square))];
  }
  return spread;
}

// TableIndex of a square seen from each colour's side: [0][square] is
// TableIndex(square), [1][square] TableIndex(Mirror18(square)).
inline constexpr ColourSquareTable<uint8_t> kViewIndex = [] {
  uint8_t identity[64] = {};
  for (int i = 0; i < 64; ++i) identity[i] = static_cast<uint8_t>(i);
  return ByColourAndSquare(identity);
}();
