// Bit boards of the 64 board squares beside the mailbox: bit rank * 8 +
// file - 1 for the square rank * 10 + file. Bit order follows square order,
// so along a direction of increasing squares the nearest square is the
// lowest bit, along a decreasing one the highest.
#pragma once

#include <array>
#include <cstdint>
#include <emmintrin.h>

#include "movegen_side.h"

constexpr int BitOfSquare(int square) { return CccRank(square) * 8 + CccFile(square) - 1; }
constexpr int SquareOfBit(int bit) { return (bit >> 3) * 10 + (bit & 7) + 1; }

// The same mapping as look-ups, for hot paths that convert at every move.
inline constexpr auto kBitOfSquare = [] {
  std::array<uint8_t, 80> bits{};
  for (int bit = 0; bit < 64; ++bit) bits[SquareOfBit(bit)] = static_cast<uint8_t>(bit);
  return bits;
}();
inline constexpr auto kSquareOfBit = [] {
  std::array<uint8_t, 64> squares{};
  for (int bit = 0; bit < 64; ++bit) squares[bit] = static_cast<uint8_t>(SquareOfBit(bit));
  return squares;
}();
inline uint64_t SquareBit(int square) { return uint64_t{1} << kBitOfSquare[square]; }

// The squares beyond each square along each of the eight line directions
// (kStep[0..7]), to the edge of the board, the square itself excluded.
struct LineRays {
  uint64_t beyond[8][64];
};

constexpr LineRays BuildLineRays() {
  LineRays rays{};
  for (int d = 0; d < 8; ++d)
    for (int bit = 0; bit < 64; ++bit)
      for (int square = SquareOfBit(bit) + kStep[d]; CccOnBoard(square); square += kStep[d])
        rays.beyond[d][bit] |= uint64_t{1} << BitOfSquare(square);
  return rays;
}
inline constexpr LineRays kLineRays = BuildLineRays();

// The squares a slider on the bit reaches along direction d over the
// occupied squares: the ray up to and including its first occupied square.
// The far corner (bit 63 for increasing directions, bit 0 for decreasing
// ones) stands in for a blocker where the ray meets none; its own ray is
// empty, so the whole ray remains.
template <int d>
inline uint64_t LineAttacks(int bit, uint64_t occupied) {
  const uint64_t ray = kLineRays.beyond[d][bit];
  if constexpr (kStep[d] > 0) {
    const int first = __builtin_ctzll((ray & occupied) | (uint64_t{1} << 63));
    return ray ^ kLineRays.beyond[d][first];
  } else {
    const int first = 63 - __builtin_clzll((ray & occupied) | 1);
    return ray ^ kLineRays.beyond[d][first];
  }
}

// Bit boards of the board's occupied squares and of the squares holding a
// piece with a colour bit (0x10 white, 0x01 black), read two ranks to a
// vector word.
struct BoardBits {
  uint64_t occupied;
  uint64_t colour;
};

template <uint8_t colour_bit>
inline BoardBits ReadBoardBits(const uint8_t* board) {
  static_assert(colour_bit == 0x10 || colour_bit == 0x01);
  // Shifting each byte's bit left to bit 7 lets movemask gather it.
  constexpr int colour_shift = colour_bit == 0x10 ? 3 : 7;
  uint64_t empty = 0, colour = 0;
  for (int rank = 0; rank < 8; rank += 2) {
    const __m128i low = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(board + rank * 10 + 1));
    const __m128i high = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(board + rank * 10 + 11));
    const __m128i both = _mm_unpacklo_epi64(low, high);
    empty |= static_cast<uint64_t>(_mm_movemask_epi8(_mm_slli_epi16(both, 2))) << (rank * 8);
    colour |= static_cast<uint64_t>(_mm_movemask_epi8(_mm_slli_epi16(both, colour_shift))) << (rank * 8);
  }
  return {~empty, colour};
}
