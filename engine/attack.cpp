// The attack tables of a search position and the square-safety lookup built
// on them.
#include <cstring>

#include "board.h"

uint8_t AttToNum[256];
uint8_t AttToPack[256];
uint8_t PackToAcc[256];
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

struct RayKinds {
  uint8_t pass;   // own slider of the ray's kind: the ray goes on at full value
  uint8_t queen;  // own queen: the ray goes on at value 1
  uint8_t pawn;   // own pawn on a forward diagonal: the square beyond is backed up
};

// One slider ray: adds value on every board square it reaches.
void Ray(const uint8_t* board, uint8_t* att, int from, int step, uint8_t value, const RayKinds& kinds,
         bool forward) {
  int at = from + step;
  for (;;) {
    const uint8_t code = board[at];
    if (code == kRim) return;
    att[at] = static_cast<uint8_t>(att[at] + value);
    if (code == kEmpty || code == kinds.pass) {
      at += step;
    } else if (code == kinds.queen) {
      value = 1;
      at += step;
    } else {
      if (forward && code == kinds.pawn && board[at + step] != kRim)
        att[at + step] = static_cast<uint8_t>(att[at + step] + value);
      return;
    }
  }
}

// The attack table of one side, with the enemy king lifted off the board.
void ScanSide(posi* p, bool white) {
  uint8_t* board = p->board();
  uint8_t* att = white ? p->watt : p->zatt;
  const int side = white ? 0 : 1;
  const int king = white ? p->wking() : p->zking();
  const int enemy_king = white ? p->zking() : p->wking();
  for (int d = 0; d < 8; ++d)
    if (board[king + CccOffset[d]] != kRim) att[king + CccOffset[d]] |= 1;

  const uint8_t enemy_king_code = board[enemy_king];
  if (enemy_king) board[enemy_king] = kEmpty;
  const uint8_t queen = white ? kWQ : kZQ, pawn = white ? kWP : kZP;
  const RayKinds diagonal{white ? kWB : kZB, queen, pawn};
  const RayKinds orthogonal{white ? kWR : kZR, queen, pawn};
  // White's forward diagonals are +11 and +9 (direction indexes 0 and 2),
  // black's -11 and -9 (1 and 3).
  auto forward = [&](int d) { return d < 4 && (d & 1) == side; };
  for (const uint8_t* s = p->list(kIdxWQ + side); *s; ++s) {
    for (int d = 0; d < 4; ++d) Ray(board, att, *s, CccOffset[d], 2, diagonal, forward(d));
    for (int d = 4; d < 8; ++d) Ray(board, att, *s, CccOffset[d], 2, orthogonal, false);
  }
  for (const uint8_t* s = p->list(kIdxWR + side); *s; ++s)
    for (int d = 4; d < 8; ++d) Ray(board, att, *s, CccOffset[d], 4, orthogonal, false);
  for (const uint8_t* s = p->list(kIdxWB + side); *s; ++s)
    for (int d = 0; d < 4; ++d) Ray(board, att, *s, CccOffset[d], 16, diagonal, forward(d));
  if (enemy_king) board[enemy_king] = enemy_king_code;

  for (const uint8_t* s = p->list(kIdxWN + side); *s; ++s)
    for (int d = 8; d < 16; ++d)
      if (board[*s + CccOffset[d]] != kRim) att[*s + CccOffset[d]] += 16;
  const int left = white ? 11 : -11, right = white ? 9 : -9;
  for (const uint8_t* s = p->list(kIdxWP + side); *s; ++s) {
    if (board[*s + left] != kRim) att[*s + left] += 64;
    if (board[*s + right] != kRim) att[*s + right] += 64;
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
}

void Scan(posi* p) {
  if (p->scanned) OutError("Scan: already scanned");
  std::memset(p->watt, 0, sizeof p->watt);
  std::memset(p->zatt, 0, sizeof p->zatt);
  ScanSide(p, true);
  ScanSide(p, false);
  p->scanned = 1;
}

uint8_t CalcWCanBe(const posi* p, int square) {
  return PackToAcc[AttToPack[p->zatt[square]] * 16 + AttToPack[p->watt[square]]];
}

uint8_t CalcZCanBe(const posi* p, int square) {
  return PackToAcc[AttToPack[p->watt[square]] * 16 + AttToPack[p->zatt[square]]];
}

uint8_t CalcWCanGo(const posi* p, int square, int own) {
  const uint8_t own_att = static_cast<uint8_t>(p->watt[square] - own);
  return PackToAcc[AttToPack[p->zatt[square]] * 16 + AttToPack[own_att]];
}

uint8_t CalcZCanGo(const posi* p, int square, int own) {
  const uint8_t own_att = static_cast<uint8_t>(p->zatt[square] - own);
  return PackToAcc[AttToPack[p->watt[square]] * 16 + AttToPack[own_att]];
}
