// The attack tables of a search position and the square-safety lookup built
// on them.
#include <cstring>

#include "board.h"

uint8_t AttToNum[256];
uint8_t AttToPack[256];
uint8_t PackToAcc[256];
uint8_t SafetyAcc[256 * 256];
const uint8_t PackToCount[16] = {0, 1, 1, 2, 1, 2, 3, 4, 1, 2, 3, 4, 1, 2, 3, 4};
const uint8_t PackToValue[16] = {99, 99, 9, 9, 5, 5, 5, 5, 3, 3, 3, 3, 1, 1, 1, 1};

namespace {

// Values of the piece classes in the order of their PackToAcc fields from
// the lowest bits up: queen, rook, minor piece, pawn.
constexpr int kClassValue[4] = {9, 5, 3, 1};

int AttackerCount(int att) {
  return (att & 1) + ((att >> 1) & 1) + ((att >> 2) & 3) + ((att >> 4) & 3) + ((att >> 6) & 3);
}

int PackOf(int att) {
  if (att == 0) return 0;
  const int n = AttToNum[att] < 4 ? AttToNum[att] : 4;
  if (att & 0xC0) return n + 11;
  if (att & 0x30) return n + 7;
  if (att & 0x0C) return n + 3;
  if (att & 0x02) return n + 1;
  return n;
}

// Safety of a piece of class value v: 2 safe, 1 even exchange, 0 unsafe.
int Safety(int value, int enemy_pack, int own_pack) {
  if (enemy_pack == 0) return 2;
  const int enemy_count = PackToCount[enemy_pack], enemy_value = PackToValue[enemy_pack];
  const int own_count = PackToCount[own_pack], own_value = PackToValue[own_pack];
  if (own_count < 1 || enemy_value < value) return 0;
  if (enemy_value == value) return enemy_count <= own_count ? 1 : 0;
  return enemy_count <= own_count || value + own_value < enemy_value ? 2 : 0;
}

// One slider ray: adds value on every board square it reaches. It goes on
// at full value through an empty square and through the own slider that
// moves along the same line (pass), at value 1 through the own queen, and
// stops at any other piece; a forward diagonal ray that stops at an own
// pawn also backs up the square beyond it.
template <bool kWhite, bool kForwardDiagonal>
inline void Ray(const uint8_t* board, uint8_t* att, int at, int step, uint8_t value, uint8_t pass) {
  constexpr uint8_t kQueen = kWhite ? kWQ : kZQ, kPawn = kWhite ? kWP : kZP;
  for (;;) {
    at += step;
    const uint8_t code = board[at];
    if (code == kRim) return;
    att[at] = static_cast<uint8_t>(att[at] + value);
    if (code == kEmpty || code == pass) continue;
    if (code == kQueen) {
      value = 1;
      continue;
    }
    if (kForwardDiagonal && code == kPawn && board[at + step] != kRim)
      att[at + step] = static_cast<uint8_t>(att[at + step] + value);
    return;
  }
}

// The four diagonal rays of a bishop or queen: White's forward diagonals
// are +11 and +9, Black's -11 and -9.
template <bool kWhite>
inline void DiagonalRays(const uint8_t* board, uint8_t* att, int from, uint8_t value) {
  constexpr uint8_t kBishop = kWhite ? kWB : kZB;
  constexpr int kAhead = kWhite ? 1 : -1;
  Ray<kWhite, true>(board, att, from, 11 * kAhead, value, kBishop);
  Ray<kWhite, false>(board, att, from, -11 * kAhead, value, kBishop);
  Ray<kWhite, true>(board, att, from, 9 * kAhead, value, kBishop);
  Ray<kWhite, false>(board, att, from, -9 * kAhead, value, kBishop);
}

template <bool kWhite>
inline void OrthogonalRays(const uint8_t* board, uint8_t* att, int from, uint8_t value) {
  constexpr uint8_t kRook = kWhite ? kWR : kZR;
  for (int step : {10, -10, 1, -1}) Ray<kWhite, false>(board, att, from, step, value, kRook);
}

// The attack table of one side, with the enemy king lifted off the board.
template <bool kWhite>
void ScanSide(posi* p) {
  constexpr int kSide = kWhite ? 0 : 1;
  uint8_t* board = p->board();
  uint8_t* att = kWhite ? p->watt : p->zatt;
  const int king = kWhite ? p->wking() : p->zking();
  const int enemy_king = kWhite ? p->zking() : p->wking();
  for (int d = 0; d < 8; ++d)
    if (board[king + CccOffset[d]] != kRim) att[king + CccOffset[d]] |= 1;

  const uint8_t enemy_king_code = board[enemy_king];
  if (enemy_king) board[enemy_king] = kEmpty;
  for (const uint8_t* s = p->list(kIdxWQ + kSide); *s; ++s) {
    DiagonalRays<kWhite>(board, att, *s, 2);
    OrthogonalRays<kWhite>(board, att, *s, 2);
  }
  for (const uint8_t* s = p->list(kIdxWR + kSide); *s; ++s) OrthogonalRays<kWhite>(board, att, *s, 4);
  for (const uint8_t* s = p->list(kIdxWB + kSide); *s; ++s) DiagonalRays<kWhite>(board, att, *s, 16);
  if (enemy_king) board[enemy_king] = enemy_king_code;

  for (const uint8_t* s = p->list(kIdxWN + kSide); *s; ++s)
    for (int d = 8; d < 16; ++d)
      if (board[*s + CccOffset[d]] != kRim) att[*s + CccOffset[d]] += 16;
  constexpr int kLeft = kWhite ? 11 : -11, kRight = kWhite ? 9 : -9;
  for (const uint8_t* s = p->list(kIdxWP + kSide); *s; ++s) {
    if (board[*s + kLeft] != kRim) att[*s + kLeft] += 64;
    if (board[*s + kRight] != kRim) att[*s + kRight] += 64;
  }
}

}  // namespace

void ScanInit() {
  for (int att = 0; att < 256; ++att) AttToNum[att] = static_cast<uint8_t>(AttackerCount(att));
  for (int att = 0; att < 256; ++att) {
    const int pack = PackOf(att);
    if (pack > 15) OutError("FillToPack: BUG");
    AttToPack[att] = static_cast<uint8_t>(pack);
  }
  for (int enemy = 0; enemy < 16; ++enemy) {
    for (int own = 0; own < 16; ++own) {
      int acc = 0;
      for (int c = 0; c < 4; ++c) acc |= Safety(kClassValue[c], enemy, own) << (2 * c);
      PackToAcc[enemy * 16 + own] = static_cast<uint8_t>(acc);
    }
  }
  for (int enemy = 0; enemy < 256; ++enemy)
    for (int own = 0; own < 256; ++own) SafetyAcc[enemy * 256 + own] = PackToAcc[AttToPack[enemy] * 16 + AttToPack[own]];
}

void Scan(posi* p) {
  if (p->scanned) OutError("Scan: already scanned");
  std::memset(p->watt, 0, sizeof p->watt);
  std::memset(p->zatt, 0, sizeof p->zatt);
  ScanSide<true>(p);
  ScanSide<false>(p);
  p->scanned = 1;
}
