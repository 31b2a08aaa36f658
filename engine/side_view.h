// One colour's view of a position for the pawn and piece evaluation: its
// forward step, its own and the enemy's piece codes and attack tables, and
// squares turned to white's view for the square tables.
#pragma once

#include <cstdint>

#include "board.h"
#include "squares.h"

struct SideView {
  int colour;            // 0 white, 1 black
  int forward;           // +10 for white, -10 for black
  uint8_t own_bit;       // 0x10 white, 0x01 black
  uint8_t enemy_bit;
  const uint8_t* own_att;
  const uint8_t* enemy_att;

  // The own and the enemy piece code of a kind (kPawn ... kKing).
  uint8_t Own(int kind) const { return static_cast<uint8_t>(colour ? 0x01 + 2 * kind : 0x10 + 2 * kind); }
  uint8_t Enemy(int kind) const { return static_cast<uint8_t>(colour ? 0x10 + 2 * kind : 0x01 + 2 * kind); }
  int OwnIndex(int kind) const { return 2 * kind + colour; }
  int EnemyIndex(int kind) const { return 2 * kind + 1 - colour; }
  bool IsOwn(uint8_t code) const { return (code & own_bit) != 0; }
  bool IsEnemy(uint8_t code) const { return (code & enemy_bit) != 0; }
  // The square seen from white's side (black's squares mirrored by rank).
  int White(int square) const { return colour ? Mirror18(square) : square; }
  // Rank index counted from the own side (0 the own back rank).
  int RelRank(int square) const { return colour ? 7 - Rank(square) : Rank(square); }
  // The own and the enemy material counter.
  uint32_t OwnWood(const posi* p) const { return p->wood[colour]; }
  uint32_t EnemyWood(const posi* p) const { return p->wood[1 - colour]; }
  bool OwnToMove(const posi* p) const { return p->white_to_move() == (colour == 0); }
  // The PackToAcc byte of an own piece standing on the square.
  uint8_t CanBe(const posi* p, int square) const { return colour ? CalcZCanBe(p, square) : CalcWCanBe(p, square); }
};

inline SideView MakeSideView(const posi* p, int colour) {
  return colour ? SideView{1, -10, 0x01, 0x10, p->zatt, p->watt}
                : SideView{0, 10, 0x10, 0x01, p->watt, p->zatt};
}

// The safety field (2 safe, 1 even exchange, 0 unsafe) of a piece index in
// a PackToAcc byte.
inline int SafetyField(uint8_t acc, int index) { return (acc & IdxToAccMask[index]) >> IdxToAccBit[index]; }

// Rank bits of the ranks ahead of and behind a rank index, seen by a colour.
inline uint8_t AheadBits(int colour, int rank) {
  return static_cast<uint8_t>(colour ? (1 << rank) - 1 : (0xFF << (rank + 1)) & 0xFF);
}
inline uint8_t BehindBits(int colour, int rank) {
  return static_cast<uint8_t>(colour ? (0xFF << (rank + 1)) & 0xFF : (1 << rank) - 1);
}

// Count of one kind in a material counter.
inline int CountOf(uint32_t counter, int kind) { return static_cast<int>((counter >> (4 * kind)) & 15); }
constexpr uint32_t kPieceNibbles = 0xFFFF0;  // knights, bishops, rooks and queens of a counter
