// The side to move as compile-time constants, shared by the move
// generators: White's pawns move +10 and capture on +11 and +9; Black
// mirrors them.
#pragma once

#include <cstdint>
#include <cstring>

#include "board.h"

template <bool W>
struct Side {
  static constexpr int kOwn = W ? 0 : 1;    // add to a white piece index for the own piece
  static constexpr int kEnemy = W ? 1 : 0;  // add to a white piece index for the enemy piece
  static constexpr uint8_t kPawn = W ? kWP : kZP;
  static constexpr uint8_t kEnemyBit = W ? 0x01 : 0x10;
  static constexpr uint8_t kTargetMask = W ? 0x21 : 0x30;  // empty or enemy
  static constexpr int kUp = W ? 10 : -10;
  static constexpr int kCaptureLeft = W ? 11 : -11;
  static constexpr int kCaptureRight = W ? 9 : -9;

  static int OwnKing(const posi* p) { return W ? p->wking() : p->zking(); }
  static int EnemyKing(const posi* p) { return W ? p->zking() : p->wking(); }
  // A pawn on its seventh rank promotes with its next move.
  static bool OnSeventh(int square) { return W ? square > 60 : square < 19; }
  // A pawn on its second rank may step twice.
  static bool OnSecond(int square) { return W ? square < 19 : square > 60; }
  // The square a double step reaches lies on the fourth rank.
  static bool OnFourth(int square) { return W ? CccRank(square) == 3 : CccRank(square) == 4; }
  // Some capture square of a pawn holds an enemy piece (by the enemy bit of
  // the board or of a board masked to its colour bits). The two squares lie
  // two bytes apart: one word read from the lower answers for both.
  static bool EnemyOnCaptureSquares(const uint8_t* board, int from) {
    uint32_t word;
    std::memcpy(&word, board + from + (W ? kCaptureRight : kCaptureLeft), sizeof word);
    return (word & (0x00010001u * kEnemyBit)) != 0;
  }
};

// CccOffset as a compile-time table, for the generators and the position
// tests: loops over a fixed range of directions unroll into steps that are
// constants of the code.
inline constexpr int kStep[16] = {11, -11, 9, -9, 10, -10, 1, -1, 21, -21, 19, -19, 12, -12, 8, -8};

constexpr uint32_t kPromotions[4] = {0x400, 0x300, 0x200, 0x100};  // queen, rook, bishop, knight

// A pawn move, four times with the promotions when the pawn promotes.
inline uint32_t* EmitPawn(uint32_t* out, int from, int to, bool promotes) {
  const uint32_t move = CccMakeMove(from, to);
  if (!promotes) {
    *out++ = move;
    return out;
  }
  for (uint32_t promotion : kPromotions) *out++ = move | promotion;
  return out;
}

// Copies count bytes ANDed with mask, sixteen at a time (the count a
// compile-time multiple of 8, so that the copy becomes whole vector words).
template <int count>
inline void CopyMasked(uint8_t* to, const uint8_t* from, uint8_t mask) {
  static_assert(count % 8 == 0);
  using Bytes16 = uint8_t __attribute__((vector_size(16)));
  int i = 0;
  for (; i + 16 <= count; i += 16) {
    Bytes16 bytes;
    std::memcpy(&bytes, from + i, sizeof bytes);
    bytes &= mask;
    std::memcpy(to + i, &bytes, sizeof bytes);
  }
  if (i < count) {  // the last eight bytes
    uint64_t word;
    std::memcpy(&word, from + i, sizeof word);
    word &= 0x0101010101010101ull * mask;
    std::memcpy(to + i, &word, sizeof word);
  }
}
